/*
 * Holds a list of key and value rows and applies each new list through StableRowsModel::applyRows,
 * so rows are matched by key and a row counts as changed when its value differs. From QML the rows
 * are a list of maps, keyed by their keyField entry; values gives the same maps back.
 */
#include "KeyedListModel.h"

namespace vek {

KeyedListModel::KeyedListModel(QObject *parent)
    : StableRowsModel(parent)
{
}

void KeyedListModel::setRows(const QList<Row> &rows)
{
    const int before = count();
    applyRows(
        m_rows, rows, [](const Row &row) { return row.key; },
        [](const Row &a, const Row &b) { return a.value == b.value; });
    // countChanged fires only when the size changes; rowsChanged fires on every call.
    if (count() != before)
        emit countChanged();
    emit rowsChanged();
}

void KeyedListModel::setRowValues(const QVariantList &rows)
{
    QList<Row> keyed;
    keyed.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QVariantMap map = rows.at(i).toMap();
        const auto field = map.constFind(m_keyField);
        // A map without the key field is keyed by its place, e.g. the row at index 2 becomes
        // "\x1f#2", so it keeps its delegate only while it stays at that index.
        keyed.append({field == map.constEnd() ? QStringLiteral("\x1f#%1").arg(i) : field->toString(), rows.at(i)});
    }
    setRows(keyed);
}

void KeyedListModel::setKeyField(const QString &field)
{
    if (field == m_keyField)
        return;
    m_keyField = field;
    // The current rows are keyed again by the new field and applied, so rows may move or change as
    // if a new list had come.
    setRowValues(values());
    emit keyFieldChanged();
}

QVariantList KeyedListModel::values() const
{
    QVariantList values;
    values.reserve(m_rows.size());
    for (const Row &row : m_rows)
        values.append(row.value);
    return values;
}

int KeyedListModel::indexOf(const QString &key) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).key == key)
            return int(i);
    }
    return -1;
}

QVariant KeyedListModel::get(int row) const
{
    // An index out of range gives an invalid QVariant.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).value : QVariant();
}

int KeyedListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant KeyedListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case ValueRole:
        return row.value;
    case KeyRole:
        return row.key;
    default:
        return {};
    }
}

QHash<int, QByteArray> KeyedListModel::roleNames() const
{
    // Delegates see the value as modelData and the key as rowKey.
    return {{ValueRole, "modelData"}, {KeyRole, "rowKey"}};
}

} // namespace vek

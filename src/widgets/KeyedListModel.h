#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace vek {

// A list model whose rows keep their identity: a new list is applied as removals, moves, inserts
// and changes of the rows matched by key, never as a reset, so a row that is still there keeps its
// delegate (a field being typed into, an open dialog, focus, the place the view is scrolled to)
// whatever else the list does. Models with roles of their own derive from it and call applyRows.
class StableRowsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

protected:
    // Makes rows into next. keyOf(row) gives a row's key (QString or anything comparable);
    // same(old, new) tells whether a row kept its key and its content (else dataChanged).
    template<typename Row, typename KeyOf, typename Same>
    void applyRows(QList<Row> &rows, QList<Row> next, KeyOf keyOf, Same same)
    {
        using Key = decltype(keyOf(next.front()));
        QList<Key> wanted;
        wanted.reserve(next.size());
        for (const Row &row : next)
            wanted.append(keyOf(row));
        const QSet<Key> kept(wanted.cbegin(), wanted.cend());
        // Rows whose key is gone leave first, in runs from the end.
        for (qsizetype i = rows.size() - 1; i >= 0; --i) {
            if (kept.contains(keyOf(rows.at(i))))
                continue;
            qsizetype first = i;
            while (first > 0 && !kept.contains(keyOf(rows.at(first - 1))))
                --first;
            beginRemoveRows({}, int(first), int(i));
            rows.remove(first, i - first + 1);
            endRemoveRows();
            i = first;
        }
        // Then, place by place, the row that belongs there is moved up, inserted or changed.
        for (qsizetype i = 0; i < next.size(); ++i) {
            qsizetype at = -1;
            for (qsizetype j = i; j < rows.size(); ++j) {
                if (keyOf(rows.at(j)) == wanted.at(i)) {
                    at = j;
                    break;
                }
            }
            if (at < 0) {
                beginInsertRows({}, int(i), int(i));
                rows.insert(i, next.at(i));
                endInsertRows();
                continue;
            }
            if (at != i) {
                beginMoveRows({}, int(at), int(at), {}, int(i));
                rows.move(at, i);
                endMoveRows();
            }
            if (!same(rows.at(i), next.at(i))) {
                rows[i] = next.at(i);
                emit dataChanged(index(int(i)), index(int(i)));
            }
        }
        // Rows of a key that came more often before than now.
        if (rows.size() > next.size()) {
            beginRemoveRows({}, int(next.size()), int(rows.size() - 1));
            rows.resize(next.size());
            endRemoveRows();
        }
    }
};

// A page's list as keyed rows: delegates read their row as `modelData` (the value the state gave)
// and its position as `index`, as they do with a plain list. A state keeps one and applies its
// list (setRows), or a view wraps a state's list of maps:
//     model: KeyedListModel { rows: tabState.links; keyField: "id" }
class KeyedListModel : public StableRowsModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The rows as maps, keyed by their field keyField (default "id"); a map without it is known
    // by its place.
    Q_PROPERTY(QVariantList rows READ values WRITE setRowValues NOTIFY rowsChanged)
    Q_PROPERTY(QString keyField READ keyField WRITE setKeyField NOTIFY keyFieldChanged)

public:
    struct Row
    {
        QString key;
        QVariant value;
    };

    enum Roles { ValueRole = Qt::UserRole + 1, KeyRole };

    explicit KeyedListModel(QObject *parent = nullptr);

    // Applies the list; a repeated key matches the rows of that key in their order.
    void setRows(const QList<Row> &rows);
    void setRowValues(const QVariantList &rows);
    QString keyField() const { return m_keyField; }
    void setKeyField(const QString &field);

    int count() const { return int(m_rows.size()); }
    const QList<Row> &rows() const { return m_rows; }
    QVariantList values() const;
    // -1 when no row has the key.
    Q_INVOKABLE int indexOf(const QString &key) const;
    Q_INVOKABLE QVariant get(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    void rowsChanged();
    void keyFieldChanged();

private:
    QList<Row> m_rows;
    QString m_keyField = QStringLiteral("id");
};

} // namespace vek

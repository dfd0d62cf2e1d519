// One worksheet streamed into rows of cells, within the workbook's budgets of cells and text; and
// the column rules of cell references.

#include "office/XlsxParts.h"
#include "office/XlsxReader.h"

#include "office/OfficeLimits.h"
#include "office/OfficeText.h"

#include <algorithm>
#include <deque>
#include <map>
#include <vector>

namespace vek::office {

namespace xlsx {

namespace {

// The cells of one row while its sheet is read: dense from column A.
struct RowCells
{
    std::vector<ExcelPreviewCell> cells;
    std::vector<bool> stored;
    qsizetype storedCount = 0;
};

// What a row costs of the workbook's budget of cells before it holds any: its bookkeeping takes
// the memory of a few cells, and a sheet of nothing but empty rows must not outgrow a real one.
constexpr qint64 kRowCost = 4;

// The rows of a sheet while it is read, by number: appended while the file lists them in
// ascending order (the usual case: no search, no node per row), kept apart when the file comes
// back to an earlier number.
class SheetRows
{
public:
    // The row with that number; made (and *made set) when there is none yet.
    RowCells &at(qint64 number, bool *made)
    {
        *made = false;
        if (m_ordered.empty() || number > m_ordered.back().first) {
            *made = true;
            return m_ordered.emplace_back(number, RowCells{}).second;
        }
        const auto it = std::lower_bound(m_ordered.begin(), m_ordered.end(), number,
                                         [](const auto &row, qint64 n) { return row.first < n; });
        if (it != m_ordered.end() && it->first == number)
            return it->second;
        const auto [late, inserted] = m_late.try_emplace(number);
        *made = inserted;
        return late->second;
    }

    // Hands each row over once, by ascending number, freeing it; stops when take answers false.
    template<typename Take>
    void drain(Take take)
    {
        while (!m_ordered.empty() || !m_late.empty()) {
            const bool fromLate = !m_late.empty()
                                  && (m_ordered.empty() || m_late.begin()->first < m_ordered.front().first);
            bool go = false;
            if (fromLate) {
                go = take(m_late.begin()->first, std::move(m_late.begin()->second));
                m_late.erase(m_late.begin());
            } else {
                go = take(m_ordered.front().first, std::move(m_ordered.front().second));
                m_ordered.pop_front();
            }
            if (!go)
                return;
        }
    }

private:
    std::deque<std::pair<qint64, RowCells>> m_ordered;
    std::map<qint64, RowCells> m_late;
};

} // namespace

ExcelPreviewSheet parseSheet(XmlSource &source, const OfficeArchive::Entry &entry, const QString &name,
                             const QStringList &sharedStrings, const Palette &fills, qint64 &budget,
                             qint64 &textBudget)
{
    SheetRows rows;
    qint64 used = 0;       // cells and rows held while reading
    qint64 columnCount = 0;
    bool truncated = false;

    qint64 rowNumber = 1;
    int rowDepth = 0;
    RowCells *row = nullptr;

    int cellDepth = 0;
    std::optional<QString> cellRef;
    QString cellType;
    std::optional<qint64> cellStyle;
    QString inlineText;
    int openTexts = 0;
    int valueDepth = 0;
    bool sawValue = false;
    QString valueText;

    const auto finishCell = [&] {
        QString text;
        bool isShared = false;
        if (cellType == u"inlineStr") {
            text = inlineText;
        } else {
            const QString v = valueText;
            if (cellType == u"s") {
                bool ok = false;
                const qint64 index = v.toLongLong(&ok, 10);
                if (ok && index >= 0 && index < sharedStrings.size()) {
                    text = sharedStrings.at(index);
                    isShared = true;
                }
            }
            if (!isShared)
                text = cellType == u"b" ? (v == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE")) : v;
        }
        std::optional<QColor> fill;
        if (cellStyle && *cellStyle >= 0 && *cellStyle < fills.size())
            fill = fills.at(*cellStyle);
        if (trimmed(text).isEmpty() && !fill)
            return;
        // A shared string's characters are held once, in the list; other texts spend the budget.
        if (!isShared) {
            if (text.size() > textBudget) {
                truncated = true;
                throw StopReading{};
            }
            textBudget -= text.size();
        }
        const qint64 column = cellRef ? excelColumnIndexFromReference(*cellRef)
                                      : std::min<qint64>(row->storedCount, kMaxColumns - 1);
        if (qint64(row->cells.size()) <= column) {
            const qint64 growth = column + 1 - qint64(row->cells.size());
            if (used + growth > budget) {
                truncated = true;
                throw StopReading{};
            }
            used += growth;
            row->cells.resize(std::size_t(column + 1));
            row->stored.resize(std::size_t(column + 1), false);
        }
        row->cells[std::size_t(column)] = ExcelPreviewCell{text, fill};
        if (!row->stored[std::size_t(column)]) {
            row->stored[std::size_t(column)] = true;
            ++row->storedCount;
        }
        columnCount = std::max(columnCount, column + 1);
    };

    streamXml(source, entry, [&](const QXmlStreamReader &r, int depth) {
        switch (r.tokenType()) {
        case QXmlStreamReader::StartElement: {
            const QStringView local = localName(r.qualifiedName());
            if (rowDepth == 0 && local == u"row") {
                if (const auto number = readInteger(attr(r.attributes(), u"r")))
                    rowNumber = *number;
                bool made = false;
                row = &rows.at(rowNumber, &made);
                if (made) {
                    used += kRowCost;
                    if (used > budget) {
                        truncated = true;
                        throw StopReading{};
                    }
                }
                rowDepth = depth;
            } else if (rowDepth > 0 && cellDepth == 0 && depth == rowDepth + 1 && local == u"c") {
                const QXmlStreamAttributes attributes = r.attributes();
                cellDepth = depth;
                cellRef = attr(attributes, u"r");
                cellType = attr(attributes, u"t").value_or(QString());
                cellStyle = readInteger(attr(attributes, u"s"));
                inlineText.clear();
                valueText.clear();
                openTexts = 0;
                valueDepth = 0;
                sawValue = false;
            } else if (cellDepth > 0) {
                if (local == u"t")
                    ++openTexts;
                if (!sawValue && local == u"v") {
                    sawValue = true;
                    valueDepth = depth;
                }
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (cellDepth > 0) {
                if (inlineText.size() + valueText.size() + r.text().size() > textBudget) {
                    truncated = true;
                    throw StopReading{};
                }
                if (openTexts > 0)
                    inlineText += r.text();
                if (valueDepth > 0)
                    valueText += r.text();
            }
            break;
        case QXmlStreamReader::EndElement:
            if (cellDepth > 0 && depth == cellDepth) {
                cellDepth = 0;
                finishCell();
                inlineText.clear();
                valueText.clear();
            } else if (cellDepth > 0) {
                if (depth == valueDepth)
                    valueDepth = 0;
                if (openTexts > 0 && localName(r.qualifiedName()) == u"t")
                    --openTexts;
            } else if (rowDepth > 0 && depth == rowDepth) {
                rowDepth = 0;
                row = nullptr;
                ++rowNumber;
            }
            break;
        default:
            break;
        }
    }, kMaxStreamedEntryBytes);

    // Every row gets one cell per column; rows that would pass the workbook's budget are cut.
    ExcelPreviewSheet sheet;
    sheet.name = name;
    sheet.truncated = truncated;
    const qint64 perRow = std::max<qint64>(columnCount, 1);
    rows.drain([&](qint64 number, RowCells &&cells) {
        if (budget < perRow) {
            sheet.truncated = true;
            return false;
        }
        budget -= perRow;
        ExcelPreviewRow previewRow;
        previewRow.rowNumber = number;
        previewRow.cells.reserve(qsizetype(columnCount));
        for (ExcelPreviewCell &cell : cells.cells)
            previewRow.cells.append(std::move(cell));
        while (previewRow.cells.size() < columnCount)
            previewRow.cells.append(ExcelPreviewCell::empty());
        sheet.rows.append(std::move(previewRow));
        return true;
    });
    return sheet;
}

} // namespace xlsx

int excelColumnIndexFromReference(const QString &reference)
{
    qsizetype end = 0;
    while (end < reference.size()) {
        const char16_t u = reference.at(end).unicode();
        if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')))
            break;
        ++end;
    }
    return end == 0 ? 0 : xlsxColumnLettersToIndex(QStringView(reference).first(end));
}

int xlsxColumnLettersToIndex(QStringView letters)
{
    qint64 number = 0;
    for (QChar c : letters) {
        const int digit = (c.unicode() | 0x20) - 'a' + 1;
        number = std::min<qint64>(number * 26 + digit, kMaxColumns);
    }
    return int(std::max<qint64>(number - 1, 0));
}

} // namespace vek::office

/*
 * Holds one workbook's sheets and the index of the shown sheet, and feeds that sheet into the one
 * table model it owns. selectSheet swaps the sheet in that model and emits selectedIndexChanged,
 * which is the notify signal for every per-sheet property (name, chips, hasData, truncated), so
 * they all refresh together.
 */
#include "ExcelWorkbookPreviewCardState.h"

namespace vek {

ExcelWorkbookPreviewCardState::ExcelWorkbookPreviewCardState(office::ExcelPreviewData workbook, QObject *parent)
    : QObject(parent), m_workbook(std::move(workbook)), m_table(new OfficeTableModel(this))
{
    // m_selected starts at 0, so the model begins on the first sheet, or on firstSheet() when the
    // workbook has no sheets.
    m_table->setSheet(sheet());
}

QStringList ExcelWorkbookPreviewCardState::sheetNames() const
{
    QStringList names;
    for (const office::ExcelPreviewSheet &s : m_workbook.sheets)
        names.append(s.name);
    return names;
}

const office::ExcelPreviewSheet &ExcelWorkbookPreviewCardState::sheet() const
{
    // An index outside the list, such as 0 in a workbook with no sheets, falls back to
    // firstSheet().
    if (m_selected >= 0 && m_selected < m_workbook.sheets.size())
        return m_workbook.sheets[m_selected];
    return m_workbook.firstSheet();
}

void ExcelWorkbookPreviewCardState::selectSheet(int index)
{
    // Picking the sheet already shown is ignored, so the model is not reset.
    if (index < 0 || index >= m_workbook.sheets.size() || index == m_selected)
        return;
    m_selected = index;
    m_table->setSheet(sheet());
    emit selectedIndexChanged();
}

QStringList ExcelWorkbookPreviewCardState::chips() const
{
    const office::ExcelPreviewSheet &s = sheet();
    return {s.name, QString::number(s.rowCount()) + QStringLiteral(" rader"),
            QString::number(s.columnCount()) + QStringLiteral(" kolonner"),
            QString::number(m_workbook.sheets.size()) + QStringLiteral(" ark")};
}

bool ExcelWorkbookPreviewCardState::hasData() const
{
    // A sheet with rows but zero columns still counts as having no data.
    return sheet().rowCount() > 0 && sheet().columnCount() > 0;
}

} // namespace vek

// The Excel reader's two paths: the streaming reader over the workbook's parts, and the fallback.

#include "office/XlsxReader.h"

#include "office/OfficeArchive.h"
#include "office/OfficeCancel.h"
#include "office/OfficeLimits.h"
#include "office/XlsxParts.h"

#include <QHash>

#include <vector>

namespace vek::office {

using namespace xlsx;

// The parts are read in a fixed order because the fills need the theme. Any throw on the way,
// including from the checks between parts, lands in the catch below and answers none.
std::optional<ExcelPreviewData> parseExcelPreview(const QByteArray &bytes)
{
    try {
        OfficeArchive archive(bytes);
        XmlSource source{archive};
        const QStringList sharedStrings = readSharedStrings(source);
        checkReadGoing();
        const Palette theme = readThemeColors(source);
        checkReadGoing();
        const Palette fills = readStyleFills(source, theme);
        checkReadGoing();
        const std::vector<SheetRef> refs = readWorkbookSheets(source);
        ExcelPreviewData workbook;
        // Both budgets belong to the whole workbook. parseSheet spends them by reference, so each
        // sheet gets only what the sheets before it left.
        qint64 budget = kWorkbookMaxCells;
        qint64 textBudget = kWorkbookMaxTextChars;
        // A part named by several sheets is read once; the sheets share its rows.
        QHash<const OfficeArchive::Entry *, qsizetype> readSheets;
        for (const SheetRef &ref : refs) {
            checkReadGoing();
            const OfficeArchive::Entry *entry = archive.findFile(ref.path);
            if (!entry)
                continue;
            // A repeated part is copied from the sheet already read and renamed. It spends no
            // budget, so two sheets naming one part cost the cells of one.
            if (const auto seen = readSheets.constFind(entry); seen != readSheets.constEnd()) {
                ExcelPreviewSheet again = workbook.sheets.at(*seen);
                again.name = ref.name;
                workbook.sheets.append(std::move(again));
                continue;
            }
            readSheets.insert(entry, workbook.sheets.size());
            workbook.sheets.append(parseSheet(source, *entry, ref.name, sharedStrings, fills, budget, textBudget));
        }
        // Answering none when no sheet was read sends buildXlsxPreview to the fallback.
        if (workbook.sheets.isEmpty())
            return std::nullopt;
        return workbook;
    } catch (...) {
        return std::nullopt;
    }
}

OfficePreviewData buildXlsxPreview(const QByteArray &bytes)
{
    try {
        if (auto workbook = parseExcelPreview(bytes)) {
            OfficePreviewData data;
            data.title = QStringLiteral("Forhåndsvisning av Excel-ark");
            data.workbook = std::move(*workbook);
            data.isAvailable = true;
            return data;
        }
        // The fallback may throw; that lands in the catch and becomes readFailed("Excel").
        return fallbackPreview(bytes);
    } catch (...) {
        return OfficePreviewData::readFailed(QStringLiteral("Excel"));
    }
}

} // namespace vek::office

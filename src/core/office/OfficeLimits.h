#pragma once

// Bounds that keep a hostile or huge Office file from exhausting memory: a ZIP entry can
// inflate a thousandfold, and a sheet can name any column or row.

#include <QtGlobal>

namespace vek::office {

// An entry read whole into memory (document.xml, pictures, shared strings of the fallback, the
// fallback's worksheet).
inline constexpr qint64 kMaxEntryBytes = 128ll * 1024 * 1024;
// All entries read whole from one archive together.
inline constexpr qint64 kMaxArchiveBytes = 384ll * 1024 * 1024;
// A worksheet, which the workbook reader streams through its XML parser without keeping it (the
// other parts it streams are held to kMaxEntryBytes).
inline constexpr qint64 kMaxStreamedEntryBytes = 2048ll * 1024 * 1024;
// The last column of a sheet (XFD): column indexes are clamped to it.
inline constexpr int kMaxColumns = 16384;
// Cells the workbook reader builds over all sheets (empty cells that fill a row count too,
// and every row at least one).
inline constexpr qint64 kWorkbookMaxCells = 2'000'000;
// Characters of cell texts over all sheets (shared strings count once, where they are read).
inline constexpr qint64 kWorkbookMaxTextChars = 64ll * 1024 * 1024;
// Fills and cell formats of the styles part (Excel itself allows 64,000 formats).
inline constexpr qint64 kMaxStyles = 1'000'000;
// Shared strings kept; later ones are out of range like a wrong index.
inline constexpr qint64 kMaxSharedStrings = 2'000'000;

} // namespace vek::office

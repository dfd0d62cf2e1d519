#pragma once

// Bounds that keep a hostile or huge Office file from exhausting memory: a ZIP entry can
// inflate a thousandfold, and a sheet can name any column or row.

#include <QtGlobal>

namespace vek::office {

// An entry read whole into memory (pictures, the parts of a workbook that the reader streams but
// keeps, such as the relations).
inline constexpr qint64 kMaxEntryBytes = 128ll * 1024 * 1024;
// The main part of a Word file, read whole and held as text (twice its bytes) while it is read.
inline constexpr qint64 kMaxWordDocumentBytes = 48ll * 1024 * 1024;
// The parts the workbook fallback reads whole as text (its worksheet, shared strings, workbook).
inline constexpr qint64 kMaxFallbackEntryBytes = 32ll * 1024 * 1024;
// All entries read whole from one archive together.
inline constexpr qint64 kMaxArchiveBytes = 256ll * 1024 * 1024;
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

// Streamed XML: elements open at once (the parser keeps each open element; Office parts nest
// about a dozen deep), characters the parser may gather for one token before it is refused
// (Excel keeps a cell to 32,767), and tokens over all parts of one file.
inline constexpr int kMaxXmlDepth = 128;
inline constexpr qint64 kMaxXmlTokenChars = 4ll * 1024 * 1024;
inline constexpr qint64 kMaxXmlTokens = 40'000'000;

// Word: a paragraph's markup beyond this is not read (its text is cut), a table shows at most
// these rows and columns, and a document at most this many blocks; a cut preview says so.
inline constexpr qsizetype kMaxWordParagraphChars = 2 * 1024 * 1024;
inline constexpr int kWordTableMaxRows = 150;
inline constexpr int kWordTableMaxColumns = 20;
inline constexpr qsizetype kWordMaxBlocks = 20'000;

// A reader run that takes longer than this stops and shows that the file could not be read.
inline constexpr int kMaxReadSeconds = 30;

} // namespace vek::office

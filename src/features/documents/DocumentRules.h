#pragma once

// Pure rules of the documents page: size and date texts, the grid's columns, the card's kind, the
// listing's rows, the MIME type guessed from a name, the name of a working copy and where an
// opened document goes.

#include "models/JobDocuments.h"
#include "time/DateTime.h"

#include <QString>
#include <QUrl>
#include <QVariantList>

#include <cstdint>
#include <optional>

namespace vek::documents {

// 512 B, 1.5 KB, 2.0 MB (one decimal, point as separator).
QString formatSize(std::int64_t bytes);
// dd.MM.yyyy in the value's own calendar fields; "" for 1970 and earlier (a missing time).
QString formatDate(const DateTime &value);
// 3 from 1100, 2 from 760, else 1.
int columnsForWidth(double width);
// Row height of the grid for that many columns.
int rowHeightFor(int columns);

enum class CardKind { Pdf, Picture, Table, Document };
CardKind cardKindOf(const JobDocumentFile &document);
QString iconOf(CardKind kind);
QString accentOf(CardKind kind);

// The key of a listing's entry: "folder-<id>" or "document-<id>".
QString entryKey(bool isFolder, std::int64_t id);
// The listing's rows: folders, then documents, each
// {key, isFolder, id, title, subtitle, icon, accent}.
QVariantList listingEntries(const JobDocumentBrowser &listing);
// [{id, name}] from the top folder down to the current one.
QVariantList breadcrumbRows(const JobDocumentBrowser &listing);

// An upload run that stopped at a refused file: how many of the picked files went up, and why the
// next did not ("2 av 3 filer lastet opp. <failure>").
QString partialUploadText(int sent, int picked, const QString &failure);

// MIME type from the name's ending (14 known endings), "application/octet-stream" otherwise.
QString guessContentType(const QString &name);

// Where an opened document goes. PlatformApp only when handoverExtension has an answer.
enum class OpenTarget { PdfView, ImageView, OfficeView, PlatformApp, Refused };
OpenTarget openTargetOf(const JobDocumentFile &document);

// The extension (".docx") a document's working copy gets when it is handed to another program
// (platform/Handover: its name, its "file_extension" and its content type must agree); none when
// the document is never handed over.
std::optional<QString> handoverExtension(const JobDocumentFile &document);
// "<milliseconds>_<safe name>", with the extension added when the name does not already end in
// one of its type's.
QString handoverCopyName(const QString &name, const QString &extension, std::int64_t millis);

// The file name part only (no folders, no path separators) with characters that no file system
// accepts replaced by "_"; never empty, never "." or "..".
QString safeFileName(const QString &name);
// "<milliseconds>_<safe name>".
QString workingCopyName(const QString &name, std::int64_t millis);

// A move error that means the server has no move request.
bool shouldUseLegacyMove(const QString &errorText);

} // namespace vek::documents

/*
 * Turns job documents and folders into the texts, sizes, colours and rows the documents page
 * shows, and decides where an opened document goes and what its saved copy is named. The functions
 * keep no state of their own and leave the extension rules to platform/Handover. cardKindOf feeds
 * iconOf and accentOf. safeFileName feeds workingCopyName, which handoverCopyName builds on.
 */
#include "DocumentRules.h"

#include "platform/Handover.h"
#include "text/Text.h"

#include <QFileInfo>
#include <QVariantMap>

#include <algorithm>
#include <array>

namespace vek::documents {

QString formatSize(std::int64_t bytes)
{
    // The steps are binary: 1023 gives "1023 B", 1536 gives "1.5 KB" and 1048576 gives "1.0 MB". A
    // negative count also takes this byte branch.
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1048576)
        return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
    return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
}

QString formatDate(const DateTime &value)
{
    // Any year of 1970 or earlier is read as an unset time, so every date within 1970 also shows
    // as empty.
    if (value.year() <= 1970)
        return QString();
    return QStringLiteral("%1.%2.%3")
        .arg(value.day(), 2, 10, QLatin1Char('0'))
        .arg(value.month(), 2, 10, QLatin1Char('0'))
        .arg(value.year());
}

int columnsForWidth(double width)
{
    // The widths are checked from the widest down, and a NaN width fails both tests and gets one
    // column.
    if (width >= 1100)
        return 3;
    if (width >= 760)
        return 2;
    return 1;
}

int rowHeightFor(int columns)
{
    // Fewer columns mean taller rows: 3 or more columns give 160, 2 give 172, and 1, 0 or a
    // negative count give 188.
    return columns >= 3 ? 160 : columns == 2 ? 172 : 188;
}

namespace {

bool isTableExtension(const QString &ext)
{
    return ext == QLatin1String(".xls") || ext == QLatin1String(".xlsx") || ext == QLatin1String(".csv");
}

} // namespace

CardKind cardKindOf(const JobDocumentFile &document)
{
    // PDF is tested before picture, and a table is known only by its extension, so anything else
    // falls to Document.
    if (document.isPdf())
        return CardKind::Pdf;
    if (document.isImage())
        return CardKind::Picture;
    if (isTableExtension(document.normalizedExtension()))
        return CardKind::Table;
    return CardKind::Document;
}

QString iconOf(CardKind kind)
{
    // Document, and any value outside the enum, leaves the switch and shares the last return.
    switch (kind) {
    case CardKind::Pdf: return QStringLiteral("picture_as_pdf");
    case CardKind::Picture: return QStringLiteral("image");
    case CardKind::Table: return QStringLiteral("table_chart");
    case CardKind::Document: break;
    }
    return QStringLiteral("description");
}

QString accentOf(CardKind kind)
{
    switch (kind) {
    case CardKind::Pdf: return QStringLiteral("#FF8C8C");
    case CardKind::Picture: return QStringLiteral("#89F2B0");
    case CardKind::Table: return QStringLiteral("#82E9FF");
    case CardKind::Document: break;
    }
    return QStringLiteral("#89AFFF");
}

QString entryKey(bool isFolder, std::int64_t id)
{
    return (isFolder ? QStringLiteral("folder-") : QStringLiteral("document-")) + QString::number(id);
}

QVariantList listingEntries(const JobDocumentBrowser &listing)
{
    QVariantList entries;
    entries.reserve(listing.folders.size() + listing.documents.size());
    for (const JobDocumentFolder &folder : listing.folders) {
        // A folder without a date gets a subtitle that begins with the separator, for example " |
        // Name".
        QString subtitle = formatDate(folder.createdAt);
        if (!folder.createdByName.isEmpty())
            subtitle += QStringLiteral(" | ") + folder.createdByName;
        entries.append(QVariantMap{{QStringLiteral("key"), entryKey(true, folder.id)},
                                   {QStringLiteral("isFolder"), true},
                                   {QStringLiteral("id"), qint64(folder.id)},
                                   {QStringLiteral("title"), folder.name},
                                   {QStringLiteral("subtitle"), subtitle},
                                   {QStringLiteral("icon"), QStringLiteral("folder")},
                                   {QStringLiteral("accent"), QStringLiteral("#8CE9FF")}});
    }
    for (const JobDocumentFile &doc : listing.documents) {
        // The separator follows the date even when the date is empty, so such a document reads " |
        // 2.0 MB".
        QString subtitle = formatDate(doc.createdAt) + QStringLiteral(" | ");
        if (!doc.uploadedByName.isEmpty())
            subtitle += doc.uploadedByName + QStringLiteral(" | ");
        subtitle += formatSize(doc.sizeBytes);
        const CardKind kind = cardKindOf(doc);
        entries.append(QVariantMap{{QStringLiteral("key"), entryKey(false, doc.id)},
                                   {QStringLiteral("isFolder"), false},
                                   {QStringLiteral("id"), qint64(doc.id)},
                                   {QStringLiteral("title"), doc.filename},
                                   {QStringLiteral("subtitle"), subtitle},
                                   {QStringLiteral("icon"), iconOf(kind)},
                                   {QStringLiteral("accent"), accentOf(kind)}});
    }
    return entries;
}

QVariantList breadcrumbRows(const JobDocumentBrowser &listing)
{
    QVariantList rows;
    for (const JobDocumentFolder &folder : listing.breadcrumbs)
        rows.append(QVariantMap{{QStringLiteral("id"), qint64(folder.id)}, {QStringLiteral("name"), folder.name}});
    return rows;
}

QString partialUploadText(int sent, int picked, const QString &failure)
{
    return QStringLiteral("%1 av %2 filer lastet opp. %3").arg(sent).arg(picked).arg(failure);
}

QString guessContentType(const QString &name)
{
    static const std::array<std::pair<const char *, const char *>, 14> table{{
        {".pdf", "application/pdf"},
        {".doc", "application/msword"},
        {".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {".xls", "application/vnd.ms-excel"},
        {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {".csv", "text/csv"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".webp", "image/webp"},
        {".gif", "image/gif"},
        {".bmp", "image/bmp"},
        {".heic", "image/heic"},
        {".heif", "image/heif"},
    }};
    // Matching uses only the lowercased ending: "SCAN.JPG" gives image/jpeg, while "a.pdf.zip"
    // falls through to application/octet-stream.
    const QString lower = name.toLower();
    for (const auto &[ending, type] : table) {
        if (lower.endsWith(QLatin1String(ending)))
            return QString::fromLatin1(type);
    }
    return QStringLiteral("application/octet-stream");
}

std::optional<QString> handoverExtension(const JobDocumentFile &document)
{
    return handover::handoverExtension(document.fileExtension, document.filename, document.contentType);
}

QString handoverCopyName(const QString &name, const QString &extension, std::int64_t millis)
{
    // The timestamp prefix and the cleaned name come from workingCopyName, and platform/Handover
    // then decides whether the extension is appended.
    return handover::withHandoverExtension(workingCopyName(name, millis), extension);
}

OpenTarget openTargetOf(const JobDocumentFile &document)
{
    if (document.isPdf())
        return OpenTarget::PdfView;
    // A picture that needs another viewer skips the image view and, like every unmatched type, is
    // settled by the handover check below.
    if (document.isImage() && !document.requiresExternalImageViewer())
        return OpenTarget::ImageView;
    if (!document.isImage()) {
        // Word files and tables go to the office view only when they are not also pictures.
        const QString ext = document.normalizedExtension();
        if (document.isWord() || isTableExtension(ext))
            return OpenTarget::OfficeView;
    }
    // Only document and picture types go to another program, and only when the name, the
    // extension and the content type agree on one: a program or a script that came from the
    // server must never be started by a tap on its card.
    return handoverExtension(document) ? OpenTarget::PlatformApp : OpenTarget::Refused;
}

QString safeFileName(const QString &name)
{
    QString base = name;
    // Backslashes become slashes first so that QFileInfo also strips Windows-style folders:
    // "..\dir\x.txt" becomes "x.txt".
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    base = QFileInfo(base).fileName();
    QString out;
    out.reserve(base.size());
    for (const QChar c : base) {
        // Codes under 32 are control characters. These and the listed reserved characters each
        // become one "_", so "a:b?.pdf" gives "a_b_.pdf" and the length stays the same.
        const ushort code = c.unicode();
        const bool bad = code < 32 || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char(':')
            || c == QLatin1Char('"') || c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('|')
            || c == QLatin1Char('?') || c == QLatin1Char('*');
        out.append(bad ? QLatin1Char('_') : c);
    }
    // An empty or dot-only result would name no usable file, so the fixed name dokument is used
    // instead.
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String(".."))
        return QStringLiteral("dokument");
    return out;
}

QString workingCopyName(const QString &name, std::int64_t millis)
{
    // With millis 42 and the name "a/b.pdf" the result is "42_b.pdf", so copies made at different
    // milliseconds get different names.
    return QString::number(millis) + QLatin1Char('_') + safeFileName(name);
}

bool shouldUseLegacyMove(const QString &errorText)
{
    // The text is lowercased so that "Not Found" also matches, and any text containing 404 counts,
    // wherever it appears.
    const QString lower = errorText.toLower();
    return lower.contains(QLatin1String("not found")) || lower.contains(QLatin1String("serverfeil (404)"))
        || lower.contains(QLatin1String("404"));
}

} // namespace vek::documents

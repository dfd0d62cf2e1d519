/*
 * Decides which extension a working copy may be handed over with by checking three claims, the
 * extension field, the file name's extension and the content type, against a fixed table of
 * document and picture types. The first claim present chooses a candidate type, then every claim
 * present must name that same type, or nothing is returned. withHandoverExtension uses the same
 * table so that an extension already belonging to the type is not added twice.
 */
#include "platform/Handover.h"

#include "text/Text.h"

#include <QList>
#include <QStringList>

#include <algorithm>

namespace vek::handover {

namespace {

// The types a working copy may be handed over as: their extensions (the first is the one a copy
// without an extension gets) and the content types that name them.
struct HandoverType
{
    QStringList extensions;
    QStringList contentTypes;
};

const QList<HandoverType> &handoverTypes()
{
    static const QList<HandoverType> types{
        {{".doc"}, {"application/msword"}},
        {{".docx"}, {"application/vnd.openxmlformats-officedocument.wordprocessingml.document"}},
        {{".xls"}, {"application/vnd.ms-excel"}},
        {{".xlsx"}, {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"}},
        {{".csv"}, {"text/csv", "application/csv", "text/comma-separated-values", "text/plain"}},
        {{".txt"}, {"text/plain"}},
        {{".rtf"}, {"application/rtf", "text/rtf"}},
        {{".odt"}, {"application/vnd.oasis.opendocument.text"}},
        {{".ods"}, {"application/vnd.oasis.opendocument.spreadsheet"}},
        {{".odp"}, {"application/vnd.oasis.opendocument.presentation"}},
        {{".ppt"}, {"application/vnd.ms-powerpoint"}},
        {{".pptx"}, {"application/vnd.openxmlformats-officedocument.presentationml.presentation"}},
        {{".tif", ".tiff"}, {"image/tiff"}},
        {{".heic", ".heif"}, {"image/heic", "image/heif", "image/heic-sequence", "image/heif-sequence"}},
    };
    return types;
}

// The name's extension as a claim: ".exe" from "setup.exe"; none for "Møte 12.03" or "notes".
QString nameExtension(const QString &name)
{
    // Only the text after the last dot counts: "a.tar.gz" gives ".gz".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    const QString part = name.mid(dot + 1);
    // An empty part covers names that end in a dot.
    if (part.isEmpty() || part.size() > 8)
        return {};
    bool letter = false;
    for (const QChar c : part) {
        if (!c.isLetterOrNumber())
            return {};
        letter = letter || c.isLetter();
    }
    // Requiring a letter rejects all-digit parts such as "03".
    return letter ? QLatin1Char('.') + part.toLower() : QString();
}

QString fieldExtension(const QString &extension)
{
    // "DOCX", " .docx " and "docx" all become ".docx".
    const QString trimmed = text::trim(extension).toLower();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('.')))
        return trimmed;
    return QLatin1Char('.') + trimmed;
}

QString contentTypeClaim(const QString &contentType)
{
    // Parameters after ";" are dropped: "Text/CSV; charset=utf-8" gives "text/csv".
    const QString type = text::trim(contentType.section(QLatin1Char(';'), 0, 0)).toLower();
    return type == QLatin1String("application/octet-stream") ? QString() : type;
}

} // namespace

std::optional<QString> handoverExtension(const QString &extensionField, const QString &fileName,
                                         const QString &contentType)
{
    const QString byField = fieldExtension(extensionField);
    const QString byName = nameExtension(fileName);
    const QString byType = contentTypeClaim(contentType);
    const HandoverType *chosen = nullptr;
    for (const HandoverType &type : handoverTypes()) {
        // The field takes priority, then the name, then the content type. With no claims at all,
        // byType is empty, no type lists an empty content type, and nothing is chosen.
        // "text/plain" alone picks .csv, since it comes first in the table.
        const bool named = !byField.isEmpty() ? type.extensions.contains(byField)
                         : !byName.isEmpty()  ? type.extensions.contains(byName)
                                              : type.contentTypes.contains(byType);
        if (named) {
            chosen = &type;
            break;
        }
    }
    // For example, field "docx" with name "setup.exe" chooses the .docx type, but ".exe" then
    // fails the check below and nothing is returned.
    if (!chosen)
        return std::nullopt;
    // Every claim must name the chosen type.
    if ((!byField.isEmpty() && !chosen->extensions.contains(byField))
        || (!byName.isEmpty() && !chosen->extensions.contains(byName))
        || (!byType.isEmpty() && !chosen->contentTypes.contains(byType)))
        return std::nullopt;
    if (!byField.isEmpty())
        return byField;
    if (!byName.isEmpty())
        return byName;
    // Only the content type spoke, so the type's first extension is used: "image/tiff" gives
    // ".tif".
    return chosen->extensions.first();
}

QString withHandoverExtension(const QString &copyName, const QString &extension)
{
    // "scan.tiff" with ".tif" stays as it is, since both belong to the tiff type; "scan" becomes
    // "scan.tif", and "scan.pdf" becomes "scan.pdf.tif".
    const QString own = nameExtension(copyName);
    const auto sameType = [&own, &extension](const HandoverType &type) {
        return type.extensions.contains(own) && type.extensions.contains(extension);
    };
    if (own.isEmpty() || std::none_of(handoverTypes().cbegin(), handoverTypes().cend(), sameType))
        return copyName + extension;
    return copyName;
}

} // namespace vek::handover

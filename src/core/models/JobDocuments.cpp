/*
 * Parses and writes a job's document listing (folders, files and the contents of one folder) and
 * reads the drawn signatures of the PSI board. Each fromJson requires an object, reads integers,
 * optional ids and texts, and passes timestamps through readTime, so an unusable time becomes the
 * epoch instead of failing the read. toJson writes the same keys back, with absent ids as null and
 * times as ISO text, in the shape fromJson reads. JobDocumentFile also classifies a file as Word,
 * PDF or image from its extension, its file name or its content type.
 */
#include "models/JobDocuments.h"

#include "text/Text.h"

namespace vek {

namespace {

// An absent, null or unreadable time is the start of the epoch, held as local time.
DateTime readTime(const Json &json, std::string_view key)
{
    const std::optional<QString> text = json::readOptionalString(json, key);
    if (!text)
        return DateTime::epochLocal();
    // A text that parseIso rejects is treated the same as an absent one.
    return DateTime::parseIso(*text).value_or(DateTime::epochLocal());
}

Json optionalId(const std::optional<std::int64_t> &id)
{
    // A root folder or file, with no parent id, is therefore written with null under the key.
    return id ? Json(*id) : Json(nullptr);
}

// Absent or null: empty; a list: its object entries read in order, other entries skipped; any
// other kind fails.
template<typename T>
QList<T> readObjectList(const Json &json, std::string_view key)
{
    QList<T> out;
    const auto it = json.find(key);
    // Null counts as absent, but a string or number under the key reaches requireArray and fails
    // the read. Within a list, non-object entries are skipped.
    if (it == json.end() || it->is_null())
        return out;
    for (const Json &entry : json::requireArray(*it, key)) {
        if (entry.is_object())
            out.append(T::fromJson(entry));
    }
    return out;
}

template<typename T>
Json writeList(const QList<T> &list)
{
    Json out = Json::array();
    // Each member's own toJson is used, so the output keeps the list's order.
    for (const T &member : list)
        out.push_back(member.toJson());
    return out;
}

} // namespace

JobDocumentFolder JobDocumentFolder::fromJson(const Json &json)
{
    json::requireObject(json, "folder");
    JobDocumentFolder out;
    out.id = json::readInt(json, "id");
    out.jobId = json::readInt(json, "job_id");
    // None when the key is absent or null, meaning the folder sits at the job's root.
    out.parentFolderId = json::readOptionalInt(json, "parent_folder_id");
    out.name = json::readString(json, "name");
    out.relativePath = json::readString(json, "relative_path");
    out.createdAt = readTime(json, "created_at");
    out.createdByName = json::readString(json, "created_by_name");
    return out;
}

Json JobDocumentFolder::toJson() const
{
    return Json{{"id", id},
                {"job_id", jobId},
                {"parent_folder_id", optionalId(parentFolderId)},
                {"name", json::toStd(name)},
                {"relative_path", json::toStd(relativePath)},
                {"created_at", json::toStd(createdAt.toIso())},
                {"created_by_name", json::toStd(createdByName)}};
}

JobDocumentFile JobDocumentFile::fromJson(const Json &json)
{
    json::requireObject(json, "document");
    JobDocumentFile out;
    out.id = json::readInt(json, "id");
    out.jobId = json::readInt(json, "job_id");
    out.folderId = json::readOptionalInt(json, "folder_id");
    out.filename = json::readString(json, "filename");
    // The fallback matches the member default, so an absent content type and a default-built file
    // agree.
    out.contentType = json::readString(json, "content_type", QStringLiteral("application/octet-stream"));
    out.fileExtension = json::readString(json, "file_extension");
    out.sizeBytes = json::readInt(json, "size_bytes");
    out.createdAt = readTime(json, "created_at");
    out.uploadedByName = json::readString(json, "uploaded_by_name");
    return out;
}

Json JobDocumentFile::toJson() const
{
    return Json{{"id", id},
                {"job_id", jobId},
                {"folder_id", optionalId(folderId)},
                {"filename", json::toStd(filename)},
                {"content_type", json::toStd(contentType)},
                {"file_extension", json::toStd(fileExtension)},
                {"size_bytes", sizeBytes},
                {"created_at", json::toStd(createdAt.toIso())},
                {"uploaded_by_name", json::toStd(uploadedByName)}};
}

QString JobDocumentFile::normalizedExtension() const
{
    // An explicit extension wins over the file name. It is trimmed and lowered, and a dot is added
    // if missing: " PDF " gives ".pdf", and "docx" gives ".docx".
    const QString extension = text::trim(fileExtension).toLower();
    if (extension.startsWith(QLatin1Char('.')))
        return extension;
    if (!extension.isEmpty())
        return QLatin1Char('.') + extension;
    // Otherwise the file name is used from its last dot onward, lowered: "Report.Final.DOCX" gives
    // ".docx", and a name without a dot gives "".
    const qsizetype dot = filename.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    return filename.mid(dot).toLower();
}

bool JobDocumentFile::isWord() const
{
    const QString extension = normalizedExtension();
    return extension == QLatin1String(".doc") || extension == QLatin1String(".docx");
}

bool JobDocumentFile::isPdf() const
{
    // Either test is enough, so a file named report.bin with content type application/pdf still
    // counts as a PDF.
    return normalizedExtension() == QLatin1String(".pdf") || contentType.toLower().contains(QLatin1String("pdf"));
}

bool JobDocumentFile::isImage() const
{
    static const QStringList imageExtensions = {".png", ".jpg", ".jpeg", ".webp", ".gif", ".bmp", ".heic", ".heif"};
    // The list holds lower-case entries only; this works because normalizedExtension always
    // lowers.
    return imageExtensions.contains(normalizedExtension()) || contentType.toLower().startsWith(QLatin1String("image/"));
}

bool JobDocumentFile::requiresExternalImageViewer() const
{
    const QString extension = normalizedExtension();
    const QString type = contentType.toLower();
    // HEIC and HEIF are matched by extension or by content type; such files also answer true to
    // isImage.
    return extension == QLatin1String(".heic") || extension == QLatin1String(".heif")
           || type.contains(QLatin1String("heic")) || type.contains(QLatin1String("heif"));
}

JobDocumentBrowser JobDocumentBrowser::fromJson(const Json &json)
{
    json::requireObject(json, "document listing");
    JobDocumentBrowser out;
    const auto current = json.find("current_folder");
    // A current_folder that is absent, null or not an object leaves currentFolder empty, which
    // stands for the root listing.
    if (current != json.end() && current->is_object())
        out.currentFolder = JobDocumentFolder::fromJson(*current);
    out.breadcrumbs = readObjectList<JobDocumentFolder>(json, "breadcrumbs");
    out.folders = readObjectList<JobDocumentFolder>(json, "folders");
    out.documents = readObjectList<JobDocumentFile>(json, "documents");
    return out;
}

Json JobDocumentBrowser::toJson() const
{
    return Json{{"current_folder", currentFolder ? currentFolder->toJson() : Json(nullptr)},
                {"breadcrumbs", writeList(breadcrumbs)},
                {"folders", writeList(folders)},
                {"documents", writeList(documents)}};
}

PsiSignature PsiSignature::fromJson(const Json &json)
{
    json::requireObject(json, "signature");
    // Read for their kind only.
    json::readOptionalInt(json, "id");
    json::readOptionalInt(json, "job_id");
    json::readOptionalString(json, "signed_by_name");

    PsiSignature out;
    out.signerName = json::readString(json, "signer_name");
    out.signedAt = readTime(json, "signed_at");
    const auto points = json.find("signature_points");
    // An absent key leaves the list empty. Any present value, even one of the wrong kind, goes to
    // parseSignaturePoints, which returns nothing for a non-list.
    if (points != json.end())
        out.m_signaturePoints = parseSignaturePoints(*points);
    return out;
}

QList<SignaturePoint> PsiSignature::parseSignaturePoints(const Json &value)
{
    QList<SignaturePoint> out;
    if (!value.is_array())
        return out;
    for (const Json &entry : value) {
        if (entry.is_null()) {
            // A null keeps its place as a pen lift, so strokes stay apart: [{x:1,y:1}, null,
            // {x:5,y:5}] gives point, lift, point.
            out.append(std::nullopt);
            continue;
        }
        if (!entry.is_object())
            continue;
        const auto x = entry.find("x");
        const auto y = entry.find("y");
        // An object without x or y, or with a coordinate that is not a number, is dropped without
        // leaving a lift, so the points on either side join one stroke.
        if (x == entry.end() || y == entry.end() || !x->is_number() || !y->is_number())
            continue;
        out.append(QPointF(x->get<double>(), y->get<double>()));
    }
    return out;
}

} // namespace vek

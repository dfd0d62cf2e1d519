#pragma once

// A job's stored documents as the server lists them: folders, files, the listing of one folder,
// and the signatures of the job's personal safety introduction (PSI) board. The JSON forms of the
// listing, folder and file are also those the offline pack stores.

#include "json/Json.h"
#include "time/DateTime.h"

#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <optional>

namespace vek {

struct JobDocumentFolder
{
    std::int64_t id = 0;
    std::int64_t jobId = 0;
    std::optional<std::int64_t> parentFolderId; // none: the job's root
    QString name;
    QString relativePath;
    DateTime createdAt = DateTime::epochLocal();
    QString createdByName;

    static JobDocumentFolder fromJson(const Json &json);
    Json toJson() const;

    friend bool operator==(const JobDocumentFolder &, const JobDocumentFolder &) = default;
};

struct JobDocumentFile
{
    std::int64_t id = 0;
    std::int64_t jobId = 0;
    std::optional<std::int64_t> folderId; // none: the job's root
    QString filename;
    QString contentType = QStringLiteral("application/octet-stream");
    QString fileExtension;
    std::int64_t sizeBytes = 0;
    DateTime createdAt = DateTime::epochLocal();
    QString uploadedByName;

    static JobDocumentFile fromJson(const Json &json);
    Json toJson() const;

    // Lower case with a leading dot (".pdf"), from the extension or else the file name; "" when
    // neither gives one.
    QString normalizedExtension() const;
    bool isWord() const;
    bool isPdf() const;
    bool isImage() const;
    bool requiresExternalImageViewer() const;

    friend bool operator==(const JobDocumentFile &, const JobDocumentFile &) = default;
};

struct JobDocumentBrowser
{
    std::optional<JobDocumentFolder> currentFolder; // none at the root
    QList<JobDocumentFolder> breadcrumbs;
    QList<JobDocumentFolder> folders;
    QList<JobDocumentFile> documents;

    static JobDocumentBrowser fromJson(const Json &json);
    Json toJson() const;

    friend bool operator==(const JobDocumentBrowser &, const JobDocumentBrowser &) = default;
};

// One point of a drawn signature; none is a pen lift.
using SignaturePoint = std::optional<QPointF>;

class PsiSignature
{
public:
    QString signerName;
    DateTime signedAt = DateTime::epochLocal();

    const QList<SignaturePoint> &signaturePoints() const { return m_signaturePoints; }

    static PsiSignature fromJson(const Json &json);
    // The point list of a "signature_points" value: nulls kept as pen lifts, objects with numeric
    // "x" and "y" as points, everything else skipped; a value that is not a list gives none.
    static QList<SignaturePoint> parseSignaturePoints(const Json &value);

private:
    QList<SignaturePoint> m_signaturePoints;
};

} // namespace vek

Q_DECLARE_METATYPE(vek::JobDocumentFolder)
Q_DECLARE_METATYPE(vek::JobDocumentFile)
Q_DECLARE_METATYPE(vek::JobDocumentBrowser)
Q_DECLARE_METATYPE(vek::PsiSignature)

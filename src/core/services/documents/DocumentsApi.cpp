/*
 * Wraps the documents and PSI-signature endpoints of a job around a shared ApiClient. Each method
 * copies the client pointer into its own frame, builds a JSON body or path, makes one request and
 * turns the answer into model records. Uploads first build their body (from bytes, or from a file
 * read within the size limit). They then send it through PendingSaves::startFor under the action
 * that was current when the call began. When a write answer carries no record, methods return an
 * empty optional or rebuild the record from what was sent.
 */
#include "services/documents/DocumentsApi.h"

#include "services/saves/PendingSaves.h"
#include "text/Text.h"

#include <QFileInfo>

namespace vek {

namespace {

// An absent id is sent as an explicit JSON null rather than being left out of the body.
Json idOrNull(const std::optional<std::int64_t> &id)
{
    return id ? Json(*id) : Json(nullptr);
}

} // namespace

DocumentsApi::DocumentsApi(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<JobDocumentBrowser> DocumentsApi::fetchDocuments(std::int64_t jobId, std::optional<std::int64_t> folderId)
{
    // The copy keeps the client alive until the request ends, even if this DocumentsApi is
    // destroyed while the coroutine waits.
    std::shared_ptr<ApiClient> client = m_client;
    QString path = QStringLiteral("/jobs/%1/documents").arg(jobId);
    // For folder 7 of job 3 the path is "/jobs/3/documents?folder_id=7"; without a folder no query
    // is added.
    if (folderId)
        path += QStringLiteral("?folder_id=%1").arg(*folderId);
    const Json answer = co_await client->getObject(std::move(path));
    co_return JobDocumentBrowser::fromJson(answer);
}

QCoro::Task<QByteArray> DocumentsApi::downloadDocument(std::int64_t documentId)
{
    std::shared_ptr<ApiClient> client = m_client;
    // The bytes come back as they are, with no parsing.
    co_return co_await client->getBytes(QStringLiteral("/job-documents/%1/download").arg(documentId));
}

namespace {

// The key must be the same in uploadFields and in the encoder calls, since the encoder is told
// which null member holds the content.
const std::string kUploadContentKey = "content_base64";

// The upload's members in their order, the content's place held by null.
Json uploadFields(const QString &filename, const QString &contentType, const std::optional<std::int64_t> &folderId)
{
    // Only the file's own name goes to the server, never the folders of the path it was picked from.
    return Json{{"filename", json::toStd(QFileInfo(filename).fileName())},
                {kUploadContentKey, nullptr},
                {"content_type", json::toStd(contentType)},
                {"folder_id", idOrNull(folderId)}};
}

// The file the server stored, or the file as sent when its answer names none (it took the file all
// the same); a size (size_bytes) only when the answer names one, else 0.
QCoro::Task<JobDocumentFile> sendUpload(std::shared_ptr<ApiClient> client, std::int64_t jobId, PreparedJson body,
                                        JobDocumentFile sent)
{
    const std::optional<Json> answer =
        co_await client->postJsonAccepted(QStringLiteral("/jobs/%1/documents/upload").arg(jobId), std::move(body));
    // recordOf gives nothing when there is no answer or it does not read as a file record, and
    // then the locally built record is returned.
    if (auto stored = ApiClient::recordOf<JobDocumentFile>(answer))
        co_return std::move(*stored);
    co_return sent;
}

// Builds the record used when the server returns none. Only the job, folder, bare file name and
// content type are set, so the other fields keep their defaults.
JobDocumentFile sentFile(std::int64_t jobId, const QString &filename, const QString &contentType,
                         const std::optional<std::int64_t> &folderId)
{
    JobDocumentFile sent;
    sent.jobId = jobId;
    sent.folderId = folderId;
    // For "C:/docs/plan.pdf" only "plan.pdf" is kept, matching the name put in the upload body.
    sent.filename = QFileInfo(filename).fileName();
    sent.contentType = contentType;
    return sent;
}

} // namespace

QCoro::Task<JobDocumentFile> DocumentsApi::uploadDocument(std::int64_t jobId, QByteArray bytes, QString contentType,
                                                          QString filename, std::optional<std::int64_t> folderId)
{
    std::shared_ptr<ApiClient> client = m_client;
    // Encoded first: the upload goes out later, as a step of the caller's action.
    const PendingSaves::ActionId action = PendingSaves::currentAction();
    const JobDocumentFile sent = sentFile(jobId, filename, contentType, folderId);
    QCoro::Task<PreparedJson> encoding = upload::encodeJsonWithBase64(
        upload::Kind::JobDocument, uploadFields(filename, contentType, folderId), kUploadContentKey, std::move(bytes));
    // Encoding finishes before any request is made; a failure here means nothing was sent.
    PreparedJson body = co_await std::move(encoding);
    // The lambda captures by reference and moves client and body into sendUpload's own frame when
    // it is called; sendUpload takes them by value.
    QCoro::Task<JobDocumentFile> sending = PendingSaves::startFor(action, [&] {
        return sendUpload(std::move(client), jobId, std::move(body), sent);
    });
    // Any failure of the send reaches the caller unchanged.
    co_return co_await std::move(sending);
}

QCoro::Task<JobDocumentFile> DocumentsApi::uploadDocumentFile(std::int64_t jobId, QString path, QString contentType,
                                                              QString filename, std::optional<std::int64_t> folderId,
                                                              upload::StopFlag stop)
{
    std::shared_ptr<ApiClient> client = m_client;
    const PendingSaves::ActionId action = PendingSaves::currentAction();
    // The file is read and encoded here; a refusal over the size limit throws before startFor is
    // reached, so no request is made.
    PreparedJson body = co_await upload::readJsonWithBase64(upload::Kind::JobDocument, std::move(path),
                                                            uploadFields(filename, contentType, folderId),
                                                            kUploadContentKey, std::move(stop));
    QCoro::Task<JobDocumentFile> sending = PendingSaves::startFor(action, [&] {
        // The fallback record and the body's filename both come from the filename argument, not
        // from the name in path.
        return sendUpload(std::move(client), jobId, std::move(body), sentFile(jobId, filename, contentType, folderId));
    });
    co_return co_await std::move(sending);
}

QCoro::Task<std::optional<JobDocumentFolder>> DocumentsApi::createFolder(std::int64_t jobId, QString name,
                                                          std::optional<std::int64_t> parentFolderId)
{
    std::shared_ptr<ApiClient> client = m_client;
    // The parent is always present in the body, as null for no parent.
    Json body{{"name", json::toStd(name)}, {"parent_folder_id", idOrNull(parentFolderId)}};
    const std::optional<Json> answer = co_await client->postJsonAccepted(QStringLiteral("/jobs/%1/document-folders").arg(jobId), std::move(body));
    // Empty when the answer has no folder record, although the server accepted the request.
    co_return ApiClient::recordOf<JobDocumentFolder>(answer);
}

QCoro::Task<std::optional<JobDocumentFile>> DocumentsApi::renameDocument(std::int64_t documentId, QString filename)
{
    std::shared_ptr<ApiClient> client = m_client;
    Json body{{"filename", json::toStd(filename)}};
    const std::optional<Json> answer = co_await client->putJsonAccepted(QStringLiteral("/job-documents/%1/rename").arg(documentId), std::move(body));
    co_return ApiClient::recordOf<JobDocumentFile>(answer);
}

QCoro::Task<std::optional<JobDocumentFile>> DocumentsApi::moveDocument(std::int64_t documentId, std::optional<std::int64_t> folderId)
{
    std::shared_ptr<ApiClient> client = m_client;
    Json body{{"folder_id", idOrNull(folderId)}};
    const std::optional<Json> answer = co_await client->putJsonAccepted(QStringLiteral("/job-documents/%1/move").arg(documentId), std::move(body));
    co_return ApiClient::recordOf<JobDocumentFile>(answer);
}

QCoro::Task<> DocumentsApi::deleteDocument(std::int64_t documentId)
{
    std::shared_ptr<ApiClient> client = m_client;
    // Any answer body of the delete is ignored; only a failure is raised.
    co_await client->del(QStringLiteral("/job-documents/%1").arg(documentId));
}

QCoro::Task<std::optional<JobDocumentFolder>> DocumentsApi::renameFolder(std::int64_t folderId, QString name)
{
    std::shared_ptr<ApiClient> client = m_client;
    Json body{{"name", json::toStd(name)}};
    const std::optional<Json> answer = co_await client->putJsonAccepted(QStringLiteral("/job-document-folders/%1/rename").arg(folderId), std::move(body));
    co_return ApiClient::recordOf<JobDocumentFolder>(answer);
}

QCoro::Task<> DocumentsApi::deleteFolder(std::int64_t folderId)
{
    std::shared_ptr<ApiClient> client = m_client;
    co_await client->del(QStringLiteral("/job-document-folders/%1").arg(folderId));
}

QCoro::Task<QList<PsiSignature>> DocumentsApi::fetchPsiSignatures(std::int64_t jobId)
{
    std::shared_ptr<ApiClient> client = m_client;
    const Json answer = co_await client->getList(QStringLiteral("/jobs/%1/psi-signatures").arg(jobId));
    QList<PsiSignature> list;
    // Entries that are not objects are skipped; the others keep the server's order.
    for (const Json &entry : answer) {
        if (entry.is_object())
            list.append(PsiSignature::fromJson(entry));
    }
    co_return list;
}

QCoro::Task<PsiSignature> DocumentsApi::createPsiSignature(std::int64_t jobId, QString signerName,
                                                           QStringList checklistItems,
                                                           QList<SignaturePoint> signaturePoints)
{
    std::shared_ptr<ApiClient> client = m_client;
    Json items = Json::array();
    for (const QString &item : checklistItems)
        items.push_back(json::toStd(item));
    Json points = Json::array();
    // An empty point is sent as null, so the list keeps its length and each point its position.
    for (const SignaturePoint &point : signaturePoints) {
        if (point)
            points.push_back(Json{{"x", point->x()}, {"y", point->y()}});
        else
            points.push_back(nullptr);
    }
    Json body{{"signer_name", json::toStd(signerName)},
              {"checklist_items", std::move(items)},
              {"signature_points", std::move(points)}};
    const QString path = QStringLiteral("/jobs/%1/psi-signatures").arg(jobId);
    // The body is passed without std::move because it is used again below to build the fallback
    // signature.
    const std::optional<Json> answer = co_await client->postJsonAccepted(path, body);
    // The answer is taken as the stored signature only when recordOf accepts it with the
    // "signer_name" key.
    if (auto stored = ApiClient::recordOf<PsiSignature>(answer, "signer_name"))
        co_return std::move(*stored);
    // The server took the signature without giving it back: the signature as sent, signed now.
    body["signed_at"] = json::toStd(DateTime::nowLocal().toIso());
    // The rebuilt signature reads the same member names that were sent, plus the local time added
    // as "signed_at".
    co_return PsiSignature::fromJson(body);
}

QCoro::Task<std::optional<JobDocumentFile>> DocumentsApi::generatePsiPdf(std::int64_t jobId)
{
    std::shared_ptr<ApiClient> client = m_client;
    // An empty object is the body; the longer kPsiPdfTimeout of 60 s is used because the server
    // builds the PDF before it answers.
    const std::optional<Json> answer = co_await client->postJsonAccepted(
        QStringLiteral("/jobs/%1/psi-signatures/pdf").arg(jobId), Json::object(), kPsiPdfTimeout);
    std::optional<JobDocumentFile> stored = ApiClient::recordOf<JobDocumentFile>(answer, "filename");
    // A file whose name is blank after trimming, such as "  ", is dropped, so the caller gets an
    // empty optional as if no file had been named.
    if (stored && text::trim(stored->filename).isEmpty())
        stored.reset();
    co_return stored;
}

} // namespace vek

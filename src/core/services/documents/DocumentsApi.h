#pragma once

// A job's stored documents on the server: folder listings, download, upload, folders, renaming,
// moving and deleting, and the PSI board's signatures with the PDF the server makes of them. Every
// request is made once; nothing is kept between calls.

#include "models/JobDocuments.h"
#include "services/net/ApiClient.h"
#include "services/net/UploadBody.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace vek {

class DocumentsApi
{
public:
    explicit DocumentsApi(std::shared_ptr<ApiClient> client = std::make_shared<ApiClient>());

    static constexpr std::chrono::milliseconds kPsiPdfTimeout{60'000};

    QCoro::Task<JobDocumentBrowser> fetchDocuments(std::int64_t jobId, std::optional<std::int64_t> folderId = std::nullopt);
    QCoro::Task<QByteArray> downloadDocument(std::int64_t documentId);
    QCoro::Task<JobDocumentFile> uploadDocument(std::int64_t jobId, QByteArray bytes, QString contentType,
                                                QString filename, std::optional<std::int64_t> folderId = std::nullopt);
    // The same for a file on disk, read on the reader pool within the documents' size limit
    // (upload::UploadRefused names it; no request is made then).
    QCoro::Task<JobDocumentFile> uploadDocumentFile(std::int64_t jobId, QString path, QString contentType,
                                                    QString filename, std::optional<std::int64_t> folderId,
                                                    upload::StopFlag stop = {});
    // Any 2xx answer is success for these four; the stored entry when the answer carries one.
    QCoro::Task<std::optional<JobDocumentFolder>> createFolder(std::int64_t jobId, QString name, std::optional<std::int64_t> parentFolderId);
    QCoro::Task<std::optional<JobDocumentFile>> renameDocument(std::int64_t documentId, QString filename);
    QCoro::Task<std::optional<JobDocumentFile>> moveDocument(std::int64_t documentId, std::optional<std::int64_t> folderId);
    QCoro::Task<> deleteDocument(std::int64_t documentId);
    QCoro::Task<std::optional<JobDocumentFolder>> renameFolder(std::int64_t folderId, QString name);
    QCoro::Task<> deleteFolder(std::int64_t folderId);
    QCoro::Task<QList<PsiSignature>> fetchPsiSignatures(std::int64_t jobId);
    QCoro::Task<PsiSignature> createPsiSignature(std::int64_t jobId, QString signerName, QStringList checklistItems,
                                                 QList<SignaturePoint> signaturePoints);
    // The PDF of the job's signatures, stored among its documents by the server: a write (any 2xx
    // is a success), the stored file when the answer names one.
    QCoro::Task<std::optional<JobDocumentFile>> generatePsiPdf(std::int64_t jobId);

private:
    std::shared_ptr<ApiClient> m_client;
};

} // namespace vek

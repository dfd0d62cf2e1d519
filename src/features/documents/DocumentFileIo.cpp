/*
 * Implements the documents page's local file work: working copies go into a private temporary
 * folder, a document is handed to the system as a freshly named copy, and document bytes come from
 * the server with the offline pack as fallback. openWorkingCopy writes through writeWorkingCopy,
 * which places files in workingCopyFolder.
 */
#include "DocumentFileIo.h"

#include "DocumentRules.h"

#include "platform/AppFolders.h"
#include "platform/PlatformServices.h"
#include "platform/PrivateFiles.h"
#include "services/documents/DocumentsApi.h"
#include "services/jobs/OfflineJobStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <stdexcept>

namespace vek::documents {

QString workingCopyFolder()
{
    return privatefiles::privateTempFolder(QStringLiteral("job_documents"),
                                           QStringLiteral("Kunne ikke opprette mappen for dokumenter."));
}

QString writeWorkingCopy(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(workingCopyFolder()).filePath(name);
    privatefiles::writeWholeFile(path, bytes);
    return path;
}

QString pickedUploadName(const QString &path)
{
    // Everything up to the last backslash is dropped first, then QFileInfo drops everything up to
    // the last forward slash: "C:\a\b.pdf" and "/tmp/x/b.pdf" both give "b.pdf".
    return QFileInfo(path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1)).fileName();
}

QString refusedText()
{
    return QStringLiteral("Denne filtypen åpnes ikke her. Last ned dokumentet for å bruke det.");
}

// The open flow's last step for the kinds the program does not show itself, and the simple view's
// open-in-app action.
QCoro::Task<> openWorkingCopy(JobDocumentFile document, QByteArray bytes)
{
    // The refusal comes before anything is written, so a refused document leaves no copy behind.
    const std::optional<QString> extension = handoverExtension(document);
    if (!extension)
        throw std::runtime_error(refusedText().toStdString());
    // The copy's name is built from the document's name, the approved extension and the current
    // time in milliseconds.
    const QString path = writeWorkingCopy(
        handoverCopyName(document.filename, *extension, QDateTime::currentMSecsSinceEpoch()), bytes);
    if (!PlatformServices::instance().openFile(path, guessContentType(path)))
        throw std::runtime_error("Kunne ikke åpne dokumentet.");
    co_return;
}

QCoro::Task<DocumentBytes> readDocumentBytes(std::shared_ptr<DocumentsApi> api,
                                             std::shared_ptr<OfflineJobStore> store,
                                             std::optional<std::int64_t> jobId, std::int64_t documentId)
{
    // The server's failure is kept so that, when the pack has no copy either, the caller sees the
    // server's error rather than the pack's.
    std::exception_ptr failure;
    try {
        QByteArray bytes = co_await api->downloadDocument(documentId);
        co_return DocumentBytes{std::move(bytes), false};
    } catch (...) {
        failure = std::current_exception();
    }
    // Without a job id the pack is not consulted and the server's failure is rethrown at once.
    if (jobId) {
        std::optional<QByteArray> cached;
        // A failing pack read counts as no copy; its own error is dropped.
        try {
            cached = co_await store->readCachedDocumentBytes(*jobId, documentId);
        } catch (...) {
        }
        if (cached)
            co_return DocumentBytes{std::move(*cached), true};
    }
    std::rethrow_exception(failure);
}

} // namespace vek::documents

#include "DocumentMoves.h"

#include "DocumentRules.h"

#include "services/documents/DocumentsApi.h"
#include "services/net/ApiException.h"
#include "services/saves/PendingSaves.h"

#include <QMap>
#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace vek::documents {

namespace {

constexpr const char *incompleteCopyText = "Kopien av dokumentet er ufullstendig; originalen ble beholdt.";

// The copy among the target folder's documents: by the id the upload's answer gave, else by its
// name among the entries that were not there before the upload (an older document of the same
// name is never taken for the copy). It is whole when such an entry lists all the bytes, or no
// size (0).
void requireWholeCopy(const JobDocumentBrowser &listing, const QSet<std::int64_t> &before,
                      const JobDocumentFile &copy, const QString &originalName, qint64 size)
{
    const QString name = copy.filename.isEmpty() ? originalName : copy.filename;
    bool listed = false;
    for (const JobDocumentFile &file : listing.documents) {
        if (copy.id != 0 ? file.id != copy.id : (file.filename != name || before.contains(file.id)))
            continue;
        if (file.sizeBytes == 0 || file.sizeBytes == size)
            return;
        listed = true;
    }
    if (listed)
        throw std::runtime_error(incompleteCopyText);
    throw std::runtime_error("Kopien av dokumentet vises ikke i målmappen; originalen ble beholdt.");
}

// Given copies only: nothing here reads the page, which may be gone at any of its waits.
QCoro::Task<> moveByCopy(std::shared_ptr<DocumentsApi> api, std::int64_t jobId, JobDocumentFile original,
                         std::optional<std::int64_t> target)
{
    // The copy and the removal are later steps of the caller's action.
    const PendingSaves::ActionId action = PendingSaves::currentAction();
    // Only the server's own bytes are copied: a stale copy from the offline pack would silently
    // replace the stored file once the original is deleted.
    const QByteArray bytes = co_await api->downloadDocument(original.id);
    if (original.sizeBytes > 0 && bytes.size() != original.sizeBytes)
        throw std::runtime_error("Dokumentet ble ikke lastet ned helt, og ble ikke flyttet.");
    // What the target held before: an answer without an id is found by name among the rest.
    const JobDocumentBrowser held = co_await api->fetchDocuments(jobId, target);
    QSet<std::int64_t> before;
    for (const JobDocumentFile &file : held.documents)
        before.insert(file.id);
    QCoro::Task<JobDocumentFile> copying = PendingSaves::startFor(action, [&] {
        return api->uploadDocument(jobId, bytes, original.contentType, original.filename, target);
    });
    const JobDocumentFile copy = co_await std::move(copying);
    // The original goes only when the copy holds all of its bytes: as the upload's answer says, or,
    // when it names no size (0), as the target folder lists the copy.
    if (copy.sizeBytes == 0 && !bytes.isEmpty()) {
        const JobDocumentBrowser listing = co_await api->fetchDocuments(jobId, target);
        requireWholeCopy(listing, before, copy, original.filename, bytes.size());
    } else if (copy.sizeBytes != bytes.size()) {
        throw std::runtime_error(incompleteCopyText);
    }
    QCoro::Task<> removing = PendingSaves::startFor(action, [&] { return api->deleteDocument(original.id); });
    co_await std::move(removing);
}

QString folderLabel(const JobDocumentFolder &folder)
{
    return folder.relativePath.isEmpty() ? folder.name : folder.relativePath;
}

} // namespace

QCoro::Task<QList<JobDocumentFolder>> fetchAllFolders(std::shared_ptr<DocumentsApi> api, std::int64_t jobId)
{
    QList<std::optional<std::int64_t>> queue{std::nullopt};
    QSet<QString> visited;
    QMap<std::int64_t, JobDocumentFolder> byId;
    while (!queue.isEmpty()) {
        const std::optional<std::int64_t> next = queue.takeFirst();
        const QString key = next ? QString::number(*next) : QStringLiteral("root");
        if (visited.contains(key))
            continue;
        visited.insert(key);
        const JobDocumentBrowser listing = co_await api->fetchDocuments(jobId, next);
        for (const JobDocumentFolder &folder : listing.folders) {
            byId.insert(folder.id, folder);
            queue.append(folder.id);
        }
    }
    QList<JobDocumentFolder> folders = byId.values();
    std::stable_sort(folders.begin(), folders.end(), [](const JobDocumentFolder &a, const JobDocumentFolder &b) {
        return a.relativePath.toLower() < b.relativePath.toLower();
    });
    co_return folders;
}

QVariantMap moveDialog(const JobDocumentFile &document, const QList<JobDocumentFolder> &folders)
{
    const JobDocumentFolder *current = nullptr;
    for (const JobDocumentFolder &folder : folders) {
        if (document.folderId && folder.id == *document.folderId) {
            current = &folder;
            break;
        }
    }
    const QString rootLabel = QStringLiteral("Dokumenter (rotmappe)");
    QVariantList options;
    for (const JobDocumentFolder &folder : folders) {
        options.append(QVariantMap{
            {QStringLiteral("id"), qint64(folder.id)},
            {QStringLiteral("title"), folderLabel(folder)},
            {QStringLiteral("subtitle"),
             folder.parentFolderId ? QStringLiteral("Undermappe") : QStringLiteral("Mappe på toppnivå")}});
    }
    const bool atRoot = !document.folderId.has_value();
    return QVariantMap{
        {QStringLiteral("documentId"), qint64(document.id)},
        {QStringLiteral("fileName"), document.filename},
        {QStringLiteral("currentLabel"), current ? folderLabel(*current) : rootLabel},
        {QStringLiteral("currentFolderId"), atRoot ? qint64(-1) : qint64(*document.folderId)},
        {QStringLiteral("rootTitle"), atRoot ? rootLabel : QStringLiteral("Flytt ut av mappe til Dokumenter")},
        {QStringLiteral("rootSubtitle"), atRoot ? QStringLiteral("Filen ligger direkte under dokumentoversikten.")
                                                : QStringLiteral("Legg filen tilbake i dokumentoversikten uten mappe.")},
        {QStringLiteral("options"), options}};
}

QCoro::Task<bool> moveWithFallback(std::shared_ptr<DocumentsApi> api, std::int64_t jobId,
                                   JobDocumentFile document, std::optional<std::int64_t> target,
                                   QPointer<QObject> page)
{
    // The move, or its copy and the removal of the original, is one action.
    const PendingSaves::Hold action = PendingSaves::action();
    bool legacy = false;
    try {
        auto writing = action.start([&] { return api->moveDocument(document.id, target); });
        co_await std::move(writing);
    } catch (const ApiException &error) {
        if (!shouldUseLegacyMove(error.message()))
            throw;
        legacy = true;
    }
    if (!legacy)
        co_return true;
    // A page closed meanwhile starts no copy: the document simply stays where it was.
    if (!page)
        co_return false;
    QCoro::Task<> copying = action.start([&] { return moveByCopy(api, jobId, document, target); });
    co_await std::move(copying);
    co_return true;
}

} // namespace vek::documents

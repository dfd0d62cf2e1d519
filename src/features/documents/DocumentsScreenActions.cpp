// The documents page's actions on its entries: new folder, rename, delete, download, upload, move
// and opening a document in its view. Each runs on its own and marks its entry busy meanwhile.

#include "DocumentsScreenState.h"

#include "DocumentFileIo.h"
#include "DocumentMoves.h"
#include "DocumentPreview.h"
#include "DocumentRules.h"
#include "Navigator.h"
#include "OfficePreviewScreenState.h"
#include "UserAction.h"

#include "platform/PlatformServices.h"
#include "platform/PrivateFiles.h"
#include "services/documents/DocumentsApi.h"
#include "services/net/ApiException.h"
#include "services/net/LandedWrite.h"
#include "services/saves/PendingSaves.h"

#include <QDateTime>
#include <QPointer>
#include <QUrl>

#include <stdexcept>

namespace vek {

namespace {

QString failureText()
{
    return errorText(std::current_exception());
}

// The documents of a folder (none: the root) as the server lists them now.
QCoro::Task<QList<JobDocumentFile>> documentsIn(std::shared_ptr<DocumentsApi> api, std::int64_t jobId,
                                                std::optional<std::int64_t> folderId)
{
    const JobDocumentBrowser listing = co_await api->fetchDocuments(jobId, folderId);
    co_return listing.documents;
}

// The picker's one group of types.
const QStringList kUploadFilter{QStringLiteral(
    "Dokumenter og bilder (*.pdf *.doc *.docx *.xls *.xlsx *.csv *.png *.jpg *.jpeg *.webp *.gif *.bmp *.heic *.heif)")};

} // namespace

// ---- new folder, rename, delete, download ------------------------------------------------------

void DocumentsScreenState::clearFolderDialogError()
{
    if (m_folderDialogError.isEmpty())
        return;
    m_folderDialogError.clear();
    emit folderDialogErrorChanged();
}

void DocumentsScreenState::submitNewFolder(const QString &name)
{
    if (!m_job || m_creatingFolder)
        return;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        m_folderDialogError = QStringLiteral("Skriv inn et mappenavn.");
        emit folderDialogErrorChanged();
        return;
    }
    runCreateFolder(trimmed);
}

QCoro::Task<> DocumentsScreenState::runCreateFolder(QString name)
{
    QPointer self(this);
    m_creatingFolder = true;
    emit statusChanged();
    const auto api = m_documentsApi;
    QString failure;
    bool created = false;
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        auto writing = action.start([&] { return api->createFolder(m_job->id, name, currentFolderId()); });
        co_await std::move(writing);
        created = true;
    } catch (...) {
        failure = failureText();
    }
    if (!self)
        co_return;
    m_creatingFolder = false;
    emit statusChanged();
    if (!created) {
        m_folderDialogError = failure;
        emit folderDialogErrorChanged();
        co_return;
    }
    clearFolderDialogError();
    emit folderCreated();
    showSnack(QStringLiteral("Mappe opprettet."));
    reload();
}

QString DocumentsScreenState::renameError(const QString &name)
{
    return name.trimmed().isEmpty() ? QStringLiteral("Navn kan ikke være tomt.") : QString();
}

QString DocumentsScreenState::entryName(bool isFolder, qint64 id) const
{
    if (isFolder) {
        const JobDocumentFolder *folder = findFolder(id);
        return folder ? folder->name : QString();
    }
    const JobDocumentFile *doc = findDocument(id);
    return doc ? doc->filename : QString();
}

QString DocumentsScreenState::deleteQuestion(bool isFolder, qint64 id) const
{
    const QString name = entryName(isFolder, id);
    if (isFolder)
        return QStringLiteral("Mappen \"%1\" og alt innholdet i den blir slettet permanent.").arg(name);
    return QStringLiteral("Dokumentet \"%1\" blir slettet permanent.").arg(name);
}

void DocumentsScreenState::renameEntry(bool isFolder, qint64 id, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || m_busy.contains(BusyAction::Renaming, documents::entryKey(isFolder, id)))
        return;
    if (isFolder ? !findFolder(id) : !findDocument(id))
        return;
    runRename(isFolder, id, trimmed);
}

QCoro::Task<> DocumentsScreenState::runEntryRequest(BusyAction action, QString key,
                                                    std::function<QCoro::Task<>()> request, QString doneText)
{
    QPointer self(this);
    addBusy(action, key);
    try {
        co_await request();
        if (self) {
            showSnack(doneText);
            co_await loadDocuments(currentFolderId());
        }
    } catch (...) {
        if (self)
            showSnack(failureText());
    }
    if (self)
        removeBusy(action, key);
}

QCoro::Task<> DocumentsScreenState::runRename(bool isFolder, std::int64_t id, QString name)
{
    const auto api = m_documentsApi;
    return runEntryRequest(
        BusyAction::Renaming, documents::entryKey(isFolder, id),
        [api, isFolder, id, name]() -> QCoro::Task<> {
            const PendingSaves::Hold action = PendingSaves::action();
            if (isFolder) {
                auto writing = action.start([&] { return api->renameFolder(id, name); });
                co_await std::move(writing);
            } else {
                auto writing = action.start([&] { return api->renameDocument(id, name); });
                co_await std::move(writing);
            }
        },
        isFolder ? QStringLiteral("Mappenavn oppdatert.") : QStringLiteral("Dokumentnavn oppdatert."));
}

void DocumentsScreenState::deleteEntry(bool isFolder, qint64 id)
{
    if (m_busy.contains(BusyAction::Deleting, documents::entryKey(isFolder, id)) || isGuest())
        return;
    if (isFolder ? !findFolder(id) : !findDocument(id))
        return;
    runDelete(isFolder, id);
}

QCoro::Task<> DocumentsScreenState::runDelete(bool isFolder, std::int64_t id)
{
    const auto api = m_documentsApi;
    return runEntryRequest(
        BusyAction::Deleting, documents::entryKey(isFolder, id),
        [api, isFolder, id]() -> QCoro::Task<> {
            const PendingSaves::Hold action = PendingSaves::action();
            if (isFolder) {
                auto writing = action.start([&] { return api->deleteFolder(id); });
                co_await std::move(writing);
            } else {
                auto writing = action.start([&] { return api->deleteDocument(id); });
                co_await std::move(writing);
            }
        },
        isFolder ? QStringLiteral("Mappe slettet.") : QStringLiteral("Dokument slettet."));
}

void DocumentsScreenState::downloadDocument(qint64 id)
{
    const JobDocumentFile *doc = findDocument(id);
    if (!doc || m_busy.contains(BusyAction::Downloading, documents::entryKey(false, id)))
        return;
    runDownload(*doc);
}

QCoro::Task<> DocumentsScreenState::runDownload(JobDocumentFile document)
{
    QPointer self(this);
    const QString key = documents::entryKey(false, document.id);
    addBusy(BusyAction::Downloading, key);
    try {
        const QByteArray bytes = co_await readDocumentBytes(document);
        if (!self)
            co_return;
        // Straight to the file the user chose (a working copy is for opening, not for this),
        // written off the window's thread.
        const QString path = co_await PlatformServices::instance().pickSaveFile(
            QStringLiteral("Lagre dokument"), documents::safeFileName(document.filename), {});
        if (path.isEmpty())
            throw std::runtime_error("Nedlasting ble avbrutt.");
        QCoro::Task<> saving = privatefiles::writeWholeFileOffThread(path, bytes);
        co_await std::move(saving);
        if (self)
            showSnack(QStringLiteral("Dokument lastet ned."));
    } catch (...) {
        if (self)
            showSnack(failureText());
    }
    if (self)
        removeBusy(BusyAction::Downloading, key);
}

// ---- upload -----------------------------------------------------------------------------------

void DocumentsScreenState::uploadFiles()
{
    if (!m_job || m_uploading || m_offlineCacheMode)
        return;
    runUpload();
}

QCoro::Task<> DocumentsScreenState::runUpload()
{
    QPointer self(this);
    // The action begins at the tap, before the file dialog: from the moment the dialog gives its
    // files, a close of the window waits until the last of them has been sent (a cancelled dialog
    // ends it with nothing sent). Every file is sent also when the page has closed meanwhile, and
    // the outcome is then told on the page shown.
    UserAction action(this);
    const std::int64_t jobId = m_job->id;
    // Every file of the run goes to the folder shown when the run started, even when the user
    // browses elsewhere meanwhile.
    const std::optional<std::int64_t> target = currentFolderId();
    const auto api = m_documentsApi;
    // What the page lists there now (it lists the target): a file whose upload ends with its
    // outcome not known is looked for among the entries added since.
    std::optional<QList<JobDocumentFile>> listed;
    if (m_browser)
        listed = m_browser->documents;
    m_uploading = true; // also guards the picker against a second run
    emit statusChanged();
    const QStringList paths = co_await PlatformServices::instance().pickFiles(
        QStringLiteral("Velg filer"), kUploadFilter, true);
    if (paths.isEmpty()) {
        if (self) {
            m_uploading = false;
            emit statusChanged();
        }
        co_return;
    }
    int sent = 0;
    QString failure;
    try {
        net::StoredList<JobDocumentFile> folder{[api, jobId, target] { return documentsIn(api, jobId, target); }};
        // A page with no listing yet reads the target once before the first file goes.
        auto reading = net::idsBefore(listed, folder.read);
        folder.before = co_await std::move(reading);
        for (const QString &path : paths) {
            // Read and encoded on the reader pool within the documents' limit; a file over it
            // ends the run with its message, and the files before it stay uploaded.
            const QString name = documents::pickedUploadName(path);
            auto writing = action.start([&] {
                return net::landedWrite(
                    api->uploadDocumentFile(jobId, path, documents::guessContentType(name), name, target), folder,
                    std::function([name](const JobDocumentFile &file) { return file.filename == name; }));
            });
            const JobDocumentFile stored = co_await std::move(writing);
            // A later file of the same name never takes this one's entry for its own.
            if (folder.before)
                folder.before->insert(stored.id);
            ++sent;
        }
    } catch (...) {
        failure = failureText();
    }
    action.release();
    const QString doneText =
        sent == 1 ? QStringLiteral("1 fil lastet opp.") : QStringLiteral("%1 filer lastet opp.").arg(sent);
    if (!self) {
        action.report(failure.isEmpty() ? doneText : failure);
        co_return;
    }
    if (failure.isEmpty()) {
        showSnack(doneText);
        reload();
    } else if (sent > 0) {
        // The files before the refused one are stored: say so, and list them.
        showSnack(documents::partialUploadText(sent, int(paths.size()), failure));
        reload();
    } else {
        setError(failure);
    }
    m_uploading = false;
    emit statusChanged();
}

// ---- move -------------------------------------------------------------------------------------

QCoro::Task<QList<JobDocumentFolder>> DocumentsScreenState::fetchAllFolders(std::int64_t jobId)
{
    return documents::fetchAllFolders(m_documentsApi, jobId);
}

void DocumentsScreenState::prepareMove(qint64 documentId)
{
    const JobDocumentFile *doc = findDocument(documentId);
    if (!m_job || !doc || isGuest() || m_offlineCacheMode)
        return;
    runPrepareMove(*doc);
}

QCoro::Task<> DocumentsScreenState::runPrepareMove(JobDocumentFile document)
{
    QPointer self(this);
    QList<JobDocumentFolder> folders;
    try {
        folders = co_await fetchAllFolders(m_job->id);
    } catch (...) {
        if (self)
            showSnack(failureText());
        co_return;
    }
    if (!self)
        co_return;
    emit moveDialogReady(documents::moveDialog(document, folders));
}

void DocumentsScreenState::moveDocument(qint64 documentId, qint64 targetFolderId)
{
    const JobDocumentFile *doc = findDocument(documentId);
    if (!m_job || !doc || m_busy.contains(BusyAction::Moving, documents::entryKey(false, documentId)))
        return;
    runMove(*doc, targetFolderId < 0 ? std::nullopt : std::optional<std::int64_t>(targetFolderId));
}

QCoro::Task<> DocumentsScreenState::runMove(JobDocumentFile document, std::optional<std::int64_t> target)
{
    QPointer self(this);
    const QString key = documents::entryKey(false, document.id);
    addBusy(BusyAction::Moving, key);
    const auto api = m_documentsApi;
    const std::int64_t jobId = document.jobId ? document.jobId : (m_job ? m_job->id : 0);
    const QPointer<QObject> page(this);
    try {
        // False: the page closed before the fallback's copy would start, which it then never does.
        const bool moved = co_await documents::moveWithFallback(api, jobId, document, target, page);
        if (!moved)
            co_return;
        if (self) {
            showSnack(target ? QStringLiteral("Dokument flyttet til valgt mappe.")
                             : QStringLiteral("Dokument flyttet til Dokumenter."));
            co_await loadDocuments(currentFolderId());
        }
    } catch (...) {
        if (self)
            showSnack(failureText());
    }
    if (self)
        removeBusy(BusyAction::Moving, key);
}

// ---- open -------------------------------------------------------------------------------------

void DocumentsScreenState::openDocument(qint64 id)
{
    const JobDocumentFile *doc = findDocument(id);
    if (!doc || m_busy.contains(BusyAction::Opening, documents::entryKey(false, id)))
        return;
    runOpen(*doc);
}

QCoro::Task<> DocumentsScreenState::runOpen(JobDocumentFile document)
{
    QPointer self(this);
    const QString key = documents::entryKey(false, document.id);
    addBusy(BusyAction::Opening, key);
    try {
        const documents::OpenTarget target = documents::openTargetOf(document);
        if (target == documents::OpenTarget::Refused)
            throw std::runtime_error(documents::refusedText().toStdString());
        const QByteArray bytes = co_await readDocumentBytes(document);
        if (!self)
            co_return;
        if (target == documents::OpenTarget::PlatformApp) {
            co_await documents::openWorkingCopy(document, bytes);
        } else if (target == documents::OpenTarget::PdfView || target == documents::OpenTarget::ImageView) {
            // Only from this page: one the user went to while the file was read stays on top.
            if (Navigator *navigator = OwnPage(this).navigatorIfCurrent()) {
                const QUrl view(target == documents::OpenTarget::PdfView
                                    ? QStringLiteral("qrc:/VekRezed/Features/Documents/PdfPreviewScreen.qml")
                                    : QStringLiteral("qrc:/VekRezed/Features/Documents/ImagePreviewScreen.qml"));
                co_await navigator->pushPage(view, QVariant::fromValue(DocumentPreviewArgs{document.filename, bytes}));
            }
        } else if (Navigator *navigator = OwnPage(this).navigatorIfCurrent()) {
            co_await navigator->pushPage(
                QUrl(QStringLiteral("qrc:/VekRezed/Features/Documents/OfficePreviewScreen.qml")),
                QVariant::fromValue(
                    OfficePreviewArgs{document, bytes, [document, bytes] { return documents::openWorkingCopy(document, bytes); }}));
        }
    } catch (...) {
        if (self)
            showSnack(failureText());
    }
    if (!self)
        co_return;
    removeBusy(BusyAction::Opening, key);
}

} // namespace vek

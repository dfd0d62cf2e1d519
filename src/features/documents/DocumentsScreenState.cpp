/*
 * Backs the documents page of one job: each listing load fetches a folder from the server, falls
 * back to the job's offline pack, and rebuilds the flat entries the view binds to. Every folder or
 * document action (create, rename, delete, download, upload, move, open) runs as a coroutine that
 * holds a QPointer to this object and touches members only while it is still alive. Busy marks are
 * keyed by keyOf and counted through busyRevision, so bindings re-read isBusy. Picture cards load
 * thumbnails once per page into DocumentThumbnails under m_pageKey. The job must arrive through
 * setJob before any listing or action can run.
 */
#include "DocumentsScreenState.h"

#include "DocumentThumbnails.h"
#include "OfficePreviewScreenState.h"

#include "DocumentRules.h"
#include "Navigator.h"

#include "platform/AppFolders.h"
#include "platform/PlatformServices.h"
#include "services/ApiException.h"
#include "services/AuthSession.h"
#include "services/DocumentsApi.h"
#include "services/OfflineJobStore.h"
#include "services/UserPreferencesApi.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <stdexcept>

namespace vek {

namespace {

// Used by every catch that turns an exception into the snack, folder-dialog or page error text.
QString failureText(const std::exception &error)
{
    return errorText(error);
}

// The picker's one group of types.
const QStringList kUploadFilter{QStringLiteral(
    "Dokumenter og bilder (*.pdf *.doc *.docx *.xls *.xlsx *.csv *.png *.jpg *.jpeg *.webp *.gif *.bmp *.heic *.heif)")};

// Writes through QSaveFile, so the target is replaced only on commit; any failure to open, write,
// short write or commit throws with the device's error text.
void writeWholeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Allows writing in place when no temporary file can be made beside the target.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

// Reads USER, then USERNAME, and falls back to "bruker"; the result is passed through safeFileName
// so it can serve as a folder name.
QString userFolderName()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    user = documents::safeFileName(user.isEmpty() ? QStringLiteral("bruker") : user);
    return user;
}

} // namespace

DocumentsScreenState::DocumentsScreenState(QObject *parent)
    : QObject(parent),
      m_documentsApi(std::make_shared<DocumentsApi>()),
      m_preferencesApi(std::make_shared<UserPreferencesApi>()),
      m_offlineStore(std::make_shared<OfflineJobStore>())
{
    // Process-wide counter: each page instance gets its own key ("1", "2", ...), so thumbnails of
    // two open pages never share a slot in DocumentThumbnails.
    static int pages = 0;
    m_pageKey = QString::number(++pages);
    if (!isGuest())
        loadTitlePreference();
}

DocumentsScreenState::~DocumentsScreenState()
{
    // Frees the thumbnails this page stored; m_pageKey is unique to this instance, so other pages
    // keep theirs.
    DocumentThumbnails::dropPage(m_pageKey);
}

// Loads one picture's thumbnail at most once per page: status 1 is set at once, then the coroutine
// sets 2 (stored) or 3 (failed).
void DocumentsScreenState::requestThumbnail(qint64 id)
{
    // Any recorded status, including a failure (3), stops a new attempt; nothing is done before a
    // listing exists.
    if (m_thumbnails.contains(id) || !m_browser)
        return;
    const auto it = std::find_if(m_browser->documents.cbegin(), m_browser->documents.cend(),
                                 [id](const JobDocumentFile &doc) { return doc.id == id; });
    // Ids not in the current listing and documents whose card is not a picture get no status and
    // stay at 0.
    if (it == m_browser->documents.cend() || documents::cardKindOf(*it) != documents::CardKind::Picture)
        return;
    m_thumbnails.insert(id, 1);
    ++m_thumbnailRevision;
    emit thumbnailsChanged();
    // Detached coroutine lambda: the QPointer and a copy of the document are taken as parameters
    // so they live in the coroutine frame after requestThumbnail returns.
    [](QPointer<DocumentsScreenState> self, JobDocumentFile document) -> QCoro::Task<> {
        QImage image;
        try {
            // Read failures and undecodable bytes both leave the image null and end in status 3.
            const QByteArray bytes = co_await self->readDocumentBytes(document);
            image.loadFromData(bytes);
        } catch (...) {
        }
        // The page may have closed during the read; no member is touched then.
        if (!self)
            co_return;
        if (!image.isNull()) {
            // Enough for the card's badge on a high-density screen; the bytes are not kept.
            image = image.scaled(QSize(208, 208), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            DocumentThumbnails::put(self->m_pageKey, document.id, image);
        }
        // Status 2 only when an image was stored; a revision bump makes bindings through
        // thumbnailRevision re-read thumbnailStatus.
        self->m_thumbnails.insert(document.id, image.isNull() ? 3 : 2);
        ++self->m_thumbnailRevision;
        emit self->thumbnailsChanged();
    }(this, *it);
}

QString DocumentsScreenState::thumbnailSource(qint64 id) const
{
    // Empty for every status but 2, so the view shows the icon until the image is stored.
    if (m_thumbnails.value(id) != 2)
        return {};
    return QStringLiteral("image://%1/%2/%3").arg(QLatin1String(DocumentThumbnails::kProviderId), m_pageKey).arg(id);
}

// Per-user subfolder of the app's temp folder, so two accounts on one machine do not share working
// copies.
QString DocumentsScreenState::workingCopyFolder()
{
    return QDir(AppFolders::temp()).filePath(QStringLiteral("job_documents_cache/") + userFolderName());
}

QString DocumentsScreenState::writeWorkingCopy(const QString &name, const QByteArray &bytes)
{
    const QString folder = workingCopyFolder();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw std::runtime_error(QStringLiteral("Kunne ikke opprette mappen %1.").arg(folder).toStdString());
    // Owner-only read, write and enter rights on the folder.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The copies are working files of this run only: they go when the program ends.
    static bool cleanupConnected = false;
    // Connected at most once per process; with no application object the copies are left in place.
    if (!cleanupConnected && QCoreApplication::instance()) {
        cleanupConnected = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                         [] { QDir(workingCopyFolder()).removeRecursively(); });
    }
    // The millisecond timestamp is passed to workingCopyName so repeated copies of one name do not
    // collide.
    const QString path = QDir(folder).filePath(
        documents::workingCopyName(name, QDateTime::currentMSecsSinceEpoch()));
    writeWholeFile(path, bytes);
    return path;
}

QVariant DocumentsScreenState::jobVariant() const
{
    // Empty QVariant until a job has been read.
    return m_job ? QVariant::fromValue(*m_job) : QVariant();
}

// Entry point for the route argument: a Job starts the offline status check and the root listing,
// anything else shows an error.
void DocumentsScreenState::setJob(const QVariant &argument)
{
    // The route's argument is read once.
    if (m_didReadRouteArgument)
        return;
    m_didReadRouteArgument = true;
    // Only an exact Job meta type is accepted; no conversion from other types is tried.
    if (argument.metaType() == QMetaType::fromType<Job>()) {
        m_job = argument.value<Job>();
        emit jobChanged();
        loadOfflineStatus();
        // Always starts at the root folder.
        loadDocuments(std::nullopt);
    } else {
        setError(QStringLiteral("Ingen oppdrag valgt."));
    }
}

QString DocumentsScreenState::jobLine() const
{
    if (!m_job)
        return QString();
    // Title, customer and project number joined by " | ", empty fields included.
    return m_job->title + QStringLiteral(" | ") + m_job->customer + QStringLiteral(" | ") + m_job->projectNumber;
}

bool DocumentsScreenState::isGuest() const
{
    const auto &user = AuthSession::currentUser();
    // False when nobody is signed in.
    return user && user->isGuest;
}

QString DocumentsScreenState::title() const
{
    // Guests always get "Dokumenter"; others follow the stored or toggled preference.
    return isGuest() || !m_showBoardTitle ? QStringLiteral("Dokumenter") : QStringLiteral("VEK Tavle");
}

QVariantList DocumentsScreenState::breadcrumbs() const
{
    // Each crumb becomes {id, name}; an empty list until a listing exists.
    QVariantList list;
    if (!m_browser)
        return list;
    for (const JobDocumentFolder &folder : m_browser->breadcrumbs)
        list.append(QVariantMap{{QStringLiteral("id"), qint64(folder.id)}, {QStringLiteral("name"), folder.name}});
    return list;
}

QString DocumentsScreenState::keyOf(bool isFolder, std::int64_t id)
{
    // Folder 7 gives "folder-7", document 7 gives "document-7", so a folder and a document sharing
    // an id get separate busy marks.
    return (isFolder ? QStringLiteral("folder-") : QStringLiteral("document-")) + QString::number(id);
}

bool DocumentsScreenState::isBusy(bool isFolder, qint64 id) const
{
    const QString key = keyOf(isFolder, id);
    // Deleting, downloading and renaming are checked for folders and documents alike.
    if (m_deletingKeys.contains(key) || m_downloadingKeys.contains(key) || m_renamingKeys.contains(key))
        return true;
    // Moving and opening apply only to documents; opening is tracked by id in m_openingIds, not by
    // key.
    return !isFolder && (m_movingKeys.contains(key) || m_openingIds.contains(id));
}

bool DocumentsScreenState::closeResult() const
{
    // Guests always answer false.
    return isGuest() ? false : m_showBoardTitle;
}

std::optional<std::int64_t> DocumentsScreenState::currentFolderId() const
{
    // Empty at the root or before any listing, which loadDocuments reads as the root folder.
    if (m_browser && m_browser->currentFolder)
        return m_browser->currentFolder->id;
    return std::nullopt;
}

// Linear search of the current listing; the pointer is valid only until the next setListing
// replaces m_browser.
const JobDocumentFile *DocumentsScreenState::findDocument(std::int64_t id) const
{
    if (m_browser) {
        for (const JobDocumentFile &doc : m_browser->documents) {
            if (doc.id == id)
                return &doc;
        }
    }
    return nullptr;
}

const JobDocumentFolder *DocumentsScreenState::findFolder(std::int64_t id) const
{
    if (m_browser) {
        for (const JobDocumentFolder &folder : m_browser->folders) {
            if (folder.id == id)
                return &folder;
        }
    }
    return nullptr;
}

// Every successful load, online or from the pack, passes through here, keeping m_entries in step
// with m_browser.
void DocumentsScreenState::setListing(JobDocumentBrowser browser)
{
    m_browser = std::move(browser);
    rebuildEntries();
    emit listingChanged();
}

void DocumentsScreenState::rebuildEntries()
{
    // Entries are rebuilt from scratch; folders come first, then documents, each in listing order.
    m_entries.clear();
    if (!m_browser)
        return;
    m_entries.reserve(m_browser->folders.size() + m_browser->documents.size());
    for (const JobDocumentFolder &folder : m_browser->folders) {
        // Folder subtitle: date, then " | " and the creator only when a name is known.
        QString subtitle = documents::formatDate(folder.createdAt);
        if (!folder.createdByName.isEmpty())
            subtitle += QStringLiteral(" | ") + folder.createdByName;
        m_entries.append(QVariantMap{{QStringLiteral("key"), keyOf(true, folder.id)},
                                     {QStringLiteral("isFolder"), true},
                                     {QStringLiteral("id"), qint64(folder.id)},
                                     {QStringLiteral("title"), folder.name},
                                     {QStringLiteral("subtitle"), subtitle},
                                     {QStringLiteral("icon"), QStringLiteral("folder")},
                                     {QStringLiteral("accent"), QStringLiteral("#8CE9FF")}});
    }
    for (const JobDocumentFile &doc : m_browser->documents) {
        // Document subtitle: date, uploader when known, then formatted size, each joined by " | ".
        QString subtitle = documents::formatDate(doc.createdAt) + QStringLiteral(" | ");
        if (!doc.uploadedByName.isEmpty())
            subtitle += doc.uploadedByName + QStringLiteral(" | ");
        subtitle += documents::formatSize(doc.sizeBytes);
        // The card kind picks icon and accent; requestThumbnail uses the same kind to decide which
        // cards get pictures.
        const documents::CardKind kind = documents::cardKindOf(doc);
        m_entries.append(QVariantMap{{QStringLiteral("key"), keyOf(false, doc.id)},
                                     {QStringLiteral("isFolder"), false},
                                     {QStringLiteral("id"), qint64(doc.id)},
                                     {QStringLiteral("title"), doc.filename},
                                     {QStringLiteral("subtitle"), subtitle},
                                     {QStringLiteral("icon"), documents::iconOf(kind)},
                                     {QStringLiteral("accent"), documents::accentOf(kind)}});
    }
}

void DocumentsScreenState::setLoading(bool value)
{
    // Unchanged values emit nothing; setOfflineCacheMode and setError below follow the same rule.
    if (m_loading == value)
        return;
    m_loading = value;
    emit statusChanged();
}

void DocumentsScreenState::setOfflineCacheMode(bool value)
{
    if (m_offlineCacheMode == value)
        return;
    m_offlineCacheMode = value;
    emit statusChanged();
}

void DocumentsScreenState::setError(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit statusChanged();
}

void DocumentsScreenState::showSnack(const QString &text)
{
    // Silently skipped when the page has no Navigator; the bar shows for 4000 ms.
    if (Navigator *navigator = Navigator::of(this))
        navigator->showSnackBar(text, 4000);
}

QSet<QString> &DocumentsScreenState::busySet(BusySet which)
{
    switch (which) {
    case BusySet::Deleting: return m_deletingKeys;
    case BusySet::Downloading: return m_downloadingKeys;
    case BusySet::Moving: return m_movingKeys;
    // Renaming falls through to the return after the switch, which also covers any other value.
    case BusySet::Renaming: break;
    }
    return m_renamingKeys;
}

void DocumentsScreenState::addBusy(BusySet which, const QString &key)
{
    // Each change bumps m_busyRevision so bindings calling isBusy are re-evaluated.
    busySet(which).insert(key);
    ++m_busyRevision;
    emit busyChanged();
}

void DocumentsScreenState::removeBusy(BusySet which, const QString &key)
{
    busySet(which).remove(key);
    ++m_busyRevision;
    emit busyChanged();
}

// ---- loading ----------------------------------------------------------------------------------

QCoro::Task<> DocumentsScreenState::loadOfflineStatus()
{
    // Captured before the first wait; the store is a shared_ptr copy so it outlives the page if
    // the call answers late.
    QPointer self(this);
    const auto store = m_offlineStore;
    const std::int64_t jobId = m_job->id;
    try {
        const OfflineJobStatus status = co_await store->getStatus(jobId);
        // Only ever clears offline mode when the job has no usable pack; errors are ignored and
        // leave the mode as it is.
        if (self && !status.isAvailable())
            setOfflineCacheMode(false);
    } catch (...) {
    }
}

// Started from the constructor for non-guests; a failed fetch keeps m_showBoardTitle false.
QCoro::Task<> DocumentsScreenState::loadTitlePreference()
{
    QPointer self(this);
    const auto preferences = m_preferencesApi;
    try {
        const bool show = co_await preferences->fetchDocumentsShowVekBoard();
        if (!self)
            co_return;
        m_showBoardTitle = show;
        emit titleChanged();
    } catch (...) {
        // Keeps "Dokumenter".
    }
}

// The shared listing load: the server first, then the job's offline pack, with only the newest
// load allowed to change the page.
QCoro::Task<> DocumentsScreenState::loadDocuments(std::optional<std::int64_t> folderId)
{
    QPointer self(this);
    if (!m_job)
        co_return;
    // Example: load 1 starts, the user opens a folder (load 2); when load 1 answers, 1 != 2 and
    // its result is dropped.
    const int load = ++m_loadCounter;
    const std::int64_t jobId = m_job->id;
    // Copies of the shared pointers keep the services alive while this coroutine waits.
    const auto api = m_documentsApi;
    const auto store = m_offlineStore;
    setLoading(true);
    // Clears an earlier error at the start so it does not linger during the load.
    setError(QString());
    QString failure;
    try {
        JobDocumentBrowser listing = co_await api->fetchDocuments(jobId, folderId);
        // A later load supersedes this one: its answer is the one that counts.
        if (!self || load != m_loadCounter)
            co_return;
        setListing(std::move(listing));
        setOfflineCacheMode(false);
        setLoading(false);
        co_return;
    } catch (const std::exception &error) {
        // Kept in case the pack has no listing either; the server's text is then shown.
        failure = failureText(error);
    }
    std::optional<JobDocumentBrowser> cached;
    try {
        cached = co_await store->readCachedDocuments(jobId, folderId);
    } catch (...) {
        // An unreadable pack counts as one without this listing.
    }
    // Rechecked because the pack read is a second wait in which a newer load may have started.
    if (!self || load != m_loadCounter)
        co_return;
    if (cached) {
        setListing(std::move(*cached));
        setOfflineCacheMode(true);
        // The server failure is not shown when the pack supplied the listing; the offline flag
        // tells the view instead.
        setError(QString());
    } else {
        setError(failure);
    }
    // Skipped for a superseded load, whose newer load sets it instead.
    setLoading(false);
}

void DocumentsScreenState::reload()
{
    // Reloads the folder now shown, or the root when none.
    loadDocuments(currentFolderId());
}

void DocumentsScreenState::openFolder(qint64 folderId)
{
    loadDocuments(folderId);
}

void DocumentsScreenState::openRootFolder()
{
    loadDocuments(std::nullopt);
}

// Before any listing nothing happens.
void DocumentsScreenState::openParentFolder()
{
    if (!m_browser)
        return;
    const auto &crumbs = m_browser->breadcrumbs;
    // With crumbs [A, B, C] the current folder is C and B (index 1) is loaded; with one crumb or
    // none the root is loaded.
    if (crumbs.size() <= 1)
        loadDocuments(std::nullopt);
    else
        loadDocuments(crumbs.at(crumbs.size() - 2).id);
}

// ---- title preference -------------------------------------------------------------------------

void DocumentsScreenState::toggleTitlePreference()
{
    // One save at a time; guests cannot change the choice.
    if (m_savingTitle || isGuest())
        return;
    runToggleTitle();
}

// Flips the title at once, then saves; on failure the old value is restored and a snack is shown.
QCoro::Task<> DocumentsScreenState::runToggleTitle()
{
    QPointer self(this);
    // Kept to restore the title if the save fails.
    const bool old = m_showBoardTitle;
    m_showBoardTitle = !old;
    m_savingTitle = true;
    emit titleChanged();
    const auto preferences = m_preferencesApi;
    bool saved = true;
    try {
        co_await preferences->updateDocumentsShowVekBoard(!old);
    } catch (...) {
        saved = false;
    }
    // If the page closed meanwhile, neither the revert nor the snack happens.
    if (!self)
        co_return;
    if (!saved)
        m_showBoardTitle = old;
    m_savingTitle = false;
    emit titleChanged();
    if (!saved)
        showSnack(QStringLiteral("Kunne ikke lagre valget på serveren."));
}

// ---- new folder, rename, delete, download ------------------------------------------------------

void DocumentsScreenState::clearFolderDialogError()
{
    if (m_folderDialogError.isEmpty())
        return;
    m_folderDialogError.clear();
    emit folderDialogErrorChanged();
}

// An empty or whitespace-only name sets the dialog error and sends nothing; a second submit is
// ignored while one runs.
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

// creatingFolder is true while the request runs; the folder is made inside the folder shown when
// the request starts.
QCoro::Task<> DocumentsScreenState::runCreateFolder(QString name)
{
    QPointer self(this);
    m_creatingFolder = true;
    emit statusChanged();
    const auto api = m_documentsApi;
    QString failure;
    bool created = false;
    try {
        co_await api->createFolder(m_job->id, name, currentFolderId());
        created = true;
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    if (!self)
        co_return;
    // Cleared on success and failure alike, so the dialog can submit again.
    m_creatingFolder = false;
    emit statusChanged();
    if (!created) {
        // The dialog shows the failure text itself; no snack.
        m_folderDialogError = failure;
        emit folderDialogErrorChanged();
        co_return;
    }
    clearFolderDialogError();
    emit folderCreated();
    showSnack(QStringLiteral("Mappe opprettet."));
    // Reloads the folder shown at completion, not necessarily the one the folder was made in.
    reload();
}

QString DocumentsScreenState::renameError(const QString &name)
{
    // Only emptiness after trimming is checked.
    return name.trimmed().isEmpty() ? QStringLiteral("Navn kan ikke være tomt.") : QString();
}

QString DocumentsScreenState::entryName(bool isFolder, qint64 id) const
{
    if (isFolder) {
        const JobDocumentFolder *folder = findFolder(id);
        // Empty when the id is not in the current listing.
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

// Ignored for an empty name, a rename already running on this entry, or an entry not in the
// current listing; the trimmed name is sent.
void DocumentsScreenState::renameEntry(bool isFolder, qint64 id, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || m_renamingKeys.contains(keyOf(isFolder, id)))
        return;
    if (isFolder ? !findFolder(id) : !findDocument(id))
        return;
    runRename(isFolder, id, trimmed);
}

// The entry stays busy until the server answers and, on success, the refreshed listing has loaded.
QCoro::Task<> DocumentsScreenState::runRename(bool isFolder, std::int64_t id, QString name)
{
    QPointer self(this);
    const QString key = keyOf(isFolder, id);
    addBusy(BusySet::Renaming, key);
    const auto api = m_documentsApi;
    try {
        if (isFolder)
            co_await api->renameFolder(id, name);
        else
            co_await api->renameDocument(id, name);
        if (self) {
            showSnack(isFolder ? QStringLiteral("Mappenavn oppdatert.") : QStringLiteral("Dokumentnavn oppdatert."));
            // Awaited so the busy mark is removed only after the new listing is in place.
            co_await loadDocuments(currentFolderId());
        }
    } catch (const std::exception &error) {
        if (self)
            showSnack(failureText(error));
    }
    // Failures also end here, so the mark is always cleared while the page lives.
    if (self)
        removeBusy(BusySet::Renaming, key);
}

void DocumentsScreenState::deleteEntry(bool isFolder, qint64 id)
{
    // Guests cannot delete; a second delete of a busy entry is ignored.
    if (m_deletingKeys.contains(keyOf(isFolder, id)) || isGuest())
        return;
    if (isFolder ? !findFolder(id) : !findDocument(id))
        return;
    runDelete(isFolder, id);
}

// Same sequence as runRename: busy mark, request, snack, awaited reload, then the mark is cleared.
QCoro::Task<> DocumentsScreenState::runDelete(bool isFolder, std::int64_t id)
{
    QPointer self(this);
    const QString key = keyOf(isFolder, id);
    addBusy(BusySet::Deleting, key);
    const auto api = m_documentsApi;
    try {
        if (isFolder)
            co_await api->deleteFolder(id);
        else
            co_await api->deleteDocument(id);
        if (self) {
            showSnack(isFolder ? QStringLiteral("Mappe slettet.") : QStringLiteral("Dokument slettet."));
            co_await loadDocuments(currentFolderId());
        }
    } catch (const std::exception &error) {
        if (self)
            showSnack(failureText(error));
    }
    if (self)
        removeBusy(BusySet::Deleting, key);
}

// Takes a copy of the document, since the listing can be replaced while the download runs.
void DocumentsScreenState::downloadDocument(qint64 id)
{
    const JobDocumentFile *doc = findDocument(id);
    if (!doc || m_downloadingKeys.contains(keyOf(false, id)))
        return;
    runDownload(*doc);
}

// Reads the bytes (server, or offline pack as fallback), then asks where to save them.
QCoro::Task<> DocumentsScreenState::runDownload(JobDocumentFile document)
{
    QPointer self(this);
    const QString key = keyOf(false, document.id);
    addBusy(BusySet::Downloading, key);
    try {
        const QByteArray bytes = co_await readDocumentBytes(document);
        if (!self)
            co_return;
        // Also leaves a working copy in the temp folder, removed when the program quits.
        writeWorkingCopy(document.filename, bytes);
        const QString path = co_await PlatformServices::instance().pickSaveFile(
            QStringLiteral("Lagre dokument"), documents::safeFileName(document.filename), {});
        // An empty path (the picker was cancelled) is reported through the same snack as a
        // failure.
        if (path.isEmpty())
            throw std::runtime_error("Nedlasting ble avbrutt.");
        writeWholeFile(path, bytes);
        if (self)
            showSnack(QStringLiteral("Dokument lastet ned."));
    } catch (const std::exception &error) {
        if (self)
            showSnack(failureText(error));
    }
    if (self)
        removeBusy(BusySet::Downloading, key);
}

// ---- upload -----------------------------------------------------------------------------------

void DocumentsScreenState::uploadFiles()
{
    // Uploads need a job, no upload already running, and online mode.
    if (!m_job || m_uploading || m_offlineCacheMode)
        return;
    runUpload();
}

// Picks files, then uploads them one at a time into one folder; any failure stops the run.
QCoro::Task<> DocumentsScreenState::runUpload()
{
    QPointer self(this);
    // Set before the picker opens, so a second uploadFiles is refused while it is open.
    m_uploading = true; // also guards the picker against a second run
    emit statusChanged();
    const QStringList paths = co_await PlatformServices::instance().pickFiles(
        QStringLiteral("Velg filer"), kUploadFilter, true);
    if (!self)
        co_return;
    // A cancelled picker ends the run with no message.
    if (paths.isEmpty()) {
        m_uploading = false;
        emit statusChanged();
        co_return;
    }
    const std::int64_t jobId = m_job->id;
    // Every file of the run goes to the folder shown when the run started, even when the user
    // browses elsewhere meanwhile.
    const std::optional<std::int64_t> target = currentFolderId();
    const auto api = m_documentsApi;
    int sent = 0;
    QString failure;
    try {
        // Files before a failing one stay uploaded; the count of those is not reported on failure.
        for (const QString &path : paths) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error(file.errorString().toStdString());
            const QByteArray bytes = file.readAll();
            QString name = path;
            // Drops any part up to the last backslash, then QFileInfo drops any part up to the
            // last slash: "C:\docs\a.pdf" and "/tmp/a.pdf" both give "a.pdf".
            name = name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
            name = QFileInfo(name).fileName();
            co_await api->uploadDocument(jobId, bytes, documents::guessContentType(name), name, target);
            // The page closed during the upload: the remaining files are not sent.
            if (!self)
                co_return;
            ++sent;
        }
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    if (!self)
        co_return;
    if (failure.isEmpty()) {
        // One file reads "1 fil lastet opp.", three read "3 filer lastet opp.".
        showSnack(sent == 1 ? QStringLiteral("1 fil lastet opp.") : QStringLiteral("%1 filer lastet opp.").arg(sent));
        reload();
    } else {
        // The failure goes to the page error, not a snack.
        setError(failure);
    }
    m_uploading = false;
    emit statusChanged();
}

// ---- move -------------------------------------------------------------------------------------

QCoro::Task<QList<JobDocumentFolder>> DocumentsScreenState::fetchAllFolders(std::int64_t jobId)
{
    // Walks the whole folder tree breadth-first from the root, one listing request per folder; any
    // failed request throws out of the walk.
    const auto api = m_documentsApi;
    QList<std::optional<std::int64_t>> queue{std::nullopt};
    QSet<QString> visited;
    QMap<std::int64_t, JobDocumentFolder> byId;
    while (!queue.isEmpty()) {
        const std::optional<std::int64_t> next = queue.takeFirst();
        // The root is keyed "root" and folders by id, so each folder is listed once even if it
        // shows up under two parents.
        const QString key = next ? QString::number(*next) : QStringLiteral("root");
        if (visited.contains(key))
            continue;
        visited.insert(key);
        const JobDocumentBrowser listing = co_await api->fetchDocuments(jobId, next);
        for (const JobDocumentFolder &folder : listing.folders) {
            // Keyed by id, so a folder seen twice is kept once.
            byId.insert(folder.id, folder);
            queue.append(folder.id);
        }
    }
    QList<JobDocumentFolder> folders = byId.values();
    // Case-insensitive by relative path; stable, so equal paths keep their id order from the map.
    std::stable_sort(folders.begin(), folders.end(), [](const JobDocumentFolder &a, const JobDocumentFolder &b) {
        return a.relativePath.toLower() < b.relativePath.toLower();
    });
    co_return folders;
}

void DocumentsScreenState::prepareMove(qint64 documentId)
{
    const JobDocumentFile *doc = findDocument(documentId);
    // Guests and offline mode cannot move; a document not in the current listing is ignored.
    if (!m_job || !doc || isGuest() || m_offlineCacheMode)
        return;
    runPrepareMove(*doc);
}

// Builds the move dialog's data from all folders of the job; a failed walk shows a snack and no
// dialog.
QCoro::Task<> DocumentsScreenState::runPrepareMove(JobDocumentFile document)
{
    QPointer self(this);
    QList<JobDocumentFolder> folders;
    try {
        folders = co_await fetchAllFolders(m_job->id);
    } catch (const std::exception &error) {
        if (self)
            showSnack(failureText(error));
        co_return;
    }
    if (!self)
        co_return;
    const JobDocumentFolder *current = nullptr;
    // Looks up the document's folder in the fetched tree; a root document, or one whose folder is
    // not found, gets the root label.
    for (const JobDocumentFolder &folder : folders) {
        if (document.folderId && folder.id == *document.folderId) {
            current = &folder;
            break;
        }
    }
    const QString rootLabel = QStringLiteral("Dokumenter (rotmappe)");
    QVariantList options;
    for (const JobDocumentFolder &folder : folders) {
        // Each option is titled by its relative path, or by its name when the path is empty.
        options.append(QVariantMap{
            {QStringLiteral("id"), qint64(folder.id)},
            {QStringLiteral("title"), folder.relativePath.isEmpty() ? folder.name : folder.relativePath},
            {QStringLiteral("subtitle"),
             folder.parentFolderId ? QStringLiteral("Undermappe") : QStringLiteral("Mappe på toppnivå")}});
    }
    // The dialog encodes the root as -1, matching moveDocument's rule that a negative target means
    // the root.
    const bool atRoot = !document.folderId.has_value();
    emit moveDialogReady(QVariantMap{
        {QStringLiteral("documentId"), qint64(document.id)},
        {QStringLiteral("fileName"), document.filename},
        {QStringLiteral("currentLabel"),
         current ? (current->relativePath.isEmpty() ? current->name : current->relativePath) : rootLabel},
        {QStringLiteral("currentFolderId"), atRoot ? qint64(-1) : qint64(*document.folderId)},
        {QStringLiteral("rootTitle"), atRoot ? rootLabel : QStringLiteral("Flytt ut av mappe til Dokumenter")},
        {QStringLiteral("rootSubtitle"), atRoot ? QStringLiteral("Filen ligger direkte under dokumentoversikten.")
                                                : QStringLiteral("Legg filen tilbake i dokumentoversikten uten mappe.")},
        {QStringLiteral("options"), options}});
}

void DocumentsScreenState::moveDocument(qint64 documentId, qint64 targetFolderId)
{
    const JobDocumentFile *doc = findDocument(documentId);
    if (!m_job || !doc || m_movingKeys.contains(keyOf(false, documentId)))
        return;
    // Any negative target, such as -1, moves to the root.
    runMove(*doc, targetFolderId < 0 ? std::nullopt : std::optional<std::int64_t>(targetFolderId));
}

// Tries the server's move; when shouldUseLegacyMove accepts the error message it copies and
// deletes instead.
QCoro::Task<> DocumentsScreenState::runMove(JobDocumentFile document, std::optional<std::int64_t> target)
{
    QPointer self(this);
    const QString key = keyOf(false, document.id);
    addBusy(BusySet::Moving, key);
    const auto api = m_documentsApi;
    try {
        bool legacy = false;
        try {
            co_await api->moveDocument(document.id, target);
        } catch (const ApiException &error) {
            // Other API errors are rethrown to the outer catch and shown as a snack.
            if (!documents::shouldUseLegacyMove(error.message()))
                throw;
            legacy = true;
        }
        // Awaited outside the catch block, since a coroutine cannot co_await inside a handler.
        if (legacy)
            co_await moveWithCopyFallback(document, target);
        if (self) {
            showSnack(target ? QStringLiteral("Dokument flyttet til valgt mappe.")
                             : QStringLiteral("Dokument flyttet til Dokumenter."));
            // Reloads the folder shown now, so a moved document disappears from or appears in the
            // view.
            co_await loadDocuments(currentFolderId());
        }
    } catch (const std::exception &error) {
        if (self)
            showSnack(failureText(error));
    }
    if (self)
        removeBusy(BusySet::Moving, key);
}

// Download, re-upload into the target, then delete; each step throws on failure, so the original
// is deleted only after a full copy exists.
QCoro::Task<> DocumentsScreenState::moveWithCopyFallback(const JobDocumentFile &document,
                                                         std::optional<std::int64_t> target)
{
    const auto api = m_documentsApi;
    const JobDocumentFile original = document;
    // Read before the first wait: the page may be gone when the download answers.
    const std::int64_t jobId = original.jobId ? original.jobId : (m_job ? m_job->id : 0);
    // Only the server's own bytes are copied: a stale copy from the offline pack would silently
    // replace the stored file once the original is deleted.
    const QByteArray bytes = co_await api->downloadDocument(original.id);
    // A known size of 0 skips the check, e.g. a stored size of 0 accepts any byte count.
    if (original.sizeBytes > 0 && bytes.size() != original.sizeBytes)
        throw std::runtime_error("Dokumentet ble ikke lastet ned helt, og ble ikke flyttet.");
    // The copy keeps the original's content type and file name.
    const JobDocumentFile copy = co_await api->uploadDocument(jobId, bytes,
                                                              original.contentType, original.filename, target);
    // The original goes only when the copy holds all of its bytes.
    if (copy.sizeBytes != bytes.size())
        throw std::runtime_error("Kopien av dokumentet er ufullstendig; originalen ble beholdt.");
    co_await api->deleteDocument(original.id);
}

// ---- open -------------------------------------------------------------------------------------

QCoro::Task<QByteArray> DocumentsScreenState::readDocumentBytes(const JobDocumentFile &document)
{
    // Server bytes first; on any failure the offline pack of the page's job is tried, and the
    // first failure is rethrown if that has nothing.
    QPointer self(this);
    const auto api = m_documentsApi;
    const auto store = m_offlineStore;
    // Without a job the pack is not consulted.
    const std::optional<std::int64_t> jobId = m_job ? std::optional<std::int64_t>(m_job->id) : std::nullopt;
    const std::int64_t id = document.id;
    std::exception_ptr failure;
    try {
        // Returns straight from inside the try; the catch only records the exception so it can be
        // rethrown after the fallback.
        co_return co_await api->downloadDocument(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (jobId) {
        std::optional<QByteArray> cached;
        try {
            cached = co_await store->readCachedDocumentBytes(*jobId, id);
        } catch (...) {
        }
        if (cached) {
            // Bytes from the pack switch the page into offline mode.
            if (self)
                setOfflineCacheMode(true);
            co_return *cached;
        }
    }
    // The server's error, not the pack's, is what the caller sees.
    std::rethrow_exception(failure);
}

// The simple view's open-in-app action: a working copy handed to the system's own program.
QCoro::Task<> DocumentsScreenState::openWorkingCopy(QString name, QByteArray bytes)
{
    // Throws when the working copy cannot be written or the system cannot open it.
    const QString path = writeWorkingCopy(name, bytes);
    if (!PlatformServices::instance().openFile(path))
        throw std::runtime_error("Kunne ikke åpne dokumentet.");
    co_return;
}

void DocumentsScreenState::openDocument(qint64 id)
{
    const JobDocumentFile *doc = findDocument(id);
    // One open per document at a time.
    if (!doc || m_openingIds.contains(id))
        return;
    runOpen(*doc);
}

// Opening is tracked in m_openingIds rather than the busy sets; the target kind decides between
// the system app, the office preview page and the general preview page.
QCoro::Task<> DocumentsScreenState::runOpen(JobDocumentFile document)
{
    QPointer self(this);
    m_openingIds.insert(document.id);
    ++m_busyRevision;
    emit busyChanged();
    try {
        const documents::OpenTarget target = documents::openTargetOf(document);
        // Refused types fail before anything is downloaded.
        if (target == documents::OpenTarget::Refused)
            throw std::runtime_error("Denne filtypen åpnes ikke her. Last ned dokumentet for å bruke det.");
        const QByteArray bytes = co_await readDocumentBytes(document);
        if (!self)
            co_return;
        // Handed to the system's program through a working copy, which is deleted when the program
        // quits.
        if (target == documents::OpenTarget::PlatformApp) {
            const QString path = writeWorkingCopy(document.filename, bytes);
            if (!PlatformServices::instance().openFile(path))
                throw std::runtime_error("Kunne ikke åpne dokumentet.");
        } else if (target == documents::OpenTarget::OfficeView) {
            // Without a Navigator nothing is shown and no error is raised.
            if (Navigator *navigator = Navigator::of(this)) {
                const QString name = document.filename;
                co_await navigator->pushPage(
                    QUrl(QStringLiteral("qrc:/VekRezed/Features/Documents/OfficePreviewScreen.qml")),
                    QVariant::fromValue(OfficePreviewArgs{
                        document, bytes, [name, bytes] { return openWorkingCopy(name, bytes); }}));
            }
        } else if (Navigator *navigator = Navigator::of(this)) {
            // PdfView gives "pdf", ImageView gives "image", and any other remaining target gives
            // "office".
            const QString kind = target == documents::OpenTarget::PdfView     ? QStringLiteral("pdf")
                               : target == documents::OpenTarget::ImageView ? QStringLiteral("image")
                                                                            : QStringLiteral("office");
            co_await navigator->pushPage(
                QUrl(QStringLiteral("qrc:/VekRezed/Features/Documents/DocumentPreviewPage.qml")),
                QVariantMap{{QStringLiteral("title"), document.filename},
                            {QStringLiteral("kind"), kind},
                            {QStringLiteral("size"), qint64(bytes.size())}});
        }
    } catch (const std::exception &error) {
        if (self)
            showSnack(failureText(error));
    }
    // The id is released after success or failure, but only while the page lives.
    if (!self)
        co_return;
    m_openingIds.remove(document.id);
    ++m_busyRevision;
    emit busyChanged();
}

} // namespace vek

#pragma once

#include "DocumentBusyKeys.h"
#include "models/Job.h"
#include "models/JobDocuments.h"
#include "PsiChecklistDialogState.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vek {

class DocumentsApi;
class OfflineJobStore;
class UserPreferencesApi;

// The state of the documents page: one folder listing of the route's job at a time (from the
// server, or from the job's offline pack when the server cannot be reached), the folder actions
// (new folder, rename, delete, download, upload, move), opening a document, and the per-user
// choice between the titles "Dokumenter" and "VEK Tavle" that the page answers when it closes.
// Listing, title and thumbnails are in DocumentsScreenState.cpp, the actions on entries in
// DocumentsScreenActions.cpp, the PSI board in PsiBoardDocumentsState.cpp; the files, the reads
// and the move's fallback are in DocumentFileIo and DocumentMoves.
class DocumentsScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant job READ jobVariant WRITE setJob NOTIFY jobChanged)
    Q_PROPERTY(bool hasJob READ hasJob NOTIFY jobChanged)
    Q_PROPERTY(QString jobLine READ jobLine NOTIFY jobChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY jobChanged)
    Q_PROPERTY(bool isGuest READ isGuest CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool showBoardTitle READ showBoardTitle NOTIFY titleChanged)
    Q_PROPERTY(bool savingTitle READ savingTitle NOTIFY titleChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    Q_PROPERTY(bool hasListing READ hasListing NOTIFY listingChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY statusChanged)
    Q_PROPERTY(bool creatingFolder READ creatingFolder NOTIFY statusChanged)
    Q_PROPERTY(bool offlineCacheMode READ offlineCacheMode NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    Q_PROPERTY(QString folderDialogError READ folderDialogError NOTIFY folderDialogErrorChanged)
    // Inside a folder (the breadcrumb bar's back button is enabled).
    Q_PROPERTY(bool inFolder READ inFolder NOTIFY listingChanged)
    Q_PROPERTY(bool showBreadcrumbs READ showBreadcrumbs NOTIFY listingChanged)
    // [{id, name}] from the top folder down to the current one.
    Q_PROPERTY(QVariantList breadcrumbs READ breadcrumbs NOTIFY listingChanged)
    // Folders, then documents: [{key, isFolder, id, title, subtitle, icon, accent}].
    Q_PROPERTY(QVariantList entries READ entries NOTIFY listingChanged)
    // Changes whenever a thumbnail's status does (bindings read thumbnailStatus through it).
    Q_PROPERTY(int thumbnailRevision READ thumbnailRevision NOTIFY thumbnailsChanged)
    // Changes whenever an entry becomes busy or idle.
    Q_PROPERTY(int busyRevision READ busyRevision NOTIFY busyChanged)
    // The PSI board's bar: shown to non-guests under the board title; signed once the latest
    // signer's name and time are known (after the board was opened or signed on this visit).
    Q_PROPERTY(bool showPsiBar READ showPsiBar NOTIFY titleChanged)
    Q_PROPERTY(bool psiSigned READ psiSigned NOTIFY psiChanged)
    Q_PROPERTY(QString psiStatusLine READ psiStatusLine NOTIFY psiChanged)

public:
    explicit DocumentsScreenState(QObject *parent = nullptr);
    ~DocumentsScreenState() override;

    // The page's working copies and handing one to the system (see DocumentFileIo.h).
    static QString workingCopyFolder();
    static QString writeWorkingCopy(const QString &name, const QByteArray &bytes);
    static QCoro::Task<> openWorkingCopy(JobDocumentFile document, QByteArray bytes);
    static QString refusedText();

    QVariant jobVariant() const;
    void setJob(const QVariant &argument);
    bool hasJob() const { return m_job.has_value(); }
    QString jobLine() const;
    QString dateText() const { return m_job ? m_job->scheduledDate : QString(); }
    bool isGuest() const;
    QString title() const;
    bool showBoardTitle() const { return m_showBoardTitle; }
    bool savingTitle() const { return m_savingTitle; }
    bool loading() const { return m_loading; }
    bool hasListing() const { return m_browser.has_value(); }
    bool uploading() const { return m_uploading; }
    bool creatingFolder() const { return m_creatingFolder; }
    bool offlineCacheMode() const { return m_offlineCacheMode; }
    QString errorText() const { return m_errorText; }
    QString folderDialogError() const { return m_folderDialogError; }
    bool inFolder() const { return m_browser && m_browser->currentFolder.has_value(); }
    bool showBreadcrumbs() const { return m_browser && (inFolder() || !m_browser->breadcrumbs.isEmpty()); }
    QVariantList breadcrumbs() const;
    QVariantList entries() const { return m_entries; }
    int busyRevision() const { return m_busy.revision(); }
    const std::optional<JobDocumentBrowser> &browser() const { return m_browser; }

    Q_INVOKABLE bool isBusy(bool isFolder, qint64 id) const;
    // The answer when the page is closed by its back button.
    Q_INVOKABLE bool closeResult() const;

    Q_INVOKABLE void reload();
    Q_INVOKABLE void openFolder(qint64 folderId);
    Q_INVOKABLE void openRootFolder();
    Q_INVOKABLE void openParentFolder();
    Q_INVOKABLE void toggleTitlePreference();

    Q_INVOKABLE void clearFolderDialogError();
    // Validates and sends; folderCreated() on success, folderDialogError otherwise.
    Q_INVOKABLE void submitNewFolder(const QString &name);
    // "" when the name may be sent, else the dialog's error text.
    Q_INVOKABLE static QString renameError(const QString &name);
    Q_INVOKABLE QString entryName(bool isFolder, qint64 id) const;
    Q_INVOKABLE QString deleteQuestion(bool isFolder, qint64 id) const;
    Q_INVOKABLE void renameEntry(bool isFolder, qint64 id, const QString &name);
    Q_INVOKABLE void deleteEntry(bool isFolder, qint64 id);
    Q_INVOKABLE void downloadDocument(qint64 id);
    Q_INVOKABLE void uploadFiles();
    // Gathers the job's folders, then moveDialogReady() with what the dialog shows.
    Q_INVOKABLE void prepareMove(qint64 documentId);
    // targetFolderId < 0: the root.
    Q_INVOKABLE void moveDocument(qint64 documentId, qint64 targetFolderId);
    Q_INVOKABLE void openDocument(qint64 id);
    // Picture cards: starts the document's one thumbnail load of this page (later calls reuse it);
    // the status is 0 none, 1 loading, 2 ready (thumbnailSource), 3 failed (show the icon).
    Q_INVOKABLE void requestThumbnail(qint64 id);
    Q_INVOKABLE int thumbnailStatus(qint64 id) const { return m_thumbnails.value(id, 0); }
    Q_INVOKABLE QString thumbnailSource(qint64 id) const;
    int thumbnailRevision() const { return m_thumbnailRevision; }

    // PSI board (PsiBoardDocumentsState.cpp).
    bool showPsiBar() const { return !isGuest() && m_showBoardTitle; }
    bool psiSigned() const { return m_latestPsiSignerName && m_latestPsiSignedAt; }
    QString psiStatusLine() const;
    const QList<PsiSignature> &psiSignatures() const { return m_psiSignatures; }
    // Loads the signatures, then psiDialogRequested() when the page is still shown.
    Q_INVOKABLE void openPsiChecklist();
    // Fills the dialog the page has just made with what it starts with and the two actions.
    Q_INVOKABLE void startPsiDialog(vek::PsiChecklistDialogState *dialog);
    // The dialog has closed: the list is loaded again.
    Q_INVOKABLE void psiDialogClosed();
    // Answers the job's signatures and keeps them (the old list when the load fails).
    QCoro::Task<QList<PsiSignature>> loadPsiSignatures();
    QCoro::Task<PsiSignature> submitPsiSignature(QString signerName, QStringList checklistItems,
                                                 QList<SignaturePoint> signaturePoints);
    QCoro::Task<std::optional<JobDocumentFile>> generatePsiPdf();

    // Awaitable forms (tests and the invokables above).
    QCoro::Task<> loadDocuments(std::optional<std::int64_t> folderId);
    QCoro::Task<QList<JobDocumentFolder>> fetchAllFolders(std::int64_t jobId);
    QCoro::Task<QByteArray> readDocumentBytes(const JobDocumentFile &document);

signals:
    void jobChanged();
    void titleChanged();
    void statusChanged();
    void listingChanged();
    void busyChanged();
    void folderDialogErrorChanged();
    void folderCreated();
    // {documentId, fileName, currentLabel, currentFolderId (-1: root), rootTitle, rootSubtitle,
    //  options: [{id, title, subtitle}]}
    void moveDialogReady(const QVariantMap &dialog);
    void thumbnailsChanged();
    void psiChanged();
    void psiDialogRequested();

private:
    using BusyAction = documents::DocumentBusyKeys::Action;

    QCoro::Task<> loadOfflineStatus();
    QCoro::Task<> loadTitlePreference();
    QCoro::Task<> runToggleTitle();
    QCoro::Task<> runCreateFolder(QString name);
    // One request on an entry, the entry busy meanwhile: on success doneText and the listing read
    // again, on failure the failure's text.
    QCoro::Task<> runEntryRequest(BusyAction action, QString key, std::function<QCoro::Task<>()> request,
                                  QString doneText);
    QCoro::Task<> runRename(bool isFolder, std::int64_t id, QString name);
    QCoro::Task<> runDelete(bool isFolder, std::int64_t id);
    QCoro::Task<> runDownload(JobDocumentFile document);
    QCoro::Task<> runUpload();
    QCoro::Task<> runPrepareMove(JobDocumentFile document);
    QCoro::Task<> runMove(JobDocumentFile document, std::optional<std::int64_t> target);
    QCoro::Task<> runOpen(JobDocumentFile document);
    QCoro::Task<> runOpenPsiChecklist();
    void setPsiSignatures(QList<PsiSignature> list);

    std::optional<std::int64_t> currentFolderId() const;
    const JobDocumentFile *findDocument(std::int64_t id) const;
    const JobDocumentFolder *findFolder(std::int64_t id) const;
    void setListing(JobDocumentBrowser browser);
    void setLoading(bool value);
    void setOfflineCacheMode(bool value);
    void setError(const QString &text);
    void showSnack(const QString &text);
    void addBusy(BusyAction action, const QString &key);
    void removeBusy(BusyAction action, const QString &key);

    std::shared_ptr<DocumentsApi> m_documentsApi;
    std::shared_ptr<UserPreferencesApi> m_preferencesApi;
    std::shared_ptr<OfflineJobStore> m_offlineStore;
    std::optional<Job> m_job;
    bool m_didReadRouteArgument = false;
    std::optional<JobDocumentBrowser> m_browser;
    QVariantList m_entries;
    bool m_loading = false;
    bool m_uploading = false;
    bool m_creatingFolder = false;
    bool m_offlineCacheMode = false;
    bool m_showBoardTitle = false;
    bool m_titleToggled = false; // the user has chosen: the stored choice read later is not applied
    bool m_savingTitle = false;
    QString m_errorText;
    QString m_folderDialogError;
    // Each listing load takes the next number; an answer of an older load is dropped.
    int m_loadCounter = 0;
    documents::DocumentBusyKeys m_busy;
    // Thumbnail status by document id, for the page's life (never emptied, as a reload keeps the
    // pictures already loaded); the pictures themselves live in DocumentThumbnails under m_pageKey.
    QHash<std::int64_t, int> m_thumbnails;
    QString m_pageKey;
    int m_thumbnailRevision = 0;
    std::optional<QString> m_latestPsiSignerName;
    std::optional<DateTime> m_latestPsiSignedAt;
    QList<PsiSignature> m_psiSignatures;
    bool m_openingPsi = false;
};

} // namespace vek

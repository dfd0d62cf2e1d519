// The documents page through the route table against the stand-in server: listing, breadcrumbs,
// the offline cache, the title choice, and every card and tool action with its failures.

#include "DemoData.h"
#include "DocumentRules.h"
#include "DocumentsScreenState.h"
#include "FakePlatformServices.h"
#include "ForwardingProxy.h"
#include "Navigator.h"
#include "PageHarness.h"
#include "PageOpeners.h"
#include "TestSupport.h"
#include "AnswerTexts.h"

#include "config/Durations.h"
#include "models/Job.h"
#include "platform/ReaderPool.h"
#include "services/auth/AuthSession.h"
#include "services/documents/DocumentsApi.h"
#include "services/jobs/JobsApi.h"
#include "services/jobs/OfflineJobStore.h"
#include "services/saves/PendingSaves.h"
#include "standin/DemoBytes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QFile>
#include <QTest>

using namespace vek;
using namespace vek::test;

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The job's pack with the server's root listing (and optionally one document's bytes).
void writePack(std::int64_t jobId, const JobDocumentBrowser &root)
{
    const Json pack{{"browsers", Json{{"root", root.toJson()}}}};
    writeFile(QDir(OfflineJobStore::jobFolderPath(jobId)).filePath(QStringLiteral("documents.json")),
              QByteArray::fromStdString(pack.dump()));
}

QCoro::Task<> pushAndKeepResult(Navigator *navigator, Job job, QVariant *result, bool *done)
{
    *result = co_await navigator->pushNamed(QStringLiteral("/documents"), QVariant::fromValue(job));
    *done = true;
}

// Where an upload is when the window is closed.
enum class UploadStage { Picked, Reading, Sending, Answering };

QString jsonText(const Json &value)
{
    return QString::fromStdString(value.dump());
}

// A dialog of the current page once its opening transition has ended.
bool dialogOpened(PageHarness &harness, const char *name)
{
    QQuickItem *page = harness.currentPage();
    QObject *found = page ? page->findChild<QObject *>(QString::fromLatin1(name)) : nullptr;
    return found && found->property("opened").toBool();
}

} // namespace

class DocumentsPageTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempHome> m_home;

    static DocumentsScreenState *state(PageHarness &harness)
    {
        QQuickItem *page = harness.currentPage();
        return page ? page->findChild<DocumentsScreenState *>() : nullptr;
    }
    // Opens the documents page of a demo job once its first listing is shown.
    static DocumentsScreenState *openPage(ServerFixture &fx, PageHarness &harness, std::int64_t jobId = 1)
    {
        const Job job = listedJob(jobId);
        fx.server.clearRequests();
        return openDocumentsPage(harness, job);
    }
    static QQuickItem *card(PageHarness &harness, const QString &key)
    {
        return harness.find(QStringLiteral("entry_") + key, false);
    }
    static QQuickItem *cardButton(PageHarness &harness, const QString &key, const QString &button)
    {
        QQuickItem *c = card(harness, key);
        return c ? findItem(c, button) : nullptr;
    }
    // Taps a card (or a button of it), found when the tap lands: a listing read again makes its
    // cards anew.
    static void tapCard(PageHarness &harness, const QString &key, const QString &button = QString())
    {
        harness.tap([&harness, key, button] {
            QQuickItem *c = findShown(harness.window()->contentItem(), QStringLiteral("entry_") + key);
            return c && !button.isEmpty() ? findShown(c, button) : c;
        });
    }
    static bool cardButtonShown(PageHarness &harness, const QString &key, const QString &button)
    {
        QQuickItem *b = cardButton(harness, key, button);
        return b && b->isVisible();
    }
    static std::optional<std::int64_t> shownFolder(DocumentsScreenState *s)
    {
        return s->browser() && s->browser()->currentFolder ? std::optional<std::int64_t>(s->browser()->currentFolder->id)
                                                           : std::nullopt;
    }
    // Opens a folder and waits until its breadcrumb bar is laid out (the header does that on the
    // next frame, and the tools move down then); true once the page shows the folder.
    static bool enterFolder(PageHarness &harness, DocumentsScreenState *s, std::int64_t folderId)
    {
        s->openFolder(folderId);
        if (!QTest::qWaitFor([&] { return shownFolder(s) == std::optional<std::int64_t>(folderId); }))
            return false;
        if (!QTest::qWaitFor([&] { return harness.isShown(QStringLiteral("breadcrumbBar"), false); }))
            return false;
        QTest::qWait(100);
        return true;
    }
    // One upload a file, in order, each with its name and the bytes "<name> innhold".
    static void compareUploads(const QList<RecordedRequest> &posts, const QStringList &names)
    {
        QCOMPARE(posts.size(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            const Json body = posts.at(i).json();
            QCOMPARE(json::toQString(body["filename"].get<std::string>()), names.at(i));
            QCOMPARE(QByteArray::fromBase64(QByteArray::fromStdString(body["content_base64"].get<std::string>())),
                     names.at(i).toUtf8() + " innhold");
        }
    }
    static bool waitIdle(DocumentsScreenState *s)
    {
        return QTest::qWaitFor([&] { return !s->loading(); }, 15'000);
    }
    static QStringList listingTargets(StandinServer &server, std::int64_t jobId)
    {
        QStringList targets;
        for (const RecordedRequest &r : server.requestsTo("GET", QStringLiteral("/jobs/%1/documents").arg(jobId)))
            targets << r.queryValue(QStringLiteral("folder_id"));
        return targets;
    }

private slots:
    void initTestCase()
    {
        durations::setScale(0.1);
    }
    void init()
    {
        AuthSession::reset();
        m_home = std::make_unique<TempHome>();
    }
    void cleanup()
    {
        m_home.reset();
        AuthSession::reset();
    }

    // ---- listing and navigation ---------------------------------------------------------------

    void listingAndBreadcrumbs()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        DocumentsScreenState *s = openPage(fx, harness);
        QVERIFY(s);
        QCOMPARE(harness.text(QStringLiteral("jobLine")), s->jobLine());
        // The header's pill holds the scheduled date as the job has it.
        QVERIFY(!listedJob(1).scheduledDate.isEmpty());
        QVERIFY(harness.isShown(QStringLiteral("datePill"), false));
        QCOMPARE(harness.text(QStringLiteral("datePill")), listedJob(1).scheduledDate);
        QVERIFY(s->jobLine().startsWith(listedJob(1).title + QStringLiteral(" | ")));
        // Folders first, then documents, each in the server's order.
        QStringList keys;
        for (const QVariant &entry : s->entries())
            keys << entry.toMap().value(QStringLiteral("key")).toString();
        QCOMPARE(keys.mid(0, 4), (QStringList{"folder-1", "folder-4", "document-1", "document-2"}));
        QCOMPARE(findItem(card(harness, "document-1"), "entrySubtitle")->property("text").toString(),
                 QStringLiteral("01.03.2024 | Ola Nordmann | 20.0 KB"));
        QVERIFY(!harness.isShown(QStringLiteral("breadcrumbBar"), false));
        QVERIFY(!harness.isShown(QStringLiteral("offlinePill"), false));

        // Into Tegninger, then Elektro, by their cards.
        tapCard(harness, "folder-1");
        QTRY_COMPARE(shownFolder(s), std::optional<std::int64_t>(1));
        QTRY_VERIFY(harness.isShown(QStringLiteral("breadcrumbBar"), false));
        QVERIFY(harness.find(QStringLiteral("breadcrumbBack"), false)->isEnabled());
        tapCard(harness, "folder-2");
        QTRY_COMPARE(shownFolder(s), std::optional<std::int64_t>(2));
        QCOMPARE(s->breadcrumbs().size(), 2);
        // Back from [Tegninger, Elektro] goes to Tegninger; back from [Tegninger] to the root.
        harness.click(QStringLiteral("breadcrumbBack"));
        QTRY_COMPARE(shownFolder(s), std::optional<std::int64_t>(1));
        harness.click(QStringLiteral("breadcrumbBack"));
        QTRY_COMPARE(shownFolder(s), std::nullopt);
        QTRY_VERIFY(!s->loading());

        // Chips: an upper folder and the root.
        s->openFolder(3);
        QTRY_COMPARE(shownFolder(s), std::optional<std::int64_t>(3));
        QTRY_VERIFY(harness.find(QStringLiteral("crumb_1"), false));
        harness.click(QStringLiteral("crumb_1"));
        QTRY_COMPARE(shownFolder(s), std::optional<std::int64_t>(1));
        QTRY_VERIFY(!s->loading());
        harness.click(QStringLiteral("crumbRoot"));
        QTRY_COMPARE(shownFolder(s), std::nullopt);
        QTRY_VERIFY(!s->loading());
        QCOMPARE(listingTargets(fx.server, 1), (QStringList{"", "1", "2", "1", "", "3", "1", ""}));

        // The refresh button reloads the folder shown.
        QTest::qWait(50);
        harness.click(QStringLiteral("refreshButton"));
        QTRY_COMPARE(listingTargets(fx.server, 1), (QStringList{"", "1", "2", "1", "", "3", "1", "", ""}));
    }

    // The header above the cards keeps the grid's content position below zero at rest: a scroll
    // drag from there is no pull, only one past the top of the content reloads.
    void pullDownRefresh_data()
    {
        QTest::addColumn<int>("dy"); // the finger's way down, negative: up
        QTest::addColumn<bool>("reloads");
        QTest::newRow("scroll drag up") << -30 << false;
        QTest::newRow("short pull") << 40 << false;
        QTest::newRow("pull past the top") << 300 << true;
    }
    void pullDownRefresh()
    {
        QFETCH(int, dy);
        QFETCH(bool, reloads);
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        DocumentsScreenState *s = openPage(fx, harness);
        QVERIFY(s);
        QQuickItem *grid = harness.find(QStringLiteral("documentsGrid"));
        QVERIFY(grid);
        QTest::qWait(100);
        fx.server.clearRequests();

        QWindow *window = harness.window();
        const QPointF start(grid->width() / 2, 150);
        const auto at = [grid](QPointF p) { return grid->mapToScene(p).toPoint(); };
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at(start));
        const int steps = 10;
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(window, at(start + QPointF(0, double(dy) * i / steps)), 10);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at(start + QPointF(0, dy)), 10);
        if (reloads) {
            QTRY_COMPARE(listingTargets(fx.server, 1), QStringList{QString()});
        } else {
            QTest::qWait(300);
            QVERIFY(listingTargets(fx.server, 1).isEmpty());
        }
        QVERIFY(waitIdle(s));
    }

    void emptyFolderShowsItsMessage()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        DocumentsScreenState *s = openPage(fx, harness);
        QVERIFY(s);
        QVERIFY(!harness.isShown(QStringLiteral("emptyState"), false));
        fx.server.script("GET", QStringLiteral("/jobs/1/documents"),
                         StandinResponse::json(Json{{"folders", Json::array()}, {"documents", Json::array()}}));
        s->reload();
        QTRY_VERIFY(harness.isShown(QStringLiteral("emptyState"), false));
    }

    // A load that a later one overtakes never replaces the later one's listing.
    void supersededLoadIsDropped()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        DocumentsScreenState *s = openPage(fx, harness);
        QVERIFY(s);
        StandinResponse slowRoot = StandinResponse::json(Json{{"folders", Json::array()}, {"documents", Json::array()}});
        slowRoot.delayMs = 400;
        fx.server.script("GET", QStringLiteral("/jobs/1/documents"), slowRoot);
        s->reload();
        s->openFolder(1);
        QTRY_COMPARE(shownFolder(s), std::optional<std::int64_t>(1));
        QTRY_COMPARE(fx.server.requestsTo("GET", QStringLiteral("/jobs/1/documents")).size(), 3);
        QTest::qWait(700);
        QCOMPARE(shownFolder(s), std::optional<std::int64_t>(1));
        QVERIFY(!s->entries().isEmpty());
        QVERIFY(!s->loading());
    }

    void offlineCacheMode()
    {
        ServerFixture fx;
        fx.signIn(1);
        const JobDocumentBrowser root = await(DocumentsApi().fetchDocuments(1));
        writePack(1, root);
        fx.server.script("GET", QStringLiteral("/jobs/1/documents"), StandinResponse::dropped(), -1);
        fx.server.script("DELETE", QStringLiteral("/job-documents/1"), StandinResponse::dropped(), -1);
        PageHarness harness;
        DocumentsScreenState *s = openPage(fx, harness);
        QVERIFY(s);
        QTRY_VERIFY(s->offlineCacheMode());
        QCOMPARE(s->browser()->documents.size(), root.documents.size());
        QVERIFY(s->errorText().isEmpty());
        QTRY_VERIFY(harness.isShown(QStringLiteral("offlinePill"), false));
        QVERIFY(!harness.find(QStringLiteral("uploadButton"), false)->isEnabled());
        QVERIFY(!harness.find(QStringLiteral("newFolderButton"), false)->isEnabled());
        QVERIFY(!cardButtonShown(harness, "document-1", "renameButton"));
        QVERIFY(!cardButtonShown(harness, "document-1", "moveButton"));
        QVERIFY(!cardButtonShown(harness, "folder-1", "renameButton"));
        QVERIFY(cardButtonShown(harness, "document-1", "downloadButton"));
        // Delete is still offered and reports the server's failure.
        QVERIFY(cardButtonShown(harness, "document-1", "deleteButton"));
        tapCard(harness, "document-1", "deleteButton");
        QTRY_VERIFY(dialogOpened(harness, "deleteDialog"));
        harness.click(QStringLiteral("confirmDialogConfirm"));
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Kunne ikke kontakte serveren."));
        QTRY_VERIFY(!s->isBusy(false, 1));

        // A folder the pack lacks: the listing shown stays, with the failure in the error line.
        s->openFolder(1);
        QTRY_COMPARE(s->errorText(), QStringLiteral("Kunne ikke kontakte serveren."));
        QTRY_VERIFY(!s->loading());
        QCOMPARE(shownFolder(s), std::nullopt);
        QVERIFY(harness.isShown(QStringLiteral("errorLine"), false));
        QVERIFY(card(harness, "document-1"));
    }

    void noCacheNoListing()
    {
        ServerFixture fx;
        fx.signIn(1);
        // A pack that is not JSON counts as one without the listing.
        writeFile(QDir(OfflineJobStore::jobFolderPath(1)).filePath(QStringLiteral("documents.json")), "{ikke json");
        fx.server.script("GET", QStringLiteral("/jobs/1/documents"),
                         StandinResponse::detail(QStringLiteral("Ingen tilgang til oppdraget."), 403), -1);
        PageHarness harness;
        DocumentsScreenState *s = openPage(fx, harness);
        QVERIFY(s);
        QCOMPARE(s->errorText(), QStringLiteral("Ingen tilgang til oppdraget."));
        QVERIFY(!s->hasListing());
        QVERIFY(!s->offlineCacheMode());
        QTRY_VERIFY(harness.isShown(QStringLiteral("errorLine"), false));
        QTRY_VERIFY(harness.isShown(QStringLiteral("emptyState"), false));
    }

    void noJobArgument()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        fx.server.clearRequests();
        harness.navigator()->openNamed(QStringLiteral("/documents"), QVariant(QStringLiteral("ikke en jobb")));
        QVERIFY(harness.waitForPage(QStringLiteral("DocumentsScreen")));
        QTRY_COMPARE(harness.text(QStringLiteral("noJobText")), QStringLiteral("Ingen oppdrag valgt."));
        QCOMPARE(harness.text(QStringLiteral("datePill")), QString());
        QTest::qWait(100);
        QVERIFY(fx.server.requestsTo("GET", QStringLiteral("/jobs/1/documents")).isEmpty());
    }

    // ---- title choice and the page's answer ---------------------------------------------------

    void titleChoiceAndAnswer()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        QVariant result;
        bool done = false;
        pushAndKeepResult(harness.navigator(), listedJob(1), &result, &done);
        QVERIFY(harness.waitForPage(QStringLiteral("DocumentsScreen")));
        DocumentsScreenState *s = state(harness);
        QTRY_VERIFY(!fx.server.requestsTo("GET", QStringLiteral("/users/me/preferences")).isEmpty());
        QCOMPARE(harness.text(QStringLiteral("appShellTitle")), QStringLiteral("Dokumenter"));

        harness.click(QStringLiteral("titleToggle"));
        QCOMPARE(s->title(), QStringLiteral("VEK Tavle"));
        QTRY_VERIFY(!s->savingTitle());
        const auto puts = fx.server.requestsTo("PUT", QStringLiteral("/users/me/preferences"));
        QCOMPARE(puts.size(), 1);
        QCOMPARE(jsonText(puts.first().json()), jsonText((Json{{"documents_show_vek_board", true}})));

        // A save that fails puts the old title back; a tap while saving does nothing. The failure
        // is kept back until that tap is done, however slow the machine.
        StandinResponse failing = StandinResponse::detail(QStringLiteral("nei"), 500);
        failing.held = true;
        fx.server.script("PUT", QStringLiteral("/users/me/preferences"), failing);
        harness.click(QStringLiteral("titleToggle"));
        QCOMPARE(s->title(), QStringLiteral("Dokumenter"));
        QVERIFY(s->savingTitle());
        harness.click(QStringLiteral("titleToggle"));
        QTRY_COMPARE(fx.server.heldCount(), 1);
        fx.server.releaseHeld();
        QTRY_VERIFY(!s->savingTitle());
        QCOMPARE(s->title(), QStringLiteral("VEK Tavle"));
        QCOMPARE(fx.server.requestsTo("PUT", QStringLiteral("/users/me/preferences")).size(), 2);
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Kunne ikke lagre valget på serveren."));

        harness.click(QStringLiteral("backButton"));
        QTRY_VERIFY(done);
        QCOMPARE(result, QVariant(true));
    }

    void guestSeesReducedPage()
    {
        ServerFixture fx;
        fx.signIn(1);
        const Job job = listedJob(1);
        fx.signIn(4);
        fx.server.data()["preferences"]["4"] = Json{{"documents_show_vek_board", true}};
        PageHarness harness;
        QVariant result;
        bool done = false;
        pushAndKeepResult(harness.navigator(), job, &result, &done);
        QVERIFY(harness.waitForPage(QStringLiteral("DocumentsScreen")));
        DocumentsScreenState *s = state(harness);
        QTRY_VERIFY(s->hasListing());
        QTest::qWait(100);
        QCOMPARE(s->title(), QStringLiteral("Dokumenter"));
        QVERIFY(fx.server.requestsTo("GET", QStringLiteral("/users/me/preferences")).isEmpty());
        QVERIFY(!harness.isShown(QStringLiteral("titleToggle"), false));
        QVERIFY(!cardButtonShown(harness, "document-1", "deleteButton"));
        QVERIFY(!cardButtonShown(harness, "document-1", "renameButton"));
        QVERIFY(!cardButtonShown(harness, "document-1", "moveButton"));
        QVERIFY(cardButtonShown(harness, "document-1", "downloadButton"));
        QVERIFY(harness.find(QStringLiteral("uploadButton"), false)->isEnabled());
        QVERIFY(harness.find(QStringLiteral("newFolderButton"), false)->isEnabled());
        harness.click(QStringLiteral("backButton"));
        QTRY_VERIFY(done);
        QCOMPARE(result, QVariant(false));
    }

    // ---- new folder, rename, delete -----------------------------------------------------------

    void createFolder_data()
    {
        QTest::addColumn<int>("inFolder"); // 0: the root
        QTest::newRow("root") << 0;
        QTest::newRow("folder 1") << 1;
    }
    void createFolder()
    {
        QFETCH(int, inFolder);
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        DocumentsScreenState *s = openPage(fx, harness);
        QVERIFY(s);
        if (inFolder)
            QVERIFY(enterFolder(harness, s, inFolder));
        harness.click(QStringLiteral("newFolderButton"));
        QTRY_VERIFY(dialogOpened(harness, "newFolderDialog"));
        harness.typeInto(QStringLiteral("newFolderName"), QStringLiteral("   "));
        harness.click(QStringLiteral("newFolderCreate"));
        QTRY_COMPARE(harness.text(QStringLiteral("newFolderError")), QStringLiteral("Skriv inn et mappenavn."));
        QVERIFY(fx.server.requestsTo("POST", QStringLiteral("/jobs/1/document-folders")).isEmpty());

        // A failure stays inside the dialog.
        fx.server.script("POST", QStringLiteral("/jobs/1/document-folders"),
                         StandinResponse::detail(QStringLiteral("Mappen finnes allerede."), 409));
        harness.find(QStringLiteral("newFolderName"), false)->setProperty("text", QStringLiteral("  Befaring  "));
        harness.click(QStringLiteral("newFolderCreate"));
        QTRY_COMPARE(harness.text(QStringLiteral("newFolderError")), QStringLiteral("Mappen finnes allerede."));
        QVERIFY(harness.isShown(QStringLiteral("newFolderCreate"), false));

        harness.click(QStringLiteral("newFolderCreate"));
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Mappe opprettet."));
        const auto posts = fx.server.requestsTo("POST", QStringLiteral("/jobs/1/document-folders"));
        QCOMPARE(posts.size(), 2);
        const Json parent = inFolder ? Json(inFolder) : Json(nullptr);
        QCOMPARE(jsonText(posts.last().json()), jsonText((Json{{"name", "Befaring"}, {"parent_folder_id", parent}})));
        QTRY_VERIFY(!harness.isShown(QStringLiteral("newFolderCreate"), false));
        QTRY_VERIFY(std::any_of(s->entries().cbegin(), s->entries().cend(), [](const QVariant &e) {
            return e.toMap().value(QStringLiteral("title")).toString() == QStringLiteral("Befaring");
        }));
        QCOMPARE(shownFolder(s), inFolder ? std::optional<std::int64_t>(inFolder) : std::nullopt);
    }

    void renameEntries()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        DocumentsScreenState *s = openPage(fx, harness);
        QVERIFY(s);

        // The same name still goes to the server.
        tapCard(harness, "document-1", "renameButton");
        QTRY_VERIFY(dialogOpened(harness, "renameDialog"));
        QCOMPARE(harness.find(QStringLiteral("renameField"), false)->property("text").toString(),
                 QStringLiteral("Risikovurdering.pdf"));
        harness.click(QStringLiteral("renameSave"));
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Dokumentnavn oppdatert."));
        QTRY_VERIFY(!harness.isShown(QStringLiteral("renameSave"), false));
        QCOMPARE(jsonText(fx.server.requestsTo("PUT", QStringLiteral("/job-documents/1/rename")).last().json()), jsonText((Json{{"filename", "Risikovurdering.pdf"}})));
        QTRY_VERIFY(!s->isBusy(false, 1));

        // An empty name is refused in the dialog.
        tapCard(harness, "folder-1", "renameButton");
        QTRY_VERIFY(dialogOpened(harness, "renameDialog"));
        harness.find(QStringLiteral("renameField"), false)->setProperty("text", QStringLiteral("  "));
        harness.click(QStringLiteral("renameSave"));
        QTRY_COMPARE(harness.text(QStringLiteral("renameError")), QStringLiteral("Navn kan ikke være tomt."));
        harness.find(QStringLiteral("renameField"), false)->setProperty("text", QStringLiteral(" Tegninger 2024 "));
        harness.click(QStringLiteral("renameSave"));
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Mappenavn oppdatert."));
        QCOMPARE(jsonText(fx.server.requestsTo("PUT", QStringLiteral("/job-document-folders/1/rename")).last().json()), jsonText((Json{{"name", "Tegninger 2024"}})));
        QTRY_COMPARE(s->entryName(true, 1), QStringLiteral("Tegninger 2024"));

        // A failure shows the server's text and keeps the listing.
        fx.server.script("PUT", QStringLiteral("/job-documents/2/rename"),
                         StandinResponse::detail(QStringLiteral("Ugyldig filnavn."), 422));
        const qsizetype loads = fx.server.requestsTo("GET", QStringLiteral("/jobs/1/documents")).size();
        s->renameEntry(false, 2, QStringLiteral("x"));
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Ugyldig filnavn."));
        QTRY_VERIFY(!s->isBusy(false, 2));
        QCOMPARE(fx.server.requestsTo("GET", QStringLiteral("/jobs/1/documents")).size(), loads);
    }

    void deleteEntries()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        DocumentsScreenState *s = openPage(fx, harness);
        QVERIFY(s);
        QCOMPARE(s->deleteQuestion(true, 1),
                 QStringLiteral("Mappen \"Tegninger\" og alt innholdet i den blir slettet permanent."));

        // Dismissed beside the dialog: nothing is deleted.
        tapCard(harness, "document-2", "deleteButton");
        QTRY_VERIFY(dialogOpened(harness, "deleteDialog"));
        QCOMPARE(harness.find(QStringLiteral("deleteDialog"), false) ? 1 : 1, 1);
        harness.tapAt(QPointF(5, harness.window()->height() - 5));
        QTRY_VERIFY(!harness.isShown(QStringLiteral("confirmDialogConfirm"), false));
        // "Avbryt" neither.
        tapCard(harness, "document-2", "deleteButton");
        QTRY_VERIFY(dialogOpened(harness, "deleteDialog"));
        harness.click(QStringLiteral("confirmDialogCancel"));
        QTRY_VERIFY(!harness.isShown(QStringLiteral("confirmDialogCancel"), false));
        QTest::qWait(100);
        QVERIFY(fx.server.requestsTo("DELETE", QStringLiteral("/job-documents/2")).isEmpty());

        tapCard(harness, "document-2", "deleteButton");
        QTRY_VERIFY(dialogOpened(harness, "deleteDialog"));
        QCOMPARE(harness.text(QStringLiteral("confirmDialogConfirm")), QStringLiteral("Slett dokument"));
        harness.click(QStringLiteral("confirmDialogConfirm"));
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Dokument slettet."));
        QTRY_VERIFY(!card(harness, "document-2"));
        QTRY_VERIFY(!harness.isShown(QStringLiteral("confirmDialogConfirm"), false));

        tapCard(harness, "folder-1", "deleteButton");
        QTRY_VERIFY(dialogOpened(harness, "deleteDialog"));
        QCOMPARE(harness.text(QStringLiteral("confirmDialogConfirm")), QStringLiteral("Slett mappe"));
        harness.click(QStringLiteral("confirmDialogConfirm"));
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Mappe slettet."));
        QTRY_VERIFY(!card(harness, "folder-1"));
        QCOMPARE(fx.server.requestsTo("DELETE", QStringLiteral("/job-document-folders/1")).size(), 1);
    }

    // ---- download -----------------------------------------------------------------------------

    void download()
    {
        ServerFixture fx;
        fx.signIn(1);
        FakePlatformServices platform;
        PageHarness harness;
        DocumentsScreenState *s = openPage(fx, harness);
        QVERIFY(s);
        const QByteArray bytes = await(DocumentsApi().downloadDocument(1));

        const auto copies = [] { return QDir(DocumentsScreenState::workingCopyFolder()).entryList(QDir::Files); };
        const QStringList copiesBefore = copies();
        const QString target = m_home->path(QStringLiteral("Nedlastet.pdf"));
        platform.savePaths.enqueue(target);
        tapCard(harness, "document-1", "downloadButton");
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Dokument lastet ned."));
        QCOMPARE(readFile(target), bytes);
        QCOMPARE(platform.saveCalls.size(), 1);
        QCOMPARE(platform.saveCalls.first().suggestedName, QStringLiteral("Risikovurdering.pdf"));
        QTRY_VERIFY(!s->isBusy(false, 1));

        // A download the user saves needs no working copy; cancelled: the message, and nothing written.
        QCOMPARE(copies(), copiesBefore);
        tapCard(harness, "document-1", "downloadButton");
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Nedlasting ble avbrutt."));
        QCOMPARE(copies(), copiesBefore);

        // Server down, bytes in the pack: the download works and the page enters the reduced mode.
        fx.server.script("GET", QStringLiteral("/job-documents/2/download"), StandinResponse::dropped(), -1);
        writeFile(QDir(OfflineJobStore::jobFolderPath(1)).filePath(QStringLiteral("documents/2.bin")), "fra pakken");
        platform.savePaths.enqueue(m_home->path(QStringLiteral("ordre.docx")));
        tapCard(harness, "document-2", "downloadButton");
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Dokument lastet ned."));
        QCOMPARE(readFile(m_home->path(QStringLiteral("ordre.docx"))), QByteArray("fra pakken"));
        QVERIFY(s->offlineCacheMode());
    }

    // ---- upload -------------------------------------------------------------------------------

    void upload_data()
    {
        QTest::addColumn<int>("inFolder");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("message");
        QTest::newRow("three at the root") << 0 << QStringList{"b.pdf", "RAPPORT.DOCX", "notat.txt"} << "3 filer lastet opp.";
        QTest::newRow("one in a folder") << 1 << QStringList{"bilde.JPG"} << "1 fil lastet opp.";
    }
    void upload()
    {
        QFETCH(int, inFolder);
        QFETCH(QStringList, names);
        QFETCH(QString, message);
        ServerFixture fx;
        fx.signIn(1);
        FakePlatformServices platform;
        PageHarness harness;
        DocumentsScreenState *s = openPage(fx, harness);
        QVERIFY(s);
        if (inFolder)
            QVERIFY(enterFolder(harness, s, inFolder));
        QStringList paths;
        for (const QString &name : names) {
            paths << m_home->path(QStringLiteral("valgt/") + name);
            writeFile(paths.last(), name.toUtf8() + " innhold");
        }
        platform.pickedFiles.enqueue(paths);
        fx.server.clearRequests();
        harness.click(QStringLiteral("uploadButton"));
        QTRY_COMPARE(harness.snackBarText(), message);
        QCOMPARE(platform.pickCalls.size(), 1);
        QVERIFY(platform.pickCalls.first().multiple);
        QCOMPARE(platform.pickCalls.first().nameFilters,
                 QStringList{"Dokumenter og bilder (*.pdf *.doc *.docx *.xls *.xlsx *.csv *.png *.jpg *.jpeg *.webp *.gif *.bmp *.heic *.heif)"});
        const auto posts = fx.server.requestsTo("POST", QStringLiteral("/jobs/1/documents/upload"));
        compareUploads(posts, names);
        if (QTest::currentTestFailed())
            return;
        for (const RecordedRequest &post : posts)
            QCOMPARE(jsonText(post.json()["folder_id"]), jsonText(inFolder ? Json(inFolder) : Json(nullptr)));
        if (names.size() == 3) {
            QCOMPARE(posts.at(1).json()["content_type"].get<std::string>(),
                     std::string("application/vnd.openxmlformats-officedocument.wordprocessingml.document"));
            QCOMPARE(posts.at(2).json()["content_type"].get<std::string>(), std::string("application/octet-stream"));
        } else {
            QCOMPARE(posts.at(0).json()["content_type"].get<std::string>(), std::string("image/jpeg"));
        }
        // The folder is reloaded with the new files.
        QTRY_VERIFY(!fx.server.requestsTo("GET", QStringLiteral("/jobs/1/documents")).isEmpty());
        QTRY_COMPARE(s->entryName(false, s->browser()->documents.last().id), names.last());
        QTRY_VERIFY(!s->uploading());
    }

    // The server took the file, but its answer does not unpack (cut short): the upload landed, so
    // it counts as done and is sent once.
    void uploadWithACutAnswer()
    {
        ServerFixture fx;
        fx.signIn(1);
        FakePlatformServices platform;
        PageHarness harness;
        DocumentsScreenState *s = openPage(fx, harness);
        QVERIFY(s);
        const QString path = m_home->path(QStringLiteral("valgt/plan.pdf"));
        writeFile(path, "plan innhold");
        const QByteArray packed = gzipped(R"({"id":77,"filename":"plan.pdf"})");
        StandinResponse cut = StandinResponse::raw(packed.left(packed.size() - 6), 201, "application/json");
        cut.headers.append({QByteArray("Content-Encoding"), QByteArray("gzip")});
        fx.server.script("POST", QStringLiteral("/jobs/1/documents/upload"), cut);
        platform.pickedFiles.enqueue({path});
        fx.server.clearRequests();
        harness.click(QStringLiteral("uploadButton"));
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("1 fil lastet opp."));
        QTRY_VERIFY(!s->uploading());
        QCOMPARE(fx.server.requestsTo("POST", QStringLiteral("/jobs/1/documents/upload")).size(), 1);
    }

    // A slow line that moves (25 KB/s both ways, at the page tests' time-out scale) carries a
    // 2 MB download and a 1.5 MB upload (2 MB as sent) whole, each in about 82 s of full time:
    // longer than any limit on the whole transfer, well within the rules on silence and pace;
    // also through a proxy with ordinary buffers, which takes the upload long before it has
    // passed it on, named as the program's proxy or not (a port forward it is not told of).
    void slowLineMovesFilesWhole_data()
    {
        QTest::addColumn<bool>("uploading");
        QTest::addColumn<QString>("proxy"); // "", "named", "unseen"
        QTest::newRow("Last ned of 2 MB") << false << QString();
        QTest::newRow("Last opp of 1.5 MB") << true << QString();
        QTest::newRow("Last opp of 1.5 MB through a proxy") << true << QStringLiteral("named");
        QTest::newRow("Last opp of 1.5 MB through a proxy it cannot see") << true << QStringLiteral("unseen");
    }
    void slowLineMovesFilesWhole()
    {
        QFETCH(bool, uploading);
        QFETCH(QString, proxy);
        ServerFixture fx;
        std::optional<ForwardingProxy> forwarding;
        if (proxy == "named") {
            forwarding.emplace(fx.server.port());
            // A name, so that the toolkit does not pass the proxy by as it does for this machine.
            AuthSession::setBaseUrl(QStringLiteral("http://standin.invalid"));
        } else if (proxy == "unseen") {
            forwarding.emplace(fx.server.port(), ForwardingProxy::Buffers::Ordinary, ForwardingProxy::Seen::Unseen);
            AuthSession::setBaseUrl(forwarding->baseUrl());
        }
        fx.signIn(1);
        FakePlatformServices platform;
        PageHarness harness;
        fx.server.throttle(scaledRate(25 * 1024));
        QByteArray bytes(uploading ? 1536 * 1024 : 2 * 1024 * 1024, 'x');
        for (qsizetype i = 0; i < bytes.size(); i += 1021)
            bytes[i] = char('a' + i % 26);
        fx.server.script("GET", QStringLiteral("/job-documents/1/download"), StandinResponse::raw(bytes, 200, "application/pdf"));
        DocumentsScreenState *s = openPage(fx, harness);
        QVERIFY(s);
        // Each transfer takes some 25 s here, the line's own time.
        constexpr int kTransferMs = 90'000;
        if (uploading) {
            const QString path = m_home->path(QStringLiteral("valgt/tegning.pdf"));
            writeFile(path, bytes);
            platform.pickedFiles.enqueue({path});
            fx.server.clearRequests();
            harness.click(QStringLiteral("uploadButton"));
            // Its end, told in the snack bar or, failed, in the error line.
            QTRY_VERIFY_WITH_TIMEOUT(!harness.snackBarText().isEmpty() || !s->errorText().isEmpty(), kTransferMs);
            QCOMPARE(s->errorText(), QString());
            QCOMPARE(harness.snackBarText(), QStringLiteral("1 fil lastet opp."));
            QTRY_VERIFY(!s->uploading());
            const auto posts = fx.server.requestsTo("POST", QStringLiteral("/jobs/1/documents/upload"));
            QCOMPARE(posts.size(), 1);
            QVERIFY(QByteArray::fromBase64(QByteArray::fromStdString(posts.first().json()["content_base64"].get<std::string>())) == bytes);
            return;
        }
        const QString target = m_home->path(QStringLiteral("Nedlastet.pdf"));
        platform.savePaths.enqueue(target);
        tapCard(harness, "document-1", "downloadButton");
        QTRY_COMPARE_WITH_TIMEOUT(harness.snackBarText(), QStringLiteral("Dokument lastet ned."), kTransferMs);
        QVERIFY(readFile(target) == bytes);
        QTRY_VERIFY(!s->isBusy(false, 1));
    }

    void uploadCancelledAndFailed()
    {
        ServerFixture fx;
        fx.signIn(1);
        FakePlatformServices platform;
        PageHarness harness;
        DocumentsScreenState *s = openPage(fx, harness);
        QVERIFY(s);
        // Cancelled picker: nothing sent, nothing shown.
        harness.click(QStringLiteral("uploadButton"));
        QTRY_COMPARE(platform.pickCalls.size(), 1);
        QTRY_VERIFY(!s->uploading());
        QVERIFY(fx.server.requestsTo("POST", QStringLiteral("/jobs/1/documents/upload")).isEmpty());
        QVERIFY(harness.snackBarText().isEmpty());

        // The first file cannot be read: nothing went up, the error line says why, no reload.
        const QString third = m_home->path(QStringLiteral("c.pdf"));
        writeFile(third, "c");
        platform.pickedFiles.enqueue({m_home->path(QStringLiteral("borte.pdf")), third});
        fx.server.clearRequests();
        harness.click(QStringLiteral("uploadButton"));
        QTRY_COMPARE(s->errorText(), QStringLiteral("Kunne ikke lese filen borte.pdf."));
        QTRY_VERIFY(!s->uploading());
        QVERIFY(fx.server.requestsTo("POST", QStringLiteral("/jobs/1/documents/upload")).isEmpty());
        QVERIFY(fx.server.requestsTo("GET", QStringLiteral("/jobs/1/documents")).isEmpty());
        QVERIFY(harness.isShown(QStringLiteral("errorLine"), false));

        // A file over the documents' limit is refused before it is read, with the limit named.
        const QString large = m_home->path(QStringLiteral("stor.pdf"));
        writeFile(large, "x");
        QVERIFY(QFile::resize(large, 100 * 1024 * 1024 + 1));
        platform.pickedFiles.enqueue({large});
        fx.server.clearRequests();
        harness.click(QStringLiteral("uploadButton"));
        QTRY_COMPARE(s->errorText(), QStringLiteral("Filen er større enn 100 MB og kan ikke lastes opp."));
        QTRY_VERIFY(!s->uploading());
        QVERIFY(fx.server.requestsTo("POST", QStringLiteral("/jobs/1/documents/upload")).isEmpty());

        // A server failure shows its text in the error line.
        platform.pickedFiles.enqueue({third});
        fx.server.script("POST", QStringLiteral("/jobs/1/documents/upload"),
                         StandinResponse::detail(QStringLiteral("Filen er for stor."), 413));
        harness.click(QStringLiteral("uploadButton"));
        QTRY_COMPARE(s->errorText(), QStringLiteral("Filen er for stor."));
        QTRY_VERIFY(!s->uploading());
    }

    // The second of three files is refused (it cannot be read, or the server refuses it): the
    // first is stored and said to be, with the reason; the list is read again and shows it; the
    // third is not sent.
    void uploadStopsAtARefusedFile_data()
    {
        QTest::addColumn<bool>("serverRefuses");
        QTest::addColumn<QString>("message");
        QTest::newRow("unreadable file") << false << "1 av 3 filer lastet opp. Kunne ikke lese filen b.pdf.";
        QTest::newRow("server refuses") << true << "1 av 3 filer lastet opp. Filen er for stor.";
    }
    void uploadStopsAtARefusedFile()
    {
        QFETCH(bool, serverRefuses);
        QFETCH(QString, message);
        ServerFixture fx;
        fx.signIn(1);
        FakePlatformServices platform;
        PageHarness harness;
        DocumentsScreenState *s = openPage(fx, harness);
        QVERIFY(s);
        QStringList paths;
        for (const char *name : {"a.pdf", "b.pdf", "c.pdf"}) {
            paths << m_home->path(QString::fromLatin1(name));
            if (serverRefuses || paths.size() != 2)
                writeFile(paths.last(), name);
        }
        platform.pickedFiles.enqueue(paths);
        fx.server.clearRequests();
        const QString upload = QStringLiteral("/jobs/1/documents/upload");
        if (serverRefuses)
            fx.server.setGlobalDelay(300);
        harness.click(QStringLiteral("uploadButton"));
        if (serverRefuses) {
            // The first is being answered; the next is refused.
            QTRY_COMPARE(fx.server.requestsTo("POST", upload).size(), 1);
            fx.server.script("POST", upload, StandinResponse::detail(QStringLiteral("Filen er for stor."), 413));
        }
        QTRY_COMPARE_WITH_TIMEOUT(harness.snackBarText(), message, 10'000);
        QTRY_VERIFY(!s->uploading());
        fx.server.setGlobalDelay(0);
        const auto posts = fx.server.requestsTo("POST", upload);
        QCOMPARE(posts.size(), serverRefuses ? 2 : 1);
        QCOMPARE(posts.first().json()["filename"].get<std::string>(), std::string("a.pdf"));
        QTRY_VERIFY(!fx.server.requestsTo("GET", QStringLiteral("/jobs/1/documents")).isEmpty());
        QTRY_COMPARE(s->entryName(false, s->browser()->documents.last().id), QStringLiteral("a.pdf"));
        QVERIFY(s->errorText().isEmpty());
    }

    // The window closed at each stage of an upload, over and over: right as the file dialog gives
    // the file (before the upload's next step), while the file is read and encoded on the reader
    // pool, while the request is on the wire, and while its answer comes. The close waits each time
    // until the file has reached the server, and nothing the upload leaves behind runs on after
    // what it belongs to has gone (a call the window's thread delivers to freed memory as the
    // window closes stops the sanitizer build). The moment of the close moves by a few
    // milliseconds from one round to the next.
    void closingAtEachStageOfAnUpload_data()
    {
        QTest::addColumn<int>("stage");
        QTest::newRow("file dialog just answered") << int(UploadStage::Picked);
        QTest::newRow("file read and encoded") << int(UploadStage::Reading);
        QTest::newRow("request on the wire") << int(UploadStage::Sending);
        QTest::newRow("answer arriving") << int(UploadStage::Answering);
    }
    void closingAtEachStageOfAnUpload()
    {
        QFETCH(int, stage);
        const QString path = m_home->path(QStringLiteral("tegning.pdf"));
        writeFile(path, QByteArray(2 * 1024 * 1024, 'x'));
        const QString uploads = QStringLiteral("/jobs/1/documents/upload");
        // Bounded in time: a slow machine closes fewer times, never fewer than a handful.
        QElapsedTimer clock;
        clock.start();
        int rounds = 0;
        for (; rounds < 30 && (rounds < 5 || clock.elapsed() < 45'000); ++rounds) {
            const int jitter = rounds % 6 * 7;
            ServerFixture fx;
            fx.signIn(1);
            if (stage == int(UploadStage::Sending))
                fx.server.setReadPace(64 * 1024, 10); // half a second or more on the wire
            FakePlatformServices platform;
            PageHarness harness;
            DocumentsScreenState *s = openPage(fx, harness);
            QVERIFY(s);
            fx.server.clearRequests();
            // The dialog stays open until the test answers it.
            platform.holdDialogs = stage == int(UploadStage::Picked);
            if (!platform.holdDialogs)
                platform.pickedFiles.enqueue({path});
            std::optional<ReaderPoolGate> reading;
            if (stage != int(UploadStage::Picked))
                reading.emplace();
            // The answer is kept back until the close has been asked for, however slow the machine.
            if (stage == int(UploadStage::Answering))
                fx.server.holdAnswersTo("POST", uploads);
            QVERIFY(harness.nothingHeld());
            harness.click(QStringLiteral("uploadButton"));
            QTRY_VERIFY(s->uploading());
            QTRY_COMPARE(platform.pickCalls.size(), 1);
            if (stage == int(UploadStage::Picked)) {
                // The file chosen, and the window closed while the answer is still on its way to
                // the upload (it comes through the event loop, as a real dialog's does).
                platform.answerDialog({path});
            } else if (stage != int(UploadStage::Reading)) {
                reading.reset();
                // The file has been read and encoded once the pool is idle again.
                QTRY_COMPARE(readerPool().activeThreadCount(), 0);
            }
            if (stage == int(UploadStage::Answering))
                QTRY_COMPARE(fx.server.heldCount(), 1);
            if (stage != int(UploadStage::Picked))
                QTest::qWait(jitter);
            if (stage == int(UploadStage::Sending))
                QVERIFY2(fx.server.requestsTo("POST", uploads).isEmpty(), "the upload arrived before the close");
            const QString closed = harness.closeDuringAction(fx.server, "POST", uploads, 1, [&] {
                reading.reset();
                fx.server.holdAnswers(false);
            });
            QVERIFY2(closed.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(rounds).arg(closed)));
            QCOMPARE(fx.server.requestsTo("POST", uploads).size(), 1);
        }
        qInfo("%d closes", rounds);
    }

    // Every file of a run goes to the folder shown when it started, also when the user moves on.
    void uploadTargetIsFixedAtStart()
    {
        ServerFixture fx;
        fx.signIn(1);
        FakePlatformServices platform;
        PageHarness harness;
        DocumentsScreenState *s = openPage(fx, harness);
        QVERIFY(s);
        s->openFolder(1);
        QTRY_COMPARE(shownFolder(s), std::optional<std::int64_t>(1));
        QStringList paths;
        for (const char *name : {"1.pdf", "2.pdf", "3.pdf"}) {
            paths << m_home->path(QString::fromLatin1(name));
            writeFile(paths.last(), name);
        }
        platform.pickedFiles.enqueue(paths);
        fx.server.clearRequests();
        fx.server.setGlobalDelay(150);
        s->uploadFiles();
        QTRY_VERIFY(!fx.server.requestsTo("POST", QStringLiteral("/jobs/1/documents/upload")).isEmpty());
        s->openRootFolder();
        QTRY_VERIFY(!s->uploading());
        fx.server.setGlobalDelay(0);
        const auto posts = fx.server.requestsTo("POST", QStringLiteral("/jobs/1/documents/upload"));
        QCOMPARE(posts.size(), 3);
        for (const RecordedRequest &post : posts)
            QCOMPARE(jsonText(post.json()["folder_id"]), jsonText(Json(1)));
    }

    // The window closed, or "Tilbake", while the first of three files is read and encoded, or while
    // it is sent: every file still reaches the server with its name and bytes; a closed window
    // waits for them, and after "Tilbake" the page shown then tells the outcome.
    void leavingDuringTheUploadFinishesIt_data()
    {
        QTest::addColumn<bool>("whileReading");
        QTest::addColumn<bool>("closeWindow");
        QTest::newRow("window closed while the first is read") << true << true;
        QTest::newRow("window closed while the first is sent") << false << true;
        QTest::newRow("page left while the first is read") << true << false;
        QTest::newRow("page left while the first is sent") << false << false;
    }
    void leavingDuringTheUploadFinishesIt()
    {
        QFETCH(bool, whileReading);
        QFETCH(bool, closeWindow);
        ServerFixture fx;
        fx.signIn(1);
        FakePlatformServices platform;
        PageHarness harness;
        QPointer<DocumentsScreenState> s = openPage(fx, harness);
        QVERIFY(s);
        const QStringList names{"første.pdf", "andre.docx", "tredje.jpg"};
        QStringList paths;
        for (const QString &name : names) {
            paths << m_home->path(name);
            writeFile(paths.last(), name.toUtf8() + " innhold");
        }
        platform.pickedFiles.enqueue(paths);
        const QString uploads = QStringLiteral("/jobs/1/documents/upload");
        std::optional<ReaderPoolGate> reading;
        if (whileReading)
            reading.emplace();
        else
            fx.server.setGlobalDelay(300);
        QVERIFY(harness.nothingHeld());
        harness.click(QStringLiteral("uploadButton"));
        if (whileReading)
            QTRY_COMPARE(platform.pickCalls.size(), 1);
        else
            QTRY_COMPARE(fx.server.requestsTo("POST", uploads).size(), 1);
        QTRY_VERIFY(s->uploading());
        if (closeWindow) {
            QCOMPARE(harness.closeDuringAction(fx.server, "POST", uploads, 3, [&] {
                if (reading)
                    reading->release();
            }), QString());
        } else {
            harness.click(QStringLiteral("backButton"));
            QTRY_VERIFY(!s);
            if (reading)
                reading->release();
            QTRY_COMPARE(harness.snackBarText(), QStringLiteral("3 filer lastet opp."));
            QVERIFY(harness.waitForPage(QStringLiteral("LoginScreen")));
            QTRY_COMPARE(PendingSaves::instance().count(), 0);
        }
        compareUploads(fx.server.requestsTo("POST", uploads), names);
    }

    // The first of two files reaches the server whole and the connection closes before its
    // answer: the upload is not sent again; the page reads the folder again and tells it
    // uploaded when a new entry of that name is listed (and goes on with the next file), failed
    // when none is (an older document of that name is not taken for it). Also when the page is
    // left while that answer is still to come: the outcome is told on the page shown then.
    void uploadWithNoAnswer_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("leave");
        QTest::addColumn<QString>("told");
        const QString failed = QStringLiteral("Kunne ikke kontakte serveren.");
        QTest::newRow("kept") << "plan.pdf" << true << false << "2 filer lastet opp.";
        QTest::newRow("not kept") << "plan.pdf" << false << false << failed;
        QTest::newRow("not kept, an older one of that name listed") << "Risikovurdering.pdf" << false << false << failed;
        QTest::newRow("kept, page left meanwhile") << "plan.pdf" << true << true << "2 filer lastet opp.";
        QTest::newRow("not kept, page left meanwhile") << "plan.pdf" << false << true << failed;
    }
    void uploadWithNoAnswer()
    {
        QFETCH(QString, first);
        QFETCH(bool, kept);
        QFETCH(bool, leave);
        QFETCH(QString, told);
        ServerFixture fx;
        fx.signIn(1);
        FakePlatformServices platform;
        PageHarness harness;
        QPointer<DocumentsScreenState> s = openPage(fx, harness);
        QVERIFY(s);
        const auto storedAs = [&fx](const QString &name) {
            int count = 0;
            for (const Json &file : fx.server.data()["documents"]["files"])
                count += file["job_id"] == 1 && json::toQString(file["filename"].get<std::string>()) == name;
            return count;
        };
        const int before = storedAs(first);
        const QStringList names{first, QStringLiteral("notat.docx")};
        QStringList paths;
        for (const QString &name : names) {
            paths << m_home->path(QStringLiteral("valgt/") + name);
            writeFile(paths.last(), name.toUtf8() + " innhold");
        }
        platform.pickedFiles.enqueue(paths);
        const QString uploads = QStringLiteral("/jobs/1/documents/upload");
        fx.server.script("POST", uploads, kept ? StandinResponse::keptThenDropped() : StandinResponse::dropped());
        if (leave)
            fx.server.holdAnswersTo("POST", uploads);
        fx.server.clearRequests();
        QVERIFY(harness.nothingHeld());
        harness.click(QStringLiteral("uploadButton"));
        if (leave) {
            QTRY_COMPARE(fx.server.heldCount(), 1);
            harness.click(QStringLiteral("backButton"));
            QTRY_VERIFY(!s);
            fx.server.holdAnswers(false);
            QTRY_COMPARE(harness.snackBarText(), told);
            QTRY_COMPARE(PendingSaves::instance().count(), 0);
        } else if (kept) {
            QTRY_COMPARE(harness.snackBarText(), told);
            QTRY_VERIFY(!s->uploading());
            // Listed once, as the server keeps it, with the next file.
            const auto listed = [&s] {
                QStringList names;
                for (const JobDocumentFile &file : s->browser()->documents)
                    names << file.filename;
                return names;
            };
            QTRY_VERIFY(listed().contains(QStringLiteral("notat.docx")));
            QCOMPARE(listed().count(first), 1);
        } else {
            QTRY_COMPARE(s->errorText(), told);
            QTRY_VERIFY(!s->uploading());
        }
        // Sent once; the next file only after one that landed.
        const auto posts = fx.server.requestsTo("POST", uploads);
        QCOMPARE(posts.size(), kept ? 2 : 1);
        QCOMPARE(json::toQString(posts.first().json()["filename"].get<std::string>()), first);
        QCOMPARE(storedAs(first), before + (kept ? 1 : 0));
    }

    // A listing read again keeps the cards and the place the grid is scrolled to; another folder
    // starts at its top.
    void reloadKeepsTheScrollPlace()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        harness.window()->resize(700, 420); // one column: the root's cards need scrolling
        DocumentsScreenState *s = openPage(fx, harness);
        QVERIFY(s);
        QVERIFY(harness.waitForList(QStringLiteral("documentsGrid"), 4));
        QQuickItem *grid = harness.find(QStringLiteral("documentsGrid"));
        const qreal top = grid->property("originY").toReal();
        grid->setProperty("contentY", top + 300);
        QVERIFY(harness.waitForFrame());
        const qreal scrolled = grid->property("contentY").toReal();
        QVERIFY(scrolled > top + 250);
        const QPointer<QQuickItem> shown = findShown(grid, QStringLiteral("entry_document-2"));
        QVERIFY(shown);

        // Changed on another device, then read again.
        fx.server.data()["documents"]["folders"].push_back(
            Json{{"id", 90}, {"job_id", 1}, {"parent_folder_id", nullptr}, {"name", "Ny mappe"},
                 {"relative_path", "Ny mappe"}, {"created_at", "2024-03-05T10:00:00Z"}, {"created_by_name", "Kari"}});
        s->reload();
        QVERIFY(harness.waitForList(QStringLiteral("documentsGrid"), 5));
        QTest::qWait(50);
        QCOMPARE(grid->property("contentY").toReal(), scrolled);
        QVERIFY(shown);

        s->openFolder(1);
        QTRY_COMPARE(shownFolder(s), std::optional<std::int64_t>(1));
        QVERIFY(harness.waitForFrame());
        QTRY_COMPARE(grid->property("contentY").toReal(), grid->property("originY").toReal());
    }

    // ---- move ---------------------------------------------------------------------------------

    void allFoldersBreadthFirst()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        DocumentsScreenState *s = openPage(fx, harness);
        QVERIFY(s);
        fx.server.clearRequests();
        const QList<JobDocumentFolder> folders = await(s->fetchAllFolders(1));
        QCOMPARE(listingTargets(fx.server, 1), (QStringList{"", "1", "4", "2", "3"}));
        QStringList paths;
        for (const JobDocumentFolder &folder : folders)
            paths << folder.relativePath;
        QCOMPARE(paths, (QStringList{"Bilder", "Tegninger", "Tegninger/Elektro", "Tegninger/Elektro/Revisjon B"}));
    }

    void moveThroughDialog()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        DocumentsScreenState *s = openPage(fx, harness);
        QVERIFY(s);

        // At the root: the root option is chosen and the move is off until a folder is chosen.
        tapCard(harness, "document-1", "moveButton");
        QTRY_VERIFY(dialogOpened(harness, "moveDialog"));
        QCOMPARE(harness.text(QStringLiteral("moveCurrentLabel")), QStringLiteral("Dokumenter (rotmappe)"));
        QVERIFY(!harness.find(QStringLiteral("moveConfirm"), false)->isEnabled());
        QTRY_VERIFY(harness.find(QStringLiteral("moveOption_4"), false));
        harness.click(QStringLiteral("moveOption_4"));
        QTRY_VERIFY(harness.find(QStringLiteral("moveConfirm"), false)->isEnabled());
        // Cancel moves nothing.
        harness.click(QStringLiteral("moveCancel"));
        QTRY_VERIFY(!harness.isShown(QStringLiteral("moveConfirm"), false));
        QVERIFY(fx.server.requestsTo("PUT", QStringLiteral("/job-documents/1/move")).isEmpty());

        tapCard(harness, "document-1", "moveButton");
        QTRY_VERIFY(dialogOpened(harness, "moveDialog"));
        QTRY_VERIFY(harness.find(QStringLiteral("moveOption_4"), false));
        harness.click(QStringLiteral("moveOption_4"));
        harness.click(QStringLiteral("moveConfirm"));
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Dokument flyttet til valgt mappe."));
        QCOMPARE(jsonText(fx.server.requestsTo("PUT", QStringLiteral("/job-documents/1/move")).last().json()), jsonText((Json{{"folder_id", 4}})));
        QTRY_VERIFY(!card(harness, "document-1"));
        QTRY_VERIFY(!harness.isShown(QStringLiteral("moveConfirm"), false));

        // From a folder back to the root; choosing its own folder again turns the move off.
        s->openFolder(1);
        QTRY_COMPARE(shownFolder(s), std::optional<std::int64_t>(1));
        QTRY_VERIFY(card(harness, "document-3"));
        // The snack bar may lie over the card's buttons.
        harness.dismissSnackBar();
        tapCard(harness, "document-3", "moveButton");
        QTRY_VERIFY(dialogOpened(harness, "moveDialog"));
        QCOMPARE(harness.text(QStringLiteral("moveCurrentLabel")), QStringLiteral("Tegninger"));
        harness.click(QStringLiteral("moveOptionRoot"));
        QTRY_VERIFY(harness.find(QStringLiteral("moveConfirm"), false)->isEnabled());
        harness.click(QStringLiteral("moveOption_1"));
        QTRY_VERIFY(!harness.find(QStringLiteral("moveConfirm"), false)->isEnabled());
        harness.click(QStringLiteral("moveOptionRoot"));
        harness.click(QStringLiteral("moveConfirm"));
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Dokument flyttet til Dokumenter."));
        QCOMPARE(jsonText(fx.server.requestsTo("PUT", QStringLiteral("/job-documents/3/move")).last().json()), jsonText((Json{{"folder_id", nullptr}})));
    }

    void moveFallback_data()
    {
        QTest::addColumn<int>("moveStatus");
        QTest::addColumn<bool>("truncated"); // the download gives fewer bytes than listed
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("copied");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("404: copy and delete") << 404 << false << "Dokument flyttet til valgt mappe." << true << true;
        QTest::newRow("404, short download") << 404 << true
                                             << "Dokumentet ble ikke lastet ned helt, og ble ikke flyttet." << false << false;
        QTest::newRow("500: no fallback") << 500 << false << "Serverfeil (500)." << false << false;
    }
    void moveFallback()
    {
        QFETCH(int, moveStatus);
        QFETCH(bool, truncated);
        QFETCH(QString, message);
        QFETCH(bool, copied);
        QFETCH(bool, deleted);
        ServerFixture fx;
        fx.signIn(1);
        const QByteArray bytes("%PDF-1.4\nflyttes\n%%EOF\n");
        const JobDocumentFile stored = await(DocumentsApi().uploadDocument(1, bytes, QStringLiteral("application/pdf"),
                                                                           QStringLiteral("Flytt.pdf")));
        PageHarness harness;
        DocumentsScreenState *s = openPage(fx, harness);
        QVERIFY(s);
        const QString movePath = QStringLiteral("/job-documents/%1/move").arg(stored.id);
        fx.server.script("PUT", movePath, StandinResponse::json(Json::object(), moveStatus));
        if (truncated)
            fx.server.script("GET", QStringLiteral("/job-documents/%1/download").arg(stored.id),
                             StandinResponse::raw(bytes.left(5), 200, "application/pdf"));
        s->moveDocument(stored.id, 4);
        QTRY_COMPARE(harness.snackBarText(), message);
        QTRY_VERIFY(!s->isBusy(false, stored.id));
        const auto uploads = fx.server.requestsTo("POST", QStringLiteral("/jobs/1/documents/upload"));
        QCOMPARE(uploads.size(), copied ? 1 : 0);
        if (copied) {
            const Json body = uploads.first().json();
            QCOMPARE(jsonText(body["folder_id"]), jsonText(Json(4)));
            QCOMPARE(body["filename"].get<std::string>(), std::string("Flytt.pdf"));
            QCOMPARE(body["content_type"].get<std::string>(), std::string("application/pdf"));
            QCOMPARE(QByteArray::fromBase64(QByteArray::fromStdString(body["content_base64"].get<std::string>())), bytes);
        }
        QCOMPARE(fx.server.requestsTo("DELETE", QStringLiteral("/job-documents/%1").arg(stored.id)).size(), deleted ? 1 : 0);
    }

    // The copy's size is compared only when the upload's answer names one; else the target folder's
    // listing tells whether the copy is there and whole. Without an id in the answer only an entry
    // that was not in the target before the upload is the copy: an older document of the same name
    // never lets the original go.
    void moveFallbackChecksTheCopy_data()
    {
        QTest::addColumn<int>("uploadStatus");
        QTest::addColumn<QByteArray>("uploadAnswer");
        QTest::addColumn<int>("listedSize"); // the copy the upload adds to the target; -1: none, -2: without size
        QTest::addColumn<bool>("olderSameName"); // the target already holds a document of that name
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("deleted");
        const QByteArray noSize = R"({"id":900,"job_id":1,"folder_id":4,"filename":"Flytt.pdf"})";
        const QString moved = QStringLiteral("Dokument flyttet til valgt mappe.");
        const QString incomplete = QStringLiteral("Kopien av dokumentet er ufullstendig; originalen ble beholdt.");
        const QString missing = QStringLiteral("Kopien av dokumentet vises ikke i målmappen; originalen ble beholdt.");
        QTest::newRow("record without size, listed whole") << 200 << noSize << 23 << false << moved << true;
        QTest::newRow("record without size, listed without size") << 200 << noSize << -2 << false << moved << true;
        QTest::newRow("record without size, listed short") << 200 << noSize << 5 << false << incomplete << false;
        QTest::newRow("record without size, not listed") << 200 << noSize << -1 << false << missing << false;
        QTest::newRow("no record, listed whole") << 204 << QByteArray() << 23 << false << moved << true;
        QTest::newRow("no record, not listed") << 204 << QByteArray() << -1 << false << missing << false;
        QTest::newRow("no record, only an older one of that name") << 204 << QByteArray() << -1 << true << missing
                                                                   << false;
        QTest::newRow("no record, listed beside an older one") << 204 << QByteArray() << 23 << true << moved << true;
        QTest::newRow("record with a short size")
            << 200 << QByteArray(R"({"id":900,"filename":"Flytt.pdf","size_bytes":5})") << 23 << false << incomplete
            << false;
    }
    void moveFallbackChecksTheCopy()
    {
        QFETCH(int, uploadStatus);
        QFETCH(QByteArray, uploadAnswer);
        QFETCH(int, listedSize);
        QFETCH(bool, olderSameName);
        QFETCH(QString, message);
        QFETCH(bool, deleted);
        ServerFixture fx;
        fx.signIn(1);
        const QByteArray bytes("%PDF-1.4\nflyttes\n%%EOF\n");
        QCOMPARE(bytes.size(), 23);
        const JobDocumentFile stored = await(DocumentsApi().uploadDocument(1, bytes, QStringLiteral("application/pdf"),
                                                                           QStringLiteral("Flytt.pdf")));
        const auto entry = [](int id, std::optional<int> size) {
            Json file{{"id", id}, {"job_id", 1}, {"folder_id", 4}, {"filename", "Flytt.pdf"},
                      {"content_type", "application/pdf"}, {"file_extension", ".pdf"},
                      {"created_at", "2024-03-01T10:00:00Z"}, {"uploaded_by_name", "Ola Nordmann"}};
            if (size)
                file["size_bytes"] = *size;
            return file;
        };
        // Whole, as an earlier move left it.
        if (olderSameName)
            fx.server.data()["documents"]["files"].push_back(entry(899, 23));
        PageHarness harness;
        DocumentsScreenState *s = openPage(fx, harness);
        QVERIFY(s);
        fx.server.script("PUT", QStringLiteral("/job-documents/%1/move").arg(stored.id), StandinResponse::json(Json::object(), 404));
        // What the server stores of the copy, as its listing of the target shows it afterwards.
        fx.server.route("POST", QStringLiteral("/jobs/1/documents/upload"),
                        [&](StandinServer &server, const RecordedRequest &, const QRegularExpressionMatch &) {
                            if (listedSize != -1)
                                server.data()["documents"]["files"].push_back(
                                    entry(900, listedSize >= 0 ? std::optional<int>(listedSize) : std::nullopt));
                            return acceptedAnswer(uploadStatus, uploadAnswer);
                        });
        s->moveDocument(stored.id, 4);
        QTRY_COMPARE(harness.snackBarText(), message);
        QTRY_VERIFY(!s->isBusy(false, stored.id));
        QCOMPARE(fx.server.requestsTo("POST", QStringLiteral("/jobs/1/documents/upload")).size(), 1);
        QCOMPARE(fx.server.requestsTo("DELETE", QStringLiteral("/job-documents/%1").arg(stored.id)).size(), deleted ? 1 : 0);
    }

    // The page closes while the server answers the move with 404: no copy starts, and nothing of
    // the closed page is read (the sanitizer build catches a read of it).
    void closingDuringMoveFallback()
    {
        ServerFixture fx;
        fx.signIn(1);
        const JobDocumentFile stored = await(DocumentsApi().uploadDocument(
            1, QByteArray("%PDF-1.4\n%%EOF\n"), QStringLiteral("application/pdf"), QStringLiteral("Flytt.pdf")));
        PageHarness harness;
        QPointer<DocumentsScreenState> s = openPage(fx, harness);
        QVERIFY(s);
        // The 404 is kept back until the page is gone, however slow the machine.
        StandinResponse notFound = StandinResponse::json(Json::object(), 404);
        notFound.held = true;
        fx.server.script("PUT", QStringLiteral("/job-documents/%1/move").arg(stored.id), notFound);
        s->moveDocument(stored.id, 4);
        harness.navigator()->pop();
        QTRY_VERIFY(!s);
        QTRY_VERIFY(!fx.server.requestsTo("PUT", QStringLiteral("/job-documents/%1/move").arg(stored.id)).isEmpty());
        QTRY_COMPARE(fx.server.heldCount(), 1);
        fx.server.releaseHeld();
        // The move has ended, with any copy it would have started.
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
        QVERIFY(fx.server.requestsTo("GET", QStringLiteral("/job-documents/%1/download").arg(stored.id)).isEmpty());
        QVERIFY(fx.server.requestsTo("POST", QStringLiteral("/jobs/1/documents/upload")).isEmpty());
    }

    // ---- opening ------------------------------------------------------------------------------

    void openDocument_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("outcome"); // "pdf", "image", "office", "app" or "refused"
        QTest::newRow("pdf by name") << "Tegning.PDF" << "application/octet-stream" << "pdf";
        QTest::newRow("picture") << "bilde.png" << "image/png" << "image";
        QTest::newRow("word") << "ordre.docx" << "" << "office";
        QTest::newRow("csv") << "liste.csv" << "text/csv" << "office";
        QTest::newRow("heic") << "IMG_1.heic" << "image/heic" << "app";
        QTest::newRow("text") << "notat.txt" << "text/plain" << "app";
        QTest::newRow("program") << "oppsett.exe" << "application/x-msdownload" << "refused";
        QTest::newRow("script") << "kjør.sh" << "text/plain" << "refused";
        QTest::newRow("program typed as a picture") << "setup.exe" << "image/heic" << "refused";
    }
    // A picture card shows its own picture once loaded; bytes that are no picture leave the icon.
    void pictureThumbnails()
    {
        ServerFixture fx;
        fx.signIn(1);
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        const QByteArray png = pngOf(picture);
        QVERIFY(!png.isEmpty());
        const JobDocumentFile good = await(DocumentsApi().uploadDocument(1, png, QStringLiteral("image/png"), QStringLiteral("foto.png")));
        const JobDocumentFile broken = await(DocumentsApi().uploadDocument(1, QByteArray("ikke et bilde"), QStringLiteral("image/jpeg"), QStringLiteral("brutt.jpg")));
        PageHarness harness;
        DocumentsScreenState *s = openPage(fx, harness);
        QVERIFY(s);
        QTRY_COMPARE(s->thumbnailStatus(good.id), 2);
        QTRY_COMPARE(s->thumbnailStatus(broken.id), 3);
        QVERIFY(s->thumbnailSource(good.id).startsWith(QStringLiteral("image://docthumbs/")));
        QVERIFY(s->thumbnailSource(broken.id).isEmpty());
        QQuickItem *goodThumb = findItem(card(harness, QStringLiteral("document-%1").arg(good.id)), QStringLiteral("entryThumbnail"));
        QVERIFY(goodThumb);
        QTRY_VERIFY(goodThumb->isVisible() && goodThumb->property("status").toInt() == 1); // Image.Ready
        QVERIFY(!findItem(card(harness, QStringLiteral("document-%1").arg(broken.id)), QStringLiteral("entryThumbnail"))->isVisible());
        // One load per picture for the page's life: a reload reuses it.
        const QString download = QStringLiteral("/job-documents/%1/download").arg(good.id);
        QCOMPARE(fx.server.requestsTo("GET", download).size(), 1);
        s->reload();
        QTRY_VERIFY(card(harness, QStringLiteral("document-%1").arg(good.id)));
        QTest::qWait(100);
        QCOMPARE(fx.server.requestsTo("GET", download).size(), 1);
    }

    void openDocument()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, outcome);
        ServerFixture fx;
        fx.signIn(1);
        FakePlatformServices platform;
        const QByteArray bytes("innhold");
        const JobDocumentFile stored = await(DocumentsApi().uploadDocument(1, bytes, type, name));
        PageHarness harness;
        DocumentsScreenState *s = openPage(fx, harness);
        QVERIFY(s);
        const QString key = QStringLiteral("document-%1").arg(stored.id);
        QTRY_VERIFY(card(harness, key));
        const QString download = QStringLiteral("/job-documents/%1/download").arg(stored.id);
        // This document's working copies only: the folder is the user's, shared with other test
        // programs running meanwhile.
        const auto copies = [&name] {
            return QDir(DocumentsScreenState::workingCopyFolder())
                .entryList({QStringLiteral("*_") + name}, QDir::Files)
                .size();
        };
        const qsizetype copiesBefore = copies();
        // A picture card loads its thumbnail with a request of its own first.
        QTRY_VERIFY(s->thumbnailStatus(stored.id) != 1);
        const qsizetype downloadsBefore = fx.server.requestsTo("GET", download).size();
        // Two quick taps open it once.
        s->openDocument(stored.id);
        s->openDocument(stored.id);
        if (outcome == QLatin1String("pdf") || outcome == QLatin1String("image")) {
            QVERIFY(harness.waitForPage(outcome == QLatin1String("pdf") ? QStringLiteral("PdfPreviewScreen")
                                                                        : QStringLiteral("ImagePreviewScreen")));
            QQuickItem *title = findItem(harness.currentPage(), QStringLiteral("appShellTitle"));
            QCOMPARE(title->property("text").toString(), name);
            QCOMPARE(fx.server.requestsTo("GET", download).size(), downloadsBefore + 1);
            harness.navigator()->pop();
            QVERIFY(harness.waitForPage(QStringLiteral("DocumentsScreen")));
            QTRY_VERIFY(!s->isBusy(false, stored.id));
            QVERIFY(platform.openedFiles.isEmpty());
        } else if (outcome == QLatin1String("office")) {
            QVERIFY(harness.waitForPage(QStringLiteral("OfficePreviewScreen")));
            QCOMPARE(fx.server.requestsTo("GET", download).size(), downloadsBefore + 1);
            harness.navigator()->pop();
            QVERIFY(harness.waitForPage(QStringLiteral("DocumentsScreen")));
            QTRY_VERIFY(!s->isBusy(false, stored.id));
            QVERIFY(platform.openedFiles.isEmpty());
        } else if (outcome == QLatin1String("app")) {
            QTRY_COMPARE(platform.openedFiles.size(), 1);
            const QFileInfo copy(platform.openedFiles.first());
            QCOMPARE(copy.absolutePath(), QFileInfo(DocumentsScreenState::workingCopyFolder()).absoluteFilePath());
            QVERIFY(copy.fileName().endsWith(QLatin1Char('_') + name));
            QCOMPARE(platform.openedMimeTypes, QStringList{documents::guessContentType(name)});
            QCOMPARE(readFile(copy.filePath()), bytes);
            QTRY_VERIFY(!s->isBusy(false, stored.id));
            QCOMPARE(fx.server.requestsTo("GET", download).size(), downloadsBefore + 1);
        } else {
            QTRY_COMPARE(harness.snackBarText(),
                         QStringLiteral("Denne filtypen åpnes ikke her. Last ned dokumentet for å bruke det."));
            QVERIFY(platform.openedFiles.isEmpty());
            QCOMPARE(fx.server.requestsTo("GET", download).size(), downloadsBefore);
            QCOMPARE(copies(), copiesBefore);
        }
    }

    // Handing a document to another program (also the simple view's "open in Word"): only when
    // name, extension and content type agree, as a copy named with that type's extension and
    // opened with its MIME type.
    void handingOver()
    {
        FakePlatformServices platform;
        JobDocumentFile word;
        word.filename = QStringLiteral("x.bat");
        word.fileExtension = QStringLiteral("docx");
        QCOMPARE(outcome([&] {
                     await(DocumentsScreenState::openWorkingCopy(word, QByteArray("PK")));
                     return QStringLiteral("opened");
                 }),
                 QStringLiteral("other: ") + DocumentsScreenState::refusedText());
        QVERIFY(platform.openedFiles.isEmpty());

        word.filename = QStringLiteral("Ordre");
        await(DocumentsScreenState::openWorkingCopy(word, QByteArray("PK")));
        QCOMPARE(platform.openedFiles.size(), 1);
        QVERIFY(platform.openedFiles.first().endsWith(QStringLiteral("_Ordre.docx")));
        QCOMPARE(platform.openedMimeTypes.first(),
                 QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"));
        QCOMPARE(readFile(platform.openedFiles.first()), QByteArray("PK"));
    }

    void openFailures()
    {
        ServerFixture fx;
        fx.signIn(1);
        FakePlatformServices platform;
        PageHarness harness;
        DocumentsScreenState *s = openPage(fx, harness);
        QVERIFY(s);
        // Neither server nor pack: the server's text.
        fx.server.script("GET", QStringLiteral("/job-documents/1/download"),
                         StandinResponse::detail(QStringLiteral("Document not found"), 404));
        s->openDocument(1);
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Document not found"));
        QTRY_VERIFY(!s->isBusy(false, 1));
        QVERIFY(!s->offlineCacheMode());

        // The platform takes no file.
        s->openFolder(4);
        QTRY_COMPARE(shownFolder(s), std::optional<std::int64_t>(4));
        platform.openSucceeds = false;
        s->openDocument(6);
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Kunne ikke åpne dokumentet."));

        // Server down, bytes in the pack: opened, and the page enters the reduced mode.
        s->openRootFolder();
        QTRY_COMPARE(shownFolder(s), std::nullopt);
        QTRY_VERIFY(!s->loading());
        fx.server.script("GET", QStringLiteral("/job-documents/1/download"), StandinResponse::dropped(), -1);
        writeFile(QDir(OfflineJobStore::jobFolderPath(1)).filePath(QStringLiteral("documents/1.bin")), "%PDF-1.4");
        s->openDocument(1);
        QVERIFY(harness.waitForPage(QStringLiteral("PdfPreviewScreen")));
        QVERIFY(s->offlineCacheMode());
    }
};

VEK_TEST_MAIN(DocumentsPageTest)
#include "tst_documents_page.moc"

// The offline section of the job detail page and its re-login dialog, against the stand-in server:
// taking a job offline, manual and automatic syncs with their timers, removal, the re-login on a
// refused sync, edits saved into the pack while syncs run, one push of a job at a time, the
// removal's second look under the pack's lock, and a site report save that fails after its job
// went offline.

#include "Navigator.h"
#include "OfflineControlSectionState.h"
#include "OfflineHeaderStateBus.h"
#include "OfflineLoginDialogState.h"
#include "PageHarness.h"
#include "TestSupport.h"

#include "config/ApiConfig.h"
#include "config/Durations.h"
#include "models/Job.h"
#include "platform/AppFolders.h"
#include "platform/CredentialStore.h"
#include "services/net/ApiException.h"
#include "services/auth/AuthSession.h"
#include "services/auth/LoginPreferences.h"
#include "services/jobs/JobStateApi.h"
#include "services/jobs/KeptSaves.h"
#include "services/jobs/OfflineJobStore.h"
#include "services/saves/PendingSaves.h"
#include "services/jobs/OfflinePackLayout.h"
#include "services/jobs/OfflinePackLock.h"
#include "text/Text.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace vek;
using namespace vek::test;

namespace {

const QUrl kProbe(QStringLiteral("qrc:/tests/OfflineSectionProbe.qml"));

// A test's world: its own folders, credential store and stand-in server, user 1 signed in.
struct World
{
    World()
    {
        AppFolders::setDocuments(home.path(QStringLiteral("documents")));
        CredentialStore::setInstance(credentials);
        fx.signIn(1);
    }
    ~World()
    {
        CredentialStore::setInstance(nullptr);
        AppFolders::setDocuments({});
    }
    Job job(std::int64_t id)
    {
        for (const Json &row : fx.server.data()["jobs"]) {
            if (row.value("id", std::int64_t(0)) == id)
                return Job::fromJson(row);
        }
        return Job();
    }
    QList<RecordedRequest> statePuts(std::int64_t id) const
    {
        return fx.server.requestsTo("PUT", QStringLiteral("/jobs/%1/state").arg(id));
    }
    QList<RecordedRequest> reportPuts(std::int64_t id) const
    {
        return fx.server.requestsTo("PUT", QStringLiteral("/jobs/%1/site-report").arg(id));
    }

    TempHome home;
    ServerFixture fx;
    std::shared_ptr<MemoryCredentialStore> credentials = std::make_shared<MemoryCredentialStore>();
};

// What another page (the risk analysis, the report) does while the job is held offline.
void takeOffline(const Job &job)
{
    await(OfflineJobStore().enableOfflineForJob(job));
}

void editJobState(std::int64_t jobId, const QString &description)
{
    OfflineJobStore store;
    const JobStateModel current = await(store.readCachedJobState(jobId)).value_or(JobStateModel());
    JobStateModel::Changes changes;
    changes.sjaDescription = description;
    await(store.cacheJobState(jobId, current.copyWith(changes), true));
}

void editSiteReport(std::int64_t jobId, const QString &text)
{
    await(OfflineJobStore().cacheSiteReport(jobId, Json{{"work_description", json::toStd(text)}}, true));
}

void makePending(std::int64_t jobId, bool jobState, bool siteReport)
{
    if (jobState)
        editJobState(jobId, QStringLiteral("Endret uten dekning"));
    if (siteReport)
        editSiteReport(jobId, QStringLiteral("Rapport skrevet uten dekning"));
}

OfflineJobStatus statusOf(std::int64_t jobId)
{
    return await(OfflineJobStore().getStatus(jobId));
}

QString descriptionIn(const Json &state)
{
    return QString::fromStdString(state.value("sja_description", std::string()));
}

// A page's save into the pack that nobody waits for (it queues for the pack's lock).
QCoro::Task<> saveIntoPack(std::int64_t jobId, JobStateModel state)
{
    const OfflineJobStore store;
    co_await store.cacheJobState(jobId, std::move(state), true);
}

// The site report page's save, run on its own; `ended` is set when it has.
QCoro::Task<> saveSiteReport(std::int64_t jobId, Json report, std::shared_ptr<std::optional<bool>> ended)
{
    const JobStateApi api;
    // The page's read first: what its saves are made from.
    QCoro::Task<Json> reading = api.fetchSiteReport(jobId);
    co_await std::move(reading);
    QCoro::Task<SiteReportSaveResult> saving = api.saveSiteReport(jobId, std::move(report));
    const SiteReportSaveResult result = co_await std::move(saving);
    *ended = result.savedToServer;
}

// Waits until the condition holds, spinning the event loop finely (for measuring when it happened).
bool spinUntil(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        QTest::qSleep(1);
    }
    return true;
}

} // namespace

class JobOfflineTest : public QObject
{
    Q_OBJECT

private:
    // Opens the section for the job on a page of its own and waits for its first status read.
    static OfflineControlSectionState *open(PageHarness &h, const Job &job)
    {
        // The program in the foreground, as when a user opens a page.
        h.window()->requestActivate();
        QTest::qWaitForWindowActive(h.window(), 2000);
        auto task = h.navigator()->pushPage(kProbe, QVariant::fromValue(job));
        if (!h.waitForPage(QStringLiteral("OfflineSectionProbe")))
            return nullptr;
        auto *state = h.currentPage()->findChild<OfflineControlSectionState *>();
        if (!state || !QTest::qWaitFor([state] { return !state->loading(); }, 5000))
            return nullptr;
        return state;
    }
    static QObject *loginDialog(PageHarness &h)
    {
        QQuickItem *field = h.find(QStringLiteral("reloginPasswordField"), false);
        return field && field->isVisible() ? field : nullptr;
    }
    static OfflineLoginDialogState *loginState(OfflineControlSectionState *section)
    {
        return section->parent() ? section->parent()->findChild<OfflineLoginDialogState *>() : nullptr;
    }
    // Pictures for review, taken when VEK_OFFLINE_SHOTS names a folder (run under xcb).
    static void shot(PageHarness &h, const QString &name)
    {
        const QString folder = qEnvironmentVariable("VEK_OFFLINE_SHOTS");
        if (folder.isEmpty())
            return;
        QTest::qWait(400);
        h.window()->grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

private slots:
    void init()
    {
        AuthSession::reset();
        // Real lengths unless a test shortens them: the 12 s timer of a page stays out of the way of
        // the manual actions under test.
        durations::setScale(1.0);
    }
    void cleanup()
    {
        offline::testing::setBeforeCommitHook({});
        durations::setScale(0.01);
        AuthSession::reset();
    }

    // ---- Rules without a window -----------------------------------------------------------------

    void authenticationErrors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("auth");
        QTest::newRow("server detail") << QStringLiteral("Not authenticated") << true;
        QTest::newRow("upper case") << QStringLiteral("NOT AUTHENTICATED") << true;
        QTest::newRow("mixed case") << QStringLiteral("Request UnAuthorized by proxy") << true;
        QTest::newRow("status text") << QStringLiteral("Unauthorized") << true;
        QTest::newRow("status number") << QStringLiteral("Feil 401 fra server") << true;
        QTest::newRow("401 inside a number") << QStringLiteral("Ordre 14015 mangler") << true;
        QTest::newRow("forbidden") << QStringLiteral("Du har ikke tilgang til denne jobben.") << false;
        QTest::newRow("unreachable") << QStringLiteral("Kunne ikke kontakte serveren.") << false;
        QTest::newRow("not logged in (own text)") << QStringLiteral("Ikke logget inn") << false;
        QTest::newRow("authenticated") << QStringLiteral("authenticated") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void authenticationErrors()
    {
        QFETCH(QString, text);
        QFETCH(bool, auth);
        QCOMPARE(OfflineControlSectionState::isAuthenticationError(text), auth);
        QCOMPARE(OfflineControlSectionState::isAuthenticationError(ApiException(text)), auth);
        // Other errors are read as they are, "Exception: " included.
        QCOMPARE(OfflineControlSectionState::isAuthenticationError(std::runtime_error(("Exception: " + text).toStdString())),
                 auth);
    }

    // One and two: the count with and without the plural ending.
    void countedTexts_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        using S = OfflineControlSectionState;
        QTest::newRow("pending 1") << S::pendingLine(1) << QStringLiteral("1 lokale endring venter på synkronisering.");
        QTest::newRow("pending 2") << S::pendingLine(2) << QStringLiteral("2 lokale endringer venter på synkronisering.");
        QTest::newRow("manual none") << S::manualSyncText({false, false, 0}) << S::nothingPendingText();
        QTest::newRow("manual none, one still pending") << S::manualSyncText({false, false, 1}) << S::nothingPendingText();
        QTest::newRow("manual site report") << S::manualSyncText({false, true, 0}) << QStringLiteral("1 offline-endring synkronisert.");
        QTest::newRow("manual both") << S::manualSyncText({true, true, 0}) << QStringLiteral("2 offline-endringer synkronisert.");
        QTest::newRow("manual, only a refused report")
            << S::manualSyncText({false, false, 1, QStringLiteral("Jobben er låst")})
            << QStringLiteral("Anleggsrapporten ble avvist av serveren og er ikke sendt: Jobben er låst");
        QTest::newRow("manual state, the report refused")
            << S::manualSyncText({true, false, 1, QStringLiteral("Jobben er låst")})
            << QStringLiteral("1 offline-endring synkronisert. Anleggsrapporten ble avvist av serveren og er ikke sendt: Jobben er låst");
        QTest::newRow("auto 1") << S::autoSyncText(1) << QStringLiteral("1 offline-endring ble synkronisert automatisk.");
        QTest::newRow("auto 2") << S::autoSyncText(2) << QStringLiteral("2 offline-endringer ble synkronisert automatisk.");
        QTest::newRow("question 1") << S::disableQuestion(1)
                                    << QStringLiteral("Dette vil fjerne lokale prosjektdata og 1 usynkede endring. "
                                                      "Synkroniser først hvis du vil beholde endringene.");
        QTest::newRow("question 2") << S::disableQuestion(2)
                                    << QStringLiteral("Dette vil fjerne lokale prosjektdata og 2 usynkede endringer. "
                                                      "Synkroniser først hvis du vil beholde endringene.");
        QTest::newRow("question none") << S::disableQuestion(0)
                                       << QStringLiteral("Dette vil fjerne lokale prosjektdata fra enheten og frigjøre plass. "
                                                         "Prosjektet vil deretter hente data fra server igjen.");
        QTest::newRow("time") << S::formatDateTime(DateTime::local(2025, 3, 5, 14, 7, 9))
                              << QStringLiteral("05.03.2025 14:07");
        QTest::newRow("no time") << S::formatDateTime(std::nullopt) << QString();
        QTest::newRow("download") << S::downloadedText(3) << QStringLiteral("Oppdraget er lagret offline med 3 ABRA-er.");
    }
    void countedTexts()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // ---- The section on a page ------------------------------------------------------------------

    // A job not held offline: nothing to sync, no chips, no timer; taking it offline stores the
    // pack, sets the shared flag and says how many ABRAs it holds.
    void takeJobOffline()
    {
        World w;
        PageHarness h;
        const Job job = w.job(1);
        OfflineHeaderStateBus::setOffline(job.id, false);
        OfflineControlSectionState *s = open(h, job);
        QVERIFY(s);
        QCOMPARE(h.text(QStringLiteral("offlineSectionTitle")), QStringLiteral("Offline-modus"));
        QCOMPARE(h.text(QStringLiteral("offlineSectionDescription")), QStringLiteral("Last ned dette oppdraget for lokal bruk uten dekning."));
        QVERIFY(!h.isShown(QStringLiteral("offlineChips"), false));
        QVERIFY(!h.isEnabled(QStringLiteral("offlineSyncButton"), false));
        QCOMPARE(h.text(QStringLiteral("offlinePrimaryButton")), QStringLiteral("Gjør tilgjengelig offline"));
        QVERIFY(!s->autoSyncTimerActive());
        QVERIFY(!s->resumeTimerActive());
        shot(h, QStringLiteral("offline-not-offline"));

        QSignalSpy snacks(s, &OfflineControlSectionState::snackBarShown);
        w.fx.server.setGlobalDelay(60); // a download that takes a moment
        h.click(QStringLiteral("offlinePrimaryButton"));
        QVERIFY(s->processing());
        QCOMPARE(h.text(QStringLiteral("offlinePrimaryButton")), QStringLiteral("Behandler..."));
        QVERIFY(!h.isEnabled(QStringLiteral("offlinePrimaryButton"), false));
        s->primaryAction(); // ignored while one runs
        shot(h, QStringLiteral("offline-processing"));
        w.fx.server.setGlobalDelay(0);
        QTRY_COMPARE(snacks.size(), 1);
        QCOMPARE(w.fx.server.requestsTo("GET", QStringLiteral("/abras")).size(), 1);
        const OfflineJobStatus stored = statusOf(job.id);
        QVERIFY(stored.isAvailable());
        QCOMPARE(snacks.at(0).at(0).toString(), OfflineControlSectionState::downloadedText(stored.cachedAbraCount()));
        QTRY_COMPARE(h.snackBarText(), snacks.at(0).at(0).toString());
        QVERIFY(OfflineHeaderStateBus::notifierFor(job.id)->value());
        QTRY_VERIFY(!s->processing());
        QCOMPARE(h.text(QStringLiteral("offlineSectionTitle")), QStringLiteral("Offline aktivert"));
        QCOMPARE(h.text(QStringLiteral("offlineSectionDescription")),
                 QString::number(stored.cachedAbraCount()) + QStringLiteral(" ABRA-er og rapportdata er lagret lokalt."));
        QVERIFY(h.isShown(QStringLiteral("offlineDownloadedChip"), false));
        QCOMPARE(h.find(QStringLiteral("offlineDownloadedChip"), false)->property("text").toString(),
                 QStringLiteral("Lastet ned ") + OfflineControlSectionState::formatDateTime(stored.downloadedAt()));
        QVERIFY(!h.isShown(QStringLiteral("offlinePendingLabel"), false));
        QVERIFY(h.isEnabled(QStringLiteral("offlineSyncButton"), false));
        QCOMPARE(h.text(QStringLiteral("offlinePrimaryButton")), QStringLiteral("Slå av offline"));
        QVERIFY(!s->autoSyncTimerActive()); // nothing pending
        shot(h, QStringLiteral("offline-available"));
    }

    // A failed download shows its text and leaves the job as it was: a server's refusal as it came,
    // a pack file that cannot be written as a Norwegian sentence naming it, the system's reason
    // only in parentheses.
    void downloadFails_data()
    {
        QTest::addColumn<bool>("serverRefuses");
        QTest::addColumn<QString>("shown");
        QTest::newRow("server error") << true << "^Serverfeil$";
        QTest::newRow("pack file not written") << false << "^Kunne ikke lagre filen job\\.json \\([^()]+\\)\\.$";
    }

    void downloadFails()
    {
        QFETCH(bool, serverRefuses);
        QFETCH(QString, shown);
        World w;
        PageHarness h;
        const Job job = w.job(1);
        OfflineControlSectionState *s = open(h, job);
        QVERIFY(s);
        if (serverRefuses)
            w.fx.server.script("GET", QStringLiteral("/jobs/1/state"), StandinResponse::detail(QStringLiteral("Serverfeil"), 500));
        else // a folder where the job's file is written before it goes into the pack
            QVERIFY(QDir(OfflineJobStore::jobFolderPath(job.id)).mkpath(QStringLiteral("job.json.part")));
        h.click(QStringLiteral("offlinePrimaryButton"));
        QTRY_VERIFY(!s->processing());
        const QString text = h.text(QStringLiteral("offlineSectionError"));
        QVERIFY2(QRegularExpression(shown).match(text).hasMatch(), qPrintable(text));
        QVERIFY(!s->available());
        QVERIFY(!statusOf(job.id).isAvailable());
        QVERIFY(!OfflineHeaderStateBus::notifierFor(job.id)->value());
    }

    // A manifest that cannot be read: the status line's error, and the job counts as not offline.
    void statusReadFails()
    {
        World w;
        PageHarness h;
        const Job job = w.job(2);
        takeOffline(job);
        OfflineHeaderStateBus::setOffline(job.id, true);
        QFile manifest(QDir(OfflineJobStore::jobFolderPath(job.id)).filePath(QStringLiteral("manifest.json")));
        QVERIFY(manifest.open(QIODevice::WriteOnly | QIODevice::Truncate));
        manifest.write("{");
        manifest.close();
        OfflineControlSectionState *s = open(h, job);
        QVERIFY(s);
        QCOMPARE(h.text(QStringLiteral("offlineSectionError")), OfflineControlSectionState::statusReadFailedText());
        QVERIFY(!OfflineHeaderStateBus::notifierFor(job.id)->value());
        QVERIFY(!s->autoSyncTimerActive());
    }

    // The pending line and the manual sync's answer, for each mix of pending parts.
    void manualSync_data()
    {
        QTest::addColumn<bool>("jobState");
        QTest::addColumn<bool>("siteReport");
        QTest::addColumn<QString>("pendingText");
        QTest::addColumn<QString>("snack");
        QTest::newRow("nothing") << false << false << QString() << OfflineControlSectionState::nothingPendingText();
        QTest::newRow("job state") << true << false << QStringLiteral("1 lokale endring venter på synkronisering.")
                                   << QStringLiteral("1 offline-endring synkronisert.");
        QTest::newRow("both") << true << true << QStringLiteral("2 lokale endringer venter på synkronisering.")
                              << QStringLiteral("2 offline-endringer synkronisert.");
    }
    void manualSync()
    {
        QFETCH(bool, jobState);
        QFETCH(bool, siteReport);
        QFETCH(QString, pendingText);
        QFETCH(QString, snack);
        World w;
        PageHarness h;
        const Job job = w.job(1);
        takeOffline(job);
        makePending(job.id, jobState, siteReport);
        OfflineControlSectionState *s = open(h, job);
        QVERIFY(s);
        QCOMPARE(h.isShown(QStringLiteral("offlinePendingLabel"), false), !pendingText.isEmpty());
        QCOMPARE(s->pendingText(), pendingText);
        QCOMPARE(s->autoSyncTimerActive(), jobState || siteReport);
        if (jobState && siteReport)
            shot(h, QStringLiteral("offline-pending"));

        QSignalSpy snacks(s, &OfflineControlSectionState::snackBarShown);
        h.click(QStringLiteral("offlineSyncButton"));
        QTRY_COMPARE(snacks.size(), 1);
        QCOMPARE(snacks.at(0).at(0).toString(), snack);
        QTRY_VERIFY(!s->syncing());
        QCOMPARE(w.statePuts(job.id).size(), jobState ? 1 : 0);
        QCOMPARE(w.reportPuts(job.id).size(), siteReport ? 1 : 0);
        QVERIFY(!h.isShown(QStringLiteral("offlinePendingLabel"), false));
        QVERIFY(h.isShown(QStringLiteral("offlineSyncedChip"), false));
        QVERIFY(!s->autoSyncTimerActive());
        QCOMPARE(statusOf(job.id).pendingJobStateSync(), false);
        QCOMPARE(h.text(QStringLiteral("offlineSectionError")), QString());
    }

    // While a sync runs its button says so and takes no second press.
    void syncButtonBusy()
    {
        World w;
        PageHarness h;
        const Job job = w.job(1);
        takeOffline(job);
        makePending(job.id, true, false);
        OfflineControlSectionState *s = open(h, job);
        QVERIFY(s);
        StandinResponse slow = StandinResponse::json(Json::object());
        slow.delayMs = 400;
        w.fx.server.script("PUT", QStringLiteral("/jobs/1/state"), slow);
        h.click(QStringLiteral("offlineSyncButton"));
        QTRY_COMPARE(h.text(QStringLiteral("offlineSyncButton")), QStringLiteral("Synkroniserer..."));
        QVERIFY(!h.isEnabled(QStringLiteral("offlineSyncButton"), false));
        QVERIFY(!s->autoSyncTimerActive());
        shot(h, QStringLiteral("offline-syncing"));
        s->syncNow();
        QTRY_VERIFY(!s->syncing());
        QCOMPARE(w.statePuts(job.id).size(), 1);
    }

    // Removal: asked first; the pack goes only after a sync that left nothing pending.
    void removal_data()
    {
        QTest::addColumn<bool>("pendingState");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("stateStatus");     // a scripted failure of the job state upload, 0: none
        QTest::addColumn<bool>("dropStateFile");  // pending, but the pack holds no job state to send
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("error");       // "" when removed
        QTest::newRow("nothing pending") << false << true << 0 << false << OfflineControlSectionState::disableQuestion(0)
                                         << QString();
        QTest::newRow("cancelled") << false << false << 0 << false << OfflineControlSectionState::disableQuestion(0)
                                   << QStringLiteral("<kept>");
        QTest::newRow("pending sent first") << true << true << 0 << false << OfflineControlSectionState::disableQuestion(1)
                                            << QString();
        QTest::newRow("pending, no coverage") << true << true << 503 << false
                                              << OfflineControlSectionState::disableQuestion(1) << QStringLiteral("Ikke nå");
        QTest::newRow("pending that cannot be sent") << true << true << 0 << true
                                                     << OfflineControlSectionState::disableQuestion(1)
                                                     << OfflineControlSectionState::removalRefusedText();
    }
    void removal()
    {
        QFETCH(bool, pendingState);
        QFETCH(bool, confirm);
        QFETCH(int, stateStatus);
        QFETCH(bool, dropStateFile);
        QFETCH(QString, question);
        QFETCH(QString, error);
        World w;
        PageHarness h;
        const Job job = w.job(1);
        takeOffline(job);
        if (pendingState)
            makePending(job.id, true, false);
        if (dropStateFile)
            QVERIFY(QFile::remove(QDir(OfflineJobStore::jobFolderPath(job.id)).filePath(QStringLiteral("job_state.json"))));
        if (stateStatus)
            w.fx.server.script("PUT", QStringLiteral("/jobs/1/state"), StandinResponse::detail(QStringLiteral("Ikke nå"), stateStatus));
        OfflineControlSectionState *s = open(h, job);
        QVERIFY(s);
        QVERIFY(OfflineHeaderStateBus::notifierFor(job.id)->value());
        QSignalSpy snacks(s, &OfflineControlSectionState::snackBarShown);
        QSignalSpy questions(s, &OfflineControlSectionState::confirmRequested);

        h.click(QStringLiteral("offlinePrimaryButton"));
        QTRY_VERIFY(h.isShown(QStringLiteral("confirmDialogConfirm"), false));
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions.at(0).at(1).toString(), QStringLiteral("Slå av offline-modus?"));
        QCOMPARE(questions.at(0).at(2).toString(), question);
        QCOMPARE(questions.at(0).at(3).toBool(), pendingState); // red only when edits would be lost
        QCOMPARE(h.text(QStringLiteral("confirmDialogConfirm")), QStringLiteral("Slå av offline"));
        if (pendingState)
            shot(h, QStringLiteral("offline-remove-question-pending"));
        h.click(confirm ? QStringLiteral("confirmDialogConfirm") : QStringLiteral("confirmDialogCancel"));
        QTRY_VERIFY(!h.isShown(QStringLiteral("confirmDialogConfirm"), false));
        QTRY_VERIFY(!s->processing());
        QTest::qWait(50);

        const bool removed = error.isEmpty();
        QCOMPARE(statusOf(job.id).isAvailable(), !removed);
        QCOMPARE(OfflineHeaderStateBus::notifierFor(job.id)->value(), !removed);
        QCOMPARE(s->available(), !removed);
        if (removed) {
            QCOMPARE(snacks.size(), 1);
            QCOMPARE(snacks.at(0).at(0).toString(), OfflineControlSectionState::removedText());
            QVERIFY(!QFile::exists(QDir(OfflineJobStore::jobFolderPath(job.id)).filePath(QStringLiteral("job.json"))));
            QCOMPARE(h.text(QStringLiteral("offlineSectionTitle")), QStringLiteral("Offline-modus"));
        } else {
            QVERIFY(snacks.isEmpty());
            QCOMPARE(h.text(QStringLiteral("offlineSectionError")), error == QLatin1String("<kept>") ? QString() : error);
            QVERIFY(QFile::exists(QDir(OfflineJobStore::jobFolderPath(job.id)).filePath(QStringLiteral("job.json"))));
            if (pendingState)
                QVERIFY(statusOf(job.id).pendingJobStateSync());
            if (dropStateFile)
                shot(h, QStringLiteral("offline-removal-refused"));
        }
    }

    // A sync refused for lack of authentication: the re-login dialog, pre-filled, then one more try.
    void reloginOnManualSync_data()
    {
        QTest::addColumn<QString>("outcome"); // "success", "cancel", "wrong password then cancel", "dismiss"
        QTest::newRow("success") << QStringLiteral("success");
        QTest::newRow("cancel") << QStringLiteral("cancel");
        QTest::newRow("wrong password") << QStringLiteral("wrong password");
        QTest::newRow("tap outside") << QStringLiteral("dismiss");
        QTest::newRow("tap outside while signing in") << QStringLiteral("dismiss while signing in");
    }
    void reloginOnManualSync()
    {
        QFETCH(QString, outcome);
        World w;
        PageHarness h;
        const Job job = w.job(1);
        takeOffline(job);
        makePending(job.id, true, false);
        // Opened from the sign-in page's offline list: no token, no user, no password.
        AuthSession::setToken(std::nullopt);
        AuthSession::setCurrentUser(std::nullopt);
        AuthSession::setPassword(std::nullopt);
        await(LoginPreferences::save(QStringLiteral("ola@rezed.no"), QString(), true, QString()));
        OfflineControlSectionState *s = open(h, job);
        QVERIFY(s);
        QSignalSpy snacks(s, &OfflineControlSectionState::snackBarShown);

        h.click(QStringLiteral("offlineSyncButton"));
        QTRY_VERIFY(loginDialog(h));
        QCOMPARE(w.statePuts(job.id).size(), 1); // refused
        // Remembered e-mail; the session's address since none is remembered; no password anywhere.
        QCOMPARE(h.text(QStringLiteral("reloginServerField")), w.fx.server.baseUrl());
        QCOMPARE(h.text(QStringLiteral("reloginEmailField")), QStringLiteral("ola@rezed.no"));
        QCOMPARE(h.text(QStringLiteral("reloginPasswordField")), QString());
        QCOMPARE(h.find(QStringLiteral("reloginPasswordField"), false)->property("echoMode").toInt(), 2 /* TextInput.Password */);
        shot(h, QStringLiteral("relogin-dialog"));

        if (outcome == QLatin1String("success")) {
            h.typeInto(QStringLiteral("reloginPasswordField"), QStringLiteral("demo123"));
            h.click(QStringLiteral("reloginSubmitButton"));
            QTRY_COMPARE(snacks.size(), 1);
            QCOMPARE(snacks.at(0).at(0).toString(), QStringLiteral("1 offline-endring synkronisert."));
            QVERIFY(AuthSession::isAuthenticated());
            QCOMPARE(AuthSession::currentUser()->id, 1);
            QCOMPARE(w.statePuts(job.id).size(), 2);
            QVERIFY(w.statePuts(job.id).last().header("Authorization"));
            QVERIFY(!statusOf(job.id).pendingJobStateSync());
            // Nothing remembered by the dialog.
            QVERIFY(!w.credentials->entries.contains(LoginPreferences::kPasswordEntry));
            QTRY_VERIFY(!loginDialog(h));
            QCOMPARE(h.text(QStringLiteral("offlineSectionError")), QString());
            return;
        }
        if (outcome == QLatin1String("wrong password")) {
            h.typeInto(QStringLiteral("reloginPasswordField"), QStringLiteral("feil"));
            QTest::keyClick(h.window(), Qt::Key_Return); // Enter signs in
            QTRY_COMPARE(h.text(QStringLiteral("reloginError")), QStringLiteral("Feil e-post eller passord."));
            QVERIFY(h.isEnabled(QStringLiteral("reloginSubmitButton"), false));
            QCOMPARE(h.text(QStringLiteral("reloginPasswordField")), QStringLiteral("feil"));
            shot(h, QStringLiteral("relogin-dialog-error"));
            h.click(QStringLiteral("reloginCancelButton"));
        } else if (outcome == QLatin1String("cancel")) {
            h.click(QStringLiteral("reloginCancelButton"));
        } else if (outcome == QLatin1String("dismiss while signing in")) {
            // The sign-in's answer is kept back until the dialog is gone, however slow the machine;
            // the sign-in still ends and fills the session.
            h.typeInto(QStringLiteral("reloginPasswordField"), QStringLiteral("demo123"));
            w.fx.server.holdAnswersTo("POST", QStringLiteral("/auth/login"));
            h.click(QStringLiteral("reloginSubmitButton"));
            QTRY_COMPARE(h.text(QStringLiteral("reloginSubmitButton")), QStringLiteral("Logger inn..."));
            QVERIFY(!h.isEnabled(QStringLiteral("reloginCancelButton"), false));
            QTRY_COMPARE(w.fx.server.heldCount(), 1);
            h.tapAt(QPointF(5, 5));
            QTRY_VERIFY(!s->syncing());
            QVERIFY(!AuthSession::isAuthenticated());
            w.fx.server.holdAnswers(false);
            QTRY_VERIFY(AuthSession::isAuthenticated());
        } else {
            h.tapAt(QPointF(5, 5));
        }
        QTRY_VERIFY(!s->syncing());
        QCOMPARE(h.text(QStringLiteral("offlineSectionError")), OfflineControlSectionState::loginRequiredText());
        QVERIFY(snacks.isEmpty());
        QCOMPARE(w.statePuts(job.id).size(), 1);
        QVERIFY(statusOf(job.id).pendingJobStateSync());
        QTRY_VERIFY(!loginDialog(h));
        if (outcome == QLatin1String("cancel"))
            shot(h, QStringLiteral("offline-login-required"));
    }

    // The retry after a successful sign-in that fails again is reported as it is, without a second
    // prompt; the removal asks for a sign-in the same way.
    void reloginRetryFailsAndRemoval()
    {
        World w;
        PageHarness h;
        const Job job = w.job(1);
        takeOffline(job);
        makePending(job.id, true, false);
        AuthSession::setToken(std::nullopt);
        OfflineControlSectionState *s = open(h, job);
        QVERIFY(s);
        QSignalSpy logins(s, &OfflineControlSectionState::loginRequested);
        h.click(QStringLiteral("offlinePrimaryButton"));
        QTRY_VERIFY(h.isShown(QStringLiteral("confirmDialogConfirm"), false));
        h.click(QStringLiteral("confirmDialogConfirm"));
        QTRY_VERIFY(loginDialog(h));
        // The server refuses the retry too (an expired account, say).
        w.fx.server.script("PUT", QStringLiteral("/jobs/1/state"), StandinResponse::detail(QStringLiteral("Unauthorized"), 401));
        QCOMPARE(h.text(QStringLiteral("reloginEmailField")), QStringLiteral("ola@rezed.no")); // the session's user
        h.typeInto(QStringLiteral("reloginPasswordField"), QStringLiteral("demo123"));
        h.click(QStringLiteral("reloginSubmitButton"));
        QTRY_VERIFY(!s->processing());
        QCOMPARE(logins.size(), 1);
        QCOMPARE(h.text(QStringLiteral("offlineSectionError")), QStringLiteral("Unauthorized"));
        QVERIFY(statusOf(job.id).isAvailable());
        QCOMPARE(w.statePuts(job.id).size(), 2);
    }

    // The dialog's own checks and what its sign-in sends.
    void loginDialogSubmit_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("sent");
        const QString server = QStringLiteral("<server>");
        QTest::newRow("no address") << QStringLiteral(" // ") << QStringLiteral("ola@rezed.no") << QStringLiteral("demo123")
                                    << OfflineLoginDialogState::missingFieldsText() << false;
        QTest::newRow("no e-mail") << server << QStringLiteral("  ") << QStringLiteral("demo123")
                                   << OfflineLoginDialogState::missingFieldsText() << false;
        QTest::newRow("no password") << server << QStringLiteral("ola@rezed.no") << QString()
                                     << OfflineLoginDialogState::missingFieldsText() << false;
        QTest::newRow("capital scheme") << QStringLiteral("HTTP://127.0.0.1:1") << QStringLiteral("ola@rezed.no")
                                        << QStringLiteral("demo123") << ApiConfig::badSchemeText() << false;
        QTest::newRow("no scheme") << QStringLiteral("127.0.0.1:1") << QStringLiteral("ola@rezed.no")
                                   << QStringLiteral("demo123") << ApiConfig::badSchemeText() << false;
        QTest::newRow("blanks and slash around the address") << QStringLiteral("  <server>/  ") << QStringLiteral(" ola@rezed.no ")
                                                             << QStringLiteral("demo123") << QString() << true;
        QTest::newRow("password kept as typed") << server << QStringLiteral("ola@rezed.no") << QStringLiteral(" demo123 ")
                                                << QStringLiteral("Feil e-post eller passord.") << true;
    }
    void loginDialogSubmit()
    {
        QFETCH(QString, address);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, error);
        QFETCH(bool, sent);
        World w;
        AuthSession::setToken(std::nullopt);
        OfflineLoginDialogState state;
        QSignalSpy succeeded(&state, &OfflineLoginDialogState::succeeded);
        state.setServerUrl(QString(address).replace(QStringLiteral("<server>"), w.fx.server.baseUrl()));
        state.setEmail(email);
        state.setPassword(password);
        await(state.runSubmit());
        QCOMPARE(state.error(), error);
        const auto posts = w.fx.server.requestsTo("POST", QStringLiteral("/auth/login"));
        QCOMPARE(posts.size(), sent ? 1 : 0);
        QCOMPARE(succeeded.size(), sent && error.isEmpty() ? 1 : 0);
        QCOMPARE(state.submitting(), succeeded.size() == 1);
        if (!sent)
            return;
        QCOMPARE(posts.at(0).body, text::formBody({{QStringLiteral("username"), QStringLiteral("ola@rezed.no")},
                                                   {QStringLiteral("password"), password}}));
        QCOMPARE(AuthSession::baseUrl(), std::optional(w.fx.server.baseUrl()));
        QCOMPARE(AuthSession::isAuthenticated(), error.isEmpty());
        // The sign-in remembers nothing.
        QVERIFY(!QFile::exists(LoginPreferences::filePath()));
        QVERIFY(w.credentials->entries.isEmpty());
    }

    // A token only ever goes to the address that issued it: a sign-in to another address drops it
    // before anything is sent, whether that sign-in works or not; the same address keeps it.
    void tokenStaysWithItsAddress_data()
    {
        QTest::addColumn<bool>("otherAddress");
        QTest::addColumn<bool>("tokenKept");
        QTest::newRow("other address, unreachable") << true << false;
        QTest::newRow("same address, wrong password") << false << true;
    }
    void tokenStaysWithItsAddress()
    {
        QFETCH(bool, otherAddress);
        QFETCH(bool, tokenKept);
        World w;
        const std::optional<QString> token = AuthSession::token();
        QVERIFY(token);
        OfflineLoginDialogState state;
        state.setServerUrl(otherAddress ? StandinServer::unusedBaseUrl() : w.fx.server.baseUrl() + QStringLiteral("/"));
        state.setEmail(QStringLiteral("ola@rezed.no"));
        state.setPassword(QStringLiteral("feil"));
        await(state.runSubmit());
        QVERIFY(!state.error().isEmpty());
        QVERIFY(!state.submitting());
        QCOMPARE(AuthSession::token() == token, tokenKept);
        if (!tokenKept)
            QVERIFY(!AuthSession::token());
    }

    // ---- Automatic syncs ------------------------------------------------------------------------

    // Back in the foreground: one silent sync 2 s later, armed afresh at every return; with nothing
    // pending it only reads the status.
    void resumeSync()
    {
        World w;
        PageHarness h;
        const Job job = w.job(1);
        takeOffline(job);
        durations::setScale(0.25); // 2 s become 500 ms, 12 s 3 s
        OfflineControlSectionState *s = open(h, job);
        QVERIFY(s);
        QSignalSpy snacks(s, &OfflineControlSectionState::snackBarShown);

        // Nothing pending: the resume timer runs, the periodic one never.
        s->didChangeAppLifecycleState(Qt::ApplicationInactive);
        s->didChangeAppLifecycleState(Qt::ApplicationActive);
        QVERIFY(s->resumeTimerActive());
        QVERIFY(!s->autoSyncTimerActive());
        QTRY_VERIFY(!s->resumeTimerActive());
        QTest::qWait(50);
        QVERIFY(!s->autoSyncTimerActive());
        QVERIFY(snacks.isEmpty());
        QVERIFY(w.statePuts(job.id).isEmpty());

        // Edits saved elsewhere; the program goes away and comes back twice in quick succession.
        makePending(job.id, true, true);
        s->didChangeAppLifecycleState(Qt::ApplicationInactive);
        s->didChangeAppLifecycleState(Qt::ApplicationActive);
        QTest::qWait(20);
        s->didChangeAppLifecycleState(Qt::ApplicationHidden);
        QVERIFY(!s->autoSyncTimerActive());
        QElapsedTimer sinceLastReturn;
        s->didChangeAppLifecycleState(Qt::ApplicationActive);
        sinceLastReturn.start();
        QVERIFY(spinUntil([&] { return !w.statePuts(job.id).isEmpty(); }));
        const qint64 elapsed = sinceLastReturn.elapsed();
        QVERIFY2(elapsed >= 500, qPrintable(QString::number(elapsed)));
        QTRY_COMPARE(snacks.size(), 1);
        QCOMPARE(snacks.at(0).at(0).toString(), OfflineControlSectionState::autoSyncText(2));
        QCOMPARE(w.statePuts(job.id).size(), 1);
        QCOMPARE(w.reportPuts(job.id).size(), 1);
        QTRY_VERIFY(!s->autoSyncing());
        QVERIFY(!s->autoSyncTimerActive());
        QCOMPARE(s->pendingText(), QString());
    }

    // Every 12 s while edits are pending and the program is in the foreground; the running timer
    // is never restarted; leaving the foreground stops it; the silent sync never asks to sign in
    // and never shows an error.
    void periodicSync()
    {
        World w;
        PageHarness h;
        const Job job = w.job(1);
        takeOffline(job);
        makePending(job.id, true, false);
        AuthSession::setToken(std::nullopt); // every attempt is refused
        durations::setScale(0.05);            // 12 s become 600 ms
        OfflineControlSectionState *s = open(h, job);
        QVERIFY(s);
        QSignalSpy logins(s, &OfflineControlSectionState::loginRequested);
        QSignalSpy snacks(s, &OfflineControlSectionState::snackBarShown);
        QVERIFY(s->isResumed());
        // On a slow machine the first tick may already have come: its attempt pauses the timer.
        QVERIFY(s->autoSyncTimerActive() || s->autoSyncing());

        // Asked to refresh again and again, the running timer keeps its place and ticks.
        QElapsedTimer clock;
        clock.start();
        QVERIFY(spinUntil([&] {
            s->refreshAutoSyncLoop();
            return !w.statePuts(job.id).isEmpty();
        }));
        QVERIFY(clock.elapsed() < 3000);
        // Refused attempts: no prompt, no error; the timer goes on for the next one.
        QTRY_COMPARE(w.statePuts(job.id).size(), 3);
        QCOMPARE(logins.size(), 0);
        QVERIFY(snacks.isEmpty());
        QCOMPARE(s->error(), QString());
        QVERIFY(statusOf(job.id).pendingJobStateSync());
        QVERIFY(s->autoSyncTimerActive() || s->autoSyncing());

        // In the background no timer runs and nothing is sent.
        QTRY_VERIFY(!s->autoSyncing());
        s->didChangeAppLifecycleState(Qt::ApplicationSuspended);
        QVERIFY(!s->autoSyncTimerActive());
        QVERIFY(!s->resumeTimerActive());
        const qsizetype sent = w.statePuts(job.id).size();
        QTest::qWait(400);
        QCOMPARE(w.statePuts(job.id).size(), sent);

        // Signed in again elsewhere: back in the foreground the next attempt goes through.
        w.fx.signIn(1);
        s->didChangeAppLifecycleState(Qt::ApplicationActive);
        QVERIFY(s->autoSyncTimerActive());
        QTRY_COMPARE(snacks.size(), 1);
        QCOMPARE(snacks.at(0).at(0).toString(), OfflineControlSectionState::autoSyncText(1));
        QTRY_VERIFY(!s->autoSyncTimerActive());
        QVERIFY(!statusOf(job.id).pendingJobStateSync());
        QCOMPARE(logins.size(), 0);
    }

    // Closing the page while a sync runs: the store finishes it, nothing more happens on screen,
    // and no timer of the closed section fires.
    void closedWhileSyncing()
    {
        World w;
        PageHarness h;
        const Job job = w.job(1);
        takeOffline(job);
        makePending(job.id, true, false);
        OfflineControlSectionState *s = open(h, job);
        QVERIFY(s);
        QPointer<OfflineControlSectionState> guard(s);
        StandinResponse slow = StandinResponse::json(Json{{"sja_description", "fra server"}});
        slow.held = true; // kept back until the page is gone, however slow the machine
        w.fx.server.script("PUT", QStringLiteral("/jobs/1/state"), slow);
        h.click(QStringLiteral("offlineSyncButton"));
        QVERIFY(s->syncing());
        QTRY_COMPARE(w.fx.server.heldCount(), 1);
        h.navigator()->pop();
        QTRY_VERIFY(!guard);
        w.fx.server.releaseHeld();
        QTRY_VERIFY(!statusOf(job.id).pendingJobStateSync());
        QTest::qWait(300);
        QCOMPARE(h.snackBarText(), QString());
        QCOMPARE(w.statePuts(job.id).size(), 1);
    }

    // The risk analysis keeps saving into the pack while the section's silent syncs run (the user
    // switches back to the program now and then): an edit saved while a sync is under way stays
    // pending and goes with a later sync, so the server ends with the last edit and nothing is
    // marked as sent that was not.
    void editsDuringAutomaticSyncs()
    {
        World w;
        PageHarness h;
        const Job job = w.job(1);
        takeOffline(job);
        editJobState(job.id, QStringLiteral("edit 0"));
        durations::setScale(0.005); // 2 s become 10 ms, 12 s 60 ms
        OfflineControlSectionState *s = open(h, job);
        QVERIFY(s);
        w.fx.server.setGlobalDelay(3); // each upload takes a moment, so saves land during it
        QRandomGenerator random(13);
        constexpr int kEdits = 60;
        for (int i = 1; i <= kEdits; ++i) {
            editJobState(job.id, QStringLiteral("edit %1").arg(i));
            if (i % 3 == 0)
                s->didChangeAppLifecycleState(Qt::ApplicationActive);
            QTest::qWait(int(random.bounded(1, 9)));
        }
        const QString last = QStringLiteral("edit %1").arg(kEdits);
        // Whatever is still pending goes with the next return to the foreground.
        s->didChangeAppLifecycleState(Qt::ApplicationActive);
        QTRY_VERIFY_WITH_TIMEOUT(!statusOf(job.id).pendingJobStateSync() && !s->autoSyncing() && !s->resumeTimerActive(),
                                 10000);
        const auto puts = w.statePuts(job.id);
        QVERIFY2(puts.size() >= 5, qPrintable(QString::number(puts.size()))); // syncs ran between the saves
        QCOMPARE(QString::fromStdString(puts.last().json().value("sja_description", std::string())), last);
        const std::optional<JobStateModel> local = await(OfflineJobStore().readCachedJobState(job.id));
        QVERIFY(local);
        QCOMPARE(local->sjaDescription(), last);
        QVERIFY(!s->autoSyncTimerActive());
        QCOMPARE(s->error(), QString());
    }

    // The automatic sync's upload of S1 is slow; S2 is saved into the pack and the user taps
    // "Synkroniser nå" or "Slå av offline". Against a server that takes a state when it answers
    // it (the first upload held, so that one sent beside it would land first and S1 over it):
    // the second push waits for the first and sends S2 after it, so the server ends with S2, and
    // a removal deletes the pack only once S2 is there.
    void onePushOfAJobAtATime_data()
    {
        QTest::addColumn<bool>("removal");
        QTest::newRow("Synkroniser nå") << false;
        QTest::newRow("Slå av offline") << true;
    }
    void onePushOfAJobAtATime()
    {
        QFETCH(bool, removal);
        World w;
        PageHarness h;
        const Job job = w.job(1);
        takeOffline(job);
        editJobState(job.id, QStringLiteral("S1"));
        QList<Json> arrived;
        bool firstAnswered = false;
        bool overlapped = false;
        w.fx.server.route("PUT", "/jobs/1/state", [&](StandinServer &server, const RecordedRequest &request, const auto &) {
            const Json state = request.json();
            overlapped = overlapped || (!arrived.isEmpty() && !firstAnswered);
            arrived.append(state);
            StandinResponse answer = StandinResponse::json(state);
            if (arrived.size() == 1)
                answer.held = true;
            else
                server.data()["job_states"]["1"] = state;
            return answer;
        });
        durations::setScale(0.25); // the 2 s after a return to the foreground become 500 ms
        OfflineControlSectionState *s = open(h, job);
        QVERIFY(s);
        s->didChangeAppLifecycleState(Qt::ApplicationInactive);
        s->didChangeAppLifecycleState(Qt::ApplicationActive);
        QTRY_COMPARE(w.fx.server.heldCount(), 1);
        QVERIFY(s->autoSyncing());
        editJobState(job.id, QStringLiteral("S2"));
        if (removal) {
            h.click(QStringLiteral("offlinePrimaryButton"));
            QTRY_VERIFY(h.isShown(QStringLiteral("confirmDialogConfirm"), false));
            h.click(QStringLiteral("confirmDialogConfirm"));
        } else {
            h.click(QStringLiteral("offlineSyncButton"));
        }
        // The second push has gone out beside the first, or waits for it.
        QTRY_VERIFY(arrived.size() == 2 || offline::testing::pushesWaiting(job.id) == 1);
        // S1 lands now, when it is answered.
        w.fx.server.data()["job_states"]["1"] = arrived.first();
        firstAnswered = true;
        w.fx.server.releaseHeld();
        QTRY_VERIFY(!s->autoSyncing() && !s->syncing() && !s->processing());

        QVERIFY(!overlapped);
        QCOMPARE(arrived.size(), 2);
        QCOMPARE(descriptionIn(arrived.at(0)), QStringLiteral("S1"));
        QCOMPARE(descriptionIn(arrived.at(1)), QStringLiteral("S2"));
        QCOMPARE(descriptionIn(w.fx.server.data()["job_states"]["1"]), QStringLiteral("S2"));
        for (const RecordedRequest &put : w.statePuts(job.id))
            QCOMPARE(put.header("Authorization").value_or(QByteArray()), "Bearer " + AuthSession::token()->toUtf8());
        QCOMPARE(s->error(), QString());
        if (removal) {
            QVERIFY(!statusOf(job.id).isAvailable());
        } else {
            QVERIFY(!statusOf(job.id).pendingJobStateSync());
            QCOMPARE(await(OfflineJobStore().readCachedJobState(job.id))->sjaDescription(), QStringLiteral("S2"));
        }
    }

    // "Slå av offline": its sync leaves nothing pending, but an edit is saved into the pack right
    // after it (queued for the pack's lock while the sync wrote its last file). The removal looks
    // again under the lock, refuses with its failure text and keeps the edit, which the next sync
    // sends.
    void removalLooksAgainUnderTheLock()
    {
        World w;
        PageHarness h;
        const Job job = w.job(1);
        takeOffline(job);
        editJobState(job.id, QStringLiteral("S1"));
        JobStateModel::Changes changes;
        changes.sjaDescription = QStringLiteral("S2");
        const JobStateModel newer = await(OfflineJobStore().readCachedJobState(job.id))->copyWith(changes);
        OfflineControlSectionState *s = open(h, job);
        QVERIFY(s);
        w.fx.server.holdAnswersTo("PUT", QStringLiteral("/jobs/1/state"));
        h.click(QStringLiteral("offlinePrimaryButton"));
        QTRY_VERIFY(h.isShown(QStringLiteral("confirmDialogConfirm"), false));
        h.click(QStringLiteral("confirmDialogConfirm"));
        QTRY_COMPARE(w.fx.server.heldCount(), 1);
        // The sync's last write, its manifest without the flag: the edit waits for the lock.
        bool saved = false;
        offline::testing::setBeforeCommitHook([&](const QString &path) {
            if (!saved && path.endsWith(QLatin1String("manifest.json"))) {
                saved = true;
                saveIntoPack(job.id, newer);
            }
        });
        w.fx.server.holdAnswers(false);
        QTRY_VERIFY(!s->processing());
        QVERIFY(saved);
        QCOMPARE(s->error(), OfflineControlSectionState::removalRefusedText());
        QCOMPARE(h.text(QStringLiteral("offlineSectionError")), OfflineControlSectionState::removalRefusedText());
        QVERIFY(statusOf(job.id).pendingJobStateSync());
        QCOMPARE(await(OfflineJobStore().readCachedJobState(job.id))->sjaDescription(), QStringLiteral("S2"));
        QCOMPARE(s->pendingText(), OfflineControlSectionState::pendingLine(1));
        QCOMPARE(descriptionIn(w.fx.server.data()["job_states"]["1"]), QStringLiteral("S1"));

        h.click(QStringLiteral("offlineSyncButton"));
        QTRY_VERIFY(!s->syncing());
        QCOMPARE(w.statePuts(job.id).size(), 2);
        QCOMPARE(descriptionIn(w.fx.server.data()["job_states"]["1"]), QStringLiteral("S2"));
        QVERIFY(!statusOf(job.id).pendingJobStateSync());
    }

    // The pack's pending site report is refused by the server (the job was locked meanwhile): the
    // sync sends the job state and tells the refusal; no later push sends the report again, a
    // "Synkroniser nå" with only that report left tells the refusal again, and the user drops that
    // report (the pack takes the server's; an empty one when the server knows none) or removes the
    // pack.
    void refusedPendingReport_data()
    {
        QTest::addColumn<bool>("dropReport"); // else the pack is removed
        QTest::addColumn<bool>("leaveWhileDropping"); // the server's copy then cannot be read
        QTest::addColumn<bool>("serverHasNone"); // the job never had a report: the server answers 404
        QTest::newRow("drop the report") << true << false << false;
        QTest::newRow("drop the report of a job that never had one") << true << false << true;
        QTest::newRow("drop the report, page left, the server's copy unreadable") << true << true << false;
        QTest::newRow("remove the job") << false << false << false;
    }
    void refusedPendingReport()
    {
        QFETCH(bool, dropReport);
        QFETCH(bool, leaveWhileDropping);
        QFETCH(bool, serverHasNone);
        World w;
        const Job job = w.job(1);
        takeOffline(job);
        makePending(job.id, true, true);
        const Json onServer = w.fx.server.data()["site_reports"]["1"];
        w.fx.server.script("PUT", QStringLiteral("/jobs/1/site-report"),
                           StandinResponse::detail(QStringLiteral("Jobben er låst"), 403), -1);
        PageHarness h;
        OfflineControlSectionState *s = open(h, job);
        QVERIFY(s);
        h.click(QStringLiteral("offlineSyncButton"));
        QTRY_VERIFY(!s->syncing());
        QCOMPARE(w.statePuts(job.id).size(), 1);
        QCOMPARE(w.reportPuts(job.id).size(), 1);
        const QString refused = QStringLiteral("Anleggsrapporten ble avvist av serveren og er ikke sendt: Jobben er låst");
        QTRY_COMPARE(h.text(QStringLiteral("offlineReportRefused")), refused);
        QTRY_COMPARE(h.snackBarText(), QStringLiteral("1 offline-endring synkronisert. ") + refused);
        h.dismissSnackBar();
        QVERIFY(h.isShown(QStringLiteral("offlineDropRefusedReport")));
        QVERIFY(!statusOf(job.id).pendingJobStateSync());
        QVERIFY(statusOf(job.id).pendingSiteReportSync());
        const QString refusalFile = QDir(OfflineJobStore::jobFolderPath(job.id)).filePath(QStringLiteral("site_report_refused.json"));
        QVERIFY(QFile::exists(refusalFile));
        // Nothing left that a push could send: no timer, and a push sends nothing.
        QVERIFY(!s->autoSyncTimerActive());
        await(s->handleResumeRecovery());
        h.click(QStringLiteral("offlineSyncButton"));
        QTRY_VERIFY(!s->syncing());
        QTRY_COMPARE(h.snackBarText(), refused);
        QCOMPARE(h.text(QStringLiteral("offlineReportRefused")), refused);
        QCOMPARE(w.reportPuts(job.id).size(), 1);
        QCOMPARE(w.statePuts(job.id).size(), 1);
        if (serverHasNone)
            w.fx.server.script("GET", QStringLiteral("/jobs/1/site-report"),
                               StandinResponse::detail(QStringLiteral("Ikke funnet"), 404), -1);

        if (dropReport && leaveWhileDropping) {
            // The action ends after its page and tells its failure on the page current then.
            StandinResponse unreadable = StandinResponse::detail(QStringLiteral("Ikke nå"), 503);
            unreadable.held = true;
            w.fx.server.script("GET", QStringLiteral("/jobs/1/site-report"), unreadable);
            h.click(QStringLiteral("offlineDropRefusedReport"));
            QTRY_COMPARE(w.fx.server.heldCount(), 1);
            const QPointer<OfflineControlSectionState> section(s);
            h.navigator()->pop();
            QTRY_VERIFY(!section);
            w.fx.server.releaseHeld();
            QTRY_COMPARE(h.snackBarText(), QStringLiteral("Ikke nå"));
            QTRY_COMPARE(PendingSaves::instance().count(), 0);
            QVERIFY(statusOf(job.id).pendingSiteReportSync());
            QVERIFY(QFile::exists(refusalFile));
        } else if (dropReport) {
            h.click(QStringLiteral("offlineDropRefusedReport"));
            QTRY_VERIFY(!s->processing());
            QTRY_VERIFY(!h.isShown(QStringLiteral("offlineReportRefused")));
            QVERIFY(s->available());
            QVERIFY(!statusOf(job.id).pendingSiteReportSync());
            QVERIFY(await(OfflineJobStore().readCachedSiteReport(job.id)) == (serverHasNone ? Json::object() : onServer));
            QVERIFY(!QFile::exists(refusalFile));
            QCOMPARE(s->pendingText(), QString());
        } else {
            h.click(QStringLiteral("offlinePrimaryButton"));
            QTRY_VERIFY(h.isShown(QStringLiteral("confirmDialogConfirm"), false));
            h.click(QStringLiteral("confirmDialogConfirm"));
            QTRY_VERIFY(!s->processing());
            QCOMPARE(s->error(), QString());
            QVERIFY(!statusOf(job.id).isAvailable());
            QVERIFY(!QFile::exists(refusalFile));
        }
        QCOMPARE(w.reportPuts(job.id).size(), 1);
        QVERIFY(w.fx.server.data()["site_reports"]["1"] == onServer);
    }

    // The site report page saves on a poor link; its upload stalls; the user takes the job
    // offline; the save then fails. Kept, it is sent again through the same path: compared with
    // the pack's copy, which it was made on, it goes into the pack as pending; the next sync sends
    // it, and only then does the removal delete the pack.
    void siteReportSaveFailingAfterGoingOffline()
    {
        World w;
        PageHarness h;
        const Job job = w.job(1);
        StandinResponse stalled = StandinResponse::detail(QStringLiteral("Ikke nå"), 503);
        stalled.held = true;
        w.fx.server.script("PUT", QStringLiteral("/jobs/1/site-report"), stalled, JobStateApi::kSaveAttempts);
        const Json report{{"work_description", "Skrevet på dårlig dekning"}};
        auto ended = std::make_shared<std::optional<bool>>();
        saveSiteReport(job.id, report, ended);
        QTRY_COMPARE(w.fx.server.heldCount(), 1);

        OfflineControlSectionState *s = open(h, job);
        QVERIFY(s);
        h.click(QStringLiteral("offlinePrimaryButton"));
        QTRY_VERIFY(s->available() && !s->processing());
        // Every attempt refused.
        QTRY_VERIFY((w.fx.server.releaseHeld(), ended->has_value()));
        QVERIFY(!ended->value());

        QTRY_VERIFY(statusOf(job.id).pendingSiteReportSync());
        QVERIFY(await(OfflineJobStore().readCachedSiteReport(job.id)) == report);
        QVERIFY(await(JobStateApi().fetchSiteReport(job.id)) == report);

        h.click(QStringLiteral("offlinePrimaryButton"));
        QTRY_VERIFY(h.isShown(QStringLiteral("confirmDialogConfirm"), false));
        h.click(QStringLiteral("confirmDialogConfirm"));
        QTRY_VERIFY(!s->processing());
        QVERIFY(!statusOf(job.id).isAvailable());
        QCOMPARE(w.reportPuts(job.id).size(), JobStateApi::kSaveAttempts + 1);
        QCOMPARE(w.reportPuts(job.id).last().json().value("work_description", std::string()),
                 std::string("Skrevet på dårlig dekning"));
        QCOMPARE(w.fx.server.data()["site_reports"]["1"].value("work_description", std::string()),
                 std::string("Skrevet på dårlig dekning"));
    }

    // As above, but the server refuses the save (the job was locked): the report stays kept for the
    // account with the refusal, for the site report page to tell; it never goes into the pack as
    // pending, and no push sends it.
    void siteReportRefusedAfterGoingOffline()
    {
        World w;
        PageHarness h;
        const Job job = w.job(1);
        StandinResponse refused = StandinResponse::detail(QStringLiteral("Jobben er låst"), 403);
        refused.held = true;
        w.fx.server.script("PUT", QStringLiteral("/jobs/1/site-report"), refused, -1);
        const Json report{{"work_description", "Skrevet på dårlig dekning"}};
        auto ended = std::make_shared<std::optional<bool>>();
        saveSiteReport(job.id, report, ended);
        QTRY_COMPARE(w.fx.server.heldCount(), 1);

        OfflineControlSectionState *s = open(h, job);
        QVERIFY(s);
        h.click(QStringLiteral("offlinePrimaryButton"));
        QTRY_VERIFY(s->available() && !s->processing());
        QTRY_VERIFY((w.fx.server.releaseHeld(), ended->has_value()));
        QVERIFY(!ended->value());
        const std::optional<KeptState> kept =
            await(KeptSaves::read(AppFolders::currentAccount(), job.id, KeptKind::SiteReport));
        QVERIFY(kept);
        QCOMPARE(kept->refused, QStringLiteral("Jobben er låst"));
        QVERIFY(kept->state == report);

        h.click(QStringLiteral("offlineSyncButton"));
        QTRY_VERIFY(!s->syncing());
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
        QCOMPARE(w.reportPuts(job.id).size(), 1);
        QVERIFY(!statusOf(job.id).pendingSiteReportSync());
        QVERIFY(await(OfflineJobStore().readCachedSiteReport(job.id)) != report);
        QVERIFY(await(KeptSaves::read(AppFolders::currentAccount(), job.id, KeptKind::SiteReport)));
        QVERIFY(!s->autoSyncTimerActive());
    }

    // Wide pages put the two buttons side by side, narrow ones stack them at full width.
    void buttonLayout_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("narrow") << 600 << false;
        QTest::newRow("wide") << 1000 << true;
    }
    void buttonLayout()
    {
        QFETCH(int, windowWidth);
        QFETCH(bool, sideBySide);
        World w;
        PageHarness h;
        h.window()->resize(windowWidth, 760);
        OfflineControlSectionState *s = open(h, w.job(1));
        QVERIFY(s);
        QQuickItem *primary = h.find(QStringLiteral("offlinePrimaryButton"), false);
        QQuickItem *sync = h.find(QStringLiteral("offlineSyncButton"), false);
        QQuickItem *section = h.find(QStringLiteral("probedSection"), false);
        QTRY_COMPARE(section->width() >= 760, sideBySide);
        QTRY_COMPARE(qFuzzyCompare(primary->y(), sync->y()), sideBySide);
        if (!sideBySide) {
            QVERIFY(sync->y() > primary->y());
            QCOMPARE(primary->width(), sync->width());
            QVERIFY(primary->width() > section->width() - 60);
            shot(h, QStringLiteral("offline-narrow"));
        }
    }
};

VEK_TEST_MAIN(JobOfflineTest)
#include "tst_job_offline.moc"

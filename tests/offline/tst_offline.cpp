// The offline job pack (layout, status, cached reads, download, removal, sync) and the job state
// client that reads and writes through it.

#include "AnswerTexts.h"
#include "TestSupport.h"

#include "config/Durations.h"
#include "json/Json.h"
#include "models/Job.h"
#include "models/JobStateModel.h"
#include "platform/AppFolders.h"
#include "services/net/ApiClient.h"
#include "services/net/ApiException.h"
#include "services/net/HttpExchange.h"
#include "services/auth/AuthSession.h"
#include "services/jobs/JobStateApi.h"
#include "services/jobs/KeptSaves.h"
#include "services/saves/PendingSaves.h"
#include "services/jobs/OfflineJobStore.h"
#include "services/jobs/OfflinePackDownload.h"
#include "services/jobs/OfflinePackFiles.h"
#include "services/jobs/OfflinePackLayout.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QGuiApplication>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace vek;
using namespace vek::test;

// Lets QTest::addColumn and QFETCH carry std::optional<QString>, which statusFromJson_data uses
// for the expected download time. An empty optional stands for a manifest with no usable time.
Q_DECLARE_METATYPE(std::optional<QString>)

// QCOMPARE cannot print ordered_json; this shows both documents when they differ.
#define COMPARE_JSON(actual, expected)                                                                       \
    do {                                                                                                     \
        const Json actual_ = (actual);                                                                       \
        const Json expected_ = (expected);                                                                   \
        QVERIFY2(actual_ == expected_, qPrintable(QString::fromUtf8(json::compact(actual_)) + QStringLiteral(" != ") \
                                                  + QString::fromUtf8(json::compact(expected_))));             \
    } while (false)

namespace {

// Reads a whole file for byte-for-byte comparisons of the pack before and after an operation.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, so a check on a file the code should not
    // have written sees the same thing as an empty file. fileJson turns that into a null Json.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Plants a file anywhere under the temporary home. Tests use it for files the store would never
// write itself: broken manifests, a file named like a job folder, or a folder where a file
// belongs.
void writeAll(const QString &path, const QByteArray &bytes)
{
    // Makes the parent folders first, so a test can put a file into a job folder the store has not
    // created yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Truncate makes shorter content fully replace a longer earlier file. A failed open is
    // recorded as a test failure and returns only from this helper.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Builds a manifest with the seven keys in the same order the store writes them.
// manifestLayoutOnDisk checks that order on disk. cached_abra_count is always 0 here. An empty
// lastSyncedAt is how an unsynced job is written.
Json manifest(std::int64_t id, bool available, const char *downloadedAt, bool pendingState = false,
              bool pendingReport = false, const char *lastSyncedAt = "")
{
    return Json{{"job_id", id},
                {"is_available", available},
                {"pending_job_state_sync", pendingState},
                {"pending_site_report_sync", pendingReport},
                {"cached_abra_count", 0},
                {"downloaded_at", downloadedAt},
                {"last_synced_at", lastSyncedAt}};
}

// Serialises a minimal Job through Job::toJson, so job.json has the store's own layout. Tests tell
// jobs apart by the title, as in the listing order checks.
Json jobJson(std::int64_t id, const char *title = "Jobb")
{
    Job job;
    job.id = id;
    job.title = QString::fromUtf8(title);
    return job.toJson();
}

// A default job state that differs only in sjaDescription. Every job state check in these tests
// compares that one field, e.g. "pakke" against "server".
JobStateModel stateWithDescription(const QString &text)
{
    return JobStateModel().copyWith({.sjaDescription = text});
}

// Runs a task in the background; the test spins the event loop until it is done.
template<typename T>
struct Background
{
    // Set last by runInBackground, after value or error, so a test polling done always sees a
    // finished result.
    bool done = false;
    // Empty when the task threw; then error holds the exception instead.
    std::optional<T> value;
    std::exception_ptr error;
};

// Starts a task without blocking the test. The state is shared, so both the coroutine and the test
// keep it alive whichever finishes first. The test then spins the event loop with QTRY_VERIFY or
// qWaitFor until done turns true.
template<typename T>
QCoro::Task<> runInBackground(QCoro::Task<T> task, std::shared_ptr<Background<T>> state)
{
    // co_await std::move(task) hands the task's result straight into the optional; a throw skips
    // the emplace.
    try {
        state->value.emplace(co_await std::move(task));
    } catch (...) {
        state->error = std::current_exception();
    }
    // Reached on both paths, so done turns true even when the task failed.
    state->done = true;
}

// A page's edit saved through the job state client: true when the server took it.
QCoro::Task<bool> saveEdit(std::shared_ptr<JobStateApi> api, bool siteReport)
{
    // A site report save returns whether the server took it. Held offline or after failed attempts
    // this is false, even though the call itself succeeded.
    if (siteReport) {
        Json report{{"tekst", "etter"}};
        const SiteReportSaveResult result = co_await api->saveSiteReport(1, std::move(report));
        co_return result.savedToServer;
    }
    // A job state save has no such flag: when it returns without throwing, it counts as done,
    // whether it went to the server or into a pack.
    JobStateModel state = stateWithDescription(QStringLiteral("etter"));
    co_await api->saveJobState(1, std::move(state));
    co_return true;
}

// Longer time-outs for tests whose requests must succeed on a loaded machine; restored on exit.
struct RealisticTimeOuts
{
    // Keeps the current scale and sets 0.1 for the object's lifetime. With the longer waits,
    // requests in tests that need them to succeed do not time out on a busy machine.
    RealisticTimeOuts() : m_old(durations::scale()) { durations::setScale(0.1); }
    // Restores the old scale even when a failed QVERIFY returns early from the test.
    ~RealisticTimeOuts() { durations::setScale(m_old); }
    // Copying is disabled so the old scale is restored exactly once.
    RealisticTimeOuts(const RealisticTimeOuts &) = delete;
    RealisticTimeOuts &operator=(const RealisticTimeOuts &) = delete;

private:
    double m_old;
};

} // namespace

class OfflineTest : public QObject
{
    Q_OBJECT

private:
    // A fresh temporary home for each test, made in init and dropped in cleanup. No file outlives
    // one test function or one data row.
    std::unique_ptr<TempHome> m_home;

    // Path of a file in the job's pack folder, documents/offline_jobs/job_<id>, built
    // independently of the store so the tests check the store's paths. An empty name gives the
    // folder itself, which several tests use.
    QString file(std::int64_t jobId, const QString &name) const
    {
        return QDir(m_home->path(QStringLiteral("documents/offline_jobs/job_%1").arg(jobId))).filePath(name);
    }
    // Writes JSON indented as the store writes it, creating the job folder when needed.
    void putJson(std::int64_t jobId, const QString &name, const Json &value)
    {
        writeAll(file(jobId, name), json::indented(value));
    }
    // Null Json when the file is missing or does not parse, so checks on an absent file compare
    // against null rather than throwing.
    Json fileJson(std::int64_t jobId, const QString &name) const
    {
        return json::tryParse(readAll(file(jobId, name))).value_or(Json());
    }
    // The signed-in account's kept site report of the job (KeptSaves).
    static QString draftFile(std::int64_t jobId)
    {
        // The signed-in account's kept site report file. Its existence is what tests check to see
        // whether a draft stays or goes.
        return QDir(AppFolders::currentAccount()).filePath(QStringLiteral("unsent_saves/job_%1_site_report.json").arg(jobId));
    }
    // The report kept (null for none).
    static Json draftJson(std::int64_t jobId)
    {
        // Reads through KeptSaves rather than parsing the file, so the comparison goes by the kept
        // state's report and not by the file's wrapping.
        const std::optional<KeptState> kept = await(KeptSaves::read(AppFolders::currentAccount(), jobId, KeptKind::SiteReport));
        return kept ? kept->state : Json();
    }
    // Keeps report for the signed-in account, made on base, as gone out (its outcome not known).
    static void writeDraft(std::int64_t jobId, Json report, std::optional<Json> base, QString refused = QString())
    {
        // Written through KeptSaves::keep, so the file has the layout the save path expects. The
        // empty braces leave that KeptState field at its default. An empty refused text means the
        // server has not turned it down.
        await(KeptSaves::keep(AppFolders::currentAccount(), jobId, KeptKind::SiteReport,
                              KeptState{std::move(report), std::move(base), {}, true, std::move(refused)}));
    }
    // Writes the two files that make a job count as held offline here: a manifest with
    // is_available true, and job.json. lastSyncedAt is set to the same time as the download, so
    // tests can check it stays unchanged.
    void holdOffline(std::int64_t jobId, const char *downloadedAt = "2024-05-01T10:00:00.000",
                     bool pendingState = false, bool pendingReport = false)
    {
        putJson(jobId, QStringLiteral("manifest.json"),
                manifest(jobId, true, downloadedAt, pendingState, pendingReport, "2024-05-01T10:00:00.000"));
        putJson(jobId, QStringLiteral("job.json"), jobJson(jobId));
    }

private slots:
    // Each test gets a new home and points the documents folder at it, so OfflineJobStore and the
    // tests' file() helper look at the same tree.
    void init()
    {
        m_home = std::make_unique<TempHome>();
        AppFolders::setDocuments(m_home->path(QStringLiteral("documents")));
        // Clears any commit hook a failed test may have left armed; otherwise the next test's
        // writes would throw.
        offline::testing::setBeforeCommitHook({});
    }

    // Undoes init in reverse order.
    void cleanup()
    {
        offline::testing::setBeforeCommitHook({});
        // An empty documents folder means nothing points into the temporary home once it is
        // deleted.
        AppFolders::setDocuments({});
        m_home.reset();
        // Drops the signed-in user, e.g. the one abraFilter sets, so it does not change the next
        // test's filtering or account paths.
        AuthSession::reset();
    }

    // ---- The manifest ------------------------------------------------------------------------

    void statusFromJson_data()
    {
        // manifestText is parsed with json::parse, so every row must be valid JSON. Only the typed
        // fields decide the outcome.
        QTest::addColumn<QByteArray>("manifestText");
        QTest::addColumn<bool>("typeError");
        QTest::addColumn<bool>("available");
        QTest::addColumn<std::optional<QString>>("downloadedAt");

        // Six fractional digits must survive the round trip through downloadedAt()->toIso()
        // unchanged.
        QTest::newRow("full") << QByteArray(R"({"job_id": 7, "is_available": true, "downloaded_at": "2024-05-01T13:45:10.123456"})")
                              << false << true << std::optional<QString>("2024-05-01T13:45:10.123456");
        // Absent keys and a null flag read as not available with no time, and do not throw.
        QTest::newRow("absent and null") << QByteArray(R"({"is_available": null})") << false << false
                                         << std::optional<QString>();
        // A blank time, a time that is not a date, and a number in the time field all give no time
        // rather than an error.
        QTest::newRow("blank time") << QByteArray(R"({"downloaded_at": "  "})") << false << false << std::optional<QString>();
        QTest::newRow("not a date") << QByteArray(R"({"downloaded_at": "i går"})") << false << false
                                    << std::optional<QString>();
        QTest::newRow("time as number") << QByteArray(R"({"downloaded_at": 5})") << false << false
                                        << std::optional<QString>();
        // Wrong types in typed fields throw JsonTypeError: a string where a bool belongs, and a
        // float where the count must be an integer.
        QTest::newRow("flag as text") << QByteArray(R"({"is_available": "true"})") << true << false
                                      << std::optional<QString>();
        QTest::newRow("count as float") << QByteArray(R"({"cached_abra_count": 3.0})") << true << false
                                        << std::optional<QString>();
    }

    void statusFromJson()
    {
        QFETCH(QByteArray, manifestText);
        QFETCH(bool, typeError);
        QFETCH(bool, available);
        QFETCH(std::optional<QString>, downloadedAt);
        // Parsing is separate from fromJson, so the only exception the rows expect comes from
        // reading the fields.
        const Json json = json::parse(manifestText);
        if (typeError) {
            // Type-error rows stop after the throw check, since there is no status to inspect.
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, OfflineJobStatus::fromJson(json));
            return;
        }
        const OfflineJobStatus status = OfflineJobStatus::fromJson(json);
        QCOMPARE(status.isAvailable(), available);
        QCOMPARE(status.downloadedAt().has_value(), downloadedAt.has_value());
        // Compared only when a time is expected; the has_value check above already covers the
        // empty case.
        if (downloadedAt)
            QCOMPARE(status.downloadedAt()->toIso(), *downloadedAt);
    }

    // The manifest on disk: seven keys in order, one per line, two blanks; an unsynced job has "".
    void manifestLayoutOnDisk()
    {
        // Seeds a manifest with both flags false, a count of 3 and an empty last_synced_at. The
        // expected text below shows that a pending write changes only pending_job_state_sync and
        // keeps every other value and the key order.
        putJson(7, QStringLiteral("manifest.json"),
                Json{{"job_id", 7}, {"is_available", true}, {"pending_job_state_sync", false},
                     {"pending_site_report_sync", false}, {"cached_abra_count", 3},
                     {"downloaded_at", "2024-05-01T13:45:10.123456"}, {"last_synced_at", ""}});
        OfflineJobStore store;
        // The true argument marks the write as a local edit. lastSyncedAtRules shows it raises the
        // pending flag and leaves lastSyncedAt alone.
        await(store.cacheJobState(7, stateWithDescription(QStringLiteral("Ny")), true));

        const QByteArray expected = "{\n"
                                    "  \"job_id\": 7,\n"
                                    "  \"is_available\": true,\n"
                                    "  \"pending_job_state_sync\": true,\n"
                                    "  \"pending_site_report_sync\": false,\n"
                                    "  \"cached_abra_count\": 3,\n"
                                    "  \"downloaded_at\": \"2024-05-01T13:45:10.123456\",\n"
                                    "  \"last_synced_at\": \"\"\n"
                                    "}";
        // trimmed() ignores a trailing newline, so only the key order, two-space indent and values
        // must match.
        QCOMPARE(readAll(file(7, QStringLiteral("manifest.json"))).trimmed(), expected);
        COMPARE_JSON(fileJson(7, QStringLiteral("job_state.json")), stateWithDescription(QStringLiteral("Ny")).toJson());
        // A default model's selected_abra_id is null and must be written first, with the same
        // indentation as the manifest.
        QVERIFY(readAll(file(7, QStringLiteral("job_state.json"))).startsWith("{\n  \"selected_abra_id\": null,\n"));
    }

    // ---- Status and the list of offline jobs ---------------------------------------------------

    void statusOfJobNeverTakenOffline()
    {
        // A job never taken offline answers an empty status rather than an error.
        OfflineJobStore store;
        QCOMPARE(await(store.getStatus(42)), OfflineJobStatus::empty(42));
        // Asking for the status still creates the job's folder.
        QVERIFY(QFileInfo(m_home->path(QStringLiteral("documents/offline_jobs/job_42"))).isDir());
        // That empty folder, without a manifest, does not put the job on the offline list.
        QVERIFY(await(store.readAvailableJobs()).isEmpty());
    }

    void listingOrderAndIgnoredEntries()
    {
        // Jobs 1 and 2 differ only in download time. Job 2's later time must put it first.
        putJson(1, QStringLiteral("manifest.json"), manifest(1, true, "2024-05-01T10:00:00.000"));
        putJson(1, QStringLiteral("job.json"), jobJson(1, "Ti"));
        putJson(2, QStringLiteral("manifest.json"), manifest(2, true, "2024-05-01T12:00:00.000"));
        putJson(2, QStringLiteral("job.json"), jobJson(2, "Tolv"));
        // An empty download time sorts after the timed jobs rather than being dropped.
        putJson(3, QStringLiteral("manifest.json"), manifest(3, true, ""));
        putJson(3, QStringLiteral("job.json"), jobJson(3, "Uten tid"));
        // is_available false keeps job 4 off the list despite its newer time.
        putJson(4, QStringLiteral("manifest.json"), manifest(4, false, "2024-05-02T10:00:00.000"));
        putJson(4, QStringLiteral("job.json"), jobJson(4));
        putJson(5, QStringLiteral("manifest.json"), manifest(5, true, "2024-05-03T10:00:00.000")); // no job.json
        const QString root = m_home->path(QStringLiteral("documents/offline_jobs"));
        // A folder whose suffix is not a number, and a plain file named like a job folder, must
        // both be skipped without an error.
        QDir(root).mkpath(QStringLiteral("job_abc"));
        writeAll(QDir(root).filePath(QStringLiteral("job_7")), "not a folder");

        OfflineJobStore store;
        const QList<OfflineJobEntry> jobs = await(store.readAvailableJobs());
        QStringList titles;
        for (const OfflineJobEntry &entry : jobs)
            titles << entry.job.title;
        // The expected titles show the order: newest download first, untimed last. Jobs 4 and 5
        // and the two stray entries are absent.
        QCOMPARE(titles, (QStringList{"Tolv", "Ti", "Uten tid"}));
        // The entry's status comes from the same job's manifest, not the one at that position on
        // disk.
        QCOMPARE(jobs.at(0).status.jobId(), 2);
    }

    void blankAndBrokenManifests_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("fails");
        // A truncated object is the only content that makes reads fail, and they fail with
        // nlohmann's parse_error as it is, not a wrapped error.
        QTest::newRow("opening brace only") << QByteArray("{") << true;
        // Whitespace only, an array and a bare number are read as no manifest: an empty status and
        // no list entry.
        QTest::newRow("blank") << QByteArray(" \n\t ") << false;
        QTest::newRow("array") << QByteArray("[1, 2]") << false;
        QTest::newRow("number") << QByteArray("12") << false;
    }

    void blankAndBrokenManifests()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, fails);
        writeAll(file(9, QStringLiteral("manifest.json")), content);
        putJson(9, QStringLiteral("job.json"), jobJson(9));
        OfflineJobStore store;
        if (fails) {
            // Both the single-job read and the listing throw, so one broken manifest stops the
            // whole list from loading.
            QVERIFY_THROWS_EXCEPTION(nlohmann::json::parse_error, await(store.getStatus(9)));
            QVERIFY_THROWS_EXCEPTION(nlohmann::json::parse_error, await(store.readAvailableJobs()));
        } else {
            QCOMPARE(await(store.getStatus(9)), OfflineJobStatus::empty(9));
            QVERIFY(await(store.readAvailableJobs()).isEmpty());
        }
    }

    // ---- Writes into the pack ------------------------------------------------------------------

    void cacheJobStateForJobNotHeldOffline()
    {
        // Job 3 has no manifest, so both cache calls must leave its folder empty. Writes never
        // take a job offline on their own.
        OfflineJobStore store;
        await(store.cacheJobState(3, stateWithDescription(QStringLiteral("x")), true));
        await(store.cacheSiteReport(3, Json{{"a", 1}}, true));
        QVERIFY(QDir(m_home->path(QStringLiteral("documents/offline_jobs/job_3"))).isEmpty());
    }

    void lastSyncedAtRules()
    {
        holdOffline(5);
        OfflineJobStore store;
        // Captured before the local edit, to show the edit leaves the sync time alone.
        const auto before = await(store.getStatus(5)).lastSyncedAt();
        await(store.cacheJobState(5, stateWithDescription(QStringLiteral("lokal")), true));
        OfflineJobStatus status = await(store.getStatus(5));
        QVERIFY(status.pendingJobStateSync());
        QCOMPARE(status.lastSyncedAt(), before);

        // Taken before the server-side write, so the new sync time can be no earlier than this.
        const DateTime start = DateTime::nowLocal();
        // false marks the state as the server's copy: the pending flag clears and lastSyncedAt is
        // stamped with now.
        await(store.cacheJobState(5, stateWithDescription(QStringLiteral("server")), false));
        status = await(store.getStatus(5));
        QVERIFY(!status.pendingJobStateSync());
        QVERIFY(status.lastSyncedAt() && *status.lastSyncedAt() >= start);
        // The stamp is kept in local time, matching DateTime::nowLocal.
        QVERIFY(!status.lastSyncedAt()->isUtc());
    }

    void cachedReads()
    {
        OfflineJobStore store;
        // documents.json keeps one browser per folder under "browsers": the root under "root",
        // sub-folders under their id as a string. Folder 12 holds one document, id 77.
        putJson(6, QStringLiteral("documents.json"),
                Json{{"browsers", {{"root", JobDocumentBrowser().toJson()},
                                   {"12", Json{{"folders", Json::array()},
                                               {"documents", Json::array({JobDocumentFile{.id = 77, .filename = "a.pdf"}.toJson()})}}}}}});
        // With no folder id, the root browser is read.
        QVERIFY(await(store.readCachedDocuments(6)).has_value());
        const auto sub = await(store.readCachedDocuments(6, 12));
        QVERIFY(sub && sub->documents.size() == 1 && sub->documents.at(0).id == 77);
        // A folder id with no key answers nullopt, as does a file without "browsers" below.
        QVERIFY(!await(store.readCachedDocuments(6, 13)));
        putJson(6, QStringLiteral("documents.json"), Json{{"other", 1}});
        QVERIFY(!await(store.readCachedDocuments(6)));

        // A draft an earlier version left in the job's folder is nobody's own: never read.
        putJson(6, QStringLiteral("site_report_draft.json"), Json{{"utkast", true}});
        // Only site_report_local.json is read as the local copy. The file site_report_draft.json
        // is ignored.
        QVERIFY(!await(store.readLocalSiteReportCache(6)));
        putJson(6, QStringLiteral("site_report_local.json"), Json{{"lokal", true}});
        COMPARE_JSON(await(store.readLocalSiteReportCache(6)).value_or(Json()), Json(Json{{"lokal", true}}));

        // No abras.json answers an empty list, not an error.
        QVERIFY(await(store.readCachedAbraSummaries(6)).isEmpty());
        // Entries of items that are not objects, like the bare 3, are skipped, so one of the two
        // entries counts.
        putJson(6, QStringLiteral("abras.json"), Json{{"items", Json::array({Json{{"id", 4}, {"title", "A"}}, 3})}});
        QCOMPARE(await(store.readCachedAbraSummaries(6)).size(), 1);
        // items as an object rather than an array is a type error and throws.
        putJson(6, QStringLiteral("abras.json"), Json{{"items", Json::object()}});
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, await(store.readCachedAbraSummaries(6)));

        // abra_details.json keys details by id as a string. "5" holds a number, so it reads as no
        // detail, not as an error.
        putJson(6, QStringLiteral("abra_details.json"), Json{{"items", {{"4", Json{{"id", 4}, {"title", "A"}}}, {"5", 1}}}});
        QCOMPARE(await(store.readCachedAbraDetail(6, 4))->id, 4);
        QVERIFY(!await(store.readCachedAbraDetail(6, 5)));
        // No bytes were cached for document 77, although the listing names it.
        QVERIFY(!await(store.readCachedDocumentBytes(6, 77)));
    }

    void deleteSiteReportLocalData()
    {
        OfflineJobStore store;
        // With no folder for job 8, the clean-up must not create one.
        await(store.deleteSiteReportLocalData(8));
        QVERIFY(!QFileInfo::exists(m_home->path(QStringLiteral("documents/offline_jobs/job_8"))));

        // The three site report files without a manifest: the clean-up removes the whole job
        // folder, since nothing else there is needed.
        for (const char *name : {"site_report.json", "site_report_draft.json", "site_report_local.json"})
            putJson(8, QString::fromLatin1(name), Json::object());
        await(store.deleteSiteReportLocalData(8));
        QVERIFY(!QFileInfo::exists(m_home->path(QStringLiteral("documents/offline_jobs/job_8"))));

        // Once the job is held offline, only the local copy goes; the manifest and the pack stay.
        holdOffline(8);
        putJson(8, QStringLiteral("site_report_local.json"), Json::object());
        await(store.deleteSiteReportLocalData(8));
        QVERIFY(!QFileInfo::exists(file(8, QStringLiteral("site_report_local.json"))));
        QVERIFY(QFileInfo::exists(file(8, QStringLiteral("manifest.json"))));
    }

    // A write cut off before it replaces the old file leaves the old file whole, and no stray file.
    // An edit raises the pending flag before it changes the job state, so a cut after the flag
    // leaves a flag that sends the unchanged state once more, never a change without a flag.
    void interruptedWriteKeepsPreviousFile_data()
    {
        // cutAt names the file whose commit the hook interrupts by throwing before the replacement
        // takes place.
        QTest::addColumn<QString>("cutAt");
        QTest::addColumn<bool>("manifestChanged");
        QTest::addColumn<bool>("pendingAfter");
        // Cut at the manifest, the first write: nothing changed and no flag is raised.
        QTest::newRow("manifest") << "manifest.json" << false << false;
        // Cut at job_state.json: the manifest was already written with the flag raised, so the
        // state will be sent again unchanged.
        QTest::newRow("job state") << "job_state.json" << true << true;
    }

    void interruptedWriteKeepsPreviousFile()
    {
        QFETCH(QString, cutAt);
        QFETCH(bool, manifestChanged);
        QFETCH(bool, pendingAfter);
        holdOffline(4);
        const QByteArray before = readAll(file(4, QStringLiteral("manifest.json")));
        // The hook runs before a file is put in place, with that file's path. Throwing imitates a
        // crash at that moment.
        offline::testing::setBeforeCommitHook([cutAt](const QString &path) {
            if (path.endsWith(cutAt))
                throw std::runtime_error("cut off");
        });
        OfflineJobStore store;
        // The store lets the hook's exception through to the caller unchanged.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(store.cacheJobState(4, JobStateModel(), true)));
        QCOMPARE(readAll(file(4, QStringLiteral("manifest.json"))) != before, manifestChanged);
        // QDir::Hidden also lists dot-files, so a leftover temporary file from the cut write would
        // show up beside the two pack files.
        QCOMPARE(QDir(file(4, QString())).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{"job.json", "manifest.json"}));
        // Cleared before the status read, so the read is not interrupted too.
        offline::testing::setBeforeCommitHook({});
        QCOMPARE(await(store.getStatus(4)).pendingJobStateSync(), pendingAfter);
    }

    // ---- The job state client --------------------------------------------------------------------

    void fetchJobStatePrecedence_data()
    {
        QTest::addColumn<bool>("heldOffline");
        QTest::addColumn<bool>("packCopy");
        // With -1 the scripted error answers every request, so retries all fail the same way.
        QTest::addColumn<int>("serverStatus"); // 200, or the error status the server answers every time
        QTest::addColumn<QString>("expected"); // the description of the answer, or "error"
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("packUpdated");

        // Held offline with a pack copy: the pack answers and the server is never asked.
        QTest::newRow("offline, pack copy: no request") << true << true << 200 << "pakke" << 0 << false;
        // Held offline without a copy: the server's answer is stored into the pack as synced.
        QTest::newRow("offline, no copy: server, stored") << true << false << 200 << "server" << 1 << true;
        QTest::newRow("online: server, nothing stored") << false << false << 200 << "server" << 1 << false;
        // Not held offline, the three failed reads fall back to a pack copy that is still on disk.
        QTest::newRow("online, 500 three times, pack copy") << false << true << 500 << "pakke" << 3 << false;
        // 404 is not retried: one request, and the error goes to the caller.
        QTest::newRow("online, 404, no copy") << false << false << 404 << "error" << 1 << false;
    }

    void fetchJobStatePrecedence()
    {
        QFETCH(bool, heldOffline);
        QFETCH(bool, packCopy);
        QFETCH(int, serverStatus);
        QFETCH(QString, expected);
        QFETCH(int, requests);
        QFETCH(bool, packUpdated);

        ServerFixture fx;
        fx.signIn(1);
        // The server's stored state, told apart from the pack's copy by its description.
        fx.server.data()["job_states"]["1"] = stateWithDescription(QStringLiteral("server")).toJson();
        if (serverStatus != 200)
            fx.server.script("GET", "/jobs/1/state", StandinResponse::raw({}, serverStatus), -1);
        if (heldOffline)
            holdOffline(1);
        if (packCopy)
            putJson(1, QStringLiteral("job_state.json"), stateWithDescription(QStringLiteral("pakke")).toJson());

        JobStateApi api;
        if (expected == QLatin1String("error")) {
            // thrownText runs the call and returns the ApiException's message, here the text for a
            // 404.
            QCOMPARE(thrownText<ApiException>([&] { await(api.fetchJobState(1)); }), QStringLiteral("Serverfeil (404)."));
        } else {
            QCOMPARE(await(api.fetchJobState(1)).sjaDescription(), expected);
        }
        // The request count proves the rows' retry and no-request rules.
        QCOMPARE(fx.server.requestsTo("GET", QStringLiteral("/jobs/1/state")).size(), requests);
        if (packUpdated) {
            // The server's answer replaced the pack's missing copy and was stored as synced, with
            // no pending flag.
            COMPARE_JSON(fileJson(1, QStringLiteral("job_state.json"))["sja_description"], "server");
            QVERIFY(!await(OfflineJobStore().getStatus(1)).pendingJobStateSync());
        }
        // Reading a job that is not held offline never writes a manifest.
        if (!heldOffline)
            QVERIFY(!QFileInfo::exists(file(1, QStringLiteral("manifest.json"))));
    }

    void fetchSiteReportPrecedence_data()
    {
        QTest::addColumn<bool>("heldOffline");
        QTest::addColumn<QStringList>("files"); // pack, draft, local
        QTest::addColumn<int>("serverStatus");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("requests");

        // "draft": the signed-in account's; "other draft": user 2's at the same address; "old
        // draft": one an earlier version left in the job's folder, whose account is not known.
        const QStringList all{"pack", "draft", "local"};
        // The account's draft first, compared with the copy there now (the pack's of a job held
        // offline, else the server's).
        QTest::newRow("offline: draft before the pack") << true << all << 200 << "draft" << 0;
        // With no pack copy, the account's draft is still answered without a request.
        QTest::newRow("offline without pack copy: draft") << true << QStringList{"draft", "local"} << 200 << "draft" << 0;
        // Online, the draft still wins, but one request is made to get the server's copy it is
        // compared with.
        QTest::newRow("online: draft before server") << false << all << 200 << "draft" << 1;
        // The local and pack files are not read while the server answers.
        QTest::newRow("online: server") << false << QStringList{"local", "pack"} << 200 << "server" << 1;
        // Neither another account's draft nor the draft left in the job's folder is answered, even
        // though they sit on the same machine.
        QTest::newRow("another account's draft: server") << false << QStringList{"other draft", "old draft", "pack"} << 200
                                                         << "server" << 1;
        // With the server down, the fall-back is the local copy, never those other drafts.
        QTest::newRow("server down: another account's draft never") << false
                                                                    << QStringList{"other draft", "old draft", "local"}
                                                                    << 500 << "local" << 3;
        QTest::newRow("server down: local copy") << false << QStringList{"local", "pack"} << 500 << "local" << 3;
        // Each 5xx read is tried three times before the fall-back. The pack copy is used only when
        // there is no local copy.
        QTest::newRow("server down: pack copy last") << false << QStringList{"pack"} << 503 << "pack" << 3;
        // With no file to fall back on, the last server error goes to the caller.
        QTest::newRow("server down, nothing here") << false << QStringList{} << 500 << "error" << 3;
        // Held offline but with no copies at all, the server is asked once.
        QTest::newRow("offline without copies: server") << true << QStringList{} << 200 << "server" << 1;
    }

    void fetchSiteReportPrecedence()
    {
        QFETCH(bool, heldOffline);
        QFETCH(QStringList, files);
        QFETCH(int, serverStatus);
        QFETCH(QString, expected);
        QFETCH(int, requests);

        ServerFixture fx;
        fx.signIn(1);
        // The server's copy, told apart from the local files by its "kilde" value.
        fx.server.data()["site_reports"]["1"] = Json{{"kilde", "server"}};
        if (serverStatus != 200)
            fx.server.script("GET", "/jobs/1/site-report", StandinResponse::raw({}, serverStatus), -1);
        if (heldOffline)
            holdOffline(1);
        if (files.contains("pack"))
            putJson(1, QStringLiteral("site_report.json"), Json{{"kilde", "pack"}});
        if (files.contains("draft"))
            writeAll(draftFile(1), json::indented(Json{{"kilde", "draft"}}));
        if (files.contains("other draft"))
            writeAll(offline::siteReportDraftFile(AppFolders::account(fx.server.baseUrl(), 2), 1),
                     json::indented(Json{{"kilde", "other draft"}}));
        if (files.contains("old draft"))
            putJson(1, QStringLiteral("site_report_draft.json"), Json{{"kilde", "old draft"}});
        if (files.contains("local"))
            putJson(1, QStringLiteral("site_report_local.json"), Json{{"kilde", "local"}});

        JobStateApi api;
        if (expected == QLatin1String("error")) {
            QCOMPARE(thrownText<ApiException>([&] { await(api.fetchSiteReport(1)); }), QStringLiteral("Serverfeil (500)."));
        } else {
            // Each planted file holds {"kilde": <its name>}, so the answer names the source that
            // was chosen.
            COMPARE_JSON(await(api.fetchSiteReport(1)), (Json{{"kilde", json::toStd(expected)}}));
        }
        // QTRY because a request to the server can still arrive after fetchSiteReport has answered
        // from a draft.
        QTRY_COMPARE(fx.server.requestsTo("GET", QStringLiteral("/jobs/1/site-report")).size(), requests);
        if (expected == QLatin1String("server")) {
            // An answer from the server is always stored as the local copy.
            COMPARE_JSON(fileJson(1, QStringLiteral("site_report_local.json")), (Json{{"kilde", "server"}}));
            // The pack's copy is updated only for a job held offline; otherwise the planted pack
            // file stays as it was.
            if (heldOffline)
                COMPARE_JSON(fileJson(1, QStringLiteral("site_report.json")), (Json{{"kilde", "server"}}));
            else
                COMPARE_JSON(fileJson(1, QStringLiteral("site_report.json")), (Json{{"kilde", "pack"}}));
        }
    }

    void retryRule_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("requests");
        // The waits the client asks for between attempts, before scaling; the second wait is
        // double the first.
        QTest::addColumn<QList<qint64>>("waits"); // unscaled, in order

        // A save is tried twice, so a 503 leads to one wait.
        QTest::newRow("save, 503 twice") << "save" << 503 << 2 << QList<qint64>{700};
        // A read is tried three times, with waits of 700 and then 1400.
        QTest::newRow("read, 500 three times") << "read" << 500 << 3 << QList<qint64>{700, 1400};
        // 404 and 401 are not retried: one request and no wait.
        QTest::newRow("read, 404 at once") << "read" << 404 << 1 << QList<qint64>();
        // 429 is retried like a 5xx answer, here on the history read.
        QTest::newRow("history read, 429") << "history" << 429 << 3 << QList<qint64>{700, 1400};
        QTest::newRow("save, 401 at once") << "save" << 401 << 1 << QList<qint64>();
    }

    void retryRule()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(int, requests);
        QFETCH(QList<qint64>, waits);

        ServerFixture fx;
        fx.signIn(1);
        // A save is a PUT to the same path a read uses with GET.
        const QByteArray method = operation == QLatin1String("save") ? "PUT" : "GET";
        const QString path = operation == QLatin1String("history") ? QStringLiteral("/history/jobs/1/state")
                                                                   : QStringLiteral("/jobs/1/state");
        fx.server.script(method, path, StandinResponse::raw({}, status), -1);
        JobStateApi api;
        WaitRecorder recorder;
        QElapsedTimer clock;
        clock.start();
        const QString text = thrownText<ApiException>([&] {
            if (operation == QLatin1String("save"))
                await(api.saveJobState(1, JobStateModel()));
            else if (operation == QLatin1String("history"))
                await(api.fetchHistoryJobState(1));
            else
                await(api.fetchJobState(1));
        });
        // The final error's text carries the status of the last answer.
        QCOMPARE(text, QStringLiteral("Serverfeil (%1).").arg(status));
        QCOMPARE(fx.server.requestsTo(method, path).size(), requests);
        QCOMPARE(recorder.waits, waits);
        // Sum of the waits after scaling, e.g. 700 + 1400 ms for a failed read times the current
        // scale. The elapsed time must reach at least that, proving the waits were taken and not
        // only recorded.
        qint64 waited = 0;
        for (const qint64 wait : waits)
            waited += durations::scaled(std::chrono::milliseconds(wait)).count();
        QVERIFY2(clock.elapsed() >= waited, qPrintable(QString::number(clock.elapsed())));
    }

    void saveJobStateOfflineStaysLocal()
    {
        ServerFixture fx;
        fx.signIn(1);
        holdOffline(1);
        // Captured before the save, to prove an offline save leaves the sync time alone.
        const auto synced = await(OfflineJobStore().getStatus(1)).lastSyncedAt();
        const JobStateModel model = stateWithDescription(QStringLiteral("offline"));
        JobStateApi api;
        // The save answers with the model it was given, since no server answer exists.
        COMPARE_JSON(await(api.saveJobState(1, model)).toJson(), model.toJson());
        // Held offline, the edit only goes into the pack; the server sees no request.
        QVERIFY(fx.server.requests().isEmpty());
        const OfflineJobStatus status = await(OfflineJobStore().getStatus(1));
        // The pending flag is what a later sync uses to send this edit.
        QVERIFY(status.pendingJobStateSync());
        QCOMPARE(status.lastSyncedAt(), synced);

        // The history always asks the server.
        await(api.fetchHistoryJobState(1));
        // One request proves the history read went to the server even while the job is held
        // offline.
        QCOMPARE(fx.server.requestsTo("GET", QStringLiteral("/history/jobs/1/state")).size(), 1);
    }

    void siteReportSaveWhileServerDown()
    {
        ServerFixture fx;
        fx.signIn(1);
        // Both save attempts fail with 502, since a save is tried twice.
        fx.server.script("PUT", "/jobs/1/site-report", StandinResponse::raw({}, 502), 2);
        JobStateApi api;
        // The page's read: what its saves are made from.
        await(api.fetchSiteReport(1));
        // Deleted, so the check further down proves the failed save did not write the local copy
        // again.
        QVERIFY(QFile::remove(file(1, QStringLiteral("site_report_local.json"))));
        const Json report{{"arbeid", "Montering"}};
        // Both attempts fail, so the save reports not reaching the server.
        QVERIFY(!await(api.saveSiteReport(1, report)).savedToServer);
        // Kept as this account's draft only: the local copy, which any account's read falls back
        // to, never holds an edit the server has not taken.
        COMPARE_JSON(draftJson(1), report);
        QVERIFY(!QFileInfo::exists(file(1, QStringLiteral("site_report_local.json"))));

        // Read again: the kept report, sent again now, once the server's copy is found to be the
        // one it was made from.
        fx.server.clearRequests();
        // The read answers the kept report, not the server's older copy.
        COMPARE_JSON(await(api.fetchSiteReport(1)), report);
        // QTRY because the resend and the draft's removal finish after the read has answered.
        QTRY_VERIFY(!QFileInfo::exists(draftFile(1)));
        COMPARE_JSON(fx.server.data()["site_reports"]["1"], report);
        // One GET: the resend is a PUT, and the read was not repeated.
        QCOMPARE(fx.server.requestsTo("GET", QStringLiteral("/jobs/1/site-report")).size(), 1);

        const Json newer{{"arbeid", "Ferdig"}, {"activities", Json::array({Json{{"tekst", "a"}}})}};
        // Now the server answers, so the save reaches it.
        QVERIFY(await(api.saveSiteReport(1, newer)).savedToServer);
        // A successful save removes any kept draft.
        QVERIFY(!QFileInfo::exists(draftFile(1)));
        // The accepted report becomes the local copy.
        COMPARE_JSON(fileJson(1, QStringLiteral("site_report_local.json")), newer);
        // The request body carries activities_b64 when the report has activities.
        QVERIFY(fx.server.lastRequest().json().contains("activities_b64"));
        COMPARE_JSON(fx.server.data()["site_reports"]["1"], newer);
    }

    // The pack goes away between the save's status read and its write (a removal that was waiting
    // for the pack's lock): nothing is stored in a pack, and the save goes to the server.
    void saveWhilePackIsRemoved_data()
    {
        QTest::addColumn<bool>("siteReport");
        QTest::newRow("job state") << false;
        QTest::newRow("site report") << true;
    }

    void saveWhilePackIsRemoved()
    {
        QFETCH(bool, siteReport);
        // Real waits, so the clean-up's retries take long enough for the save and the removal to
        // queue behind them.
        const RealisticTimeOuts timeOuts;
        ServerFixture fx;
        fx.signIn(1);
        holdOffline(1);
        // A folder where site_report.json belongs cannot be deleted without recursion: the clean-up
        // below keeps the pack's lock through its retry waits, so the save and the removal queue up.
        writeAll(file(1, QStringLiteral("site_report.json/keep")), "x");
        OfflineJobStore store;
        // Background needs a value type, so the clean-up's Task<> is wrapped to return true.
        const auto asFlag = [](QCoro::Task<> task) -> QCoro::Task<bool> {
            co_await std::move(task);
            co_return true;
        };
        auto holder = std::make_shared<Background<bool>>();
        // Starts the clean-up, which takes the pack's lock and keeps it during its retry waits.
        runInBackground(asFlag(store.deleteSiteReportLocalData(1)), holder);
        // Still running: it is waiting out its retries, so the save and the removal below start
        // while the lock is taken.
        QVERIFY(!holder->done);

        JobStateApi api;
        const JobStateModel model = stateWithDescription(QStringLiteral("lagret"));
        const Json report{{"arbeid", "Montering"}};
        auto saved = std::make_shared<Background<bool>>();
        if (siteReport) {
            // The lambda coroutine takes the report by value, so its copy lives as long as the
            // save. api is taken by reference and outlives it, since the test waits for
            // completion.
            runInBackground([](JobStateApi &a, Json r) -> QCoro::Task<bool> {
                co_return (co_await a.saveSiteReport(1, r)).savedToServer;
            }(api, report), saved);
        } else {
            runInBackground([](JobStateApi &a, JobStateModel m) -> QCoro::Task<bool> {
                co_await a.saveJobState(1, m);
                co_return true;
            }(api, model), saved);
        }
        auto removed = std::make_shared<Background<bool>>();
        // Queued after the save. The removal may run between the save's status read and its write,
        // which is the case under test.
        runInBackground(store.disableOfflineForJob(1), removed);
        QTRY_VERIFY(holder->done && saved->done && removed->done);
        // The removal reports success despite the concurrent save.
        QVERIFY(removed->value.value());
        QVERIFY(!saved->error);
        // The save did not throw and, for the site report, reached the server.
        QVERIFY(saved->value.value());
        QVERIFY(!QFileInfo::exists(file(1, QStringLiteral("manifest.json"))));
        // Neither a manifest nor a job state was written back into the removed pack.
        QVERIFY(!QFileInfo::exists(file(1, QStringLiteral("job_state.json"))));
        const QString path = siteReport ? QStringLiteral("/jobs/1/site-report") : QStringLiteral("/jobs/1/state");
        // Exactly one PUT: the save went to the server once it found no pack.
        QCOMPARE(fx.server.requestsTo("PUT", path).size(), 1);
    }

    // A save of the site report still on its way when a newer one is made and fails: the older
    // one reaching the server does not remove the newer one's draft, which stays the account's
    // newest copy.
    void olderSiteReportSaveKeepsTheNewerDraft()
    {
        ServerFixture fx;
        fx.signIn(1);
        const Json older{{"arbeid", "eldre"}};
        const Json newer{{"arbeid", "nyere"}};
        // held keeps the first PUT's answer back until releaseHeld, so the older save is still in
        // progress.
        StandinResponse slow = StandinResponse::json(older);
        slow.held = true;
        fx.server.script("PUT", "/jobs/1/site-report", slow);
        // The next kSaveAttempts PUTs fail with 502, so every attempt of the newer save fails.
        fx.server.script("PUT", "/jobs/1/site-report", StandinResponse::raw({}, 502), JobStateApi::kSaveAttempts);
        JobStateApi api;
        await(api.fetchSiteReport(1)); // the page's read: what its saves are made from
        auto first = std::make_shared<Background<bool>>();
        runInBackground([](JobStateApi &a, Json r) -> QCoro::Task<bool> {
            co_return (co_await a.saveSiteReport(1, r)).savedToServer;
        }(api, older), first);
        // Waits until the first PUT reaches the server and is held there.
        QTRY_COMPARE(fx.server.heldCount(), 1);
        // While the older save is out, the draft is the older report.
        COMPARE_JSON(draftJson(1), older);
        // The newer one is kept at once, before it waits for the older one to end.
        auto second = std::make_shared<Background<bool>>();
        runInBackground([](JobStateApi &a, Json r) -> QCoro::Task<bool> {
            co_return (co_await a.saveSiteReport(1, r)).savedToServer;
        }(api, newer), second);
        // The newer report replaces the draft before its own request goes, while the older one is
        // still held.
        QTRY_VERIFY(draftJson(1) == newer);
        // The older save now completes at the server.
        fx.server.releaseHeld();
        QTRY_VERIFY(first->done && second->done);
        QVERIFY(first->value.value());
        // The newer save failed all its attempts.
        QVERIFY(!second->value.value());
        // The older save finished after the newer draft was written, yet the newer draft remains.
        COMPARE_JSON(draftJson(1), newer);
        // A read answers the newer draft, not the server's older copy.
        COMPARE_JSON(await(api.fetchSiteReport(1)), newer);
    }

    // An account's draft kept while online, then the job taken offline and the report saved into
    // its pack: the pack holds the newest, so the draft goes. Another account sends the pack and
    // removes it; the first account's read then answers the server's copy, never the old draft.
    void packSaveSupersedesTheDraft()
    {
        ServerFixture fx;
        fx.signIn(1);
        // Made on the pack's copy (it holds none: an empty report).
        writeDraft(1, Json{{"arbeid", "eldre"}}, Json::object());
        holdOffline(1);
        JobStateApi api;
        const Json newer{{"arbeid", "i pakken"}};
        // Held offline, the save goes into the pack and not to the server, so it reports false.
        QVERIFY(!await(api.saveSiteReport(1, newer)).savedToServer);
        // The pack now holds the newest report, so the draft is removed.
        QVERIFY(!QFileInfo::exists(draftFile(1)));

        fx.signIn(2);
        OfflineJobStore store;
        // Signed in as user 2, only the site report is pending, so only it is sent; the third
        // field counts what stayed pending.
        QCOMPARE(await(store.syncPendingChanges(1)), (OfflineSyncResult{false, true, 0}));
        // The removal answers true once the pack is gone.
        QVERIFY(await(store.disableOfflineForJob(1)));
        fx.signIn(1);
        // Back as user 1, the read reaches the server, which holds the report user 2 sent.
        COMPARE_JSON(await(api.fetchSiteReport(1)), newer);
        COMPARE_JSON(fx.server.data()["site_reports"]["1"], newer);
    }

    // A kept site report sent again while the job is held offline: compared with the pack's copy
    // and taken into the pack, pending, only when made on it; one the pack holds already goes; any
    // other waits for the user's choice, the pack untouched.
    void keptSiteReportAndThePack_data()
    {
        // How the pack stands before the kept report is sent again.
        QTest::addColumn<QString>("pack");       // "clean", "pending", "changed", "holds it"
        QTest::addColumn<QString>("packReport"); // the pack's report afterwards
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("kept");          // the kept report stays
        // The pack's copy is the draft's base: the draft goes into the pack as pending and is
        // removed.
        QTest::newRow("made on the pack's copy: into the pack") << "clean" << "usendt" << true << false;
        // The pack's own pending report is newer, so the draft waits for the user's choice.
        QTest::newRow("the pack's pending report is newer") << "pending" << "i pakken" << true << true;
        // The pack's copy changed since the draft was made: the draft waits, and the pack stays
        // synced.
        QTest::newRow("the pack's copy changed since") << "changed" << "endret" << false << true;
        // The pack already holds the draft's report: the draft goes, and nothing is raised.
        QTest::newRow("the pack holds it already") << "holds it" << "usendt" << false << false;
    }
    void keptSiteReportAndThePack()
    {
        QFETCH(QString, pack);
        QFETCH(QString, packReport);
        QFETCH(bool, pending);
        QFETCH(bool, kept);
        ServerFixture fx;
        fx.signIn(1);
        // Only the "pending" row raises the pack's site report flag.
        holdOffline(1, "2024-05-01T10:00:00.000", false, pack == QLatin1String("pending"));
        // Every row except the named ones gets "server", equal to the draft's base below.
        putJson(1, QStringLiteral("site_report.json"),
                Json{{"arbeid", pack == QLatin1String("pending") ? "i pakken"
                                : pack == QLatin1String("changed") ? "endret"
                                : pack == QLatin1String("holds it") ? "usendt" : "server"}});
        const Json unsent{{"arbeid", "usendt"}};
        // The draft is made on {"arbeid": "server"}, the copy the "clean" pack holds.
        writeDraft(1, unsent, Json{{"arbeid", "server"}});
        const JobStateApi::KeptSendResult sent =
            await(JobStateApi().sendKept(AppFolders::currentAccount(), 1, KeptKind::SiteReport));
        // Waits means the draft stays for a choice; Gone means it was taken in or was already
        // held.
        QCOMPARE(sent.outcome, kept ? JobStateApi::KeptSend::Waits : JobStateApi::KeptSend::Gone);
        // A conflict is recorded exactly when the draft stays.
        QCOMPARE(KeptSaves::instance().hasConflict(AppFolders::currentAccount(), 1, KeptKind::SiteReport), kept);
        COMPARE_JSON(fileJson(1, QStringLiteral("site_report.json")), (Json{{"arbeid", json::toStd(packReport)}}));
        QCOMPARE(await(OfflineJobStore().getStatus(1)).pendingSiteReportSync(), pending);
        QCOMPARE(QFileInfo::exists(draftFile(1)), kept);
        // The job is held offline, so the resend only works against the pack and sends nothing.
        QVERIFY(fx.server.requests().isEmpty());
        // KeptSaves is a shared instance; forget clears its state so the next row starts without a
        // conflict.
        KeptSaves::instance().forget();
    }

    // The server took the site report, but storing its answer fails: tidying up, the save has
    // succeeded all the same and nothing stays kept.
    void siteReportAcceptedButAnswerNotStored()
    {
        // Real waits, so the save's request does not time out.
        const RealisticTimeOuts timeOuts;
        ServerFixture fx;
        fx.signIn(1);
        // The counter is shared through a pointer, so every copy of the hook sees one count and
        // only the first write of the local copy fails.
        auto cuts = std::make_shared<int>(0);
        offline::testing::setBeforeCommitHook([cuts](const QString &path) {
            if (path.endsWith(QLatin1String("site_report_local.json")) && (*cuts)++ == 0)
                throw std::runtime_error("disk full");
        });
        JobStateApi api;
        const Json report{{"arbeid", "Montering"}, {"timer", 7}};
        // The server took the report, so the save succeeds even though storing the answer failed.
        QVERIFY(await(api.saveSiteReport(1, report)).savedToServer);
        // One PUT: the failure after the server's answer does not resend.
        QCOMPARE(fx.server.requestsTo("PUT", QStringLiteral("/jobs/1/site-report")).size(), 1);
        // The cut write left no local copy.
        QVERIFY(!QFileInfo::exists(file(1, QStringLiteral("site_report_local.json"))));
        // No draft is kept for a report the server already has.
        QVERIFY(!QFileInfo::exists(draftFile(1)));
    }

    // ---- Download, removal and sync --------------------------------------------------------------

    void abraFilter_data()
    {
        QTest::addColumn<QString>("jobLbu");
        QTest::addColumn<QString>("jobGroup");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("abraLbus");
        QTest::addColumn<QStringList>("abraGroups");
        // Positions in the input list. Each summary's id is its position, so the result is
        // comparable.
        QTest::addColumn<QList<int>>("chosen"); // positions

        // Codes are matched without regard to case or surrounding spaces and split on separators.
        // Positions 0 and 3 fit; the empty code and GRXX do not.
        QTest::newRow("job codes and user division")
            << "GRKE; GRPA" << "" << true << QStringList{"GRPA,GRNI", "", "GRXX", "grke\nX"}
            << QStringList{"", "", "", "Z"} << QList<int>{0, 3};
        // When no summary fits, all are returned rather than none.
        QTest::newRow("none fits: all") << "GRKE" << "" << false << QStringList{"A", "B"} << QStringList{"", ""}
                                        << QList<int>{0, 1};
        // Product groups also decide: "Bygg;elektro" fits "Elektro", while VVS and an empty group
        // do not.
        QTest::newRow("product groups") << "" << "Elektro" << false << QStringList{"X", "Y", "Z"}
                                        << QStringList{"Bygg;elektro", "VVS", ""} << QList<int>{0};
        // With no user signed in, only the job's code decides.
        QTest::newRow("no user: job only") << "LBU9" << "" << false << QStringList{"LBU1", "LBU9"}
                                           << QStringList{"", ""} << QList<int>{1};
    }

    void abraFilter()
    {
        QFETCH(QString, jobLbu);
        QFETCH(QString, jobGroup);
        QFETCH(bool, signedIn);
        QFETCH(QStringList, abraLbus);
        QFETCH(QStringList, abraGroups);
        QFETCH(QList<int>, chosen);

        // The signed-in user's division also feeds the filter in the first row.
        if (signedIn) {
            UserProfile user;
            user.division = QStringLiteral("grke");
            user.productGroup = QString();
            AuthSession::setCurrentUser(user);
        }
        Job job;
        job.lbu = jobLbu;
        job.productGroup = jobGroup;
        QList<AbraSummary> abras;
        for (int i = 0; i < abraLbus.size(); ++i)
            abras.append(AbraSummary{.id = i, .lbu = abraLbus.at(i), .lpg = abraGroups.at(i)});
        QList<int> result;
        for (const AbraSummary &abra : OfflineJobStore::filterAbrasForJob(abras, job))
            result.append(int(abra.id));
        QCOMPARE(result, chosen);
    }

    // The stand-in's documents of job 1 for the download: nested folders, one sub-folder listed twice
    // and one document listed in two folders; ABRA rows of which two fit the job.
    static void scriptPackResources(StandinServer &server)
    {
        // Each folder belongs to job 1 and is named after its id.
        const auto folder = [](std::int64_t id) {
            return JobDocumentFolder{.id = id, .jobId = 1, .name = QStringLiteral("Mappe %1").arg(id)}.toJson();
        };
        const auto doc = [](std::int64_t id, std::optional<std::int64_t> folderId) {
            // File names begin with parent-folder steps; downloadAndRemoval expects the pack to
            // store documents under their ids, as 100.bin, whatever the name.
            return JobDocumentFile{.id = id, .jobId = 1, .folderId = folderId, .filename = QStringLiteral("../../d%1.pdf").arg(id)}
                .toJson();
        };
        server.route("GET", "/jobs/1/documents", [=](StandinServer &, const RecordedRequest &request, const auto &) {
            // An empty folder_id means the root listing.
            const QString id = request.queryValue(QStringLiteral("folder_id"));
            Json listing{{"current_folder", nullptr}, {"breadcrumbs", Json::array()}};
            if (id.isEmpty()) {
                listing["folders"] = Json::array({folder(10), folder(11)});
                listing["documents"] = Json::array({doc(100, std::nullopt), doc(101, std::nullopt)});
            } else if (id == "10") {
                // Folder 10 lists 11 again, already listed at the root, so a download must fetch
                // each folder only once.
                listing["folders"] = Json::array({folder(12), folder(11)});
                listing["documents"] = Json::array({doc(102, 10)});
            } else if (id == "11") {
                listing["folders"] = Json::array();
                listing["documents"] = Json::array();
            } else {
                // Any other folder, here 12, lists 10 again, forming a loop, and document 100
                // again, so each document must also be fetched once.
                listing["folders"] = Json::array({folder(10)});
                listing["documents"] = Json::array({doc(100, 12)});
            }
            return StandinResponse::json(listing);
        });
        server.route("GET", "/job-documents/(\\d+)/download", [](StandinServer &, const RecordedRequest &, const auto &match) {
            // Each document's bytes end with its id, e.g. "innhold 102", so tests can tell the
            // files apart.
            return StandinResponse::raw("innhold " + match.captured(1).toUtf8(), 200, "application/pdf");
        });
        Json abras = Json::array();
        // With the job's code LBU1 and group Elektro, ids 1 and 3 fit. Id 3 fits despite case and
        // spaces. Ids 2 and 4 fail on code and group.
        abras.push_back(Json{{"id", 1}, {"title", "Passer"}, {"lbu", "LBU1;LBU2"}, {"lpg", "Elektro"}});
        abras.push_back(Json{{"id", 2}, {"title", "Feil LBU"}, {"lbu", "LBU7"}, {"lpg", "Elektro"}});
        abras.push_back(Json{{"id", 3}, {"title", "Passer også"}, {"lbu", "lbu1"}, {"lpg", " elektro ; bygg"}});
        abras.push_back(Json{{"id", 4}, {"title", "Feil gruppe"}, {"lbu", "LBU1"}, {"lpg", "VVS"}});
        server.route("GET", "/abras", [abras](StandinServer &, const RecordedRequest &, const auto &) {
            return StandinResponse::json(abras);
        });
        // The detail carries an extra key that must be stored in the pack unchanged.
        server.route("GET", "/abras/(\\d+)", [](StandinServer &, const RecordedRequest &, const auto &match) {
            return StandinResponse::json(Json{{"id", match.captured(1).toLongLong()}, {"title", "Detalj"},
                                              {"items", Json::array()}, {"ekstra", "beholdes"}});
        });
    }

    void downloadAndRemoval()
    {
        ServerFixture fx;
        fx.signIn(1); // division LBU1, product group Elektro
        scriptPackResources(fx.server);
        fx.server.data()["job_states"]["1"] = stateWithDescription(QStringLiteral("fra server")).toJson();
        // A 404 for the site report makes the pack's copy an empty object, not a failure.
        fx.server.script("GET", "/jobs/1/site-report", StandinResponse::detail(QStringLiteral("Ikke funnet"), 404));
        Job job = Job::fromJson(jobJson(1, "Nytt trafo-anlegg"));
        job.lbu = QStringLiteral("LBU1");
        job.productGroup = QStringLiteral("Elektro");

        OfflineJobStore store;
        const DateTime start = DateTime::nowLocal();
        const OfflineJobStatus status = await(store.enableOfflineForJob(job));
        QVERIFY(status.isAvailable());
        // Two of the four ABRA rows fit the job.
        QCOMPARE(status.cachedAbraCount(), 2);
        // A fresh download stamps both times with the same moment, no earlier than start.
        QVERIFY(status.downloadedAt() >= start && status.lastSyncedAt() == status.downloadedAt());

        QStringList fetched;
        for (const RecordedRequest &request : fx.server.requestsTo("GET", QStringLiteral("/jobs/1/documents")))
            fetched << QString::fromUtf8(request.rawQuery);
        // Each folder is fetched once, breadth-wise: the root's 10 and 11 before 10's 12. The
        // repeated 11 and the loop back to 10 are not fetched again.
        QCOMPARE(fetched, (QStringList{"", "folder_id=10", "folder_id=11", "folder_id=12"}));
        QStringList downloads;
        for (const RecordedRequest &request : fx.server.requests()) {
            if (request.path().startsWith(QLatin1String("/job-documents/")))
                downloads << request.path();
        }
        // Each document is downloaded once, in id order, although 100 appears in two folders.
        QCOMPARE(downloads, (QStringList{"/job-documents/100/download", "/job-documents/101/download",
                                         "/job-documents/102/download"}));

        QCOMPARE(await(store.readCachedDocumentBytes(1, 102)), std::optional<QByteArray>("innhold 102"));
        const Json browsers = fileJson(1, QStringLiteral("documents.json"))["browsers"];
        QStringList keys;
        for (auto it = browsers.begin(); it != browsers.end(); ++it)
            keys << QString::fromStdString(it.key());
        // Every folder's listing is kept, in the order it was fetched.
        QCOMPARE(keys, (QStringList{"root", "10", "11", "12"}));
        QCOMPARE(await(store.readCachedDocuments(1, 12))->documents.at(0).id, 100);

        const QList<AbraSummary> abras = await(store.readCachedAbraSummaries(1));
        QCOMPARE(abras.size(), 2);
        QCOMPARE(abras.at(0).id, 1);
        QCOMPARE(abras.at(1).id, 3);
        // The unknown key in the detail is kept.
        COMPARE_JSON(fileJson(1, QStringLiteral("abra_details.json"))["items"]["3"]["ekstra"], "beholdes");
        QCOMPARE(await(store.readCachedJobState(1))->sjaDescription(), QStringLiteral("fra server"));
        // The 404 site report became an empty object in the pack.
        COMPARE_JSON(fileJson(1, QStringLiteral("site_report.json")), Json::object());
        QCOMPARE(await(store.readAvailableJobs()).at(0).job.title, QStringLiteral("Nytt trafo-anlegg"));
        // Documents are stored by id, never under the server's file names.
        QCOMPARE(QDir(file(1, QStringLiteral("documents"))).entryList(QDir::Files, QDir::Name),
                 (QStringList{"100.bin", "101.bin", "102.bin"}));

        await(store.disableOfflineForJob(1));
        // Removal deletes the whole job folder.
        QVERIFY(!QFileInfo::exists(file(1, QString())));
        QVERIFY(await(store.readAvailableJobs()).isEmpty());
        // After removal the job no longer counts as available offline.
        QVERIFY(!await(store.isOfflineAvailable(1)));
    }

    // A download cut off at any file leaves no manifest (the job is not held offline) and never a
    // part of a file under its own name.
    void downloadCutOffLeavesNoManifest_data()
    {
        QTest::addColumn<QString>("cutAt");
        QTest::newRow("a document") << "101.bin";
        QTest::newRow("the job") << "job.json";
        QTest::newRow("the document index") << "documents.json";
    }

    void downloadCutOffLeavesNoManifest()
    {
        QFETCH(QString, cutAt);
        ServerFixture fx;
        fx.signIn(1);
        scriptPackResources(fx.server);
        offline::testing::setBeforeCommitHook([cutAt](const QString &path) {
            // Matching on "/" plus the name limits the cut to that exact file name.
            if (path.endsWith(QLatin1Char('/') + cutAt))
                throw std::runtime_error("cut off");
        });
        OfflineJobStore store;
        // The hook's exception reaches the caller, so the failure is not swallowed.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(store.enableOfflineForJob(Job::fromJson(jobJson(1)))));
        offline::testing::setBeforeCommitHook({});
        // No manifest was written, so the job is not held offline.
        QVERIFY(!QFileInfo::exists(file(1, QStringLiteral("manifest.json"))));
        // Neither the job folder nor the documents folder holds the cut file under its final name.
        QVERIFY(!QFileInfo::exists(file(1, cutAt)) && !QFileInfo::exists(file(1, QStringLiteral("documents/") + cutAt)));
        QVERIFY(!await(store.isOfflineAvailable(1)));
        QVERIFY(await(store.readAvailableJobs()).isEmpty());
        // The next download completes the pack.
        QVERIFY(await(store.enableOfflineForJob(Job::fromJson(jobJson(1)))).isAvailable());
        QCOMPARE(await(store.readCachedDocumentBytes(1, 101)), std::optional<QByteArray>("innhold 101"));
    }

    // A download over a pack cut off at any file leaves the old pack whole: never new files beside
    // its manifest, nor a stray file.
    void redownloadCutOffKeepsTheOldPack_data()
    {
        QTest::addColumn<QString>("cutAt");
        QTest::newRow("a document") << "101.bin";
        QTest::newRow("the document index") << "documents.json";
        QTest::newRow("the manifest") << "manifest.json";
    }

    void redownloadCutOffKeepsTheOldPack()
    {
        QFETCH(QString, cutAt);
        ServerFixture fx;
        fx.signIn(1);
        scriptPackResources(fx.server);
        OfflineJobStore store;
        // A first, whole pack with title "Før", to compare against after the cut.
        QVERIFY(await(store.enableOfflineForJob(Job::fromJson(jobJson(1, "Før")))).isAvailable());
        // These files are compared byte for byte after the interrupted download.
        const QStringList names{"manifest.json", "job.json", "documents.json", "documents/101.bin"};
        QList<QByteArray> before;
        for (const QString &name : names)
            before.append(readAll(file(1, name)));
        offline::testing::setBeforeCommitHook([cutAt](const QString &path) {
            if (path.endsWith(QLatin1Char('/') + cutAt))
                throw std::runtime_error("cut off");
        });
        // The second download, with a new title, is cut off at the named file.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(store.enableOfflineForJob(Job::fromJson(jobJson(1, "Etter")))));
        offline::testing::setBeforeCommitHook({});
        for (qsizetype i = 0; i < names.size(); ++i)
            QVERIFY2(readAll(file(1, names[i])) == before[i], qPrintable(names[i]));
        QCOMPARE(await(store.readAvailableJobs()).at(0).job.title, QStringLiteral("Før"));
        // Walks the parent folder, with hidden entries, so leftovers beside the job folder are
        // found too, not just those inside it.
        QDirIterator left(QDir(file(1, QString())).absolutePath() + QStringLiteral("/.."), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                          QDirIterator::Subdirectories);
        while (left.hasNext()) {
            const QString path = left.next();
            // ".part" and ".next" names would be partly written files or a pack waiting to be
            // swapped in.
            QVERIFY2(!path.endsWith(QLatin1String(".part")) && !path.contains(QLatin1String(".next")), qPrintable(path));
        }
        // The next download replaces it whole.
        QVERIFY(await(store.enableOfflineForJob(Job::fromJson(jobJson(1, "Etter")))).isAvailable());
        QCOMPARE(await(store.readAvailableJobs()).at(0).job.title, QStringLiteral("Etter"));
    }

    // A swap of two renames (a file system without the one-step exchange) that stops halfway: the
    // new pack cannot be moved in, nor the old one back. The job's folder has no pack then, the old
    // one is beside it as ".old" and the new one, whole, as ".next" (or, as the former program left
    // it, the old one alone), and a site report draft is written into the folder made again. The
    // next start (a store's first look at the job, or the offline list) and the next download put
    // a pack back, the new one when it is whole: the edit saved before the download is still
    // pending, the draft is kept, and nothing is left beside the pack.
    void halfSwappedPackIsPutBack_data()
    {
        QTest::addColumn<bool>("nextWhole");
        // The first action after the restart, which must put the pack back.
        QTest::addColumn<QString>("then"); // "start", "list" or "download"
        for (const bool nextWhole : {true, false}) {
            for (const char *then : {"start", "list", "download"}) {
                QTest::newRow(QByteArray(nextWhole ? "new pack whole, " : "old pack alone, ") + then)
                    << nextWhole << QString::fromLatin1(then);
            }
        }
    }
    void halfSwappedPackIsPutBack()
    {
        QFETCH(bool, nextWhole);
        QFETCH(QString, then);
        ServerFixture fx;
        fx.signIn(1);
        scriptPackResources(fx.server);
        // Cleaned, so it can be compared with the paths the hook receives.
        const QString live = QDir::cleanPath(file(1, QString()));
        {
            OfflineJobStore store;
            QVERIFY(await(store.enableOfflineForJob(Job::fromJson(jobJson(1, "Før")))).isAvailable());
            // A pending local edit made before the second download, to prove it survives the swap.
            await(store.cacheJobState(1, stateWithDescription(QStringLiteral("uten nett")), true));
            // Forces the swap to use two renames rather than one exchange.
            offline::testing::setOneStepExchange(false);
            // Throws when the live folder itself is about to be committed, between the two
            // renames.
            offline::testing::setBeforeCommitHook([live](const QString &path) {
                if (QDir::cleanPath(path) == live)
                    throw std::runtime_error("cut off");
            });
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(store.enableOfflineForJob(Job::fromJson(jobJson(1, "Etter")))));
            offline::testing::setBeforeCommitHook({});
            // Restored so the rest of the test uses the normal swap.
            offline::testing::setOneStepExchange(true);
        }
        // After the cut there is no live folder; both the old and the new pack sit beside it.
        QVERIFY(!QFileInfo::exists(live));
        QVERIFY(QFileInfo::exists(live + QStringLiteral(".old/manifest.json")));
        QVERIFY(QFileInfo::exists(live + QStringLiteral(".next/manifest.json")));
        // Removing ".next" leaves only ".old", the other case the restart must handle.
        if (!nextWhole)
            QVERIFY(QDir(live + QStringLiteral(".next")).removeRecursively());
        const Json draft{{"tekst", "skrevet etterpå"}};
        // putJson recreates the live folder only to hold this draft, as a write after the cut
        // would.
        putJson(1, QStringLiteral("site_report_draft.json"), draft);

        // The program started again.
        OfflineJobStore store;
        // The whole new pack wins when it exists; otherwise the old one comes back.
        QString title = QString::fromUtf8(nextWhole ? "Etter" : "Før");
        if (then == QLatin1String("list")) {
            const QList<OfflineJobEntry> jobs = await(store.readAvailableJobs());
            QCOMPARE(jobs.size(), 1);
            QCOMPARE(jobs.first().job.title, title);
        } else if (then == QLatin1String("download")) {
            title = QStringLiteral("Igjen");
            QVERIFY(await(store.enableOfflineForJob(Job::fromJson(jobJson(1, "Igjen")))).isAvailable());
        }
        // For the "start" row, this status read is the store's first look at the job and must
        // restore the pack.
        const OfflineJobStatus status = await(store.getStatus(1));
        QVERIFY(status.isAvailable());
        // The edit made before the cut stays pending, even in the new pack.
        QVERIFY(status.pendingJobStateSync());
        QCOMPARE(await(store.readCachedJobState(1))->sjaDescription(), QStringLiteral("uten nett"));
        // The draft written into the recreated folder is kept.
        COMPARE_JSON(fileJson(1, QStringLiteral("site_report_draft.json")), draft);
        QCOMPARE(QString::fromStdString(fileJson(1, QStringLiteral("job.json"))["title"].get<std::string>()), title);
        QCOMPARE(await(store.readCachedDocumentBytes(1, 101)), std::optional<QByteArray>("innhold 101"));
        // Nothing is left beside the live folder.
        QVERIFY(!QFileInfo::exists(live + QStringLiteral(".old")));
        QVERIFY(!QFileInfo::exists(live + QStringLiteral(".next")));
    }

    // A document is written into the pack as it arrives, never held whole, and the pack's files are
    // written and flushed off the window's thread.
    void documentsStreamIntoThePack()
    {
        ServerFixture fx;
        fx.signIn(1);
        scriptPackResources(fx.server);
        QByteArray content(2 * 1024 * 1024, 'd');
        // A digit every 4093 bytes makes misplaced or repeated pieces change the result.
        for (qsizetype i = 0; i < content.size(); i += 4093)
            content[i] = char('0' + i % 10);
        StandinResponse paced = StandinResponse::raw(content, 200, "application/pdf");
        // 64 KB pieces every 20 ms: 32 pieces, so the document takes at least about 600 ms to
        // arrive.
        paced.pieceBytes = 64 * 1024;
        paced.pieceIntervalMs = 20;
        fx.server.script("GET", "/job-documents/101/download", paced);
        QList<bool> onWindowThread;
        // Records, for every file commit, whether it ran on the main thread.
        offline::testing::setBeforeCommitHook([&onWindowThread](const QString &) {
            onWindowThread << (QThread::currentThread() == QCoreApplication::instance()->thread());
        });

        OfflineJobStore store;
        auto download = std::make_shared<Background<OfflineJobStatus>>();
        runInBackground(store.enableOfflineForJob(Job::fromJson(jobJson(1))), download);
        // While the document still comes in, a part of it (more than the first piece) is on disk.
        const QDir documents(file(1, QStringLiteral("documents")));
        // A document file bigger than one piece but smaller than the whole shows writing started
        // while data still came in.
        const auto partOnDisk = [&] {
            for (const QFileInfo &info : documents.entryInfoList(QDir::Files)) {
                if (info.size() > paced.pieceBytes && info.size() < content.size())
                    return true;
            }
            return false;
        };
        // Waits up to 5 s for a partly written file or for the download to finish.
        QVERIFY(QTest::qWaitFor([&] { return partOnDisk() || download->done; }, 5000));
        // If the download ended first, the document reached disk only when complete.
        QVERIFY2(!download->done, "the document reached the disk only once it was whole");
        QVERIFY(QTest::qWaitFor([&] { return download->done; }, 10000));
        QVERIFY(!download->error);
        QVERIFY(download->value->isAvailable());
        QCOMPARE(await(store.readCachedDocumentBytes(1, 101)), std::optional<QByteArray>(content));
        // At least one commit happened, so the check below has something to judge.
        QVERIFY(!onWindowThread.isEmpty());
        // No commit ran on the main thread.
        QVERIFY(!onWindowThread.contains(true));
    }

    // A document the server sends compressed although it was asked for as stored, whole or cut
    // short: the pack never holds the packed bytes as the document. The download fails as damaged,
    // leaving no pack and no part of the file.
    void packedDocumentNeverReachesThePack_data()
    {
        QTest::addColumn<bool>("cutShort");
        QTest::newRow("whole") << false;
        QTest::newRow("cut short") << true;
    }

    void packedDocumentNeverReachesThePack()
    {
        QFETCH(bool, cutShort);
        ServerFixture fx;
        fx.signIn(1);
        scriptPackResources(fx.server);
        QByteArray content;
        // Repeating digits and spaces compress well, giving about 3 MB of text.
        for (qint64 i = 0; content.size() < 3 * 1024 * 1024; ++i)
            content += QByteArray::number(i * 7919 % 100003) + ' ';
        const QByteArray packed = gzipped(content);
        StandinResponse answer = StandinResponse::raw(packed, 200, "application/pdf");
        // The answer claims gzip although the client asked for no encoding.
        answer.headers.append({QByteArray("Content-Encoding"), QByteArray("gzip")});
        if (cutShort) {
            // The announced length is the whole body's, but only part of it comes.
            answer.headers.append({QByteArray("Content-Length"), QByteArray::number(packed.size())});
            // Two thirds of the compressed body is sent under the full length.
            answer.body = packed.left(packed.size() * 2 / 3);
        }
        fx.server.script("GET", "/job-documents/101/download", answer);

        OfflineJobStore store;
        const QString failure = thrownText<ApiException>([&] { await(store.enableOfflineForJob(Job::fromJson(jobJson(1)))); });
        // Both rows fail with the broken-answer text.
        QCOMPARE(failure, net::brokenAnswerText());
        // The last request for the document asked for "identity", i.e. stored bytes.
        QCOMPARE(fx.server.requestsTo("GET", QStringLiteral("/job-documents/101/download")).constLast().header("Accept-Encoding"),
                 std::optional<QByteArray>("identity"));
        QVERIFY(!QFileInfo::exists(file(1, QStringLiteral("manifest.json"))));
        // No document file, whole or partial, is left.
        QCOMPARE(QDir(file(1, QStringLiteral("documents"))).entryList(QDir::Files), QStringList());
        QVERIFY(!await(store.isOfflineAvailable(1)));
    }

    // A download that fails half-way (a document gone silent) leaves the pack as it was before it,
    // file for file, and no part of a file behind.
    void failedDownloadLeavesThePackAsItWas()
    {
        ServerFixture fx;
        fx.signIn(1);
        scriptPackResources(fx.server);
        OfflineJobStore store;
        const Job job = Job::fromJson(jobJson(1));
        QVERIFY(await(store.enableOfflineForJob(job)).isAvailable());
        // Maps each file's path relative to the job folder to its bytes, for an exact comparison.
        const auto snapshot = [this] {
            QMap<QString, QByteArray> files;
            const QDir folder(file(1, QString()));
            QDirIterator it(folder.path(), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                files.insert(folder.relativeFilePath(path), readAll(path));
            }
            return files;
        };
        const QMap<QString, QByteArray> before = snapshot();

        // The server's documents have changed; the last of them stops half-way.
        fx.server.route("GET", "/job-documents/(\\d+)/download", [](StandinServer &, const RecordedRequest &, const auto &match) {
            return StandinResponse::raw("ny versjon " + match.captured(1).toUtf8(), 200, "application/pdf");
        });
        StandinResponse silent = StandinResponse::raw("ny versjon 102", 200, "application/pdf");
        // silentAfter stops the answer part way, so document 102 stalls.
        silent.silentAfter = 4;
        fx.server.script("GET", "/job-documents/102/download", silent);
        {
            // Shortens time-outs only inside this block, so the stall times out quickly.
            TimeoutScale shortTimeouts(0.01);
            // The stall ends the download with the client's time-out text.
            QCOMPARE(thrownText<ApiException>([&] { await(store.enableOfflineForJob(job)); }), ApiClient::timeoutText());
        }
        const QMap<QString, QByteArray> after = snapshot();
        QCOMPARE(after.keys(), before.keys());
        // Same files with the same bytes: nothing of the new versions remains.
        QVERIFY(after == before);
        // Documents still read the old content.
        QCOMPARE(await(store.readCachedDocumentBytes(1, 100)), std::optional<QByteArray>("innhold 100"));
    }

    // An edit saved to the server while a job's first offline download runs is what the pack
    // holds afterwards: the pack never replaces a copy on the server newer than its own.
    void editsSavedWhileTakenOfflineAreKept_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<bool>("siteReport");
        // The save starts while a document downloads; both job state and site report are checked.
        QTest::newRow("job state saved while the documents download") << "documents" << false;
        QTest::newRow("site report saved while the documents download") << "documents" << true;
        // The state is read at the request's arrival and answered later, so a save in between
        // makes that answer stale.
        QTest::newRow("job state saved while it is fetched") << "fetch" << false;
        // The save is stored at once but answered after the download has written the pack.
        QTest::newRow("job state answered after the pack is written") << "late answer" << false;
    }

    void editsSavedWhileTakenOfflineAreKept()
    {
        QFETCH(QString, moment);
        QFETCH(bool, siteReport);
        ServerFixture fx;
        fx.signIn(1);
        scriptPackResources(fx.server);
        fx.server.data()["job_states"]["1"] = stateWithDescription(QStringLiteral("før")).toJson();
        fx.server.data()["site_reports"]["1"] = Json{{"tekst", "før"}};
        if (moment == "documents") {
            fx.server.route("GET", "/job-documents/(\\d+)/download", [](StandinServer &, const RecordedRequest &, const auto &match) {
                StandinResponse slow = StandinResponse::raw("innhold " + match.captured(1).toUtf8(), 200, "application/pdf");
                // Slow documents give the save time to reach the server during the download.
                slow.delayMs = 300;
                return slow;
            });
        } else if (moment == "fetch") {
            // The state as it is when the request arrives, answered a while later.
            fx.server.route("GET", "/jobs/1/state", [](StandinServer &server, const RecordedRequest &, const auto &) {
                // The state is captured when the GET arrives, before the save lands.
                StandinResponse slow = StandinResponse::json(server.data()["job_states"]["1"]);
                slow.delayMs = 300;
                return slow;
            });
        } else {
            // The edit is stored at once and answered a while later.
            fx.server.route("PUT", "/jobs/1/state", [](StandinServer &server, const RecordedRequest &request, const auto &) {
                // Stored before the answer, so a read in between already sees it.
                server.data()["job_states"]["1"] = request.json();
                StandinResponse slow = StandinResponse::json(request.json());
                slow.delayMs = 400;
                return slow;
            });
        }
        // The request whose arrival starts the save.
        const QString trigger = moment == "documents" ? QStringLiteral("/job-documents/100/download")
                                                      : QStringLiteral("/jobs/1/state");
        auto api = std::make_shared<JobStateApi>();
        auto saved = std::make_shared<Background<bool>>();
        bool started = false;
        QObject context;
        // Starts the save once, on the first GET of the trigger path; later requests do not start
        // another.
        connect(&fx.server, &StandinServer::requestReceived, &context, [&](const RecordedRequest &request) {
            if (started || request.method != "GET" || request.path() != trigger)
                return;
            started = true;
            runInBackground(saveEdit(api, siteReport), saved);
        });

        OfflineJobStore store;
        QVERIFY(await(store.enableOfflineForJob(Job::fromJson(jobJson(1)))).isAvailable());
        QVERIFY(QTest::qWaitFor([&] { return saved->done; }, 5000));
        // The save neither threw nor failed.
        QVERIFY(!saved->error && *saved->value);
        if (siteReport) {
            COMPARE_JSON(fx.server.data()["site_reports"]["1"], (Json{{"tekst", "etter"}}));
            // The pack holds the saved report, not the older one the download read.
            COMPARE_JSON(await(store.readCachedSiteReport(1)).value_or(Json()), (Json{{"tekst", "etter"}}));
            // A read through the client answers the same newer report.
            COMPARE_JSON(await(api->fetchSiteReport(1)), (Json{{"tekst", "etter"}}));
        } else {
            COMPARE_JSON(fx.server.data()["job_states"]["1"]["sja_description"], "etter");
            // The pack's job state is the newer one.
            QCOMPARE(await(store.readCachedJobState(1))->sjaDescription(), QStringLiteral("etter"));
            QCOMPARE(await(api->fetchJobState(1)).sjaDescription(), QStringLiteral("etter"));
        }
        const OfflineJobStatus status = await(store.getStatus(1));
        // The saves reached the server, so no flag is pending.
        QVERIFY(!status.pendingJobStateSync() && !status.pendingSiteReportSync());
    }

    // Saves that reach the server during every round of the copies: the download gives up with a
    // "try again" instead of writing copies older than the last save.
    void downloadGivesUpWhenSavesKeepLanding()
    {
        ServerFixture fx;
        fx.signIn(1);
        scriptPackResources(fx.server);
        fx.server.data()["job_states"]["1"] = stateWithDescription(QStringLiteral("før")).toJson();
        fx.server.route("GET", "/jobs/1/state", [](StandinServer &server, const RecordedRequest &, const auto &) {
            // Kept back until the save started as it arrived has ended, however slow the machine.
            StandinResponse slow = StandinResponse::json(server.data()["job_states"]["1"]);
            // Held until the save started with this request has finished.
            slow.held = true;
            return slow;
        });
        auto api = std::make_shared<JobStateApi>();
        std::vector<std::shared_ptr<Background<bool>>> saves;
        QObject context;
        // Each GET of the job state starts a new save, so every round's state read is followed by
        // a save.
        connect(&fx.server, &StandinServer::requestReceived, &context, [&](const RecordedRequest &request) {
            if (request.method != "GET" || request.path() != QStringLiteral("/jobs/1/state"))
                return;
            saves.push_back(std::make_shared<Background<bool>>());
            runInBackground(saveEdit(api, false), saves.back());
        });
        // Lets the job state out once the save started with its request has ended.
        QTimer releaser;
        // Checked every millisecond: the held answer is released only once the latest save is
        // done.
        releaser.setInterval(1);
        connect(&releaser, &QTimer::timeout, &context, [&] {
            if (fx.server.heldCount() > 0 && !saves.empty() && saves.back()->done)
                fx.server.releaseHeld();
        });
        releaser.start();

        OfflineJobStore store;
        try {
            await(store.enableOfflineForJob(Job::fromJson(jobJson(1))));
            QFAIL("the download succeeded");
        } catch (const ApiException &error) {
            // The download gives up with its "changed while downloading" text.
            QCOMPARE(error.message(), offline::changedWhileDownloadingText());
        }
        // Ten saves means the state was read ten times before the download gave up.
        QCOMPARE(saves.size(), size_t(10));
        // Nothing was written, since every round's copies were older than the last save.
        QVERIFY(!QFileInfo::exists(file(1, QStringLiteral("manifest.json"))));
        QVERIFY(!QFileInfo::exists(file(1, QStringLiteral("job_state.json"))));
        // Waits for every save to end before the server and api go away.
        QVERIFY(QTest::qWaitFor([&] { return std::ranges::all_of(saves, [](const auto &save) { return save->done; }); }, 5000));
    }

    void downloadFailuresAndPendingEdits()
    {
        ServerFixture fx;
        fx.signIn(1);
        scriptPackResources(fx.server);
        Job job = Job::fromJson(jobJson(1));
        OfflineJobStore store;

        // The job state request failing ends the download: no manifest.
        fx.server.script("GET", "/jobs/1/state", StandinResponse::raw({}, 500));
        // The download throws and leaves no manifest.
        QVERIFY_THROWS_EXCEPTION(ApiException, await(store.enableOfflineForJob(job)));
        QVERIFY(!QFileInfo::exists(file(1, QStringLiteral("manifest.json"))));

        // A kept report the server never took, made from its copy, becomes the pack's site report,
        // pending, and goes.
        writeDraft(1, Json{{"kilde", "utkast"}}, Json{{"kilde", "server"}});
        fx.server.data()["site_reports"]["1"] = Json{{"kilde", "server"}};
        await(store.enableOfflineForJob(job));
        // QTRY because the draft's removal can finish after the download returns.
        QTRY_VERIFY(!QFileInfo::exists(draftFile(1)));
        COMPARE_JSON(fileJson(1, QStringLiteral("site_report.json")), (Json{{"kilde", "utkast"}}));
        // Taken into the pack, the report waits there to be sent.
        QVERIFY(await(store.getStatus(1)).pendingSiteReportSync());

        // Downloading again while the job state is pending keeps it and its flag.
        await(store.cacheJobState(1, stateWithDescription(QStringLiteral("lokal endring")), true));
        const auto synced = await(store.getStatus(1)).lastSyncedAt();
        await(store.enableOfflineForJob(job));
        // The second download keeps the pending local state rather than the server's.
        QCOMPARE(await(store.readCachedJobState(1))->sjaDescription(), QStringLiteral("lokal endring"));
        const OfflineJobStatus status = await(store.getStatus(1));
        QVERIFY(status.pendingJobStateSync() && status.pendingSiteReportSync());
        // lastSyncedAt is unchanged by the download while edits are pending.
        QCOMPARE(status.lastSyncedAt(), synced);

        // The sync sends both.
        const OfflineSyncResult result = await(store.syncPendingChanges(1));
        // Both were pending, so the sync sends both and none stays pending.
        QCOMPARE(result, (OfflineSyncResult{true, true, 0}));
        COMPARE_JSON(fx.server.data()["site_reports"]["1"], (Json{{"kilde", "utkast"}}));
        COMPARE_JSON(fx.server.data()["job_states"]["1"]["sja_description"], "lokal endring");
        // No draft reappears after the sync.
        QVERIFY(!QFileInfo::exists(draftFile(1)));
    }

    // The account's kept report as a download meets it: sent again through the one save path, so
    // compared with the pack's new copy: taken into the pack (and removed) only when it was made
    // from that copy, removed when the copy holds it already; any other stays kept, for the site
    // report page to offer. A draft an earlier version kept elsewhere is taken over first.
    void downloadAndTheDraft_data()
    {
        // What kind of draft the account holds when the download starts.
        QTest::addColumn<QString>("draft");  // "made on the server's copy", "already there", "made on another copy", "refused", "earlier version"
        QTest::addColumn<QString>("packReport");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("draftStays");
        // Made on the server's copy: the draft goes into the pack as pending and is removed.
        QTest::newRow("made on the server's copy") << "made on the server's copy" << "utkast" << true << false;
        // The server already holds the draft's report: the draft goes and nothing is pending.
        QTest::newRow("already on the server") << "already there" << "server" << false << false;
        // Made on another copy: the pack keeps the server's copy and the draft stays.
        QTest::newRow("made on another copy") << "made on another copy" << "server" << false << true;
        // A draft the server refused stays too.
        QTest::newRow("refused") << "refused" << "server" << false << true;
        // A plain report in the old draft file is taken over but stays kept.
        QTest::newRow("of an earlier version") << "earlier version" << "server" << false << true;
        // An old draft with its own base is handled like a current draft made on the server's
        // copy.
        QTest::newRow("an earlier version's draft made on the server's copy") << "earlier draft" << "utkast" << true << false;
    }
    void downloadAndTheDraft()
    {
        QFETCH(QString, draft);
        QFETCH(QString, packReport);
        QFETCH(bool, pending);
        QFETCH(bool, draftStays);
        ServerFixture fx;
        fx.signIn(1);
        scriptPackResources(fx.server);
        const Json server{{"kilde", "server"}};
        fx.server.data()["site_reports"]["1"] = server;
        const Json mine{{"kilde", "utkast"}};
        // The old draft's location, built for the current account.
        const QString earlierDraft = offline::siteReportDraftFile(AppFolders::currentAccount(), 1);
        if (draft == QLatin1String("made on the server's copy"))
            writeDraft(1, mine, server);
        else if (draft == QLatin1String("already there"))
            writeDraft(1, server, Json{{"kilde", "eldre"}});
        else if (draft == QLatin1String("made on another copy"))
            writeDraft(1, mine, Json{{"kilde", "eldre"}});
        else if (draft == QLatin1String("refused"))
            writeDraft(1, mine, server, QStringLiteral("Jobben er låst"));
        else if (draft == QLatin1String("earlier draft"))
            writeAll(earlierDraft, json::indented(Json{{"kept", 2}, {"report", mine}, {"base", server}}));
        else
            writeAll(earlierDraft, json::indented(mine));
        OfflineJobStore store;
        await(store.enableOfflineForJob(Job::fromJson(jobJson(1))));
        // QTRY because the draft is handled after the download returns.
        QTRY_COMPARE(QFileInfo::exists(draftFile(1)), draftStays);
        // A choice is needed for every row except the three whose drafts were taken in or already
        // held.
        QTRY_VERIFY(!KeptSaves::instance().waitsForChoice(AppFolders::currentAccount(), 1, KeptKind::SiteReport)
                    == (draft == QLatin1String("made on the server's copy") || draft == QLatin1String("already there")
                        || draft == QLatin1String("earlier draft")));
        // No save is still in flight when the test ends.
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
        // The old draft file is always gone, taken over into the kept saves.
        QVERIFY(!QFileInfo::exists(earlierDraft));
        COMPARE_JSON(fileJson(1, QStringLiteral("site_report.json")), (Json{{"kilde", json::toStd(packReport)}}));
        QCOMPARE(await(store.getStatus(1)).pendingSiteReportSync(), pending);
        if (draftStays)
            COMPARE_JSON(draftJson(1), mine);
        // No report was sent; the draft only met the pack.
        QVERIFY(fx.server.requestsTo("PUT", QStringLiteral("/jobs/1/site-report")).isEmpty());
        KeptSaves::instance().forget();
    }

    void syncCases()
    {
        ServerFixture fx;
        fx.signIn(1);
        OfflineJobStore store;

        // Not held offline: nothing at all.
        QCOMPARE(await(store.syncPendingChanges(1)), OfflineSyncResult{});
        QVERIFY(!QFileInfo::exists(file(1, QStringLiteral("manifest.json"))));

        // Nothing pending: the same manifest again, no request.
        holdOffline(1);
        const QByteArray manifestBefore = readAll(file(1, QStringLiteral("manifest.json")));
        QCOMPARE(await(store.syncPendingChanges(1)), OfflineSyncResult{});
        // The manifest's content is unchanged, compared as JSON.
        COMPARE_JSON(json::parse(readAll(file(1, QStringLiteral("manifest.json")))), json::parse(manifestBefore));
        // Nothing pending, so no request.
        QVERIFY(fx.server.requests().isEmpty());

        // Only the site report pending.
        await(store.cacheSiteReport(1, Json{{"tekst", "rapport"}}, true));
        // A kept copy of the same report, with no base.
        writeDraft(1, Json{{"tekst", "rapport"}}, std::nullopt);
        // Only the site report is sent.
        QCOMPARE(await(store.syncPendingChanges(1)), (OfflineSyncResult{false, true, 0}));
        // The account's kept copy of what went goes once it is sent again: the pack holds it.
        QCOMPARE(await(JobStateApi().sendKept(AppFolders::currentAccount(), 1, KeptKind::SiteReport)).outcome,
                 JobStateApi::KeptSend::Gone);
        QVERIFY(!QFileInfo::exists(draftFile(1)));
        // The report the sync sent became the local copy.
        COMPARE_JSON(fileJson(1, QStringLiteral("site_report_local.json")), (Json{{"tekst", "rapport"}}));

        // A pending flag without a pack file stays set.
        putJson(1, QStringLiteral("manifest.json"), manifest(1, true, "2024-05-01T10:00:00.000", true, false));
        // A flag set without job_state.json stays set and is counted as still pending.
        QCOMPARE(await(store.syncPendingChanges(1)), (OfflineSyncResult{false, false, 1}));

        // The job state request failing raises and changes no file.
        await(store.cacheJobState(1, stateWithDescription(QStringLiteral("a")), true));
        // Captured before the failing sync, for an exact comparison.
        const QByteArray stateBefore = readAll(file(1, QStringLiteral("job_state.json")));
        const QByteArray manifestPending = readAll(file(1, QStringLiteral("manifest.json")));
        fx.server.script("PUT", "/jobs/1/state", StandinResponse::raw({}, 500));
        // The failing request throws and changes neither file.
        QVERIFY_THROWS_EXCEPTION(ApiException, await(store.syncPendingChanges(1)));
        QCOMPARE(readAll(file(1, QStringLiteral("job_state.json"))), stateBefore);
        QCOMPARE(readAll(file(1, QStringLiteral("manifest.json"))), manifestPending);

        // The site report failing after the job state went: the job state stays pending.
        await(store.cacheSiteReport(1, Json{{"tekst", "b"}}, true));
        fx.server.script("PUT", "/jobs/1/site-report", StandinResponse::raw({}, 500));
        // The site report fails after the job state went; the job state stays pending too.
        QVERIFY_THROWS_EXCEPTION(ApiException, await(store.syncPendingChanges(1)));
        OfflineJobStatus status = await(store.getStatus(1));
        QVERIFY(status.pendingJobStateSync() && status.pendingSiteReportSync());
        // A retry sends both.
        QCOMPARE(await(store.syncPendingChanges(1)), (OfflineSyncResult{true, true, 0}));
    }

    // Edits saved while syncs run against a slow server: none is lost, and in the end the server
    // holds the last one and nothing is pending.
    void editsDuringSlowSyncsAreNeverLost()
    {
        ServerFixture fx;
        fx.signIn(1);
        holdOffline(1);
        // Every answer is delayed by 15 ms.
        fx.server.setGlobalDelay(15);
        // Time-outs of seconds, not hundredths: a busy machine must not turn a slow answer into a failure.
        const double scale = durations::scale();
        // Time-outs long enough not to fail on a busy machine.
        durations::setScale(0.1);
        // The old scale comes back even when the test returns early.
        const auto restoreScale = qScopeGuard([scale] { durations::setScale(scale); });
        // Shared so background syncs and the test use the same store.
        auto store = std::make_shared<OfflineJobStore>();
        JobStateApi api;
        QString lastState;
        Json lastReport;
        const int rounds = 18;
        for (int round = 0; round < rounds; ++round) {
            lastState = QStringLiteral("endring %1").arg(round);
            lastReport = Json{{"runde", round}, {"activities", Json::array({Json{{"tekst", round}}})}};
            auto sync = std::make_shared<Background<OfflineSyncResult>>();
            // Counts before this round, so the waits below see a new PUT.
            const qsizetype statePuts = fx.server.requestsTo("PUT", QStringLiteral("/jobs/1/state")).size();
            const qsizetype reportPuts = fx.server.requestsTo("PUT", QStringLiteral("/jobs/1/site-report")).size();
            // From round 1 on, a sync starts before the round's saves.
            if (round > 0)
                runInBackground(store->syncPendingChanges(1), sync);
            else
                sync->done = true;
            // Save at a different moment of the sync each round: before it reads, while the job
            // state is being sent, while the site report is being sent.
            switch (round % 3) {
            case 1:
                QVERIFY(QTest::qWaitFor([&] {
                    return sync->done || fx.server.requestsTo("PUT", QStringLiteral("/jobs/1/state")).size() > statePuts;
                }));
                break;
            case 2:
                QVERIFY(QTest::qWaitFor([&] {
                    return sync->done
                           || fx.server.requestsTo("PUT", QStringLiteral("/jobs/1/site-report")).size() > reportPuts;
                }));
                break;
            default:
                break;
            }
            // Held offline, the save goes into the pack and raises its flag.
            await(api.saveJobState(1, stateWithDescription(lastState)));
            // The site report also goes into the pack, so it reports false.
            QVERIFY(!await(api.saveSiteReport(1, lastReport)).savedToServer);
            QVERIFY(QTest::qWaitFor([&] { return sync->done; }, 5000));
            if (sync->error)
                QFAIL(qPrintable(QStringLiteral("round %1: %2").arg(round).arg(thrownText<std::exception>([&] { std::rethrow_exception(sync->error); }))));
            // The round's save came during or after the sync, so the job state is still pending.
            QCOMPARE(await(store->getStatus(1)).pendingJobStateSync(), true);
        }
        // The final sync sends the last edits.
        const OfflineSyncResult last = await(store->syncPendingChanges(1));
        QCOMPARE(last, (OfflineSyncResult{true, true, 0}));
        // The server holds the last round's job state.
        COMPARE_JSON(fx.server.data()["job_states"]["1"]["sja_description"], json::toStd(lastState));
        COMPARE_JSON(fx.server.data()["site_reports"]["1"], lastReport);
        const OfflineJobStatus status = await(store->getStatus(1));
        // Nothing is pending after the final sync.
        QVERIFY(!status.pendingJobStateSync() && !status.pendingSiteReportSync());
        QCOMPARE(await(store->readCachedJobState(1))->sjaDescription(), lastState);
        COMPARE_JSON(fileJson(1, QStringLiteral("site_report.json")), lastReport);
        // No draft was ever kept.
        QVERIFY(!QFileInfo::exists(draftFile(1)));
    }
};

VEK_TEST_MAIN(OfflineTest)
#include "tst_offline.moc"

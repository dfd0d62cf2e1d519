// The site report page through the route table against the stand-in server: the load with its
// precedence and the silent save after it, the joined saves with their snack bars, saving only
// after a load, the activities with their check points, and the photos (picking, limits, the
// sign photo).

#include "AiRewriteButtonState.h"
#include "DemoData.h"
#include "FakePlatformServices.h"
#include "Navigator.h"
#include "PageHarness.h"
#include "PickedPhotos.h"
#include "SiteReportScreenState.h"
#include "TestSupport.h"

#include "config/Durations.h"
#include "models/Job.h"
#include "platform/AppFolders.h"
#include "services/auth/AuthSession.h"
#include "services/jobs/JobsApi.h"
#include "services/jobs/JobStateApi.h"
#include "services/jobs/KeptSaves.h"
#include "services/jobs/OfflineJobStore.h"
#include "services/jobs/OfflinePackLayout.h"
#include "services/saves/PendingSaves.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>

#include <optional>
#endif

namespace vek::test {
// The stand-in's reading of the transport forms (standin/JobStateRoutes.cpp).
Json decodeJobStateTransport(const Json &value);
} // namespace vek::test

using namespace vek;
using namespace vek::test;

namespace {

QString writeImage(const QString &path, QColor colour = Qt::red)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    QDir().mkpath(QFileInfo(path).absolutePath());
    image.save(path, "JPEG");
    return path;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QString base64Of(const QString &path)
{
    return QString::fromLatin1(readAll(path).toBase64());
}

// The account's kept site report of the job (KeptSaves).
QString keptReportFile(const QString &account, std::int64_t jobId)
{
    return QDir(account).filePath(QStringLiteral("unsent_saves/job_%1_site_report.json").arg(jobId));
}

enum class Setup { Server, OfflinePack, Draft, LocalCopy, Nothing };

} // namespace

Q_DECLARE_METATYPE(Setup)

class SiteReportTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<ServerFixture> m_fx;
    std::unique_ptr<FakePlatformServices> m_platform;

    StandinServer &server() { return m_fx->server; }
    Json &stored(std::int64_t id) { return server().data()["site_reports"][std::to_string(id)]; }
    QList<RecordedRequest> puts(std::int64_t id = 1)
    {
        return server().requestsTo("PUT", QStringLiteral("/jobs/%1/site-report").arg(id));
    }

    static SiteReportScreenState *state(PageHarness &h)
    {
        QQuickItem *page = h.currentPage();
        return page ? page->findChild<SiteReportScreenState *>() : nullptr;
    }
    // Opens the page of a demo job and waits for its load to end.
    static SiteReportScreenState *open(PageHarness &h, std::int64_t jobId = 1)
    {
        h.navigator()->openNamed(QStringLiteral("/site-report"), QVariant::fromValue(listedJob(jobId)));
        if (!h.waitForPage(QStringLiteral("SiteReportScreen")))
            return nullptr;
        SiteReportScreenState *s = state(h);
        if (!s || !QTest::qWaitFor([s] { return (s->loaded() || s->loadFailed()) && !s->loading(); }, 8000))
            return nullptr;
        return s;
    }
    // A photo picked for the sign, not yet read.
    QString pickSignPhoto(SiteReportScreenState *s)
    {
        const QString photo = writeImage(m_home->path(QStringLiteral("pics/skilt.jpg")));
        pickedphotos::remember(pickedphotos::scopeFor(1), photo);
        s->form().signImagePath = photo;
        s->form().signImageBase64.reset();
        return photo;
    }
    static bool idle(SiteReportScreenState *s)
    {
        return QTest::qWaitFor([s] { return !s->saving(); }, 15'000);
    }
    // Clicks once the layout has settled after the last change of the state.
    static void tap(PageHarness &h, const QString &name)
    {
        QTest::qWait(40);
        h.click(name);
    }
    // Replaces a field's whole text, as a user selecting it all and typing.
    static void retype(PageHarness &h, const QString &name, const QString &text)
    {
        QTest::qWait(40);
        h.typeInto(name, QString());
        QTest::keyClick(h.window(), Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(h.window(), Qt::Key_Delete);
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QGuiApplication::sendEvent(h.window(), &press);
            QGuiApplication::sendEvent(h.window(), &release);
        }
    }
    static bool enabled(PageHarness &h, const QString &name)
    {
        QQuickItem *item = h.find(name);
        return item && item->isEnabled() && item->isVisible();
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
        m_fx = std::make_unique<ServerFixture>();
        m_fx->signIn(1);
        m_platform = std::make_unique<FakePlatformServices>();
    }
    void cleanup()
    {
        m_platform.reset();
        m_fx.reset();
        m_home.reset();
        AuthSession::reset();
    }

    // ---- load ----------------------------------------------------------------------------------

    void loadsTheStoredReportWithoutSaving()
    {
        PageHarness h;
        SiteReportScreenState *s = open(h);
        QVERIFY(s);
        QVERIFY(s->loaded());
        QCOMPARE(h.text(QStringLiteral("serialNumberField")), QStringLiteral("TR-2026-0412"));
        QCOMPARE(h.text(QStringLiteral("jobNameField")), QStringLiteral("Nytt trafo-anlegg"));
        QCOMPARE(h.text(QStringLiteral("activityTitle1")), QStringLiteral("Kabelskjøting lavspent"));
        QCOMPARE(h.text(QStringLiteral("checkMomentValue0_1")), QStringLiteral("45"));
        QVERIFY(s->hasSignImage());
        QVERIFY(!h.find(QStringLiteral("clearSignImageButton"))->isVisible()); // only Base64 text, no path
        // Its photos have no file here: nothing to fill, so no save follows.
        QTest::qWait(100);
        QVERIFY(puts().isEmpty());
        QVERIFY(enabled(h, QStringLiteral("saveButton")));
        QVERIFY(!h.find(QStringLiteral("loadError"))->isVisible());
    }

    void loadPrecedence_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<int>("serverFailure"); // the status the server answers the read with; 0: the report
        QTest::addColumn<QString>("serial");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("server") << Setup::Server << 0 << "SERVER" << true;
        QTest::newRow("offline pack before the server") << Setup::OfflinePack << 0 << "PAKKE" << true;
        QTest::newRow("unsent draft before the server") << Setup::Draft << 0 << "UTKAST" << true;
        QTest::newRow("server down: the local copy") << Setup::LocalCopy << 500 << "LOKAL" << true;
        // The server knows no report: an empty one, whatever copy this computer holds.
        QTest::newRow("no report on the server: empty, not the local copy") << Setup::LocalCopy << 404 << "" << true;
        QTest::newRow("nothing anywhere") << Setup::Nothing << 500 << "" << false;
        // A job that never had a report: an empty report that can be saved.
        QTest::newRow("never had a report") << Setup::Nothing << 404 << "" << true;
    }
    void loadPrecedence()
    {
        QFETCH(Setup, setup);
        QFETCH(int, serverFailure);
        QFETCH(QString, serial);
        QFETCH(bool, loaded);
        stored(1) = Json{{"serial_number", "SERVER"}};
        const Job job = listedJob(1);
        OfflineJobStore store;
        if (setup == Setup::OfflinePack) {
            await(store.enableOfflineForJob(job));
            QVERIFY(await(store.cacheSiteReport(1, Json{{"serial_number", "PAKKE"}}, false)));
        }
        if (setup == Setup::Draft)
            await(KeptSaves::keep(AppFolders::currentAccount(), 1, KeptKind::SiteReport,
                                  KeptState{Json{{"serial_number", "UTKAST"}}, std::nullopt, {}}));
        if (setup == Setup::LocalCopy)
            await(store.cacheLocalSiteReport(1, Json{{"serial_number", "LOKAL"}}));
        if (serverFailure != 0)
            server().script("GET", QStringLiteral("/jobs/1/site-report"),
                            StandinResponse::detail(QStringLiteral("Not Found"), serverFailure), -1);

        PageHarness h;
        SiteReportScreenState *s = open(h);
        QVERIFY(s);
        QCOMPARE(s->serialNumber(), serial);
        QCOMPARE(s->loaded(), loaded);
        // Without a stored report the form keeps the job's title and date; it can be saved only
        // when the report was read.
        QCOMPARE(s->jobName(), job.title);
        QCOMPARE(s->date(), job.scheduledDate);
        QCOMPARE(enabled(h, QStringLiteral("saveButton")), loaded);
        QCOMPARE(enabled(h, QStringLiteral("generateReportButton")), loaded);
        QCOMPARE(h.find(QStringLiteral("loadError"))->isVisible(), !loaded);
        if (loaded && serverFailure == 404 && setup == Setup::Nothing) {
            tap(h, QStringLiteral("saveButton"));
            QTRY_COMPARE(h.snackBarText(), QStringLiteral("Anleggsrapport lagret."));
            QCOMPARE(puts().size(), 1);
        }
    }

    // On a slow line the form takes no input while the report loads: the load would replace what
    // was typed, picked or added meanwhile.
    void formTakesNoInputWhileLoading()
    {
        // The answer kept back stays far inside the read's time-out.
        const TimeoutScale unhurried(1.0);
        stored(1) = Json{{"job_name", "Lagret navn"}, {"serial_number", "LAGRET"}};
        // Kept back until the form has been tried, however slow the machine.
        StandinResponse slow = StandinResponse::json(stored(1));
        slow.held = true;
        server().script("GET", QStringLiteral("/jobs/1/site-report"), slow);
        PageHarness h;
        h.navigator()->openNamed(QStringLiteral("/site-report"), QVariant::fromValue(listedJob(1)));
        QVERIFY(h.waitForPage(QStringLiteral("SiteReportScreen")));
        SiteReportScreenState *s = state(h);
        QVERIFY(s);
        QTRY_VERIFY(h.isShown(QStringLiteral("serialNumberField")));
        QVERIFY(s->loading());
        const int activities = int(s->form().activities.size());

        h.typeInto(QStringLiteral("serialNumberField"), QStringLiteral("skrevet"));
        tap(h, QStringLiteral("signImageBox"));
        tap(h, QStringLiteral("addActivityButton"));
        QVERIFY(s->loading());
        QCOMPARE(h.text(QStringLiteral("serialNumberField")), QString());
        QVERIFY(m_platform->pickCalls.isEmpty());
        QCOMPARE(int(s->form().activities.size()), activities);
        QTRY_COMPARE(server().heldCount(), 1);
        server().releaseHeld();

        QTRY_VERIFY(s->loaded());
        QTRY_COMPARE(h.text(QStringLiteral("serialNumberField")), QStringLiteral("LAGRET"));
        QCOMPARE(h.text(QStringLiteral("jobNameField")), QStringLiteral("Lagret navn"));
        // Once loaded the form takes input.
        h.typeInto(QStringLiteral("serialNumberField"), QStringLiteral("-2"));
        QTRY_COMPARE(s->serialNumber(), QStringLiteral("LAGRET-2"));
    }

    void failedLoadCanBeRetriedAndNeverSaves()
    {
        // Every attempt of the read fails.
        server().script("GET", QStringLiteral("/jobs/1/site-report"), StandinResponse::detail(QStringLiteral("Feil"), 500),
                        JobStateApi::kReadAttempts);
        PageHarness h;
        SiteReportScreenState *s = open(h);
        QVERIFY(s);
        QVERIFY(s->loadFailed());
        QCOMPARE(h.text(QStringLiteral("loadError")), QStringLiteral("Kunne ikke laste anleggsrapporten."));
        // The export's save refuses too, so an empty form never replaces the stored report.
        QCOMPARE(outcome([s] {
                     await(s->persistReport(false));
                     return QStringLiteral("saved");
                 }),
                 QStringLiteral("other: ") + SiteReportScreenState::notLoadedText());
        s->saveReport();
        QTest::qWait(50);
        QVERIFY(puts().isEmpty());

        tap(h, QStringLiteral("retryLoadButton"));
        QTRY_VERIFY(s->loaded());
        QCOMPARE(s->serialNumber(), QStringLiteral("TR-2026-0412"));
        QVERIFY(!h.find(QStringLiteral("loadError"))->isVisible());
        QVERIFY(enabled(h, QStringLiteral("saveButton")));
    }

    void pickedFilesAreFilledAndSavedSilently()
    {
        const QString photo = writeImage(m_home->path(QStringLiteral("pics/skilt.jpg")));
        pickedphotos::remember(pickedphotos::scopeFor(1), photo);
        stored(1)["sign_image_path"] = json::toStd(photo);
        stored(1)["sign_image_base64"] = "";
        // The silent save's answer is kept back until the page has been looked at while it saves.
        server().holdAnswersTo("PUT", QStringLiteral("/jobs/1/site-report"));
        PageHarness h;
        QSignalSpy snacks(h.navigator(), &Navigator::snackBarRequested);
        h.navigator()->openNamed(QStringLiteral("/site-report"), QVariant::fromValue(listedJob(1)));
        QVERIFY(h.waitForPage(QStringLiteral("SiteReportScreen")));
        SiteReportScreenState *s = state(h);
        QTRY_VERIFY(s->saving());
        QCOMPARE(h.text(QStringLiteral("progressLine")), QStringLiteral("Lagrer anleggsrapport..."));
        QVERIFY(!enabled(h, QStringLiteral("saveButton")));
        QTRY_COMPARE(server().heldCount(), 1);
        server().holdAnswers(false);
        QVERIFY(idle(s));
        QCOMPARE(puts().size(), 1);
        QCOMPARE(QString::fromStdString(stored(1)["sign_image_base64"].get<std::string>()), base64Of(photo));
        // The page keeps the text it saved with the path.
        QCOMPARE(s->signImageBase64(), base64Of(photo));
        QVERIFY(h.find(QStringLiteral("clearSignImageButton"))->isVisible());
        QCOMPARE(snacks.size(), 0);
    }

    // A report names files by path, and anyone who may write it can name any path: files this user
    // never picked here (a readable secret, a device, a pipe) are never opened, read or sent.
    void foreignPathsAreNeverOpened()
    {
        const QString secret = m_home->path(QStringLiteral("secret.txt"));
        {
            QFile file(secret);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("hemmelig");
        }
        QStringList paths{secret, QStringLiteral("/dev/zero")};
#ifdef Q_OS_UNIX
        const QString fifo = m_home->path(QStringLiteral("fifo.jpg"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        paths.append(fifo);
#endif
        Json activity{{"title", "A"}, {"image_paths", Json::array()}, {"image_base64", Json::array()}};
        for (const QString &path : paths) {
            activity["image_paths"].push_back(json::toStd(path));
            activity["image_base64"].push_back(nullptr);
        }
        stored(1) = Json{{"sign_image_path", json::toStd(secret)}, {"sign_image_base64", ""},
                         {"activities", Json::array({activity})}};
        PageHarness h;
        QElapsedTimer clock;
        clock.start();
        SiteReportScreenState *s = open(h);
        QVERIFY(s);
        QTest::qWait(100);
        QVERIFY(puts().isEmpty()); // nothing was filled
        tap(h, QStringLiteral("saveButton"));
        QVERIFY(idle(s));
        QCOMPARE(puts().size(), 1);
        QVERIFY(clock.elapsed() < 8000);
        const Json sent = stored(1);
        QCOMPARE(sent["sign_image_base64"].get<std::string>(), std::string());
        QCOMPARE(json::compact(sent["activities"][0]["image_base64"]),
                 json::compact(Json(std::vector<Json>(size_t(paths.size()), nullptr))));
        QVERIFY(!puts().first().body.contains(QByteArray("aGVtbWVsaWc"))); // "hemmelig" in Base64
    }

    // The Base64 text the report holds is its picture: another file now under the same name (a
    // camera counting from IMG_0001 again) never replaces it.
    void heldPhotoIsNotSwapped()
    {
        const QString path = writeImage(m_home->path(QStringLiteral("DCIM/IMG_0001.JPG")), Qt::red);
        const QString held = base64Of(path);
        writeImage(path, Qt::green);
        pickedphotos::remember(pickedphotos::scopeFor(1), path);
        stored(1)["sign_image_path"] = json::toStd(path);
        stored(1)["sign_image_base64"] = json::toStd(held);
        PageHarness h;
        SiteReportScreenState *s = open(h);
        QVERIFY(s);
        QTest::qWait(100);
        QVERIFY(puts().isEmpty());
        tap(h, QStringLiteral("saveButton"));
        QVERIFY(idle(s));
        QCOMPARE(QString::fromStdString(stored(1)["sign_image_base64"].get<std::string>()), held);
        QCOMPARE(s->signImageBase64(), held);
    }

    // A picked photo whose file is gone by the save: the save fails with a message that names it,
    // and nothing is sent or reported as saved.
    void unreadablePickedPhotoFailsTheSave()
    {
        stored(1) = Json{{"activities", Json::array({Json{{"title", "Kabelskjøting"}}})}};
        PageHarness h;
        SiteReportScreenState *s = open(h);
        QVERIFY(s);
        const QString photo = writeImage(m_home->path(QStringLiteral("pics/skap.jpg")));
        m_platform->pickedFiles.enqueue({photo});
        await(s->runPickImageForActivity(0, 0));
        QCOMPARE(s->form().activities[0].imagePaths[0], std::optional<QString>(photo));
        QVERIFY(QFile::remove(photo));
        server().clearRequests();
        QSignalSpy snacks(s, &SiteReportScreenState::snackBarShown);
        await(s->persistReport(true));
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks.first().first().toString(),
                 QStringLiteral("Kunne ikke lese bildet \"skap.jpg\" i aktiviteten \"Kabelskjøting\". "
                                "Velg bildet på nytt eller fjern det."));
        QVERIFY(puts().isEmpty());
        // The export's save fails with the same message.
        QCOMPARE(outcome([s] {
                     await(s->persistReport(false));
                     return QStringLiteral("saved");
                 }),
                 QStringLiteral("other: ") + snacks.first().first().toString());
        QVERIFY(puts().isEmpty());
    }

    // "Lagre" reads the photos on the reader pool: the window goes on at once, and the report is
    // sent with the photo's text once it is read.
    void savingReadsPhotosOffTheWindowThread()
    {
        PageHarness h;
        SiteReportScreenState *s = open(h);
        QVERIFY(s && s->loaded());
        const QString photo = pickSignPhoto(s);
        // Every reader thread busy: the photo can be read only once they are let go.
        ReaderPoolGate gate;
        s->saveReport();
        QVERIFY(s->saving());
        QTest::qWait(100); // the window goes on meanwhile
        QVERIFY(s->saving());
        QVERIFY(!s->form().signImageBase64);
        QVERIFY(puts().isEmpty());
        gate.release();
        QTRY_COMPARE(h.snackBarText(), SiteReportScreenState::savedText());
        QCOMPARE(puts().size(), 1);
        QCOMPARE(QString::fromStdString(stored(1)["sign_image_base64"].get<std::string>()), base64Of(photo));
        QCOMPARE(s->signImageBase64(), base64Of(photo));
    }

    // "Lagre" and then a close of the window, over and over: while the photos are read on the
    // reader pool, and while the answer to the save comes. The report reaches the server each
    // time and the window closes, and nothing of the save runs on after what it belongs to has
    // gone (a call the window's thread delivers to freed memory stops the sanitizer build). The
    // moment of the close moves by a few milliseconds from one round to the next.
    void closingAfterSaving_data()
    {
        QTest::addColumn<bool>("whileReading");
        QTest::newRow("while the photos are read") << true;
        QTest::newRow("while the answer comes") << false;
    }
    void closingAfterSaving()
    {
        QFETCH(bool, whileReading);
        const QString photo = writeImage(m_home->path(QStringLiteral("pics/skilt.jpg")));
        QElapsedTimer clock;
        clock.start();
        int rounds = 0;
        for (; rounds < 20 && (rounds < 5 || clock.elapsed() < 40'000); ++rounds) {
            server().setGlobalDelay(0);
            server().clearRequests();
            // The last round's sign-in page, opened as its window went, took the session's address.
            AuthSession::setBaseUrl(server().baseUrl());
            m_fx->signIn(1);
            PageHarness h;
            SiteReportScreenState *s = open(h);
            QVERIFY(s && s->loaded());
            pickedphotos::remember(pickedphotos::scopeFor(1), photo);
            s->form().signImagePath = photo;
            s->form().signImageBase64.reset();
            std::optional<ReaderPoolGate> reading;
            if (whileReading)
                reading.emplace();
            else
                server().setGlobalDelay(400);
            tap(h, QStringLiteral("saveButton"));
            QTRY_VERIFY(s->saving());
            if (!whileReading)
                QTRY_COMPARE(puts().size(), 1);
            QTest::qWait(rounds % 6 * 7);
            h.window()->close();
            reading.reset();
            QTRY_COMPARE(puts().size(), 1);
            QTRY_VERIFY(!h.window()->isVisible());
            QCOMPARE(QString::fromStdString(stored(1)["sign_image_base64"].get<std::string>()), base64Of(photo));
        }
        server().setGlobalDelay(0);
        qInfo("%d closes", rounds);
    }

    // The window closed while "Lagre" still reads its photo: the save is held from that read on,
    // so the window stays open until the report with the photo has reached the server.
    void closingWhilePhotosAreReadFinishesTheSave()
    {
        PageHarness h;
        SiteReportScreenState *s = open(h);
        QVERIFY(s && s->loaded());
        const QString photo = pickSignPhoto(s);
        server().clearRequests();
        std::optional<ReaderPoolGate> gate(std::in_place);
        QVERIFY(h.nothingHeld());
        tap(h, QStringLiteral("saveButton"));
        QVERIFY(s->saving());
        QCOMPARE(h.closeDuringAction(server(), "PUT", QStringLiteral("/jobs/1/site-report"), 1, [&] { gate->release(); }),
                 QString());
        QCOMPARE(puts().size(), 1);
        QCOMPARE(QString::fromStdString(stored(1)["sign_image_base64"].get<std::string>()), base64Of(photo));
    }

    // "Lagre" with a photo, then the window closed while the upload is on its way and never
    // answered: the report with its photo is on this computer before the upload went, as the
    // account's draft, and stays when the close gives up. After a restart on the same folders
    // another account's page shows none of it; the account's own page shows it, and its next
    // "Lagre" sends it with that account's token.
    void closedWhileSavingKeepsTheDraft()
    {
        const QString draft = keptReportFile(AppFolders::currentAccount(), 1);
        QString photo;
        {
            PageHarness h;
            SiteReportScreenState *s = open(h);
            QVERIFY(s && s->loaded());
            retype(h, QStringLiteral("serialNumberField"), QStringLiteral("SN-UTKAST"));
            photo = pickSignPhoto(s);
            // Every attempt kept back: the server never answers while the program runs.
            StandinResponse never = StandinResponse::detail(QStringLiteral("Ikke nå"), 503);
            never.held = true;
            server().script("PUT", QStringLiteral("/jobs/1/site-report"), never, JobStateApi::kSaveAttempts);
            QVERIFY(h.nothingHeld());
            tap(h, QStringLiteral("saveButton"));
            QTRY_COMPARE(server().heldCount(), 1);
            const auto onDisk = [&] {
                const Json kept = json::tryParse(readAll(draft)).value_or(Json()).value("report", Json());
                return kept.is_object() && kept.value("serial_number", std::string()) == "SN-UTKAST"
                       && QString::fromStdString(kept.value("sign_image_base64", std::string())) == base64Of(photo);
            };
            QVERIFY(onDisk());
            h.window()->close();
            QTRY_VERIFY(!h.window()->isVisible());
            QVERIFY(onDisk());
            // The program has ended: what it sent is refused now, nothing of it reached the server.
            QTRY_VERIFY((server().releaseHeld(), PendingSaves::instance().count() == 0));
            QVERIFY(onDisk());
        }
        QCOMPARE(stored(1)["serial_number"].get<std::string>(), std::string("TR-2026-0412"));

        m_fx->signIn(2);
        {
            PageHarness h;
            SiteReportScreenState *s = open(h);
            QVERIFY(s && s->loaded());
            QCOMPARE(h.text(QStringLiteral("serialNumberField")), QStringLiteral("TR-2026-0412"));
        }
        m_fx->signIn(1);
        server().clearRequests();
        PageHarness h;
        SiteReportScreenState *s = open(h);
        QVERIFY(s && s->loaded());
        QCOMPARE(h.text(QStringLiteral("serialNumberField")), QStringLiteral("SN-UTKAST"));
        QVERIFY(s->hasSignImage());
        tap(h, QStringLiteral("saveButton"));
        QTRY_COMPARE(h.snackBarText(), SiteReportScreenState::savedText());
        QCOMPARE(puts().size(), 1);
        const RecordedRequest put = puts().first();
        QCOMPARE(put.header("Authorization").value_or(QByteArray()), "Bearer " + AuthSession::token()->toUtf8());
        QCOMPARE(put.json().value("serial_number", std::string()), std::string("SN-UTKAST"));
        QCOMPARE(stored(1)["serial_number"].get<std::string>(), std::string("SN-UTKAST"));
        QCOMPARE(QString::fromStdString(stored(1)["sign_image_base64"].get<std::string>()), base64Of(photo));
        QTRY_VERIFY(!QFile::exists(draft));
    }

    // A save that failed on a bad link is kept as the draft, made on the report the page read;
    // another person saves meanwhile. The page opened again compares the draft with the server's
    // report: it shows the draft with the choice, and its saves are kept with the draft, never
    // sent over the newer report; "Send mine likevel" sends it over, "Forkast mine" drops it and
    // shows the server's. A server whose report cannot be read gets nothing either.
    void draftMeetsNewerReport_data()
    {
        QTest::addColumn<QString>("serverCopy"); // "changed", "unreadable"
        QTest::addColumn<QString>("choice"); // "send", "drop", "" (none)
        QTest::newRow("changed elsewhere: send mine") << "changed" << "send";
        QTest::newRow("changed elsewhere: drop mine") << "changed" << "drop";
        QTest::newRow("server's copy unreadable") << "unreadable" << "";
    }
    void draftMeetsNewerReport()
    {
        QFETCH(QString, serverCopy);
        QFETCH(QString, choice);
        const QString draft = keptReportFile(AppFolders::currentAccount(), 1);
        const auto draftSerial = [&] {
            const Json kept = json::tryParse(readAll(draft)).value_or(Json::object());
            return QString::fromStdString(kept.value("report", Json::object()).value("serial_number", std::string()));
        };
        {
            PageHarness h;
            SiteReportScreenState *s = open(h);
            QVERIFY(s && s->loaded());
            server().script("PUT", QStringLiteral("/jobs/1/site-report"), StandinResponse::detail(QStringLiteral("Feil"), 503),
                            JobStateApi::kSaveAttempts);
            retype(h, QStringLiteral("serialNumberField"), QStringLiteral("SN-MIN"));
            tap(h, QStringLiteral("saveButton"));
            QTRY_COMPARE(h.snackBarText(), SiteReportScreenState::savedLocallyText());
            QVERIFY(idle(s));
        }
        QCOMPARE(draftSerial(), QStringLiteral("SN-MIN"));
        // Another person's save.
        stored(1)["serial_number"] = "SN-ANNEN";
        if (serverCopy == QLatin1String("unreadable"))
            server().script("GET", QStringLiteral("/jobs/1/site-report"), StandinResponse::detail(QStringLiteral("Feil"), 503), -1);
        server().clearRequests();

        PageHarness h;
        SiteReportScreenState *s = open(h);
        QVERIFY(s && s->loaded());
        QCOMPARE(h.text(QStringLiteral("serialNumberField")), QStringLiteral("SN-MIN"));
        const bool conflict = serverCopy == QLatin1String("changed");
        QTRY_COMPARE(h.isShown(QStringLiteral("keptConflictCard")), conflict);
        if (conflict) {
            QCOMPARE(h.text(QStringLiteral("keptConflictText")),
                     QStringLiteral("Anleggsrapporten er endret et annet sted etter endringene dine. De er ikke sendt."));
            QVERIFY(h.isShown(QStringLiteral("keptConflictSendMine")));
            QVERIFY(!h.isShown(QStringLiteral("keptConflictTryAgain")));
        }
        // One letter typed and saved: nothing goes over the report there now.
        retype(h, QStringLiteral("serialNumberField"), QStringLiteral("SN-MIN2"));
        tap(h, QStringLiteral("saveButton"));
        QTRY_COMPARE(h.snackBarText(), conflict ? SiteReportScreenState::saveFailedText()
                                                : SiteReportScreenState::savedLocallyText());
        QVERIFY(idle(s));
        QVERIFY(puts().isEmpty());
        QCOMPARE(stored(1)["serial_number"].get<std::string>(), std::string("SN-ANNEN"));
        QCOMPARE(draftSerial(), QStringLiteral("SN-MIN2"));
        QCOMPARE(h.isShown(QStringLiteral("keptConflictCard")), conflict);
        if (choice.isEmpty())
            return;
        h.dismissSnackBar();
        if (choice == QLatin1String("send")) {
            tap(h, QStringLiteral("keptConflictSendMine"));
            QTRY_COMPARE(puts().size(), 1);
            QCOMPARE(stored(1)["serial_number"].get<std::string>(), std::string("SN-MIN2"));
            QCOMPARE(h.text(QStringLiteral("serialNumberField")), QStringLiteral("SN-MIN2"));
        } else {
            tap(h, QStringLiteral("keptConflictDropMine"));
            QTRY_COMPARE(h.text(QStringLiteral("serialNumberField")), QStringLiteral("SN-ANNEN"));
            QVERIFY(puts().isEmpty());
            QCOMPARE(stored(1)["serial_number"].get<std::string>(), std::string("SN-ANNEN"));
        }
        QTRY_VERIFY(!QFile::exists(draft));
        QTRY_VERIFY(!h.isShown(QStringLiteral("keptConflictCard")));
    }

    // A save the server refuses (and would refuse again) is told, with the server's reason, and
    // stays kept as the draft until the user drops it or tries again; it is never sent by a later
    // save, and a download of the job never takes it into the pack.
    void refusedSaveStaysKept_data()
    {
        QTest::addColumn<QString>("choice"); // "drop", "retry"
        QTest::newRow("drop mine") << "drop";
        QTest::newRow("try again") << "retry";
    }
    void refusedSaveStaysKept()
    {
        QFETCH(QString, choice);
        const QString draft = keptReportFile(AppFolders::currentAccount(), 1);
        const QString refusal = QStringLiteral("Endringene dine ble avvist av serveren og er ikke sendt: Jobben er låst");
        {
            PageHarness h;
            SiteReportScreenState *s = open(h);
            QVERIFY(s && s->loaded());
            server().script("PUT", QStringLiteral("/jobs/1/site-report"),
                            StandinResponse::detail(QStringLiteral("Jobben er låst"), 403));
            retype(h, QStringLiteral("serialNumberField"), QStringLiteral("SN-AVVIST"));
            tap(h, QStringLiteral("saveButton"));
            QTRY_COMPARE(h.snackBarText(), SiteReportScreenState::saveFailedText());
            QTRY_VERIFY(h.isShown(QStringLiteral("keptConflictCard")));
            QCOMPARE(h.text(QStringLiteral("keptConflictText")), refusal);
            QVERIFY(h.isShown(QStringLiteral("keptConflictDropMine")));
            QVERIFY(h.isShown(QStringLiteral("keptConflictTryAgain")));
            QVERIFY(!h.isShown(QStringLiteral("keptConflictSendMine")));
            QVERIFY(idle(s));
        }
        QCOMPARE(puts().size(), 1);
        const Json kept = json::tryParse(readAll(draft)).value_or(Json());
        QCOMPARE(kept.value("refused", std::string()), std::string("Jobben er låst"));
        QCOMPARE(kept["report"].value("serial_number", std::string()), std::string("SN-AVVIST"));
        QCOMPARE(stored(1)["serial_number"].get<std::string>(), std::string("TR-2026-0412"));

        // Taken offline: the pack holds the server's report, nothing pending; the draft stays.
        OfflineJobStore store;
        await(store.enableOfflineForJob(listedJob(1)));
        QVERIFY(!await(store.getStatus(1)).pendingSiteReportSync());
        QCOMPARE(await(store.readCachedSiteReport(1))->value("serial_number", std::string()), std::string("TR-2026-0412"));
        QVERIFY(QFile::exists(draft));
        QVERIFY(await(store.disableOfflineForJob(1)));

        // Opened again: still told; a save sends nothing.
        server().clearRequests();
        PageHarness h;
        SiteReportScreenState *s = open(h);
        QVERIFY(s && s->loaded());
        QCOMPARE(h.text(QStringLiteral("serialNumberField")), QStringLiteral("SN-AVVIST"));
        QTRY_VERIFY(h.isShown(QStringLiteral("keptConflictCard")));
        QCOMPARE(h.text(QStringLiteral("keptConflictText")), refusal);
        tap(h, QStringLiteral("saveButton"));
        QTRY_COMPARE(h.snackBarText(), SiteReportScreenState::saveFailedText());
        QVERIFY(idle(s));
        QVERIFY(puts().isEmpty());
        QVERIFY(QFile::exists(draft));
        h.dismissSnackBar();

        if (choice == QLatin1String("drop")) {
            tap(h, QStringLiteral("keptConflictDropMine"));
            QTRY_COMPARE(h.text(QStringLiteral("serialNumberField")), QStringLiteral("TR-2026-0412"));
            QVERIFY(puts().isEmpty());
        } else {
            // The job was unlocked meanwhile.
            tap(h, QStringLiteral("keptConflictTryAgain"));
            QTRY_COMPARE(puts().size(), 1);
            QCOMPARE(stored(1)["serial_number"].get<std::string>(), std::string("SN-AVVIST"));
        }
        QTRY_VERIFY(!QFile::exists(draft));
        QTRY_VERIFY(!h.isShown(QStringLiteral("keptConflictCard")));
    }

    // A job that never had a site report (the server answers 404): the first save fails on a bad
    // link and is kept. Once the server is back, "Lagre" (on the same page, or on the page opened
    // again) compares with the server's copy, an empty report, which the kept one was made on:
    // the report is sent, and nothing stays kept.
    void firstReportOfAJobWithoutOne_data()
    {
        QTest::addColumn<bool>("reopen");
        QTest::newRow("the same page") << false;
        QTest::newRow("the page opened again") << true;
    }
    void firstReportOfAJobWithoutOne()
    {
        QFETCH(bool, reopen);
        server().data()["site_reports"].erase("1");
        server().route("GET", QStringLiteral("/jobs/1/site-report"), [](StandinServer &s, const RecordedRequest &, const auto &) {
            const Json &all = s.data()["site_reports"];
            return all.contains("1") ? StandinResponse::json(all["1"])
                                     : StandinResponse::detail(QStringLiteral("Ikke funnet"), 404);
        });
        const QString kept = keptReportFile(AppFolders::currentAccount(), 1);
        auto h = std::make_unique<PageHarness>();
        SiteReportScreenState *s = open(*h);
        QVERIFY(s && s->loaded());
        server().script("PUT", QStringLiteral("/jobs/1/site-report"), StandinResponse::detail(QStringLiteral("Feil"), 503),
                        JobStateApi::kSaveAttempts);
        retype(*h, QStringLiteral("serialNumberField"), QStringLiteral("SN-FORSTE"));
        tap(*h, QStringLiteral("saveButton"));
        QTRY_COMPARE(h->snackBarText(), SiteReportScreenState::savedLocallyText());
        QVERIFY(idle(s));
        QVERIFY(QFile::exists(kept));
        QVERIFY(!server().data()["site_reports"].contains("1"));
        if (reopen) {
            h.reset();
            h = std::make_unique<PageHarness>();
            s = open(*h);
            QVERIFY(s && s->loaded());
            QCOMPARE(h->text(QStringLiteral("serialNumberField")), QStringLiteral("SN-FORSTE"));
        }
        h->dismissSnackBar();
        tap(*h, QStringLiteral("saveButton"));
        QTRY_COMPARE(h->snackBarText(), SiteReportScreenState::savedText());
        QVERIFY(idle(s));
        QTRY_VERIFY(!QFile::exists(kept));
        QCOMPARE(puts().last().json().value("serial_number", std::string()), std::string("SN-FORSTE"));
        QCOMPARE(stored(1).value("serial_number", std::string()), std::string("SN-FORSTE"));
        QVERIFY(!h->isShown(QStringLiteral("keptConflictCard")));
    }

    // A report kept on this computer, made on the report R0; another person saves R1; then the job
    // is taken offline (its pack holds R1). The page shows the kept report with the choice. A save
    // there goes into the pack only after the same comparison as a save to the server: it is kept
    // with the choice, and no push sends it over R1. "Send mine likevel" puts what the page shows
    // into the pack as pending; "Forkast mine" drops it and shows the pack's R1. Nothing reaches
    // the server meanwhile.
    void keptReportOnAJobHeldOffline_data()
    {
        QTest::addColumn<QString>("step"); // "save", "send", "drop"
        QTest::newRow("Lagre") << "save";
        QTest::newRow("Send mine likevel") << "send";
        QTest::newRow("Forkast mine") << "drop";
    }
    void keptReportOnAJobHeldOffline()
    {
        QFETCH(QString, step);
        const QString account = AppFolders::currentAccount();
        const QString kept = keptReportFile(account, 1);
        const auto keptSerial = [&] {
            const Json file = json::tryParse(readAll(kept)).value_or(Json::object());
            return QString::fromStdString(file.value("report", Json::object()).value("serial_number", std::string()));
        };
        const Json r0 = stored(1);
        Json mine = r0;
        mine["serial_number"] = "SN-MIN";
        await(KeptSaves::keep(account, 1, KeptKind::SiteReport, KeptState{mine, r0, {}}));
        stored(1)["serial_number"] = "SN-ANNEN";
        OfflineJobStore store;
        await(store.enableOfflineForJob(listedJob(1)));
        server().clearRequests();

        PageHarness h;
        SiteReportScreenState *s = open(h);
        QVERIFY(s && s->loaded());
        QCOMPARE(h.text(QStringLiteral("serialNumberField")), QStringLiteral("SN-MIN"));
        QTRY_VERIFY(h.isShown(QStringLiteral("keptConflictCard")));
        QCOMPARE(h.text(QStringLiteral("keptConflictText")), KeptSaves::conflictText(KeptKind::SiteReport));
        retype(h, QStringLiteral("serialNumberField"), QStringLiteral("SN-MIN2"));
        if (step == QLatin1String("save")) {
            tap(h, QStringLiteral("saveButton"));
            QTRY_COMPARE(h.snackBarText(), SiteReportScreenState::saveFailedText());
            QVERIFY(idle(s));
            QCOMPARE(keptSerial(), QStringLiteral("SN-MIN2"));
            QVERIFY(!await(store.getStatus(1)).pendingSiteReportSync());
            QCOMPARE(await(store.readCachedSiteReport(1))->value("serial_number", std::string()), std::string("SN-ANNEN"));
            QVERIFY(h.isShown(QStringLiteral("keptConflictCard")));
            QCOMPARE(await(store.syncPendingChanges(1)), OfflineSyncResult{});
        } else if (step == QLatin1String("send")) {
            tap(h, QStringLiteral("keptConflictSendMine"));
            QTRY_VERIFY(!QFile::exists(kept));
            QVERIFY(await(store.getStatus(1)).pendingSiteReportSync());
            QCOMPARE(await(store.readCachedSiteReport(1))->value("serial_number", std::string()), std::string("SN-MIN2"));
            QTRY_VERIFY(!h.isShown(QStringLiteral("keptConflictCard")));
            QTRY_COMPARE(h.text(QStringLiteral("serialNumberField")), QStringLiteral("SN-MIN2"));
        } else {
            tap(h, QStringLiteral("keptConflictDropMine"));
            QTRY_COMPARE(h.text(QStringLiteral("serialNumberField")), QStringLiteral("SN-ANNEN"));
            QVERIFY(!QFile::exists(kept));
            QVERIFY(!await(store.getStatus(1)).pendingSiteReportSync());
            QVERIFY(!h.isShown(QStringLiteral("keptConflictCard")));
        }
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
        QVERIFY(puts().isEmpty());
        QCOMPARE(stored(1).value("serial_number", std::string()), std::string("SN-ANNEN"));
    }

    // A save that reached the server without its answer is kept, as gone out. The next ones are
    // typed while the server's copy cannot be read, so they never go out. Once it can be read, the
    // server holds that first save of this computer's, which is no change made elsewhere: the
    // newest report is sent over it, with no conflict.
    void aSaveWhoseAnswerNeverCameIsNoConflict()
    {
        bool readsFail = false;
        bool answersLost = true;
        server().route("GET", QStringLiteral("/jobs/1/site-report"), [&readsFail](StandinServer &s, const RecordedRequest &, const auto &) {
            return readsFail ? StandinResponse::empty(503) : StandinResponse::json(s.data()["site_reports"]["1"]);
        });
        server().route("PUT", QStringLiteral("/jobs/1/site-report"), [&answersLost](StandinServer &s, const RecordedRequest &request, const auto &) {
            s.data()["site_reports"]["1"] = decodeJobStateTransport(request.json());
            return answersLost ? StandinResponse::dropped() : StandinResponse::json(s.data()["site_reports"]["1"]);
        });
        const QString kept = keptReportFile(AppFolders::currentAccount(), 1);
        PageHarness h;
        SiteReportScreenState *s = open(h);
        QVERIFY(s && s->loaded());
        retype(h, QStringLiteral("serialNumberField"), QStringLiteral("SN-1"));
        tap(h, QStringLiteral("saveButton"));
        QTRY_COMPARE(h.snackBarText(), SiteReportScreenState::savedLocallyText());
        QVERIFY(idle(s));
        QCOMPARE(stored(1).value("serial_number", std::string()), std::string("SN-1"));
        readsFail = true;
        answersLost = false;
        const qsizetype sent = puts().size();
        for (int i = 2; i <= 3; ++i) {
            h.dismissSnackBar();
            retype(h, QStringLiteral("serialNumberField"), QStringLiteral("SN-%1").arg(i));
            tap(h, QStringLiteral("saveButton"));
            QTRY_COMPARE(h.snackBarText(), SiteReportScreenState::savedLocallyText());
            QVERIFY(idle(s));
        }
        QCOMPARE(puts().size(), sent);
        readsFail = false;
        QTRY_COMPARE(stored(1).value("serial_number", std::string()), std::string("SN-3"));
        QTRY_VERIFY(!QFile::exists(kept));
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
        QVERIFY(!h.isShown(QStringLiteral("keptConflictCard")));
        QCOMPARE(puts().size(), sent + 1);
    }

    // Two accounts on one computer, each with an unsent draft of the job's report. A takes the job
    // offline: the pack takes A's draft (made on the server's report), which then goes from A's
    // folder; A edits the report in the pack. B's push of the pack sends A's report and leaves B's
    // draft, which the pack never held: B's page shows it with the choice, over A's report.
    void draftsOfTwoAccounts()
    {
        const QString draftA = keptReportFile(AppFolders::account(server().baseUrl(), 1), 1);
        const QString draftB = keptReportFile(AppFolders::account(server().baseUrl(), 2), 1);
        const auto draftSerial = [](const QString &path) {
            const Json kept = json::tryParse(readAll(path)).value_or(Json::object());
            return QString::fromStdString(kept.value("report", Json::object()).value("serial_number", std::string()));
        };
        const auto saveOnABadLink = [this](const QString &serial) {
            PageHarness h;
            SiteReportScreenState *s = open(h);
            QVERIFY(s && s->loaded());
            server().script("PUT", QStringLiteral("/jobs/1/site-report"), StandinResponse::detail(QStringLiteral("Feil"), 503),
                            JobStateApi::kSaveAttempts);
            retype(h, QStringLiteral("serialNumberField"), serial);
            tap(h, QStringLiteral("saveButton"));
            QTRY_COMPARE(h.snackBarText(), SiteReportScreenState::savedLocallyText());
            QVERIFY(idle(s));
        };
        const auto onJobPage = [](PageHarness &h, const QString &button) {
            h.navigator()->openNamed(QStringLiteral("/job-detail"), QVariant::fromValue(listedJob(1)));
            QVERIFY(h.waitForPage(QStringLiteral("JobDetailScreen")));
            QObject *section = h.currentPage()->findChild<QObject *>(QStringLiteral("offlineSectionState"));
            QVERIFY(section);
            QTRY_VERIFY(!section->property("loading").toBool());
            h.click(button);
            QTRY_VERIFY(!section->property("processing").toBool() && !section->property("syncing").toBool());
        };
        m_fx->signIn(2);
        saveOnABadLink(QStringLiteral("SN-B"));
        m_fx->signIn(1);
        saveOnABadLink(QStringLiteral("SN-A0"));
        QCOMPARE(draftSerial(draftA), QStringLiteral("SN-A0"));
        QCOMPARE(draftSerial(draftB), QStringLiteral("SN-B"));

        OfflineJobStore store;
        {
            PageHarness h;
            onJobPage(h, QStringLiteral("offlinePrimaryButton"));
        }
        QVERIFY(await(store.getStatus(1)).isAvailable());
        QTRY_VERIFY(!QFile::exists(draftA));
        QVERIFY(await(store.getStatus(1)).pendingSiteReportSync());
        QCOMPARE(await(store.readCachedSiteReport(1))->value("serial_number", std::string()), std::string("SN-A0"));
        QCOMPARE(draftSerial(draftB), QStringLiteral("SN-B"));
        {
            PageHarness h;
            SiteReportScreenState *s = open(h);
            QVERIFY(s && s->loaded());
            QCOMPARE(h.text(QStringLiteral("serialNumberField")), QStringLiteral("SN-A0"));
            QVERIFY(!h.isShown(QStringLiteral("keptConflictCard")));
            retype(h, QStringLiteral("serialNumberField"), QStringLiteral("SN-A"));
            tap(h, QStringLiteral("saveButton"));
            QTRY_COMPARE(h.snackBarText(), SiteReportScreenState::savedLocallyText());
            QVERIFY(idle(s));
        }
        QVERIFY(puts().size() == 4); // the two saves on the bad link, two attempts each

        m_fx->signIn(2);
        {
            PageHarness h;
            onJobPage(h, QStringLiteral("offlineSyncButton"));
        }
        QCOMPARE(puts().size(), 5);
        QCOMPARE(puts().last().json().value("serial_number", std::string()), std::string("SN-A"));
        QCOMPARE(stored(1)["serial_number"].get<std::string>(), std::string("SN-A"));
        QVERIFY(!await(store.getStatus(1)).pendingSiteReportSync());
        QCOMPARE(draftSerial(draftB), QStringLiteral("SN-B"));

        PageHarness h;
        SiteReportScreenState *s = open(h);
        QVERIFY(s && s->loaded());
        QCOMPARE(h.text(QStringLiteral("serialNumberField")), QStringLiteral("SN-B"));
        QTRY_VERIFY(h.isShown(QStringLiteral("keptConflictCard")));
        QCOMPARE(h.text(QStringLiteral("keptConflictText")), KeptSaves::conflictText(KeptKind::SiteReport));
        QCOMPARE(puts().size(), 5);
        QVERIFY(!QFile::exists(draftA));
    }

    void closingWhileLoadingDoesNothing()
    {
        // The read's answer is kept back until the page has gone, however slow the machine.
        server().holdAnswersTo("GET", QStringLiteral("/jobs/1/site-report"));
        const QString photo = writeImage(m_home->path(QStringLiteral("pics/skilt.jpg")));
        pickedphotos::remember(pickedphotos::scopeFor(1), photo);
        stored(1)["sign_image_path"] = json::toStd(photo);
        PageHarness h;
        QSignalSpy snacks(h.navigator(), &Navigator::snackBarRequested);
        h.navigator()->openNamed(QStringLiteral("/site-report"), QVariant::fromValue(listedJob(1)));
        QVERIFY(h.waitForPage(QStringLiteral("SiteReportScreen")));
        const QPointer<SiteReportScreenState> guard = state(h);
        QVERIFY(guard);
        QTRY_VERIFY(guard->loading());
        QCOMPARE(h.text(QStringLiteral("progressLine")), QStringLiteral("Laster anleggsrapport..."));
        h.navigator()->pop();
        QTRY_VERIFY(!server().requestsTo("GET", QStringLiteral("/jobs/1/site-report")).isEmpty());
        QTRY_VERIFY(!guard);
        // The answer comes once the page has gone: nothing is filled or saved.
        QTRY_COMPARE(server().heldCount(), 1);
        server().holdAnswers(false);
        QTest::qWait(300);
        QVERIFY(puts().isEmpty());
        QCOMPARE(snacks.size(), 0);
    }

    // ---- save ----------------------------------------------------------------------------------

    void saveOutcomes_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("serverDown");
        QTest::addColumn<QString>("snack");
        QTest::newRow("to the server") << false << false << SiteReportScreenState::savedText();
        QTest::newRow("job held offline") << true << false << SiteReportScreenState::savedLocallyText();
        QTest::newRow("server refusing") << false << true << SiteReportScreenState::savedLocallyText();
    }
    void saveOutcomes()
    {
        QFETCH(bool, offline);
        QFETCH(bool, serverDown);
        QFETCH(QString, snack);
        if (offline)
            await(OfflineJobStore().enableOfflineForJob(listedJob(1)));
        PageHarness h;
        SiteReportScreenState *s = open(h);
        QVERIFY(s);
        server().clearRequests();
        if (serverDown)
            server().script("PUT", QStringLiteral("/jobs/1/site-report"), StandinResponse::detail(QStringLiteral("Feil"), 503),
                            JobStateApi::kSaveAttempts);
        QSignalSpy snacks(h.navigator(), &Navigator::snackBarRequested);
        retype(h, QStringLiteral("serialNumberField"), QStringLiteral(" SN-9 "));
        tap(h, QStringLiteral("saveButton"));
        QVERIFY(idle(s));
        QTRY_COMPARE(snacks.size(), 1);
        QCOMPARE(snacks.first().first().toString(), snack);
        QCOMPARE(puts().isEmpty(), offline);
        if (!offline && !serverDown)
            QCOMPARE(stored(1)["serial_number"].get<std::string>(), std::string("SN-9"));

        // The export's save fails when the report did not reach the server.
        const QString exportSave = outcome([s] {
            await(s->persistReport(false));
            return QStringLiteral("saved");
        });
        QCOMPARE(exportSave, offline ? QStringLiteral("other: ") + SiteReportScreenState::notSavedToServerText()
                                     : QStringLiteral("saved"));
    }

    // The page opened again while the report just saved is still under way: on a slow link, or
    // still reading its photos before anything is sent. The new page reads the report only once
    // that save has reached the server, so it shows the last edit.
    void reopenedPageWaitsForTheLastSave_data()
    {
        QTest::addColumn<bool>("slowLink"); // else the photo read is held until the page is open again
        QTest::newRow("slow link") << true;
        QTest::newRow("photos still being read") << false;
    }
    void reopenedPageWaitsForTheLastSave()
    {
        QFETCH(bool, slowLink);
        // A slow link: a report sent arrives, and is stored, only 600 ms after it left.
        server().route("PUT", "/jobs/1/site-report", [slowLink](StandinServer &srv, const RecordedRequest &request, const auto &) {
            const Json arrived = request.json();
            if (!slowLink) {
                srv.data()["site_reports"]["1"] = arrived;
                return StandinResponse::json(arrived);
            }
            QTimer::singleShot(590, Qt::PreciseTimer, &srv, [&srv, arrived] { srv.data()["site_reports"]["1"] = arrived; });
            StandinResponse answer = StandinResponse::json(arrived);
            answer.delayMs = 600;
            return answer;
        });
        PageHarness h;
        h.navigator()->openNamed(QStringLiteral("/jobs"));
        QVERIFY(h.waitForPage(QStringLiteral("JobsScreen")));
        QVERIFY(open(h));
        retype(h, QStringLiteral("serialNumberField"), QStringLiteral("SN-9"));
        const QVariant job = QVariant::fromValue(listedJob(1)); // read before the pool is held
        std::optional<ReaderPoolGate> reading;
        if (!slowLink)
            reading.emplace(); // the save's first step, the read of its photos, waits
        tap(h, QStringLiteral("saveButton"));
        if (slowLink)
            QTRY_COMPARE(puts().size(), 1);
        tap(h, QStringLiteral("backButton"));
        QVERIFY(h.waitForPage(QStringLiteral("JobsScreen")));
        h.navigator()->openNamed(QStringLiteral("/site-report"), job);
        QVERIFY(h.waitForPage(QStringLiteral("SiteReportScreen")));
        if (reading) {
            QTest::qWait(300); // time for a read that does not wait for the save to go out first
            QVERIFY(puts().isEmpty());
            reading->release();
        }
        SiteReportScreenState *s = state(h);
        QVERIFY(s);
        QTRY_VERIFY_WITH_TIMEOUT(s->loaded() && !s->loading(), 8000);
        QCOMPARE(puts().size(), 1);
        QCOMPARE(h.text(QStringLiteral("serialNumberField")), QStringLiteral("SN-9"));
    }

    void savesJoinTheRunningOne()
    {
        PageHarness h;
        SiteReportScreenState *s = open(h);
        QVERIFY(s);
        server().clearRequests();
        server().setGlobalDelay(100);
        QSignalSpy snacks(h.navigator(), &Navigator::snackBarRequested);
        // A silent save runs; "Lagre" joins it and takes its outcome: no snack bar of its own.
        // "Lagre" pressed twice quickly: one save.
        s->saveReport();
        s->saveReport();
        QVERIFY(idle(s));
        QCOMPARE(puts().size(), 1);
        QTRY_COMPARE(snacks.size(), 1);
        snacks.clear();
        server().clearRequests();
        bool silentDone = false;
        auto silent = [&]() -> QCoro::Task<> {
            co_await s->persistReport(false);
            silentDone = true;
        };
        silent();
        QVERIFY(s->saving());
        QVERIFY(!enabled(h, QStringLiteral("saveButton")));
        await(s->persistReport(true));
        QVERIFY(silentDone);
        QCOMPARE(puts().size(), 1);
        QTest::qWait(50);
        QCOMPARE(snacks.size(), 0);
        QVERIFY(enabled(h, QStringLiteral("saveButton")));
    }

    void photoLimitStopsTheSave()
    {
        PageHarness h;
        SiteReportScreenState *s = open(h);
        QVERIFY(s);
        server().clearRequests();
        SiteReportForm &form = s->form();
        form.activities.clear();
        for (int i = 0; i < 14; ++i) {
            SiteActivityEntry entry = SiteActivityEntry::make(QStringLiteral("A%1").arg(i));
            entry.imagePaths.append(std::nullopt);
            entry.imageBase64.append(std::nullopt);
            entry.imageDescriptions.append(QString());
            for (int slot = 0; slot < 3; ++slot)
                entry.imageBase64[slot] = QStringLiteral("QUJD");
            form.activities.append(entry);
        }
        QSignalSpy snacks(h.navigator(), &Navigator::snackBarRequested);
        tap(h, QStringLiteral("saveButton"));
        QTRY_COMPARE(snacks.size(), 1);
        QCOMPARE(snacks.first().first().toString(),
                 QStringLiteral("Anleggsrapporten har for mange bilder. Maks 40 bilder per rapport."));
        QVERIFY(idle(s));
        QVERIFY(puts().isEmpty());
        QCOMPARE(thrownText<SiteReportImageLimitException>([s] { await(s->persistReport(false)); }),
                 QStringLiteral("Anleggsrapporten har for mange bilder. Maks 40 bilder per rapport."));
    }

    // ---- activities and check points -----------------------------------------------------------

    void activitiesAndCheckPoints()
    {
        stored(1) = Json::object();
        PageHarness h;
        SiteReportScreenState *s = open(h);
        QVERIFY(s);
        QSignalSpy snacks(h.navigator(), &Navigator::snackBarRequested);
        retype(h, QStringLiteral("activityTitleField"), QStringLiteral("   "));
        tap(h, QStringLiteral("addActivityButton"));
        QTRY_COMPARE(snacks.size(), 1);
        QCOMPARE(snacks.takeFirst().first().toString(), QStringLiteral("Skriv inn en aktivitet før du legger den til."));
        QCOMPARE(s->form().activities.size(), 0);
        QCOMPARE(s->activityTitle(), QStringLiteral("   "));

        for (const char *title : {" Første ", "Andre", "Tredje"}) {
            s->setActivityTitle(QString::fromUtf8(title));
            tap(h, QStringLiteral("addActivityButton"));
        }
        QCOMPARE(s->activityTitle(), QString());
        QTRY_VERIFY(h.find(QStringLiteral("activityCard2")));
        QCOMPARE(h.text(QStringLiteral("activityTitle0")), QStringLiteral("Første"));
        tap(h, QStringLiteral("moveUp2"));
        tap(h, QStringLiteral("moveUp1"));
        QCOMPARE(h.text(QStringLiteral("activityTitle0")), QStringLiteral("Tredje"));
        QVERIFY(!h.find(QStringLiteral("moveUp0"))->isEnabled());
        QVERIFY(!h.find(QStringLiteral("moveDown2"))->isEnabled());
        tap(h, QStringLiteral("deleteActivity2"));
        tap(h, QStringLiteral("deleteActivity1"));
        QTRY_VERIFY(!h.find(QStringLiteral("activityCard1")));
        QVERIFY(!h.find(QStringLiteral("moveUp0"))->isEnabled());
        QVERIFY(!h.find(QStringLiteral("moveDown0"))->isEnabled());

        // Fixed options twice; a custom text abandoned by switching to the torque check.
        s->chooseCheckOption(0, QStringLiteral("Kontrollert for lekkasjer"));
        s->chooseCheckOption(0, QStringLiteral("Kontrollert for lekkasjer"));
        s->chooseCheckOption(0, QStringLiteral("Egendefinert"));
        retype(h, QStringLiteral("customCheck0"), QStringLiteral("Skrevet"));
        s->chooseCheckOption(0, QStringLiteral("Etterstrammet til angitt moment"));
        s->chooseCheckOption(0, QStringLiteral("Egendefinert"));
        QCOMPARE(h.text(QStringLiteral("customCheck0")), QString());
        tap(h, QStringLiteral("addCustomCheck0"));
        QTRY_COMPARE(snacks.size(), 1);
        QCOMPARE(snacks.takeFirst().first().toString(), QStringLiteral("Skriv inn et egendefinert sjekkpunkt."));
        retype(h, QStringLiteral("customCheck0"), QStringLiteral("  Egen kontroll "));
        QTest::keyClick(h.window(), Qt::Key_Return);
        QTRY_VERIFY(h.find(QStringLiteral("checkChip0_2")));

        s->chooseCheckOption(0, QStringLiteral("Etterstrammet til angitt moment"));
        tap(h, QStringLiteral("addMomentCheck0"));
        QTRY_COMPARE(snacks.size(), 1);
        QCOMPARE(snacks.takeFirst().first().toString(), QStringLiteral("Skriv inn moment eller fritekst for sjekkpunktet."));
        retype(h, QStringLiteral("momentValue0"), QStringLiteral(" 45 "));
        QTest::keyClick(h.window(), Qt::Key_Return); // Enter in "Moment" adds nothing
        QCOMPARE(s->form().activities[0].selectedChecks.size(), 3);
        retype(h, QStringLiteral("momentText0"), QStringLiteral("Flens"));
        QTest::keyClick(h.window(), Qt::Key_Return);
        QTRY_COMPARE(s->form().activities[0].selectedChecks.size(), 4);
        s->chooseCheckOption(0, QStringLiteral("Etterstrammet til angitt moment"));
        retype(h, QStringLiteral("momentText0"), QStringLiteral("Andre flens"));
        tap(h, QStringLiteral("addMomentCheck0"));
        // Two torque checks, two panels; deleting the first chip removes the first panel only.
        QTRY_VERIFY(h.find(QStringLiteral("checkMomentText0_4")));
        tap(h, QStringLiteral("removeCheck0_3"));
        QTRY_COMPARE(h.text(QStringLiteral("checkMomentText0_3")), QStringLiteral("Andre flens"));
        retype(h, QStringLiteral("checkMomentValue0_3"), QStringLiteral("12"));
        retype(h, QStringLiteral("activityDeviation0"), QStringLiteral(" Ingen "));
        tap(h, QStringLiteral("removeCheck0_0"));

        tap(h, QStringLiteral("saveButton"));
        QVERIFY(idle(s));
        QCOMPARE(json::compact(stored(1)["activities"][0]["selected_checks"]),
                 QByteArray(R"([{"label":"Kontrollert for lekkasjer","moment_value":"","moment_text":""},)"
                            R"({"label":"Egen kontroll","moment_value":"","moment_text":""},)"
                            R"({"label":"Etterstrammet til angitt moment","moment_value":"12","moment_text":"Andre flens"}])"));
        QCOMPARE(stored(1)["activities"][0]["title"].get<std::string>(), std::string("Tredje"));
        QCOMPARE(stored(1)["activities"][0]["deviation"].get<std::string>(), std::string("Ingen"));
    }

    // A card keeps its fields while the list changes around it: typing in an activity's
    // description, then another activity is added, a check point chosen or a photo finishes
    // (the pick was started before the typing): the same field, its focus, text and caret stay.
    void cardsKeepTheirFieldsWhileTheListChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("another activity") << "add";
        QTest::newRow("a check point on this card") << "check";
        QTest::newRow("a check point on another card") << "otherCheck";
        QTest::newRow("a photo finishes") << "photo";
    }
    void cardsKeepTheirFieldsWhileTheListChanges()
    {
        QFETCH(QString, change);
        stored(1) = Json{{"activities", Json::array({Json{{"title", "A"}}, Json{{"title", "B"}}})}};
        PageHarness h;
        SiteReportScreenState *s = open(h);
        QVERIFY(s);
        const QString photo = writeImage(m_home->path(QStringLiteral("pics/skap.jpg")));
        m_platform->holdDialogs = true;
        tap(h, QStringLiteral("slotBox0_1"));
        QTRY_COMPARE(m_platform->openDialogs(), 1);

        QTest::qWait(40);
        h.typeInto(QStringLiteral("activityDescription0"), QStringLiteral("Skiftet"));
        const QPointer<QQuickItem> field = h.find(QStringLiteral("activityDescription0"));
        QVERIFY(field && field->hasActiveFocus());
        if (change == QLatin1String("add")) {
            s->setActivityTitle(QStringLiteral("C"));
            s->addActivity();
            QCOMPARE(s->form().activities.size(), 3);
        } else if (change == QLatin1String("check")) {
            s->chooseCheckOption(0, QStringLiteral("Kontrollert for lekkasjer"));
        } else if (change == QLatin1String("otherCheck")) {
            s->chooseCheckOption(1, QStringLiteral("Kontrollert for synlige skader"));
        } else {
            m_platform->answerDialog({photo});
            QTRY_VERIFY(s->form().activities[0].slotHasPhoto(1));
        }
        QVERIFY(h.waitForFrame());
        QVERIFY2(field, "the card was made anew");
        QCOMPARE(h.find(QStringLiteral("activityDescription0")), field.data());
        QVERIFY(field->hasActiveFocus());
        QCOMPARE(field->property("text").toString(), QStringLiteral("Skiftet"));
        QCOMPARE(field->property("cursorPosition").toInt(), 7);
        // Typing goes on where it was.
        for (QChar ch : QStringLiteral(" rør")) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QGuiApplication::sendEvent(h.window(), &press);
        }
        QCOMPARE(s->form().activities[0].description, QStringLiteral("Skiftet rør"));
    }

    // An AI rewrite of a description runs on while the list changes (the answer is kept back): it
    // still ends, on the activity it was asked for, put in when the field is as it was sent, offered
    // ("Bruk forslaget") when it was typed into meanwhile.
    void aiRewriteOutlivesChangesOfTheList_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("typedMeanwhile");
        QTest::newRow("another activity") << "add" << false;
        QTest::newRow("an earlier activity deleted") << "deleteEarlier" << false;
        QTest::newRow("the card moved up") << "move" << false;
        QTest::newRow("a check point chosen, typed meanwhile") << "check" << true;
    }
    void aiRewriteOutlivesChangesOfTheList()
    {
        QFETCH(QString, change);
        QFETCH(bool, typedMeanwhile);
        stored(1) = Json{{"activities", Json::array({Json{{"title", "A"}},
                                                     Json{{"title", "B"}, {"description", "byttet pakning"}}})}};
        PageHarness h;
        SiteReportScreenState *s = open(h);
        QVERIFY(s);
        server().script("POST", QStringLiteral("/ai/improve-text"),
                        [] {
                            StandinResponse answer = StandinResponse::json(Json{{"text", "Byttet pakning."}});
                            answer.held = true;
                            return answer;
                        }());
        QSignalSpy snacks(h.navigator(), &Navigator::snackBarRequested);
        QQuickItem *card = h.find(QStringLiteral("activityCard1"));
        QVERIFY(card);
        QTRY_VERIFY(findShown(card, QStringLiteral("aiRewriteButton")));
        QTest::qWait(40);
        h.clickItem(findShown(card, QStringLiteral("aiRewriteButton")));
        QTRY_COMPARE(server().requestsTo("POST", QStringLiteral("/ai/improve-text")).size(), 1);

        int at = 1;
        if (change == QLatin1String("add")) {
            s->setActivityTitle(QStringLiteral("C"));
            s->addActivity();
        } else if (change == QLatin1String("deleteEarlier")) {
            tap(h, QStringLiteral("deleteActivity0"));
            at = 0;
        } else if (change == QLatin1String("move")) {
            tap(h, QStringLiteral("moveUp1"));
            at = 0;
        } else {
            s->chooseCheckOption(1, QStringLiteral("Kontrollert for lekkasjer"));
        }
        QTRY_COMPARE(s->form().activities[at].title, QStringLiteral("B"));
        const QString field = QStringLiteral("activityDescription%1").arg(at);
        if (typedMeanwhile) {
            h.typeInto(field, QStringLiteral(" og"));
            QTRY_VERIFY(s->form().activities[at].description.contains(QLatin1String(" og")));
        }
        // The list has changed (and the field been typed into) while the answer was on its way.
        QTRY_COMPARE(server().heldCount(), 1);
        server().releaseHeld();
        if (typedMeanwhile) {
            QTRY_VERIFY_WITH_TIMEOUT(h.text(QStringLiteral("snackBarText")) == AiRewriteButtonState::changedMeanwhileText(), 8000);
            QVERIFY(s->form().activities[at].description.contains(QLatin1String(" og")));
            h.click(QStringLiteral("snackBarAction"));
        }
        QTRY_COMPARE_WITH_TIMEOUT(s->form().activities[at].description, QStringLiteral("Byttet pakning."), 8000);
        QTRY_COMPARE(h.text(field), QStringLiteral("Byttet pakning."));
        for (const QList<QVariant> &snack : snacks)
            QVERIFY(snack.first().toString() != AiRewriteButtonState::failureText());
        // The other activities are as they were.
        for (qsizetype i = 0; i < s->form().activities.size(); ++i) {
            if (i != at)
                QVERIFY(s->form().activities[i].description.isEmpty());
        }
    }

    // ---- photos --------------------------------------------------------------------------------

    void pickingPhotos()
    {
        stored(1) = Json{{"activities", Json::array({Json{{"title", "A"}}})}};
        PageHarness h;
        SiteReportScreenState *s = open(h);
        QVERIFY(s);
        QSignalSpy snacks(h.navigator(), &Navigator::snackBarRequested);
        const QString small = writeImage(m_home->path(QStringLiteral("pics/small.jpg")));

        // Cancelled: nothing.
        tap(h, QStringLiteral("slotBox0_0"));
        QTRY_COMPARE(m_platform->pickCalls.size(), 1);
        QCOMPARE(m_platform->pickCalls.first().nameFilters,
                 QStringList{QStringLiteral("Bilder (*.png *.jpg *.jpeg *.webp *.bmp *.heic *.heif)")});
        QVERIFY(!m_platform->pickCalls.first().multiple);
        QVERIFY(!s->form().activities[0].slotHasPhoto(0));

        // A small file is used from its own place.
        m_platform->pickedFiles.enqueue({small});
        tap(h, QStringLiteral("slotBox0_0"));
        QTRY_COMPARE(s->form().activities[0].imagePaths[0], std::optional<QString>(small));
        QTRY_VERIFY(h.find(QStringLiteral("removeImage0_0"))->isVisible());

        // A large file that is no picture: refused, the slot unchanged.
        const QString broken = m_home->path(QStringLiteral("pics/broken.jpg"));
        {
            QFile file(broken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(5'000'000));
        }
        m_platform->pickedFiles.enqueue({broken});
        tap(h, QStringLiteral("slotBox0_1"));
        QTRY_COMPARE(snacks.size(), 1);
        QCOMPARE(snacks.takeFirst().first().toString(), SiteReportScreenState::tooLargeText());
        QVERIFY(!s->form().activities[0].slotHasPhoto(1));

        // Slots: add up to 8, then the line; "Slett" removes a third slot, empties one of two.
        for (int i = 0; i < 6; ++i)
            tap(h, QStringLiteral("addSlot0"));
        QTRY_COMPARE(s->form().activities[0].slotCount(), 8);
        QVERIFY(!h.find(QStringLiteral("addSlot0"))->isVisible());
        QCOMPARE(h.text(QStringLiteral("slotLimit0")), QStringLiteral("Maks 8 bildebokser er opprettet for denne aktiviteten."));
        s->addImageSlot(0);
        QCOMPARE(snacks.takeFirst().first().toString(),
                 QStringLiteral("Maks 8 bilder per aktivitet. Lag heller en ny aktivitet hvis du trenger flere bilder."));
        tap(h, QStringLiteral("clearSlot0_0"));
        QTRY_COMPARE(s->form().activities[0].slotCount(), 7);
        QVERIFY(!s->form().activities[0].slotHasPhoto(0));

        // The sign photo: picked, then cleared with its button.
        m_platform->pickedFiles.enqueue({small});
        tap(h, QStringLiteral("signImageBox"));
        QTRY_COMPARE(s->signImagePath(), small);
        QTRY_VERIFY(h.find(QStringLiteral("clearSignImageButton"))->isVisible());
        tap(h, QStringLiteral("clearSignImageButton"));
        QTRY_VERIFY(!s->hasSignImage());

        // A save right after a pick carries the picture, and the page keeps it with the path.
        m_platform->pickedFiles.enqueue({small});
        tap(h, QStringLiteral("slotBox0_0"));
        QTRY_VERIFY(s->form().activities[0].slotHasPhoto(0));
        tap(h, QStringLiteral("saveButton"));
        QVERIFY(idle(s));
        QCOMPARE(QString::fromStdString(stored(1)["activities"][0]["image_base64"][0].get<std::string>()), base64Of(small));
        QCOMPARE(s->form().activities[0].imageBase64[0], std::optional<QString>(base64Of(small)));
    }

    void photoCountWarnings_data()
    {
        QTest::addColumn<int>("photos");
        QTest::addColumn<bool>("intoFilledSlot");
        QTest::addColumn<QString>("snack");
        const QString refused = QStringLiteral("Maks 40 bilder per anleggsrapport. Del heller bildene over flere rapporter.");
        QTest::newRow("27 + 1 = 28") << 27 << false << QStringLiteral("Rapporten har nå 28 bilder. Mange bilder kan gjøre appen treg på iPad.");
        QTest::newRow("replacing at 27") << 27 << true << QString();
        QTest::newRow("39 + 1 = 40") << 39 << false << QStringLiteral("Rapporten har nå 40 bilder. Mange bilder kan gjøre appen treg på iPad.");
        QTest::newRow("40: empty slot refused") << 40 << false << refused;
        QTest::newRow("40: replacing allowed") << 40 << true << QStringLiteral("Rapporten har nå 40 bilder. Mange bilder kan gjøre appen treg på iPad.");
    }
    void photoCountWarnings()
    {
        QFETCH(int, photos);
        QFETCH(bool, intoFilledSlot);
        QFETCH(QString, snack);
        const QString small = writeImage(m_home->path(QStringLiteral("pics/small.jpg")));
        PageHarness h;
        SiteReportScreenState *s = open(h);
        QVERIFY(s);
        // 20 activities of two slots; photos fill them from the front, by path.
        SiteReportForm &form = s->form();
        form.activities.clear();
        for (int i = 0; i < 21; ++i) {
            form.activities.append(SiteActivityEntry::make(QStringLiteral("A%1").arg(i)));
            form.activities.last().uid = 1000 + i;
        }
        for (int p = 0; p < photos; ++p)
            form.activities[p / 2].imagePaths[p % 2] = small;
        const int target = intoFilledSlot ? 0 : photos;
        QSignalSpy snacks(s, &SiteReportScreenState::snackBarShown);
        m_platform->pickedFiles.enqueue({small});
        await(s->runPickImageForActivity(target / 2, target % 2));
        QCOMPARE(snacks.size(), snack.isEmpty() ? 0 : 1);
        if (!snack.isEmpty())
            QCOMPARE(snacks.first().first().toString(), snack);
        // A refused pick opens no dialog.
        QCOMPARE(m_platform->pickCalls.size(), photos == 40 && !intoFilledSlot ? 0 : 1);
    }
};

VEK_TEST_MAIN(SiteReportTest)
#include "tst_site_report.moc"

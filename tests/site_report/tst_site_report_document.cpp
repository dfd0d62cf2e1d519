// The site report document (writer, reader, older forms), the photo rules the load and the save
// run (release, fill, limits) and the compression of large photos against generated pictures.

#include "PhotoCompression.h"
#include "PickedPhotos.h"
#include "ReportImagePreview.h"

#include <QSignalSpy>
#include "SiteReportDocument.h"
#include "TestSupport.h"

#include "platform/AppFolders.h"
#include "standin/DemoBytes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace vek;
using namespace vek::test;

namespace {

// Checks the site report's JSON form in both directions: sitereport::apply parses text into a
// SiteReportForm, sitereport::serialize writes it back, and the result is compared as exact
// compact text built by head. Photo tests record picks through pickedphotos in a temporary home,
// then run the fill (hydrateEmbeddedImages), the direct file read and the preview decoder against
// files made in temporary folders. Compression tests feed generated noise pictures and files of
// set sizes to photos, then read back the size and name of what it writes. Each test relies on
// init having made a fresh home, so picks from one test stay out of the next.
const QString kTitle = QStringLiteral("Trafo");
// The title and date passed to apply as fallbacks; the data rows below show them standing in for a
// missing or blank job name and date.
const QString kDate = QStringLiteral("2026-03-15");

// Parses the text and applies it to a new form. The id counter starts at zero on each call, so ids
// handed out by apply begin at 1 for every document.
SiteReportForm read(const QByteArray &document)
{
    SiteReportForm form;
    quint64 uid = 0;
    sitereport::apply(form, json::parse(document), kTitle, kDate, [&uid] { return ++uid; });
    return form;
}

// Reads a document and writes it straight back as compact text. Tests compare the whole string, so
// key order, null against empty string and trimming all count.
QString roundTrip(const QByteArray &document)
{
    return QString::fromUtf8(json::compact(sitereport::serialize(read(document))));
}

// Builds the expected top level in the writer's key order, with serial number, work description
// and both sign fields empty. The activities text is inserted raw between the brackets, so callers
// pass already-written activity objects.
QString head(const char *name, const char *date, const char *rest)
{
    return QStringLiteral(R"({"job_name":"%1","date":"%2","serial_number":"","work_description":"",)"
                          R"("sign_image_path":"","sign_image_base64":"","activities":[%3]})")
        .arg(QString::fromUtf8(name), QString::fromUtf8(date), QString::fromUtf8(rest));
}

// The written form of a freshly made activity: two empty photo slots (null path, null picture,
// empty caption) and no check points.
const char *kEmptyActivity = R"({"title":"A","description":"","deviation":"","image_paths":[null,null],)"
                             R"("image_base64":[null,null],"image_descriptions":["",""],"selected_checks":[]})";

// Truncates any file already at the path. If the open fails, QVERIFY records the failure and
// returns from this helper only.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A file of that many bytes, without writing them (sparse where the file system allows).
void writeSized(const QString &path, qint64 size)
{
    // Resizing an empty file gives it the requested length without writing data, so files over the
    // photo limit cost little disk.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(file.resize(size));
}

// A real JPEG of a solid 32 x 24 red image, so readers that sniff content accept it as a picture.
QByteArray redJpeg()
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::red);
    return imageBytes(image, "JPEG");
}

// Noise compresses badly, so the JPEG sizes stay large and distinct from step to step.
QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A fixed seed gives the same pixels on every run, so the written file sizes compared in
    // ladderOrder stay repeatable.
    QRandomGenerator random(42);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
    }
    return image;
}

// Builds `activities` entries titled A0, A1, and so on. Each entry is passed with its index to
// fill and copied into the form only after fill returns.
SiteReportForm formWithPhotos(int activities, const std::function<void(SiteActivityEntry &, int)> &fill)
{
    SiteReportForm form;
    for (int i = 0; i < activities; ++i) {
        SiteActivityEntry entry = SiteActivityEntry::make(QStringLiteral("A%1").arg(i));
        fill(entry, i);
        form.activities.append(entry);
    }
    return form;
}

// One account's picks for one job's report.
pickedphotos::Scope picks()
{
    // Account 1 on a test server, job 7. pickRecord builds its other scopes by changing only the
    // job or the account id.
    return {AppFolders::account(QStringLiteral("https://vek.test"), 1), 7};
}

} // namespace

// Runs each slot as a test. A new TempHome is made before each test and dropped after it, so picks
// never carry over.
class SiteReportDocumentTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempHome> m_home; // the record of picked photos lives in its data folder

private slots:
    void init() { m_home = std::make_unique<TempHome>(); }
    void cleanup() { m_home.reset(); }

    // The job name is written trimmed. The date stays empty because serialize adds no fallback
    // date, unlike apply.
    void newActivityIsWrittenInKeyOrder()
    {
        SiteReportForm form;
        form.jobName = QStringLiteral("  Trafo  ");
        form.activities.append(SiteActivityEntry::make(QStringLiteral("A")));
        QCOMPARE(QString::fromUtf8(json::compact(sitereport::serialize(form))), head("Trafo", "", kEmptyActivity));
    }

    // The writer trims free text (description, captions, torque value) but keeps the title, sign
    // path and stored picture text byte for byte.
    void writerTrimsTextsButNotTitlesOrPhotos()
    {
        SiteReportForm form;
        form.signImagePath = QStringLiteral(" /p/s.jpg ");
        SiteActivityEntry entry = SiteActivityEntry::make(QStringLiteral(" T "));
        entry.description = QStringLiteral("  gjort \n");
        entry.imageDescriptions[1] = QStringLiteral(" bildetekst ");
        entry.imageBase64[0] = QStringLiteral(" QUJD ");
        // The torque check is the one whose label is sitereport::momentLabel(); the expected
        // output shows that label as "Etterstrammet til angitt moment".
        SiteCheckEntry moment = SiteCheckEntry::make(sitereport::momentLabel());
        moment.momentValue = QStringLiteral(" 45 ");
        SiteCheckEntry other = SiteCheckEntry::make(QStringLiteral("Kontrollert for lekkasjer"));
        other.momentValue = QStringLiteral("9"); // never written for another check
        entry.selectedChecks = {moment, other};
        form.activities.append(entry);
        // serialize returns a Json value here, so single fields can be checked without comparing
        // the whole text.
        const Json document = sitereport::serialize(form);
        QCOMPARE(document["sign_image_path"].get<std::string>(), " /p/s.jpg ");
        const Json &activity = document["activities"][0];
        QCOMPARE(activity["title"].get<std::string>(), " T ");
        QCOMPARE(activity["description"].get<std::string>(), "gjort");
        QCOMPARE(json::compact(activity["image_base64"]), QByteArray(R"([" QUJD ",null])"));
        QCOMPARE(json::compact(activity["image_descriptions"]), QByteArray(R"(["","bildetekst"])"));
        QCOMPARE(json::compact(activity["selected_checks"]),
                 QByteArray(R"([{"label":"Etterstrammet til angitt moment","moment_value":"45","moment_text":""},)"
                            R"({"label":"Kontrollert for lekkasjer","moment_value":"","moment_text":""}])"));
    }

    // Each row gives an input document and the exact text that read-then-write must produce.
    void readAndWriteBack_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("written");
        // With no keys at all, the job name and date come from kTitle and kDate, and there are no
        // activities.
        QTest::newRow("empty document takes the job's title and date") << QByteArray("{}") << head("Trafo", "2026-03-15", "");
        QTest::newRow("blank job name and date") << QByteArray(R"({"job_name":"  ","date":null})")
                                                 << head("Trafo", "2026-03-15", "");
        QTest::newRow("stored name replaces the title, written trimmed")
            << QByteArray(R"({"job_name":"  Nettstasjon  ","date":"01.02.2026"})") << head("Nettstasjon", "01.02.2026", "");
        // A non-list activities value is treated as no activities rather than as an error, unlike
        // the type errors in brokenDocumentFailsKeepingWhatWasRead.
        QTest::newRow("activities not a list") << QByteArray(R"({"activities":"x"})") << head("Trafo", "2026-03-15", "");
        // Of the five entries, only the object with a non-blank title survives. Its title " A " is
        // written as "A", so the reader trims titles even though the writer does not.
        QTest::newRow("untitled, blank-titled and non-object activities dropped")
            << QByteArray(R"({"activities":[{"description":"x"},{"title":"  "},5,"s",{"title":" A "}]})")
            << head("Trafo", "2026-03-15", kEmptyActivity);
        // Empty slot lists still give the two default slots.
        QTest::newRow("empty slot arrays keep two slots")
            << QByteArray(R"({"activities":[{"title":"A","image_paths":[],"image_base64":[],"image_descriptions":[]}]})")
            << head("Trafo", "2026-03-15", kEmptyActivity);
        // One path with three pictures and no captions gives one slot. The slot count follows the
        // path list here, extra pictures are dropped and the missing caption becomes "".
        QTest::newRow("one path, three pictures: aligned to the path")
            << QByteArray(R"({"activities":[{"title":"A","image_paths":["/p/1.jpg"],"image_base64":["QQ==","Qg==","Qw=="],"image_descriptions":[]}]})")
            << head("Trafo", "2026-03-15",
                    R"({"title":"A","description":"","deviation":"","image_paths":["/p/1.jpg"],"image_base64":["QQ=="],)"
                    R"("image_descriptions":[""],"selected_checks":[]})");
        // Three captions against two paths and two pictures give three slots. Paths and pictures
        // are padded with null, and the null caption is written as "".
        QTest::newRow("three captions add a third slot")
            << QByteArray(R"({"activities":[{"title":"A","image_paths":[null,null],"image_base64":[null,null],"image_descriptions":["a",null,"c"]}]})")
            << head("Trafo", "2026-03-15",
                    R"({"title":"A","description":"","deviation":"","image_paths":[null,null,null],)"
                    R"("image_base64":[null,null,null],"image_descriptions":["a","","c"],"selected_checks":[]})");
        // Older form: check points are plain strings and the torque value sits on the activity.
        // Labels are trimmed, and the value "45" moves onto the torque check only.
        QTest::newRow("older plain-text check points with the activity's torque value")
            << QByteArray(R"({"activities":[{"title":"A","moment_value":"45","selected_checks":["Kontrollert for lekkasjer"," Etterstrammet til angitt moment "]}]})")
            << head("Trafo", "2026-03-15",
                    R"({"title":"A","description":"","deviation":"","image_paths":[null,null],"image_base64":[null,null],)"
                    R"("image_descriptions":["",""],"selected_checks":[{"label":"Kontrollert for lekkasjer","moment_value":"","moment_text":""},)"
                    R"({"label":"Etterstrammet til angitt moment","moment_value":"45","moment_text":""}]})");
        // A moment_value on a non-torque check is dropped. Empty labels in object or string form
        // are skipped. The two "X" checks both remain, and moment_text stays on the torque check.
        QTest::newRow("torque keys only on the torque check; empty labels skipped; equal labels kept")
            << QByteArray(R"({"activities":[{"title":"A","selected_checks":[{"label":"Kontrollert for synlige skader","moment_value":"9"},)"
                          R"({"label":""},"",{"label":"X"},{"label":"X"},{"label":"Etterstrammet til angitt moment","moment_text":"flens"}]}]})")
            << head("Trafo", "2026-03-15",
                    R"({"title":"A","description":"","deviation":"","image_paths":[null,null],"image_base64":[null,null],)"
                    R"("image_descriptions":["",""],"selected_checks":[{"label":"Kontrollert for synlige skader","moment_value":"","moment_text":""},)"
                    R"({"label":"X","moment_value":"","moment_text":""},{"label":"X","moment_value":"","moment_text":""},)"
                    R"({"label":"Etterstrammet til angitt moment","moment_value":"","moment_text":"flens"}]})");
        // On read, the sign path is trimmed and blank picture text becomes "", while the writer
        // keeps the path as given (see writerTrimsTextsButNotTitlesOrPhotos). The unknown "extra"
        // key is not written.
        QTest::newRow("sign photo trimmed, unknown keys dropped")
            << QByteArray(R"({"extra":1,"sign_image_path":" /p/s.jpg ","sign_image_base64":"  "})")
            << QStringLiteral(R"({"job_name":"Trafo","date":"2026-03-15","serial_number":"","work_description":"",)"
                              R"("sign_image_path":"/p/s.jpg","sign_image_base64":"","activities":[]})");
    }
    // The second round trip makes sure the written text is stable: reading and writing it again
    // gives the same string.
    void readAndWriteBack()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, written);
        QCOMPARE(roundTrip(document), written);
        // Writing and reading again changes nothing more.
        QCOMPARE(roundTrip(written.toUtf8()), written);
    }

    // Each row holds a wrongly typed value and the number of activities left in the form after
    // apply throws.
    void brokenDocumentFailsKeepingWhatWasRead_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("activitiesRead");
        // The bad value sits outside activities, yet the count is 0, so the form's earlier
        // "gammel" activity is gone too.
        QTest::newRow("number as serial number") << QByteArray(R"({"serial_number":12})") << 0;
        // Activity A was read before B's bad slot list, so A stays and B does not, giving 1.
        QTest::newRow("slot paths not a list")
            << QByteArray(R"({"activities":[{"title":"A"},{"title":"B","image_paths":"x"}]})") << 1;
        // A's own check list is bad, so A is not kept either, giving 0.
        QTest::newRow("check points not a list")
            << QByteArray(R"({"activities":[{"title":"A","selected_checks":{}}]})") << 0;
        QTest::newRow("title a number") << QByteArray(R"({"activities":[{"title":"A"},{"title":3}]})") << 1;
    }
    // The form starts with an activity named "gammel" to show that apply does not keep earlier
    // content when it throws.
    void brokenDocumentFailsKeepingWhatWasRead()
    {
        QFETCH(QByteArray, document);
        QFETCH(int, activitiesRead);
        SiteReportForm form;
        form.activities.append(SiteActivityEntry::make(QStringLiteral("gammel")));
        quint64 uid = 0;
        QVERIFY_THROWS_EXCEPTION(JsonTypeError,
                                 sitereport::apply(form, json::parse(document), kTitle, kDate, [&uid] { return ++uid; }));
        QCOMPARE(int(form.activities.size()), activitiesRead);
    }

    // Expected decoded sizes: white space is ignored, each 4 characters give 3 bytes and each
    // trailing '=' takes one away. So "QUI=" gives 3 - 1 = 2, and the 8 characters of "QU\nJD
    // QU\tJD" give 6.
    void estimatedBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("empty") << QString() << qint64(0);
        QTest::newRow("blanks") << QStringLiteral(" \n ") << qint64(0);
        QTest::newRow("four characters") << QStringLiteral("QUJD") << qint64(3);
        QTest::newRow("one fill") << QStringLiteral("QUI=") << qint64(2);
        QTest::newRow("two fills") << QStringLiteral("QQ==") << qint64(1);
        QTest::newRow("white space inside") << QStringLiteral("QU\nJD QU\tJD") << qint64(6);
    }
    void estimatedBytes()
    {
        QFETCH(QString, text);
        QFETCH(qint64, bytes);
        QCOMPARE(sitereport::estimatedBase64Bytes(text), bytes);
    }

    // The fill reads a file only when the user picked it here and it holds a picture; held text
    // always stands, whatever file is at its path now.
    void fillReadsOnlyPickedPhotos()
    {
        QTemporaryDir dir;
        const QByteArray red = redJpeg();
        const QString picked = dir.filePath(QStringLiteral("picked.jpg"));
        writeBytes(picked, red);
        const QString unpicked = dir.filePath(QStringLiteral("secret.jpg"));
        writeBytes(unpicked, red);
        const QString reused = dir.filePath(QStringLiteral("IMG_0001.JPG"));
        // Only picked.jpg and IMG_0001.JPG are remembered below; secret.jpg holds the same picture
        // but is never picked.
        writeBytes(reused, red); // another picture than the one the report holds under this name
        pickedphotos::remember(picks(), picked);
        pickedphotos::remember(picks(), reused);

        SiteReportForm form;
        form.signImagePath = picked;
        SiteActivityEntry entry = SiteActivityEntry::make(QStringLiteral("A"));
        entry.imagePaths[0] = unpicked;
        entry.imagePaths[1] = reused;
        entry.imageBase64[1] = QStringLiteral("b3RoZXI=");
        form.activities.append(entry);

        // Returns true because the sign photo was filled from its picked file. Slot 0's path was
        // never picked, so it stays empty, and slot 1 keeps its own text instead of the file's.
        QVERIFY(sitereport::hydrateEmbeddedImages(form, picks()));
        QCOMPARE(form.signImageBase64, std::optional<QString>(QString::fromLatin1(red.toBase64())));
        QCOMPARE(form.activities[0].imageBase64[0], std::optional<QString>());
        QCOMPARE(form.activities[0].imageBase64[1], std::optional<QString>(QStringLiteral("b3RoZXI=")));
        // Held text is kept: nothing left to fill.
        QVERIFY(!sitereport::hydrateEmbeddedImages(form, picks()));
        QCOMPARE(form.signImageBase64, std::optional<QString>(QString::fromLatin1(red.toBase64())));
    }

    // What a path gives, by what it names. Only picked regular picture files are read; nothing
    // else is opened, and no device or pipe can hold the reader up.
    void photoFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("picked");
        QTest::addColumn<int>("status");
        using Status = pickedphotos::PhotoFile::Status;
        // Status is stored as int so rows can be compared across the enum.
        QTest::newRow("picked picture") << "picture" << true << int(Status::Read);
        QTest::newRow("picture never picked") << "picture" << false << int(Status::NotPicked);
        QTest::newRow("picked text file") << "text" << true << int(Status::NoPicture);
        QTest::newRow("picked file removed") << "gone" << true << int(Status::Missing);
        QTest::newRow("picked picture over the limit") << "large" << true << int(Status::TooLarge);
        // A folder at a picked path is reported as Missing, not as NoPicture.
        QTest::newRow("picked folder") << "folder" << true << int(Status::Missing);
        // Remembered, yet still NotPicked; pickRecord shows that network paths are never recorded.
        QTest::newRow("network path") << "network" << true << int(Status::NotPicked);
#ifdef Q_OS_UNIX
        // A fifo and /dev/zero are picked yet give Missing; the time bound in photoFiles checks
        // that reading them does not hang.
        QTest::newRow("picked fifo") << "fifo" << true << int(Status::Missing);
        QTest::newRow("picked /dev/zero") << "zero" << true << int(Status::Missing);
        QTest::newRow("fifo never picked") << "fifo" << false << int(Status::NotPicked);
#endif
    }
    void photoFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, picked);
        QFETCH(int, status);
        QTemporaryDir dir;
        // Every kind is named with .jpg, so the extension alone never makes a file a picture; the
        // text file still gives NoPicture.
        QString path = dir.filePath(kind + QStringLiteral(".jpg"));
        if (kind == QLatin1String("picture"))
            writeBytes(path, redJpeg());
        else if (kind == QLatin1String("text"))
            writeBytes(path, QByteArray("password=hemmelig\n"));
        else if (kind == QLatin1String("large"))
            writeSized(path, sitereport::kMaxPhotoBytes + 1);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else if (kind == QLatin1String("network"))
            path = QStringLiteral("//fileserver/share/photo.jpg");
        else if (kind == QLatin1String("zero"))
            path = QStringLiteral("/dev/zero");
#ifdef Q_OS_UNIX
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
        if (picked)
            pickedphotos::remember(picks(), path);
        QElapsedTimer clock;
        clock.start();
        const pickedphotos::PhotoFile file = pickedphotos::read(picks(), path, sitereport::kMaxPhotoBytes);
        QCOMPARE(int(file.status), status);
        // Bytes are returned exactly when the status is Read; every other status comes back empty.
        QCOMPARE(file.bytes.isEmpty(), file.status != pickedphotos::PhotoFile::Status::Read);
        // Reading a fifo or a device must not block: the whole read must finish within 5 seconds.
        QVERIFY(clock.elapsed() < 5000);
    }

    // A picked photo that cannot be read fails the fill, naming the photo; the sign photo and the
    // photos of activities name where they sit.
    void unreadablePickedPhotoFails()
    {
        QTemporaryDir dir;
        const QString gone = dir.filePath(QStringLiteral("borte.jpg"));
        pickedphotos::remember(picks(), gone);
        SiteReportForm form;
        SiteActivityEntry entry = SiteActivityEntry::make(QStringLiteral("Kabelskjøting"));
        entry.imagePaths[1] = gone;
        form.activities.append(entry);
        // The message names the file by its name only, not its folder, together with the
        // activity's title.
        QCOMPARE(thrownText<SiteReportPhotoReadError>([&] { sitereport::hydrateEmbeddedImages(form, picks()); }),
                 QStringLiteral("Kunne ikke lese bildet \"borte.jpg\" i aktiviteten \"Kabelskjøting\". "
                                "Velg bildet på nytt eller fjern det."));
        // The activity photo is still unreadable, yet the error now names the sign, so the sign
        // photo is read before the activity photos.
        form.signImagePath = gone;
        QCOMPARE(thrownText<SiteReportPhotoReadError>([&] { sitereport::hydrateEmbeddedImages(form, picks()); }),
                 QStringLiteral("Kunne ikke lese bildet \"borte.jpg\" av skiltet. Velg bildet på nytt eller fjern det."));
    }

    // The record lives in the account's folder and keeps the newest picks of each job; another
    // account's or another job's report never reads them.
    void pickRecord()
    {
        // The record file lies inside the scope's account folder.
        QVERIFY(pickedphotos::recordPath(picks()).startsWith(picks().account + u'/'));
        const pickedphotos::Scope otherJob{picks().account, picks().job + 1};
        const pickedphotos::Scope otherAccount{AppFolders::account(QStringLiteral("https://vek.test"), 2), picks().job};
        pickedphotos::remember(otherJob, QStringLiteral("/bilder/x.jpg"));
        QVERIFY(!pickedphotos::wasPicked(picks(), QStringLiteral("/bilder/x.jpg")));
        QVERIFY(!pickedphotos::wasPicked(otherAccount, QStringLiteral("/bilder/x.jpg")));
        // A default Scope finds no picks, even for a path recorded elsewhere.
        QVERIFY(!pickedphotos::wasPicked(pickedphotos::Scope{}, QStringLiteral("/bilder/x.jpg")));
        pickedphotos::remember(picks(), QStringLiteral("/bilder/a.jpg"));
        // Paths are compared after cleaning, so "/bilder/./a.jpg" matches the recorded
        // "/bilder/a.jpg".
        QVERIFY(pickedphotos::wasPicked(picks(), QStringLiteral("/bilder/./a.jpg")));
        QVERIFY(!pickedphotos::wasPicked(picks(), QStringLiteral("/bilder/b.jpg")));
        // kRecordLimit newer picks push a.jpg out while 0.jpg, the oldest of them, remains, so
        // each scope keeps only its newest kRecordLimit picks.
        for (int i = 0; i < pickedphotos::kRecordLimit; ++i)
            pickedphotos::remember(picks(), QStringLiteral("/bilder/%1.jpg").arg(i));
        QVERIFY(!pickedphotos::wasPicked(picks(), QStringLiteral("/bilder/a.jpg")));
        QVERIFY(pickedphotos::wasPicked(picks(), QStringLiteral("/bilder/0.jpg")));
        // A network path in backslash form is not recorded.
        pickedphotos::remember(picks(), QStringLiteral("\\\\fileserver\\share\\c.jpg"));
        QVERIFY(!pickedphotos::wasPicked(picks(), QStringLiteral("\\\\fileserver\\share\\c.jpg")));
        // Filling job 7's record did not evict job 8's pick, so the limit is kept per job.
        QVERIFY(pickedphotos::wasPicked(otherJob, QStringLiteral("/bilder/x.jpg")));
    }

    // Each row sets how many activities, photos in each and the size of every file. The expected
    // message is empty when the fill must pass.
    void limits_data()
    {
        QTest::addColumn<int>("activities");
        QTest::addColumn<int>("photosPerActivity");
        QTest::addColumn<qint64>("bytesEach");
        QTest::addColumn<QString>("message");
        const QString many = QStringLiteral("Anleggsrapporten har for mange bilder. Maks 40 bilder per rapport.");
        const QString large = QStringLiteral("Ett av bildene er for stort. Velg et mindre bilde eller ta bildet på nytt.");
        const QString total = QStringLiteral("Bildene i rapporten er for store samlet. Fjern noen bilder eller velg mindre bilder.");
        // 20 x 2 = 40 activity photos pass, even with the sign text also set.
        QTest::newRow("40 photos") << 20 << 2 << qint64(2000) << QString();
        // 14 x 3 = 42 photos hit the count limit.
        QTest::newRow("41 photos") << 14 << 3 << qint64(2000) << many;
        // 4,194,304 bytes (4 x 1024 x 1024) is allowed, and one byte more fails for that photo
        // alone.
        QTest::newRow("one photo of exactly the limit") << 1 << 1 << qint64(4'194'304) << QString();
        QTest::newRow("one photo a byte over") << 1 << 1 << qint64(4'194'305) << large;
        // The sign plus 20 photos make 21 x 3,000,000 = 63,000,000 bytes, which is over the total
        // limit, while the next row's 20 x 3,000,000 = 60,000,000 passes, so the total limit lies
        // in between.
        QTest::newRow("sign and 20 photos of 3,000,000 bytes") << 10 << 2 << qint64(3'000'000) << total;
        QTest::newRow("sign and 19 photos of 3,000,000 bytes") << 19 << 1 << qint64(3'000'000) << QString();
    }
    void limits()
    {
        QFETCH(int, activities);
        QFETCH(int, photosPerActivity);
        QFETCH(qint64, bytesEach);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("photo.jpg"));
        writeBytes(file, redJpeg());
        {
            // The JPEG's length is set to exactly bytesEach, so the file still starts as a picture
            // yet has the size the row needs.
            QFile padded(file); // a picture followed by padding
            QVERIFY(padded.open(QIODevice::ReadWrite) && padded.resize(bytesEach));
        }
        pickedphotos::remember(picks(), file);
        // Every slot of every activity points to the same picked file.
        SiteReportForm form = formWithPhotos(activities, [&](SiteActivityEntry &entry, int) {
            // Adds empty slots to each of the three lists together, until the activity has
            // photosPerActivity slots.
            while (entry.slotCount() < photosPerActivity) {
                entry.imagePaths.append(std::nullopt);
                entry.imageBase64.append(std::nullopt);
                entry.imageDescriptions.append(QString());
            }
            for (int s = 0; s < photosPerActivity; ++s)
                entry.imagePaths[s] = file;
        });
        // The sign photo counts towards the total, as Base64 text of the same size.
        qint64 chars = (bytesEach + 2) / 3 * 4;
        QString signText(chars, QLatin1Char('A'));
        // Trailing '=' characters bring the estimate down to exactly bytesEach. For 2000: 2668 * 3
        // / 4 - 2000 = 1; for 3,000,000: 4,000,000 characters and no '='; for 4,194,304: 5,592,408
        // characters and 2 '='.
        const int fill = int(chars * 3 / 4 - bytesEach);
        for (int i = 0; i < fill; ++i)
            signText[chars - 1 - i] = QLatin1Char('=');
        QCOMPARE(sitereport::estimatedBase64Bytes(signText), bytesEach);
        form.signImageBase64 = signText;
        // Passing rows expect empty text, so an empty string here means the fill threw nothing.
        const QString thrown = thrownText<SiteReportImageLimitException>([&] { sitereport::hydrateEmbeddedImages(form, picks()); });
        QCOMPARE(thrown, message);
    }

    void slotLimits()
    {
        // Twenty fresh activities of two slots each reach the report's 40 slots, so none of them
        // can add one.
        SiteReportForm form = formWithPhotos(20, [](SiteActivityEntry &, int) {});
        QCOMPARE(sitereport::imageSlotCount(form), 40);
        for (int i = 0; i < 20; ++i) {
            QVERIFY(!sitereport::canAddSlot(form, i));
            QCOMPARE(sitereport::slotLimitLine(form, i),
                     QStringLiteral("Maks 40 bildebokser er opprettet for denne anleggsrapporten."));
        }
        // A single activity grown from 2 to 8 slots hits the per-activity limit, and the message
        // names the activity instead of the report.
        SiteReportForm eight = formWithPhotos(1, [](SiteActivityEntry &entry, int) {
            for (int s = 2; s < 8; ++s) {
                entry.imagePaths.append(std::nullopt);
                entry.imageBase64.append(std::nullopt);
                entry.imageDescriptions.append(QString());
            }
        });
        QVERIFY(!sitereport::canAddSlot(eight, 0));
        QCOMPARE(sitereport::slotLimitLine(eight, 0), QStringLiteral("Maks 8 bildebokser er opprettet for denne aktiviteten."));
        // Two slots in one activity are under both limits, and the limit line is empty.
        SiteReportForm two = formWithPhotos(1, [](SiteActivityEntry &, int) {});
        QVERIFY(sitereport::canAddSlot(two, 0));
        QCOMPARE(sitereport::slotLimitLine(two, 0), QString());
    }

    // Held text stands over the file; a file shows only when the user picked it here.
    void previewSources_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("base64");
        QTest::addColumn<QSize>("size");
        QImage blue(40, 20, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        const QString text = QString::fromLatin1(pngOf(blue).toBase64());
        // Picked file and no text: the 80 x 60 red file is shown.
        QTest::newRow("picked file without text") << "photo.png" << QString() << QSize(80, 60);
        QTest::newRow("the text stands over the file") << "photo.png" << text << QSize(40, 20);
        // Text that does not decode falls back to the picked file.
        QTest::newRow("broken text: the picked file") << "photo.png" << QStringLiteral("@@@@") << QSize(80, 60);
        // A file never picked gives a null image, although it exists and holds a picture.
        QTest::newRow("file never picked") << "unpicked.png" << QString() << QSize(0, 0);
        QTest::newRow("missing file: the text") << "gone.png" << text << QSize(40, 20);
        QTest::newRow("broken file: the text") << "broken.png" << text << QSize(40, 20);
        // With no path, the text is used even with blanks around it.
        QTest::newRow("no path: the text") << "" << QStringLiteral(" %1 ").arg(text) << QSize(40, 20);
        // Broken text and a missing file give nothing.
        QTest::newRow("invalid Base64") << "gone.png" << QStringLiteral("@@@@") << QSize(0, 0);
        // "QUJD" is valid Base64 but not a picture, so it also gives a null image.
        QTest::newRow("Base64 of no picture") << "" << QStringLiteral("QUJD") << QSize(0, 0);
        QTest::newRow("nothing") << "" << QString() << QSize(0, 0);
        // Not only the width is bounded: a very tall picture comes out at most 4 x 640 x 640 pixels.
        QImage tall(200, 20'000, QImage::Format_RGB32);
        tall.fill(Qt::green);
        // The picture is scaled by 0.64 on both sides, keeping its 1 : 100 ratio: 128 x 12,800 =
        // 1,638,400 = 4 x 640 x 640 pixels.
        QTest::newRow("a tall picture") << "" << QString::fromLatin1(pngOf(tall).toBase64()) << QSize(128, 12'800);
    }
    void previewSources()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, base64);
        QFETCH(QSize, size);
        QTemporaryDir dir;
        QImage photo(80, 60, QImage::Format_RGB32);
        photo.fill(Qt::red);
        // Both files hold the same picture; only photo.png is remembered below.
        QVERIFY(photo.save(dir.filePath(QStringLiteral("photo.png"))));
        QVERIFY(photo.save(dir.filePath(QStringLiteral("unpicked.png"))));
        writeBytes(dir.filePath(QStringLiteral("broken.png")), QByteArray("no picture"));
        // gone.png is remembered but never written, so it is a picked file that is missing.
        for (const char *name : {"photo.png", "broken.png", "gone.png"})
            pickedphotos::remember(picks(), dir.filePath(QString::fromLatin1(name)));
        const QString path = fileName.isEmpty() ? QString() : dir.filePath(fileName);
        // decode is called directly and returns the image at once, unlike the item, which decodes
        // in the background.
        QCOMPARE(ReportImagePreview::decode(picks(), path, base64).size(), size);
    }

    // The item decodes off the UI thread; only the newest source's picture is shown, however the
    // decodes of earlier sources finish.
    void previewShowsTheNewestSource()
    {
        QImage blue(40, 20, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        const QString picture = QString::fromLatin1(pngOf(blue).toBase64());
        ReportImagePreview preview;
        QSignalSpy changes(&preview, &ReportImagePreview::hasImageChanged);
        preview.setBase64(picture);
        // The decode runs in the background, so right after the call the item has no image yet.
        QVERIFY(!preview.hasImage());
        QTRY_VERIFY(preview.hasImage());
        // Every round ends with the undecodable "@@@@", so once all decodes finish the item must
        // show nothing, though earlier rounds set the real picture.
        for (int round = 0; round < 20; ++round) {
            preview.setBase64(round % 2 ? picture : QStringLiteral("QUJD"));
            preview.setBase64(QString());
            preview.setBase64(QStringLiteral("@@@@"));
        }
        QTRY_VERIFY(!preview.hasImage());
        // The non-picture "QUJD" comes first and the picture last, so the picture must win.
        preview.setBase64(QStringLiteral("QUJD"));
        preview.setBase64(picture);
        QTRY_VERIFY(preview.hasImage());
        // Waits so that a late result for "QUJD" would have time to clear the image; the image
        // must still be there.
        QTest::qWait(50);
        QVERIFY(preview.hasImage());
        // At least three changes: on at first, off after the rounds, on again.
        QVERIFY(changes.count() >= 3);

        // An item gone before its decodes end hears nothing of them.
        for (int round = 0; round < 10; ++round) {
            // Each item is deleted right after its decode starts.
            auto *gone = new ReportImagePreview;
            gone->setBase64(picture);
            delete gone;
        }
        // Gives those pending decodes time to finish while the test still runs.
        QTest::qWait(100);
    }

    // ---- compression ---------------------------------------------------------------------------

    void compressedFileNames()
    {
        // Both numbers go, in order, between "site_report_" and ".jpg"; ladderOrder sorts written
        // files by the second one.
        QCOMPARE(photos::compressedFileName(1718000000123456, 7), QStringLiteral("site_report_1718000000123456_7.jpg"));
    }

    // Files of zero bytes named .heic, which the checks below treat as not a picture, so only
    // their size decides the outcome.
    void preparedByFileSize_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("kind");
        QTest::newRow("3 MB, not a picture: used as it is") << qint64(3'000'000) << int(photos::PreparedKind::Unchanged);
        QTest::newRow("exactly the limit: used as it is") << qint64(4'194'304) << int(photos::PreparedKind::Unchanged);
        QTest::newRow("a byte over, not a picture: too large") << qint64(4'194'305) << int(photos::PreparedKind::TooLarge);
        QTest::newRow("5 MB, not a picture: too large") << qint64(5'000'000) << int(photos::PreparedKind::TooLarge);
    }
    void preparedByFileSize()
    {
        QFETCH(qint64, size);
        QFETCH(int, kind);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("picked.heic"));
        writeSized(file, size);
        // Files at or under 4,194,304 bytes come back as their own path; larger ones come back
        // TooLarge with an empty path.
        const photos::PreparedPhoto prepared = photos::preparePickedImageFile(file, dir.filePath(QStringLiteral("tmp")));
        QCOMPARE(int(prepared.kind), kind);
        QCOMPARE(prepared.path, kind == int(photos::PreparedKind::Unchanged) ? file : QString());
    }

    void largePhotoIsCompressedFromItsLongSide()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("big.bmp"));
        QVERIFY(noise(3000, 2000).save(file, "BMP"));
        // A 3000 x 2000 uncompressed BMP is surely over the limit, so compression must run.
        QVERIFY(QFileInfo(file).size() > photos::kMaxPhotoBytes);
        const QString folder = dir.filePath(QStringLiteral("tmp"));
        const photos::PreparedPhoto prepared = photos::preparePickedImageFile(file, folder);
        QCOMPARE(int(prepared.kind), int(photos::PreparedKind::Compressed));
        QVERIFY(prepared.path.startsWith(folder));
        // "_1.jpg" means the first attempt already fit.
        QVERIFY(QFileInfo(prepared.path).fileName().endsWith(QStringLiteral("_1.jpg")));
        QVERIFY(QFileInfo(prepared.path).size() <= photos::kMaxPhotoBytes);
        // The long side goes to 1600 and the short side keeps the ratio: 2000 x 1600 / 3000 =
        // 1066.7, written as 1067.
        QCOMPARE(QImageReader(prepared.path).size(), QSize(1600, 1067));
    }

    // A camera photo past the toolkit reader's allocation limit (36 megapixels: 144 MB decoded)
    // is decoded scaled and compressed, not refused as too large.
    void cameraPhotoPastTheDecoderLimit()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("kamera.jpg"));
        writeBytes(file, test::cameraJpeg(QSize(7200, 5000)));
        const QString folder = dir.filePath(QStringLiteral("tmp"));
        const std::optional<QString> compressed = photos::compressImageForReport(file, folder);
        QVERIFY(compressed);
        QVERIFY(QFileInfo(*compressed).fileName().endsWith(QStringLiteral("_1.jpg")));
        // 5000 x 1600 / 7200 = 1111.1, giving 1111 on the short side.
        QCOMPARE(QImageReader(*compressed).size(), QSize(1600, 1111));
    }

    // With nothing allowed to fit, every step of the ladder is written: each long side at four
    // qualities, each scaled from the original.
    void ladderOrder_data()
    {
        QTest::addColumn<QSize>("original");
        QTest::addColumn<QList<QSize>>("sizes"); // one per long side, in order
        QTest::newRow("landscape") << QSize(2000, 1000)
                                   << QList<QSize>{{1600, 800}, {1400, 700}, {1200, 600}, {1000, 500}, {800, 400}};
        QTest::newRow("portrait") << QSize(1000, 2000)
                                  << QList<QSize>{{800, 1600}, {700, 1400}, {600, 1200}, {500, 1000}, {400, 800}};
        // A 1500 square is below the first long side of 1600, so the first step keeps it at 1500
        // rather than enlarging it.
        QTest::newRow("square of 1500: first unscaled")
            << QSize(1500, 1500) << QList<QSize>{{1500, 1500}, {1400, 1400}, {1200, 1200}, {1000, 1000}, {800, 800}};
    }
    void ladderOrder()
    {
        QFETCH(QSize, original);
        QFETCH(QList<QSize>, sizes);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("source.png"));
        QVERIFY(noise(original.width(), original.height()).save(file, "PNG"));
        const QString folder = dir.filePath(QStringLiteral("tmp"));
        // A limit of 0 lets no attempt fit, so the result is empty and all 20 attempts are left in
        // the folder.
        QCOMPARE(photos::compressImageForReport(file, folder, 0), std::optional<QString>());
        QStringList written = QDir(folder).entryList({QStringLiteral("site_report_*.jpg")}, QDir::Files);
        QCOMPARE(written.size(), 20);
        std::sort(written.begin(), written.end(), [](const QString &a, const QString &b) {
            // Sorts by attempt number: section 3 of "site_report_<n>_12.jpg" is "12.jpg", and
            // chopping 4 characters leaves "12". The sort is numeric, so 10 comes after 9.
            return a.section(QLatin1Char('_'), 3).chopped(4).toInt() < b.section(QLatin1Char('_'), 3).chopped(4).toInt();
        });
        for (int attempt = 0; attempt < 20; ++attempt) {
            const QString path = QDir(folder).filePath(written[attempt]);
            // attempt / 4 picks the long side: attempts 0 to 3 use the first size, 4 to 7 the
            // second, and so on.
            QCOMPARE(QImageReader(path).size(), sizes[attempt / 4]);
            // Within one long side the quality falls, and with it the size.
            if (attempt % 4 != 0)
                QVERIFY(QFileInfo(path).size() < QFileInfo(QDir(folder).filePath(written[attempt - 1])).size());
        }
    }

    void undecodableFileGivesNone()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("x.jpg"));
        writeBytes(file, QByteArray(1000, 'x'));
        // An existing file that does not decode gives an empty result, while a missing file throws
        // PhotoFileError, so callers can tell the two cases apart.
        QCOMPARE(photos::compressImageForReport(file, dir.path()), std::optional<QString>());
        QVERIFY_THROWS_EXCEPTION(photos::PhotoFileError,
                                 photos::compressImageForReport(dir.filePath(QStringLiteral("none.jpg")), dir.path()));
    }
};

VEK_TEST_GUILESS_MAIN(SiteReportDocumentTest)
#include "tst_site_report_document.moc"

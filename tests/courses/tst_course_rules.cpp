// The course certificates' rules: file kinds, safe and proposed names, the working copy, the date
// text, the user search and where a share request comes from.

#include "courses/CourseRules.h"
#include "TestSupport.h"

#include "models/UserCourse.h"
#include "platform/AppFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace vek;
using namespace vek::courses;

namespace {

// The application's temporary folder inside the test's home while it lives.
struct TempFolder
{
    // Points the application's temporary folder at "tmp" inside the test home for as long as this
    // object lives. The destructor resets the setting, so later tests do not write into a home
    // that has already been removed.
    explicit TempFolder(const test::TempHome &home) { AppFolders::setTemp(home.path(QStringLiteral("tmp"))); }
    ~TempFolder() { AppFolders::setTemp(QString()); }
};

} // namespace

// Data-driven checks of the free functions in vek::courses. No page or server is involved, only
// the calls, plus the real file system for the working copies.
class CourseRulesTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a file name and a content type and the four flags expected back. Matching
    // ignores case in both the extension and the content type. A PDF content type wins over an
    // image name, and HEIC or HEIF, by name or by type, turns preview off and sends the picture to
    // the external viewer.
    void fileKinds_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<bool>("image");
        QTest::addColumn<bool>("external");
        QTest::addColumn<bool>("preview");
        // The extension alone is enough, even in capitals and with a generic content type.
        QTest::newRow("pdf by name, any case") << "Kurs.PDF" << "application/octet-stream" << true << false << false << true;
        QTest::newRow("pdf by type") << "kurs" << "Application/PDF" << true << false << false << true;
        QTest::newRow("png") << "bilde.png" << "" << false << true << false << true;
        QTest::newRow("jpeg") << "bilde.JPEG" << "" << false << true << false << true;
        QTest::newRow("webp") << "bilde.webp" << "" << false << true << false << true;
        QTest::newRow("image by type only") << "bilde" << "image/gif" << false << true << false << true;
        // HEIC and HEIF still count as images, but they get no preview and open in the external
        // viewer instead.
        QTest::newRow("heic by name") << "bilde.HEIC" << "" << false << true << true << false;
        QTest::newRow("heif by name") << "bilde.heif" << "application/octet-stream" << false << true << true << false;
        // The content type can make a ".jpg" a HEIF, so the type is read as well as the name.
        QTest::newRow("jpg named, heif typed") << "bilde.jpg" << "image/heif" << false << true << true << false;
        // Both pdf and image come back true here, and preview stays on because the file is a PDF.
        QTest::newRow("png named, pdf typed: a PDF") << "bilde.png" << "application/pdf" << true << true << false << true;
        // Office files set no flag at all, so they get no preview and no viewer.
        QTest::newRow("word") << "kurs.docx" << "application/vnd.openxmlformats" << false << false << false << false;
        QTest::newRow("excel") << "kurs.xlsx" << "" << false << false << false << false;
        QTest::newRow("nothing known") << "" << "" << false << false << false << false;
    }
    void fileKinds()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, contentType);
        QFETCH(bool, pdf);
        QFETCH(bool, image);
        QFETCH(bool, external);
        QFETCH(bool, preview);
        // fileKindOf is given both the name and the type. Each flag is compared on its own so that
        // a failing row names the flag that differs.
        const FileKind kind = fileKindOf(fileName, contentType);
        QCOMPARE(kind.pdf, pdf);
        QCOMPARE(kind.image, image);
        QCOMPARE(kind.externalImageViewer, external);
        QCOMPARE(kind.preview, preview);
    }

    // Each refused character becomes exactly one underscore, and the extension is left alone.
    // Leading and trailing blanks are trimmed. A name that is empty after trimming becomes
    // "kursvedlegg". Shell characters and non-ASCII letters pass through unchanged.
    void safeNames_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << "Kurs 1.pdf" << "Kurs 1.pdf";
        QTest::newRow("one for one") << "a:b?.pdf" << "a_b_.pdf";
        // Nine refused characters in, nine underscores out, with the length kept.
        QTest::newRow("every refused sign") << "<>:\"/\\|?*.pdf" << "_________.pdf";
        // fromUtf16 keeps the control characters in the QString. U+0001, U+001F and the tab each
        // become one underscore.
        QTest::newRow("controls") << QString::fromUtf16(u"a\u0001b\u001Fc\td.pdf") << "a_b_c_d.pdf";
        QTest::newRow("trimmed") << "  kurs.pdf  " << "kurs.pdf";
        // A name of only blanks gets the same fallback as an empty one.
        QTest::newRow("blank") << "   " << "kursvedlegg";
        QTest::newRow("empty") << "" << "kursvedlegg";
        QTest::newRow("shell signs kept") << "a&b%c^d.pdf" << "a&b%c^d.pdf";
        QTest::newRow("Norwegian letters kept") << QString::fromUtf8("Førstehjelp.pdf") << QString::fromUtf8("Førstehjelp.pdf");
    }
    void safeNames()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, safe);
        QCOMPARE(safeFileName(fileName), safe);
    }

    // Only the text after the last dot is dropped. For example, "kurs.2024.v2.docx" gives
    // "kurs.2024.v2". A name that is only an extension gives an empty proposal, and a trailing dot
    // is removed.
    void proposedNames_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("title and .pdf") << "Arbeid i høyden.pdf" << "Arbeid i høyden";
        QTest::newRow("several dots") << "kurs.2024.v2.docx" << "kurs.2024.v2";
        QTest::newRow("no dot") << "kursbevis" << "kursbevis";
        QTest::newRow("only a leading dot") << ".pdf" << "";
        QTest::newRow("trailing dot") << "kurs." << "kurs";
        QTest::newRow("empty") << "" << "";
    }
    void proposedNames()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, proposed);
        QCOMPARE(proposedCourseName(fileName), proposed);
    }

    // Read as the cards read it: "created_at" keeps the zone it was written in.
    void courseDates_data()
    {
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QString>("text");
        QTest::newRow("leading zeros") << "2024-03-05T09:07:00" << "05.03.2024 09:07";
        // A "Z" time keeps its hour, 23:30, with no shift to local time.
        QTest::newRow("UTC hour kept") << "2024-12-31T23:30:00Z" << "31.12.2024 23:30";
        // An offset is turned into UTC: 12:00 at +02:00 is shown as 10:00.
        QTest::newRow("offset read as UTC") << "2024-06-01T12:00:00+02:00" << "01.06.2024 10:00";
        // Seconds and milliseconds are cut off, not rounded: 13:05:59.999 shows as 13:05.
        QTest::newRow("afternoon") << "2023-11-20T13:05:59.999" << "20.11.2023 13:05";
    }
    void courseDates()
    {
        QFETCH(QString, createdAt);
        QFETCH(QString, text);
        // The date goes through UserCourse::fromJson with only an id and created_at, so it is
        // parsed the same way the cards parse it. The key takes a std::string, hence toStdString.
        const UserCourse course = UserCourse::fromJson(Json{{"id", 1}, {"created_at", createdAt.toStdString()}});
        QCOMPARE(formatCourseDate(course.createdAt), text);
    }

    // An empty or blank query matches. The query is trimmed and compared without regard to case
    // against parts of the name, the e-mail, the division and the product group. A query whose
    // words come from two fields still matches.
    void userSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("blank") << "   " << true;
        QTest::newRow("division") << "GRKE" << true;
        QTest::newRow("blanks and capitals") << "  ELEKTRO " << true;
        QTest::newRow("name part") << "nordm" << true;
        QTest::newRow("e-mail") << "OLA@REZED" << true;
        QTest::newRow("across fields") << "nordmann ola@" << true;
        // "vvs" appears in none of the four fields, so it does not match.
        QTest::newRow("other") << "vvs" << false;
    }
    void userSearch()
    {
        QFETCH(QString, query);
        QFETCH(bool, matches);
        // All four searchable fields are filled. formatManagedUser is checked in every row
        // whatever the query, as the name followed by the e-mail in parentheses.
        UserProfile user;
        user.fullName = QStringLiteral("Ola Nordmann");
        user.email = QStringLiteral("ola@rezed.no");
        user.division = QStringLiteral("GRKE");
        user.productGroup = QStringLiteral("Elektro");
        QCOMPARE(userMatches(user, query), matches);
        QCOMPARE(formatManagedUser(user), QStringLiteral("Ola Nordmann (ola@rezed.no)"));
    }

    // The card's rectangle is returned only when it has a size and lies wholly inside the screen.
    // Touching the edges counts as inside, for example (0, 0, 1920, 1080) on a 1920×1080 screen.
    void shareOrigins_data()
    {
        QTest::addColumn<QRectF>("card");
        QTest::addColumn<QSizeF>("screen");
        QTest::addColumn<bool>("given");
        QTest::newRow("on the screen") << QRectF(10, 20, 300, 200) << QSizeF(1920, 1080) << true;
        QTest::newRow("touching the edges") << QRectF(0, 0, 1920, 1080) << QSizeF(1920, 1080) << true;
        QTest::newRow("not laid out") << QRectF(10, 20, 0, 200) << QSizeF(1920, 1080) << false;
        QTest::newRow("left of the screen") << QRectF(-1, 20, 300, 200) << QSizeF(1920, 1080) << false;
        // The bottom edge is 900 + 200 = 1100, which is past the screen's 1080.
        QTest::newRow("below the screen") << QRectF(10, 900, 300, 200) << QSizeF(1920, 1080) << false;
        QTest::newRow("no screen") << QRectF(10, 20, 300, 200) << QSizeF(0, 0) << false;
    }
    void shareOrigins()
    {
        QFETCH(QRectF, card);
        QFETCH(QSizeF, screen);
        QFETCH(bool, given);
        const auto origin = shareOrigin(card, screen);
        QCOMPARE(origin.has_value(), given);
        // The value is dereferenced only when one is expected; the row has already failed if
        // has_value differed.
        if (given)
            QCOMPARE(*origin, card);
    }

    // "<id>_<safe name>" in shared_courses, in a folder of the user's own that nobody else may
    // read; a second write replaces the first.
    void workingCopies()
    {
        // The home is made before the temporary folder that uses it. Destruction runs in reverse
        // order, so the setting is reset before the home goes away.
        test::TempHome home;
        const TempFolder temp(home);
        const QString path = writeWorkingCopy(17, QStringLiteral("Kurs 1.pdf"), "first");
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("17_Kurs 1.pdf"));
        QCOMPARE(QFileInfo(path).dir().dirName(), QStringLiteral("shared_courses"));
        // The trailing slash makes sure the path is inside the temporary folder, not in a sibling
        // folder whose name starts the same way.
        QVERIFY(path.startsWith(QDir(AppFolders::temp()).absolutePath() + u'/'));
        // The same id and name give the same path, and the second write replaces the first file's
        // content.
        QCOMPARE(writeWorkingCopy(17, QStringLiteral("Kurs 1.pdf"), "second"), path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("second"));
        // A blank name falls back to the same name safeFileName gives, with the id and an
        // underscore in front.
        QCOMPARE(QFileInfo(writeWorkingCopy(3, QStringLiteral("  "), "x")).fileName(), QStringLiteral("3_kursvedlegg"));
        // Two levels up from the file is the user's folder, which holds shared_courses.
        const QString userFolder = QFileInfo(QFileInfo(path).absolutePath()).absolutePath();
        // Both shared_courses and the user's folder must have every group and other permission bit
        // clear. The mask must equal the empty set.
        for (const QString &folder : {QFileInfo(path).absolutePath(), userFolder}) {
            const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
            QCOMPARE(QFileInfo(folder).permissions() & others, QFileDevice::Permissions());
        }
    }

    // A link put in place of the user's folder (by anybody who can write the temporary folder)
    // is not followed.
    void workingCopyRefusesALinkedFolder()
    {
        test::TempHome home;
        const TempFolder temp(home);
        const QString path = writeWorkingCopy(1, QStringLiteral("a.pdf"), "x");
        const QString userFolder = QFileInfo(QFileInfo(path).absolutePath()).absolutePath();
        // The real user folder is removed so that a link can take its place under the same path.
        QVERIFY(QDir(userFolder).removeRecursively());
        QVERIFY(QDir().mkpath(home.path(QStringLiteral("elsewhere"))));
        QVERIFY(QFile::link(home.path(QStringLiteral("elsewhere")), userFolder));
        // The write must throw rather than follow the link.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, writeWorkingCopy(1, QStringLiteral("a.pdf"), "x"));
        // An empty target shows that nothing was written through the link before the exception.
        QVERIFY(QDir(home.path(QStringLiteral("elsewhere"))).isEmpty());
    }
};

VEK_TEST_MAIN(CourseRulesTest)
#include "tst_course_rules.moc"

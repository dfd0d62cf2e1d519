// The lift operations checklist: the sketch's stored form and its reading, the painting of strokes
// (checked on pixels of rendered images), the drawing pad's rules, the stored picture, and the page
// with its sketch editor opened through the route table against the stand-in server (a drop of the
// job's kept edit that ends while the editor lies over the page included).

#include "ChecklistTestSupport.h"
#include "DemoData.h"
#include "FakePlatformServices.h"
#include "LiftOperationsChecklistScreenState.h"
#include "LiftSketch.h"
#include "LiftSketchEditorScreenState.h"
#include "LiftSketchPad.h"
#include "LiftSketchPainter.h"
#include "Navigator.h"
#include "PageHarness.h"
#include "PageOpeners.h"
#include "TestSupport.h"

#include "json/JsonDocumentValue.h"
#include "models/ChecklistArgs.h"
#include "models/Job.h"
#include "platform/AppFolders.h"
#include "services/auth/AuthSession.h"
#include "services/jobs/KeptSaves.h"
#include "services/saves/PendingSaves.h"
#include "standin/DemoBytes.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>

using namespace vek;
using namespace vek::test;
using sketch::SketchItem;
using sketch::SketchList;
using sketch::SketchSample;

namespace {

// Builds one sample at (x, y); colour and width fall back to the sketch defaults and the erase
// flag keeps its default, which encodeSketch below shows encoded as false.
SketchSample sampleAt(double x, double y, QRgb color = sketch::defaultColor, double width = sketch::defaultWidth)
{
    SketchSample s;
    s.position = QPointF(x, y);
    s.color = color;
    s.width = width;
    return s;
}

// A compact picture of a list: "x,y" per sample (rounded), "|" per break.
QString shape(const SketchList &items)
{
    // Each sample becomes its rounded position and each break a bar, joined by spaces, so a list
    // of (12.6, 7.4), a break and (3, 4) reads "13,7 | 3,4"; colour, width and erase flag are left
    // out on purpose, so only positions and breaks are compared.
    QStringList parts;
    for (const SketchItem &item : items)
        parts.append(item ? QStringLiteral("%1,%2").arg(qRound(item->position.x())).arg(qRound(item->position.y()))
                          : QStringLiteral("|"));
    return parts.join(QLatin1Char(' '));
}

// The canvas starts opaque black so that every pixel check can treat black as "nothing painted";
// the painter is ended before returning so all drawing has reached the image.
QImage render(const SketchList &items, QSize size, bool fitted)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    sketch::paintSketch(painter, items, QSizeF(size), fitted);
    painter.end();
    return image;
}

// A picture of one flat colour in the given file format; red by default so that preparePicture can
// look for a red centre after its JPEG step, whose losses rule out an exact colour match.
QByteArray pictureBytes(QSize size, const char *format, QColor fill = Qt::red)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(fill);
    return imageBytes(image, format);
}

Json lastLiftEntry(StandinServer &server, std::int64_t jobId, const char *displayName)
{
    // Only the last state PUT for the job counts, because draft saves can come before the one a
    // check waits for.
    const QList<RecordedRequest> puts = server.requestsTo("PUT", QStringLiteral("/jobs/%1/state").arg(jobId));
    // With no PUT yet, or with no entry of that display name, an empty object comes back, so
    // value("completed", false) or value("saved", false) reads false and a QTRY loop keeps
    // waiting.
    if (puts.isEmpty())
        return Json::object();
    const Json state = puts.last().json();
    // The first entry in selected_checklists whose display_name matches wins.
    for (const Json &entry : state["selected_checklists"]) {
        if (entry.value("display_name", Json()) == displayName)
            return entry;
    }
    return Json::object();
}

template<typename State>
State *stateOf(PageHarness &harness, const char *objectName)
{
    // Looks up the page's child by object name; the result is null when no child of that name and
    // type exists.
    return harness.currentPage()->findChild<State *>(QString::fromLatin1(objectName));
}

// A drag across the pad through these points (pad coordinates), released at the last.
void dragOnPad(PageHarness &harness, const QList<QPointF> &points)
{
    QQuickItem *pad = harness.find(QStringLiteral("sketchPad"));
    QVERIFY(pad);
    // QTest mouse events take window coordinates, so each pad point is mapped to the scene and
    // rounded to a whole pixel.
    const auto at = [pad](QPointF p) { return pad->mapToScene(p).toPoint(); };
    // Press at the first point, move through the rest with a 5 ms delay each, and release at the
    // last, so the pad sees one gesture.
    QTest::mousePress(harness.window(), Qt::LeftButton, {}, at(points.first()));
    for (const QPointF &p : points.mid(1))
        QTest::mouseMove(harness.window(), at(p), 5);
    QTest::mouseRelease(harness.window(), Qt::LeftButton, {}, at(points.last()), 5);
}

// JSON written with ` for its quotes and ' for the quotes inside stored texts (JSON in JSON).
QByteArray sq(const QByteArray &text)
{
    QByteArray out = text;
    // Inner quotes become escaped double quotes and backticks become plain ones, so
    // `draw:[{'x':1}]` turns into "draw:[{\"x\":1}]", a JSON string holding JSON text.
    out.replace('\'', "\\\"");
    out.replace('`', '"');
    return out;
}

QVariant liftArgs(const QByteArray &entry)
{
    // Every page built from these arguments has base name "Løfteoperasjoner" and display name
    // "Løfteoperasjoner - 2"; only the entry JSON changes from test to test.
    LiftOperationsChecklistArgs args;
    args.baseName = QStringLiteral("Løfteoperasjoner");
    args.displayName = QStringLiteral("Løfteoperasjoner - 2");
    args.entry = json::parse(sq(entry));
    return QVariant::fromValue(args);
}

} // namespace

class ChecklistsLiftTest : public QObject
{
    Q_OBJECT

private slots:
    // -----------------------------------------------------------------------------------------
    // Stored form

    void encodeSketch()
    {
        // An empty list still writes the prefix and an empty array.
        QCOMPARE(sketch::encodeSketch({}), QStringLiteral("draw2:[]"));
        // The colour has no alpha bits, so it is written as 14090231, while the default opaque
        // colour 0xFFD6FFF7 is written as 4292280311; the difference between them is exactly
        // 0xFF000000.
        SketchSample erased = sampleAt(12.25, 7, 0x00D6FFF7u, 9);
        erased.erase = true;
        // Reals keep their ".0"; the colour is the unsigned ARGB value.
        QCOMPARE(sketch::encodeSketch({sampleAt(10, 20), erased, std::nullopt}),
                 QString::fromUtf8(sq("draw2:[{`x`:10.0,`y`:20.0,`color`:4292280311,`width`:3.5,`erase`:false},"
                                "{`x`:12.25,`y`:7.0,`color`:14090231,`width`:9.0,`erase`:true},null]")));
    }

    // Each row gives a stored JSON value and the signature of what it restores to: one
    // "x,y,colour,width,erase" per sample and "|" per break, joined by ";", with the empty text
    // meaning nothing was read.
    void restoreSketch_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("signatures");
        // The default colour 0xFFD6FFF7 in decimal, as a signature shows it.
        const QString mint = QStringLiteral("4292280311");
        // Anything other than a string with a known prefix and a JSON array after it restores to
        // nothing.
        QTest::newRow("no text") << QByteArray("12") << "";
        QTest::newRow("null") << QByteArray("null") << "";
        QTest::newRow("unknown prefix") << sq("`draw3:[{'x':1,'y':2}]`") << "";
        QTest::newRow("empty sketch") << sq("`draw2:[]`") << "";
        QTest::newRow("not an array") << sq("`draw2:{'x':1}`") << "";
        QTest::newRow("broken JSON") << sq("`draw2:[{'x':1,`") << "";
        QTest::newRow("full sample") << sq("`draw2:[{'x':1.5,'y':2,'color':4278190335,'width':6,'erase':true}]`")
                                     << "1.5,2,4278190335,6,true";
        // The older "draw:" prefix is read as well; samples carrying only x and y get the default
        // colour and width 3.5.
        QTest::newRow("signature form gets the defaults")
            << sq("`draw:[{'x':1,'y':2},null,{'x':3,'y':4}]`")
            << "1,2," + mint + ",3.5,false;|;3,4," + mint + ",3.5,false";
        // A sample whose position cannot be read becomes a break in its place, keeping the samples
        // before and after apart.
        QTest::newRow("missing y is a break")
            << sq("`draw2:[{'x':1,'y':2},{'x':5},{'x':3,'y':4}]`")
            << "1,2," + mint + ",3.5,false;|;3,4," + mint + ",3.5,false";
        QTest::newRow("null x is a break") << sq("`draw2:[{'x':null,'y':2}]`") << "|";
        QTest::newRow("no object is a break") << sq("`draw2:[5,'a',[1],null]`") << "|;|;|;|";
        // A value of the wrong type in x, y or width throws away the whole sketch, not only that
        // sample, whereas a null width falls back to the default.
        QTest::newRow("x as text empties all")
            << sq("`draw2:[{'x':1,'y':2},{'x':'3','y':4}]`") << "";
        QTest::newRow("y as boolean empties all") << sq("`draw2:[{'x':1,'y':true}]`") << "";
        QTest::newRow("width as text empties all") << sq("`draw2:[{'x':1,'y':2,'width':'4'}]`") << "";
        QTest::newRow("null width is the default") << sq("`draw2:[{'x':1,'y':2,'width':null}]`")
                                                   << "1,2," + mint + ",3.5,false";
        // An unreadable colour and an erase flag given as text both fall back to their defaults
        // instead of emptying the sketch.
        QTest::newRow("unreadable colour, erase as text")
            << sq("`draw2:[{'x':1,'y':2,'color':'zz','erase':'true'}]`")
            << "1,2," + mint + ",3.5,false";
    }
    void restoreSketch()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, signatures);
        // The comparison goes through signatureOf, so an empty signature covers every way of
        // reading nothing.
        QCOMPARE(sketch::signatureOf(sketch::restoreSketch(json::parse(stored))), signatures);
    }

    void storedFormRoundTrip()
    {
        // The stored text already has whole reals written with ".0", colours as unsigned integers
        // and a trailing break, so encoding the restored list must give back the same characters,
        // byte for byte.
        const QString stored = QString::fromUtf8(sq("draw2:[{`x`:10.0,`y`:20.5,`color`:4294957414,`width`:2.5,`erase`:false},"
                                              "{`x`:11.0,`y`:22.0,`color`:4294957414,`width`:2.5,`erase`:false},null,"
                                              "{`x`:3.0,`y`:4.0,`color`:16777215,`width`:9.0,`erase`:false},null]"));
        // The text is wrapped as a JSON string value, the form the entry holds it in.
        QCOMPARE(sketch::encodeSketch(sketch::restoreSketch(Json(json::toStd(stored)))), stored);
    }

    void parseColor_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("read");
        QTest::addColumn<uint>("argb");
        // Integers give the colour directly; when the alpha bits are zero they stay zero, so the
        // colour can be fully transparent.
        QTest::newRow("integer") << QByteArray("4292280311") << true << 0xFFD6FFF7u;
        QTest::newRow("integer without alpha bits") << QByteArray("14090231") << true << 0x00D6FFF7u;
        // 8587247607 is 4292280311 plus 2^32, so keeping the low 32 bits gives 0xFFD6FFF7.
        QTest::newRow("beyond 32 bits: the low ones") << QByteArray("8587247607") << true << 0xFFD6FFF7u;
        // -1 read as 32-bit two's complement is every bit set.
        QTest::newRow("negative: two's complement") << QByteArray("-1") << true << 0xFFFFFFFFu;
        // Six hexadecimal digits, with or without '#', get an opaque alpha; eight, and also seven,
        // are read as ARGB, so "1D6FFF7" has alpha 0x01.
        QTest::newRow("#RGB text is opaque") << sq("`#D6FFF7`") << true << 0xFFD6FFF7u;
        QTest::newRow("ARGB text") << sq("`FFD6FFF7`") << true << 0xFFD6FFF7u;
        QTest::newRow("seven digits are ARGB") << sq("`1D6FFF7`") << true << 0x01D6FFF7u;
        // Three digits are not widened per channel: "abc" is the number 0xABC with an opaque alpha
        // added.
        QTest::newRow("short text") << sq("`abc`") << true << 0xFF000ABCu;
        // A '#' inside the text is dropped as well, so "d6#fff7" reads as D6FFF7.
        QTest::newRow("first # anywhere") << sq("`d6#fff7`") << true << 0xFFD6FFF7u;
        // Text that is not hexadecimal, empty text, reals, booleans and null are all unreadable.
        QTest::newRow("not hexadecimal") << sq("`#GG0000`") << false << 0u;
        QTest::newRow("empty text") << sq("``") << false << 0u;
        QTest::newRow("real number") << QByteArray("4292280311.0") << false << 0u;
        QTest::newRow("boolean") << QByteArray("true") << false << 0u;
        QTest::newRow("null") << QByteArray("null") << false << 0u;
    }
    void parseColor()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, read);
        QFETCH(uint, argb);
        const std::optional<QRgb> color = sketch::parseColor(json::parse(value));
        QCOMPARE(color.has_value(), read);
        // The ARGB value is compared only when a colour was read.
        if (read)
            QCOMPARE(uint(*color), argb);
    }

    void pictureText_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decodes");
        // Each row: the stored value, whether it is kept as the picture text, the bytes the text
        // decodes to, and whether it decodes at all.
        QTest::newRow("null") << QByteArray("null") << false << QByteArray() << false;
        QTest::newRow("no text") << QByteArray("7") << false << QByteArray() << false;
        // Text of blanks only counts as no picture.
        QTest::newRow("blank") << sq("` \\t `") << false << QByteArray() << false;
        // The Base64 after the data URL's header decodes to three bytes; bare Base64 with
        // surrounding blanks, and text with several commas, decode from what follows the last
        // comma, with blanks trimmed.
        QTest::newRow("data URL") << sq("`data:image/png;base64,AAEC`") << true << QByteArray("\x00\x01\x02", 3)
                                  << true;
        QTest::newRow("bare Base64 with blanks") << sq("`  AAEC `") << true << QByteArray("\x00\x01\x02", 3) << true;
        QTest::newRow("after the last comma") << sq("`a,b,AAEC`") << true << QByteArray("\x00\x01\x02", 3) << true;
        // A picture text that is not valid Base64 is still kept, so the entry keeps it, but
        // nothing is decoded and shown.
        QTest::newRow("no Base64: kept, not shown") << sq("`data:image/png;base64,@@@`") << true << QByteArray()
                                                    << false;
    }
    void pictureText()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, kept);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decodes);
        const Json value = json::parse(stored);
        const std::optional<QString> picture = sketch::restoreSketchImage(value);
        QCOMPARE(picture.has_value(), kept);
        if (kept)
            QCOMPARE(*picture, json::toQString(value.get<std::string>())); // unchanged, untrimmed
        // The decode takes the optional text, so an absent picture simply gives no bytes.
        const std::optional<QByteArray> decoded = sketch::decodeDataImage(picture);
        QCOMPARE(decoded.has_value(), decodes);
        if (decodes)
            QCOMPARE(*decoded, bytes);
    }

    void preparePicture_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QSize>("stored");
        // The longer side is scaled to 1800 and the shorter side follows the ratio: 3600x900
        // becomes 1800x450, and 4000x3000 becomes 1800x1350.
        QTest::newRow("wide PNG scaled to 1800") << pictureBytes(QSize(3600, 900), "PNG") << QSize(1800, 450);
        QTest::newRow("tall BMP scaled to 1800") << pictureBytes(QSize(500, 2000), "BMP") << QSize(450, 1800);
        QTest::newRow("wide JPEG scaled to 1800") << pictureBytes(QSize(4000, 3000), "JPEG") << QSize(1800, 1350);
        // Stored lying on its side with an orientation tag: it is stored upright.
        QTest::newRow("turned JPEG stored upright") << test::turnedJpeg(QSize(4000, 1000)) << QSize(450, 1800);
        // A picture already under 1800 on both sides keeps its size.
        QTest::newRow("small picture kept at its size") << pictureBytes(QSize(40, 30), "PNG") << QSize(40, 30);
        // 7200x5000 scaled by 1800/7200 = 0.25 gives 1800x1250.
        QTest::newRow("camera JPEG of 36 megapixels") << pictureBytes(QSize(7200, 5000), "JPEG") << QSize(1800, 1250);
        // An invalid size marks a file that must be refused; text, a cut-off PNG and empty bytes
        // give no picture.
        QTest::newRow("text file refused") << QByteArray("Dette er ikke et bilde.") << QSize();
        QTest::newRow("truncated PNG refused") << pictureBytes(QSize(40, 30), "PNG").left(30) << QSize();
        QTest::newRow("empty file refused") << QByteArray() << QSize();
    }
    void preparePicture()
    {
        QFETCH(QByteArray, file);
        QFETCH(QSize, stored);
        const std::optional<QByteArray> jpeg = sketch::preparePicture(file);
        // A picture is returned exactly when the row expects a size.
        QCOMPARE(jpeg.has_value(), stored.isValid());
        if (!jpeg)
            return;
        QBuffer buffer;
        buffer.setData(*jpeg);
        QImageReader reader(&buffer);
        // Whatever the input format, PNG or BMP included, the stored bytes are JPEG.
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage image = reader.read();
        QCOMPARE(image.size(), stored);
        // JPEG is lossy, so the red fill is checked with margins at the centre instead of as an
        // exact colour.
        const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
        QVERIFY2(centre.red() > 220 && centre.green() < 40 && centre.blue() < 40, qPrintable(centre.name()));
    }

    // A transparent picture becomes white, not black, in the stored JPEG.
    void transparentPictureOnWhite()
    {
        const std::optional<QByteArray> jpeg = sketch::preparePicture(pictureBytes(QSize(20, 20), "PNG", Qt::transparent));
        QVERIFY(jpeg);
        // Lightness above 240 out of 255 at the centre shows the transparent pixels were laid on
        // white.
        QVERIFY(QImage::fromData(*jpeg).pixelColor(10, 10).lightness() > 240);
    }

    // -----------------------------------------------------------------------------------------
    // Painting

    void paintAtOwnCoordinates()
    {
        // A two-sample stroke is a straight line in its first sample's colour and width; a break
        // keeps the next stroke apart; a single sample is a dot of its width.
        const SketchList items{sampleAt(10, 10, 0xFFFF0000u, 4), sampleAt(50, 10, 0xFF0000FFu, 12), std::nullopt,
                               sampleAt(50, 40, 0xFF00FF00u, 4), sampleAt(90, 40, 0xFF00FF00u, 4), std::nullopt,
                               sampleAt(80, 80, 0xFFFFFF00u, 10)};
        // Not fitted: sample positions are canvas pixels, one to one.
        const QImage image = render(items, QSize(120, 120), false);
        // (30, 10) lies on the red line from (10, 10) to (50, 10); 5 pixels below it is outside a
        // line of width 4 but would be inside one of width 12.
        QCOMPARE(image.pixelColor(30, 10), QColor(Qt::red));
        QCOMPARE(image.pixelColor(30, 15), QColor(Qt::black)); // width 4, not the second sample's 12
        QCOMPARE(image.pixelColor(70, 40), QColor(Qt::green));
        // (50, 25) lies between the first stroke's end (50, 10) and the second's start (50, 40),
        // so a line joining strokes across the break would cover it.
        QCOMPARE(image.pixelColor(50, 25), QColor(Qt::black)); // no line across the break
        // The yellow dot has width 10: 3 pixels from its centre is inside, 7 is outside.
        QCOMPARE(image.pixelColor(80, 80), QColor(Qt::yellow));
        QCOMPARE(image.pixelColor(83, 80), QColor(Qt::yellow));
        QCOMPARE(image.pixelColor(87, 80), QColor(Qt::black)); // radius 5
    }

    // Inner samples are control points: the path runs from the first sample through the midpoints
    // between inner samples, then straight to the last; it never reaches the corner.
    void curveThroughMidpoints()
    {
        // Three white samples form a V with its corner at (50, 10); the curve bends towards the
        // corner but stays off it.
        const SketchList items{sampleAt(10, 90, 0xFFFFFFFFu, 4), sampleAt(50, 10, 0xFFFFFFFFu, 4),
                               sampleAt(90, 90, 0xFFFFFFFFu, 4)};
        const QImage image = render(items, QSize(100, 100), false);
        QCOMPARE(image.pixelColor(45, 40), QColor(Qt::white));  // the curve at its half-way point
        QCOMPARE(image.pixelColor(50, 12), QColor(Qt::black));  // the corner itself is cut
        QCOMPARE(image.pixelColor(80, 70), QColor(Qt::white));  // the straight end
        QCOMPARE(image.pixelColor(30, 50), QColor(Qt::black));  // no straight first leg
    }

    void paintFitted()
    {
        // One dot of width 6: its box (3 widths across) fills the smaller available side (100), so
        // it is drawn 100/3 across, centred in the canvas.
        const QImage dot = render({sampleAt(500, 500, 0xFFFF0000u, 6)}, QSize(324, 124), true);
        // Canvas 324x124: the smaller side less the margin gives 100; the dot's box of 3 widths
        // (18) is scaled to 100, so the dot is about 33 across and reaches about 16.7 from the
        // centre (162, 62): 15 is inside and 19 outside.
        QCOMPARE(dot.pixelColor(162, 62), QColor(Qt::red));
        QCOMPARE(dot.pixelColor(162 + 15, 62), QColor(Qt::red));
        QCOMPARE(dot.pixelColor(162 + 19, 62), QColor(Qt::black));
        QCOMPARE(dot.pixelColor(162, 62 + 19), QColor(Qt::black));

        // A line off the canvas is moved and scaled into the box (content 230 wide into 200).
        const QImage line = render({sampleAt(100, 500, 0xFF00FF00u, 10), sampleAt(300, 500, 0xFF00FF00u, 10)},
                                   QSize(224, 224), true);
        QCOMPARE(line.pixelColor(112, 112), QColor(Qt::green));
        // x 30 and 194 are inside the scaled line, x 5 is left of it, and 8 pixels above the
        // centre is outside its thickness.
        QCOMPARE(line.pixelColor(30, 112), QColor(Qt::green));
        QCOMPARE(line.pixelColor(194, 112), QColor(Qt::green));
        QCOMPARE(line.pixelColor(5, 112), QColor(Qt::black));
        QCOMPARE(line.pixelColor(112, 104), QColor(Qt::black));
    }

    // Sketches with no extent draw nothing, and nothing is ever drawn outside the box.
    void paintFittedDegenerate_data()
    {
        QTest::addColumn<QVariant>("items");
        QTest::addColumn<QSize>("canvas");
        // Breaks only, widths of zero or below, and a 3x2 canvas are the cases with no usable
        // extent.
        QTest::newRow("breaks only") << QVariant::fromValue(SketchList{std::nullopt, std::nullopt}) << QSize(50, 50);
        QTest::newRow("zero width dot") << QVariant::fromValue(SketchList{sampleAt(5, 5, 0xFFFFFFFFu, 0)}) << QSize(50, 50);
        QTest::newRow("negative widths")
            << QVariant::fromValue(SketchList{sampleAt(5, 5, 0xFFFFFFFFu, -3), sampleAt(20, 9, 0xFFFFFFFFu, -3)})
            << QSize(50, 50);
        QTest::newRow("tiny canvas") << QVariant::fromValue(SketchList{sampleAt(5, 5), sampleAt(80, 9)}) << QSize(3, 2);
    }
    void paintFittedDegenerate()
    {
        QFETCH(QVariant, items);
        QFETCH(QSize, canvas);
        // The canvas sits inside a bigger image: any pixel set outside it is a fault.
        QImage image(canvas + QSize(40, 40), QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.translate(20, 20);
        sketch::paintSketch(painter, items.value<SketchList>(), QSizeF(canvas), true);
        painter.end();
        // Every pixel outside the canvas rectangle is checked, not a sample of them.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const bool inside = x >= 20 && y >= 20 && x < 20 + canvas.width() && y < 20 + canvas.height();
                if (!inside)
                    QCOMPARE(image.pixelColor(x, y), QColor(Qt::black));
            }
        }
    }

    // The stored picture is decoded off the window's thread at the size the item shows it (in
    // steps of 256 device pixels), again only when the item grows past that; an item gone before
    // its decode ends hears nothing of it.
    void storedPictureDecodedAtTheShownSize()
    {
        // A 3000x2000 PNG as a data URL, larger than any size the item asks for.
        const QString picture = QStringLiteral("data:image/png;base64,")
            + QString::fromLatin1(pictureBytes(QSize(3000, 2000), "PNG").toBase64());
        // The item is created without a window or parent, so only its own size and source drive
        // the decode.
        LiftSketchPicture item;
        QSignalSpy shown(&item, &LiftSketchPicture::shownChanged);
        item.setSize(QSizeF(300, 200));
        item.setSource(picture);
        // Decoding does not block setSource: nothing is shown yet, and QTRY waits for the result.
        QVERIFY(!item.shown());
        QTRY_VERIFY(item.shown());
        // For a 300x200 item the decoded picture is 384x256, keeping the 3:2 ratio of the source.
        QCOMPARE(item.picture().size(), QSize(384, 256));
        item.setSize(QSizeF(280, 190)); // within the same steps: nothing decoded again
        // 700x500 needs a larger step, so the picture is decoded again, now at 768x512.
        item.setSize(QSizeF(700, 500));
        QTRY_COMPARE(item.picture().size(), QSize(768, 512));
        // The second decode replaces the picture without another shownChanged, so the signal fired
        // only once.
        QCOMPARE(shown.count(), 1);
        // A source whose Base64 cannot be decoded takes the shown picture away again.
        item.setSource(QStringLiteral("data:image/png;base64,@@@"));
        QTRY_VERIFY(!item.shown());
        // Each item is deleted right after its decode starts; the wait below gives those decodes
        // time to end, so a result delivered to a deleted item would crash the run here.
        for (int round = 0; round < 5; ++round) {
            auto *gone = new LiftSketchPicture;
            gone->setSource(picture);
            delete gone;
        }
        QTest::qWait(100);
    }

    void pictureFittedAndCentred()
    {
        QImage picture(QSize(200, 100), QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        QImage canvas(QSize(100, 100), QImage::Format_ARGB32);
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        // 200x100 into 100x100: scaled by 0.5 to 100x50 and centred, so rows 25 to 75 are blue and
        // rows 22 and 78 stay black.
        sketch::paintPictureFitted(painter, picture, QSizeF(100, 100));
        painter.end();
        QCOMPARE(canvas.pixelColor(50, 50), QColor(Qt::blue));
        QCOMPARE(canvas.pixelColor(50, 27), QColor(Qt::blue));
        QCOMPARE(canvas.pixelColor(50, 22), QColor(Qt::black));
        QCOMPARE(canvas.pixelColor(50, 78), QColor(Qt::black));
    }

    // The pad's cached painting shows what painting the whole list shows, through a drag that
    // appends to it, a stroke continued across the cached part, and a list rewritten by erasing.
    void strokeCacheMatchesFullPaint()
    {
        const QSize size(120, 80);
        sketch::StrokeCache cache;
        // One StrokeCache is kept across every check, so each call also tests what the cache
        // carried over from the call before.
        const auto check = [&](const SketchList &items, qsizetype liveFrom, qreal ratio) {
            // Both images are premultiplied, cleared to transparent and share the device pixel
            // ratio, so any difference comes only from the cached path.
            QImage cached(size * ratio, QImage::Format_ARGB32_Premultiplied);
            cached.setDevicePixelRatio(ratio);
            cached.fill(Qt::transparent);
            QImage direct = cached;
            QPainter a(&cached);
            // liveFrom is the index where the stroke under way begins; passing items.size() means
            // no stroke is under way.
            cache.paint(a, items, liveFrom, QSizeF(size));
            a.end();
            QPainter b(&direct);
            sketch::paintSketch(b, items, QSizeF(size), false);
            b.end();
            for (int y = 0; y < cached.height(); ++y) {
                for (int x = 0; x < cached.width(); ++x) {
                    const QRgb p = cached.pixel(x, y);
                    const QRgb q = direct.pixel(x, y);
                    // A difference of up to 2 in any channel, alpha included, is allowed for
                    // rounding in antialiased edges.
                    const int diff = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                               std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
                    if (diff > 2)
                        QFAIL(qPrintable(QStringLiteral("pixel %1,%2 differs by %3").arg(x).arg(y).arg(diff)));
                }
            }
        };
        SketchList items{sampleAt(10, 10, 0xFFFF0000u, 4), sampleAt(60, 10, 0xFFFF0000u, 4), std::nullopt};
        // A red stroke closed by a break, with nothing under way.
        check(items, items.size(), 1);
        // A second stroke under way: only it is painted over the picture of the first.
        items << sampleAt(10, 40, 0xFF00FF00u, 6);
        // The green stroke starts at index 3, after the break, and is passed as live.
        check(items, 3, 1);
        items << sampleAt(50, 60) << sampleAt(100, 40);
        check(items, 3, 1);
        items << std::nullopt;
        // Once the second stroke is closed, the whole list is passed as settled.
        check(items, items.size(), 1);
        // Samples appended to the last cached stroke without a break continue it.
        items.removeLast();
        // The list got shorter by the removed break, so the cache is reset before the next check.
        cache.invalidate();
        check(items, items.size(), 1);
        // The sample is appended to the stroke the cache already holds, with no break between
        // them.
        items << sampleAt(110, 75);
        check(items, items.size(), 1);
        // Erasing rewrites the list; so does a new pixel ratio.
        items = SketchList{sampleAt(100, 40, 0xFF0000FFu, 9), sampleAt(20, 70, 0xFF0000FFu, 9)};
        // A list that was rewritten, not appended to, needs the cache reset before it is painted.
        cache.invalidate();
        check(items, items.size(), 1);
        // Same list at ratio 2: the cache must follow the new device pixel ratio.
        check(items, items.size(), 2);
    }

    void sameSketch_data()
    {
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<bool>("same");
        // Rows compare the base list with copies that differ in one property each: a break in
        // place of a sample, a width 0.0001 apart, a colour differing only in alpha, the erase
        // flag, or a missing last item.
        const SketchList base{sampleAt(1, 2), std::nullopt, sampleAt(3, 4, 0xFF00FF00u, 6)};
        SketchList erased = base;
        erased[0]->erase = true;
        QTest::newRow("equal copies") << QVariant::fromValue(base) << QVariant::fromValue(SketchList(base)) << true;
        QTest::newRow("a break for a sample")
            << QVariant::fromValue(base) << QVariant::fromValue(SketchList{sampleAt(1, 2), sampleAt(1, 2), base[2]})
            << false;
        // Widths are compared exactly, with no tolerance.
        QTest::newRow("another width") << QVariant::fromValue(SketchList{sampleAt(1, 2, sketch::defaultColor, 4)})
                                       << QVariant::fromValue(SketchList{sampleAt(1, 2, sketch::defaultColor, 4.0001)})
                                       << false;
        QTest::newRow("another colour") << QVariant::fromValue(SketchList{sampleAt(1, 2, 0xFF000000u)})
                                        << QVariant::fromValue(SketchList{sampleAt(1, 2, 0x00000000u)}) << false;
        QTest::newRow("erase flag") << QVariant::fromValue(base) << QVariant::fromValue(erased) << false;
        QTest::newRow("shorter") << QVariant::fromValue(base) << QVariant::fromValue(base.mid(0, 2)) << false;
    }
    void sameSketch()
    {
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(bool, same);
        const SketchList x = a.value<SketchList>();
        const SketchList y = b.value<SketchList>();
        // Both comparisons run on every row, so they have to agree on each of these differences.
        QCOMPARE(sketch::sameSketch(x, y), same);
        // The pad's comparison tells lists apart exactly as their signatures do.
        QCOMPARE(sketch::signatureOf(x) == sketch::signatureOf(y), same);
    }

    // -----------------------------------------------------------------------------------------
    // The pad's rules

    void interpolation_data()
    {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<int>("added");
        QTest::addColumn<double>("spacing");
        // Each row: start, end, number of samples appended, and the distance between the last two
        // (or from the start when only one is added).
        QTest::newRow("under one: the end point only") << QPointF(0, 0) << QPointF(0.5, 0) << 1 << 0.5;
        // The rows agree with ceil(distance / 2) steps, at least one and at most 96: 3 gives 2
        // steps of 1.5, 10 gives 5 of 2, 192 gives 96 of 2.
        QTest::newRow("exactly one") << QPointF(0, 0) << QPointF(1, 0) << 1 << 1.0;
        QTest::newRow("three: two steps") << QPointF(0, 0) << QPointF(3, 0) << 2 << 1.5;
        QTest::newRow("diagonal ten") << QPointF(0, 0) << QPointF(6, 8) << 5 << 2.0;
        QTest::newRow("192 still 2 apart") << QPointF(0, 0) << QPointF(192, 0) << 96 << 2.0;
        // 1000 would need 500 steps; capped at 96, they lie 1000/96, about 10.4, apart.
        QTest::newRow("1000 capped at 96") << QPointF(0, 0) << QPointF(1000, 0) << 96 << 1000.0 / 96;
    }
    void interpolation()
    {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(int, added);
        QFETCH(double, spacing);
        sketch::SketchPadModel pad;
        // The start point itself is not appended: only the samples after it and the end point are.
        pad.appendInterpolatedPoints(from, to);
        QCOMPARE(pad.items.size(), added);
        QCOMPARE(pad.items.last()->position, to);
        // With one sample added, the distance is measured back to the start point.
        const QPointF previous = added > 1 ? pad.items[added - 2]->position : from;
        QVERIFY(qFuzzyCompare(QLineF(previous, to).length(), spacing));
    }

    void strokesAndBreaks()
    {
        sketch::SketchPadModel pad;
        // The pad is 100x50; points beyond that are clamped to its edge.
        pad.canvas = QSizeF(100, 50);
        pad.color = 0xFFFFD166u;
        pad.strokeWidth = 6;
        // A drag that ends where it began leaves a dot; the first stroke has no break before it.
        pad.startAt(QPointF(10, 10));
        // Press and release at the same point: one sample, then the closing break.
        pad.end();
        QCOMPARE(shape(pad.items), QStringLiteral("10,10 |"));
        // New samples take the pad's current colour and stroke width.
        QCOMPARE(pad.items.first()->color, QRgb(0xFFFFD166u));
        QCOMPARE(pad.items.first()->width, 6.0);
        // Later strokes follow the break; points leaving the pad run along its edge.
        pad.startAt(QPointF(20, 10));
        pad.updateAt(QPointF(24, 10));
        pad.updateAt(QPointF(24, 80));
        pad.end();
        // From (20, 10) to (24, 10) is 4, giving two steps to 22 and 24; the move to (24, 80) is
        // clamped to (24, 50), 40 away, giving 20 steps of 2 down to y 50; then the closing break.
        QCOMPARE(shape(pad.items), QStringLiteral("10,10 | 20,10 22,10 24,10 24,12 24,14 24,16 24,18 24,20 24,22 24,24 "
                                                  "24,26 24,28 24,30 24,32 24,34 24,36 24,38 24,40 24,42 24,44 24,46 "
                                                  "24,48 24,50 |"));
        // Moves outside a gesture are ignored.
        pad.updateAt(QPointF(60, 30));
        // 2 (dot and break) + 1 (start) + 2 + 20 + 1 (break) = 26: the move after end added
        // nothing.
        QCOMPARE(pad.items.size(), 26);
    }

    void clamp()
    {
        sketch::SketchPadModel pad;
        // With no canvas size yet, points pass through unclamped.
        QCOMPARE(pad.clampToCanvas(QPointF(-5, 700)), QPointF(-5, 700)); // not laid out yet
        pad.canvas = QSizeF(100, 50);
        // x -5 is clamped up to 0 and y 700 down to 50; a point inside is unchanged.
        QCOMPARE(pad.clampToCanvas(QPointF(-5, 700)), QPointF(0, 50));
        QCOMPARE(pad.clampToCanvas(QPointF(40, 20)), QPointF(40, 20));
    }

    void eraserRadius_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("radius");
        // The rows agree with 2.2 times the width, held between 12 and 32: 4 gives 8.8, raised to
        // 12; 6 gives 13.2; 20 gives 44, held at 32.
        QTest::newRow("2.5") << 2.5 << 12.0;
        QTest::newRow("3.5") << 3.5 << 12.0;
        QTest::newRow("4") << 4.0 << 12.0;
        QTest::newRow("6") << 6.0 << 13.2;
        QTest::newRow("9") << 9.0 << 19.8;
        QTest::newRow("20 held at 32") << 20.0 << 32.0;
    }
    void eraserRadius()
    {
        QFETCH(double, width);
        QFETCH(double, radius);
        // qFuzzyCompare is used because 6 times 2.2 is not exact in binary.
        QVERIFY(qFuzzyCompare(sketch::eraserRadius(width), radius));
    }

    void erasing_data()
    {
        QTest::addColumn<QList<QPointF>>("path");
        QTest::addColumn<QString>("left");
        // The sketch: a row of samples 10 apart from 0 to 100 at y 0, closed by a break, and a dot.
        QTest::newRow("middle cuts the stroke in two") << QList<QPointF>{{50, 5}}
                                                       << "0,0 10,0 20,0 30,0 | 70,0 80,0 90,0 100,0 | 0,100";
        // Erasing at (0, 0) removes the samples at 0 and 10 (10 away); no break is put in front of
        // what is left.
        QTest::newRow("start leaves no break in front") << QList<QPointF>{{0, 0}} << "20,0 30,0 40,0 50,0 60,0 70,0 80,0 "
                                                                                     "90,0 100,0 | 0,100";
        // The dot and the breaks around it go, leaving no break at the end of the list.
        QTest::newRow("the dot at the end: no break behind")
            << QList<QPointF>{{0, 100}} << "0,0 10,0 20,0 30,0 40,0 50,0 60,0 70,0 80,0 90,0 100,0";
        // (0, 112) is exactly 12 from the dot, so a sample at the radius is erased.
        QTest::newRow("exactly on the radius goes") << QList<QPointF>{{0, 112}} << "0,0 10,0 20,0 30,0 40,0 50,0 60,0 "
                                                                                    "70,0 80,0 90,0 100,0";
        // The drag is filled in with samples along its path, so every sample it passes within
        // radius goes, leaving only the dot.
        QTest::newRow("a drag along the stroke erases on the way")
            << QList<QPointF>{{0, 0}, {100, 0}} << "0,100";
        // Nothing is within reach of (300, 300), yet the list's trailing break is still removed by
        // the gesture.
        QTest::newRow("far away: only the end break goes") << QList<QPointF>{{300, 300}}
                                                           << "0,0 10,0 20,0 30,0 40,0 50,0 60,0 70,0 80,0 90,0 100,0 | 0,100";
    }
    void erasing()
    {
        QFETCH(QList<QPointF>, path);
        QFETCH(QString, left);
        sketch::SketchPadModel pad;
        // Samples at x 0, 10, ..., 100 on y 0, then a break, a dot at (0, 100) and a closing
        // break.
        for (int x = 0; x <= 100; x += 10)
            pad.items.append(sampleAt(x, 0));
        pad.items.append(std::nullopt);
        pad.items.append(sampleAt(0, 100));
        pad.items.append(std::nullopt);
        // In eraser mode the press, moves and release remove samples instead of adding them.
        pad.eraser = true;
        pad.strokeWidth = 4; // radius 12
        pad.startAt(path.first());
        for (const QPointF &p : path.mid(1))
            pad.updateAt(p);
        pad.end();
        QCOMPARE(shape(pad.items), left);
        // The eraser never adds a sample or recolours one.
        for (const SketchItem &item : pad.items)
            QVERIFY(!item || item->color == sketch::defaultColor);
    }

    void sketchButtonLayout_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<QList<QRectF>>("rects");
        // Arguments: the width available, then 170, 150 and a height of 48; the first button is
        // 220 wide, with gaps of 12 across and 10 down.
        QTest::newRow("559 stacks") << 559.0
                                    << QList<QRectF>{{0, 0, 559, 48}, {0, 58, 273.5, 48}, {285.5, 58, 273.5, 48}};
        // At 300: (300 - 12) / 2 = 144 each, the second at 156.
        QTest::newRow("300 stacks") << 300.0 << QList<QRectF>{{0, 0, 300, 48}, {0, 58, 144, 48}, {156, 58, 144, 48}};
        // From 560 up, the first two share a line and the last button moves to the second line on
        // its own.
        QTest::newRow("560: the clear button wraps")
            << 560.0 << QList<QRectF>{{0, 0, 220, 48}, {232, 0, 170, 48}, {0, 58, 150, 48}};
        QTest::newRow("wide: one line") << 800.0 << QList<QRectF>{{0, 0, 220, 48}, {232, 0, 170, 48}, {414, 0, 150, 48}};
        // 220 + 12 + 170 + 12 + 150 = 564 is the least width that holds all three on one line.
        QTest::newRow("exactly enough room") << 564.0
                                             << QList<QRectF>{{0, 0, 220, 48}, {232, 0, 170, 48}, {414, 0, 150, 48}};
    }
    void sketchButtonLayout()
    {
        QFETCH(double, width);
        QFETCH(QList<QRectF>, rects);
        QCOMPARE(sketch::sketchButtonLayout(width, 170, 150, 48), rects);
    }

    // -----------------------------------------------------------------------------------------
    // Page state

    void readingAndResult()
    {
        LiftOperationsChecklistScreenState state;
        // check_2 true ticks the second box, so check keys count from 1; old_key is not one of the
        // page's fields and weight has blanks around it.
        state.start(liftArgs("{`base_name`:`Løfteoperasjoner`,`notes`:`gammel`,`check_2`:true,`custom`:1,"
                         "`extra_fields`:{`old_key`:`x`,`weight`:` 2 t `,`lift_sketch_data`:`draw:[{'x':1,'y':2}]`,"
                         "`lift_sketch_image_data`:`  `,`valid_from`:`7:30`}}"));
        QCOMPARE(state.checks(), QVariantList({false, true, false, false}));
        // The older "draw:" form is read into one sample.
        QCOMPARE(state.sketchItems().size(), 1);
        QVERIFY(!state.sketchImageData()); // a blank picture text is none
        QVERIFY(state.hasSketch());
        QCOMPARE(state.validFromValue(), QStringLiteral("00:30"));
        // result(false) stores without approval and returns the entry.
        const std::optional<Json> saved = state.result(false);
        QVERIFY(saved);
        QCOMPARE(json::compact((*saved)["notes"]), sq("``"));
        // A key the page does not know, such as custom, is carried through unchanged.
        QCOMPARE(json::compact((*saved)["custom"]), QByteArray("1"));
        QCOMPARE(json::compact((*saved)["saved"]), QByteArray("true"));
        // The extra fields come out in a fixed order with unknown keys dropped, texts trimmed,
        // missing texts empty, the sketch re-encoded in the draw2 form, and the blank picture
        // stored as null.
        QCOMPARE(json::compact((*saved)["extra_fields"]),
                 sq("{`lift_description`:``,`weight`:`2 t`,`lifting_points`:``,"
                            "`lift_sketch_data`:`draw2:[{'x':1.0,'y':2.0,'color':4292280311,'width':3.5,'erase':false}]`,"
                            "`lift_sketch_image_data`:null,`issued_by`:``,`lfs`:``,`crane_operator`:``,"
                            "`valid_from`:`00:30`,`valid_to`:`00:00`}"));
        // Approval is refused: three boxes are open and texts are missing.
        QVERIFY(!state.result(true));
    }

    void approvalRule_data()
    {
        // Each row: how many of the four boxes are ticked, which text field is made blank, the
        // stored sketch, the stored picture, and whether approval is allowed.
        QTest::addColumn<int>("ticked");
        QTest::addColumn<QString>("blankField");
        QTest::addColumn<QByteArray>("sketchData");
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<bool>("approvable");
        const QByteArray stroke = "`draw2:[{'x':1,'y':2}]`";
        QTest::newRow("everything") << 4 << "" << stroke << QByteArray("null") << true;
        // lfs is the one text field that may be blank.
        QTest::newRow("empty LFS does not count") << 4 << "lfs" << stroke << QByteArray("null") << true;
        // A picture counts as a sketch even when its text cannot be decoded.
        QTest::newRow("picture alone is a sketch") << 4 << "" << sq("`draw2:[]`")
                                                   << sq("`data:image/jpeg;base64,@@`") << true;
        // A list of breaks only has no samples, so it is not a sketch.
        QTest::newRow("breaks only are no sketch") << 4 << "" << sq("`draw2:[null,null]`") << QByteArray("null")
                                                   << false;
        QTest::newRow("one box open") << 3 << "" << stroke << QByteArray("null") << false;
        // Blanking any one of the other five text fields blocks approval.
        for (const char *key : {"lift_description", "weight", "lifting_points", "issued_by", "crane_operator"})
            QTest::addRow("blank %s", key) << 4 << key << stroke << QByteArray("null") << false;
    }
    void approvalRule()
    {
        QFETCH(int, ticked);
        QFETCH(QString, blankField);
        QFETCH(QByteArray, sketchData);
        QFETCH(QByteArray, picture);
        QFETCH(bool, approvable);
        LiftOperationsChecklistScreenState state;
        state.start(liftArgs("{`extra_fields`:{`lift_sketch_data`:" + sketchData + ",`lift_sketch_image_data`:"
                             + picture + "}}"));
        // Boxes are ticked from the first, so 3 leaves the fourth open.
        for (int i = 0; i < ticked; ++i)
            state.setCheck(i, true);
        for (const char *key : {"lift_description", "weight", "lifting_points", "issued_by", "crane_operator", "lfs"})
            state.setText(QString::fromLatin1(key), blankField == QLatin1String(key) ? QStringLiteral(" \uFEFF ") : QStringLiteral("x"));
        QCOMPARE(state.canApprove(), approvable);
        // result(true) gives an entry exactly when canApprove is true.
        QCOMPARE(state.result(true).has_value(), approvable);
    }

    // -----------------------------------------------------------------------------------------
    // The page and the editor

    // The demo job's saved lift entry: its fields and sketch show; a stroke drawn in the editor
    // joins the sketch; approved, the risk analysis stores the entry with its sketch.
    void drawAndApproveFromRiskAnalysis()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        QObject *risk = openRiskAnalysis(harness, demoJob(fx.server, 6));
        QVERIFY(risk);
        harness.click(QStringLiteral("checklistRow_0Open"));
        QVERIFY(harness.waitForPage(QStringLiteral("LiftOperationsChecklistScreen")));

        QCOMPARE(harness.text(QStringLiteral("checklistHeading")), QStringLiteral("Løfteoperasjoner"));
        QCOMPARE(harness.text(QStringLiteral("weightFieldInput")), QStringLiteral("ca. 850 kg per pall"));
        QCOMPARE(harness.text(QStringLiteral("craneOperatorFieldInput")), QStringLiteral("Nils Kran"));
        // The hint is hidden because the saved entry already has a sketch.
        QVERIFY(!harness.find(QStringLiteral("sketchHint"))->isVisible());
        auto *state = stateOf<LiftOperationsChecklistScreenState>(harness, "checklistState");
        const SketchList before = state->sketchItems();
        // The demo sketch has more than 100 items, so the comparisons below check that a new
        // stroke is added after them, not in place of them.
        QVERIFY(before.size() > 100);
        // Approval is off until the two open boxes are ticked further down.
        QVERIFY(!harness.find(QStringLiteral("approveButton"))->isEnabled());

        harness.click(QStringLiteral("openSketchButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("LiftSketchEditorScreen")));
        auto *editor = stateOf<LiftSketchEditorScreenState>(harness, "editorState");
        QVERIFY(editor->editable());
        // The editor starts with the default colour and width 3.5; no width chip offers 3.5, so no
        // chip is selected.
        QCOMPARE(editor->selectedColor(), QColor::fromRgba(0xFFD6FFF7u));
        QCOMPARE(editor->selectedStrokeWidth(), 3.5);
        QCOMPARE(editor->selectedWidthIndex(), -1); // 3.5 is not offered
        QCOMPARE(harness.text(QStringLiteral("useSketchButton")), QStringLiteral("Bruk skisse"));
        // Colour dot 3 and width chip 2 give the new stroke colour 0xFFFF7A90 and width 6, checked
        // on its first sample below.
        harness.click(QStringLiteral("colorDot_3"));
        harness.click(QStringLiteral("widthChip_2"));
        QCOMPARE(editor->selectedWidthIndex(), 2);
        // A tap draws nothing; a drag draws from where it was recognised.
        harness.click(QStringLiteral("sketchPad"));
        QCOMPARE(editor->pointList().size(), before.size());
        dragOnPad(harness, {{40, 40}, {60, 40}, {100, 40}});
        QTRY_VERIFY(editor->pointList().size() > before.size());
        const SketchList drawn = editor->pointList();
        QVERIFY(!drawn.last().has_value());
        const SketchSample first = *drawn[before.size()];
        QCOMPARE(first.color, QRgb(0xFFFF7A90u));
        QCOMPARE(first.width, 6.0);
        // The first new sample is at (60, 40), the second drag point, not at the press point (40,
        // 40).
        QCOMPARE(first.position, QPointF(60, 40));
        // The drag ends with a sample at its release point and the closing break.
        QCOMPARE(drawn[drawn.size() - 2]->position, QPointF(100, 40));

        harness.click(QStringLiteral("useSketchButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("LiftOperationsChecklistScreen")));
        // "Bruk skisse" hands the editor's list back to the page unchanged.
        QCOMPARE(sketch::signatureOf(state->sketchItems()), sketch::signatureOf(drawn));

        harness.click(QStringLiteral("checkRow_2"));
        harness.click(QStringLiteral("checkRow_3"));
        QVERIFY(harness.find(QStringLiteral("approveButton"))->isEnabled());
        harness.click(QStringLiteral("approveButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("RiskAnalysisScreen")));
        // The approved entry is the demo's "Løfteoperasjoner - 1"; QTRY waits for a PUT with
        // completed true, since earlier saves may not have it.
        QTRY_VERIFY(lastLiftEntry(fx.server, 6, "Løfteoperasjoner - 1").value("completed", false));
        const Json saved = lastLiftEntry(fx.server, 6, "Løfteoperasjoner - 1");
        QCOMPARE(json::compact(saved["saved"]), QByteArray("false"));
        QCOMPARE(json::compact(saved["notes"]), sq("``"));
        // checks holds the four boxes and check_4 the last of them.
        QCOMPARE(json::compact(saved["checks"]), QByteArray("[true,true,true,true]"));
        QCOMPARE(json::compact(saved["check_4"]), QByteArray("true"));
        QVERIFY(saved["completed_at"].is_string());
        QStringList keys;
        for (const auto &[key, value] : saved["extra_fields"].items())
            keys.append(QString::fromStdString(key));
        // The extra fields are stored in this order.
        QCOMPARE(keys, QStringList({"lift_description", "weight", "lifting_points", "lift_sketch_data",
                                    "lift_sketch_image_data", "issued_by", "lfs", "crane_operator", "valid_from",
                                    "valid_to"}));
        // valid_to comes from the demo entry and is stored as it was read.
        QCOMPARE(json::compact(saved["extra_fields"]["valid_to"]), sq("`15:30`"));
        QCOMPARE(json::compact(saved["extra_fields"]["lift_sketch_image_data"]), QByteArray("null"));
        // The sketch went to the server and reads back as drawn.
        QCOMPARE(sketch::signatureOf(sketch::restoreSketch(saved["extra_fields"]["lift_sketch_data"])),
                 sketch::signatureOf(drawn));
    }

    // A new entry: no sketch blocks approval until a picture is picked; a file that is no picture
    // is refused; "Tøm skisse" takes the picture away; "Lagre" stores an empty sketch.
    void pictureAndSaveOnNewEntry()
    {
        ServerFixture fx;
        fx.signIn(1);
        FakePlatformServices platform;
        // A temporary folder for a picture with an upper-case extension and a text file named like
        // a picture.
        QTemporaryDir dir;
        const QString photo = dir.filePath(QStringLiteral("Kran.PNG"));
        const QString notes = dir.filePath(QStringLiteral("notat.png"));
        {
            QFile file(photo);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(pictureBytes(QSize(2400, 1200), "PNG", QColor(0, 120, 255)));
            QFile text(notes);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("ikke et bilde");
        }
        PageHarness harness;
        QObject *risk = openRiskAnalysis(harness, demoJob(fx.server, 6));
        QVERIFY(risk);
        // Adds a new lift checklist to the job; it appears as row 1, behind the demo's saved
        // entry.
        QMetaObject::invokeMethod(risk, "setChecklistTemplate", Q_ARG(QString, QStringLiteral("Løfteoperasjoner")));
        QTRY_VERIFY(harness.find(QStringLiteral("checklistRow_1Open")));
        harness.click(QStringLiteral("checklistRow_1Open"));
        QVERIFY(harness.waitForPage(QStringLiteral("LiftOperationsChecklistScreen")));
        QCOMPARE(harness.text(QStringLiteral("checklistDisplayName")), QStringLiteral("Løfteoperasjoner - 2"));
        QVERIFY(harness.find(QStringLiteral("sketchHint"))->isVisible());
        // issued_by is filled from the signed-in user.
        QCOMPARE(harness.text(QStringLiteral("issuedByFieldInput")), QStringLiteral("Ola Nordmann"));

        for (int i = 0; i < 4; ++i)
            harness.click(QStringLiteral("checkRow_%1").arg(i));
        harness.typeInto(QStringLiteral("liftDescriptionFieldInput"), QStringLiteral("Løft av trafo"));
        harness.typeInto(QStringLiteral("weightFieldInput"), QStringLiteral("3 t"));
        harness.typeInto(QStringLiteral("liftingPointsFieldInput"), QStringLiteral("4"));
        QVERIFY(!harness.find(QStringLiteral("approveButton"))->isEnabled());
        harness.typeInto(QStringLiteral("craneOperatorFieldInput"), QStringLiteral("Kari"));
        // All boxes and required texts are filled, and the only thing missing is a sketch.
        QVERIFY(!harness.find(QStringLiteral("approveButton"))->isEnabled()); // still no sketch

        auto *state = stateOf<LiftOperationsChecklistScreenState>(harness, "checklistState");
        // The fake platform hands out queued files one pick at a time; the first pick returns the
        // text file.
        platform.pickedFiles.enqueue({notes});
        harness.click(QStringLiteral("loadImageButton"));
        // A file that is not a picture is refused with the page's own snack bar text and leaves no
        // picture.
        QTRY_COMPARE(harness.snackBarText(), LiftOperationsChecklistScreenState::notAPictureText());
        QVERIFY(!state->sketchImageData());
        QCOMPARE(platform.pickCalls.size(), 1);
        // The picker is asked for one file only.
        QVERIFY(!platform.pickCalls.first().multiple);

        platform.pickedFiles.enqueue({photo});
        harness.click(QStringLiteral("loadImageButton"));
        QTRY_VERIFY(state->sketchImageData().has_value());
        // The stored picture is a JPEG data URL; 2400x1200 is scaled to 1800x900.
        QVERIFY(state->sketchImageData()->startsWith(QStringLiteral("data:image/jpeg;base64,")));
        const QImage stored = QImage::fromData(*sketch::decodeDataImage(state->sketchImageData()));
        QCOMPARE(stored.size(), QSize(1800, 900));
        // The preview's shown property turns true once its off-thread decode has finished, hence
        // QTRY.
        QTRY_VERIFY(harness.find(QStringLiteral("sketchPreviewPicture"))->property("shown").toBool());
        QVERIFY(!harness.find(QStringLiteral("sketchHint"))->isVisible());
        QVERIFY(harness.find(QStringLiteral("approveButton"))->isEnabled());

        // The editor keeps the picture: "Bruk skisse" works without strokes.
        harness.click(QStringLiteral("openSketchButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("LiftSketchEditorScreen")));
        QTRY_VERIFY(harness.find(QStringLiteral("sketchPadPicture"))->property("shown").toBool());
        // A stroke is drawn and then cleared, so only the picture is left on the pad.
        dragOnPad(harness, {{10, 10}, {30, 10}, {60, 10}});
        harness.click(QStringLiteral("clearPadButton"));
        // With the picture present, an empty list of strokes is still a sketch to use.
        QVERIFY(harness.find(QStringLiteral("useSketchButton"))->isEnabled());
        harness.click(QStringLiteral("useSketchButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("LiftOperationsChecklistScreen")));
        QVERIFY(state->sketchImageData().has_value());
        QVERIFY(state->sketchItems().isEmpty());

        // "Tøm skisse" on the page removes the picture as well as the strokes.
        harness.click(QStringLiteral("clearSketchButton"));
        QVERIFY(!state->sketchImageData());
        QVERIFY(harness.find(QStringLiteral("sketchHint"))->isVisible());
        QVERIFY(!harness.find(QStringLiteral("approveButton"))->isEnabled());

        harness.click(QStringLiteral("saveButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("RiskAnalysisScreen")));
        // Drafts saved while the form was filled in may come first: wait for the saved one.
        QTRY_VERIFY(lastLiftEntry(fx.server, 6, "Løfteoperasjoner - 2").value("saved", false));
        const Json saved = lastLiftEntry(fx.server, 6, "Løfteoperasjoner - 2");
        QCOMPARE(json::compact(saved["completed"]), QByteArray("false"));
        // The saved entry has an empty sketch, a null picture and a blank lfs, with saved true and
        // completed false.
        QCOMPARE(json::compact(saved["extra_fields"]["lift_sketch_data"]), sq("`draw2:[]`"));
        QCOMPARE(json::compact(saved["extra_fields"]["lift_sketch_image_data"]), QByteArray("null"));
        QCOMPARE(json::compact(saved["extra_fields"]["lfs"]), sq("``"));
        QCOMPARE(json::compact(saved["extra_fields"]["lift_description"]), sq("`Løft av trafo`"));
        // The entry the page got from the other one in the list is untouched.
        QCOMPARE(json::compact(lastLiftEntry(fx.server, 6, "Løfteoperasjoner - 1")["saved"]), QByteArray("true"));
    }

    // The editor's tools, "Tøm skisse" and the back arrow, which hands nothing back.
    void editorToolsAndBackArrow()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        // The page is opened straight through the route table with a stroke of six samples, from
        // (30, 30) to (80, 30), followed by a break.
        harness.navigator()->openNamed(
            QStringLiteral("/checklists/lift-operations"),
            liftArgs("{`extra_fields`:{`lift_sketch_data`:`draw2:[{'x':30,'y':30},{'x':40,'y':30},{'x':50,'y':30},"
                     "{'x':60,'y':30},{'x':70,'y':30},{'x':80,'y':30},null]`}}"));
        QVERIFY(harness.waitForPage(QStringLiteral("LiftOperationsChecklistScreen")));
        auto *state = stateOf<LiftOperationsChecklistScreenState>(harness, "checklistState");
        const QString before = sketch::signatureOf(state->sketchItems());

        harness.click(QStringLiteral("openSketchButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("LiftSketchEditorScreen")));
        auto *editor = stateOf<LiftSketchEditorScreenState>(harness, "editorState");
        // The chip's text shows whether the eraser is on.
        QCOMPARE(harness.text(QStringLiteral("eraserChip")), QStringLiteral("Visklær"));
        harness.click(QStringLiteral("eraserChip"));
        QVERIFY(editor->eraserEnabled());
        QCOMPARE(harness.text(QStringLiteral("eraserChip")), QStringLiteral("Visklær på"));
        // Erasing through the middle of the stroke cuts it in two.
        dragOnPad(harness, {{55, 5}, {55, 20}, {55, 50}});
        // The erasing gesture also removes the trailing break.
        QTRY_COMPARE(shape(editor->pointList()), QStringLiteral("30,30 40,30 | 70,30 80,30"));
        // A colour turns the eraser off; so does a width.
        harness.click(QStringLiteral("colorDot_1"));
        QVERIFY(!editor->eraserEnabled());
        QCOMPARE(editor->selectedColorIndex(), 1);
        // The eraser is switched back on first, so that the width chip is what turns it off.
        harness.click(QStringLiteral("eraserChip"));
        harness.click(QStringLiteral("widthChip_0"));
        QVERIFY(!editor->eraserEnabled());

        harness.click(QStringLiteral("clearPadButton"));
        QVERIFY(editor->pointList().isEmpty());
        // An empty pad with no picture offers nothing to use.
        QVERIFY(!harness.find(QStringLiteral("useSketchButton"))->isEnabled());
        dragOnPad(harness, {{10, 10}, {30, 10}, {30, 40}});
        QTRY_VERIFY(harness.find(QStringLiteral("useSketchButton"))->isEnabled());

        // The back arrow closes the editor without handing its list back, so the page keeps the
        // sketch it had before the editor opened.
        harness.click(QStringLiteral("backButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("LiftOperationsChecklistScreen")));
        QCOMPARE(sketch::signatureOf(state->sketchItems()), before);
    }

    // What the pad shows follows erasing, also when the erased list is as long as before (a
    // sample turned into a break).
    void padRepaintsAfterErasing()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        // Three samples on one line: (30, 30), (60, 30), (90, 30).
        harness.navigator()->openNamed(QStringLiteral("/checklists/lift-operations"),
                                       liftArgs("{`extra_fields`:{`lift_sketch_data`:"
                                                "`draw2:[{'x':30,'y':30},{'x':60,'y':30},{'x':90,'y':30}]`}}"));
        QVERIFY(harness.waitForPage(QStringLiteral("LiftOperationsChecklistScreen")));
        harness.click(QStringLiteral("openSketchButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("LiftSketchEditorScreen")));
        QQuickItem *pad = harness.find(QStringLiteral("sketchPad"));
        // Reads the green channel of the window's rendered pixel at a pad point; the default
        // colour 0xFFD6FFF7 has a full green channel, while the background is expected to be dark.
        const auto greenAt = [&](QPointF p) {
            const QImage shot = harness.window()->grabWindow();
            return shot.pixelColor(pad->mapToScene(p).toPoint()).green();
        };
        QVERIFY(greenAt({45, 30}) > 200); // the line between the first two samples
        harness.click(QStringLiteral("eraserChip"));
        // The drag ends 8 above (60, 30), inside radius 12, while the samples at 30 and 90 are 30
        // away.
        dragOnPad(harness, {{60, 5}, {60, 20}, {60, 22}});
        auto *editor = stateOf<LiftSketchEditorScreenState>(harness, "editorState");
        // The middle sample is replaced by a break, so the list still holds three items, and a
        // repaint cannot rely on the count changing.
        QTRY_COMPARE(shape(editor->pointList()), QStringLiteral("30,30 | 90,30"));
        // The line between the first two samples has gone from the screen.
        QTRY_VERIFY(greenAt({45, 30}) < 100);
        QVERIFY(greenAt({30, 30}) > 200); // what is left: two dots
        QVERIFY(greenAt({90, 30}) > 200);
    }

    // An approved entry: the banner, "Se skisse" alone, and a read-only editor closed by "Lukk".
    void lockedEntry()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        // An entry with completed true opens locked.
        harness.navigator()->openNamed(
            QStringLiteral("/checklists/lift-operations"),
            liftArgs("{`completed`:true,`check_1`:true,`extra_fields`:{`weight`:`2 t`,"
                     "`lift_sketch_data`:`draw2:[{'x':30,'y':30},{'x':80,'y':30},null]`}}"));
        QVERIFY(harness.waitForPage(QStringLiteral("LiftOperationsChecklistScreen")));
        QCOMPARE(harness.text(QStringLiteral("lockedBannerText")), QStringLiteral("Sjekklisten er allerede godkjent"));
        QVERIFY(!harness.find(QStringLiteral("saveButton"))->isVisible());
        QVERIFY(!harness.find(QStringLiteral("sketchButtons"))->isVisible());
        QVERIFY(!harness.find(QStringLiteral("sketchWindowHint"))->isVisible());
        QVERIFY(harness.find(QStringLiteral("weightFieldInput"))->property("readOnly").toBool());
        QVERIFY(!harness.find(QStringLiteral("liftDescriptionFieldAi"))->isEnabled());
        auto *state = stateOf<LiftOperationsChecklistScreenState>(harness, "checklistState");
        // Clearing the sketch of a locked entry is ignored, so the sketch remains.
        state->clearSketch();
        QVERIFY(state->hasSketch());

        harness.click(QStringLiteral("viewSketchButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("LiftSketchEditorScreen")));
        // The read-only editor hides its tools and the clear button, and its use button reads
        // "Lukk".
        QVERIFY(!harness.find(QStringLiteral("sketchTools"))->isVisible());
        QVERIFY(!harness.find(QStringLiteral("clearPadButton"))->isVisible());
        QCOMPARE(harness.text(QStringLiteral("useSketchButton")), QStringLiteral("Lukk"));
        auto *editor = stateOf<LiftSketchEditorScreenState>(harness, "editorState");
        dragOnPad(harness, {{10, 60}, {40, 60}, {90, 60}});
        // A drag on the read-only pad adds nothing: the two samples and the break stay.
        QCOMPARE(editor->pointList().size(), 3);
        harness.click(QStringLiteral("useSketchButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("LiftOperationsChecklistScreen")));
        // "Lukk" returns without changing the page's sketch.
        QCOMPARE(shape(state->sketchItems()), QStringLiteral("30,30 80,30 |"));
    }

    // The three sketch buttons stack in a narrow window and share a line in a wide one.
    void sketchButtonsFollowWidth_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("stacked");
        // 420 is narrow enough for the stacked layout and 1100 wide enough for one line.
        QTest::newRow("narrow") << 420 << true;
        QTest::newRow("wide") << 1100 << false;
    }
    void sketchButtonsFollowWidth()
    {
        QFETCH(int, windowWidth);
        QFETCH(bool, stacked);
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        harness.window()->resize(windowWidth, 900);
        harness.navigator()->openNamed(QStringLiteral("/checklists/lift-operations"), liftArgs("{}"));
        QVERIFY(harness.waitForPage(QStringLiteral("LiftOperationsChecklistScreen")));
        // Waits for a rendered frame, so the positions read below come from a finished layout.
        QVERIFY(harness.waitForFrame());
        QQuickItem *open = harness.find(QStringLiteral("openSketchButton"));
        QQuickItem *load = harness.find(QStringLiteral("loadImageButton"));
        QQuickItem *clear = harness.find(QStringLiteral("clearSketchButton"));
        QQuickItem *row = harness.find(QStringLiteral("sketchButtons"));
        QCOMPARE(load->y() > open->y(), stacked);
        // The second and third buttons share a line in both layouts.
        QCOMPARE(load->y(), clear->y());
        if (stacked) {
            QCOMPARE(open->width(), row->width());
            // The same split as sketchButtonLayout: half of the row width minus the 12 gap.
            QCOMPARE(load->width(), (row->width() - 12) / 2);
        } else {
            // On one line the first button is 220 wide and the next starts after a 12 gap.
            QCOMPARE(open->width(), 220.0);
            QCOMPARE(load->x(), 232.0);
        }
    }

    // "Forkast mine" tapped on the checklist, whose choice ends only once the user has opened the
    // sketch editor over it: the editor stays; the checklist, whose content went with the drop,
    // closes once it is the current page again and opens on its entry as the server has it.
    void aDropEndingUnderTheSketchEditor()
    {
        // A temporary home folder keeps the kept edits of this run separate, and forget clears
        // what the KeptSaves singleton holds in memory.
        TempHome home;
        KeptSaves::instance().forget();
        ServerFixture fx;
        fx.signIn(1);
        const QString ola = AppFolders::currentAccount();
        // Leaves a kept edit of job 6 for the signed-in account, so the risk analysis opens with a
        // choice to make about it.
        keepEditOfJob(fx.server, ola, 6);

        PageHarness harness;
        QVERIFY(openRiskAnalysis(harness, demoJob(fx.server, 6)));
        QTRY_VERIFY(harness.isShown(QStringLiteral("keptConflictCard")));
        harness.click(QStringLiteral("checklistRow_0Open"));
        QVERIFY(harness.waitForPage(QStringLiteral("LiftOperationsChecklistScreen")));
        // A QPointer becomes null when the checklist's state object is destroyed, which is how the
        // page's closing is detected below.
        const QPointer<QObject> shown = harness.currentPage()->findChild<QObject *>(QStringLiteral("checklistState"));
        QVERIFY(shown);
        QTRY_VERIFY(harness.isShown(QStringLiteral("keptConflictCard")));
        // Typing gives the checklist page content that the drop will discard.
        harness.typeInto(QStringLiteral("weightFieldInput"), QStringLiteral(" og mer"));
        {
            // The choice's file work is held back while the user opens the editor.
            WriterLaneGate gate;
            harness.click(QStringLiteral("keptConflictDropMine"));
            harness.click(QStringLiteral("openSketchButton"));
            QVERIFY(harness.waitForPage(QStringLiteral("LiftSketchEditorScreen")));
        }
        // Once the gate is gone, the choice ends.
        QTRY_VERIFY(!KeptSaves::instance().waitsForChoice(ola, 6));
        // The extra wait gives a wrongly timed close a chance to happen; the editor must still be
        // the current page and the checklist must still exist.
        QTest::qWait(200);
        QCOMPARE(harness.currentPage()->objectName(), QStringLiteral("LiftSketchEditorScreen"));
        QVERIFY(shown);

        harness.navigator()->pop();
        // Leaving the editor makes the checklist current again; it closes at that point,
        // destroying its state.
        QTRY_VERIFY(!shown);
        QVERIFY(harness.waitForPage(QStringLiteral("LiftOperationsChecklistScreen")));
        // The checklist opens again with the server's weight, without the text typed before the
        // drop.
        QTRY_COMPARE(harness.text(QStringLiteral("weightFieldInput")), QStringLiteral("ca. 850 kg per pall"));
        QVERIFY(!harness.isShown(QStringLiteral("keptConflictCard")));
        // No saves are left pending and no kept state is left for the job.
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
        QVERIFY(!test::await(KeptSaves::readState(ola, 6)));
        // The server's stored description for job 6 is the text checked here, after the drop.
        QCOMPARE(json::readString(fx.server.data()["job_states"]["6"], "sja_description"), QStringLiteral("Karis nye tekst"));
    }
};

VEK_TEST_MAIN(ChecklistsLiftTest)
#include "tst_checklists_lift.moc"

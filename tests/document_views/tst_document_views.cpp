// The PDF and picture views: zoom bounds and steps, the link rules, and both pages opened from the
// documents page against the stand-in server (rendering, zoom buttons, links, unreadable files).

#include "DemoData.h"
#include "DocumentPreview.h"
#include "DocumentPreviewImages.h"
#include "DocumentFileIo.h"
#include "DocumentRules.h"
#include "DocumentsScreenState.h"
#include "FakePlatformServices.h"
#include "ImagePreviewScreenState.h"
#include "Navigator.h"
#include "PageHarness.h"
#include "PageOpeners.h"
#include "PdfPreviewScreenState.h"
#include "TestSupport.h"

#include "config/Durations.h"
#include "standin/DemoBytes.h"
#include "models/Job.h"
#include "platform/AppFolders.h"
#include "platform/Links.h"
#include "services/auth/AuthSession.h"
#include "services/documents/DocumentsApi.h"
#include "services/jobs/JobsApi.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <cmath>
#include <limits>

using namespace vek;
using namespace vek::test;

namespace {

// The demo job's three-page safety data sheet, as the server stores it.
QByteArray demoManual()
{
    return await(DocumentsApi().downloadDocument(8));
}

} // namespace

class DocumentViewsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;

    // Opens the documents page of job 1 and from there the document with that id (in that folder).
    static QQuickItem *openDocument(ServerFixture &fx, PageHarness &harness, std::int64_t id, const QString &page,
                                    std::optional<std::int64_t> folder = std::nullopt)
    {
        DocumentsScreenState *documents = openDocumentsPage(harness, listedJob(1));
        if (!documents || !documents->hasListing())
            return nullptr;
        if (folder) {
            documents->openFolder(*folder);
            if (!QTest::qWaitFor([&] { return !documents->loading() && documents->browser()->currentFolder; }, 5000))
                return nullptr;
        }
        fx.server.clearRequests();
        documents->openDocument(id);
        if (!harness.waitForPage(page))
            return nullptr;
        return harness.currentPage();
    }

    static QString title(PageHarness &harness)
    {
        QQuickItem *label = findItem(harness.currentPage(), QStringLiteral("appShellTitle"));
        return label ? label->property("text").toString() : QString();
    }

    static PdfPreviewScreenState *pdfState(PageHarness &harness)
    {
        return harness.currentPage()->findChild<PdfPreviewScreenState *>();
    }

private slots:
    void initTestCase() { durations::setScale(0.01); }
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

    // ---- rules ------------------------------------------------------------------------------

    // Working copies go to the user's private folder: neither it nor the folder around it is open
    // to others, and a link put in its place (by anybody who can write the temporary folder) is
    // not followed.
    void workingCopiesArePrivate()
    {
        AppFolders::setTemp(m_home->path(QStringLiteral("tmp")));
        const auto restore = qScopeGuard([] { AppFolders::setTemp(QString()); });
        const QString path = documents::writeWorkingCopy(QStringLiteral("a.pdf"), "x");
        const QString folder = QFileInfo(path).absolutePath();
        const QString around = QFileInfo(folder).absolutePath();
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        for (const QString &each : {folder, around})
            QCOMPARE(QFileInfo(each).permissions() & others, QFileDevice::Permissions());

        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(QDir().mkpath(m_home->path(QStringLiteral("elsewhere"))));
        QVERIFY(QFile::link(m_home->path(QStringLiteral("elsewhere")), folder));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, documents::writeWorkingCopy(QStringLiteral("a.pdf"), "x"));
        QVERIFY(QDir(m_home->path(QStringLiteral("elsewhere"))).isEmpty());
    }

    void zoomBounds_data()
    {
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("expected");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("pdf below") << true << 0.5 << 1.0;
        QTest::newRow("pdf lower end") << true << 1.0 << 1.0;
        QTest::newRow("pdf inside") << true << 1.7 << 1.7;
        QTest::newRow("pdf step past the top") << true << 2.95 + 0.1 << 3.0;
        QTest::newRow("pdf pinch far out") << true << 5.0 << 3.0;
        QTest::newRow("pdf not a number") << true << nan << 1.0;
        QTest::newRow("picture below") << false << 0.1 << 0.6;
        QTest::newRow("picture lower end") << false << 0.6 << 0.6;
        QTest::newRow("picture inside") << false << 2.5 << 2.5;
        QTest::newRow("picture upper end") << false << 4.0 << 4.0;
        QTest::newRow("picture above") << false << 9.0 << 4.0;
    }
    void zoomBounds()
    {
        QFETCH(bool, pdf);
        QFETCH(double, level);
        QFETCH(double, expected);
        QCOMPARE(pdf ? documents::clampPdfZoom(level) : documents::clampImageScale(level), expected);
    }

    void normalizeLink_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // "" = no link
        QTest::newRow("bare www") << "www.rezed.no/kontakt" << "https://www.rezed.no/kontakt";
        QTest::newRow("trimmed first") << "  www.rezed.no \n" << "https://www.rezed.no";
        QTest::newRow("full address") << "https://rezed.no/hms" << "https://rezed.no/hms";
        QTest::newRow("other scheme kept") << "ftp://www.rezed.no" << "ftp://www.rezed.no";
        QTest::newRow("www inside a scheme") << "http://www.rezed.no" << "http://www.rezed.no";
        QTest::newRow("mailto") << "mailto:ola@rezed.no" << "mailto:ola@rezed.no";
        QTest::newRow("tel") << "tel:+4712345678" << "tel:+4712345678";
        QTest::newRow("no scheme, no www") << "rezed.no/side" << "rezed.no/side";
        QTest::newRow("case-sensitive www") << "WWW.rezed.no" << "WWW.rezed.no";
        QTest::newRow("blank") << "   " << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("unparsable") << "http://rezed no" << "";
    }
    void normalizeLink()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const std::optional<QUrl> url = vek::normalizeLink(text);
        QCOMPARE(url ? url->toString() : QString(), expected);
    }

    // Web and mail links go to the platform; any other link is not handed on and says so.
    void launchLink_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("platformOpens");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("message");
        QTest::newRow("www") << "www.rezed.no" << true << "https://www.rezed.no" << "";
        QTest::newRow("mailto") << "mailto:ola@rezed.no" << true << "mailto:ola@rezed.no" << "";
        QTest::newRow("not opened") << " https://rezed.no/a " << false << "https://rezed.no/a"
                                    << "Kunne ikke åpne https://rezed.no/a";
        QTest::newRow("blank") << " " << true << "" << "Kunne ikke åpne lenken.";
        QTest::newRow("unparsable") << "http://rezed no" << true << "" << "Kunne ikke åpne lenken.";
        QTest::newRow("tel not handed on") << "tel:+4712345678" << true << "" << "Kunne ikke åpne tel:+4712345678";
        QTest::newRow("file not handed on") << "file:///etc/passwd" << true << "" << "Kunne ikke åpne file:///etc/passwd";
        QTest::newRow("script not handed on") << "javascript:alert(1)" << true << ""
                                              << "Kunne ikke åpne javascript:alert(1)";
        QTest::newRow("no scheme not handed on") << "rezed.no/side" << true << "" << "Kunne ikke åpne rezed.no/side";
        QTest::newRow("mail without address") << "mailto:" << true << "" << "Kunne ikke åpne mailto:";
    }
    void launchLink()
    {
        QFETCH(QString, text);
        QFETCH(bool, platformOpens);
        QFETCH(QString, opened);
        QFETCH(QString, message);
        FakePlatformServices platform;
        platform.openSucceeds = platformOpens;
        QCOMPARE(documents::launchDocumentLink(text), message);
        QCOMPARE(platform.openedUrls.isEmpty() ? QString() : platform.openedUrls.first().toString(), opened);
        QVERIFY(platform.openedUrls.size() <= 1);
    }

    // ---- the document behind the PDF view ---------------------------------------------------

    void pdfSourceRendersAndFindsLinks()
    {
        ServerFixture fx;
        fx.signIn(1);
        const std::shared_ptr<documents::PdfSource> source = documents::PdfSource::load(demoManual());
        QVERIFY(source);
        QCOMPARE(source->pageCount(), 3);
        QCOMPARE(source->pageSize(0), QSizeF(595, 842));
        // Drawn at the asked width, with the page's content: the dark band at the top, paper below.
        const QImage page = source->image(0, 300).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(page.width(), 300);
        QCOMPARE(page.height(), 425);
        const QColor band = page.pixelColor(150, 10);
        QVERIFY2(band.blue() > band.red() + 40 && band.value() < 160, qPrintable(band.name()));
        QCOMPARE(page.pixelColor(290, 300), QColor(Qt::white));
        // Never larger than the bound on its longest side.
        const QImage big = source->image(1, 20000);
        QVERIFY(std::max(big.width(), big.height()) <= documents::maxPreviewPixels);

        const QList<documents::PdfSource::Link> links = source->links(0);
        QCOMPARE(links.size(), 2);
        QCOMPARE(links.at(0).url, QStringLiteral("https://rezed.no/hms/sikkerhetsdatablad"));
        QCOMPARE(links.at(1).url, QStringLiteral("www.rezed.no/kontakt"));
        // From the top left corner, in fractions of the page.
        QVERIFY(std::abs(links.at(0).rect.x() - 48.0 / 595) < 0.01);
        QVERIFY(std::abs(links.at(0).rect.y() - (842.0 - 564) / 842) < 0.01);
        QVERIFY(source->links(1).isEmpty());

        QVERIFY(!documents::PdfSource::load("Innhold i Risikovurdering.pdf"));
        QVERIFY(!documents::PdfSource::load(QByteArray()));
        // Cut short after its header.
        QVERIFY(!documents::PdfSource::load(demoManual().left(200)));
    }

    // ---- the zoom of the PDF view (its state alone, frames drawn by hand) ---------------------

    void pdfZoomButtonsAndReports()
    {
        ServerFixture fx;
        fx.signIn(1);
        PdfPreviewScreenState state;
        PdfViewerController *viewer = state.controller();
        state.setArgument(QVariant::fromValue(DocumentPreviewArgs{QStringLiteral("Datablad.pdf"), demoManual()}));
        QCOMPARE(state.title(), QStringLiteral("Datablad.pdf"));
        QTRY_VERIFY(!state.loading());
        QCOMPARE(state.pageCount(), 3);
        QVERIFY(state.errorText().isEmpty());
        // Loaded: the zoom is applied until the next frame.
        QVERIFY(state.applying());
        state.frameDrawn();
        QVERIFY(!state.applying());

        QCOMPARE(state.zoomLevel(), 1.0);
        QVERIFY(!state.canZoomOut());
        QVERIFY(state.canZoomIn());
        for (int i = 0; i < 20; ++i) {
            QVERIFY(state.canZoomIn());
            state.zoomIn();
            state.frameDrawn();
        }
        QCOMPARE(state.zoomLevel(), 3.0);
        QVERIFY(!state.canZoomIn());
        QCOMPARE(viewer->zoomLevel(), 3.0);
        // Sharp pictures are drawn for the level the zoom rests at, not for every step on the way.
        QSignalSpy renderZooms(&state, &PdfPreviewScreenState::renderZoomChanged);
        QCOMPARE(state.renderZoom(), 1.0);
        QTRY_COMPARE(state.renderZoom(), 3.0);
        QCOMPARE(renderZooms.size(), 1);
        for (int i = 0; i < 20; ++i) {
            QVERIFY(state.canZoomOut());
            state.zoomOut();
            state.frameDrawn();
        }
        QCOMPARE(state.zoomLevel(), 1.0);
        QVERIFY(!state.canZoomOut());
        state.setZoom(2.95);
        state.frameDrawn();
        state.zoomIn();
        state.frameDrawn();
        QCOMPARE(state.zoomLevel(), 3.0);
        QCOMPARE(viewer->zoomLevel(), 3.0);

        // The viewer's own reports: clamped, and small differences left alone.
        viewer->reportUserZoom(0.5);
        QCOMPARE(state.zoomLevel(), 1.0);
        QVERIFY(state.canZoomIn() && !state.canZoomOut());
        viewer->reportUserZoom(5.0);
        QCOMPARE(state.zoomLevel(), 3.0);
        QVERIFY(!state.canZoomIn());
        state.setZoom(2.0);
        state.frameDrawn();
        QSignalSpy changes(&state, &PdfPreviewScreenState::zoomChanged);
        viewer->reportUserZoom(2.009);
        QCOMPARE(state.zoomLevel(), 2.0);
        QCOMPARE(changes.size(), 0);
        viewer->reportUserZoom(1.99);
        QCOMPARE(state.zoomLevel(), 1.99);

        // A report that comes while the page applies its own level is ignored, and the viewer is
        // given the page's level once more after the frame.
        state.setZoom(2.5);
        QVERIFY(state.applying());
        viewer->reportUserZoom(1.2);
        QCOMPARE(state.zoomLevel(), 2.5);
        state.frameDrawn();
        QVERIFY(!state.applying());
        QCOMPARE(viewer->zoomLevel(), 2.5);
        viewer->reportUserZoom(1.2);
        QCOMPARE(state.zoomLevel(), 1.2);
    }

    // A link to another page of the document scrolls there; one to a page it lacks does nothing.
    void pdfJumpLinks()
    {
        ServerFixture fx;
        fx.signIn(1);
        FakePlatformServices platform;
        PdfPreviewScreenState state;
        state.setArgument(QVariant::fromValue(DocumentPreviewArgs{QStringLiteral("Datablad.pdf"), demoManual()}));
        QTRY_COMPARE(state.pageCount(), 3);
        QSignalSpy jumps(&state, &PdfPreviewScreenState::pageRequested);
        state.openLink(QString(), 2);
        state.openLink(QString(), 3);
        state.openLink(QString(), -1);
        QCOMPARE(jumps.size(), 1);
        QCOMPARE(jumps.first().first().toInt(), 2);
        QVERIFY(platform.openedUrls.isEmpty());
    }

    // ---- the pages opened from the documents page ---------------------------------------------

    void pdfViewOpensRendersZoomsAndFollowsLinks()
    {
        ServerFixture fx;
        fx.signIn(1);
        FakePlatformServices platform;
        PageHarness harness;
        QQuickItem *page = openDocument(fx, harness, 8, QStringLiteral("PdfPreviewScreen"), 1);
        QVERIFY(page);
        PdfPreviewScreenState *s = pdfState(harness);
        QVERIFY(s);
        QCOMPARE(title(harness), QStringLiteral("Sikkerhetsdatablad.pdf"));
        QTRY_COMPARE(s->pageCount(), 3);
        QTRY_VERIFY(!s->applying());

        // The first page is drawn fitted to the width, at the window's resolution.
        QQuickItem *viewer = harness.find(QStringLiteral("pdfViewer"));
        QVERIFY(viewer);
        QQuickItem *first = harness.find(QStringLiteral("pdfPage_0"));
        QVERIFY(first);
        QQuickItem *base = findItem(first, QStringLiteral("pdfPageBase"));
        QTRY_COMPARE(base->property("status").toInt(), 1); // Image.Ready
        const double fittedWidth = first->width();
        QVERIFY(std::abs(fittedWidth - (viewer->width() - 24)) <= 1);
        QVERIFY(std::abs(base->implicitWidth() - fittedWidth) <= 1);
        QVERIFY(!findItem(first, QStringLiteral("pdfPageSharp"))->isVisible());

        // Zoom buttons: out is off at 1.0; in steps by 0.1 and the page grows and is drawn sharper.
        QQuickItem *zoomOut = harness.find(QStringLiteral("zoomOutButton"));
        QQuickItem *zoomIn = harness.find(QStringLiteral("zoomInButton"));
        QVERIFY(!zoomOut->isEnabled());
        QVERIFY(zoomIn->isEnabled());
        harness.click(QStringLiteral("zoomInButton"));
        harness.click(QStringLiteral("zoomInButton"));
        QTRY_VERIFY(std::abs(s->zoomLevel() - 1.2) < 1e-9);
        QTRY_VERIFY(zoomOut->isEnabled());
        QTRY_VERIFY(std::abs(first->width() - fittedWidth * 1.2) <= 1);
        QQuickItem *sharp = findItem(first, QStringLiteral("pdfPageSharp"));
        QTRY_VERIFY(sharp->isVisible());
        QVERIFY(std::abs(sharp->implicitWidth() - fittedWidth * 1.2) <= 1);
        QTRY_VERIFY(!s->applying());
        harness.click(QStringLiteral("zoomOutButton"));
        harness.click(QStringLiteral("zoomOutButton"));
        QTRY_VERIFY(!zoomOut->isEnabled());
        QCOMPARE(s->zoomLevel(), 1.0);

        // Links: the full address as it is, the bare "www." one with https in front.
        QTRY_VERIFY(harness.find(QStringLiteral("pdfLink_0_1")));
        harness.click(QStringLiteral("pdfLink_0_0"));
        harness.click(QStringLiteral("pdfLink_0_1"));
        QTRY_COMPARE(platform.openedUrls.size(), 2);
        QCOMPARE(platform.openedUrls.at(0), QUrl(QStringLiteral("https://rezed.no/hms/sikkerhetsdatablad")));
        QCOMPARE(platform.openedUrls.at(1), QUrl(QStringLiteral("https://www.rezed.no/kontakt")));
        platform.openSucceeds = false;
        harness.click(QStringLiteral("pdfLink_0_0"));
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Kunne ikke åpne https://rezed.no/hms/sikkerhetsdatablad"));

        // Back to the documents page, which is no longer busy with the document.
        harness.click(QStringLiteral("backButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("DocumentsScreen")));
        auto *documents = harness.currentPage()->findChild<DocumentsScreenState *>();
        QTRY_VERIFY(!documents->isBusy(false, 8));
    }

    // Closing the view (or the whole window) while its pages are being drawn and its links read
    // leaves nothing that a late render or link result could touch.
    void pdfViewClosesMidRender_data()
    {
        QTest::addColumn<bool>("windowCloses");
        QTest::newRow("back to the documents page") << false;
        QTest::newRow("window closed") << true;
    }
    void pdfViewClosesMidRender()
    {
        QFETCH(bool, windowCloses);
        ServerFixture fx;
        fx.signIn(1);
        {
            PageHarness harness;
            QVERIFY(openDocument(fx, harness, 8, QStringLiteral("PdfPreviewScreen"), 1));
            PdfPreviewScreenState *s = pdfState(harness);
            QTRY_COMPARE(s->pageCount(), 3);
            // Sharp pictures of the zoomed pages are asked for, and every page's links.
            s->setZoom(3.0);
            for (int page = 0; page < s->pageCount(); ++page)
                s->linksOf(page);
            QTRY_COMPARE(s->renderZoom(), 3.0);
            if (!windowCloses) {
                harness.click(QStringLiteral("backButton"));
                QVERIFY(harness.waitForPage(QStringLiteral("DocumentsScreen")));
            }
        }
        // The pictures the window had asked for end on their own (the window's end waits for none).
        QTRY_COMPARE(documents::runningPreviewRenders(), 0);
        QThreadPool::globalInstance()->waitForDone();
        // The results that were on their way arrive now and find no page.
        QTest::qWait(20);
    }

    // A long document opens without drawing (or even laying out) pages far from the visible part.
    void longPdfDrawsOnlyNearPages()
    {
        ServerFixture fx;
        fx.signIn(1);
        QByteArray pdf;
        {
            QBuffer buffer(&pdf);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            writer.setPageSize(QPageSize(QPageSize::A4));
            QPainter painter(&writer);
            for (int page = 0; page < 120; ++page) {
                if (page > 0)
                    writer.newPage();
                painter.fillRect(QRect(0, 0, 2000, 300 + page * 10), Qt::darkBlue);
            }
        }
        const JobDocumentFile stored = await(DocumentsApi().uploadDocument(1, pdf, QStringLiteral("application/pdf"),
                                                                           QStringLiteral("Lang.pdf")));
        PageHarness harness;
        QVERIFY(openDocument(fx, harness, stored.id, QStringLiteral("PdfPreviewScreen")));
        PdfPreviewScreenState *s = pdfState(harness);
        QTRY_COMPARE(s->pageCount(), 120);
        QQuickItem *viewer = harness.find(QStringLiteral("pdfViewer"));
        const auto drawnPages = [&] {
            int count = 0;
            for (int page = 0; page < 120; ++page) {
                QQuickItem *item = harness.find(QStringLiteral("pdfPage_%1").arg(page));
                if (item && findItem(item, QStringLiteral("pdfPageBase")))
                    ++count;
            }
            return count;
        };
        QTRY_VERIFY(findItem(harness.find(QStringLiteral("pdfPage_0")), QStringLiteral("pdfPageBase")));
        // Once the view has settled: on a busy machine the first page can be drawn before the
        // window's layout has ended, and what is near is then measured again.
        QTRY_VERIFY(drawnPages() < 10);
        // End scrolls to the end: the last page is drawn and the first is not. A tap on the page
        // keeps the keys with the document.
        QTRY_VERIFY(viewer->hasActiveFocus());
        harness.clickItem(viewer);
        QVERIFY(viewer->hasActiveFocus());
        QTest::keyClick(harness.window(), Qt::Key_End);
        QCOMPARE(viewer->property("contentY").toDouble(), viewer->property("contentHeight").toDouble() - viewer->height());
        QQuickItem *last = harness.find(QStringLiteral("pdfPage_119"));
        QTRY_VERIFY(findItem(last, QStringLiteral("pdfPageBase")));
        QTRY_COMPARE(findItem(last, QStringLiteral("pdfPageBase"))->property("status").toInt(), 1);
        QVERIFY(!findItem(harness.find(QStringLiteral("pdfPage_0")), QStringLiteral("pdfPageBase")));
        QVERIFY(drawnPages() < 10);
    }

    void pictureViewOpensAndScales()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        QQuickItem *page = openDocument(fx, harness, 9, QStringLiteral("ImagePreviewScreen"), 4);
        QVERIFY(page);
        QCOMPARE(title(harness), QStringLiteral("Befaring tavlerom.png"));
        QQuickItem *picture = harness.find(QStringLiteral("picture"));
        QVERIFY(picture);
        QTRY_COMPARE(picture->property("status").toInt(), 1);
        QCOMPARE(picture->implicitWidth(), 640.0);
        QCOMPARE(picture->implicitHeight(), 420.0);
        // Fitted whole into the area, proportions kept, centred.
        QQuickItem *area = harness.find(QStringLiteral("imageArea"));
        const double fit = std::min(area->width() / 640, area->height() / 420);
        QVERIFY(std::abs(picture->width() - 640 * fit) < 0.5);
        QVERIFY(std::abs(picture->height() - 420 * fit) < 0.5);
        QVERIFY(std::abs(picture->x() + picture->width() / 2 - area->width() / 2) < 0.5);
        QVERIFY(harness.find(QStringLiteral("imageError"))->isVisible() == false);

        // Gestures scale between 0.6 and 4.0 and no further.
        const auto setZoom = [&](double level) {
            QMetaObject::invokeMethod(area, "setZoom", Q_ARG(QVariant, level));
            return area->property("zoom").toDouble();
        };
        // The wheel alone does not zoom here; with Ctrl it does.
        harness.wheelOver(area, 120);
        QCOMPARE(area->property("zoom").toDouble(), 1.0);
        harness.wheelOver(area, 120, Qt::ControlModifier);
        QTRY_VERIFY(area->property("zoom").toDouble() > 1.05);
        QCOMPARE(setZoom(2.0), 2.0);
        QVERIFY(std::abs(picture->width() - 640 * fit * 2) < 0.5);
        QCOMPARE(setZoom(10.0), 4.0);
        QCOMPARE(setZoom(0.1), 0.6);
    }

    // Files that are not what their name says end in a line of text, not an empty page.
    void unreadableFilesShowAText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("errorItem");
        QTest::addColumn<QString>("text");
        QTest::newRow("pdf") << "Rapport.pdf" << "application/pdf" << QByteArray("%PDF-1.4 uten innhold") << "PdfPreviewScreen"
                             << "pdfError" << "Kunne ikke vise PDF-filen.";
        QTest::newRow("picture") << "foto.png" << "image/png" << QByteArray("\x89PNG\r\n\x1a\n avbrutt") << "ImagePreviewScreen"
                                 << "imageError" << "Kunne ikke vise bildet.";
    }
    void unreadableFilesShowAText()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, page);
        QFETCH(QString, errorItem);
        QFETCH(QString, text);
        ServerFixture fx;
        fx.signIn(1);
        const JobDocumentFile stored = await(DocumentsApi().uploadDocument(1, bytes, type, name));
        PageHarness harness;
        QVERIFY(openDocument(fx, harness, stored.id, page));
        QTRY_VERIFY(harness.find(errorItem)->isVisible());
        QCOMPARE(harness.text(errorItem), text);
    }
};

VEK_TEST_MAIN(DocumentViewsTest)
#include "tst_document_views.moc"

// Pictures from outside decoded at the size they are used: the size rule, and camera photos past
// the toolkit reader's allocation limit decoded scaled instead of refused.

#include "TestSupport.h"

#include "images/BoundedImage.h"
#include "standin/DemoBytes.h"

#include <QBuffer>
#include <QImageReader>
#include <QTest>

using namespace vek;

class ImagesTest : public QObject
{
    Q_OBJECT

private slots:
    // Worked rows: 6000×4000 fitted to a 3200 box scales by 3200/6000, giving a height of 2133.3,
    // kept as 2133. Covering a 208 box scales 4000×3000 by 208/3000, giving a width of 277.3, kept
    // as 277. A picture already smaller than the box keeps its own size.
    void boundedSize_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<int>("mode");
        QTest::addColumn<qint64>("maxPixels");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("fits a box") << QSize(6000, 4000) << QSize(3200, 3200) << int(Qt::KeepAspectRatio)
                                    << images::kMaxDecodedPixels << QSize(3200, 2133);
        QTest::newRow("never scaled up") << QSize(1000, 500) << QSize(3200, 3200) << int(Qt::KeepAspectRatio)
                                         << images::kMaxDecodedPixels << QSize(1000, 500);
        QTest::newRow("covers a box") << QSize(4000, 3000) << QSize(208, 208) << int(Qt::KeepAspectRatioByExpanding)
                                      << images::kMaxDecodedPixels << QSize(277, 208);
        // With no box only the pixel limit acts, and 4898×4898 is about 24.0 million pixels. An
        // 8192 box would take 12000×8000 whole, yet the same limit brings it down to 6000×3999,
        // one row short of half the height.
        QTest::newRow("pixels bound without a box") << QSize(10000, 10000) << QSize() << int(Qt::KeepAspectRatio)
                                                    << images::kMaxDecodedPixels << QSize(4898, 4898);
        QTest::newRow("pixels bound inside a big box") << QSize(12000, 8000) << QSize(8192, 8192)
                                                       << int(Qt::KeepAspectRatio) << images::kMaxDecodedPixels
                                                       << QSize(6000, 3999);
        // Scaling 100000×2 by 100/100000 gives a height of 0.002, which is held at one pixel
        // instead of reaching zero.
        QTest::newRow("a sliver keeps a pixel") << QSize(100000, 2) << QSize(100, 100) << int(Qt::KeepAspectRatio)
                                                << images::kMaxDecodedPixels << QSize(100, 1);
    }
    void boundedSize()
    {
        QFETCH(QSize, stored);
        QFETCH(QSize, box);
        QFETCH(int, mode);
        QFETCH(qint64, maxPixels);
        QFETCH(QSize, expected);
        QCOMPARE(images::boundedSize(stored, box, Qt::AspectRatioMode(mode), maxPixels), expected);
    }

    // 36 megapixels decode to 144 MB, which the toolkit's reader refuses to allocate whole.
    void cameraPhotoDecodesScaled()
    {
        const QByteArray jpeg = test::cameraJpeg(QSize(7200, 5000));
        {
            // QBuffer needs an array it may write to, so the reader gets a copy of the const
            // bytes. The plain reader's null image shows that this photo is past its limit.
            QByteArray copy = jpeg;
            QBuffer buffer(&copy);
            buffer.open(QIODevice::ReadOnly);
            QVERIFY(QImageReader(&buffer).read().isNull());
        }
        // 3200/7200 scales the 5000 height to 2222.2, kept as 2222. The empty box below is bounded
        // by the pixel limit alone.
        const QImage boxed = images::decodeBounded(jpeg, QSize(3200, 3200));
        QCOMPARE(boxed.size(), QSize(3200, 2222));
        const QImage whole = images::decodeBounded(jpeg, QSize());
        QVERIFY(!whole.isNull());
        QVERIFY(qint64(whole.width()) * whole.height() <= images::kMaxDecodedPixels);
        // The colours survive the scaling: red grows left to right.
        QVERIFY(boxed.pixelColor(10, 1000).red() < 20);
        QVERIFY(boxed.pixelColor(3190, 1000).red() > 235);
    }

    void turnedPhotoFitsUpright()
    {
        // The stored 4000×1000 comes out as 100×400, so the box is applied to the turned
        // 1000×4000, a scale of 0.1 on each side.
        QCOMPARE(images::decodeBounded(test::turnedJpeg(QSize(4000, 1000)), QSize(400, 400)).size(), QSize(100, 400));
    }

    void notAPicture()
    {
        // Bytes that are not a picture and an empty array both give a null image.
        QVERIFY(images::decodeBounded(QByteArray("ikke et bilde"), QSize(100, 100)).isNull());
        QVERIFY(images::decodeBounded(QByteArray(), QSize(100, 100)).isNull());
    }
};

VEK_TEST_MAIN(ImagesTest)
#include "tst_images.moc"

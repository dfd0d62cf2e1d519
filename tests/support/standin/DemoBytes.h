#pragma once

// Byte makers for demo files that the stand-in server and the tests both need: PDF files written
// object by object and PNG pictures.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QList>

namespace vek::test {

// A PDF file of these objects (numbered 1, 2, … in order; object 1 is the catalog), with its
// cross-reference table and trailer.
inline QByteArray pdfOfObjects(const QList<QByteArray> &objects)
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// A one-page A4 PDF that shows its title in Helvetica of that point size.
inline QByteArray titlePagePdf(const QByteArray &title, int pointSize)
{
    const QByteArray stream = "BT /F1 " + QByteArray::number(pointSize) + " Tf 72 720 Td (" + title + ") Tj ET";
    return pdfOfObjects({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    });
}

// The picture as a file of that format ("PNG", "JPEG", …; quality -1 is the format's default).
// Empty when it could not be written.
inline QByteArray imageBytes(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality))
        return {};
    return bytes;
}

// A camera-sized JPEG of a smooth colour gradient: small on disk, but decoded whole it needs 4
// bytes a pixel (36 megapixels: 144 MB, past the toolkit reader's 128 MB allocation limit).
inline QByteArray cameraJpeg(QSize size)
{
    QImage image(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            line[3 * x] = uchar(x * 255 / size.width());
            line[3 * x + 1] = uchar(y * 255 / size.height());
            line[3 * x + 2] = 140;
        }
    }
    return imageBytes(image, "JPEG", 85);
}

// A red JPEG stored lying on its side (`lying` as stored) with an orientation tag that turns it
// upright a quarter.
inline QByteArray turnedJpeg(QSize lying)
{
    QImage image(lying, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    writer.write(image);
    return bytes;
}

// The picture as PNG bytes.
inline QByteArray pngOf(const QImage &image)
{
    return imageBytes(image, "PNG");
}

} // namespace vek::test

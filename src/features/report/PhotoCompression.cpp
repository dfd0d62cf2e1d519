#include "PhotoCompression.h"

#include "images/BoundedImage.h"
#include "platform/ReaderPool.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <chrono>

namespace vek::photos {

QString compressedFileName(qint64 epochMicros, int attempt)
{
    return QStringLiteral("site_report_%1_%2.jpg").arg(epochMicros).arg(attempt);
}

namespace {

// The side a picked photo is decoded to fit before the ladder scales it.
constexpr int kDecodeSide = 2 * kLongSides[0];

QImage scaledToLongSide(const QImage &original, int limit)
{
    if (std::max(original.width(), original.height()) <= limit)
        return original;
    // Smooth scaling averages the source pixels.
    if (original.width() >= original.height())
        return original.scaledToWidth(limit, Qt::SmoothTransformation);
    return original.scaledToHeight(limit, Qt::SmoothTransformation);
}

QByteArray encodeJpeg(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image))
        throw PhotoFileError("JPEG encoding failed: " + writer.errorString().toStdString());
    return bytes;
}

// Microseconds since the epoch, never the same twice in this process, so that a later compression
// cannot overwrite a copy an earlier one made.
qint64 uniqueStamp()
{
    static qint64 last = 0;
    const qint64 now = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    last = std::max(now, last + 1);
    return last;
}

} // namespace

std::optional<QString> compressImageForReport(const QString &path, const QString &folder, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PhotoFileError("cannot read the picked file");
    // A big camera photo is decoded straight at twice the largest step (a JPEG scales while it
    // decodes), never whole: a 100-megapixel one would need 400 MB, more than the toolkit's
    // reader allocates at all.
    QImage original = images::decodeBounded(&file, QSize(kDecodeSide, kDecodeSide));
    file.close();
    // The program ends (the decode was cut short): no attempts.
    if (readersStopping())
        throw PhotoFileError("the program ends");
    if (original.isNull())
        return std::nullopt;
    // Three bytes a pixel are enough for a JPEG and keep a large photo's memory small.
    if (original.hasAlphaChannel())
        original = original.convertToFormat(QImage::Format_RGB32);
    if (!QDir().mkpath(folder))
        throw PhotoFileError("no temporary folder");

    const qint64 stamp = uniqueStamp();
    int attempt = 0;
    for (const int limit : kLongSides) {
        const QImage picture = scaledToLongSide(original, limit);
        for (const int quality : kQualities) {
            if (readersStopping())
                throw PhotoFileError("the program ends");
            ++attempt;
            const QByteArray jpeg = encodeJpeg(picture, quality);
            const QString target = QDir(folder).filePath(compressedFileName(stamp, attempt));
            QFile out(target);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(jpeg) != jpeg.size() || !out.flush())
                throw PhotoFileError("cannot write the compressed copy");
            out.close();
            if (jpeg.size() <= maxBytes)
                return target;
        }
    }
    return std::nullopt;
}

PreparedPhoto preparePickedImageFile(const QString &path, const QString &folder)
{
    try {
        const QFileInfo info(path);
        if (!info.exists())
            throw PhotoFileError("the picked file is gone");
        if (info.size() <= kMaxPhotoBytes)
            return {PreparedKind::Unchanged, path};
        const std::optional<QString> compressed = compressImageForReport(path, folder);
        if (compressed && QFileInfo(*compressed).size() <= kMaxPhotoBytes)
            return {PreparedKind::Compressed, *compressed};
    } catch (const PhotoFileError &) {
        return {PreparedKind::Unchanged, path};
    }
    return {PreparedKind::TooLarge, {}};
}

} // namespace vek::photos

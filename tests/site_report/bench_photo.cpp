// Compressing a picked 24-megapixel photo for the site report, side by side with a 12-megapixel
// one in the same run: the wall time of the whole preparation (read, decode, scale, encode, write)
// and the peak memory it adds. Goal: under 1 s and 300 MB for 24 megapixels.

#include "PhotoCompression.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vek;

namespace {

// A photo-like picture: smooth gradients with grain, so that its JPEG is as large as a camera's.
QImage photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int grain = int(random.bounded(48)) - 24;
            const int r = std::clamp(x * 255 / width + grain, 0, 255);
            const int g = std::clamp(y * 255 / height + grain, 0, 255);
            const int b = std::clamp(128 + grain, 0, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    return image;
}

// The process's peak resident memory in kB, after resetting it where the kernel allows.
long peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

long currentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct Figures
{
    double medianMs = 0;
    double peakMb = 0;
    qint64 inputBytes = 0;
    qint64 outputBytes = 0;
};

Figures measure(const QString &source, const QString &folder, int rounds)
{
    std::vector<double> times;
    long worstPeak = 0;
    qint64 output = 0;
    for (int round = 0; round < rounds; ++round) {
        resetPeak();
        const long before = currentKb();
        QElapsedTimer clock;
        clock.start();
        const photos::PreparedPhoto prepared = photos::preparePickedImageFile(source, folder);
        times.push_back(clock.nsecsElapsed() / 1e6);
        worstPeak = std::max(worstPeak, peakKb() - before);
        if (prepared.kind != photos::PreparedKind::Compressed) {
            std::fprintf(stderr, "not compressed\n");
            std::exit(1);
        }
        output = QFileInfo(prepared.path).size();
        QFile::remove(prepared.path);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], worstPeak / 1024.0, QFileInfo(source).size(), output};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("24mp.jpg"));
    const QString medium = dir.filePath(QStringLiteral("12mp.jpg"));
    photo(6000, 4000).save(big, "JPEG", 92);
    photo(4243, 2828).save(medium, "JPEG", 92);
    const QString folder = dir.filePath(QStringLiteral("tmp"));
    // Once each to warm the codecs, then the measured rounds, the two sizes taking turns.
    measure(medium, folder, 1);
    measure(big, folder, 1);
    const Figures m = measure(medium, folder, 5);
    const Figures b = measure(big, folder, 5);
    std::printf("photo compression (median of 5, peak memory added):\n");
    std::printf("  12 MP: input %.1f MB -> %.2f MB, %.0f ms, %.0f MB peak\n", m.inputBytes / 1048576.0,
                m.outputBytes / 1048576.0, m.medianMs, m.peakMb);
    std::printf("  24 MP: input %.1f MB -> %.2f MB, %.0f ms, %.0f MB peak\n", b.inputBytes / 1048576.0,
                b.outputBytes / 1048576.0, b.medianMs, b.peakMb);
    std::printf("  24/12 MP ratio: time %.2f, memory %.2f\n", b.medianMs / m.medianMs, b.peakMb / std::max(1.0, m.peakMb));
    const bool met = b.medianMs < 1000 && b.peakMb < 300;
    std::printf("  goal (24 MP under 1 s and 300 MB): %s\n", met ? "met" : "NOT met");
    return 0;
}

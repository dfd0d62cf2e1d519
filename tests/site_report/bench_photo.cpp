// Compressing picked camera photos of 24, 50 and 100 megapixels for the site report, side by side
// with a 12-megapixel one in the same run: the wall time of the whole preparation (read, decode,
// scale, encode, write) and the peak memory it adds. Goal: each under 1.5 s and 300 MB.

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
    QImage image(width, height, QImage::Format_RGB888);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int grain = int(random.bounded(48)) - 24;
            line[3 * x] = uchar(std::clamp(x * 255 / width + grain, 0, 255));
            line[3 * x + 1] = uchar(std::clamp(y * 255 / height + grain, 0, 255));
            line[3 * x + 2] = uchar(std::clamp(128 + grain, 0, 255));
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
    const QString folder = dir.filePath(QStringLiteral("tmp"));
    struct Size
    {
        const char *label;
        int width;
        int height;
    };
    const Size sizes[] = {{"12 MP", 4243, 2828}, {"24 MP", 6000, 4000}, {"50 MP", 8660, 5773}, {"100 MP", 12247, 8165}};
    std::vector<QString> files;
    for (const Size &size : sizes) {
        files.push_back(dir.filePath(QString::fromLatin1(size.label).remove(QLatin1Char(' ')) + QStringLiteral(".jpg")));
        photo(size.width, size.height).save(files.back(), "JPEG", 92);
    }
    // Once each to warm the codecs, then the measured rounds.
    for (const QString &file : files)
        measure(file, folder, 1);
    std::printf("photo compression (median of 5, peak memory added):\n");
    bool met = true;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const Figures f = measure(files[i], folder, 5);
        std::printf("  %6s: input %5.1f MB -> %.2f MB, %6.0f ms, %5.0f MB peak\n", sizes[i].label,
                    f.inputBytes / 1048576.0, f.outputBytes / 1048576.0, f.medianMs, f.peakMb);
        if (i > 0)
            met = met && f.medianMs < 1500 && f.peakMb < 300;
    }
    std::printf("  goal (24, 50 and 100 MP each under 1.5 s and 300 MB): %s\n", met ? "met" : "NOT met");
    return 0;
}

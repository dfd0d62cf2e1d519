// Taking a job with 200 documents of 1 MB offline, side by side with two baselines over the same
// stand-in connection: a plain download into memory, and the download a plain tool makes (each file
// written as it arrives, one flush of all of them at the end). Wall time and peak resident memory,
// median of several rounds.

#include "BenchStats.h"
#include "TestSupport.h"

#include "config/Durations.h"
#include "platform/AppFolders.h"
#include "services/net/ApiClient.h"
#include "services/jobs/OfflineJobStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTest>

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

using namespace vek;
using namespace vek::test;

namespace {

constexpr int kDocuments = 200;
constexpr qsizetype kDocumentSize = 1024 * 1024;

// Peak resident memory since the last reset, in MB (Linux).
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QCoro::Task<qint64> plainDownload(std::shared_ptr<ApiClient> api)
{
    qint64 total = 0;
    for (int id = 1; id <= kDocuments; ++id) {
        const QByteArray bytes = co_await api->getBytes(QStringLiteral("/job-documents/%1/download").arg(id));
        total += bytes.size();
    }
    co_return total;
}

void flush(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// What a download tool does: every file written as it arrives, all of them (and their folder)
// flushed once at the end.
QCoro::Task<qint64> downloadToFiles(std::shared_ptr<ApiClient> api, QString folder)
{
    QDir().mkpath(folder);
    QStringList written;
    qint64 total = 0;
    for (int id = 1; id <= kDocuments; ++id) {
        const QByteArray bytes = co_await api->getBytes(QStringLiteral("/job-documents/%1/download").arg(id));
        QFile file(QDir(folder).filePath(QString::number(id)));
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
            total += bytes.size();
        written << file.fileName();
    }
    for (const QString &path : written)
        flush(path);
    flush(folder);
    co_return total;
}

} // namespace

class OfflineBench : public QObject
{
    Q_OBJECT

private slots:
    void downloadSideBySide()
    {
        durations::setScale(1.0); // real time-outs: a slow disk must not fail the run
        TempHome home;
        AppFolders::setDocuments(home.path(QStringLiteral("documents")));
        ServerFixture fx;
        fx.signIn(1);

        const QByteArray content(kDocumentSize, 'x');
        fx.server.route("GET", "/job-documents/(\\d+)/download", [content](StandinServer &, const RecordedRequest &, const auto &) {
            return StandinResponse::raw(content, 200, "application/pdf");
        });
        Json documents = Json::array();
        for (int id = 1; id <= kDocuments; ++id)
            documents.push_back(JobDocumentFile{.id = id, .jobId = 1, .filename = QStringLiteral("d%1.pdf").arg(id),
                                                .sizeBytes = kDocumentSize}
                                    .toJson());
        const Json listing{{"current_folder", nullptr}, {"breadcrumbs", Json::array()}, {"folders", Json::array()},
                           {"documents", documents}};
        fx.server.route("GET", "/jobs/1/documents", [listing](StandinServer &, const RecordedRequest &, const auto &) {
            return StandinResponse::json(listing);
        });

        const double resident = peakMegabytes();
        const int rounds = 5;
        Samples memoryMs, filesMs, offlineMs, memoryPeak, filesPeak, offlinePeak;
        for (int round = 0; round < rounds; ++round) {
            resetPeak();
            QElapsedTimer clock;
            clock.start();
            QCOMPARE(await(plainDownload(std::make_shared<ApiClient>())), qint64(kDocuments) * kDocumentSize);
            memoryMs.add(clock.elapsed());
            memoryPeak.add(peakMegabytes());

            const QString folder = home.path(QStringLiteral("plain"));
            resetPeak();
            clock.restart();
            QCOMPARE(await(downloadToFiles(std::make_shared<ApiClient>(), folder)), qint64(kDocuments) * kDocumentSize);
            filesMs.add(clock.elapsed());
            filesPeak.add(peakMegabytes());
            QDir(folder).removeRecursively();

            Job job;
            job.id = 1;
            OfflineJobStore store;
            resetPeak();
            clock.restart();
            const OfflineJobStatus status = await(store.enableOfflineForJob(job));
            offlineMs.add(clock.elapsed());
            offlinePeak.add(peakMegabytes());
            QVERIFY(status.isAvailable());
            QCOMPARE(await(store.readCachedDocumentBytes(1, kDocuments))->size(), kDocumentSize);
            await(store.disableOfflineForJob(1));
        }

        std::printf("\n%d documents of 1 MB (%.0f MB); resident before: %.1f MB\n", kDocuments,
                    double(kDocuments * kDocumentSize) / 1048576.0, resident);
        printSamples("download into memory:", memoryMs, "ms");
        printSamples("download to files, one flush:", filesMs, "ms");
        printSamples("taking the job offline:", offlineMs, "ms");
        printSamples("peak, download into memory:", memoryPeak, "MB");
        printSamples("peak, download to files:", filesPeak, "MB");
        printSamples("peak, taking the job offline:", offlinePeak, "MB");
        printGoal("offline vs. files", offlineMs, filesMs, 1.2);
        std::printf("  (offline vs. the download into memory: x%.2f)\n", offlineMs.median() / std::max(memoryMs.median(), 1.0));
        // Flat: the download holds one document at a time, as the plain tool does.
        printGoal("peak memory vs. files", offlinePeak, filesPeak, 1.2);
        AppFolders::setDocuments({});
    }
};

VEK_TEST_MAIN(OfflineBench)
#include "bench_offline.moc"

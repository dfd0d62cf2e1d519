// Taking a job offline, median of several rounds:
// - 200 documents of 1 MB, side by side with two baselines over the same stand-in connection: a
//   plain download into memory, and the download a plain tool makes (each file written as it
//   arrives, one flush of all of them at the end). Wall time and peak resident memory.
// - one document of 200 MB from a server on a thread of its own, against writing the same bytes
//   to disk with one flush; and the peak resident memory above where it started.

#include "BenchStats.h"
#include "ProcessMemory.h"
#include "TestSupport.h"

#include "config/Durations.h"
#include "platform/AppFolders.h"
#include "services/net/ApiClient.h"
#include "services/jobs/OfflineJobStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QThread>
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
    return double(statusKb("VmHWM:")) / 1024.0;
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
            resetPeakMemory();
            QElapsedTimer clock;
            clock.start();
            QCOMPARE(await(plainDownload(std::make_shared<ApiClient>())), qint64(kDocuments) * kDocumentSize);
            memoryMs.add(clock.elapsed());
            memoryPeak.add(peakMegabytes());

            const QString folder = home.path(QStringLiteral("plain"));
            resetPeakMemory();
            clock.restart();
            QCOMPARE(await(downloadToFiles(std::make_shared<ApiClient>(), folder)), qint64(kDocuments) * kDocumentSize);
            filesMs.add(clock.elapsed());
            filesPeak.add(peakMegabytes());
            QDir(folder).removeRecursively();

            Job job;
            job.id = 1;
            OfflineJobStore store;
            resetPeakMemory();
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

    void largeDocumentSideBySide()
    {
        durations::setScale(1.0);
        durations::setTimeoutScale(1.0);
        TempHome home;
        AppFolders::setDocuments(home.path(QStringLiteral("documents")));
        ServerFixture fx;
        fx.signIn(1);

        constexpr qsizetype kSize = 200ll * 1024 * 1024;
        QByteArray content(kSize, Qt::Uninitialized);
        for (qsizetype i = 0; i < kSize; ++i)
            content[i] = char(i * 131 % 251);
        // Sent a megabyte at a time as the connection takes it: the server keeps no second copy.
        StandinResponse answer = StandinResponse::raw(content, 200, "application/pdf");
        answer.pieceBytes = 1024 * 1024;
        fx.server.route("GET", "/job-documents/1/download", [answer](StandinServer &, const RecordedRequest &, const auto &) {
            return answer;
        });
        const Json listing{{"current_folder", nullptr}, {"breadcrumbs", Json::array()}, {"folders", Json::array()},
                           {"documents", Json::array({JobDocumentFile{.id = 1, .jobId = 1, .filename = QStringLiteral("stor.pdf"),
                                                                      .sizeBytes = kSize}
                                                          .toJson()})}};
        fx.server.route("GET", "/jobs/1/documents", [listing](StandinServer &, const RecordedRequest &, const auto &) {
            return StandinResponse::json(listing);
        });
        // The server on a thread of its own, as another machine would be: the window's thread does
        // only the client's work.
        QThread serverThread;
        serverThread.start();
        fx.server.moveToThread(&serverThread);
        const auto serverBack = qScopeGuard([&] {
            QMetaObject::invokeMethod(
                &fx.server, [&] { fx.server.moveToThread(QCoreApplication::instance()->thread()); },
                Qt::BlockingQueuedConnection);
            serverThread.quit();
            serverThread.wait();
        });

        const int rounds = 5;
        Samples writeMs, offlineMs, offlineRise;
        for (int round = 0; round < rounds; ++round) {
            // The baseline: the same bytes, already in memory, written to a file and flushed once.
            const QString plain = home.path(QStringLiteral("plain.bin"));
            QElapsedTimer clock;
            clock.start();
            {
                QFile file(plain);
                QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == kSize && file.flush());
                flush(plain);
            }
            writeMs.add(clock.elapsed());
            QFile::remove(plain);

            Job job;
            job.id = 1;
            OfflineJobStore store;
            resetPeakMemory();
            const double start = double(statusKb("VmRSS:")) / 1024.0;
            clock.restart();
            const OfflineJobStatus status = await(store.enableOfflineForJob(job));
            offlineMs.add(clock.elapsed());
            offlineRise.add(peakMegabytes() - start);
            QVERIFY(status.isAvailable());
            QCOMPARE(QFileInfo(QDir(OfflineJobStore::jobFolderPath(1)).filePath(QStringLiteral("documents/1.bin"))).size(), kSize);
            await(store.disableOfflineForJob(1));
        }

        std::printf("\none document of 200 MB\n");
        printSamples("write the bytes, one flush:", writeMs, "ms");
        printSamples("taking the job offline:", offlineMs, "ms");
        printSamples("peak above the start, offline:", offlineRise, "MB");
        printGoal("offline vs. writing", offlineMs, writeMs, 1.2);
        std::printf("  goal %-29s %.1f MB above the start (goal under 64 MB): %s\n", "peak memory", offlineRise.median(),
                    offlineRise.median() < 64 ? "met" : "NOT met");
        std::fflush(stdout);
        AppFolders::setDocuments({});
    }
};

VEK_TEST_MAIN(OfflineBench)
#include "bench_offline.moc"

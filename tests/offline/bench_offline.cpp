// Taking a job with 200 documents of 1 MB offline, beside a plain download of the same bytes:
// wall time and peak resident memory of each, in one run.

#include "TestSupport.h"

#include "config/Durations.h"
#include "platform/AppFolders.h"
#include "services/net/ApiClient.h"
#include "services/jobs/OfflineJobStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTest>

#include <algorithm>
#include <cstdio>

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

        const double baseline = peakMegabytes();

        resetPeak();
        QElapsedTimer clock;
        clock.start();
        const qint64 plainBytes = await(plainDownload(std::make_shared<ApiClient>()));
        const qint64 plainMs = clock.elapsed();
        const double plainPeak = peakMegabytes();
        QCOMPARE(plainBytes, qint64(kDocuments) * kDocumentSize);

        Job job;
        job.id = 1;
        OfflineJobStore store;
        resetPeak();
        clock.restart();
        const OfflineJobStatus status = await(store.enableOfflineForJob(job));
        const qint64 offlineMs = clock.elapsed();
        const double offlinePeak = peakMegabytes();
        QVERIFY(status.isAvailable());
        QCOMPARE(await(store.readCachedDocumentBytes(1, kDocuments))->size(), kDocumentSize);

        std::printf("\n%d documents of 1 MB (%.0f MB)\n", kDocuments, double(kDocuments * kDocumentSize) / 1048576.0);
        std::printf("  resident before:        %8.1f MB\n", baseline);
        std::printf("  plain download:         %8lld ms, peak %8.1f MB\n", static_cast<long long>(plainMs), plainPeak);
        std::printf("  taking the job offline: %8lld ms, peak %8.1f MB  (x%.2f of the plain download)\n",
                    static_cast<long long>(offlineMs), offlinePeak, double(offlineMs) / double(std::max<qint64>(plainMs, 1)));
        std::fflush(stdout);
        AppFolders::setDocuments({});
    }
};

VEK_TEST_MAIN(OfflineBench)
#include "bench_offline.moc"

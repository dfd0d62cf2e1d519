// Large JSON answers read through the real client from a server of the bench's own (on a thread
// of its own, so the window's thread does only the client's work): a 32 MB list of job rows and
// 32 MB of "[{},{},...]" (refused at json::kMaxValues values). For each: the time to the result,
// the peak memory above the start, and the longest gap between two turns of the window's event
// loop while it is read (goal: under 100 ms), beside the baseline of the same answer parsed on
// the window's thread (the gap it makes there).

#include "AnswerTexts.h"
#include "BenchStats.h"
#include "EventLoopGap.h"
#include "FixedAnswerServer.h"
#include "ProcessMemory.h"

#include "TestSupport.h"
#include "json/Json.h"
#include "services/auth/AuthSession.h"
#include "services/net/ApiClient.h"
#include "services/net/HttpExchange.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>

using namespace vek;

namespace {

constexpr int kRounds = 3;
constexpr qsizetype kAnswerBytes = 32 * 1024 * 1024 - 64;
constexpr double kGapGoalMs = 100;

bool report(const char *what, const QByteArray &body)
{
    std::printf("%s (%.1f MB)\n", what, double(body.size()) / (1024 * 1024));
    test::FixedAnswerServer server(body);
    server.startListening();
    AuthSession::setBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.port()));

    test::Samples baselineGap, readMs, readGap, peakMb;
    QString outcome;
    for (int round = 0; round < kRounds; ++round) {
        // Baseline: the same answer parsed on the window's thread, as every answer once was: the
        // window waits for the whole parse.
        QElapsedTimer parse;
        parse.start();
        try {
            (void)ApiClient::decode({200, "application/json", body});
        } catch (const std::exception &) {
        }
        baselineGap.add(double(parse.nsecsElapsed()) / 1e6);

        test::resetPeakMemory();
        const qint64 before = test::statusKb("VmRSS:");
        QElapsedTimer clock;
        clock.start();
        // Until the result is in the caller's hands; freeing it is the caller's (not measured).
        Json list;
        ApiClient api;
        readGap.add(test::longestGapMs([&] {
            outcome = test::outcome([&] {
                list = test::await(api.getList(QStringLiteral("/answer")));
                return QStringLiteral("%1 rows").arg(list.size());
            });
        }));
        readMs.add(double(clock.elapsed()));
        peakMb.add(double(test::statusKb("VmHWM:") - before) / 1024);
        list = Json();
    }
    server.finish();
    server.wait();
    std::printf("  read: %s\n", qPrintable(outcome.left(120)));
    test::printSamples("baseline: parsed on the window", baselineGap, "ms gap");
    test::printSamples("client: time to the result", readMs, "ms");
    test::printSamples("client: peak above the start", peakMb, "MB");
    test::printSamples("client: longest window gap", readGap, "ms");
    const bool met = readGap.median() < kGapGoalMs;
    std::printf("  goal longest window gap under %.0f ms: %s\n", kGapGoalMs, met ? "met" : "NOT met");
    std::fflush(stdout);
    return met;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    vek::net::ConnectionManagers managers;
    std::printf("Large JSON answers through the client (%d rounds each)\n", kRounds);
    bool met = report("a list of job rows", test::jobRowsText(kAnswerBytes - 512));
    met = report("a list of empty objects", test::emptyObjectsText(kAnswerBytes / 3)) && met;
    return met ? 0 : 1;
}

// A document download answered with a 256 MB error (a proxy's page, a server's dump), beside a
// plain 256 MB download of the same document: for each, the time to the outcome, the peak memory
// above the start and the longest gap between two turns of the window's event loop. The error
// answer's goals: the window's longest gap under 100 ms and the peak under 64 MB above the start
// (only its first megabyte is kept; the rest is dropped as it arrives). The plain download holds
// the file, as a download to memory must.

#include "BenchStats.h"
#include "EventLoopGap.h"
#include "FixedAnswerServer.h"
#include "ProcessMemory.h"

#include "TestSupport.h"
#include "services/auth/AuthSession.h"
#include "services/documents/DocumentsApi.h"
#include "services/net/HttpExchange.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>

using namespace vek;

namespace {

constexpr int kRounds = 3;
constexpr qint64 kAnswerBytes = 256ll * 1024 * 1024;
constexpr double kGapGoalMs = 100;
constexpr double kPeakGoalMb = 64;

struct Figures
{
    test::Samples ms, peakMb, gapMs;
    QString outcome;
};

Figures download(const QByteArray &statusLine, const QByteArray &contentType, char fill)
{
    test::FixedAnswerServer server(QByteArray(kAnswerBytes, fill), contentType, statusLine);
    server.startListening();
    AuthSession::setBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
    Figures figures;
    for (int round = 0; round < kRounds; ++round) {
        test::resetPeakMemory();
        const qint64 before = test::statusKb("VmRSS:");
        QElapsedTimer clock;
        clock.start();
        QByteArray file;
        DocumentsApi documents;
        figures.gapMs.add(test::longestGapMs([&] {
            figures.outcome = test::outcome([&] {
                file = test::await(documents.downloadDocument(7));
                return QStringLiteral("%1 MB").arg(file.size() / (1024 * 1024));
            });
        }));
        figures.ms.add(double(clock.elapsed()));
        figures.peakMb.add(double(test::statusKb("VmHWM:") - before) / 1024);
        file = QByteArray();
    }
    server.finish();
    server.wait();
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    vek::net::ConnectionManagers managers;
    std::printf("A document download of 256 MB: a plain file beside an error answer (%d rounds each)\n", kRounds);
    const Figures plain = download("HTTP/1.1 200 OK", "application/pdf", 'p');
    const Figures failed = download("HTTP/1.1 502 Bad Gateway", "text/html", 'e');
    std::printf("  plain file: %s\n", qPrintable(plain.outcome));
    std::printf("  error answer: %s\n", qPrintable(failed.outcome.left(60) + QStringLiteral("...")));
    test::printSamples("plain: time to the file", plain.ms, "ms");
    test::printSamples("error: time to the message", failed.ms, "ms");
    test::printSamples("plain: peak above the start", plain.peakMb, "MB");
    test::printSamples("error: peak above the start", failed.peakMb, "MB");
    test::printSamples("plain: longest window gap", plain.gapMs, "ms");
    test::printSamples("error: longest window gap", failed.gapMs, "ms");
    const bool gapMet = failed.gapMs.median() < kGapGoalMs;
    const bool peakMet = failed.peakMb.median() < kPeakGoalMb;
    std::printf("  goal error answer's longest window gap under %.0f ms: %s\n", kGapGoalMs, gapMet ? "met" : "NOT met");
    std::printf("  goal error answer's peak under %.0f MB above the start: %s\n", kPeakGoalMb, peakMet ? "met" : "NOT met");
    std::fflush(stdout);
    return gapMet && peakMet ? 0 : 1;
}

// A 2 MB download and a 2 MB upload (1.5 MB of file as Base64) through a line of 25 KB/s both ways,
// at full time: the program's own 30 s silence and 60 s window. Each transfer's wall time is
// printed beside what the line itself needs for its bytes (size / rate). Goal: each completes,
// within 1.2x of the line's time.

#include "BenchStats.h"
#include "StandinServer.h"
#include "TestSupport.h"

#include "json/Json.h"
#include "services/documents/DocumentsApi.h"
#include "services/net/ApiClient.h"
#include "services/net/UploadBody.h"
#include "services/saves/PendingSaves.h"
#include "services/net/HttpExchange.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace vek;
using namespace vek::test;

namespace {

constexpr qint64 kLineRate = 25 * 1024;

// Runs one transfer; its wall time in seconds beside the line's own, and whether it completed whole.
template<typename Transfer>
bool report(const char *what, qint64 bytes, Transfer &&transfer)
{
    Samples program;
    Samples line;
    QElapsedTimer clock;
    clock.start();
    QString failure;
    try {
        if (!transfer())
            failure = QStringLiteral("not whole");
    } catch (const ApiException &e) {
        failure = e.message();
    }
    program.add(double(clock.elapsed()) / 1000.0);
    line.add(double(bytes) / double(kLineRate));
    std::printf("%s (%.2f MB at %lld KB/s)\n", what, double(bytes) / (1024.0 * 1024.0), kLineRate / 1024);
    printSamples("through the program", program, "s");
    printSamples("size / rate", line, "s");
    if (!failure.isEmpty())
        std::printf("  failed: %s\n", qPrintable(failure));
    return printGoal("time", program, line, 1.2) && failure.isEmpty();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    vek::net::ConnectionManagers managers;
    initTestApplication();
    durations::setTimeoutScale(1.0);
    ServerFixture fx;
    fx.signIn(1);
    fx.server.throttle(kLineRate);
    QByteArray content(2 * 1024 * 1024, 'x');
    for (qsizetype i = 0; i < content.size(); i += 997)
        content[i] = char('a' + i % 26);
    fx.server.script("GET", QStringLiteral("/job-documents/7/download"), StandinResponse::raw(content, 200, "application/pdf"));
    fx.server.script("POST", QStringLiteral("/jobs/5/documents/upload"), StandinResponse::json(Json{{"id", 9}}, 201));

    std::printf("File transfers through a slow line (one round each: the line sets the time)\n");
    bool met = report("a document downloaded", content.size(), [&] { return await(DocumentsApi().downloadDocument(7)) == content; });
    const PreparedJson body = upload::jsonWithBase64(Json{{"content_base64", nullptr}}, "content_base64", content.left(1536 * 1024));
    met = report("a document uploaded", body.text.size(), [&] {
              const PendingSaves::Hold action = PendingSaves::action();
              return await(action.start([&] { return ApiClient().postJsonAccepted(QStringLiteral("/jobs/5/documents/upload"), body); }))
                  .has_value();
          })
          && met;
    return met ? 0 : 1;
}

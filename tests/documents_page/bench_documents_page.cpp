// The documents page with a folder of 2,000 documents next to one of 20, in one run: from opening
// the route to the first frame that shows the listing, and scrolling the grid from top to bottom
// one screen at a time. Each figure is the median of several runs.

#include "DocumentsScreenState.h"
#include "Navigator.h"
#include "PageHarness.h"
#include "TestSupport.h"

#include "config/Durations.h"
#include "models/Job.h"
#include "services/auth/AuthSession.h"
#include "services/jobs/JobsApi.h"
#include "services/net/HttpExchange.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace vek;
using namespace vek::test;

namespace {

constexpr int kRuns = 5;

// Replaces the whole file list with count documents for job 1 and no folders. Ids run from 1001
// and sizes grow by 1 KB each. Every third document is a PDF: with count 20, that is documents 3,
// 6, …, 18.
void fillFolder(StandinServer &server, int count)
{
    Json files = Json::array();
    for (int i = 1; i <= count; ++i) {
        const bool pdf = i % 3 == 0;
        files.push_back(Json{{"id", 1000 + i},
                             {"job_id", 1},
                             {"folder_id", nullptr},
                             {"filename", "Dokument " + std::to_string(i) + (pdf ? ".pdf" : ".docx")},
                             {"content_type", pdf ? "application/pdf" : "application/octet-stream"},
                             {"file_extension", pdf ? ".pdf" : ".docx"},
                             {"size_bytes", 1024 * i},
                             {"created_at", "2024-03-01T08:10:00Z"},
                             {"uploaded_by_name", "Ola Nordmann"}});
    }
    server.data()["documents"]["files"] = std::move(files);
    server.data()["documents"]["folders"] = Json::array();
}

bool waitForFrame(QQuickWindow *window, int timeoutMs = 5000)
{
    bool swapped = false;
    // The handler is connected before the update is requested, so a swap that comes right after
    // the request is still caught.
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { swapped = true; });
    window->requestUpdate();
    const bool ok = QTest::qWaitFor([&] { return swapped; }, timeoutMs);
    // The lambda refers to the local flag, so it is disconnected before this function returns. The
    // result is false when no frame swapped within the timeout.
    QObject::disconnect(connection);
    return ok;
}

struct Figures
{
    double openMs = 0;
    double scrollMs = 0;
    int screens = 0;
};

// Takes the list by value, so sorting leaves the caller's list alone.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    // With kRuns = 5 the sorted index 2 is the middle value. An even count gives the upper of the
    // two middle values, and an empty list gives 0.
    return values.value(values.size() / 2);
}

Figures measure(ServerFixture &fx, const Job &job, int count)
{
    fillFolder(fx.server, count);
    QList<double> opens, scrolls;
    int screens = 0;
    // Each run builds a new harness, so every open starts from a fresh window and page.
    for (int run = 0; run < kRuns; ++run) {
        PageHarness harness;
        AuthSession::setBaseUrl(fx.server.baseUrl());
        harness.window()->resize(1280, 800);
        QElapsedTimer clock;
        // The clock starts before the route opens, so the open figure covers navigation, the
        // listing load and the first frame painted after it.
        clock.start();
        harness.navigator()->openNamed(QStringLiteral("/documents"), QVariant::fromValue(job));
        const bool shown = harness.waitForPage(QStringLiteral("DocumentsScreen"));
        auto *state = harness.currentPage()->findChild<DocumentsScreenState *>();
        const bool listed = QTest::qWaitFor([&] { return state->hasListing() && !state->loading(); }, 10000);
        const bool framed = waitForFrame(harness.window());
        // A failed step is only reported; its time is still recorded.
        if (!shown || !listed || !framed)
            std::fprintf(stderr, "run %d: shown %d listed %d framed %d %s\n", run, shown, listed, framed, qPrintable(state->errorText()));
        opens << clock.nsecsElapsed() / 1e6;

        QQuickItem *grid = harness.find(QStringLiteral("documentsGrid"));
        // One step is one visible grid height.
        const double step = grid->height();
        clock.restart();
        // Reset each run, so the returned count is the last run's.
        screens = 0;
        for (;;) {
            // The scroll stops where the last screen's top is reached. For example, contentHeight
            // 3000 and height 800 give end 2200, and contentY goes 0, 800, 1600, 2200, which
            // counts 3 screens.
            const double end = grid->property("contentHeight").toDouble() - step;
            const double y = grid->property("contentY").toDouble();
            if (y >= end)
                break;
            // The last step is clamped to end, so the loop always terminates.
            grid->setProperty("contentY", std::min(y + step, end));
            waitForFrame(harness.window());
            ++screens;
        }
        scrolls << clock.nsecsElapsed() / 1e6;
    }
    return {median(opens), median(scrolls), screens};
}

} // namespace

int main(int argc, char **argv)
{
    // Set only when unset, so a caller's platform or backend choice wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication application(argc, argv);
    vek::net::ConnectionManagers managers;
    initTestApplication();
    // The sign-in page under the stack waits on scaled timers; the documents page has none.
    durations::setScale(0.1);
    TempHome home;
    ServerFixture fx;
    fx.signIn(1);
    Job job;
    // If job 1 is not listed, job stays default-constructed.
    for (const Job &listed : await(JobsApi().fetchJobs(true))) {
        if (listed.id == 1)
            job = listed;
    }
    const Figures small = measure(fx, job, 20);
    // fillFolder replaces the listing, so the 2,000-document run does not see the 20 earlier ones.
    const Figures large = measure(fx, job, 2000);
    std::printf("open to first frame: 20 documents %.1f ms, 2000 documents %.1f ms (%.2fx)\n", small.openMs,
                large.openMs, small.openMs > 0 ? large.openMs / small.openMs : 0.0);
    // Per-screen time is 0 when no scrolling was needed.
    std::printf("scroll to the end: 2000 documents %.1f ms over %d screens, %.2f ms per screen "
                "(20 documents: %d screens, %.1f ms)\n",
                large.scrollMs, large.screens, large.screens ? large.scrollMs / large.screens : 0.0, small.screens,
                small.scrollMs);
    return 0;
}

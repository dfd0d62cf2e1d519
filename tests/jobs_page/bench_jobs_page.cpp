// The job list with 5,000 jobs side by side with 50, in one run: the time from the server's answer
// to the first frame that shows the list, and the frame times while the list scrolls. Each figure
// is the median of several rounds, the two sizes taking turns.

#include "JobsScreenState.h"
#include "Navigator.h"
#include "PageHarness.h"
#include "TestSupport.h"

#include "config/Durations.h"
#include "services/auth/AuthSession.h"

#include <QDate>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vek;
using namespace vek::test;

namespace {

// The figures of one round of measure(): times in milliseconds, within60Hz a share from 0 to 1,
// all zero until measure() fills them.
struct Figures
{
    // From the moment the server records the first GET /jobs request to the first swapped frame in
    // which the page's state reports "list", both read from one QElapsedTimer.
    double firstFrameMs = 0;
    double medianFrameMs = 0;
    double p95FrameMs = 0;
    double maxFrameMs = 0;
    double within60Hz = 0; // share of frames done in 16.7 ms
};

// Builds the body of a GET /jobs answer as compact JSON: count jobs with ids 1 to count, all dated
// in the current year so the list's year rule keeps every one and measure() can demand exactly
// count cards.
QByteArray jobsAnswer(int count)
{
    const int year = QDate::currentDate().year();
    Json rows = Json::array();
    for (int i = 0; i < count; ++i) {
        // The month runs 1 to 12 and the day 1 to 28, so every date exists in any month: i = 13
        // gives month 2, day 14.
        const int month = 1 + i % 12;
        const int day = 1 + i % 28;
        const QString date = QStringLiteral("%1-%2-%3").arg(year).arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
        // The customer cycles through 97 names and every ninth job (i = 0, 9, 18, ...) is invited,
        // so the cards are not all alike.
        rows.push_back(Json{{"id", i + 1}, {"title", json::toStd(QStringLiteral("Oppdrag %1 – nettstasjon").arg(i + 1))},
                            {"customer", json::toStd(QStringLiteral("Kunde %1 AS").arg(i % 97))},
                            {"project_number", json::toStd(QStringLiteral("P-%1").arg(10000 + i))},
                            {"location", "Bergen"}, {"scheduled_date", json::toStd(date)},
                            {"created_by_name", "Ola Nordmann"}, {"lbu", "LBU1"}, {"product_group", "Elektro"},
                            {"year", json::toStd(QString::number(year))},
                            {"last_modified_at", json::toStd(date + QStringLiteral("T08:00:00.000"))},
                            {"is_shared", false}, {"is_invited", i % 9 == 0}, {"is_archived", false},
                            {"can_edit", true}, {"can_delete", true}, {"can_share", true}, {"can_archive", true}});
    }
    return json::compact(rows);
}

// Takes the values by copy, so sorting leaves the caller's vector alone; an even count gives the
// upper of the two middle values (four values give index 2), and an empty vector gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// One round for one list size, with a fresh fixture, server and harness, so no page or connection
// from an earlier round carries into the figures.
Figures measure(int count, const QByteArray &answer)
{
    Figures figures;
    ServerFixture fx;
    fx.signIn(1);
    // The body is built before the round, so the time measured does not include building it.
    fx.server.script("GET", QStringLiteral("/jobs"), StandinResponse::raw(answer, 200, "application/json"), -1);
    PageHarness harness;
    // A fixed window size, so both list sizes are drawn into the same area.
    harness.window()->resize(1200, 800);

    QElapsedTimer clock;
    clock.start();
    qint64 answeredAt = -1;
    // Only the first GET /jobs counts: answeredAt is set once, and later requests leave it alone.
    QObject::connect(&fx.server, &StandinServer::requestReceived, &fx.server, [&](const RecordedRequest &request) {
        if (answeredAt < 0 && request.method == "GET" && request.path() == QLatin1String("/jobs"))
            answeredAt = clock.nsecsElapsed();
    });
    // The first frame that shows the filled list (the page may still be sliding in: that is what
    // the user sees).
    qint64 shownAt = -1;
    JobsScreenState *state = nullptr;
    // The state is looked up lazily on each swap, since the page holding it exists only after the
    // navigation below; shownAt is taken once, at the first frame in "list".
    const QMetaObject::Connection watch = QObject::connect(harness.window(), &QQuickWindow::frameSwapped, harness.window(), [&] {
        if (!state) {
            QQuickItem *page = harness.currentPage();
            state = page ? page->findChild<JobsScreenState *>() : nullptr;
        }
        if (state && shownAt < 0 && state->listState() == QLatin1String("list"))
            shownAt = clock.nsecsElapsed();
    });
    harness.navigator()->replaceNamed(QStringLiteral("/jobs"));
    // qFatal ends the whole run, so a list that never shows cannot yield a figure built on shownAt
    // = -1.
    if (!QTest::qWaitFor([&] { return shownAt >= 0; }, 60000))
        qFatal("the list was not shown");
    // The watch captures locals by reference, so it is cut before the scrolling begins.
    QObject::disconnect(watch);
    if (!harness.waitForPage(QStringLiteral("JobsScreen"), 20000))
        qFatal("the job list did not settle");
    // Checks that every generated job became a card, so the two sizes really differ by a factor of
    // 100.
    if (state->jobs()->count() != count)
        qFatal("expected %d cards, got %d", count, state->jobs()->count());
    // Nanoseconds to milliseconds: 12 500 000 ns become 12.5 ms.
    figures.firstFrameMs = double(shownAt - answeredAt) / 1e6;

    // Scrolling: a fixed step every frame, through many cards.
    QQuickItem *list = harness.find(QStringLiteral("jobList"));
    std::vector<double> frames;
    qint64 last = -1;
    // Each swap records the gap since the previous one, moves the list 37 px down and asks for
    // another frame, so frames follow without pause; the first swap only sets last.
    const QMetaObject::Connection swapped = QObject::connect(harness.window(), &QQuickWindow::frameSwapped, harness.window(), [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0)
            frames.push_back(double(now - last) / 1e6);
        last = now;
        list->setProperty("contentY", list->property("contentY").toReal() + 37);
        harness.window()->update();
    });
    // This first update starts the chain that the lambda keeps going.
    harness.window()->update();
    QTest::qWaitFor([&] { return frames.size() >= 240; }, 60000);
    // Cut before the return, so no later swap touches frames, last or list.
    QObject::disconnect(swapped);
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    figures.medianFrameMs = median(frames);
    // The 95th percentile is the element at floor((n - 1) * 0.95): for 240 gaps, 239 * 0.95 =
    // 227.05, so index 227.
    figures.p95FrameMs = sorted.empty() ? 0 : sorted[size_t(double(sorted.size() - 1) * 0.95)];
    figures.maxFrameMs = sorted.empty() ? 0 : sorted.back();
    // The share of gaps at or under 1000/60 = 16.67 ms: 228 such gaps out of 240 give 0.95.
    figures.within60Hz = sorted.empty() ? 0
                                        : double(std::count_if(sorted.begin(), sorted.end(), [](double ms) { return ms <= 1000.0 / 60; }))
                                              / double(sorted.size());
    return figures;
}

} // namespace

class JobsPageBench : public QObject
{
    Q_OBJECT
private slots:
    void fiftyAgainstFiveThousand()
    {
        // Real time-outs: a large answer must not be cut short.
        durations::setScale(1.0);
        const QByteArray small = jobsAnswer(50);
        const QByteArray large = jobsAnswer(5000);
        std::vector<Figures> smallRuns, largeRuns;
        // Five rounds, each measuring 50 and then 5,000 jobs, so a slow spell of the machine
        // affects both sizes, not one.
        for (int round = 0; round < 5; ++round) {
            smallRuns.push_back(measure(50, small));
            largeRuns.push_back(measure(5000, large));
        }
        // The median over the rounds of one Figures field, picked through a pointer to member.
        const auto med = [](const std::vector<Figures> &runs, double Figures::*field) {
            std::vector<double> values;
            for (const Figures &f : runs)
                values.push_back(f.*field);
            return median(values);
        };
        std::printf("\nJob list, median of %zu rounds       50 jobs   5000 jobs   ratio\n", smallRuns.size());
        // The labels are padded to one width so the numbers line up under the header.
        const std::pair<const char *, double Figures::*> rows[] = {
            {"answer to first frame (ms)  ", &Figures::firstFrameMs},
            {"scroll frame, median (ms)   ", &Figures::medianFrameMs},
            {"scroll frame, 95th pct (ms) ", &Figures::p95FrameMs},
            {"scroll frame, max (ms)      ", &Figures::maxFrameMs},
            {"frames within 16.7 ms       ", &Figures::within60Hz},
        };
        for (const auto &[label, field] : rows) {
            const double a = med(smallRuns, field);
            const double b = med(largeRuns, field);
            // The ratio is large over small; a small figure of 0 prints 0 instead of dividing by
            // zero.
            std::printf("%s %10.2f %11.2f %7.2f\n", label, a, b, a > 0 ? b / a : 0.0);
        }
        // Flushed so the table is written before the test framework's own lines.
        std::fflush(stdout);
        // Back to the scale the other tests run at.
        durations::setScale(0.01);
    }
};

VEK_TEST_MAIN(JobsPageBench)
#include "bench_jobs_page.moc"

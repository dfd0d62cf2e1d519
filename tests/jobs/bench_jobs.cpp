// Decoding and ordering a job list of 5,000 rows, side by side with nlohmann's raw parse of the same
// bytes. Each figure is the median of several runs.

#include "json/Json.h"
#include "models/Job.h"
#include "services/jobs/JobsApi.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>

using namespace vek;

namespace {

QByteArray makeList(int count)
{
    std::mt19937 random(42);
    std::uniform_int_distribution<int> day(1, 28), month(1, 12), year(2019, 2025), hour(0, 23), kind(0, 9);
    Json rows = Json::array();
    for (int i = 0; i < count; ++i) {
        const int y = year(random), m = month(random), d = day(random), h = hour(random);
        char iso[32], dotted[32], date[16];
        std::snprintf(iso, sizeof iso, "%04d-%02d-%02dT%02d:15:30.123456", y, m, d, h);
        std::snprintf(dotted, sizeof dotted, "%02d.%02d.%04d %02d:15", d, m, y, h);
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", y, m, d);
        const int k = kind(random);
        // Most rows carry an ISO time, some the dotted form, some only a scheduled date, a few nothing.
        const std::string modified = k < 6 ? iso : k < 8 ? dotted : "";
        rows.push_back(Json{{"id", i + 1}, {"title", "Jobb nr. " + std::to_string(count - i)},
                            {"customer", "Kunde " + std::to_string(i % 97)}, {"project_number", "P-" + std::to_string(10000 + i)},
                            {"location", "Bergen"}, {"scheduled_date", k == 9 ? "" : date},
                            {"created_by_name", "Ola Nordmann"}, {"lbu", "LBU1"}, {"product_group", "Elektro"},
                            {"year", std::to_string(y)}, {"last_modified_at", modified}, {"is_shared", i % 5 == 0},
                            {"is_invited", false}, {"is_archived", false}, {"can_edit", true}, {"can_delete", true},
                            {"can_share", true}, {"can_archive", true}});
    }
    return json::compact(rows);
}

double medianMs(int runs, const std::function<void()> &body)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        body();
        times << clock.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int count = 5000;
    const int runs = 15;
    const QByteArray bytes = makeList(count);

    std::size_t sink = 0;
    const double parseMs = medianMs(runs, [&] { sink += json::parse(bytes).size(); });
    const double decodeMs = medianMs(runs, [&] { sink += JobsApi::readJobRows(json::parse(bytes)).size(); });
    const double decodeSortMs = medianMs(runs, [&] {
        QList<Job> jobs = JobsApi::readJobRows(json::parse(bytes));
        JobsApi::sortByLastModifiedDesc(jobs);
        sink += jobs.size();
    });
    const Json parsed = json::parse(bytes);
    const QList<Job> decoded = JobsApi::readJobRows(parsed);
    const double sortMs = medianMs(runs, [&] {
        QList<Job> jobs = decoded;
        JobsApi::sortByLastModifiedDesc(jobs);
        sink += jobs.size();
    });

    std::printf("job list of %d rows, %.1f KiB, median of %d runs\n", count, bytes.size() / 1024.0, runs);
    std::printf("  nlohmann parse only:        %8.2f ms (1.00x)\n", parseMs);
    std::printf("  parse + Job::fromJson:      %8.2f ms (%.2fx)\n", decodeMs, decodeMs / parseMs);
    std::printf("  parse + decode + sort:      %8.2f ms (%.2fx)\n", decodeSortMs, decodeSortMs / parseMs);
    std::printf("  sort of decoded jobs only:  %8.2f ms\n", sortMs);
    return sink == 0 ? 1 : 0;
}

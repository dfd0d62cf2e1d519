// Decoding and ordering a job list of 5,000 rows, side by side with nlohmann's raw parse of the same
// bytes, in five rounds of several runs each, the two run in turns; the goal holds when every round
// is within it. The
// jobs are read straight from the text, as the app reads the list; the parsed-tree figure is there
// for comparison.

#include "BenchStats.h"
#include "json/Json.h"
#include "models/Job.h"
#include "models/ListReaders.h"
#include "services/jobs/JobsApi.h"
#include "services/net/HttpExchange.h"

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    vek::net::ConnectionManagers managers;
    const int count = 5000;
    const int runs = 15;
    const QByteArray bytes = makeList(count);

    std::size_t sink = 0;
    const int rounds = 5;
    test::Samples parseMs, treeMs, decodeMs, decodeSortMs, sortMs, decodeRatio, decodeSortRatio;
    const Json parsed = json::parse(bytes);
    const QList<Job> decoded = JobsApi::readJobRows(parsed);
    for (int round = 0; round < rounds; ++round) {
        treeMs.add(test::medianMs(runs, [&] { sink += JobsApi::readJobRows(json::parse(bytes)).size(); }));
        const auto parseRaw = [&] { sink += json::parse(bytes).size(); };
        const auto [parse, decode] = test::medianPairMs(runs, parseRaw, [&] { sink += readJobList(bytes)->jobs.size(); });
        const auto [parse2, decodeSort] = test::medianPairMs(runs, parseRaw, [&] {
            QList<Job> jobs = readJobList(bytes)->jobs;
            JobsApi::sortByLastModifiedDesc(jobs);
            sink += jobs.size();
        });
        sortMs.add(test::medianMs(runs, [&] {
            QList<Job> jobs = decoded;
            JobsApi::sortByLastModifiedDesc(jobs);
            sink += jobs.size();
        }));
        parseMs.add(parse);
        decodeMs.add(decode);
        decodeSortMs.add(decodeSort);
        decodeRatio.add(decode / parse);
        decodeSortRatio.add(decodeSort / parse2);
    }

    std::printf("job list of %d rows, %.1f KiB, %d rounds of %d runs each (thread CPU time)\n", count, bytes.size() / 1024.0, rounds, runs);
    test::printSamples("nlohmann parse only:", parseMs, "ms");
    test::printSamples("parsed tree + Job::fromJson:", treeMs, "ms");
    test::printSamples("jobs read from the text:", decodeMs, "ms");
    test::printSamples("read from the text + sort:", decodeSortMs, "ms");
    test::printSamples("sort of decoded jobs only:", sortMs, "ms");
    test::printRoundsGoal("read / parse:", decodeRatio, 1.3);
    test::printRoundsGoal("read + sort / parse:", decodeSortRatio, 1.3);
    return sink == 0 ? 1 : 0;
}

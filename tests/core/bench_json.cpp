// Reading JSON answers of shapes built to be slow, as the REST client reads them (ApiClient::decode:
// the character check and json::parse into an ordered document), side by side with nlohmann's raw
// parse of the same text into its unordered document, in rounds of runs made in turns. Goal: each
// read within 1.5x the raw parse in every round. The peak memory of one read of each is printed.

#include "AnswerTexts.h"
#include "BenchStats.h"
#include "ProcessMemory.h"

#include "json/Json.h"
#include "services/net/ApiClient.h"
#include "services/net/HttpExchange.h"

#include <QCoreApplication>

#include <cstdio>
#include <functional>

using namespace vek;

namespace {

constexpr int kRounds = 5;
constexpr qsizetype kAnswerCap = 32 * 1024 * 1024; // the largest JSON answer the client takes

// An object of keys "k0", "k1", ... with small numbers, until it is `bytes` long.
QByteArray manyKeys(qsizetype bytes)
{
    QByteArray text = "{";
    text.reserve(bytes + 32);
    for (int i = 0; text.size() < bytes - 24; ++i)
        text += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":" + QByteArray::number(i % 10);
    return text + "}";
}

qint64 peakKb(const std::function<void()> &read)
{
    test::resetPeakMemory();
    const qint64 before = test::statusKb("VmRSS:");
    read();
    return test::statusKb("VmHWM:") - before;
}

void report(const char *what, const QByteArray &text, int runs)
{
    std::size_t sink = 0;
    const auto raw = [&] { sink += nlohmann::json::parse(text.constBegin(), text.constEnd()).size(); };
    const auto read = [&] { sink += ApiClient::decode({200, "application/json", text})->size(); };
    test::Samples rawMs, readMs, ratios;
    for (int round = 0; round < kRounds; ++round) {
        const auto [r, d] = test::medianPairMs(runs, raw, read);
        rawMs.add(r);
        readMs.add(d);
        ratios.add(d / r);
    }
    const qint64 rawKb = peakKb(raw);
    const qint64 readKb = peakKb(read);
    std::printf("%s, %.1f MiB [%zu]\n", what, double(text.size()) / (1024.0 * 1024.0), sink);
    test::printSamples("raw nlohmann::json parse:", rawMs, "ms");
    test::printSamples("client read (ordered):", readMs, "ms");
    std::printf("  peak memory: raw parse %lld KiB, client read %lld KiB\n", static_cast<long long>(rawKb),
                static_cast<long long>(readKb));
    test::printRoundsGoal("read / raw parse:", ratios, 1.5);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    vek::net::ConnectionManagers managers;
    std::printf("JSON answers read by the client beside a raw parse, %d rounds (thread CPU time)\n", kRounds);
    report("object of 100,000 keys", manyKeys(1'000'000), 9);
    report("list of 400,000 empty objects", test::emptyObjectsText(400'000), 9);
    report("object of keys, at the answer cap", manyKeys(kAnswerCap), 3);
    report("list of empty objects, at the value bound", test::emptyObjectsText(json::kMaxValues), 3);
    return 0;
}

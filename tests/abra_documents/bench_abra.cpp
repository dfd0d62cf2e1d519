// Decoding a 2,000-ABRA catalogue: the raw JSON parse of the bytes next to the model readers (with
// the text repair) reading the same text, for the library list and for full details with rows.

#include "BenchStats.h"
#include "ProcessMemory.h"
#include "json/Json.h"
#include "models/Abra.h"
#include "models/ListReaders.h"
#include "services/net/ApiClient.h"
#include "services/net/HttpExchange.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vek;

namespace {

constexpr int kAbras = 2000;
constexpr int kItemsPerAbra = 12;
constexpr int kRuns = 15;
constexpr int kRounds = 5;

// A third of the texts carry broken encodings, as the older imports do.
std::string text(const char *sound, const char *broken, int i)
{
    return i % 3 == 0 ? std::string(broken) : std::string(sound);
}

Json catalogue(bool withItems)
{
    Json list = Json::array();
    for (int i = 1; i <= kAbras; ++i) {
        Json abra{{"id", i},
                  {"title", text("Arbeid i høyden ", "Arbeid i h\u00C3\u00B8yden ", i) + std::to_string(i)},
                  {"activity", text("Montasje av stillas", "Montasje\u00C2\u00A0av stillas", i)},
                  {"version", i % 2 ? Json(std::to_string(i % 7)) : Json(i % 7)},
                  {"source_file", "ABRA_" + std::to_string(i) + ".xlsx"},
                  {"row_count", kItemsPerAbra},
                  {"lbu", "LBU1;LBU2"},
                  {"lpg", "Elektro, VVS"},
                  {"phase", text("Utførelse", "Utf\u00C3\u0192\u00C2\u00B8relse", i)}};
        if (withItems) {
            Json items = Json::array();
            for (int r = 0; r < kItemsPerAbra; ++r) {
                items.push_back(Json{{"id", i * 100 + r},
                                     {"parent_id", i},
                                     {"row_index", r},
                                     {"step", text("Forberedelse", "Forberedelse \u00C3\u00A2\u00E2\u201A\u00AC\u201C start", r)},
                                     {"task", "Sjekke utstyr og sikring"},
                                     {"hazard", text("Fall fra høyde", "Fall fra h?yde med verkt?y", r)},
                                     {"initial_risk_level", r % 2 ? "HØY" : " medium "},
                                     {"mitigation", "Bruk sele, forankring og sperring av området"},
                                     {"residual_risk_level", r % 3 ? "lav" : "Moderat"}});
            }
            abra["items"] = std::move(items);
        }
        list.push_back(std::move(abra));
    }
    return list;
}

// Five rounds, each the median of kRuns raw parses and kRuns decodes run in turns; the ratio of
// each round. The
// library list is one text; details come one per answer, so each detail is a text of its own.
void report(const char *what, const QList<QByteArray> &texts, bool withItems)
{
    std::size_t sink = 0;
    double kib = 0;
    for (const QByteArray &bytes : texts)
        kib += double(bytes.size()) / 1024.0;
    const auto parse = [&] {
        for (const QByteArray &bytes : texts)
            sink += json::parse(bytes).size();
    };
    const auto decode = [&] {
        for (const QByteArray &bytes : texts) {
            if (withItems)
                sink += std::size_t(readAbraDetail(bytes)->items.size());
            else
                sink += std::size_t(readAbraList(bytes)->size());
        }
    };
    const auto decodeTree = [&] {
        for (const QByteArray &bytes : texts) {
            const Json value = json::parse(bytes);
            if (withItems) {
                sink += std::size_t(AbraDetail::fromJson(value).items.size());
            } else {
                QList<AbraSummary> list;
                list.reserve(qsizetype(value.size()));
                for (const Json &row : value)
                    list.append(AbraSummary::fromJson(row));
                sink += std::size_t(list.size());
            }
        }
    };
    test::Samples raw, tree, decoded, ratios;
    for (int round = 0; round < kRounds; ++round) {
        tree.add(test::medianMs(kRuns, decodeTree));
        const auto [r, d] = test::medianPairMs(kRuns, parse, decode);
        raw.add(r);
        decoded.add(d);
        ratios.add(d / r);
    }
    std::printf("%s, %lld text(s), %.1f KiB [%zu]\n", what, static_cast<long long>(texts.size()), kib, sink);
    test::printSamples("raw parse:", raw, "ms");
    test::printSamples("parsed tree + models:", tree, "ms");
    test::printSamples("models read from the text:", decoded, "ms");
    test::printRoundsGoal("read / raw parse:", ratios, 1.3);
}

// A detail answer of 2,000,000 empty items (6 MB), read both ways as the client reads it: each
// fails at the first item ("id" is required); the peak memory and time each takes to get there.
void manyEmptyItems()
{
    QByteArray text = "{\"id\":4,\"items\":[{}";
    text.reserve(6'000'032);
    for (int i = 1; i < 2'000'000; ++i)
        text += ",{}";
    text += "]}";
    const auto measure = [](const char *label, const std::function<void()> &read) {
        test::resetPeakMemory();
        const qint64 before = test::statusKb("VmRSS:");
        QElapsedTimer clock;
        clock.start();
        try {
            read();
        } catch (const JsonTypeError &) {
        }
        std::printf("  %-34s %9lld KiB peak, %lld ms\n", label, static_cast<long long>(test::statusKb("VmHWM:") - before),
                    static_cast<long long>(clock.elapsed()));
    };
    std::printf("detail of 2,000,000 empty items, %.1f MiB\n", double(text.size()) / (1024.0 * 1024.0));
    measure("parsed tree + models:", [&] { AbraDetail::fromJson(ApiClient::decode({200, "application/json", text}).value()); });
    measure("models read from the text:", [&] { ApiClient::readAnswer(text, readAbraDetail); });
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    vek::net::ConnectionManagers managers;
    std::printf("ABRA catalogue decoding, %d ABRAs, %d rounds of %d runs each (thread CPU time)\n", kAbras, kRounds, kRuns);
    report("list (summaries)", {json::compact(catalogue(false))}, false);
    QList<QByteArray> details;
    for (const Json &detail : catalogue(true))
        details.append(json::compact(detail));
    report("details (12 rows each)", details, true);
    manyEmptyItems();
    return 0;
}

#pragma once

// Figures of the benchmarks: several rounds per figure, printed as median and spread, and the
// ratio of a median to its baseline's checked against a goal. A loaded machine shows as spread.

#include <QList>

#include <algorithm>
#include <cstdio>
#include <utility>

#include <time.h>

namespace vek::test {

struct Samples
{
    QList<double> values;

    void add(double value) { values << value; }
    double median() const
    {
        if (values.isEmpty())
            return 0;
        QList<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const qsizetype n = sorted.size();
        return n % 2 ? sorted.at(n / 2) : (sorted.at(n / 2 - 1) + sorted.at(n / 2)) / 2;
    }
    double min() const { return values.isEmpty() ? 0 : *std::min_element(values.begin(), values.end()); }
    double max() const { return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

// "  label:   median unit (min-max, n rounds)".
inline void printSamples(const char *label, const Samples &samples, const char *unit)
{
    std::printf("  %-34s %9.2f %s  (%.2f-%.2f, %lld rounds)\n", label, samples.median(), unit, samples.min(),
                samples.max(), static_cast<long long>(samples.values.size()));
}

// Prints the ratio of the two medians and whether it is within the goal; returns whether it is.
inline bool printGoal(const char *what, const Samples &program, const Samples &baseline, double goal)
{
    const double ratio = baseline.median() > 0 ? program.median() / baseline.median() : 0;
    const bool met = ratio > 0 && ratio <= goal;
    std::printf("  goal %-29s x%.2f of the baseline (goal x%.2f): %s\n", what, ratio, goal, met ? "met" : "NOT met");
    std::fflush(stdout);
    return met;
}

// Median CPU time of the calling thread, in milliseconds, over runs of body. CPU time rather
// than wall time: work on one thread then counts the same on a machine busy with other work.
template<typename Body>
double medianMs(int runs, Body &&body)
{
    const auto cpuMs = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    };
    Samples times;
    for (int i = 0; i < runs; ++i) {
        const double start = cpuMs();
        body();
        times.add(cpuMs() - start);
    }
    return times.median();
}

// Median CPU times, in milliseconds, of a baseline and a program run in turns, runs times each:
// in turns, both meet the same moments of a busy machine.
template<typename Baseline, typename Program>
std::pair<double, double> medianPairMs(int runs, Baseline &&baseline, Program &&program)
{
    Samples first, second;
    for (int i = 0; i < runs; ++i) {
        first.add(medianMs(1, baseline));
        second.add(medianMs(1, program));
    }
    return {first.median(), second.median()};
}

// Ratios of a program to its baseline measured in separate rounds: each round's ratio, their
// median, and whether every round is within the goal; returns whether it is.
inline bool printRoundsGoal(const char *what, const Samples &ratios, double goal)
{
    std::printf("  %-34s", what);
    bool met = !ratios.values.isEmpty();
    for (double ratio : ratios.values) {
        std::printf(" x%.2f", ratio);
        met = met && ratio <= goal;
    }
    std::printf("  median x%.2f; goal x%.2f in every round: %s\n", ratios.median(), goal, met ? "met" : "NOT met");
    std::fflush(stdout);
    return met;
}

} // namespace vek::test

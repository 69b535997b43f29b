// Timing for the benchmarks: phases run in turn, round after round, and
// each figure taken as the ratio of two phases of the same round, so that a
// change in the machine's load touches both sides of a ratio alike.  The
// median of the ratios is the figure; the minimum is shown beside it.
#ifndef KOVA_BENCH_PAIRED_ROUNDS_H
#define KOVA_BENCH_PAIRED_ROUNDS_H

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

struct PairedRatio {
    double median = 0;
    double min = 0;
};

// Seconds of each phase in each round ([phase][round]), the phases taken
// forward in even rounds and backward in odd ones; empty when a phase
// failed.
inline std::vector<std::vector<double>> time_rounds(const std::vector<std::function<bool()>>& phases, int rounds) {
    std::vector<std::vector<double>> seconds(phases.size());
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < phases.size(); ++i) {
            size_t p = round % 2 == 0 ? i : phases.size() - 1 - i;
            auto start = std::chrono::steady_clock::now();
            if (!phases[p]()) return {};
            seconds[p].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }
    return seconds;
}

// The same for phases that time themselves, leaving their preparation out:
// each returns its seconds, negative when it failed.
inline std::vector<std::vector<double>> measured_rounds(const std::vector<std::function<double()>>& phases,
                                                        int rounds) {
    std::vector<std::vector<double>> seconds(phases.size());
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < phases.size(); ++i) {
            size_t p = round % 2 == 0 ? i : phases.size() - 1 - i;
            double s = phases[p]();
            if (s < 0) return {};
            seconds[p].push_back(s);
        }
    }
    return seconds;
}

inline double median_of(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The ratios a[i] / b[i] of the rounds.
inline PairedRatio paired_ratio(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (b[i] > 0) ratios.push_back(a[i] / b[i]);
    PairedRatio r;
    if (ratios.empty()) return r;
    r.median = median_of(ratios);
    r.min = *std::min_element(ratios.begin(), ratios.end());
    return r;
}

// One line: the phase, the medians of its time and the reference's, the
// paired ratio, and whether it meets the target ("ABOVE" when it misses).
inline bool report_ratio(const char* phase, const std::vector<double>& ours, const std::vector<double>& reference,
                         const char* referenceName, double target) {
    PairedRatio r = paired_ratio(ours, reference);
    bool met = r.median <= target;
    std::printf("  %-28s %9.2f ms   %s %8.2f ms   ratio %5.2f (min %5.2f)  %s %.1fx\n", phase, median_of(ours) * 1e3,
                referenceName, median_of(reference) * 1e3, r.median, r.min, met ? "within" : "ABOVE", target);
    return met;
}

// The machine's load as the figures were taken (the 1, 5 and 15 minute
// averages), for reading them: ratios hold up under load better than times.
inline void print_load() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    if (in >> one >> five >> fifteen)
        std::printf("load average %s %s %s\n", one.c_str(), five.c_str(), fifteen.c_str());
}

#endif

// Small helpers shared by the benchmarks: clocks, page-fault counts, medians.
#pragma once

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace bench {

inline double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// CPU time of the whole process (all threads, GL driver threads included) so far.
inline double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Minor page faults of the whole process (all threads) so far.
inline long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    const size_t mid = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(mid), values.end());
    double upper = values[mid];
    if (values.size() % 2 == 1) return upper;
    const double lower = *std::max_element(values.begin(), values.begin() + static_cast<long>(mid));
    return (lower + upper) / 2;
}

// The ratio of two series measured side by side (a[i] and b[i] in the same
// iteration, one right after the other): the median of the per-iteration
// ratios, so a change of load during the run cancels out of each pair.
inline double pairedRatio(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (b[i] > 0) ratios.push_back(a[i] / b[i]);
    return median(ratios);
}

// Whether any benchmark of this run failed; main() turns it into the exit
// status, so a smoke run in CTest fails when a benchmark could not measure.
inline bool& anyFailed() {
    static bool failed = false;
    return failed;
}

inline void fail(benchmark::State& state, const char* why) {
    anyFailed() = true;
    state.SkipWithError(why);
}

}  // namespace bench

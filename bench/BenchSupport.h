// Small helpers shared by the benchmarks: clocks, page-fault counts, medians.
#pragma once

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sys/resource.h>
#include <vector>

namespace bench {

inline double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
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

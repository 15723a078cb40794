// For the start-up benchmark's two child programs: reports that the first
// frame is finished by writing one byte to file descriptor 3 (the parent's
// pipe), then ends the process at once.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

// With ARMATON_BENCH_PHASES set, prints a named moment of the start-up on
// standard error: milliseconds on the monotonic clock, comparable with the
// parent's start time, and the minor page faults so far (for finding where
// start-up time goes).
inline void markPhase(const char* name) {
    if (!std::getenv("ARMATON_BENCH_PHASES")) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr, "phase %s %.3f %ld\n", name, now.tv_sec * 1e3 + now.tv_nsec / 1e6, usage.ru_minflt);
}

[[noreturn]] inline void reportFirstFrameAndExit() {
    markPhase("first-frame");
    const char done = 'F';
    (void)!write(3, &done, 1);
    _exit(0);
}

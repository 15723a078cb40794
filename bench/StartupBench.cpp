// Start-up benchmark: time from starting a process to the end of its first
// frame, for the viewer's start-up (bench_first_frame) and for a minimal FLTK
// GL program (bench_minimal_gl), taking turns. The counters give both medians
// and their ratio. Needs an X display (Xvfb) and bear.bmp/fish.bmp in the
// working directory. The two programs sit beside this one.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string programDir;

constexpr int ReportTimeoutMs = 20000;

// Starts `program`, waits for its one-byte report on fd 3 and returns the
// milliseconds since the start, or a negative number on failure; `faults`
// gets the child's minor page faults.
double timeToFirstFrame(const std::string& program, long& faults) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    const double t0 = bench::nowMs();
    if (std::getenv("ARMATON_BENCH_PHASES")) std::fprintf(stderr, "phase start %.3f %s\n", t0, program.c_str());
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 3);  // dup2 clears close-on-exec on the copy
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    double ms = -1;
    if (pid > 0) {
        pollfd p{fds[0], POLLIN, 0};
        char byte = 0;
        if (poll(&p, 1, ReportTimeoutMs) == 1 && read(fds[0], &byte, 1) == 1) ms = bench::nowMs() - t0;
        if (ms < 0) kill(pid, SIGKILL);
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        faults = usage.ru_minflt;
    }
    close(fds[0]);
    return ms;
}

void BM_Startup(benchmark::State& state) {
    const std::string viewer = programDir + "/bench_first_frame";
    const std::string minimal = programDir + "/bench_minimal_gl";
    std::vector<double> ours, floor, ourFaults, floorFaults;
    bool failed = false;
    int turn = 0;
    for (auto _ : state) {
        double oursMs = 0;
        for (int i = 0; i < 2; ++i) {
            const bool viewerTurn = (i + turn) % 2 == 0;
            long faults = 0;
            const double ms = timeToFirstFrame(viewerTurn ? viewer : minimal, faults);
            failed |= ms < 0;
            (viewerTurn ? ours : floor).push_back(ms);
            (viewerTurn ? ourFaults : floorFaults).push_back(static_cast<double>(faults));
            if (viewerTurn) oursMs = ms;
        }
        state.SetIterationTime(oursMs / 1000.0);
        turn ^= 1;
    }
    if (failed) {
        bench::fail(state, "a program did not report its first frame (no display?)");
        return;
    }
    const double o = bench::median(ours), f = bench::median(floor);
    state.counters["viewer_ms"] = o;
    state.counters["minimal_gl_ms"] = f;
    state.counters["ratio"] = bench::pairedRatio(ours, floor);
    state.counters["viewer_faults"] = bench::median(ourFaults);
    state.counters["minimal_gl_faults"] = bench::median(floorFaults);
}

}  // namespace

BENCHMARK(BM_Startup)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = '\0';
        programDir = self;
        programDir.erase(programDir.rfind('/'));
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return bench::anyFailed() ? 1 : 0;
}

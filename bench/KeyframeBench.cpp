// Keyed animation benchmarks: what scrubbing and playing cost (the pose at a
// frame of a 1,000-key animation, beside the floor of copying one Pose), and
// opening and saving animation files of 1,000 and 10,000 keys (beside the
// floor of reading and writing the same bytes, and per key in wall and in
// CPU time, to show the cost grows linearly with the keys). Files go to
// /dev/shm.
//
//   bench_keyframes [benchmark options]
#include "BenchSupport.h"

#include "app/AnimationFile.h"
#include "image/AtomicFile.h"
#include "model/KeyedAnimation.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>
#include <string>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace {

constexpr int KeySpacing = 10;  // frames between keys

// `keys` keys of random poses within wide ranges, every tenth frame, the
// camera keyed, the interpolations in turn smooth, linear, smooth, step.
KeyedAnimation makeAnimation(int keys) {
    std::mt19937_64 random(1234);
    std::uniform_real_distribution<double> value(-100, 100);
    std::uniform_real_distribution<float> angle(0, 6.2f);
    const Interpolation kinds[] = {Interpolation::Smooth, Interpolation::Linear, Interpolation::Smooth,
                                   Interpolation::Step};
    KeyedAnimation animation;
    animation.setCameraKeyed(true);
    for (int k = 0; k < keys; ++k) {
        Pose pose = Pose::initial();
        for (double& c : pose.controls) c = value(random);
        pose.camera.elevation = angle(random);
        pose.camera.azimuth = angle(random);
        animation.setKey(k * KeySpacing, pose, kinds[k % 4]);
    }
    return animation;
}

// The pose at frames between keys, as scrubbing and playing ask for them,
// beside copying a Pose; the two take turns in batches of 1,000.
void BM_PoseAtFrame(benchmark::State& state) {
    const int keys = static_cast<int>(state.range(0));
    const KeyedAnimation animation = makeAnimation(keys);
    const int frames = animation.lastFrame();
    const Pose unkeyed = Pose::initial();
    constexpr int Batch = 1000;
    std::vector<double> poseNs, copyNs;
    int frame = 1;
    for (auto _ : state) {
        double t0 = bench::nowMs();
        for (int i = 0; i < Batch; ++i) {
            frame = (frame + 37) % frames;  // all over the animation, rarely on a key
            Pose pose = animation.poseAt(frame, unkeyed);
            benchmark::DoNotOptimize(pose);
        }
        double t1 = bench::nowMs();
        for (int i = 0; i < Batch; ++i) {
            Pose copy = animation.keys()[static_cast<size_t>(i % keys)].pose;
            benchmark::DoNotOptimize(copy);
            benchmark::ClobberMemory();
        }
        double t2 = bench::nowMs();
        poseNs.push_back((t1 - t0) * 1e6 / Batch);
        copyNs.push_back((t2 - t1) * 1e6 / Batch);
        state.SetIterationTime((t2 - t0) / 1e3);
    }
    state.counters["keys"] = keys;
    state.counters["pose_us"] = bench::median(poseNs) / 1e3;
    state.counters["copy_ns"] = bench::median(copyNs);
    state.counters["vs_copy"] = bench::pairedRatio(poseNs, copyNs);
}

// CPU time of this thread so far, in ms: what the work itself took, which
// other work on a shared machine disturbs far less than wall time.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

std::string scratchFile(const char* name) {
    return "/dev/shm/armaton-bench-" + std::to_string(getpid()) + "-" + name;
}

// Opening and saving, each beside the same bytes read or written (the save
// through AtomicFile as ours is), taking turns.
void BM_AnimationFile(benchmark::State& state) {
    const int keys = static_cast<int>(state.range(0));
    const KeyedAnimation animation = makeAnimation(keys);
    const std::string path = scratchFile("walk.anim"), floorPath = scratchFile("bytes.anim");
    const std::string text = formatAnimation(animation);
    std::vector<double> save, write, open, read, saveCpu, openCpu;
    for (auto _ : state) {
        const double c0 = threadCpuMs();
        double t0 = bench::nowMs();
        if (!saveAnimationFile(animation, path).done()) return bench::fail(state, "couldn't save the animation");
        double t1 = bench::nowMs();
        const double c1 = threadCpuMs();
        if (!AtomicFile::writeWhole(floorPath.c_str(), text.data(), text.size()))
            return bench::fail(state, "couldn't write the bytes");
        const double c2 = threadCpuMs();
        double t2 = bench::nowMs();
        const AnimationRead opened = readAnimationFile(path);
        double t3 = bench::nowMs();
        const double c3 = threadCpuMs();
        if (!opened.ok || opened.animation.keyCount() != keys) return bench::fail(state, "couldn't open the animation");
        std::string bytes;
        if (FILE* in = std::fopen(floorPath.c_str(), "rb")) {
            char buffer[65536];
            size_t got;
            while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, got);
            std::fclose(in);
        }
        double t4 = bench::nowMs();
        if (bytes != text) return bench::fail(state, "couldn't read the bytes back");
        save.push_back(t1 - t0);
        write.push_back(t2 - t1);
        open.push_back(t3 - t2);
        read.push_back(t4 - t3);
        saveCpu.push_back(c1 - c0);
        openCpu.push_back(c3 - c2);
        state.SetIterationTime((t4 - t0) / 1e3);
    }
    unlink(path.c_str());
    unlink(floorPath.c_str());
    state.counters["keys"] = keys;
    state.counters["megabytes"] = text.size() / 1e6;
    state.counters["save_ms"] = bench::median(save);
    state.counters["open_ms"] = bench::median(open);
    state.counters["save_us_per_key"] = bench::median(save) * 1e3 / keys;
    state.counters["open_us_per_key"] = bench::median(open) * 1e3 / keys;
    state.counters["save_cpu_us_per_key"] = bench::median(saveCpu) * 1e3 / keys;
    state.counters["open_cpu_us_per_key"] = bench::median(openCpu) * 1e3 / keys;
    state.counters["save_vs_bytes"] = bench::pairedRatio(save, write);
    state.counters["open_vs_bytes"] = bench::pairedRatio(open, read);
}

BENCHMARK(BM_PoseAtFrame)->ArgName("keys")->Arg(10)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnimationFile)->ArgName("keys")->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return bench::anyFailed() ? 1 : 0;
}

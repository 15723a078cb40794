// glTF export benchmark: one whole animation cycle (1200 frames) exported by
// armaton-export as one glTF file holding the animation, beside the same
// frames written as ray files (--frames 0:1199 --ray), taking turns in the
// same run. The counters give both medians in seconds and their paired
// ratio; the goal is a ratio below 1. Needs an X display (Xvfb) and
// bear.bmp/fish.bmp in the working directory.
//
//   bench_gltf [--frames=N] [--rounds=R] [benchmark options]
//     N: frames exported (default 1200, a whole cycle); R: turns (default 3)
#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

int frames = 1200;
int rounds = 3;

// Runs armaton-export with `args` in `folder`; seconds taken, or -1 when it failed.
double runExport(const std::string& folder, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {ARMATON_EXPORT_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    const double t0 = bench::nowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return (bench::nowMs() - t0) / 1000.0;
}

bool copyTextures(const std::string& folder) {
    const std::string command = "cp bear.bmp fish.bmp '" + folder + "'";
    return std::system(command.c_str()) == 0;
}

void BM_GltfCycle(benchmark::State& state) {
    char pattern[] = "/tmp/armaton-bench-gltf-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made || !copyTextures(made)) {
        state.SkipWithError("couldn't make a scratch folder with the textures");
        return;
    }
    const std::string folder = made;
    const std::string range = "0:" + std::to_string(frames - 1);
    std::vector<double> gltf, ray;
    for (auto _ : state) {
        const double g = runExport(folder, {"--frames", range, "--gltf", "cycle.glb"});
        const double r = runExport(folder, {"--frames", range, "--ray", "cycle.ray"});
        if (g < 0 || r < 0) {
            state.SkipWithError("armaton-export failed");
            break;
        }
        gltf.push_back(g);
        ray.push_back(r);
        state.SetIterationTime(g + r);
        // Each turn starts from an empty folder: the ray files are not replaced in place.
        const std::string clean = "rm -f '" + folder + "'/cycle*";
        if (std::system(clean.c_str()) != 0) break;
    }
    const std::string remove = "rm -rf '" + folder + "'";
    if (std::system(remove.c_str()) != 0) state.SkipWithError("couldn't remove the scratch folder");
    state.counters["frames"] = frames;
    state.counters["gltf_s"] = bench::median(gltf);
    state.counters["ray_s"] = bench::median(ray);
    state.counters["ratio"] = bench::pairedRatio(gltf, ray);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--frames=", 9) == 0)
            frames = std::max(1, std::atoi(argv[i] + 9));
        else if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 9));
        else
            rest.push_back(argv[i]);
    }
    int count = static_cast<int>(rest.size());
    benchmark::RegisterBenchmark("BM_GltfCycle", BM_GltfCycle)
        ->Iterations(rounds)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

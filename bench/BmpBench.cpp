// BMP benchmark: readBMP and writeBMP against stb_image's stbi_load and
// stbi_write_bmp (a yardstick used here only) and against a plain fread /
// fwrite of the same bytes, at 256 x 256 (the texture size) and 4096 x 4096.
// The three contenders take turns within each iteration; the counters give
// their medians and, as ratios, the medians of the per-iteration ratios.
//
// Reads run twice: on reused memory (the tuned allocator hands the freed
// buffer back, so no page faults) and on fresh memory (free memory is given
// back to the kernel before every read, so each buffer page faults in again).
// Files live in /dev/shm when it is there: the disk's speed, and writeBMP's
// fsync on a disk, are not what is measured.
#include "BenchSupport.h"

#include "app/TuneAllocator.h"
#include "image/Bmp.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

std::string scratchDir;

void makeScratchDir() {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    std::string pattern = std::string(base) + "/armaton-bench-XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    if (mkdtemp(path.data())) scratchDir = path.data();
}

void removeScratchDir() {
    if (scratchDir.empty()) return;
    for (const char* name : {"256.bmp", "4096.bmp", "ours.bmp", "stb.bmp", "plain.bmp"})
        std::remove((scratchDir + "/" + name).c_str());
    rmdir(scratchDir.c_str());
}

// A picture with some variety in every channel, bottom row first.
std::vector<unsigned char> makePixels(int side) {
    std::vector<unsigned char> pixels(static_cast<size_t>(side) * side * 3);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>((i * 7 + i / 3001) & 0xFF);
    return pixels;
}

std::string testFile(int side) {
    const std::string path = scratchDir + "/" + std::to_string(side) + ".bmp";
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        const std::vector<unsigned char> pixels = makePixels(side);
        writeBMP(path.c_str(), side, side, pixels.data());
    }
    return path;
}

long long fileSize(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

// The plain floor: the file's bytes into a new buffer, nothing else.
bool freadWhole(const char* path, size_t size) {
    FILE* in = std::fopen(path, "rb");
    if (!in) return false;
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(size));
    const bool ok = buffer && std::fread(buffer, 1, size, in) == size;
    benchmark::DoNotOptimize(buffer);
    std::free(buffer);
    std::fclose(in);
    return ok;
}

bool fwriteWhole(const char* path, const std::vector<unsigned char>& bytes) {
    FILE* out = std::fopen(path, "wb");
    if (!out) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return (std::fclose(out) == 0) && written;
}

std::vector<unsigned char> readWhole(const std::string& path) {
    std::vector<unsigned char> bytes(static_cast<size_t>(fileSize(path)));
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in) {
        if (std::fread(bytes.data(), 1, bytes.size(), in) != bytes.size()) bytes.clear();
        std::fclose(in);
    }
    return bytes;
}

// Times one call; with `fresh`, free memory goes back to the kernel first.
template <class F>
double timed(bool fresh, long& faults, F&& f) {
    if (fresh) malloc_trim(0);
    const long f0 = bench::minorFaults();
    const double t0 = bench::nowMs();
    f();
    const double ms = bench::nowMs() - t0;
    faults += bench::minorFaults() - f0;
    return ms;
}

void BM_Read(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const bool fresh = state.range(1) != 0;
    const std::string path = testFile(side);
    const size_t size = static_cast<size_t>(fileSize(path));
    std::vector<double> ours, stb, plain;
    long ourFaults = 0, stbFaults = 0, plainFaults = 0;
    int turn = 0;
    bool failed = false;
    for (auto _ : state) {
        double oursMs = 0;
        for (int i = 0; i < 3; ++i) {
            switch ((i + turn) % 3) {
            case 0:
                ours.push_back(oursMs = timed(fresh, ourFaults, [&] {
                    int w = 0, h = 0;
                    unsigned char* pixels = readBMP(path.c_str(), w, h);
                    failed |= !pixels || w != side || h != side;
                    delete[] pixels;
                }));
                break;
            case 1:
                stb.push_back(timed(fresh, stbFaults, [&] {
                    int w = 0, h = 0, n = 0;
                    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
                    failed |= !pixels || w != side || h != side;
                    stbi_image_free(pixels);
                }));
                break;
            default:
                plain.push_back(timed(fresh, plainFaults, [&] { failed |= !freadWhole(path.c_str(), size); }));
            }
        }
        state.SetIterationTime(oursMs / 1000.0);
        turn = (turn + 1) % 3;
    }
    if (failed) {
        bench::fail(state, "a read failed");
        return;
    }
    const double n = static_cast<double>(ours.size());
    const double o = bench::median(ours), s = bench::median(stb), p = bench::median(plain);
    state.counters["readBMP_ms"] = o;
    state.counters["stbi_load_ms"] = s;
    state.counters["fread_ms"] = p;
    state.counters["vs_stbi"] = bench::pairedRatio(ours, stb);
    state.counters["vs_fread"] = bench::pairedRatio(ours, plain);
    state.counters["readBMP_faults"] = ourFaults / n;
    state.counters["stbi_faults"] = stbFaults / n;
    state.counters["fread_faults"] = plainFaults / n;
    state.SetLabel(std::to_string(side) + "x" + std::to_string(side) + (fresh ? " fresh memory" : " reused memory"));
}

void BM_Write(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const std::vector<unsigned char> pixels = makePixels(side);
    const std::vector<unsigned char> fileBytes = readWhole(testFile(side));
    const std::string ours = scratchDir + "/ours.bmp", stbPath = scratchDir + "/stb.bmp",
                      plainPath = scratchDir + "/plain.bmp";
    std::vector<double> o, s, p;
    long faults = 0;
    int turn = 0;
    bool failed = fileBytes.empty();
    for (auto _ : state) {
        double oursMs = 0;
        for (int i = 0; i < 3; ++i) {
            switch ((i + turn) % 3) {
            case 0:
                o.push_back(oursMs = timed(false, faults, [&] {
                    failed |= !writeBMP(ours.c_str(), side, side, pixels.data());
                }));
                break;
            case 1:
                s.push_back(timed(false, faults, [&] {
                    failed |= !stbi_write_bmp(stbPath.c_str(), side, side, 3, pixels.data());
                }));
                break;
            default:
                p.push_back(timed(false, faults, [&] { failed |= !fwriteWhole(plainPath.c_str(), fileBytes); }));
            }
        }
        state.SetIterationTime(oursMs / 1000.0);
        turn = (turn + 1) % 3;
    }
    if (failed) {
        bench::fail(state, "a write failed");
        return;
    }
    const double om = bench::median(o), sm = bench::median(s), pm = bench::median(p);
    state.counters["writeBMP_ms"] = om;
    state.counters["stbi_write_bmp_ms"] = sm;
    state.counters["fwrite_ms"] = pm;
    state.counters["vs_stbi"] = bench::pairedRatio(o, s);
    state.counters["vs_fwrite"] = bench::pairedRatio(o, p);
    state.SetLabel(std::to_string(side) + "x" + std::to_string(side));
}

}  // namespace

BENCHMARK(BM_Read)->ArgNames({"side", "fresh"})->ArgsProduct({{256, 4096}, {0, 1}})
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write)->ArgName("side")->Arg(256)->Arg(4096)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    tuneAllocator();  // as the programs do: reused memory stays in the process
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    makeScratchDir();
    if (scratchDir.empty()) {
        std::perror("bench_bmp: scratch folder");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    removeScratchDir();
    return bench::anyFailed() ? 1 : 0;
}

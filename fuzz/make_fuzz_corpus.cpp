// Writes the fuzzers' seed corpora with our own writers: BMPs from writeBMP
// (several sizes and every row-padding case, plus top-down and larger-header
// variants made from its output), position files from formatPosition,
// animation files from formatAnimation, and the farm's records and task
// lists from farmJobText and taskListText, with task logs in the lines the
// job script and the exporter write.
//
//   make_fuzz_corpus <corpus-folder>   (writes <folder>/fuzz_bmp, fuzz_position, fuzz_animation, fuzz_farm)
#include "app/AnimationFile.h"
#include "app/FarmJob.h"
#include "app/PositionFile.h"
#include "image/Bmp.h"
#include "view/OrbitCamera.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

void putLE32(std::vector<unsigned char>& bytes, size_t at, unsigned value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// A gradient, so every seed has distinct, non-zero pixel bytes.
std::vector<unsigned char> pattern(int width, int height) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 37 + 11);
    return pixels;
}

bool makeBmps(const std::string& dir) {
    // Widths 1..4 give row padding of 1, 2, 3 and 0 bytes.
    const int sizes[][2] = {{1, 1}, {2, 1}, {3, 2}, {4, 4}, {5, 3}, {7, 5}, {16, 9}, {33, 17}};
    for (const auto& size : sizes) {
        const int width = size[0], height = size[1];
        const std::string name = dir + "/" + std::to_string(width) + "x" + std::to_string(height) + ".bmp";
        if (!writeBMP(name.c_str(), width, height, pattern(width, height).data())) return false;
    }

    // Top-down: the same 5x3 image with its rows stored top first and the
    // height negated.
    std::vector<unsigned char> bytes = readFile(dir + "/5x3.bmp");
    const size_t row = static_cast<size_t>(bmpPaddedRowLength(5));
    std::vector<unsigned char> topDown(bytes.begin(), bytes.begin() + 54);
    for (int r = 2; r >= 0; --r)
        topDown.insert(topDown.end(), bytes.begin() + 54 + r * row, bytes.begin() + 54 + (r + 1) * row);
    putLE32(topDown, 22, static_cast<unsigned>(-3));
    if (!writeFile(dir + "/5x3-top-down.bmp", topDown)) return false;

    // A larger (108-byte) info header: the pixels move and the offset says so.
    bytes = readFile(dir + "/3x2.bmp");
    std::vector<unsigned char> v4(bytes.begin(), bytes.begin() + 54);
    v4.insert(v4.end(), 108 - 40, 0);
    v4.insert(v4.end(), bytes.begin() + 54, bytes.end());
    putLE32(v4, 10, 14 + 108);
    putLE32(v4, 14, 108);
    putLE32(v4, 2, static_cast<unsigned>(v4.size()));
    return writeFile(dir + "/3x2-info108.bmp", v4);
}

bool makePositions(const std::string& dir) {
    struct Seed {
        const char* name;
        float elevation, azimuth, dolly, twist;
        Vec3 lookAt;
        int controls;
        double (*value)(int);
    };
    const Seed seeds[] = {
        {"default.pos", 0, 0, 0, 0, Vec3(0, 0, 0), 51, [](int) { return 0.0; }},
        {"turned.pos", 0.7f, 2.5f, -12.0f, 0.25f, Vec3(1.5f, -2.0f, 0.5f), 51,
         [](int i) { return i * 3.5 - 40.0; }},
        {"negative-elevation.pos", -1.2f, -0.4f, 30.0f, 0, Vec3(0, 4, 0), 51,
         [](int i) { return i % 2 ? -90.0 : 90.0; }},
        {"few-controls.pos", 1.5707964f, 3.1415927f, -5.0f, 0, Vec3(0, 0, 0), 3,
         [](int i) { return i + 0.125; }},
        {"camera-only.pos", 0.2f, 0.3f, -20.0f, 0, Vec3(0, 0, 0), 0, [](int) { return 0.0; }},
        {"large-values.pos", 4.712389f, 6.2831855f, -1e6f, 1e3f, Vec3(1e5f, -1e5f, 3), 5,
         [](int i) { return i * 1e9; }},
    };
    for (const Seed& seed : seeds) {
        OrbitCamera camera;
        // The stored values (the camera line's first four) are the seed's own;
        // a default seed keeps the camera as constructed.
        if (seed.elevation != 0 || seed.azimuth != 0 || seed.dolly != 0) {
            camera.setElevation(seed.elevation);
            camera.setAzimuth(seed.azimuth);
            camera.setDolly(seed.dolly);
            camera.setTwist(seed.twist);
            camera.setLookAt(seed.lookAt);
        }
        Pose pose;
        pose.camera = camera.pose();
        for (int i = 0; i < ControlCount; ++i) pose.controls[i] = seed.value(i);
        // The camera line and the seed's first control lines.
        std::string text = formatPosition(pose);
        size_t end = 0;
        for (int line = 0; line <= seed.controls; ++line) end = text.find('\n', end) + 1;
        text.resize(end);
        if (!writeFile(dir + "/" + seed.name, std::vector<unsigned char>(text.begin(), text.end())))
            return false;
    }
    return true;
}

// Animation files of one to five keys: every interpolation, the camera keyed
// and not, frames at both ends of the range, values large and negative.
bool makeAnimations(const std::string& dir) {
    auto pose = [](double base, float elevation) {
        Pose p = Pose::initial();
        for (int i = 0; i < ControlCount; ++i) p.controls[i] = base + i * 0.5;
        p.camera.elevation = elevation;
        p.camera.azimuth = -elevation * 2;
        p.camera.lookAt[1] = elevation;
        return p;
    };
    KeyedAnimation twoKeys;
    twoKeys.setKey(0, Pose::initial(), Interpolation::Smooth);
    twoKeys.setKey(40, pose(-20, 0.4f), Interpolation::Linear);

    KeyedAnimation cameraKeyed;
    cameraKeyed.setCameraKeyed(true);
    cameraKeyed.setKey(0, pose(1, 6.1f), Interpolation::Smooth);
    cameraKeyed.setKey(20, pose(-3, 0.2f), Interpolation::Step);
    cameraKeyed.setKey(60, pose(7.25, 1.9f), Interpolation::Linear);

    KeyedAnimation lastFrame;
    lastFrame.setKey(KeyedAnimation::MaxFrame, pose(0.125, 0.2f), Interpolation::Step);

    KeyedAnimation varied;
    const int frames[] = {0, 1, 2, 100, 1000};
    for (int i = 0; i < 5; ++i)
        varied.setKey(frames[i], pose(i % 2 ? -1e9 : 1e3 * i, 0.5f * i), static_cast<Interpolation>(i % 3));

    const std::pair<const char*, const KeyedAnimation*> seeds[] = {
        {"two-keys.anim", &twoKeys}, {"camera-keyed.anim", &cameraKeyed},
        {"last-frame.anim", &lastFrame}, {"varied.anim", &varied}};
    for (const auto& [name, animation] : seeds) {
        const std::string text = formatAnimation(*animation);
        if (!writeFile(dir + "/" + name, std::vector<unsigned char>(text.begin(), text.end()))) return false;
    }
    return true;
}

// A farm's record (fresh, and with two submissions), task lists, and the
// logs of a task done, failed and cancelled.
bool makeFarmFiles(const std::string& dir) {
    FarmJob job;
    job.folder = "/shared/walk";
    job.exporter = "/usr/bin/armaton-export";
    job.arguments = {"--render", "frames/walk-%04d.png", "--size", "1280x720", "--samples", "256"};
    job.frames = {0, 479, 1};
    FarmJob submitted = job;
    submitted.chunk = 8;
    submitted.concurrency = 4;
    submitted.frames = {0, 1196, 4};
    submitted.submissions = {{"1234", "armaton-farm-1.tasks"}, {"1240", "armaton-farm-2.tasks"}};
    const std::string log = "armaton-farm: task 3 of job 1234 on node07: frames 30:39:1\n"
                            "armaton-export: wrote 8 files in 80.2 s, 2 skipped (already there)\n"
                            "armaton-farm: task 3 of job 1234 ended with exit status 0\n";
    const std::string failed = "armaton-farm: task 0 of job 1234 on node01: frames 0:9:1\n"
                               "armaton-export: can't write rendered pictures in folder 'frames': Read-only file "
                               "system (nothing written)\n"
                               "armaton-farm: task 0 of job 1234 ended with exit status 1\n";
    const std::string cancelled = "armaton-farm: task 2 of job 1234 on node03: frames 20:29:1\n"
                                  "slurmstepd: error: *** JOB 1237 ON node03 CANCELLED AT 2027-01-03T23:16:41 ***\n"
                                  "armaton-export: stopped by SIGTERM; unfinished files removed, finished ones kept\n"
                                  "armaton-farm: task 2 of job 1234 ended with exit status 143\n";
    const std::pair<const char*, std::string> seeds[] = {
        {"fresh.job", farmJobText(job)},
        {"submitted.job", farmJobText(submitted)},
        {"first.tasks", taskListText(splitIntoTasks(job.frames, 10))},
        {"stepped.tasks", taskListText(tasksForFrames({0, 4, 8, 40, 44}, submitted.frames, 2))},
        {"done.log", log},
        {"failed.log", failed},
        {"cancelled.log", cancelled},
    };
    for (const auto& [name, text] : seeds)
        if (!writeFile(dir + "/" + name, std::vector<unsigned char>(text.begin(), text.end()))) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus-folder>\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    mkdir(root.c_str(), 0777);
    mkdir((root + "/fuzz_bmp").c_str(), 0777);
    mkdir((root + "/fuzz_position").c_str(), 0777);
    mkdir((root + "/fuzz_animation").c_str(), 0777);
    mkdir((root + "/fuzz_farm").c_str(), 0777);
    if (!makeBmps(root + "/fuzz_bmp") || !makePositions(root + "/fuzz_position") ||
        !makeAnimations(root + "/fuzz_animation") || !makeFarmFiles(root + "/fuzz_farm")) {
        std::fprintf(stderr, "%s: could not write the corpus under %s\n", argv[0], root.c_str());
        return 1;
    }
    return 0;
}

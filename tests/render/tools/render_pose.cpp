// armaton-render-pose: a test and benchmark tool (not installed): renders a
// pose (a position file, or the initial pose) with writeRenderFile's scene,
// as the exporter's --render does, and gives what the Blender comparison and
// the benchmarks need beyond it: the picture's linear floats (RGBA, rows top
// first, little-endian float32) for comparisons in linear light, other seeds
// (independent noise), the albedo and normal passes, no textures, no ground,
// a transparent background, and the render's own time (scene built, film
// rendered) on standard output as "seconds S samples N".
//
//   armaton-render-pose [POSE.pos] -o OUT.png [--raw OUT.f32] [--size WxH] [--samples N]
//                       [--threads T] [--seed S] [--no-ground] [--no-textures] [--transparent]
//                       [--output picture|albedo|normal]
#include "app/FileCommands.h"
#include "app/InstalledData.h"
#include "app/RenderCommands.h"
#include "draw/Textures.h"
#include "image/Png.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    setTextureFolders(installedTextureFolders());  // the images found as the programs find them
    Pose pose = Pose::initial();
    PoseRenderSettings s;
    std::string out, raw;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (a == "-o") out = argv[++i];
        else if (a == "--raw") raw = argv[++i];
        else if (a == "--size") { std::sscanf(value, "%dx%d", &s.picture.width, &s.picture.height); ++i; }
        else if (a == "--samples") { s.picture.samples = std::atoi(value); ++i; }
        else if (a == "--threads") { s.picture.threads = std::atoi(value); ++i; }
        else if (a == "--seed") { s.picture.seed = static_cast<uint32_t>(std::atol(value)); ++i; }
        else if (a == "--no-ground") s.ground = false;
        else if (a == "--no-textures") s.textures = false;
        else if (a == "--transparent") s.picture.transparentBackground = true;
        else if (a == "--output") {
            const std::string k = argv[++i];
            s.picture.output = k == "albedo" ? render::RenderOutput::Albedo : k == "normal" ? render::RenderOutput::Normal : render::RenderOutput::Picture;
        } else if (a[0] != '-') {
            if (!readPositionFile(argv[i], pose).applied()) { std::fprintf(stderr, "can't read %s\n", argv[i]); return 1; }
        } else { std::fprintf(stderr, "unknown option %s\n", argv[i]); return 2; }
    }
    const std::string problem = render::checkRenderSettings(s.picture);
    if (!problem.empty() || out.empty()) { std::fprintf(stderr, "%s\n", problem.empty() ? "no -o OUT.png" : problem.c_str()); return 2; }
    const auto start = std::chrono::steady_clock::now();
    const render::RenderImage image = render::renderScene(poseRenderScene(pose, AnimationState{}, s), s.picture);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::vector<unsigned char> pixels = image.pixels8(s.picture);
    if (!writePNGRows(out.c_str(), image.width, image.height, image.channels(s.picture), pixels.data())) return 1;
    if (!raw.empty()) {
        FILE* f = std::fopen(raw.c_str(), "wb");
        if (!f || std::fwrite(image.rgba.data(), sizeof(float), image.rgba.size(), f) != image.rgba.size()) return 1;
        std::fclose(f);
    }
    std::printf("seconds %.6f samples %d ground %.17g\n", seconds, image.samples, sceneGroundHeight());
    return 0;
}

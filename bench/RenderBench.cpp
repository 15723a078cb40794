// The renderer's benchmarks, each beside its peer or floor in the same run:
//   BounceRays/with:0, 1, 2: the nearest hit of the scene's own bounce rays
//     (rays leaving the figure's surfaces along their cosine lobes) through our
//     BVH, by testing every piece (the floor a hierarchy must beat), and
//     through Embree's BVH over the same pieces as user geometry (when built
//     with libembree-dev); rays per second on one core.
//   Samples/threads:1 and /threads:2: the initial pose's picture at the Model
//     window's size, samples per second with one and two worker threads (goal:
//     two at least 1.85 times one).
//   SampleCost/pieces:67 and /pieces:100000: the cost of a sample on the
//     initial pose's ray file and on a generated ray file of 100,000 small
//     pieces laid on the same figure's surfaces, each read and rendered as
//     armaton-render does (goal: at most 3 times), with the scene's memory.
#include "app/RenderCommands.h"
#include "render/Integrator.h"
#include "render/Look.h"
#include "render/Renderer.h"
#include "draw/RayFile.h"
#include "model/Scene.h"
#include "render/RayScene.h"
#include "render/SceneFromRecording.h"
#include "view/OrbitCamera.h"

#include <benchmark/benchmark.h>
#ifdef ARMATON_BENCH_EMBREE
#include "EmbreeScene.h"
#endif

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

using namespace render;

namespace {

std::shared_ptr<RenderScene> rayFileScene(int count);

std::shared_ptr<RenderScene> figureScene() {
    static const std::shared_ptr<RenderScene> scene = poseRenderScene(Pose::initial(), AnimationState{}, PoseRenderSettings());
    return scene;
}

// Rays leaving the figure's visible surfaces along their cosine lobes, as the
// integrator makes them for its first bounce.
const std::vector<Ray>& bounceRays() {
    static const std::vector<Ray> rays = [] {
        const RenderScene& scene = *figureScene();
        std::vector<Ray> out;
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> unit(0, 1);
        const double tanHalf = tanHalfFieldOfView(scene.camera);
        while (out.size() < 20000) {
            const Ray camera = cameraRay(scene.camera, tanHalf, 340, 296, unit(rng) * 340, unit(rng) * 296);
            SceneHit hit;
            if (!scene.intersect(camera, scene.camera.nearDistance, 1e300, hit, scene.camera.farDistance) || hit.piece < 0) continue;
            const Vector3 n = dot(hit.normal, camera.direction) < 0 ? hit.normal : -hit.normal;
            Vector3 b1, b2;
            orthonormalBasis(n, b1, b2);
            const double r = std::sqrt(unit(rng)), phi = 2 * Pi * unit(rng);
            const Vector3 d = b1 * (r * std::cos(phi)) + b2 * (r * std::sin(phi)) + n * std::sqrt(1 - r * r);
            out.push_back({hit.point + n * 1e-6, d});
        }
        return out;
    }();
    return rays;
}

void BounceRays(benchmark::State& state) {
    const RenderScene& scene = *figureScene();
    const std::vector<Ray>& rays = bounceRays();
    const bool everyPiece = state.range(0) == 1;
    size_t hits = 0;
#ifdef ARMATON_BENCH_EMBREE
    const bool embree = state.range(0) == 2;
    EmbreeScene embreeScene(scene);
#else
    const bool embree = false;
    if (state.range(0) == 2) {
        state.SkipWithError("built without Embree (libembree-dev)");
        return;
    }
#endif
    for (auto _ : state) {
        for (const Ray& ray : rays) {
            if (embree) {
#ifdef ARMATON_BENCH_EMBREE
                SurfaceHit hit;
                int piece = -1;
                hits += embreeScene.intersect(ray, 0, 1e300, hit, piece);
#endif
            } else if (everyPiece) {
                SurfaceHit hit, nearest;
                double tMax = 1e300;
                bool found = false;
                for (const Shape& shape : scene.shapes)
                    if (intersectShape(shape, ray, 0, tMax, hit)) {
                        nearest = hit;
                        tMax = hit.t;
                        found = true;
                    }
                hits += found;
            } else {
                SceneHit hit;
                hits += scene.intersect(ray, 0, 1e300, hit);
            }
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * rays.size()));
    state.SetLabel(embree ? "Embree 3, user geometry" : everyPiece ? "every piece tested (floor)" : "our BVH");
}
// 0: our BVH; 1: every piece tested; 2: Embree's BVH over the same pieces.
BENCHMARK(BounceRays)->ArgName("with")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The picture a user renders (the Model window's size), at 16 samples per
// pixel: long enough that a render's own start and end, which a user's
// render of hundreds of samples pays once, do not stand for its speed.
void Samples(benchmark::State& state) {
    RenderSettings settings = PoseRenderSettings::defaultPicture();
    settings.samples = 16;
    settings.threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const RenderImage image = renderScene(figureScene(), settings);
        benchmark::DoNotOptimize(image.rgba.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * settings.width * settings.height * settings.samples);
}
BENCHMARK(Samples)->ArgName("threads")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A generated ray file of `count` records of every shape that make the same
// figure: small pieces laid on the surfaces of the initial pose's 67 where
// rays from all around meet them, so that the picture, its coverage and its
// paths stay alike and only the number of pieces grows.
std::string generatedRayFile(int count) {
    const std::shared_ptr<RenderScene> figure = rayFileScene(67);
    Bounds volume;
    for (const Shape& s : figure->shapes) volume.add(s.bounds());
    const Vector3 centre = volume.centre(), extent = volume.hi - volume.lo;
    const double reach = length(extent);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(0, 1);
    // About the figure's area shared out, with overlap: the pieces close the surface.
    const double area = 2 * (extent.x * extent.y + extent.y * extent.z + extent.z * extent.x) * 0.5;
    const double size = 2.0 * std::sqrt(area / count);
    std::string text = "QRV-raytracer 1.0\n\ncamera { fov=30; position=(0,0.8,5); direction=(0,-0.8,-5); }\n\n"
                       "directional_light { direction=(-1,-2,-1); color=(0.7,0.7,0.7); }\n\n";
    char line[512];
    int made = 0;
    while (made < count) {
        // A ray from a random point around the figure towards a random point inside its box.
        const double z = 1 - 2 * unit(rng), phi = 2 * Pi * unit(rng), r = std::sqrt(1 - z * z);
        const Vector3 from = centre + Vector3(r * std::cos(phi), r * std::sin(phi), z) * reach;
        const Vector3 to = volume.lo + Vector3(unit(rng) * extent.x, unit(rng) * extent.y, unit(rng) * extent.z);
        SceneHit hit;
        if (!figure->intersect({from, to - from}, 0, 1e300, hit) || hit.piece < 0) continue;
        const Matrix4 m = Matrix4::translation(hit.point) * Matrix4::rotation(unit(rng) * 360, unit(rng), unit(rng), 1) *
                          Matrix4::scaling(size, size * (0.5 + unit(rng)), size);
        text += "transform(\n";
        for (int row = 0; row < 4; ++row) {
            std::snprintf(line, sizeof line, "    (%f,%f,%f,%f),\n", m(row, 0), m(row, 1), m(row, 2), m(row, 3));
            text += line;
        }
        static const char* const shapes[4] = {
            "scale(0.5,0.5,0.5,sphere {\n", "scale(1,1,1,translate(0.5,0.5,0.5,box {\n",
            "cone { height=1; bottom_radius=0.5; top_radius=0.2;\n",
            "polymesh { points=((0,0,0),(1,0,0),(0,1,0.3)); faces=((0,1,2));\n"};
        static const char* const closings[4] = {"}))\n", "})))\n", "})\n", "})\n"};
        text += shapes[made % 4];
        std::snprintf(line, sizeof line, "material={\n    diffuse=(%f,%f,%f);\n    ambient=(%f,%f,%f);\n}\n",
                      hit.albedo.x, hit.albedo.y, hit.albedo.z, hit.albedo.x, hit.albedo.y, hit.albedo.z);
        text += line;
        text += closings[made % 4];
        ++made;
    }
    return text;
}

// The initial pose's ray file (67 pieces), or a generated one of `count` pieces.
std::shared_ptr<RenderScene> rayFileScene(int count) {
    std::string text;
    if (count == 67) {
        RayFileWriter writer;
        const std::string path = "bench-render-initial.ray";
        writer.open(path.c_str());
        drawBearFishScene(Pose::initial(), AnimationState{}, viewingTransform(Pose::initial().camera), SceneSinks{&writer});
        writer.commit();
        std::ifstream in(path);
        std::stringstream buffer;
        buffer << in.rdbuf();
        text = buffer.str();
        std::remove(path.c_str());
    } else {
        text = generatedRayFile(count);
    }
    RayScene parsed;
    RayParseError error;
    if (!parseRayScene(text, parsed, error)) return nullptr;
    return renderSceneFromRay(parsed, RaySceneOptions{true, true});
}

void SampleCost(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::shared_ptr<RenderScene> scene = rayFileScene(count);
    if (!scene) {
        state.SkipWithError("the ray file was not read");
        return;
    }
    // The renderer's inner loop, on this thread (its CPU time is the cost).
    const int width = 170, height = 148, samples = 4;
    const double tanHalf = tanHalfFieldOfView(scene->camera);
    PathSettings path;
    path.maxBounces = look::MaxBounces;
    path.rouletteDepth = look::RouletteDepth;
    double sum = 0;
    for (auto _ : state) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int k = 0; k < samples; ++k) {
                    const PixelSampler sampler(pixelSeed(x, y), static_cast<uint32_t>(k));
                    const Sample2 jitter = sampler.get2D(PixelDimension);
                    const Ray ray = cameraRay(scene->camera, tanHalf, width, height, x + jitter.u, y + jitter.v);
                    sum += tracePath(*scene, ray, sampler, path).radiance.x;
                }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * width * height * samples);
    state.counters["pieces"] = static_cast<double>(scene->shapes.size());
    state.counters["scene_MB"] = static_cast<double>(scene->memoryBytes()) / 1e6;
}
BENCHMARK(SampleCost)->ArgName("pieces")->Arg(67)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

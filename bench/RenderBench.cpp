// The renderer's benchmarks, each beside its peer or floor in the same run:
//   BounceRays/bvh and /every_piece: the nearest hit of the scene's own bounce
//     rays (rays leaving the figure's surfaces along their cosine lobes) through
//     the BVH, and by testing every piece (the floor a hierarchy must beat);
//     rays per second on one core.
//   Samples/threads:1 and /threads:2: the initial pose's picture, samples per
//     second with one and two worker threads (goal: two at least 1.85 times one).
//   SampleCost/pieces:67 and /pieces:100000: the cost of a sample on the
//     scene and on a generated scene of 100,000 pieces in the same volume
//     (goal: at most 3 times), with the scene's memory as a counter.
#include "app/RenderCommands.h"
#include "render/Integrator.h"
#include "render/Look.h"
#include "render/Renderer.h"
#include "render/SceneFromRecording.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace render;

namespace {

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
    for (auto _ : state) {
        for (const Ray& ray : rays) {
            if (everyPiece) {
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
    state.SetLabel(everyPiece ? "every piece tested (floor)" : "BVH");
}
BENCHMARK(BounceRays)->ArgName("every_piece")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void Samples(benchmark::State& state) {
    RenderSettings settings = PoseRenderSettings::defaultPicture();
    settings.width = 170;
    settings.height = 148;
    settings.samples = 4;
    settings.threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const RenderImage image = renderScene(figureScene(), settings);
        benchmark::DoNotOptimize(image.rgba.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * settings.width * settings.height * settings.samples);
}
BENCHMARK(Samples)->ArgName("threads")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A generated scene of `count` pieces of every shape, in the figure's volume,
// each piece shrunk so that the whole covers about as much of the picture.
std::shared_ptr<RenderScene> generatedScene(int count) {
    auto scene = std::make_shared<RenderScene>();
    const RenderScene& figure = *figureScene();
    scene->camera = figure.camera;
    scene->lights = figure.lights;
    scene->sky = figure.sky;
    scene->ground = figure.ground;
    scene->groundHeight = figure.groundHeight;
    scene->groundAlbedo = figure.groundAlbedo;
    Bounds volume;
    for (const Shape& s : figure.shapes) volume.add(s.bounds());
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(0, 1);
    const Vector3 extent = volume.hi - volume.lo;
    const double size = 1.2 * std::cbrt(67.0 / count);  // pieces of the figure's size shrink with their number
    for (int i = 0; i < count; ++i) {
        const Vector3 at = volume.lo + Vector3(unit(rng) * extent.x, unit(rng) * extent.y, unit(rng) * extent.z);
        const Matrix4 placement = Matrix4::translation(at) * Matrix4::rotation(unit(rng) * 360, unit(rng), unit(rng), 1) *
                                  Matrix4::scaling(size, size * (0.5 + unit(rng)), size);
        Shape shape;
        switch (i % 4) {
        case 0: shape = makeSphere(0.5); break;
        case 1: shape = makeBox(1, 1, 1); break;
        case 2: shape = makeCone(1, 0.5, 0.2); break;
        default: {
            const double nine[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0.3};
            shape = makeTriangle(nine);
        }
        }
        if (!shape.place(placement)) continue;
        Surface surface;
        surface.albedo = Colour(0.3 + 0.5 * unit(rng), 0.3 + 0.5 * unit(rng), 0.3);
        scene->addPiece(shape, surface);
    }
    scene->prepare();
    return scene;
}

void SampleCost(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::shared_ptr<RenderScene> scene = count == 67 ? figureScene() : generatedScene(count);
    RenderSettings settings = PoseRenderSettings::defaultPicture();
    settings.width = 170;
    settings.height = 148;
    settings.samples = 4;
    settings.threads = 1;
    for (auto _ : state) {
        const RenderImage image = renderScene(scene, settings);
        benchmark::DoNotOptimize(image.rgba.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * settings.width * settings.height * settings.samples);
    state.counters["pieces"] = static_cast<double>(scene->shapes.size());
    state.counters["scene_MB"] = static_cast<double>(scene->memoryBytes()) / 1e6;
}
BENCHMARK(SampleCost)->ArgName("pieces")->Arg(67)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

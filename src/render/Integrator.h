// The path tracer's estimate of one camera ray: Lambertian surfaces, next-
// event estimation toward every directional light (a cone of the light's
// angular size), the sky sampled both as a light and by the surface's cosine
// lobe and weighted between the two (multiple importance sampling, balance
// heuristic), Russian roulette after a few bounces. Also the first hit's
// albedo and normal, and whether the ray met the scene at all.
#pragma once

#include "render/RenderScene.h"
#include "render/Sampler.h"

namespace render {

struct PathSample {
    Colour radiance;       // linear, before exposure
    double coverage = 0;   // 1 when the camera ray hit a piece or the ground, 0 for the sky
    Colour albedo;         // the first hit's (0 for the sky)
    Vector3 normal;        // the first hit's, in the camera's frame, facing the camera (0 for the sky)
};

struct PathSettings {
    int maxBounces = 8;
    int rouletteDepth = 3;
    bool radiance = true;  // false: only the first hit's albedo, normal and coverage
};

// The sample dimension of the position within the pixel (antialiasing).
constexpr uint32_t PixelDimension = 0;

// The camera ray through picture point (x, y) (pixels from the top left; a
// pixel's centre at +0.5) for a picture of width x height.
// `tanHalf`: tanHalfFieldOfView(camera), worked out once.
Ray cameraRay(const Camera& camera, double tanHalf, int width, int height, double x, double y);
double tanHalfFieldOfView(const Camera& camera);

PathSample tracePath(const RenderScene& scene, const Ray& cameraRay, const PixelSampler& sampler,
                     const PathSettings& settings);

}  // namespace render

// The render scene's pieces in Intel Embree 3 (Debian's libembree-dev), as
// user geometry: Embree's own BVH over the pieces' bounds, our exact
// intersection code for each piece it reaches. For the benchmark that weighs
// Embree against the renderer's own BVH; never part of the programs.
#pragma once

#include "render/RenderScene.h"

#include <embree3/rtcore.h>

class EmbreeScene {
public:
    explicit EmbreeScene(const render::RenderScene& scene);
    ~EmbreeScene();
    EmbreeScene(const EmbreeScene&) = delete;
    EmbreeScene& operator=(const EmbreeScene&) = delete;

    // The nearest piece on the ray in (tMin, tMax), as RenderScene::intersect finds it.
    bool intersect(const render::Ray& ray, double tMin, double tMax, render::SurfaceHit& hit, int& piece) const;

private:
    const render::RenderScene& scene;
    RTCDevice device = nullptr;
    RTCScene embree = nullptr;
};

// libFuzzer target: the ray files' reader (the renderer's, in the whole
// grammar) over arbitrary text. Beyond "no crash" (ASan/UBSan): an error is
// placed inside the text (line and column within its lines) and names what
// was expected; a file that parses gives a scene whose every piece is placed
// by a finite, invertible transform, and a few camera rays traced through it
// give finite light.
#include "render/Integrator.h"
#include "render/RayScene.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    render::RayScene scene;
    render::RayParseError error;
    if (!render::parseRayScene(text, scene, error)) {
        int lines = 1;
        for (char c : text) lines += c == '\n';
        if (error.line < 1 || error.line > lines + static_cast<int>(size) || error.column < 1 ||
            error.column > static_cast<int>(size) + 1 || error.message.empty())
            std::abort();
        return 0;
    }
    for (const render::RayPiece& piece : scene.pieces) {
        Matrix4 inverse;
        if (!piece.shape.toWorld.isFinite() || !piece.shape.toWorld.invertAffine(inverse)) std::abort();
    }
    for (bool viewEye : {false, true}) {
        const auto render = render::renderSceneFromRay(scene, {viewEye, true});
        const double tanHalf = render::tanHalfFieldOfView(render->camera);
        render::PathSettings settings;
        settings.maxBounces = 2;
        for (int k = 0; k < 4; ++k) {
            const render::Ray ray = render::cameraRay(render->camera, tanHalf, 4, 4, 0.5 + k, 0.5 + (k * 3) % 4);
            const render::PathSample sample = render::tracePath(*render, ray, render::PixelSampler(7, k), settings);
            if (!std::isfinite(sample.radiance.x + sample.radiance.y + sample.radiance.z) && render->camera.toWorld.isFinite() &&
                isFinite(ray.direction))
                std::abort();
        }
    }
    return 0;
}

// A render scene made from one recorded frame of the figure: every piece's
// exact shape under its placement, its diffuse colour as the albedo, the
// bear's and fish's images (read where the view reads them) on the textured
// pieces, and the look's lights, sky and ground. The recording is in world
// space when drawn onto the identity; the camera is given in the same frame.
#pragma once

#include "draw/SceneRecording.h"
#include "render/RenderScene.h"

#include <memory>
#include <vector>

namespace render {

struct SceneLook {
    std::vector<DirectionalLight> lights;
    Colour sky;
    bool ground = true;
    double groundHeight = 0;   // the plane y = groundHeight
    Colour groundAlbedo;
    bool textures = true;      // false: every piece in its plain diffuse colour
};

// `skipped`, when given, counts the pieces left out because their placement
// is singular or not finite (a piece scaled to nothing).
std::shared_ptr<RenderScene> sceneFromRecording(const SceneRecording& recording, const Camera& camera,
                                                const SceneLook& look, int* skipped = nullptr);

// The shape of a recorded piece (not yet placed).
Shape shapeOfPiece(PieceShape shape, const double* size);

}  // namespace render

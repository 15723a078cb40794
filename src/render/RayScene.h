// Ray files read in the whole of their grammar, for the renderer: the files
// Armaton writes and any file written by hand or by another program in the
// same grammar (any whitespace and line ends between tokens; numbers as
// strtod reads them: 1, -0, 1.5e-3). The statements: the header
// "QRV-raytracer 1.0", at most one camera, any number of directional lights,
// and objects: the shapes sphere, box, cone and polymesh inside any nesting
// of transform, scale and translate. Anything else is refused with its line
// and column. Settled where the format says nothing (as the view settles
// it): fov is the vertical field of view in degrees, up is +y, a light's
// direction is the way its light travels, its colour is the view's diffuse
// light colour; the ambient colour is read and checked, and not used (the
// sky gives the ambient light); a cone has a cap at each end whose radius is
// above 0, as the view draws it.
#pragma once

#include "render/RenderScene.h"

#include <memory>
#include <string>
#include <vector>

namespace render {

struct RayPiece {
    Shape shape;                // placed
    Colour diffuse;
    Colour ambient;
    int line = 0;               // where its shape statement starts
};

struct RayLight {
    Vector3 direction;          // the way the light travels (not zero)
    Colour colour;
};

struct RayScene {
    bool hasCamera = false;
    double fieldOfView = 30;    // degrees, vertical, in (0, 180)
    Vector3 position;
    Vector3 direction{0, 0, -1};  // not zero
    std::vector<RayLight> lights;
    std::vector<RayPiece> pieces;
};

struct RayParseError {
    int line = 0, column = 0;   // 1-based; column in bytes
    std::string message;        // what was expected and what was found
};

// Parses a whole file's text. False, with the first error, when it does not
// follow the grammar or holds a non-finite number or a singular transform.
bool parseRayScene(const std::string& text, RayScene& scene, RayParseError& error);

// How to render a ray scene.
struct RaySceneOptions {
    bool viewEye = false;  // from the eye of the view that wrote it (origin, -z, 30 degrees) instead of the file's camera
    bool ground = true;    // a ground plane under the lowest piece
};

// The render scene: the file's pieces and lights, the look's sky and ground,
// the file's camera (or the view's eye when asked, or when it has none).
std::shared_ptr<RenderScene> renderSceneFromRay(const RayScene& scene, const RaySceneOptions& options);

}  // namespace render

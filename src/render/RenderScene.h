// What the renderer draws: the pieces (exact shapes with their diffuse
// colours and textures), the camera, the directional lights, the sky and the
// ground plane, with the hierarchy that finds what a ray hits. Made from a
// recorded frame of the scene (RenderSceneBuilder.h) or from a ray file
// (RayScene.h); immutable once built, so any number of threads read it.
#pragma once

#include "render/Bvh.h"
#include "render/Shapes.h"
#include "render/Texture.h"

#include <vector>

namespace render {

// A pinhole camera: its eye at the origin of its frame, looking down -z,
// +y up in the picture, as the view's gluPerspective sees.
struct Camera {
    Matrix4 toWorld;                // the camera's frame in the scene (the inverse of the viewing transform)
    double fieldOfView = 30;        // degrees, vertical
    double nearDistance = 1e-6;     // along -z: nearer pieces are clipped away (the view: 1)
    double farDistance = 1e300;     // along -z: farther pieces are clipped away (the view: 100)
};

// A directional light of a small angular size (a sun): `irradiance` is what
// a surface facing it receives (W/m^2 in the renderer's units).
struct DirectionalLight {
    Vector3 towardLight{0, 1, 0};      // unit
    Colour irradiance{3.14159265358979, 3.14159265358979, 3.14159265358979};
    double halfAngle = 0.0174532925;   // radians: the light's angular radius
};

// A light's cone as the integrator samples it, worked out once per scene.
struct LightCone {
    double oneMinusCos = 0;  // 1 - cos(halfAngle)
    double factor = 0;       // 2 (1 - cos a) / sin^2 a: the cone's pdf and radiance together
};

// A piece's surface: Lambertian, `albedo` times its texture where it has one.
struct Surface {
    Colour albedo{0.5, 0.5, 0.5};
    int texture = -1;  // index into RenderScene::textures; -1: none
};

struct SceneHit {
    double t = 0;
    Vector3 point;       // world
    Vector3 normal;      // world, unit, geometric
    Colour albedo;
    int piece = -1;      // -1: the ground
};

class RenderScene {
public:
    std::vector<Shape> shapes;
    std::vector<Surface> surfaces;     // one per shape
    std::vector<Texture> textures;
    std::vector<DirectionalLight> lights;
    std::vector<LightCone> cones;      // one per light, made by prepare()
    Colour sky{1, 1, 1};               // uniform radiance of the sky in every direction
    bool ground = false;
    double groundHeight = 0;           // the plane y = groundHeight, facing +y
    Colour groundAlbedo{0.5, 0.5, 0.5};
    Camera camera;

    void addPiece(const Shape& shape, const Surface& surface);
    // Builds the hierarchy and the lights' cones; call once after the last piece and light.
    void prepare();

    // The nearest hit in (tMin, tMax), pieces and ground; pieces beyond
    // `piecesMax` are left out (the camera's far plane clips pieces, not the ground).
    bool intersect(const Ray& ray, double tMin, double tMax, SceneHit& hit, double piecesMax = 1e300) const;
    // Whether anything lies on the ray in (tMin, tMax).
    bool occluded(const Ray& ray, double tMin, double tMax) const;
    // The lowest y of any piece (0 when there is none).
    double lowestPoint() const;

    size_t memoryBytes() const;

private:
    Bvh bvh;
};

}  // namespace render

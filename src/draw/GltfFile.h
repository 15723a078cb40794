// glTF 2.0 files of the scene: the recorded draws (draw/SceneRecording.h) as
// one binary glTF (.glb), with a node for every joint of the figure and one
// for every piece under its joint, a mesh per piece shape and size at the
// chosen tessellation, materials from the diffuse colours (metallic 0,
// roughness 1; a textured piece's image as its base colour texture, embedded
// as PNG, read where the textured primitives find them), the camera and the
// directional lights (KHR_lights_punctual). With
// several recordings the nodes' motion becomes one animation sampled at the
// recordings' times. A node's placement must be a translation, rotation and
// scale; one that is not (a scale that shears after a turn) becomes two
// nodes: the outer one turned, scaled and moved, the inner one turned.
#pragma once

#include "draw/SceneRecording.h"

#include <string>
#include <vector>

// The camera: where it is, which way it looks and its perspective.
struct GltfCamera {
    double world[16];  // camera to world, column-major, rigid: it looks down its -z with +y up
    double yfov;       // vertical field of view in radians
    double aspect;     // width / height of the picture
    double znear, zfar;
};

// A directional light shining from `toward` (a world direction towards the
// light, as GL's w = 0 light position) onto the scene.
struct GltfLight {
    std::string name;
    double toward[3];
    double color[3];   // linear RGB in [0, 1]
    double intensity;  // lux
};

struct GltfScene {
    std::vector<SceneRecording> frames;  // at least one; several: an animation
    std::vector<double> times;           // seconds, one per frame, increasing; for an animation
    int divisions = 32;                  // slices and stacks of the curved pieces
    GltfCamera camera;
    std::vector<GltfLight> lights;
    std::string generator;               // the asset's "generator", e.g. "Armaton 1.0.0"
};

// The file's bytes. False, with a one-line reason in `problem` and an errno
// value in `error`, when the scene cannot be written as glTF: EINVAL for no
// frames, frames whose joints and pieces differ, times that do not increase;
// EDOM for a pose so extreme that a placement or a vertex is not a finite
// number (glTF has no infinity).
bool buildGlb(const GltfScene& scene, std::string& glb, std::string& problem, int* error = nullptr);

// Builds and writes the file through AtomicFile: true only when the whole
// file is in place; otherwise (errno set: buildGlb's error when the scene
// could not be built) the file that was there is untouched.
bool writeGlb(const GltfScene& scene, const char* path);

// The world matrix a node's local placements compose to, and their parts,
// for tests: a rigid or scaled placement as translation, rotation (unit
// quaternion x, y, z, w) and scale; false when the matrix is not one.
bool decomposePlacement(const double* columnMajor, double translation[3], double rotation[4], double scale[3]);

// glTF 2.0 files of the scene: the recorded draws (draw/SceneRecording.h) as
// one binary glTF (.glb): the node tree (draw/GltfNodes.h: a node for every
// joint of the figure and one for every piece under its joint), the meshes
// and materials (draw/GltfMeshes.h, the images given with the scene), the
// camera and the directional lights (KHR_lights_punctual), and with several
// recordings the nodes' motion as one animation sampled at the recordings'
// times (draw/GltfAnimation.h), all in one binary buffer (draw/GltfBuffer.h).
#pragma once

#include "draw/SceneRecording.h"
#include "draw/Textures.h"  // for: TextureImage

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
    GltfCamera camera;                   // at the first frame
    // For an animation whose camera moves: its placement (camera to world,
    // rigid, as camera.world) in every frame; empty: it stays where camera
    // places it.
    std::vector<Matrix4> cameraPlacements;
    std::vector<GltfLight> lights;
    std::string generator;               // the asset's "generator", e.g. "Armaton 1.0.0"
    // The images the textured pieces name; one that is missing here, or
    // empty (it could not be read), leaves its pieces untextured.
    std::vector<TextureImage> images;
};

// The file's bytes. False, with a one-line reason in `problem` and an errno
// value in `error`, when the scene cannot be written as glTF: EINVAL for no
// frames, frames whose joints and pieces differ (or whose pieces change
// sizes in a way no placement shows), times that do not increase, camera
// placements that are not one per frame;
// EDOM for a pose so extreme that a placement or a vertex is not a number
// that single precision holds (glTF has no infinity, and its readers read
// floats).
bool buildGlb(const GltfScene& scene, std::string& glb, std::string& problem, int* error = nullptr);

// Builds and writes the file through AtomicFile: true only when the whole
// file is in place; otherwise (errno set: buildGlb's error when the scene
// could not be built) the file that was there is untouched.
bool writeGlb(const GltfScene& scene, const char* path);

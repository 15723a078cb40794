// Path-traced pictures of a pose: the render scene of a frame (the pose's
// pieces in world space, its camera framed as the view frames it, the view's
// two lights as suns, the sky and the ground at the scene's one fixed
// height), and the work of writing one as a PNG for the exporter. Nothing
// here shows or prints anything; the viewer's Render window and the exporter
// word the results.
#pragma once

#include "app/FileCommands.h"  // for: CommandResult
#include "model/Animation.h"
#include "model/Pose.h"
#include "render/RenderScene.h"
#include "render/Renderer.h"

#include <memory>
#include <string>

// A render of a pose: the picture's settings and the scene's options.
struct PoseRenderSettings {
    render::RenderSettings picture = defaultPicture();  // size, samples, threads, output
    bool ground = true;    // the ground plane under the figures' feet
    bool textures = true;  // the bear's and fish's images (false: plain diffuse colours)

    // The Model window's size, the look's default samples, every core.
    static render::RenderSettings defaultPicture();
};

// The height of the ground plane: under the figures' feet in the initial
// pose (the lowest point of any piece), the same for every pose and frame so
// that an animation's ground never jumps.
double sceneGroundHeight();

// The render scene of one frame of `pose`, framed for a picture of
// width / height `aspect` (the camera's vertical field of view is fixed).
std::shared_ptr<render::RenderScene> poseRenderScene(const Pose& pose, AnimationState animation,
                                                     const PoseRenderSettings& settings);

// Renders one frame and writes it to `path` as a PNG through AtomicFile.
// NotCreated (with EINVAL) when the settings are refused (a size of 0, too
// large to allocate, no samples): nothing is allocated or written then;
// NotCreated or NotWritten with the errno of a failed save, the old file
// untouched. `why`, when given, gets a refusal's reason.
CommandResult writeRenderFile(const Pose& pose, AnimationState animation, const PoseRenderSettings& settings,
                              const char* path, std::string* why = nullptr);

// The render scene of a pose and the render file's work.
#include "app/RenderCommands.h"

#include "draw/SceneRecording.h"
#include "image/AtomicFile.h"
#include "image/Png.h"
#include "model/Scene.h"
#include "render/Look.h"
#include "render/SceneFromRecording.h"
#include "view/ArmatonView.h"
#include "view/OrbitCamera.h"

#include <cerrno>
#include <cstdio>  // for: fwrite()
#include <sys/stat.h>

namespace {

// The plain Matrix4() stands where a viewing transform could go, so the pieces are recorded in
// world space. The pose's camera is applied separately, in poseRenderScene().
SceneRecording recordWorld(const Pose& pose, AnimationState animation) {
    SceneRecorder recorder;
    drawBearFishScene(pose, animation, Matrix4(), SceneSinks{&recorder});
    return recorder.take();
}

render::DirectionalLight viewSun(const float* position) {
    render::DirectionalLight light;
    light.towardLight = normalized(Vector3(position[0], position[1], position[2]));
    light.irradiance = render::Colour(1, 1, 1) * render::look::SunIrradiance;
    // The look gives the sun's full diameter in degrees; the light wants half of it in radians. A
    // diameter of 2 would give 1 degree, about 0.01745.
    light.halfAngle = render::look::SunAngularDiameter / 2 * render::Pi / 180;
    return light;
}

// False also when stat() fails, so a path that does not exist yet passes as a possible output.
// stat() follows links, so a link to a folder counts as a folder.
bool isFolder(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

render::RenderSettings PoseRenderSettings::defaultPicture() {
    render::RenderSettings s;
    s.width = 340;
    s.height = 296;
    s.samples = render::look::DefaultSamples;
    s.threads = 0;
    s.maxBounces = render::look::MaxBounces;
    s.rouletteDepth = render::look::RouletteDepth;
    s.exposure = render::look::Exposure;
    return s;
}

double sceneGroundHeight() {
    // Computed on the first call and kept for the life of the process. The scene is built directly
    // and not through poseRenderScene(), which calls this function and would re-enter the
    // initialisation. The ground is left out so that only the pieces decide the lowest point.
    static const double height = [] {
        render::SceneLook look;
        look.textures = false;
        look.ground = false;
        return render::sceneFromRecording(recordWorld(Pose::initial(), AnimationState{}), render::Camera(), look)->lowestPoint();
    }();
    return height;
}

std::shared_ptr<render::RenderScene> poseRenderScene(const Pose& pose, AnimationState animation,
                                                     const PoseRenderSettings& settings) {
    render::Camera camera;
    Matrix4 toWorld;
    // The viewing transform takes world to eye space, and the render camera needs the reverse. If
    // it has no inverse, the camera falls back to a fresh Matrix4().
    if (!viewingTransform(pose.camera).invertAffine(toWorld)) toWorld = Matrix4();
    camera.toWorld = toWorld;
    camera.fieldOfView = ArmatonView::FieldOfView;
    camera.nearDistance = ArmatonView::NearPlane;
    camera.farDistance = ArmatonView::FarPlane;

    render::SceneLook look;
    look.lights = {viewSun(ArmatonView::light0Position), viewSun(ArmatonView::light1Position)};
    look.sky = render::look::SkyRadiance;
    look.ground = settings.ground;
    look.groundHeight = sceneGroundHeight();
    look.groundAlbedo = render::look::GroundAlbedo;
    look.textures = settings.textures;
    return render::sceneFromRecording(recordWorld(pose, animation), camera, look);
}

CommandResult writeRenderFile(const Pose& pose, AnimationState animation, const PoseRenderSettings& settings,
                              const char* path, std::string* why) {
    CommandResult result;
    const std::string problem = render::checkRenderSettings(settings.picture);
    // The order matters: isFolder() is reached only with a path that is neither null nor empty.
    // Refused settings or a missing path give EINVAL, a folder gives EISDIR. `why` receives the
    // settings' problem, which is an empty string when only the path was at fault.
    if (!problem.empty() || !path || !*path || isFolder(path)) {
        result.status = CommandResult::Status::NotCreated;
        result.error = !problem.empty() || !path || !*path ? EINVAL : EISDIR;
        if (why) *why = problem;
        return result;
    }
    // The output is opened first: a folder that cannot take it fails at once, not after the render.
    AtomicFile file;
    if (!file.open(path)) {
        result.status = CommandResult::Status::NotCreated;
        result.error = errno;
        return result;
    }
    std::string error;
    const render::RenderImage image = render::renderScene(poseRenderScene(pose, animation, settings), settings.picture, &error);
    // An image of width 0 is how a failed render shows itself; its reason is in `error`.
    if (image.width == 0) {
        result.status = CommandResult::Status::NotCreated;
        result.error = ENOMEM;
        if (why) *why = error;
        return result;  // the temporary file is discarded with `file`
    }
    const std::vector<unsigned char> pixels = image.pixels8(settings.picture);
    std::vector<unsigned char> bytes;
    // The whole PNG is built in memory first, so when encoding fails nothing has been written to
    // the stream and the file is never committed.
    if (!encodePNGRows(image.width, image.height, image.channels(settings.picture), pixels.data(), bytes)) {
        result.status = CommandResult::Status::NotWritten;
        result.error = EINVAL;
        return result;
    }
    // Cleared so that a code left by earlier work, such as the render, is not reported as the
    // save's failure. If the save fails without setting one, EIO is given.
    errno = 0;
    std::fwrite(bytes.data(), 1, bytes.size(), file.stream());
    if (!file.commit()) {
        result.status = CommandResult::Status::NotWritten;
        result.error = errno != 0 ? errno : EIO;
    }
    return result;
}

// The file commands' work: each saves or reads, and says what happened.
#include "app/FileCommands.h"

#include "draw/DrawState.h"
#include "draw/GltfFile.h"
#include "draw/RayFile.h"
#include "draw/SceneRecording.h"
#include "image/AtomicFile.h"
#include "image/Bmp.h"
#include "image/Png.h"
#include "model/Controls.h"
#include "model/Scene.h"
#include "view/ArmatonView.h"
#include "view/FrameCapture.h"
#include "view/OrbitCamera.h"

#include <algorithm>  // for: all_of()
#include <cerrno>
#include <cstdio>
#include <cstring>  // for: strerror()
#include <fstream>
#include <sys/stat.h>

namespace {

// Carries out the file commands and reports each outcome as a CommandResult, with errno kept as
// the reason where there is one. The ray, bitmap and PNG commands draw or capture the view and
// hand the output to their writers. The glTF commands open the output, gather camera and lights,
// record the scene once per frame, then build and commit the file. Reading a position works on a
// copy of the pose, which replaces the caller's only if something could be read. errno is cleared
// shortly before the calls whose failure it should explain, so an older error is not reported.
CommandResult failed(CommandResult::Status status, int error) {
    CommandResult result;
    result.status = status;
    result.error = error;
    return result;
}

// A path that stat cannot reach counts as no folder, so a missing file goes on to the open, which
// supplies the reason.
bool isFolder(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

constexpr double AnimationFramesPerSecond = 40.0;  // the viewer's animation timer

// One frame of a pose recorded in world space: every piece's and joint's
// placement is its world placement.
SceneRecording recordWorldScene(const Pose& pose, AnimationState animation) {
    SceneRecorder recorder;
    drawBearFishScene(pose, animation, Matrix4(), SceneSinks{&recorder});
    return recorder.take();
}

// Where the camera of a pose is: at the orbit camera's eye, looking at its
// look-at point with its up vector; the inverse of the viewing transform.
Matrix4 cameraPlacement(const CameraPose& pose) {
    Matrix4 world;
    if (!viewingTransform(pose).invertAffine(world)) world = Matrix4();
    return world;
}

// The camera of a pose, framing a picture of `aspect`.
GltfCamera poseCamera(const CameraPose& pose, double aspect) {
    GltfCamera result{};
    const Matrix4 world = cameraPlacement(pose);
    for (int i = 0; i < 16; ++i) result.world[i] = world.m[i];
    result.yfov = ArmatonView::FieldOfView * 3.14159265358979323846 / 180.0;
    result.aspect = aspect;
    result.znear = ArmatonView::NearPlane;
    result.zfar = ArmatonView::FarPlane;
    return result;
}

GltfLight viewLight(const char* name, const float* position, const float* diffuse) {
    GltfLight light;
    light.name = name;
    for (int i = 0; i < 3; ++i) {
        light.toward[i] = position[i];
        light.color[i] = diffuse[i];
    }
    light.intensity = 1.0;
    return light;
}

GltfScene sceneFrame(const CameraPose& camera, double aspect, int quality) {
    GltfScene scene;
    scene.divisions = qualityDivisions(quality);
    scene.camera = poseCamera(camera, aspect);
    scene.lights.push_back(viewLight("Light 0", ArmatonView::light0Position, ArmatonView::light0Diffuse));
    scene.lights.push_back(viewLight("Light 1", ArmatonView::light1Position, ArmatonView::light1Diffuse));
    scene.generator = std::string("Armaton ") + ARMATON_VERSION;
    // The images where the view finds them, read once for the file.
    scene.images = {loadTextureImage(PieceTexture::Bear), loadTextureImage(PieceTexture::Fish)};
    return scene;
}

// Builds the file into `file`, opened before the scene was drawn so that an
// output that cannot be created is known before any work is done.
CommandResult saveGlb(const GltfScene& scene, AtomicFile& file) {
    std::string glb, problem;
    int error = 0;
    if (!buildGlb(scene, glb, problem, &error)) {
        file.discard();
        return failed(CommandResult::Status::NotWritten, error);
    }
    errno = 0;
    // The commit is reached only after a full write, so a short one is not committed. A failure
    // that leaves errno at 0 is reported as EIO, so that the message still has a reason.
    if (std::fwrite(glb.data(), 1, glb.size(), file.stream()) != glb.size() || !file.commit())
        return failed(CommandResult::Status::NotWritten, errno != 0 ? errno : EIO);
    return CommandResult();
}

CommandResult openOutput(AtomicFile& file, const char* path) {
    errno = 0;
    if (!file.open(path)) return failed(CommandResult::Status::NotCreated, errno);
    return CommandResult();
}

}  // namespace

// The ": " is part of the text, so callers can append the result directly to a file name. An error
// of 0 adds nothing.
std::string CommandResult::reason() const {
    return error != 0 ? std::string(": ") + std::strerror(error) : std::string();
}

namespace {

// A ray file of one frame that `draw` hands to the writer it is given.
CommandResult writeRay(const char* path, const std::function<void(RayFileWriter&)>& draw) {
    RayFileWriter writer;
    errno = 0;
    if (!writer.open(path)) return failed(CommandResult::Status::NotCreated, errno);
    draw(writer);
    errno = 0;
    if (!writer.commit()) return failed(CommandResult::Status::NotWritten, errno);
    return CommandResult();
}

}  // namespace

CommandResult writeRayFile(ArmatonView& view, const char* path) {
    return writeRay(path, [&](RayFileWriter& writer) {
        SceneSinkSwap swap(view.sinks, view.drawer, writer);  // records where the view would draw
        view.drawScene(view.sinks, view.viewMatrix());
    });
}

CommandResult writeRayFile(const Pose& pose, AnimationState animation, const char* path) {
    return writeRay(path, [&](RayFileWriter& writer) {
        drawBearFishScene(pose, animation, viewingTransform(pose.camera), SceneSinks{&writer});
    });
}

Picture capturePicture(ArmatonView& view) {
    Picture picture;
    picture.width = view.w();
    picture.height = view.h();
    picture.pixels = captureFrame(view);
    return picture;
}

CommandResult writeBitmapFile(ArmatonView& view, const char* path) {
    return writeBitmapFile(capturePicture(view), path);
}

CommandResult writeBitmapFile(const Picture& picture, const char* path) {
    errno = 0;
    if (picture.pixels.empty() || !writeBMP(path, picture.width, picture.height, picture.pixels.data()))
        return failed(CommandResult::Status::NotWritten, errno);
    return CommandResult();
}

CommandResult writePngFile(ArmatonView& view, const char* path) { return writePngFile(capturePicture(view), path); }

CommandResult writePngFile(const Picture& picture, const char* path) {
    errno = 0;
    if (picture.pixels.empty() || !writePNG(path, picture.width, picture.height, picture.pixels.data()))
        return failed(CommandResult::Status::NotWritten, errno);
    return CommandResult();
}

CommandResult writeGltfFile(ArmatonView& view, const char* path, int quality) {
    AtomicFile file;
    const CommandResult opened = openOutput(file, path);
    if (!opened.written()) return opened;
    GltfScene scene = sceneFrame(view.camera->pose(), static_cast<double>(view.w()) / view.h(), quality);
    SceneRecorder recorder;
    view.drawScene(SceneSinks{&recorder}, Matrix4());  // world space
    scene.frames.push_back(recorder.take());
    return saveGlb(scene, file);
}

CommandResult writeGltfFile(const Pose& pose, AnimationState animation, double aspect, const char* path,
                            int quality) {
    GltfSceneFile file(aspect, quality, false);
    const CommandResult opened = file.open(path);
    if (!opened.written()) return opened;
    file.addFrame(pose, animation, 0);
    return file.commit();
}

CommandResult writeGltfAnimation(const std::vector<int>& frames, const std::function<Pose(int)>& poseOf,
                                 double aspect, const char* path, int quality, const std::function<void()>& frameDone) {
    GltfSceneFile file(aspect, quality, true);
    const CommandResult opened = file.open(path);
    if (!opened.written()) return opened;
    for (int frame : frames) {
        file.addFrame(poseOf(frame), AnimationState{}, frame);
        frameDone();
    }
    return file.commit();
}

GltfSceneFile::GltfSceneFile(double aspect, int quality, bool animated)
    : aspect(aspect), quality(quality), animated(animated) {}

CommandResult GltfSceneFile::open(const char* path) {
    scene = GltfScene();
    return openOutput(file, path);
}

void GltfSceneFile::addFrame(const Pose& pose, AnimationState animation, int frame) {
    if (scene.frames.empty()) {
        scene = sceneFrame(pose.camera, aspect, quality);
        firstFrame = frame;
        held = HeldControl{FishScaleFactor, frame, pose.controls[FishScaleFactor], false};
    }
    // The number of the fish's pieces follows its scale factor, and a glTF
    // animation cannot add or remove nodes: every frame is drawn with the
    // first frame's.
    const Pose* drawn = &pose;
    Pose holding;
    if (pose.controls[FishScaleFactor] != held.value) {
        holding = pose;
        holding.controls[FishScaleFactor] = held.value;
        drawn = &holding;
        held.changed = true;
    }
    scene.frames.push_back(recordWorldScene(*drawn, animation));
    if (animated) {
        scene.times.push_back((frame - firstFrame) / AnimationFramesPerSecond);
        scene.cameraPlacements.push_back(cameraPlacement(pose.camera));
    }
}

CommandResult GltfSceneFile::commit() {
    if (scene.frames.empty()) {
        file.discard();
        return failed(CommandResult::Status::NotWritten, EINVAL);
    }
    // A camera that stays needs no channel: the file is as a still camera's.
    const std::vector<Matrix4>& cameras = scene.cameraPlacements;
    if (std::all_of(cameras.begin(), cameras.end(), [&](const Matrix4& m) { return m == cameras.front(); }))
        scene.cameraPlacements.clear();
    const CommandResult result = saveGlb(scene, file);
    scene = GltfScene();  // the recordings' memory, given back at once
    return result;
}

void GltfSceneFile::discard() {
    file.discard();
    scene = GltfScene();
}

CommandResult writePositionFile(const Pose& pose, const char* path) {
    const std::string text = formatPosition(pose);
    errno = 0;
    if (!AtomicFile::writeWhole(path, text.data(), text.size()))
        return failed(CommandResult::Status::NotWritten, errno);
    return CommandResult();
}

CommandResult readPositionFile(const char* path, Pose& pose) {
    // A folder opens like a file but its first read fails: it cannot be read
    // either, and is reported as such rather than loaded as an empty pose.
    if (isFolder(path)) return failed(CommandResult::Status::NotOpened, EISDIR);
    errno = 0;
    std::ifstream in(path);
    if (!in) return failed(CommandResult::Status::NotOpened, errno);
    // Forces a first read, as opening alone does not show whether reading works. An empty file
    // only sets the end-of-file state, not bad(), and goes on to the parser.
    in.peek();
    if (in.bad()) return failed(CommandResult::Status::NotOpened, errno);

    // Starts from the caller's pose, so controls that a partial file does not reach keep their
    // present values. A file with no number in it returns before the copy is handed back.
    Pose read = pose;
    CommandResult result;
    result.read = readPosition(in, read);
    if (result.read.nothingRead()) {
        result.status = CommandResult::Status::NotAPosition;
        return result;
    }
    pose = read;
    if (result.read.stoppedEarly()) result.status = CommandResult::Status::ReadPartly;
    return result;
}

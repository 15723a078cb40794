// The file commands' work: each saves or reads, and says what happened.
#include "app/FileCommands.h"

#include "draw/DrawState.h"
#include "draw/GltfFile.h"
#include "draw/RayFile.h"
#include "draw/SceneRecording.h"
#include "image/AtomicFile.h"
#include "image/Png.h"
#include "model/Scene.h"
#include "view/ArmatonView.h"
#include "view/FrameCapture.h"
#include "view/OrbitCamera.h"

#include <GL/gl.h>
#include <cmath>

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

// One draw of the scene onto the identity, recorded: every piece's and
// joint's matrix is then its world matrix.
SceneRecording recordWorldScene(ArmatonView& view) {
    // The matrix calls below act on the current GL context, so a shown view's own context is
    // selected first.
    if (view.shown()) view.make_current();
    SceneRecorder recorder;
    {
        // The inner block ends the swap's life before take() is called on the recorder.
        SceneSinkSwap swap(glSceneSink(), recorder);
        glMatrixMode(GL_MODELVIEW);
        // The view's modelview matrix is saved and put back around the drawing. The matrix mode is
        // left at GL_MODELVIEW.
        glPushMatrix();
        glLoadIdentity();
        drawBearFishScene();
        glPopMatrix();
    }
    return recorder.take();
}

// The view's camera: at the orbit camera's eye, looking at its look-at
// point with its up vector, as gluLookAt places it.
GltfCamera viewCamera(ArmatonView& view) {
    OrbitCamera& camera = *view.camera;
    // Eye, look-at point and up vector are read just below, so pending changes have to be worked
    // out first.
    if (camera.isDirty()) camera.updateViewingParameters();
    const Vec3 eye = camera.getPosition(), centre = camera.getLookAt(), up = camera.getUp();
    double f[3] = {double(centre.x) - eye.x, double(centre.y) - eye.y, double(centre.z) - eye.z};
    const double fn = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    GltfCamera result{};
    // The world axes stand in when no direction can be found: eye and look-at point coincide, or
    // the up vector is parallel to the view. The three are replaced together or not at all, so the
    // axes stay perpendicular and no division by zero occurs.
    double s[3] = {1, 0, 0}, u[3] = {0, 1, 0}, back[3] = {0, 0, 1};
    if (fn > 0) {
        for (double& c : f) c /= fn;
        // Side is forward x up, and u is side x forward. With the eye at (0,0,10), the look-at
        // point at the origin and up (0,1,0), f is (0,0,-1), side (1,0,0), u (0,1,0) and back
        // (0,0,1).
        double side[3] = {f[1] * up.z - f[2] * up.y, f[2] * up.x - f[0] * up.z, f[0] * up.y - f[1] * up.x};
        const double sn = std::sqrt(side[0] * side[0] + side[1] * side[1] + side[2] * side[2]);
        if (sn > 0) {
            for (int i = 0; i < 3; ++i) s[i] = side[i] / sn;
            u[0] = s[1] * f[2] - s[2] * f[1];
            u[1] = s[2] * f[0] - s[0] * f[2];
            u[2] = s[0] * f[1] - s[1] * f[0];
            for (int i = 0; i < 3; ++i) back[i] = -f[i];
        }
    }
    double* m = result.world;  // columns: screen right, screen up, backwards, the eye
    for (int i = 0; i < 3; ++i) {
        m[i] = s[i];
        m[4 + i] = u[i];
        m[8 + i] = back[i];
        m[12 + i] = 0;
        // Indices 3, 7 and 11 are the bottom row of a column-major matrix. Together with m[15] = 1
        // they make it a plain rotation and translation.
        m[4 * i + 3] = 0;
    }
    m[12] = eye.x;
    m[13] = eye.y;
    m[14] = eye.z;
    m[15] = 1;
    result.yfov = ArmatonView::FieldOfView * 3.14159265358979323846 / 180.0;
    result.aspect = static_cast<double>(view.w()) / view.h();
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

// qualityDivisions() takes no argument, so the wanted quality is put into the shared DrawState for
// the call and the viewer's own is restored afterwards.
int divisionsFor(int quality) {
    DrawState& state = DrawState::instance();
    const int saved = state.quality;
    state.quality = quality;
    const int divisions = qualityDivisions();
    state.quality = saved;
    return divisions;
}

// Fills in what the frames share and leaves the frame list empty, so the callers must add at least
// their own recordings before saving.
GltfScene sceneFrame(ArmatonView& view, int quality) {
    GltfScene scene;
    scene.divisions = divisionsFor(quality);
    scene.camera = viewCamera(view);
    scene.lights.push_back(viewLight("Light 0", ArmatonView::light0Position, ArmatonView::light0Diffuse));
    scene.lights.push_back(viewLight("Light 1", ArmatonView::light1Position, ArmatonView::light1Diffuse));
    scene.generator = std::string("Armaton ") + ARMATON_VERSION;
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

CommandResult writeRayFile(ArmatonView& view, const char* path) {
    errno = 0;
    if (!beginRayFile(path)) return failed(CommandResult::Status::NotCreated, errno);
    if (view.shown()) view.make_current();
    view.draw();  // every primitive writes its record instead of drawing
    // Drawing may have left an errno of its own, so it is cleared again before the close.
    errno = 0;
    if (!closeRayFile()) return failed(CommandResult::Status::NotWritten, errno);
    return CommandResult();
}

CommandResult writeBitmapFile(ArmatonView& view, const char* path) {
    errno = 0;
    if (!saveViewAsBMP(view, path)) return failed(CommandResult::Status::NotWritten, errno);
    return CommandResult();
}

CommandResult writePngFile(ArmatonView& view, const char* path) {
    const std::vector<unsigned char> pixels = captureFrame(view);
    errno = 0;
    // An empty capture skips the writer with errno still 0, so that failure carries no reason
    // text.
    if (pixels.empty() || !writePNG(path, view.w(), view.h(), pixels.data()))
        return failed(CommandResult::Status::NotWritten, errno);
    return CommandResult();
}

CommandResult writeGltfFile(ArmatonView& view, const char* path, int quality) {
    AtomicFile file;
    const CommandResult opened = openOutput(file, path);
    // Returning here spares the recording, and leaves the pose untouched because poseFrame has not
    // run yet.
    if (!opened.written()) return opened;
    GltfScene scene = sceneFrame(view, quality);
    scene.frames.push_back(recordWorldScene(view));
    return saveGlb(scene, file);
}

CommandResult writeGltfAnimation(ArmatonView& view, const char* path, int quality, const std::vector<int>& frames,
                                 const std::function<void(int)>& poseFrame,
                                 const std::function<void()>& frameDone) {
    AtomicFile file;
    const CommandResult opened = openOutput(file, path);
    if (!opened.written()) return opened;
    GltfScene scene = sceneFrame(view, quality);
    scene.frames.reserve(frames.size());
    for (int frame : frames) {
        // The pose must be set before the recording, which draws the scene as it stands at that
        // moment.
        poseFrame(frame);
        scene.frames.push_back(recordWorldScene(view));
        // Times count from the first frame listed: frames 100, 200 and 300 are placed at 0, 2.5
        // and 5 seconds. front() is safe to call here because the loop body runs only for a list
        // that is not empty.
        scene.times.push_back((frame - frames.front()) / AnimationFramesPerSecond);
        frameDone();
    }
    return saveGlb(scene, file);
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

// The work of the file commands once a name is chosen: ray file, pictures
// (BMP and PNG), glTF scene and position file, written and read for the viewer's File menu and for the
// batch exporter alike. Nothing here shows or prints anything: each returns a
// CommandResult, which the viewer turns into its alerts and lines on standard
// error and the exporter into its own messages. Every save goes through
// AtomicFile: a failed one leaves the file that was there as it was.
#pragma once

#include "app/PositionFile.h"
#include "draw/GltfFile.h"
#include "image/AtomicFile.h"
#include "model/Animation.h"
#include "model/Pose.h"

#include <functional>
#include <string>
#include <vector>

class ArmatonView;

struct CommandResult {
    enum class Status {
        Done,
        NotCreated,   // the output could not be created (missing or read-only folder, ...)
        NotWritten,   // writing it failed (full disk, ...); nothing was replaced
        NotOpened,    // the input could not be opened (missing, unreadable, a folder)
        NotAPosition, // not one number could be read from it: nothing was changed
        ReadPartly,   // it stopped early: what came before was applied
    };
    Status status = Status::Done;
    int error = 0;      // the errno of the failure; 0 when none is known
    PositionRead read;  // what a position read took from the file

    bool written() const { return status == Status::Done; }
    // The pose was changed: the file was read in full or in part.
    bool applied() const { return status == Status::Done || status == Status::ReadPartly; }
    // ": " and the system's text for `error`, or nothing when none is known.
    std::string reason() const;
};

// The view's next frame as a ray file: its clock advances once and the
// writer stands in the drawer's place among the view's sinks for that frame
// (observers attached to the view see its pieces). No OpenGL.
CommandResult writeRayFile(ArmatonView& view, const char* path);

// One frame of the scene, for a pose (its camera places the view) and an
// animation state, as a ray file. No window, no OpenGL.
CommandResult writeRayFile(const Pose& pose, AnimationState animation, const char* path);

// A frame of a view as pixels: packed RGB, bottom row first (as the BMP and
// PNG writers take them).
struct Picture {
    int width = 0, height = 0;          // pixels
    std::vector<unsigned char> pixels;  // width * height * 3 bytes; empty: none drawn
};

// One frame of the view, rendered into its back buffer and read back. The
// view must be shown.
Picture capturePicture(ArmatonView& view);

// One frame of the view, rendered into its back buffer, as a 24-bit BMP of
// the view's size. The view must be shown.
CommandResult writeBitmapFile(ArmatonView& view, const char* path);
CommandResult writeBitmapFile(const Picture& picture, const char* path);

// The same frame as writeBitmapFile, as an 8-bit RGB PNG.
CommandResult writePngFile(ArmatonView& view, const char* path);
CommandResult writePngFile(const Picture& picture, const char* path);

// The scene as the view would draw it now (its next frame), in Normal mode,
// as a binary glTF (.glb): drawn in world space (the camera's viewing
// transform left out), with the view's camera (its field of view and the
// view's aspect) and its two lights. `quality` (a Quality) sets the
// tessellation.
CommandResult writeGltfFile(ArmatonView& view, const char* path, int quality);

// The same for a pose and an animation state, the camera framing a picture
// of `aspect` (width / height). No window, no OpenGL.
CommandResult writeGltfFile(const Pose& pose, AnimationState animation, double aspect, const char* path,
                            int quality);

// An animation as one binary glTF: for each of `frames` (animation frames,
// increasing) the scene of `poseOf(frame)` (the animation off) is recorded;
// the nodes' motion is sampled at 40 frames a second from the first frame.
// The camera is the first frame's pose's. `frameDone` is called after each
// frame is recorded (for a progress bar). No window, no OpenGL.
CommandResult writeGltfAnimation(const std::vector<int>& frames, const std::function<Pose(int)>& poseOf,
                                 double aspect, const char* path, int quality, const std::function<void()>& frameDone);

// A control that a glTF animation holds at its first frame's value, since
// it changes the scene's pieces themselves, not their placements: "Fish
// Scale Factor" sets the number of the fish's segments (and their taper).
struct HeldControl {
    int control = 0;       // a ControlId
    int frame = 0;         // the animation frame whose value the file holds
    double value = 0;      // that value
    bool changed = false;  // some frame of the file had another value
};

// A binary glTF built a frame at a time, without a window or OpenGL: the
// file is created first, so that an output that cannot be created is known
// before any frame is drawn; each frame is recorded in world space; the file
// is built and written whole by commit(). A still scene holds one frame; an
// animation samples its frames at 40 frames a second from the first; every
// node that moves gets channels (a turn, a move, a piece that grows or
// changes shape), the camera too when the frames' cameras differ. "Fish
// Scale Factor" is held at its first frame's value (heldControl()).
class GltfSceneFile {
public:
    GltfSceneFile(double aspect, int quality, bool animated);  // aspect: width / height; quality: a Quality

    CommandResult open(const char* path);  // NotCreated: nothing to write to
    // The next frame (animation frames increasing); after a successful open.
    void addFrame(const Pose& pose, AnimationState animation, int frame);
    CommandResult commit();  // NotWritten (EINVAL) with no frame; the target then untouched
    void discard();          // the target untouched

    // The control held at the first frame's value, and whether a frame
    // added since open() had another; valid after the first addFrame().
    const HeldControl& heldControl() const { return held; }

private:
    AtomicFile file;
    GltfScene scene;
    double aspect;
    int quality;
    bool animated;
    int firstFrame = 0;
    HeldControl held;
};

// The pose as a position file.
CommandResult writePositionFile(const Pose& pose, const char* path);

// Reads a position file into `pose` (the pose it changes). On NotOpened and
// NotAPosition `pose` is as it was.
CommandResult readPositionFile(const char* path, Pose& pose);

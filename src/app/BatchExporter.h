// BatchExporter: runs an export without the viewer's widgets. For each pose
// file (or the initial pose) and each frame it poses the scene from a Pose
// and writes the ray file and/or the pictures through the same file commands
// as the viewer's File and Export menus, and the pose's glTF scene (with
// frames: one file holding the animation), reporting failures as lines of
// its own instead of dialogs. Pictures are drawn in a window of its own, out
// of sight; ray files and glTF scenes need no window.
#pragma once

#include "app/ExportOptions.h"
#include "app/OutputName.h"
#include "model/Pose.h"

#include "app/FileCommands.h"

#include <ostream>
#include <string>
#include <vector>

class ArmatonView;
class Fl_Window;
class Progress;

// One rendering of the scene: a pose, a frame, and the files it writes.
struct ExportJob {
    std::string poseFile;    // empty: the initial pose and default camera
    bool animated = false;   // "ANIMATE" set for `frame`
    int frame = 0;           // >= 0, when animated
    std::string rayPath;     // empty: no ray file
    std::string bitmapPath;  // empty: no picture
    std::string pngPath;     // empty: no PNG picture
};

// The jobs of an export in the order they run: pose by pose, frame by frame.
// One pose file writes to OUT itself; several write to OUT with "_" and the
// pose's name before the extension. Jobs are made on demand, so a long
// frame range costs no memory.
class ExportPlan {
public:
    explicit ExportPlan(const ExportOptions& options);  // options as parsed: patterns checked

    long long size() const;              // poses (at least one) times frames
    ExportJob job(long long index) const;  // index in [0, size())
    int filesPerJob() const;             // 0 to 3: ray file and pictures

    long long poseCount() const { return static_cast<long long>(poses.size()); }
    long long framesPerPose() const;     // jobs of one pose: 1, or the frames
    // The glTF file of pose `pose` (in [0, poseCount())); empty: none.
    std::string gltfPath(long long pose) const;

private:
    std::vector<std::string> poses;  // "" for the initial pose
    std::string rayOutput, bitmapOutput, pngOutput, gltfOutput;
    bool animated;
    FrameRange frames;
    FramePattern rayPattern, bitmapPattern, pngPattern;  // when animated
};

class BatchExporter {
public:
    explicit BatchExporter(std::ostream& messages);  // messages: standard error
    ~BatchExporter();  // closes the window; the model reads no pose of ours any more

    BatchExporter(const BatchExporter&) = delete;
    BatchExporter& operator=(const BatchExporter&) = delete;

    // For pictures, opens the scene's window at the picture's size out of
    // sight and sets mode and quality (ray files and glTF scenes need no
    // window). False, with a message, when OpenGL cannot draw there.
    bool prepare(const ExportOptions& options);

    // Writes every job's files; a failed pose or file is reported and the
    // rest still written. Returns the exit status: 0 all written, 1 otherwise.
    int run(const ExportOptions& options, bool terminal);

    ArmatonView* getView() const { return view; }  // null before prepare(), and without pictures

private:
    bool loadPose(const std::string& path);            // into `pose`; false: reported
    void poseFrame(const ExportJob& job);              // "ANIMATE" and the camera for the job
    void writeJobFiles(const ExportJob& job);          // its ray file and pictures, counted
    bool writeRay(const std::string& path);            // false: reported
    bool writeBitmap(const std::string& path);         // false: reported
    bool writePng(const std::string& path);            // false: reported
    // A ray or glTF file's result ("ray file", "glTF file"): false, reported,
    // when it was not created or not written.
    bool fileWritten(const CommandResult& result, const char* kind, const std::string& path);
    void report(const std::string& line);

    std::ostream& messages;
    Fl_Window* window = nullptr;  // owned; holds the view
    ArmatonView* view = nullptr;
    double aspect = 340.0 / 296.0;  // the pictures' width / height, which the glTF camera frames
    Pose pose = Pose::initial();  // what the scene is drawn from
    PoseControls poseControls{pose};
    Progress* progress = nullptr;  // the running export's, while run() runs
    long long written = 0, failed = 0;  // files of the running export
};

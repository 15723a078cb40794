// BatchExporter: runs an export without the viewer's widgets. It checks
// first that every output's folder can be written; then, in one loop, for
// each pose file (or the initial pose) and each frame, it makes the frame
// once (with a keyed animation, the keys' pose at that frame over the pose
// file's) and hands it to every output of the table of formats
// (app/OutputFormat.h): a file per frame is written at once, an animation's
// file (glTF) takes every frame of its pose and is written at the pose's
// end. Failures are reported as lines of its own; the first one stops the
// run unless asked to go on. Pictures are drawn in a window of its own, out
// of sight; the other outputs need no window.
#pragma once

#include "app/ExportOptions.h"
#include "app/OutputFormat.h"
#include "app/OutputName.h"
#include "app/Progress.h"
#include "model/Pose.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

class ArmatonView;
class Fl_Window;

// One output of an export: its format and the name given to it.
struct PlannedOutput {
    const OutputFormat* format;
    std::string name;      // OUT as given
    FramePattern pattern;  // for a file per frame with --frames: the name, checked
};

// One frame of one pose and the files it writes.
struct ExportJob {
    std::string poseFile;            // empty: the initial pose and default camera
    bool animated = false;           // "ANIMATE" set for `frame`
    int frame = 0;                   // >= 0, when animated
    std::vector<std::string> paths;  // by output of the plan: the file the frame goes into

    // The file of output `option` ("--ray"); empty when not asked for.
    std::string path(const std::string& option, const std::vector<PlannedOutput>& outputs) const;
};

// The files of an export in the order they are written: pose by pose, frame
// by frame. One pose file writes to OUT itself; several write to OUT with
// "_" and the pose's name before the extension. Names are made on demand, so
// a long frame range costs no memory.
class ExportPlan {
public:
    explicit ExportPlan(const ExportOptions& options);  // options as parsed: patterns checked

    const std::vector<PlannedOutput>& outputs() const { return planned; }
    long long poseCount() const { return static_cast<long long>(poses.size()); }
    const std::string& poseFile(long long pose) const;  // pose in [0, poseCount()); "": the initial pose
    long long framesPerPose() const;                    // 1, or the frames of --frames
    int frameNumber(long long frameIndex) const;        // frameIndex in [0, framesPerPose())
    long long size() const;                             // poses times frames: the frames drawn at most

    // The file output `output` writes for a pose's frame: a file per frame
    // its own, a file for the animation the pose's (whatever the frame).
    std::string path(size_t output, long long pose, long long frameIndex) const;
    ExportJob job(long long index) const;  // index in [0, size())

    int filesPerFrame() const;      // outputs that write a file per frame
    int filesPerAnimation() const;  // outputs that write one file for all the frames of a pose
    long long filesPerPose() const;
    long long files() const;        // every file of the export

private:
    std::vector<std::string> poses;  // "" for the initial pose
    std::vector<PlannedOutput> planned;
    bool animated;
    FrameRange frames;
};

// Watches the frame loop: every frame made, and every frame an output is
// given. For tests.
class ExportObserver {
public:
    virtual ~ExportObserver() = default;
    virtual void frameMade(const ExportFrame& frame) = 0;
    virtual void frameHanded(const OutputFormat& format, const ExportFrame& frame) = 0;
};

class BatchExporter {
public:
    explicit BatchExporter(std::ostream& messages);  // messages: standard error
    ~BatchExporter();  // closes the window

    BatchExporter(const BatchExporter&) = delete;
    BatchExporter& operator=(const BatchExporter&) = delete;

    // Before anything is drawn: every output's folder (that of its first
    // file) exists and can be written. False, with one message for each
    // folder that cannot (missing, not a folder, read-only, not ours).
    bool checkOutputs(const ExportOptions& options);

    // For pictures, opens the scene's window at the picture's size out of
    // sight and sets mode and quality (the other outputs need no window).
    // False, with a message, when OpenGL cannot draw there.
    bool prepare(const ExportOptions& options);

    // Writes every file, in one loop over the poses and frames. The first
    // file that cannot be written stops the run (files written before it are
    // kept), unless options.keepGoing. Returns the exit status: 0 all
    // written (or already there, with --skip-existing), 1 otherwise.
    int run(const ExportOptions& options, bool terminal);

    void setObserver(ExportObserver* watcher) { observer = watcher; }  // not owned; null: none
    ArmatonView* getView() const { return view; }  // null before prepare(), and without pictures

private:
    using Writers = std::vector<std::unique_ptr<OutputWriter>>;
    void exportPose(const ExportPlan& plan, long long pose, Writers& writers, const ExportOptions& options);
    // The files that take every frame of the pose (an animation's), begun
    // before its first frame so that one that cannot be created is known
    // before any frame is drawn for it. By output: begun.
    std::vector<bool> beginAnimationFiles(const ExportPlan& plan, long long pose, Writers& writers);
    // Frame `frameIndex` of the pose: made once, unless every file of it is
    // there already, and handed to every output that wants it.
    void exportFrame(const ExportPlan& plan, long long pose, long long frameIndex, Writers& writers,
                     const std::vector<bool>& collecting, const ExportOptions& options);
    // --skip-existing: the file is there, whole. One there but cut short is
    // reported, and written again.
    bool alreadyWritten(const OutputFormat& format, const std::string& path);
    // An animation's file written, counted, and its writer's warning said.
    void finishAnimationFile(OutputWriter& writer, const OutputFormat& format, const std::string& path);
    bool loadPose(const std::string& path);  // into `pose`; false: reported
    // A file's outcome, counted.
    void tally(const CommandResult& result, const OutputFormat& format, const std::string& path);
    // A file that could not be written: reported and counted; it stops the
    // run unless the user asked to go on.
    void fail(const CommandResult& result, const OutputFormat& format, const std::string& path);
    void report(const std::string& line);

    std::ostream& messages;
    Fl_Window* window = nullptr;  // owned; holds the view
    ArmatonView* view = nullptr;
    Pose pose = Pose::initial();  // the pose being exported, as read from its file
    PoseControls poseControls{pose};
    ExportObserver* observer = nullptr;
    Progress* progress = nullptr;  // the running export's, while run() runs
    ExportCounts counts;           // of the running export
    bool keepGoing = false;
    bool skipExisting = false;
    bool stopped = false;          // a file failed and the run stops
};

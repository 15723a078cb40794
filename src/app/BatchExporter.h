// BatchExporter: runs an export on the initialised application. For each
// pose file (or the initial pose) and each frame it writes the ray file
// and/or the picture through the same code as the viewer's File menu
// commands, reporting failures as lines of its own instead of dialogs.
#pragma once

#include "app/ExportOptions.h"
#include "app/OutputName.h"

#include <ostream>
#include <string>
#include <vector>

class ArmatonWindows;
class Progress;

// One rendering of the scene: a pose, a frame, and the files it writes.
struct ExportJob {
    std::string poseFile;    // empty: the initial pose and default camera
    bool animated = false;   // "ANIMATE" set for `frame`
    int frame = 0;           // >= 0, when animated
    std::string rayPath;     // empty: no ray file
    std::string bitmapPath;  // empty: no picture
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
    int filesPerJob() const;             // 1 or 2

private:
    std::vector<std::string> poses;  // "" for the initial pose
    std::string rayOutput, bitmapOutput;
    bool animated;
    FrameRange frames;
    FramePattern rayPattern, bitmapPattern;  // when animated
};

// The "ANIMATE" value that shows animation frame `frame` (>= 0). "ANIMATE" 0
// means no animation, so frame 0 is shown as one whole cycle of every
// animated joint later, which is the same picture.
double animateValueForFrame(int frame);

class BatchExporter {
public:
    // windows: those of the initialised application. messages: standard error.
    BatchExporter(ArmatonWindows& windows, std::ostream& messages);

    // Sizes the "Model" window, sets mode and quality, shows the window out
    // of sight and turns the timed animation off. False, with a message, when
    // OpenGL cannot draw there.
    bool prepare(const ExportOptions& options);

    // Writes every job's files; a failed pose or file is reported and the
    // rest still written. Returns the exit status: 0 all written, 1 otherwise.
    int run(const ExportOptions& options, bool terminal);

private:
    void resetPose();                                  // initial controls, default camera
    bool loadPose(const std::string& path);            // false: reported
    bool writeRay(const std::string& path);            // false: reported
    bool writeBitmap(const std::string& path);         // false: reported
    void report(const std::string& line);

    ArmatonWindows& windows;
    std::ostream& messages;
    Progress* progress = nullptr;  // the running export's, while run() runs
};

// The batch export: jobs planned from the options, then run pose by pose on
// the application's own windows, with the File menu commands' file work.
#include "app/BatchExporter.h"

#include "app/ArmatonApplication.h"
#include "app/ArmatonWindows.h"
#include "app/Progress.h"
#include "draw/DrawState.h"
#include "image/Bmp.h"
#include "model/AnimatedJoints.h"
#include "model/Animation.h"
#include "model/Controls.h"
#include "view/ArmatonView.h"
#include "view/OrbitCamera.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <cerrno>
#include <cstring>  // for: strerror()
#include <numeric>  // for: lcm()
#include <sys/stat.h>

namespace {

constexpr int OutOfSight = 64;  // pixels beyond the screen's top-left corner

// Saves go through AtomicFile: a failed one leaves no partial file, and a
// file that was there stays as it was.
const char* const NothingWritten = " (no file written or changed)";

// Frames after which every animated joint is back where it started: the
// least common multiple of their periods.
int wholeAnimationCycle() {
    const AnimatedJoint* joints[] = {&upperBodyJoint, &leftShoulderJoint, &rightShoulderJoint, &hipJoint,
                                     &leftKneeJoint,  &rightKneeJoint,    &headBendJoint,      &tailBendJoint};
    int cycle = 1;
    for (const AnimatedJoint* joint : joints) cycle = std::lcm(cycle, joint->period);
    return cycle;
}

std::string reason(int error) { return error != 0 ? std::string(": ") + std::strerror(error) : ""; }

bool isFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

double animateValueForFrame(int frame) {
    return frame != 0 ? frame : wholeAnimationCycle();
}

ExportPlan::ExportPlan(const ExportOptions& options)
    : poses(options.poseFiles), rayOutput(options.rayOutput), bitmapOutput(options.bitmapOutput),
      animated(options.animated), frames(options.frames) {
    if (poses.empty()) poses.push_back("");
    if (animated) {
        std::string error;
        FramePattern::parse(rayOutput, rayPattern, error);
        FramePattern::parse(bitmapOutput, bitmapPattern, error);
    }
}

long long ExportPlan::size() const {
    return static_cast<long long>(poses.size()) * (animated ? frames.count() : 1);
}

int ExportPlan::filesPerJob() const { return (rayOutput.empty() ? 0 : 1) + (bitmapOutput.empty() ? 0 : 1); }

ExportJob ExportPlan::job(long long index) const {
    const long long framesPerPose = animated ? frames.count() : 1;
    ExportJob job;
    job.poseFile = poses[static_cast<size_t>(index / framesPerPose)];
    // Several poses: each one's name goes into its output names.
    const std::string insert = poses.size() > 1 ? "_" + poseStem(job.poseFile) : "";
    if (!animated) {
        if (!rayOutput.empty()) job.rayPath = insertBeforeExtension(rayOutput, insert);
        if (!bitmapOutput.empty()) job.bitmapPath = insertBeforeExtension(bitmapOutput, insert);
        return job;
    }
    job.animated = true;
    job.frame = frames.frame(index % framesPerPose);
    if (!rayOutput.empty()) job.rayPath = rayPattern.fileName(job.frame, insert);
    if (!bitmapOutput.empty()) job.bitmapPath = bitmapPattern.fileName(job.frame, insert);
    return job;
}

BatchExporter::BatchExporter(ArmatonWindows& windows, std::ostream& messages)
    : windows(windows), messages(messages) {}

bool BatchExporter::prepare(const ExportOptions& options) {
    if (!Fl_Gl_Window::can_do(windows.view->mode())) {
        messages << "armaton-export: this display offers no double-buffered OpenGL visual\n";
        return false;
    }
    setDrawMode(options.drawMode);
    setQuality(options.quality);

    // The view fills the "Model" window, so the picture has the window's
    // size. The window is placed beyond the screen's top-left corner and
    // kept from the window manager, which would otherwise place it in sight.
    Fl_Window* window = windows.modelWindow;
    window->resize(-options.width - OutOfSight, -options.height - OutOfSight, options.width, options.height);
    window->set_override();
    Fl::visual(FL_DOUBLE);
    window->show();
    windows.view->show();  // as the viewer shows it
    for (int i = 0; i < 300 && !windows.view->shown(); ++i) Fl::wait(0.01);
    Fl::flush();  // the first frame: textures read, their messages printed now
    if (!windows.view->shown() || windows.view->w() != options.width || windows.view->h() != options.height) {
        messages << "armaton-export: couldn't open a " << options.width << "x" << options.height
                 << " OpenGL window\n";
        return false;
    }
    // The viewer's timer clears this at its first tick while Animate > Enable
    // is off; the pose then comes from the sliders and "ANIMATE".
    animating = false;
    return true;
}

int BatchExporter::run(const ExportOptions& options, bool terminal) {
    const ExportPlan plan(options);
    const long long filesPerJob = plan.filesPerJob();
    Progress bar(messages, Progress::styleFor(filesPerJob * plan.size(), terminal), plan.size());
    progress = &bar;

    long long written = 0;
    long long failed = 0;
    std::string currentPose;
    bool poseLoaded = false;
    for (long long i = 0; i < plan.size(); ++i) {
        const ExportJob job = plan.job(i);
        if (i == 0 || job.poseFile != currentPose) {
            currentPose = job.poseFile;
            resetPose();
            poseLoaded = job.poseFile.empty() || loadPose(job.poseFile);
        }
        if (!poseLoaded) {
            failed += filesPerJob;
            bar.frameDone();
            continue;
        }
        if (job.animated) ArmatonApplication::instance().setControlValue(AnimateFrame, animateValueForFrame(job.frame));
        animating = false;
        if (!job.rayPath.empty()) (writeRay(job.rayPath) ? written : failed) += 1;
        if (!job.bitmapPath.empty()) (writeBitmap(job.bitmapPath) ? written : failed) += 1;
        bar.frameDone();
    }
    bar.finish(written, failed);
    progress = nullptr;
    return failed == 0 ? 0 : 1;
}

void BatchExporter::resetPose() {
    // Every pose starts where a freshly started viewer does, so a pose file
    // that sets only some controls gives the same files in any order.
    ControlSpec initial[ControlCount];
    fillControlTable(initial);
    ArmatonApplication& app = ArmatonApplication::instance();
    for (int i = 0; i < app.getNumControls() && i < ControlCount; ++i) app.setControlValue(i, initial[i].value);
    *windows.view->camera = OrbitCamera();
}

bool BatchExporter::loadPose(const std::string& path) {
    errno = 0;
    if (isFolder(path)) {
        report("armaton-export: couldn't read position file '" + path + "': it is a folder");
        return false;
    }
    if (windows.applyPositionFile(path.c_str())) return true;
    report("armaton-export: couldn't read position file '" + path + "'" + reason(errno));
    return false;
}

bool BatchExporter::writeRay(const std::string& path) {
    errno = 0;
    switch (windows.writeRayFile(path.c_str())) {
    case ArmatonWindows::RayFileResult::Written: return true;
    case ArmatonWindows::RayFileResult::NotOpened:
        report("armaton-export: couldn't create ray file '" + path + "'" + reason(errno));
        return false;
    case ArmatonWindows::RayFileResult::NotWritten:
        report("armaton-export: couldn't write ray file '" + path + "'" + reason(errno) + NothingWritten);
        return false;
    }
    return false;
}

bool BatchExporter::writeBitmap(const std::string& path) {
    errno = 0;
    if (windows.writeBitmapFile(path.c_str())) return true;
    report("armaton-export: couldn't write bitmap file '" + path + "'" + reason(errno) + NothingWritten);
    return false;
}

void BatchExporter::report(const std::string& line) {
    if (progress)
        progress->message(line);
    else
        messages << line << '\n';
}

// The batch export: files planned from the options, the outputs' folders
// checked, then one loop over poses and frames that makes each frame once
// and hands it to every output.
#include "app/BatchExporter.h"

#include "app/FileCommands.h"
#include "draw/DrawState.h"
#include "image/AtomicFile.h"  // for: StopSignalBlock
#include "model/AnimatedJoints.h"
#include "model/Controls.h"
#include "model/KeyedAnimation.h"
#include "view/BearFishModel.h"
#include "view/OrbitCamera.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <algorithm>  // for: find()
#include <cerrno>
#include <cstring>    // for: strerror()
#include <sys/stat.h>  // for: stat()
#include <unistd.h>   // for: access()

namespace {

constexpr int OutOfSight = 64;  // pixels beyond the screen's top-left corner

// Saves go through AtomicFile: a failed one leaves no partial file, and a
// file that was there stays as it was.
const char* const NothingWritten = " (no file written or changed)";

// The folder a file goes into, as the user wrote it ("." for a bare name).
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Why a file cannot be written at `path`, as far as can be told without
// writing: a folder of that name is there, or (for `folderWhy`) its folder
// is missing, not a folder or cannot be written into (a read-only file
// system says so here too). Empty when it can. A device or pipe there is
// written in place, whatever its folder.
struct Unwritable {
    std::string fileWhy;    // the file itself cannot be written
    std::string folderWhy;  // its folder cannot be written into
};

Unwritable whyNotWritable(const std::string& path) {
    Unwritable result;
    struct stat info;
    if (stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) result.fileWhy = std::strerror(EISDIR);
        else if (!S_ISREG(info.st_mode) && access(path.c_str(), W_OK) != 0) result.fileWhy = std::strerror(errno);
        if (!S_ISREG(info.st_mode)) return result;
    }
    const std::string folder = folderOf(path);
    if (stat(folder.c_str(), &info) != 0) result.folderWhy = std::strerror(errno);
    else if (!S_ISDIR(info.st_mode)) result.folderWhy = std::strerror(ENOTDIR);
    else if (access(folder.c_str(), W_OK | X_OK) != 0) result.folderWhy = std::strerror(errno);
    return result;
}

// A file that is there under its final name is complete: every save goes
// through AtomicFile, which puts a file under its name only when whole.
bool isThere(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string ExportJob::path(const std::string& option, const std::vector<PlannedOutput>& outputs) const {
    for (size_t i = 0; i < outputs.size() && i < paths.size(); ++i)
        if (option == outputs[i].format->option) return paths[i];
    return "";
}

ExportPlan::ExportPlan(const ExportOptions& options)
    : poses(options.poseFiles), animated(options.animated), frames(options.frames) {
    if (poses.empty()) poses.push_back("");
    for (const RequestedOutput& out : options.outputs) {
        PlannedOutput output{out.format, out.name, FramePattern()};
        std::string error;
        if (animated && out.format->extent == OutputExtent::FilePerFrame)
            FramePattern::parse(out.name, output.pattern, error);
        planned.push_back(output);
    }
}

const std::string& ExportPlan::poseFile(long long pose) const { return poses[static_cast<size_t>(pose)]; }

long long ExportPlan::framesPerPose() const { return animated ? frames.count() : 1; }

int ExportPlan::frameNumber(long long frameIndex) const { return animated ? frames.frame(frameIndex) : 0; }

long long ExportPlan::size() const { return poseCount() * framesPerPose(); }

std::string ExportPlan::path(size_t output, long long pose, long long frameIndex) const {
    const PlannedOutput& out = planned[output];
    // Several poses: each one's name goes into its output names.
    const std::string insert = poses.size() > 1 ? "_" + poseStem(poseFile(pose)) : "";
    if (animated && out.format->extent == OutputExtent::FilePerFrame)
        return out.pattern.fileName(frameNumber(frameIndex), insert);
    return insertBeforeExtension(out.name, insert);
}

ExportJob ExportPlan::job(long long index) const {
    const long long pose = index / framesPerPose();
    const long long frameIndex = index % framesPerPose();
    ExportJob job;
    job.poseFile = poseFile(pose);
    job.animated = animated;
    job.frame = frameNumber(frameIndex);
    for (size_t o = 0; o < planned.size(); ++o) job.paths.push_back(path(o, pose, frameIndex));
    return job;
}

int ExportPlan::filesPerFrame() const {
    return static_cast<int>(std::count_if(planned.begin(), planned.end(), [](const PlannedOutput& out) {
        return out.format->extent == OutputExtent::FilePerFrame;
    }));
}

int ExportPlan::filesPerAnimation() const { return static_cast<int>(planned.size()) - filesPerFrame(); }

long long ExportPlan::filesPerPose() const { return filesPerFrame() * framesPerPose() + filesPerAnimation(); }

long long ExportPlan::files() const { return filesPerPose() * poseCount(); }

BatchExporter::BatchExporter(std::ostream& messages) : messages(messages) {}

BatchExporter::~BatchExporter() { delete window; }

bool BatchExporter::checkOutputs(const ExportOptions& options) {
    const ExportPlan plan(options);
    bool ok = true;
    std::vector<std::string> badFolders;  // each said once
    for (size_t o = 0; o < plan.outputs().size(); ++o) {
        // The first file's folder: the pose's name and the frame number go
        // into the file's name, not its folder (unless a pattern puts the
        // number there: such folders are met as the frames come).
        const std::string path = plan.path(o, 0, 0);
        const std::string kind = plan.outputs()[o].format->fileKind;
        const Unwritable why = whyNotWritable(path);
        if (!why.fileWhy.empty()) {
            report("armaton-export: can't write " + kind + " '" + path + "': " + why.fileWhy + " (nothing written)");
            ok = false;
        }
        if (why.folderWhy.empty()) continue;
        ok = false;
        const std::string folder = folderOf(path);
        if (std::find(badFolders.begin(), badFolders.end(), folder) != badFolders.end()) continue;
        badFolders.push_back(folder);
        report("armaton-export: can't write " + kind + "s in folder '" + folder + "': " + why.folderWhy +
               " (nothing written)");
    }
    return ok;
}

bool BatchExporter::prepare(const ExportOptions& options) {
    // Only pictures need a window and OpenGL.
    if (!options.needsDisplay()) return true;
    // Threads that the toolkit or OpenGL start now (a software renderer's)
    // keep the stop signals blocked: they go to this thread, which saves the
    // files. One that comes meanwhile waits until the window is up.
    StopSignalBlock block;
    // The view fills its window, so the picture has the window's size. The
    // window is placed beyond the screen's top-left corner and kept from the
    // window manager, which would otherwise place it in sight. It is made
    // as the viewer makes its "Model" window, so that both draw alike.
    window = new Fl_Window(-options.width - OutOfSight, -options.height - OutOfSight, options.width,
                           options.height, "Model");
    view = createBearFishModel(0, 0, options.width, options.height, nullptr);
    window->resizable(view);
    window->end();
    if (!Fl_Gl_Window::can_do(view->mode())) {
        messages << "armaton-export: this display offers no double-buffered OpenGL visual\n";
        return false;
    }
    // The viewer starts in Normal mode and has drawn in it before the user
    // can choose another: Flat Shaded and Wireframe light every piece with
    // the material its last Normal frame left in GL. So the first frame here
    // is drawn in Normal mode too, and the chosen mode is set after it.
    view->drawState().drawMode = Normal;
    view->drawState().quality = options.quality;
    view->controls = &poseControls;
    // The pose comes from the pose's "ANIMATE", never from the clock.
    view->animation.running = false;

    window->set_override();
    Fl::visual(FL_DOUBLE);
    window->show();
    view->show();  // as the viewer shows it
    for (int i = 0; i < 300 && !view->shown(); ++i) Fl::wait(0.01);
    Fl::flush();  // the first frame: textures read, their messages printed now
    if (!view->shown() || view->w() != options.width || view->h() != options.height) {
        messages << "armaton-export: couldn't open a " << options.width << "x" << options.height
                 << " OpenGL window\n";
        return false;
    }
    view->make_current();
    view->draw();  // that Normal frame, into the back buffer, whether or not the flush drew one
    view->drawState().drawMode = options.drawMode;
    return true;
}

int BatchExporter::run(const ExportOptions& options, bool terminal) {
    const ExportPlan plan(options);
    const WriterContext context{options};
    Writers writers;
    for (const PlannedOutput& out : plan.outputs()) writers.push_back(out.format->makeWriter(context));
    // An animation's file is long work for one file: its frames count as
    // files for the choice of a progress bar.
    const long long work = plan.filesPerFrame() * plan.size() +
                           plan.filesPerAnimation() * (options.animated ? plan.size() : plan.poseCount());
    Progress bar(messages, Progress::styleFor(work, terminal), plan.size());
    progress = &bar;
    counts = ExportCounts();
    keepGoing = options.keepGoing;
    skipExisting = options.skipExisting;
    stopped = false;

    for (long long p = 0; p < plan.poseCount() && !stopped; ++p) exportPose(plan, p, writers, options);

    if (stopped) counts.unwritten = plan.files() - counts.written - counts.failed - counts.skipped;
    bar.finish(counts);
    progress = nullptr;
    return counts.failed == 0 && counts.unwritten == 0 ? 0 : 1;
}

void BatchExporter::exportPose(const ExportPlan& plan, long long p, Writers& writers, const ExportOptions& options) {
    // Every pose starts where a freshly started viewer does, so a pose file
    // that sets only some controls gives the same files in any order.
    pose = Pose::initial();
    const std::string& file = plan.poseFile(p);
    if (!(file.empty() || loadPose(file))) {
        counts.failed += plan.filesPerPose();
        for (long long i = 0; i < plan.framesPerPose(); ++i) progress->frameDone();
        return;
    }
    const std::vector<bool> collecting = beginAnimationFiles(plan, p, writers);
    for (long long i = 0; i < plan.framesPerPose() && !stopped; ++i)
        exportFrame(plan, p, i, writers, collecting, options);
    for (size_t o = 0; o < plan.outputs().size(); ++o) {
        if (!collecting[o]) continue;
        if (stopped)
            writers[o]->discard();  // not written: counted with the rest
        else
            finishAnimationFile(*writers[o], *plan.outputs()[o].format, plan.path(o, p, 0));
    }
}

std::vector<bool> BatchExporter::beginAnimationFiles(const ExportPlan& plan, long long p, Writers& writers) {
    const std::vector<PlannedOutput>& outputs = plan.outputs();
    std::vector<bool> collecting(outputs.size(), false);
    for (size_t o = 0; o < outputs.size() && !stopped; ++o) {
        if (outputs[o].format->extent != OutputExtent::FileForAnimation) continue;
        const std::string path = plan.path(o, p, 0);
        if (skipExisting && alreadyWritten(*outputs[o].format, path)) {
            ++counts.skipped;
            continue;
        }
        const CommandResult begun = writers[o]->begin(path);
        if (begun.written())
            collecting[o] = true;  // counted when it is finished
        else
            fail(begun, *outputs[o].format, path);
    }
    return collecting;
}

void BatchExporter::exportFrame(const ExportPlan& plan, long long p, long long i, Writers& writers,
                                const std::vector<bool>& collecting, const ExportOptions& options) {
    const std::vector<PlannedOutput>& outputs = plan.outputs();
    std::vector<size_t> due;  // the outputs with a file of this frame to write
    std::vector<std::string> paths(outputs.size());
    for (size_t o = 0; o < outputs.size(); ++o) {
        if (outputs[o].format->extent != OutputExtent::FilePerFrame) continue;
        paths[o] = plan.path(o, p, i);
        if (skipExisting && alreadyWritten(*outputs[o].format, paths[o]))
            ++counts.skipped;
        else
            due.push_back(o);
    }
    const bool anyCollecting = std::find(collecting.begin(), collecting.end(), true) != collecting.end();
    if (!due.empty() || anyCollecting) {  // else every file of the frame is there: nothing to draw
        // The frame, made once for every output.
        // A keyed animation poses every control (and the camera, when it
        // keys it); the built-in one is shown through "ANIMATE".
        const int number = plan.frameNumber(i);
        Pose framePose = options.animation ? options.animation->poseAt(number, pose) : pose;
        if (options.animated && !options.animation) framePose.controls[AnimateFrame] = animateValueForFrame(number);
        const ExportFrame frame(framePose, options.animated, number, view);
        if (observer) observer->frameMade(frame);
        for (size_t o : due) {
            OutputWriter& writer = *writers[o];
            const CommandResult begun = writer.begin(paths[o]);
            if (begun.written()) {
                writer.add(frame);
                if (observer) observer->frameHanded(*outputs[o].format, frame);
            }
            tally(begun.written() ? writer.finish() : begun, *outputs[o].format, paths[o]);
            if (stopped) return;
        }
        for (size_t o = 0; o < outputs.size(); ++o) {
            if (!collecting[o]) continue;
            writers[o]->add(frame);
            if (observer) observer->frameHanded(*outputs[o].format, frame);
        }
    }
    progress->frameDone();
}

bool BatchExporter::alreadyWritten(const OutputFormat& format, const std::string& path) {
    if (isCompleteOutputFile(format, path)) return true;
    // Every save is atomic, so a file cut short comes from outside: say so,
    // since it is written again.
    if (isThere(path))
        report("armaton-export: " + std::string(format.fileKind) + " '" + path + "' is there but incomplete; "
               "writing it again");
    return false;
}

void BatchExporter::finishAnimationFile(OutputWriter& writer, const OutputFormat& format, const std::string& path) {
    const CommandResult result = writer.finish();
    tally(result, format, path);
    const std::string warning = writer.warning();
    if (result.written() && !warning.empty())
        report("armaton-export: warning: " + std::string(format.fileKind) + " '" + path + "': " + warning);
}

bool BatchExporter::loadPose(const std::string& path) {
    const CommandResult result = readPositionFile(path.c_str(), pose);
    switch (result.status) {
    case CommandResult::Status::NotOpened:
        report("armaton-export: couldn't read position file '" + path + "'" +
               (result.error == EISDIR ? std::string(": it is a folder") : result.reason()));
        return false;
    case CommandResult::Status::NotAPosition:
        report("armaton-export: couldn't read position file '" + path +
               "': not one number could be read (no file written for it)");
        return false;
    case CommandResult::Status::ReadPartly:
        report("armaton-export: warning: position file '" + path +
               "' was read only in part; what was read is used");
        return true;
    default:
        return true;
    }
}

void BatchExporter::tally(const CommandResult& result, const OutputFormat& format, const std::string& path) {
    if (result.written())
        ++counts.written;
    else
        fail(result, format, path);
}

void BatchExporter::fail(const CommandResult& result, const OutputFormat& format, const std::string& path) {
    switch (result.status) {
    case CommandResult::Status::NotCreated:
        report("armaton-export: couldn't create " + std::string(format.fileKind) + " '" + path + "'" +
               result.reason());
        break;
    default:
        report("armaton-export: couldn't write " + std::string(format.fileKind) + " '" + path + "'" +
               result.reason() + NothingWritten);
        break;
    }
    ++counts.failed;
    if (!keepGoing) stopped = true;
}

void BatchExporter::report(const std::string& line) {
    if (progress)
        progress->message(line);
    else
        messages << line << '\n';
}

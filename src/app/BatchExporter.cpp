// The batch export: jobs planned from the options, then run pose by pose in
// a window of its own, with the File menu commands' file work.
#include "app/BatchExporter.h"

#include "app/FileCommands.h"
#include "app/Progress.h"
#include "draw/DrawState.h"
#include "model/AnimatedJoints.h"
#include "model/Controls.h"
#include "view/BearFishModel.h"
#include "view/OrbitCamera.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <cerrno>

namespace {

constexpr int OutOfSight = 64;  // pixels beyond the screen's top-left corner

// Saves go through AtomicFile: a failed one leaves no partial file, and a
// file that was there stays as it was.
const char* const NothingWritten = " (no file written or changed)";

}  // namespace

ExportPlan::ExportPlan(const ExportOptions& options)
    : poses(options.poseFiles), rayOutput(options.rayOutput), bitmapOutput(options.bitmapOutput),
      pngOutput(options.pngOutput), gltfOutput(options.gltfOutput), animated(options.animated),
      frames(options.frames) {
    if (poses.empty()) poses.push_back("");
    if (animated) {
        std::string error;
        FramePattern::parse(rayOutput, rayPattern, error);
        FramePattern::parse(bitmapOutput, bitmapPattern, error);
        FramePattern::parse(pngOutput, pngPattern, error);
    }
}

long long ExportPlan::framesPerPose() const { return animated ? frames.count() : 1; }

std::string ExportPlan::gltfPath(long long pose) const {
    if (gltfOutput.empty()) return "";
    return insertBeforeExtension(gltfOutput, poses.size() > 1 ? "_" + poseStem(poses[static_cast<size_t>(pose)]) : "");
}

long long ExportPlan::size() const {
    return static_cast<long long>(poses.size()) * (animated ? frames.count() : 1);
}

int ExportPlan::filesPerJob() const {
    return (rayOutput.empty() ? 0 : 1) + (bitmapOutput.empty() ? 0 : 1) + (pngOutput.empty() ? 0 : 1);
}

ExportJob ExportPlan::job(long long index) const {
    const long long framesPerPose = animated ? frames.count() : 1;
    ExportJob job;
    job.poseFile = poses[static_cast<size_t>(index / framesPerPose)];
    // Several poses: each one's name goes into its output names.
    const std::string insert = poses.size() > 1 ? "_" + poseStem(job.poseFile) : "";
    if (!animated) {
        if (!rayOutput.empty()) job.rayPath = insertBeforeExtension(rayOutput, insert);
        if (!bitmapOutput.empty()) job.bitmapPath = insertBeforeExtension(bitmapOutput, insert);
        if (!pngOutput.empty()) job.pngPath = insertBeforeExtension(pngOutput, insert);
        return job;
    }
    job.animated = true;
    job.frame = frames.frame(index % framesPerPose);
    if (!rayOutput.empty()) job.rayPath = rayPattern.fileName(job.frame, insert);
    if (!bitmapOutput.empty()) job.bitmapPath = bitmapPattern.fileName(job.frame, insert);
    if (!pngOutput.empty()) job.pngPath = pngPattern.fileName(job.frame, insert);
    return job;
}

BatchExporter::BatchExporter(std::ostream& messages) : messages(messages) {}

BatchExporter::~BatchExporter() { delete window; }

bool BatchExporter::prepare(const ExportOptions& options) {
    aspect = static_cast<double>(options.width) / options.height;
    // Ray files and glTF scenes are written from the pose alone: only
    // pictures need a window and OpenGL.
    if (!options.needsDisplay()) return true;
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
    const long long perPose = plan.framesPerPose();
    // A glTF animation is long work for one file: its frames count as files
    // for the choice of a progress bar.
    const long long gltfWork = options.gltfOutput.empty() ? 0 : (options.animated ? plan.size() : plan.poseCount());
    Progress bar(messages, Progress::styleFor(plan.filesPerJob() * plan.size() + gltfWork, terminal), plan.size());
    progress = &bar;
    written = failed = 0;

    for (long long p = 0; p < plan.poseCount(); ++p) {
        const long long firstJob = p * perPose;
        const ExportJob first = plan.job(firstJob);
        const std::string gltfPath = plan.gltfPath(p);
        // Every pose starts where a freshly started viewer does, so a pose
        // file that sets only some controls gives the same files in any order.
        pose = Pose::initial();
        if (!(first.poseFile.empty() || loadPose(first.poseFile))) {
            failed += plan.filesPerJob() * perPose + (gltfPath.empty() ? 0 : 1);
            for (long long i = 0; i < perPose; ++i) bar.frameDone();
            continue;
        }
        bool framesDone = false;
        if (!gltfPath.empty()) {
            CommandResult result;
            if (options.animated) {
                std::vector<int> frames;
                for (long long i = 0; i < perPose; ++i) frames.push_back(options.frames.frame(i));
                long long next = firstJob;
                result = writeGltfAnimation(
                    frames,
                    [&](int) {
                        const ExportJob job = plan.job(next++);
                        poseFrame(job);
                        writeJobFiles(job);
                        return pose;
                    },
                    aspect, gltfPath.c_str(), options.gltfQuality(), [&] { bar.frameDone(); });
                // Not created: no frame was drawn, so the other files are still to write.
                framesDone = result.status != CommandResult::Status::NotCreated;
            } else {
                poseFrame(first);
                writeJobFiles(first);
                result = writeGltfFile(pose, AnimationState{}, aspect, gltfPath.c_str(), options.gltfQuality());
                bar.frameDone();
                framesDone = true;
            }
            (fileWritten(result, "glTF file", gltfPath) ? written : failed) += 1;
        }
        if (framesDone) continue;
        for (long long i = 0; i < perPose; ++i) {
            const ExportJob job = plan.job(firstJob + i);
            poseFrame(job);
            writeJobFiles(job);
            bar.frameDone();
        }
    }
    bar.finish(written, failed);
    progress = nullptr;
    return failed == 0 ? 0 : 1;
}

void BatchExporter::poseFrame(const ExportJob& job) {
    if (job.animated) pose.controls[AnimateFrame] = animateValueForFrame(job.frame);
    if (view) view->camera->setPose(pose.camera);
}

void BatchExporter::writeJobFiles(const ExportJob& job) {
    if (!job.rayPath.empty()) (writeRay(job.rayPath) ? written : failed) += 1;
    if (!job.bitmapPath.empty()) (writeBitmap(job.bitmapPath) ? written : failed) += 1;
    if (!job.pngPath.empty()) (writePng(job.pngPath) ? written : failed) += 1;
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

bool BatchExporter::writeRay(const std::string& path) {
    return fileWritten(writeRayFile(pose, AnimationState{}, path.c_str()), "ray file", path);
}

bool BatchExporter::writeBitmap(const std::string& path) {
    const CommandResult result = writeBitmapFile(*view, path.c_str());
    if (result.written()) return true;
    report("armaton-export: couldn't write bitmap file '" + path + "'" + result.reason() + NothingWritten);
    return false;
}

bool BatchExporter::writePng(const std::string& path) {
    const CommandResult result = writePngFile(*view, path.c_str());
    if (result.written()) return true;
    report("armaton-export: couldn't write PNG file '" + path + "'" + result.reason() + NothingWritten);
    return false;
}

bool BatchExporter::fileWritten(const CommandResult& result, const char* kind, const std::string& path) {
    switch (result.status) {
    case CommandResult::Status::Done: return true;
    case CommandResult::Status::NotCreated:
        report("armaton-export: couldn't create " + std::string(kind) + " '" + path + "'" + result.reason());
        return false;
    default:
        report("armaton-export: couldn't write " + std::string(kind) + " '" + path + "'" + result.reason() +
               NothingWritten);
        return false;
    }
}

void BatchExporter::report(const std::string& line) {
    if (progress)
        progress->message(line);
    else
        messages << line << '\n';
}

// The Render window's render: its settings, its state and its picture.
#include "app/RenderJob.h"

#include "image/Png.h"

#include <algorithm>  // for: std::min()
#include <cerrno>
#include <sched.h>  // for: sched_getaffinity()
#include <thread>

namespace {

CommandResult notWritten(int error) {
    CommandResult result;
    result.status = CommandResult::Status::NotWritten;
    result.error = error;
    return result;
}

}  // namespace

int availableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    // A process pinned to 2 cores of 8 gets 2 here, where hardware_concurrency() might say 8. That
    // count is only the fallback, and since it may be 0 when unknown, the result is then 1.
    if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0) return CPU_COUNT(&cores);
    const unsigned all = std::thread::hardware_concurrency();
    return all > 0 ? static_cast<int>(all) : 1;
}

PoseRenderSettings viewerRenderSettings(int width, int height) {
    PoseRenderSettings settings;
    settings.picture.width = width;
    settings.picture.height = height;
    settings.picture.samples = ViewerRenderSamples;
    settings.picture.threads = std::min(availableCores(), render::MaxRenderThreads);
    settings.picture.workerNice = ViewerRenderNice;
    return settings;
}

RenderJob::RenderJob(std::function<void()> passDone) {
    // The listener holds its own copy of passDone. An empty function is not installed, because
    // calling it would throw.
    if (passDone) renderer.setPassListener([passDone](const render::RenderProgress&) { passDone(); });
}

RenderJob::~RenderJob() { renderer.stop(); }

bool RenderJob::start(const Pose& pose, AnimationState animation, int width, int height) {
    // The old render must end before its picture and settings are replaced. They are cleared even
    // if the new size is then refused, and in that case the scene is not built at all.
    renderer.stop();
    pixels.clear();
    pixelSamples = 0;
    pixelSeconds = 0;
    stoppedEarly = false;
    current = viewerRenderSettings(width, height);
    started = render::checkRenderSettings(current.picture).empty() &&
              renderer.start(poseRenderScene(pose, animation, current), current.picture);
    return started;
}

void RenderJob::stop() {
    // Asked before the renderer is stopped, since afterwards it would no longer be running. Should
    // the last pass still complete in between, status() reports Done, because it compares the
    // samples first.
    if (started && renderer.progress().running) stoppedEarly = true;
    renderer.stop();
    update();
}

bool RenderJob::update() {
    if (!started) return false;
    const render::RenderImage latest = renderer.snapshot();
    // Within one render the sample count identifies the pass, so an equal count means this picture
    // is already held and the conversion to 8 bits is skipped. start() resets the count to 0 for
    // the next render.
    if (latest.width == 0 || latest.samples == 0 || latest.samples == pixelSamples) return false;
    pixels = latest.pixels8(current.picture);
    pixelSamples = latest.samples;
    pixelSeconds = renderer.progress().seconds;
    return true;
}

RenderStatus RenderJob::status() const {
    RenderStatus status;
    if (!started) return status;
    const render::RenderProgress progress = renderer.progress();
    status.samples = pixelSamples;
    status.samplesWanted = current.picture.samples;
    status.width = current.picture.width;
    status.height = current.picture.height;
    status.seconds = pixelSeconds;
    // The order of the tests decides: a failure first, then a complete picture, even if stop() was
    // called, then an early stop. Failed and stopped renders report the renderer's own time, the
    // others that of the picture shown.
    if (progress.failed) {
        status.state = RenderStatus::State::Failed;
        status.seconds = progress.seconds;
    } else if (pixelSamples == status.samplesWanted) {
        status.state = RenderStatus::State::Done;
    } else if (stoppedEarly) {
        status.state = RenderStatus::State::Stopped;
        status.seconds = progress.seconds;
    } else {
        // Running, or finished with its last pass not yet taken by update().
        status.state = RenderStatus::State::Running;
    }
    return status;
}

CommandResult RenderJob::savePng(const char* path) const {
    if (pixels.empty()) return notWritten(EINVAL);
    errno = 0;
    // The size comes from `current`, which matches `pixels` because start() replaces the one and
    // clears the other together.
    if (!writePNGRows(path, current.picture.width, current.picture.height, 3, pixels.data()))
        return notWritten(errno != 0 ? errno : EIO);
    return CommandResult();
}

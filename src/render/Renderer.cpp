// The renderer's passes: spans of rows handed out to workers through one
// atomic counter, each pixel's samples summed in their order, the picture published
// under a lock at the end of every whole pass. The workers live as long as
// the render: a pass is handed to them all at once, and ends when every one
// has run out of rows.
#include "render/Renderer.h"

#include "image/AtomicFile.h"  // for: StopSignalBlock

#include <algorithm>  // for: std::min()
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>            // for: std::bad_alloc
#include <sys/resource.h> // for: getpriority(), setpriority()
#include <sys/syscall.h>  // for: SYS_gettid
#include <unistd.h>       // for: syscall()

namespace render {

namespace {

int64_t nowTicks() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string sizeText(const RenderSettings& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// Raises the calling thread's nice value by `increment` (at most to the
// lowest priority). On Linux the nice value belongs to each thread, and a
// thread starts with its creator's: the workers a pass starts from this
// thread inherit it. Raising it needs no privilege; a failure leaves the
// priority as it was, which changes nothing in the picture.
void lowerThisThreadsPriority(int increment) {
    const id_t self = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, self);
    if (now == -1 && errno != 0) return;
    setpriority(PRIO_PROCESS, self, std::min(now + increment, MaxRenderNice));
}

}  // namespace

std::string checkRenderSettings(const RenderSettings& s) {
    if (s.width < 1 || s.height < 1) return "the picture size " + sizeText(s) + " has no pixels";
    if (s.width > MaxRenderSide || s.height > MaxRenderSide ||
        static_cast<long long>(s.width) * s.height > MaxRenderPixels)
        return "the picture size " + sizeText(s) + " is too large (at most " + std::to_string(MaxRenderSide) +
               " pixels a side and " + std::to_string(MaxRenderPixels) + " pixels)";
    if (s.samples < 1 || s.samples > MaxRenderSamples)
        return "samples per pixel must be from 1 to " + std::to_string(MaxRenderSamples) + ", not " + std::to_string(s.samples);
    if (s.threads < 0 || s.threads > MaxRenderThreads)
        return "threads must be from 1 to " + std::to_string(MaxRenderThreads) + " (0: one per core), not " + std::to_string(s.threads);
    if (s.maxBounces < 0 || s.maxBounces > 1000) return "bounces must be from 0 to 1000";
    if (s.firstPassSamples < 1 || s.maxPassSamples < s.firstPassSamples) return "bad pass sizes";
    if (!(s.exposure >= 0) || !(s.exposure < 1e30)) return "the exposure must be a finite number, 0 or more";
    if (s.workerNice < 0 || s.workerNice > MaxRenderNice)
        return "the threads' nice increment must be from 0 to " + std::to_string(MaxRenderNice);
    return {};
}

std::vector<unsigned char> RenderImage::pixels8(const RenderSettings& settings) const {
    const int n = channels(settings);
    std::vector<unsigned char> out(static_cast<size_t>(width) * height * n);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        const float* p = &rgba[4 * i];
        const double alpha = p[3];
        double c[3] = {p[0], p[1], p[2]};
        if (settings.output == RenderOutput::Picture)
            for (double& x : c) x *= settings.exposure;
        // With a transparent background the sky gave nothing: the colour of
        // the covered part is the mean over it (straight alpha).
        if (settings.transparentBackground && alpha > 0)
            for (double& x : c) x /= alpha;
        for (int k = 0; k < 3; ++k) {
            if (settings.output == RenderOutput::Normal) {
                const double v = c[k] * 255 + 0.5;
                out[i * n + k] = static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
            } else {
                out[i * n + k] = linearToSrgb8(c[k]);
            }
        }
        if (n == 4) {
            const double a = alpha * 255 + 0.5;
            out[i * n + 3] = static_cast<unsigned char>(a < 0 ? 0 : a > 255 ? 255 : a);
        }
    }
    return out;
}

Renderer::~Renderer() { stop(); }

void Renderer::setPassListener(std::function<void(const RenderProgress&)> listener) {
    stop();
    passListener = std::move(listener);
}

bool Renderer::start(std::shared_ptr<const RenderScene> newScene, const RenderSettings& settings, std::string* error) {
    stop();
    const std::string problem = checkRenderSettings(settings);
    if (!problem.empty() || !newScene) {
        if (error) *error = newScene ? problem : "no scene";
        return false;
    }
    scene = std::move(newScene);
    current = settings;
    if (current.threads == 0) {
        const unsigned cores = std::thread::hardware_concurrency();
        current.threads = cores > 0 ? static_cast<int>(cores) : 1;
    }
    cancelled = false;
    {
        std::lock_guard<std::mutex> lock(published);
        progressState = RenderProgress();
        progressState.samplesWanted = current.samples;
        progressState.running = true;
        means.clear();
    }
    startTicks = nowTicks();
    {
        // The render's threads take no stop signal: a program that saves
        // with AtomicFile gets SIGINT, SIGTERM and SIGHUP on its own thread.
        const StopSignalBlock block;
        coordinator = std::thread([this] { run(); });
    }
    return true;
}

void Renderer::stop() {
    cancelled = true;
    if (coordinator.joinable()) coordinator.join();
}

void Renderer::wait() {
    std::unique_lock<std::mutex> lock(published);
    ended.wait(lock, [this] { return !progressState.running; });
}

RenderProgress Renderer::progress() const {
    std::lock_guard<std::mutex> lock(published);
    return progressState;
}

RenderImage Renderer::snapshot() const {
    RenderImage image;
    std::lock_guard<std::mutex> lock(published);
    if (means.empty()) return image;
    image.width = current.width;
    image.height = current.height;
    image.samples = progressState.samplesDone;
    image.rgba = means;
    return image;
}

void Renderer::run() {
    if (current.workerNice > 0) lowerThisThreadsPriority(current.workerNice);
    const size_t pixels = static_cast<size_t>(current.width) * current.height;
    bool allocated = true;
    try {
        sums.assign(4 * pixels, 0.0);
        std::lock_guard<std::mutex> lock(published);
        means.assign(4 * pixels, 0.0f);
    } catch (const std::bad_alloc&) {
        allocated = false;
        sums.clear();
        sums.shrink_to_fit();
    }
    // The other workers, started once (after the priority above, which they
    // inherit) and kept for every pass: a thread started for each pass would
    // first be queued on its creator's core until the scheduler moved it,
    // which, with the short first passes, kept two threads from rendering
    // much faster than one.
    PassCrew crew;
    std::vector<std::thread> workers;
    if (allocated)
        for (int t = 1; t < current.threads; ++t) workers.emplace_back([this, &crew] { crewMember(crew); });
    int done = 0, pass = 0;
    int passSamples = current.firstPassSamples;
    while (allocated && done < current.samples && !cancelled) {
        const int n = std::min(passSamples, current.samples - done);
        crew.begin(nextSpan, done, n, static_cast<int>(workers.size()));
        renderRows(done, n);
        crew.waitForEnd();
        if (cancelled) break;
        done += n;
        ++pass;
        RenderProgress now;
        {
            std::lock_guard<std::mutex> lock(published);
            const double scale = 1.0 / done;
            for (size_t i = 0; i < 4 * pixels; ++i) means[i] = static_cast<float>(sums[i] * scale);
            progressState.samplesDone = done;
            progressState.passesDone = pass;
            progressState.seconds = (nowTicks() - startTicks) * 1e-6;
            progressState.finished = done == current.samples;
            now = progressState;
        }
        if (passListener) passListener(now);
        passSamples = std::min(passSamples * 2, current.maxPassSamples);
    }
    crew.dismiss();
    for (std::thread& w : workers) w.join();
    RenderProgress last;
    {
        std::lock_guard<std::mutex> lock(published);
        progressState.running = false;
        progressState.failed = !allocated;
        progressState.seconds = (nowTicks() - startTicks) * 1e-6;
        last = progressState;
    }
    ended.notify_all();
    if (!allocated && passListener) passListener(last);
}

void Renderer::PassCrew::begin(std::atomic<int>& spans, int first, int samples, int members) {
    std::lock_guard<std::mutex> lock(mutex);
    spans = 0;
    firstSample = first;
    passSamples = samples;
    busy = members;
    ++pass;
    started.notify_all();
}

void Renderer::PassCrew::waitForEnd() {
    std::unique_lock<std::mutex> lock(mutex);
    finished.wait(lock, [this] { return busy == 0; });
}

void Renderer::PassCrew::dismiss() {
    std::lock_guard<std::mutex> lock(mutex);
    quit = true;
    started.notify_all();
}

void Renderer::crewMember(PassCrew& crew) {
    int seen = 0;  // the last pass this worker rendered
    for (;;) {
        int first = 0, samples = 0;
        {
            std::unique_lock<std::mutex> lock(crew.mutex);
            crew.started.wait(lock, [&] { return crew.quit || crew.pass != seen; });
            if (crew.quit) return;
            seen = crew.pass;
            first = crew.firstSample;
            samples = crew.passSamples;
        }
        renderRows(first, samples);
        std::lock_guard<std::mutex> lock(crew.mutex);
        if (--crew.busy == 0) crew.finished.notify_one();
    }
}

void Renderer::renderRows(int firstSample, int samples) {
    const RenderScene& s = *scene;
    PathSettings path;
    path.maxBounces = current.maxBounces;
    path.rouletteDepth = current.rouletteDepth;
    path.radiance = current.output == RenderOutput::Picture;
    const int w = current.width, h = current.height;
    const double tanHalf = tanHalfFieldOfView(s.camera);
    const RenderOutput output = current.output;
    const bool transparent = current.transparentBackground;
    const uint32_t renderSeed = current.seed;
    const int spansPerRow = (w + SpanPixels - 1) / SpanPixels;
    for (;;) {
        const int span = nextSpan.fetch_add(1);
        const int y = span / spansPerRow;
        if (y >= h) return;
        const int x0 = (span % spansPerRow) * SpanPixels, x1 = std::min(w, x0 + SpanPixels);
        for (int x = x0; x < x1; ++x) {
            if (cancelled.load(std::memory_order_relaxed)) return;
            const uint32_t seed = renderSeed == 0 ? pixelSeed(x, y) : hashCombine(pixelSeed(x, y), renderSeed);
            // The pixel's sums held here for the pass's samples and stored
            // once: the same additions in the same order as into the film,
            // without a store to memory another worker's pixels share a
            // cache line with at every sample.
            double* sum = &sums[4 * (static_cast<size_t>(y) * w + x)];
            double r = sum[0], g = sum[1], b = sum[2], covered = sum[3];
            for (int k = 0; k < samples; ++k) {
                const PixelSampler sampler(seed, static_cast<uint32_t>(firstSample + k));
                const Sample2 jitter = sampler.get2D(PixelDimension);
                const Ray ray = cameraRay(s.camera, tanHalf, w, h, x + jitter.u, y + jitter.v);
                const PathSample p = tracePath(s, ray, sampler, path);
                Colour c = p.radiance;
                if (output == RenderOutput::Albedo) c = p.albedo;
                if (output == RenderOutput::Normal) c = p.normal * 0.5 + Vector3(0.5, 0.5, 0.5) * p.coverage;
                if (transparent && p.coverage == 0) c = Colour();
                r += c.x;
                g += c.y;
                b += c.z;
                covered += p.coverage;
            }
            sum[0] = r;
            sum[1] = g;
            sum[2] = b;
            sum[3] = covered;
        }
    }
}

RenderImage renderScene(std::shared_ptr<const RenderScene> scene, const RenderSettings& settings, std::string* error) {
    Renderer renderer;
    if (!renderer.start(std::move(scene), settings, error)) return {};
    renderer.wait();
    renderer.stop();
    if (renderer.progress().failed) {
        if (error) *error = "not enough memory for a picture of " + sizeText(settings);
        return {};
    }
    return renderer.snapshot();
}

}  // namespace render

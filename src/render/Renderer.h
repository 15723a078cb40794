// The renderer: a picture of a render scene refined pass by pass on worker
// threads. start() returns at once; each pass adds a few samples to every
// pixel of the film and then publishes the picture so far, which snapshot()
// copies at any time; stop() cancels within a pixel's work and joins every
// thread (so does the destructor). A pixel's samples are seeded by its
// position and their numbers, and each pixel is summed by one thread in
// sample order: the picture is the same, bit for bit, whatever the number of
// threads, their scheduling or the passes' sizes.
#pragma once

#include "render/Integrator.h"
#include "render/RenderScene.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace render {

// What a render makes of each pixel.
enum class RenderOutput {
    Picture,  // the light, exposed, written as sRGB
    Albedo,   // the first hit's albedo, as sRGB (no light needed)
    Normal,   // the first hit's normal in the camera's frame, n / 2 + 0.5, written as it is
};

constexpr int MaxRenderSide = 16384;                     // pixels, width or height
constexpr long long MaxRenderPixels = 8192LL * 8192LL;   // width * height: the film's 48 bytes each
constexpr int MaxRenderSamples = 1 << 20;                // per pixel
constexpr int MaxRenderThreads = 256;
constexpr int MaxRenderNice = 19;                        // the lowest priority a thread can take

struct RenderSettings {
    int width = 340;                       // pixels, in [1, MaxRenderSide]
    int height = 296;                      // pixels, in [1, MaxRenderSide]
    int samples = 256;                     // per pixel, in [1, MaxRenderSamples]
    int threads = 0;                       // workers; 0: one per core
    int maxBounces = 8;                    // bounces after the camera's hit
    int rouletteDepth = 3;                 // bounces before Russian roulette starts
    double exposure = 1.0;                 // linear radiance multiplier before sRGB
    RenderOutput output = RenderOutput::Picture;
    bool transparentBackground = false;    // the sky's pixels transparent (RGBA); else opaque RGB
    int firstPassSamples = 1;              // the first pass's samples per pixel (a quick first picture)
    int maxPassSamples = 16;               // passes double up to this many samples each
    uint32_t seed = 0;                     // another seed gives independent samples (0: the pictures' own)
    int workerNice = 0;                    // in [0, MaxRenderNice]: added to the nice value of the render's
                                           // threads (not the caller's), so that they yield the processor to
                                           // the program's other threads; 0: the caller's priority
};

// Why the settings cannot be rendered ("the size 0x10 ..."); empty when they can.
std::string checkRenderSettings(const RenderSettings& settings);

// The picture so far: per pixel the mean of its samples, linear light
// (before exposure) and coverage, rows top first.
struct RenderImage {
    int width = 0, height = 0;
    int samples = 0;            // per pixel, in every pixel
    std::vector<float> rgba;    // 4 floats a pixel

    // 8-bit pixels for a PNG, rows top first: RGB, or RGBA when the
    // background is transparent (straight alpha).
    std::vector<unsigned char> pixels8(const RenderSettings& settings) const;
    int channels(const RenderSettings& settings) const { return settings.transparentBackground ? 4 : 3; }
};

struct RenderProgress {
    int samplesDone = 0;     // per pixel, in the published picture
    int samplesWanted = 0;   // per pixel, when it is done
    int passesDone = 0;
    double seconds = 0;      // since start(), until the last pass or stop
    bool running = false;
    bool finished = false;   // every sample wanted is in the picture
    bool failed = false;     // the film could not be allocated
};

class Renderer {
public:
    Renderer() = default;
    ~Renderer();  // stops and joins
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Called on the render's own thread after every pass (not under any lock
    // of the renderer's): a window asks for a redraw here (Fl::awake). It may
    // call snapshot() and progress(), never start(), stop() or this setter
    // (which stop the render first, and so would wait for themselves).
    void setPassListener(std::function<void(const RenderProgress&)> listener);

    // Starts a render of `scene` (shared: the render keeps it alive). Stops
    // any render still running first. False, with the reason, when the
    // settings are refused; nothing is allocated then.
    bool start(std::shared_ptr<const RenderScene> scene, const RenderSettings& settings, std::string* error = nullptr);
    // Cancels the render and joins its threads; the picture of the last
    // whole pass stays. Safe when none runs.
    void stop();
    // Blocks until the render ends (finished, stopped, or failed).
    void wait();

    RenderProgress progress() const;
    RenderImage snapshot() const;
    const RenderSettings& settings() const { return current; }

private:
    // The workers besides the render's own thread, for every pass of one
    // render: begin() hands a pass to them all, waitForEnd() returns once
    // each has run out of its rows, dismiss() lets them end.
    struct PassCrew {
        std::mutex mutex;
        std::condition_variable started, finished;
        int pass = 0;            // the number of passes handed out
        int firstSample = 0;     // of the pass handed out
        int passSamples = 0;
        int busy = 0;            // workers still rendering it
        bool quit = false;

        void begin(std::atomic<int>& spans, int first, int samples, int members);  // spans: back to the first
        void waitForEnd();
        void dismiss();
    };

    void run();
    void crewMember(PassCrew& crew);  // a worker's life: every pass handed out, until dismissed
    // The pixels of a row handed out at a time: small enough that the
    // workers end a pass together (a whole row of a 16-sample pass is
    // several milliseconds), large enough that the counter costs nothing.
    static constexpr int SpanPixels = 32;
    void renderRows(int passFirstSample, int passSamples);

    std::shared_ptr<const RenderScene> scene;
    RenderSettings current;
    std::function<void(const RenderProgress&)> passListener;
    std::thread coordinator;
    std::atomic<bool> cancelled{false};
    std::atomic<int> nextSpan{0};   // the next span of a row to render in the pass

    std::vector<double> sums;       // 4 per pixel: the samples' sums, written by the pass's workers
    mutable std::mutex published;   // guards the three below and progressState
    std::vector<float> means;       // 4 per pixel: the last whole pass's means
    RenderProgress progressState;
    std::condition_variable ended;
    int64_t startTicks = 0;
};

// Renders `scene` whole on the calling thread's behalf (with the settings'
// threads) and returns the picture; empty (width 0), with the reason, when
// the settings are refused or the film cannot be allocated.
RenderImage renderScene(std::shared_ptr<const RenderScene> scene, const RenderSettings& settings, std::string* error = nullptr);

}  // namespace render

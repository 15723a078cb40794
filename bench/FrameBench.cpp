// Frame benchmark: the model's frame as the program draws it (the shown view
// redrawn through the toolkit's flush: the view's draw() and the buffer swap
// into the window, animation on, at the default view size) against its
// floor, the same frame's GL/GLU calls replayed from recorded matrices and
// swapped into the same window, in the same process and the same GL context,
// frame for frame. The recorded poses are spread over the animation's whole
// cycle, as the running program draws them. Per quality it reports the
// medians of both, their ratio (the median of the frame-by-frame ratios) and
// the minor page faults per frame; and at the default quality the shown frame
// alone, repeated without the floors in between, with its page faults.
//
//   bench_frame [--untuned] [benchmark options]
// --untuned leaves the allocator at the C library's defaults (to measure what
// tuneAllocator() saves). Needs an X display (Xvfb) and bear.bmp/fish.bmp in
// the working directory.
#include "BenchSupport.h"
#include "FrameReplay.h"

#include "app/ArmatonApplication.h"
#include "app/ArmatonWindows.h"
#include "app/TuneAllocator.h"
#include "draw/DrawState.h"
#include "draw/SceneSink.h"
#include "image/Bmp.h"
#include "model/Animation.h"
#include "view/BearFishModel.h"
#include "model/Controls.h"
#include "view/ArmatonView.h"
#include "view/OrbitCamera.h"

#include <FL/Fl.H>
#include <GL/gl.h>
#include <GL/glu.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int RecordedFrames = 40;  // animation frames, replayed in turn
constexpr int WarmUpFrames = 10;    // per quality, before any sample
// Frame k of the recording shows animation frame k * PoseStride: 40 poses
// spread over 1200 frames, the least common multiple of the joints' periods
// (40, 60, 200, 400), so every pose the running program shows is near one.
constexpr int PoseStride = 30;

ControlSpec controls[ControlCount];
ArmatonView* view = nullptr;
bool tuned = true;

bool startApplication() {
    fillControlTable(controls);
    ArmatonApplication& app = ArmatonApplication::instance();
    app.init(createBearFishModel, controls, ControlCount);
    app.animationEnabled = true;
    Fl::visual(FL_DOUBLE);
    app.getWindows()->show();
    view = app.getWindows()->view;
    // Shown, then exposed: the toolkit draws a window only after its first
    // expose event, so wait until a redraw has really been drawn.
    for (int i = 0; i < 500 && !view->shown(); ++i) Fl::wait(0.01);
    if (!view->shown()) return false;
    view->redraw();
    for (int i = 0; i < 500 && view->damage(); ++i) Fl::wait(0.01);
    if (view->damage()) return false;
    view->make_current();
    return true;
}

// The view's setup, read back once: it is the same for every frame.
FrameSetup recordSetup() {
    FrameSetup s{};
    s.width = view->w();
    s.height = view->h();
    view->make_current();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30.0, static_cast<double>(s.width) / s.height, 1.0, 100.0);
    glGetDoublev(GL_PROJECTION_MATRIX, s.projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    view->camera->applyViewingTransform();
    glGetDoublev(GL_MODELVIEW_MATRIX, s.viewing);
    const float p0[4] = {4.0f, 2.0f, -4.0f, 0.0f}, p1[4] = {-2.0f, 1.0f, 5.0f, 0.0f}, white[4] = {1, 1, 1, 1};
    std::memcpy(s.light0Position, p0, sizeof p0);
    std::memcpy(s.light1Position, p1, sizeof p1);
    std::memcpy(s.light0Diffuse, white, sizeof white);
    std::memcpy(s.light1Diffuse, white, sizeof white);
    return s;
}

// One model frame as the program draws it: the pose of recorded frame `k`
// (the draw advances the counter first), the view redrawn through the
// toolkit (Fl_Gl_Window::flush: make current, draw(), swap the buffers into
// the shown window), then finished.
void drawModelFrame(int k) {
    view->animation.running = true;
    view->animation.frame = k * PoseStride;
    view->redraw();
    Fl::flush();
    view->make_current();
    glFinish();
}

// One floor frame: the recorded calls replayed, swapped into the same window
// and finished, like the model's frame.
void replayFloorFrame(FrameReplayer& replayer, const FrameSetup& setup, const RecordedFrame& frame, bool reload) {
    view->make_current();
    replayer.replay(setup, frame, reload);
    view->swap_buffers();
    glFinish();
}

std::vector<RecordedFrame> recordFrames() {
    std::vector<RecordedFrame> frames;
    for (int k = 0; k < RecordedFrames; ++k) {
        const TextureStats textures = view->drawer.textures.stats();
        const PieceTexture bound = textures.bearTextureBound   ? PieceTexture::Bear
                                   : textures.fishTextureBound ? PieceTexture::Fish
                                                               : PieceTexture::None;
        FrameRecorder recorder(qualityDivisions(view->drawState().quality), bound);
        attachSceneSink(view->sinks, &recorder);
        drawModelFrame(k);
        detachSceneSink(view->sinks, &recorder);
        frames.push_back(recorder.frame);
    }
    return frames;
}

struct Images {
    unsigned char* bear = nullptr;
    unsigned char* fish = nullptr;
    int width = 0, height = 0;
    Images() {
        int w2 = 0, h2 = 0;
        bear = readBMP("bear.bmp", width, height);
        fish = readBMP("fish.bmp", w2, h2);
        if (w2 != width || h2 != height) {
            delete[] fish;
            fish = nullptr;
        }
    }
    ~Images() {
        delete[] bear;
        delete[] fish;
    }
};

const char* qualityName(int quality) {
    static const char* names[] = {"High", "Medium", "Low", "Poor"};
    return names[quality];
}

void BM_Frame(benchmark::State& state) {
    const int quality = static_cast<int>(state.range(0));
    static Images images;
    if (!view || !images.bear || !images.fish) {
        bench::fail(state, "no view or no bear.bmp/fish.bmp in the working directory");
        return;
    }
    view->make_current();
    view->drawState().quality = quality;
    const FrameSetup setup = recordSetup();
    const std::vector<RecordedFrame> frames = recordFrames();
    FrameReplayer replayer(images.bear, images.fish, images.width, images.height);
    for (int i = 0; i < WarmUpFrames; ++i) {
        drawModelFrame(i % RecordedFrames);
        replayFloorFrame(replayer, setup, frames[i % RecordedFrames], true);
        replayFloorFrame(replayer, setup, frames[i % RecordedFrames], false);
    }

    std::vector<double> model, floor, bare, modelCpu;
    long modelFaults = 0, floorFaults = 0;
    int k = 0;
    for (auto _ : state) {
        // The three frames take turns going first, so none gains from order.
        double modelMs = 0;
        for (int turn = 0; turn < 3; ++turn) {
            const int which = (turn + k) % 3;
            const long f0 = bench::minorFaults();
            const double t0 = bench::nowMs(), cpu0 = bench::processCpuMs();
            if (which == 0)
                drawModelFrame(k);
            else
                replayFloorFrame(replayer, setup, frames[k], which == 1);
            const double ms = bench::nowMs() - t0;
            const long faults = bench::minorFaults() - f0;
            if (which == 0) {
                model.push_back(modelMs = ms);
                modelCpu.push_back(bench::processCpuMs() - cpu0);
                modelFaults += faults;
            } else if (which == 1) {
                floor.push_back(ms);
                floorFaults += faults;
            } else {
                bare.push_back(ms);
            }
        }
        state.SetIterationTime(modelMs / 1000.0);
        k = (k + 1) % RecordedFrames;
    }
    const double frameCount = static_cast<double>(model.size());
    const double modelMs = bench::median(model), floorMs = bench::median(floor), bareMs = bench::median(bare);
    state.counters["model_ms"] = modelMs;
    state.counters["floor_ms"] = floorMs;
    state.counters["model_cpu_ms"] = bench::median(modelCpu);  // all threads
    state.counters["ratio"] = bench::pairedRatio(model, floor);
    state.counters["floor_no_reload_ms"] = bareMs;
    state.counters["faults_per_frame"] = modelFaults / frameCount;
    state.counters["floor_faults_per_frame"] = floorFaults / frameCount;
    state.counters["pieces"] = static_cast<double>(frames[0].pieces.size());
    state.counters["tuned"] = tuned ? 1 : 0;
    state.SetLabel(std::string(qualityName(quality)) + (tuned ? "" : " untuned"));
    view->drawState().quality = Medium;
}

// The default quality's shown frame on its own: the view redrawn and flushed
// (draw, then the buffer swap that puts it on screen) frame after frame with
// no floor in between, for the page faults of the whole path, swap included.
void BM_ShownFrame(benchmark::State& state) {
    if (!view) {
        bench::fail(state, "no view");
        return;
    }
    view->drawState().quality = Medium;
    view->animation.running = true;
    for (int i = 0; i < WarmUpFrames; ++i) {
        view->redraw();
        Fl::flush();
    }
    std::vector<double> times;
    long faults = 0;
    for (auto _ : state) {
        const long f0 = bench::minorFaults();
        const double t0 = bench::nowMs();
        view->redraw();
        Fl::flush();
        view->make_current();
        glFinish();
        const double ms = bench::nowMs() - t0;
        faults += bench::minorFaults() - f0;
        times.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["frame_ms"] = bench::median(times);
    state.counters["faults_per_frame"] = static_cast<double>(faults) / static_cast<double>(times.size());
    state.SetLabel(std::string("Medium, drawn and swapped") + (tuned ? "" : " untuned"));
}

}  // namespace

BENCHMARK(BM_ShownFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame)->ArgName("quality")->DenseRange(High, Poor)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--untuned") == 0)
            tuned = false;
        else
            args.push_back(argv[i]);
    }
    if (tuned) tuneAllocator();
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
    if (!startApplication()) {
        std::fputs("bench_frame: the view did not open (no X display?)\n", stderr);
        return 1;
    }
    view->make_current();
    const GLubyte* renderer = glGetString(GL_RENDERER);
    benchmark::AddCustomContext("gl_renderer", renderer ? reinterpret_cast<const char*>(renderer) : "unknown");
    benchmark::AddCustomContext("allocator", tuned ? "tuned" : "untuned (C library defaults)");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ArmatonApplication::destroyInstance();
    return bench::anyFailed() ? 1 : 0;
}

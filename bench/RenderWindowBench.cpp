// The Render window's first picture: from the Render > Render View command
// (the menu item's callback) to the first pass's picture drawn in the shown
// "Render" window and on the X server (the event loop woken by the render's
// thread, the window mapped and exposed, the picture drawn and synced),
// against its floor: the renderer's first pass alone (render::Renderer on the
// same scene, built beforehand, with the viewer's settings: one sample per
// pixel on every core at the viewer's priority, from start() to the pass
// listener). Contender and floor take turns in every iteration, at the Model
// window's 340 x 296; the window is closed (its render stopped) after each.
// `animation:1` runs the same with Animate > Enable on, the timer drawing
// the view between the command and the picture.
//
//   bench_render_window [benchmark options]
// Counters: first_picture_ms (median), floor_ms (median), ratio (the
// median of the iterations' ratios). Goal: the first picture within one
// second. Needs an X display (Xvfb) and bear.bmp/fish.bmp in the working
// directory.
#include "BenchSupport.h"

#include "app/ArmatonApplication.h"
#include "app/ArmatonWindows.h"
#include "app/RenderJob.h"
#include "app/RenderWindow.h"
#include "app/TuneAllocator.h"
#include "model/Controls.h"
#include "view/ArmatonView.h"
#include "view/BearFishModel.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/x.H>  // for: fl_display
#include <benchmark/benchmark.h>
#include <condition_variable>
#include <mutex>

namespace {

constexpr double StepTimeoutMs = 20000;

ControlSpec controls[ControlCount];
ArmatonWindows* windows = nullptr;

bool startApplication() {
    fillControlTable(controls);
    ArmatonApplication& app = ArmatonApplication::instance();
    app.init(createBearFishModel, controls, ControlCount);
    Fl::visual(FL_DOUBLE);
    windows = app.getWindows();
    windows->show();
    ArmatonView* view = windows->view;
    for (int i = 0; i < 500 && !view->shown(); ++i) Fl::wait(0.01);
    view->redraw();
    for (int i = 0; i < 500 && view->damage(); ++i) Fl::wait(0.01);
    Fl::add_timeout(0.0, animationTick);  // the program's timer, as run() starts it
    return view->shown() && !view->damage();
}

// Render > Render View as the menu bar picks it, then the event loop until
// the window has drawn the first pass's picture and the X server has it.
// Milliseconds; negative when it did not come.
double commandToFirstPicture() {
    const double start = bench::nowMs();
    windows->menuBar->picked(windows->menuBar->find_item("Render/Render View"));
    RenderWindow* window = windows->renderWindow;
    while (window->picture->samplesDrawn == 0 || window->damage()) {
        if (bench::nowMs() - start > StepTimeoutMs) return -1;
        Fl::wait(1.0);
    }
    XSync(fl_display, False);
    return bench::nowMs() - start;
}

// The renderer's first pass alone, with the viewer's settings, on a scene
// built beforehand. Milliseconds.
double firstPassAlone(const std::shared_ptr<render::RenderScene>& scene, const PoseRenderSettings& settings) {
    std::mutex lock;
    std::condition_variable passed;
    bool done = false;
    render::Renderer renderer;
    renderer.setPassListener([&](const render::RenderProgress&) {
        std::lock_guard<std::mutex> hold(lock);
        done = true;
        passed.notify_all();
    });
    const double start = bench::nowMs();
    renderer.start(scene, settings.picture);
    std::unique_lock<std::mutex> wait(lock);
    passed.wait(wait, [&] { return done; });
    const double ms = bench::nowMs() - start;
    wait.unlock();
    renderer.stop();
    return ms;
}

void BM_FirstPicture(benchmark::State& state) {
    ArmatonApplication& app = ArmatonApplication::instance();
    app.animationEnabled = state.range(0) != 0;
    const PoseRenderSettings settings = viewerRenderSettings(windows->view->w(), windows->view->h());
    const auto scene = poseRenderScene(windows->view->pose(), windows->view->animation.state(), settings);
    std::vector<double> contender, floor;
    bool contenderFirst = true;
    for (auto _ : state) {
        double command = 0, alone = 0;
        if (!contenderFirst) alone = firstPassAlone(scene, settings);
        command = commandToFirstPicture();
        windows->renderWindow->close();
        if (contenderFirst) alone = firstPassAlone(scene, settings);
        contenderFirst = !contenderFirst;
        if (command < 0) {
            bench::fail(state, "the Render window drew no picture");
            return;
        }
        contender.push_back(command);
        floor.push_back(alone);
        state.SetIterationTime(command / 1000);
        Fl::wait(0.05);  // the closed window's events, before the next command
    }
    state.counters["first_picture_ms"] = bench::median(contender);
    state.counters["floor_ms"] = bench::median(floor);
    state.counters["ratio"] = bench::pairedRatio(contender, floor);
    state.counters["threads"] = settings.picture.threads;
    app.animationEnabled = false;
}

}  // namespace

BENCHMARK(BM_FirstPicture)->ArgName("animation")->DenseRange(0, 1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    tuneAllocator();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    if (!startApplication()) {
        std::fprintf(stderr, "bench_render_window: the viewer's windows could not be shown\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ArmatonApplication::destroyInstance();
    return bench::anyFailed() ? 1 : 0;
}

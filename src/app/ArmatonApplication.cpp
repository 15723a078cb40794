// The application: windows, one label and one slider per control, the model
// view, the event loop and the animation timer.
#include "app/ArmatonApplication.h"

#include "app/ArmatonWindows.h"
#include "app/ControlSlider.h"
#include "app/KeysMenu.h"
#include "app/RedrawPacing.h"
#include "model/Mirror.h"
#include "view/ArmatonView.h"
#include "view/OrbitCamera.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Pack.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>
#include <cstdio>
#include <cstring>  // for: memcmp()

namespace {

ArmatonApplication* application = nullptr;

constexpr int ControlRowHeight = 20;  // pixels, label and slider alike
constexpr int ControlLabelSize = 10;

}  // namespace

ArmatonApplication& ArmatonApplication::instance() {
    if (!application) application = new ArmatonApplication();
    return *application;
}

void ArmatonApplication::destroyInstance() {
    Fl::remove_timeout(animationTick);
    delete application;
    application = nullptr;
}

ArmatonApplication::~ArmatonApplication() {
    delete windows;
    delete[] labelBoxes;
    delete[] sliders;
}

void ArmatonApplication::init(ModelFactory factory, ControlSpec* controls, int count) {
    animationEnabled = false;
    numControls = count;
    windows = new ArmatonWindows();
    labelBoxes = new Fl_Box*[count];
    sliders = new Fl_Value_Slider*[count];

    // The pack stacks its visible children top to bottom, so each control's
    // label sits above its slider and shown controls keep index order.
    const int width = windows->sliderPack->w();
    windows->sliderPack->begin();
    for (int i = 0; i < count; ++i) {
        const ControlSpec& spec = controls[i];
        windows->controlBrowser->add(spec.label);

        Fl_Box* box = new Fl_Box(0, 0, width, ControlRowHeight, spec.label);  // label not copied
        box->labelsize(ControlLabelSize);
        box->hide();
        box->box(FL_FLAT_BOX);
        labelBoxes[i] = box;

        ControlSlider* slider = new ControlSlider(0, 0, width, ControlRowHeight);
        slider->setGestureListener(this);
        slider->type(FL_HOR_SLIDER);
        slider->bounds(spec.minimum, spec.maximum);
        slider->step(spec.step);
        slider->value(spec.value);
        slider->hide();
        sliders[i] = slider;
        slider->callback(sliderChanged);
    }
    windows->sliderPack->end();

    // Replace the placeholder view with the model view, filling the window.
    Fl_Window* modelWindow = windows->modelWindow;
    modelWindow->remove(windows->view);
    delete windows->view;
    modelWindow->begin();
    windows->view = factory(0, 0, modelWindow->w(), modelWindow->h(), nullptr);
    windows->view->setGestureListener(this);
    windows->view->controls = this;  // the model draws what the sliders hold
    modelWindow->resizable(windows->view);
    modelWindow->end();

    history.clear();
    showHistory();
}

void ArmatonApplication::reset() {
    Fl::remove_timeout(animationTick);
    animationEnabled = false;
    if (!windows) return;
    windows->reset();
    windows->view->controls = this;  // a test may have pointed the view at a pose of its own
    for (int i = 0; i < numControls; ++i) hideControl(i);
    applyPose(Pose::initial());
    clearHistory();
    timeline.reset();
    showTimeline();
}

int ArmatonApplication::run() {
    if (numControls == -1) {
        std::fputs("ERROR: ArmatonApplication must be initialized before Run()!\n", stderr);
        return -1;
    }
    Fl::visual(FL_DOUBLE);
    windows->show();
    Fl::add_timeout(0.0, animationTick);
    return Fl::run();
}

double ArmatonApplication::getControlValue(int index) const { return sliders[index]->value(); }

void ArmatonApplication::setControlValue(int index, double value) { sliders[index]->value(value); }

Pose ArmatonApplication::currentPose() const {
    Pose pose;
    for (int i = 0; i < ControlCount; ++i) pose.controls[i] = getControlValue(i);
    pose.camera = windows->view->camera->pose();
    return pose;
}

void ArmatonApplication::applyPose(const Pose& pose) {
    for (int i = 0; i < ControlCount; ++i) {
        const double value = pose.controls[i];
        const double held = getControlValue(i);
        // The slider keeps its value when the new one compares equal, which
        // 0 and -0 do; they print differently in a position file, so a -0
        // (or a +0 after a -0) goes in by way of another value.
        if (value == held && std::memcmp(&value, &held, sizeof value) != 0) setControlValue(i, 1.0);
        setControlValue(i, value);
    }
    windows->view->camera->setPose(pose.camera);
    windows->view->redraw();
}

void ArmatonApplication::gestureBegins() {
    history.beginGesture(currentPose());
    showHistory();  // a gesture whose release never came may have left a step
}

void ArmatonApplication::gestureEnds() {
    const Pose before = history.gestureStart();
    const Pose now = currentPose();
    if (history.endGesture(now)) autoKey(before, now);
    showHistory();
    showTimeline();  // a camera drag's pose may now differ from the keys'
}

bool ArmatonApplication::changePose(const Pose& pose) {
    const Pose before = currentPose();
    applyPose(pose);
    const Pose after = currentPose();
    const bool changed = history.record(before, after);
    if (changed) {
        autoKey(before, after);
        showHistory();
        showTimeline();
    }
    return changed;
}

bool ArmatonApplication::changeKeys(const KeyEdit& edit) {
    const bool changed = history.recordKeys(currentPose(), edit);
    if (changed) showHistory();
    showTimeline();
    return changed;
}

bool ArmatonApplication::changePoseAndKeys(const Pose& pose, const KeyEdit& edit) {
    const Pose before = currentPose();
    applyPose(pose);
    const bool changed = history.record(before, currentPose(), edit);
    if (changed) showHistory();
    showTimeline();
    return changed;
}

void ArmatonApplication::autoKey(const Pose& before, const Pose& after) {
    if (!timeline.autoKey) return;
    // A move of the camera alone is no edit of the keys while they leave the camera free.
    const bool controlsChanged = std::memcmp(before.controls, after.controls, sizeof before.controls) != 0;
    if (!controlsChanged && !timeline.animation().cameraKeyed()) return;
    history.joinLastStep(timeline.setKey(after).edit);  // one undo takes back the change and its key
}

bool ArmatonApplication::undo() {
    Pose previous{};
    KeyEdit keys;
    if (!history.undo(currentPose(), previous, keys)) return false;
    timeline.apply(keys);
    applyPose(previous);
    showHistory();
    showTimeline();
    return true;
}

bool ArmatonApplication::redo() {
    Pose next{};
    KeyEdit keys;
    const bool done = history.redo(currentPose(), next, keys);
    if (done) {
        timeline.apply(keys);
        applyPose(next);
    }
    showHistory();  // a gesture closed by the attempt may have left a step
    if (done) showTimeline();
    return done;
}

void ArmatonApplication::showKeyedPose() { applyPose(timeline.keyedPose(currentPose())); }

void ArmatonApplication::showTimeline() {
    if (windows) windows->keys->show(timeline, currentPose());
}

bool ArmatonApplication::resetPose() {
    Pose pose = currentPose();
    const Pose initial = Pose::initial();
    for (int i = 0; i < ControlCount; ++i) pose.controls[i] = initial.controls[i];
    return changePose(pose);
}

bool ArmatonApplication::resetCamera() {
    Pose pose = currentPose();
    pose.camera = CameraPose();
    return changePose(pose);
}

bool ArmatonApplication::mirrorPose() { return changePose(::mirrorPose(currentPose())); }

void ArmatonApplication::clearHistory() {
    history.clear();
    showHistory();
}

void ArmatonApplication::showHistory() {
    // During a gesture Undo takes back what the gesture has done so far.
    if (windows) windows->showHistory(history.canUndo() || history.gestureOpen(), history.canRedo());
}

void ArmatonApplication::showControl(int index) {
    labelBoxes[index]->show();
    sliders[index]->show();
    windows->mainWindow->redraw();
}

void ArmatonApplication::hideControl(int index) {
    labelBoxes[index]->hide();
    sliders[index]->hide();
    windows->mainWindow->redraw();
}

void ArmatonApplication::onAnimationTick() {
    if (timeline.playing()) {
        // The keys' motion, a frame a tick. The built-in animation is not
        // drawn meanwhile (its switch stays as the user left it); the
        // "ANIMATE" control, keyed or not, still poses the figure.
        windows->view->animation.running = false;
        if (timeline.advance()) {
            showKeyedPose();
            redrawWithoutStaleWait(*windows->view);
        }
        showTimeline();
        return;
    }
    if (animationEnabled) {
        // Not a plain redraw(): the loop would sleep out, after the frame,
        // a wait it computed before drawing it (see RedrawPacing.h).
        redrawWithoutStaleWait(*windows->view);
        windows->view->animation.running = true;
    } else {
        windows->view->animation.running = false;
    }
}

void ArmatonApplication::onSliderChanged() {
    windows->view->redraw();
    showTimeline();  // the pose may now differ from the keys'
}

void sliderChanged(Fl_Widget*, void*) { ArmatonApplication::instance().onSliderChanged(); }

void animationTick(void*) {
    ArmatonApplication::instance().onAnimationTick();
    Fl::add_timeout(AnimationTickSeconds, animationTick);
}

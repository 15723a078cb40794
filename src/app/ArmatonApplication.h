// ArmatonApplication: the process-wide application. It builds the windows,
// one label and one slider per control (the sliders are the only store of the
// control values), installs the model view and runs the event loop with the
// 0.025-second animation timer. It is the model's control source: the model
// reads the sliders through it. It keeps the undo history of the pose: the
// sliders and the view tell it where each gesture begins and ends, and the
// commands that change the pose at once (an opened position file, the
// resets, Mirror Pose, a saved pose applied) go through changePose(). It
// owns the timeline of keys (the user's own animation, app/Timeline.h),
// whose edits are steps of the same history.
#pragma once

#include "app/PoseHistory.h"
#include "app/Timeline.h"
#include "model/ControlSource.h"
#include "model/ControlSpec.h"
#include "model/Pose.h"
#include "view/GestureListener.h"

class ArmatonView;
class ArmatonWindows;
class Fl_Box;
class Fl_Value_Slider;
class Fl_Widget;

// Creates the model view that the "Model" window shows; the caller owns it.
typedef ArmatonView* (*ModelFactory)(int x, int y, int w, int h, const char* label);

class ArmatonApplication : public ControlSource, public GestureListener {
public:
    static ArmatonApplication& instance();
    static void destroyInstance();  // releases the application (and stops its timer); a later
                                    // instance() makes a new one

    void init(ModelFactory factory, ControlSpec* controls, int count);  // controls outlive the windows
    int run();  // exit status: -1 before init, else the event loop's result

    double getControlValue(int index) const;       // index in [0, getNumControls())
    void setControlValue(int index, double value);  // unclamped; no redraw of the view
    int getNumControls() const { return numControls; }
    double controlValue(int index) const override { return getControlValue(index); }

    // The pose shown: every control's slider and the view's camera. Needs
    // init and a control table of ControlCount controls.
    Pose currentPose() const;
    // Sets every slider and the camera to the pose and requests a redraw.
    // Not a step of the undo history (see changePose).
    void applyPose(const Pose& pose);

    // The undo history. A gesture on a slider or in the view is one step
    // (from its press to its release); changePose() applies a pose as one
    // step; each leaves a step only when the pose changed. The Pose menu's
    // Undo and Redo items are active exactly when there is a step to undo or
    // redo (Undo also during a gesture: it takes back what the gesture has
    // done so far). Each returns whether the pose changed.
    void gestureBegins() override;  // a press: before anything moved
    void gestureEnds() override;    // its release: after it was handled
    bool changePose(const Pose& pose);
    // A key edit already made on the timeline, as one step (none when
    // empty); with a pose, the pose applied with it in the same step.
    // True when it left a step.
    bool changeKeys(const KeyEdit& edit);
    bool changePoseAndKeys(const Pose& pose, const KeyEdit& edit);
    bool undo();  // a key step's edit is taken back on the timeline too
    bool redo();
    bool resetPose();    // every control to its initial value; the camera stays
    bool resetCamera();  // the default camera; the controls stay
    bool mirrorPose();   // left and right exchanged (model/Mirror.h); the camera stays
    const PoseHistory& getHistory() const { return history; }
    void clearHistory();  // as at start: nothing to undo or redo

    void showControl(int index);  // index in [0, getNumControls())
    void hideControl(int index);  // index in [0, getNumControls())

    void onAnimationTick();  // one timer tick (see animationTick)
    void onSliderChanged();  // a slider moved

    // The timeline: its keys, frame, playing and settings. After changing
    // it directly, showTimeline() brings the windows up to date (app/KeyCommands.h
    // does both). The sliders show the pose at a new frame through
    // showKeyedPose(), which is no undo step.
    Timeline& getTimeline() { return timeline; }
    const KeyedAnimation& keyedAnimation() const { return timeline.animation(); }  // the user's own animation
    void showKeyedPose();  // the sliders (and the camera, when keyed) to the keys' pose at the current frame
    void showTimeline();   // the timeline window, the Keys menu and the ghosts follow the timeline

    // Back to the state of a freshly started viewer, widgets kept: the timer
    // stopped (run() starts it), the animation switch off, the initial pose
    // and the default camera with nothing to undo or redo, no control shown,
    // no key (the timeline at frame 0, stopped, its window hidden), the
    // windows and their menus as built and the view as new, drawing what
    // the sliders hold. For a test, or a second session in one process.
    // Nothing to do before init.
    void reset();

    ArmatonWindows* getWindows() const { return windows; }
    Fl_Box* getLabelBox(int index) const { return labelBoxes[index]; }
    Fl_Value_Slider* getSlider(int index) const { return sliders[index]; }

    bool animationEnabled = false;  // the Animate > Enable toggle

    ArmatonApplication(const ArmatonApplication&) = delete;
    ArmatonApplication& operator=(const ArmatonApplication&) = delete;

private:
    ArmatonApplication() = default;
    ~ArmatonApplication() override;

    void showHistory();  // the Undo and Redo items follow the history
    void autoKey(const Pose& before, const Pose& after);  // with Auto Key: the key for a change just recorded

    ArmatonWindows* windows = nullptr;  // owned
    int numControls = -1;               // -1 until init
    Fl_Box** labelBoxes = nullptr;      // owned array; widgets belong to the slider pack
    Fl_Value_Slider** sliders = nullptr;  // owned array; widgets belong to the slider pack
    PoseHistory history;
    Timeline timeline;
};

// Toolkit callbacks; both ignore their arguments.
void sliderChanged(Fl_Widget* widget, void* data);
void animationTick(void* data);

// Seconds between two animation timer ticks.
constexpr double AnimationTickSeconds = 0.025;

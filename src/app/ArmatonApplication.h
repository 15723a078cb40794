// ArmatonApplication: the process-wide application. It builds the windows,
// one label and one slider per control (the sliders are the only store of the
// control values), installs the model view and runs the event loop with the
// 0.025-second animation timer. It is the model's control source: the model
// reads the sliders through it.
#pragma once

#include "model/ControlSource.h"
#include "model/ControlSpec.h"
#include "model/Pose.h"

class ArmatonView;
class ArmatonWindows;
class Fl_Box;
class Fl_Value_Slider;
class Fl_Widget;

// Creates the model view that the "Model" window shows; the caller owns it.
typedef ArmatonView* (*ModelFactory)(int x, int y, int w, int h, const char* label);

class ArmatonApplication : public ControlSource {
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
    void applyPose(const Pose& pose);

    void showControl(int index);  // index in [0, getNumControls())
    void hideControl(int index);  // index in [0, getNumControls())

    void onAnimationTick();  // one timer tick (see animationTick)
    void onSliderChanged();  // a slider moved

    ArmatonWindows* getWindows() const { return windows; }
    Fl_Box* getLabelBox(int index) const { return labelBoxes[index]; }
    Fl_Value_Slider* getSlider(int index) const { return sliders[index]; }

    bool animationEnabled = false;  // the Animate > Enable toggle

    ArmatonApplication(const ArmatonApplication&) = delete;
    ArmatonApplication& operator=(const ArmatonApplication&) = delete;

private:
    ArmatonApplication() = default;
    ~ArmatonApplication() override;

    ArmatonWindows* windows = nullptr;  // owned
    int numControls = -1;               // -1 until init
    Fl_Box** labelBoxes = nullptr;      // owned array; widgets belong to the slider pack
    Fl_Value_Slider** sliders = nullptr;  // owned array; widgets belong to the slider pack
};

// Toolkit callbacks; both ignore their arguments.
void sliderChanged(Fl_Widget* widget, void* data);
void animationTick(void* data);

// Seconds between two animation timer ticks.
constexpr double AnimationTickSeconds = 0.025;

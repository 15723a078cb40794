// ArmatonApplication: the process-wide application. It builds the windows,
// one label and one slider per control (the sliders are the only store of the
// control values), installs the model view and runs the event loop with the
// 0.025-second animation timer.
#pragma once

#include "app/ControlSpec.h"

class ArmatonWindows;
class Fl_Box;
class Fl_Value_Slider;
class Fl_Widget;

class ArmatonApplication {
public:
    static ArmatonApplication& instance();
    static void destroyInstance();  // releases the application; a later instance() makes a new one

    void init(ModelFactory factory, ControlSpec* controls, int count);  // controls outlive the windows
    int run();  // exit status: -1 before init, else the event loop's result

    double getControlValue(int index) const;       // index in [0, getNumControls())
    void setControlValue(int index, double value);  // unclamped; no redraw of the view
    int getNumControls() const { return numControls; }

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
    ~ArmatonApplication();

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

// ControlSlider: a control's horizontal value slider. It shows its value with
// as many decimals as its step has when written as a short decimal (0.1 ->
// one, 0.01 -> two, 1 -> none), so that the small value box stays readable
// although the step is the float nearest the decimal (0.1f is not 1/10).
// A gesture listener, when set, hears where each change by the user begins
// and ends: a drag or a click on the track from the press to the release,
// and each key or wheel step on its own.
#pragma once

#include <FL/Fl_Value_Slider.H>

class GestureListener;

class ControlSlider : public Fl_Value_Slider {
public:
    ControlSlider(int x, int y, int w, int h) : Fl_Value_Slider(x, y, w, h) {}

    int format(char* buffer) override;  // buffer holds at least 128 bytes (the toolkit's size)
    int handle(int event) override;     // the slider's own, with the listener told around it

    void setGestureListener(GestureListener* listener) { gestureListener = listener; }  // not owned; may be null
    GestureListener* getGestureListener() const { return gestureListener; }

    // Decimals of `step` written as a short decimal: 0 to 6.
    static int decimalsOf(double step);

private:
    GestureListener* gestureListener = nullptr;  // not owned
};

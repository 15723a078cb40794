// ControlSlider: a control's horizontal value slider. It shows its value with
// as many decimals as its step has when written as a short decimal (0.1 ->
// one, 0.01 -> two, 1 -> none), so that the small value box stays readable
// although the step is the float nearest the decimal (0.1f is not 1/10).
#pragma once

#include <FL/Fl_Value_Slider.H>

class ControlSlider : public Fl_Value_Slider {
public:
    ControlSlider(int x, int y, int w, int h) : Fl_Value_Slider(x, y, w, h) {}

    int format(char* buffer) override;  // buffer holds at least 128 bytes (the toolkit's size)

    // Decimals of `step` written as a short decimal: 0 to 6.
    static int decimalsOf(double step);
};

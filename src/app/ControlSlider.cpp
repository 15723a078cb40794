// ControlSlider's value text and its gestures.
#include "app/ControlSlider.h"

#include "view/GestureListener.h"

#include <FL/Fl.H>
#include <cmath>
#include <cstdio>

int ControlSlider::decimalsOf(double step) {
    step = std::fabs(step);
    for (int decimals = 0; decimals < 6; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        const double rounded = std::round(step * scale) / scale;
        // Within float precision of a decimal with this many places.
        if (rounded != 0 && std::fabs(step - rounded) <= 1e-6 * step) return decimals;
    }
    return 6;
}

int ControlSlider::format(char* buffer) {
    return std::snprintf(buffer, 128, "%.*f", decimalsOf(step()), value());
}

int ControlSlider::handle(int event) {
    if (!gestureListener) return Fl_Value_Slider::handle(event);
    switch (event) {
    case FL_PUSH: {
        // Told before the press moves the knob (a click on the track does).
        gestureListener->gestureBegins();
        const int used = Fl_Value_Slider::handle(event);
        // A press the slider refuses (on its value box) gets no release.
        if (!used) gestureListener->gestureEnds();
        return used;
    }
    case FL_RELEASE: {
        const int used = Fl_Value_Slider::handle(event);
        gestureListener->gestureEnds();
        return used;
    }
    case FL_KEYBOARD:
    case FL_MOUSEWHEEL: {
        // During a mouse gesture (on this slider or elsewhere) a step joins it.
        if (Fl::pushed()) return Fl_Value_Slider::handle(event);
        gestureListener->gestureBegins();
        const int used = Fl_Value_Slider::handle(event);
        gestureListener->gestureEnds();
        return used;
    }
    default:
        return Fl_Value_Slider::handle(event);
    }
}

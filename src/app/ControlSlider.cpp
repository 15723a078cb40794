// ControlSlider's value text.
#include "app/ControlSlider.h"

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

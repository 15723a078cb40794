// ControlSpec construction and copying; the label is always NUL-terminated.
#include "model/ControlSpec.h"

#include <cstring>

namespace {

// Copies at most LabelSize bytes, padding with NUL; the last byte is always
// NUL so that a label of 128 characters or more is cut rather than left
// unterminated.
void copyLabel(char* target, const char* source) {
    std::strncpy(target, source ? source : "", ControlSpec::LabelSize);
    target[ControlSpec::LabelSize - 1] = '\0';
}

}  // namespace

ControlSpec::ControlSpec() : minimum(0.0f), maximum(1.0f), step(0.1f), value(0.0f) {
    std::memset(label, 0, sizeof label);
}

ControlSpec::ControlSpec(const char* labelText, float minimum_, float maximum_, float step_,
                         float value_)
    : minimum(minimum_), maximum(maximum_), step(step_), value(value_) {
    copyLabel(label, labelText);
}

ControlSpec::ControlSpec(const ControlSpec& other)
    : minimum(other.minimum), maximum(other.maximum), step(other.step), value(other.value) {
    copyLabel(label, other.label);
}

ControlSpec& ControlSpec::operator=(const ControlSpec& other) {
    if (this == &other) return *this;
    copyLabel(label, other.label);
    minimum = other.minimum;
    maximum = other.maximum;
    step = other.step;
    value = other.value;
    return *this;
}

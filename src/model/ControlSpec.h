// ControlSpec: one control's description: its label (shown in the control
// browser and above its slider), bounds, step and initial value. Label
// widgets point into the record's label buffer, so records must outlive them.
#pragma once

struct ControlSpec {
    static constexpr int LabelSize = 128;

    char label[LabelSize];  // always NUL-terminated
    float minimum;
    float maximum;
    float step;
    float value;             // initial value

    ControlSpec();
    ControlSpec(const char* labelText, float minimum, float maximum, float step, float value);
    ControlSpec(const ControlSpec& other);
    ControlSpec& operator=(const ControlSpec& other);
};

// ControlSource: where a view reads the control values it draws with. The
// viewer's application answers from its sliders; a Pose answers from its own
// values (model/Pose.h). The model owns this interface, so it needs nothing
// of whoever implements it.
#pragma once

class ControlSource {
public:
    virtual ~ControlSource() = default;
    virtual double controlValue(int index) const = 0;  // index in [0, ControlCount)
};

// Mirror Pose: the pose with the figure's left and right exchanged, the
// scene reflected across its plane of symmetry (the scene's x = 0 plane).
// Which control takes which control's value, and how the value turns, is
// one table of data; mirroring twice gives back the same pose bit for bit.
// What the figure itself does not let mirror exactly is listed in
// docs/animation.md.
#pragma once

#include "model/Controls.h"
#include "model/Pose.h"

// How a value changes on its way to its partner control.
enum class MirrorValue {
    Same,       // a turn about the x axis (the plane's normal), a size, a position along the plane
    Negated,    // a turn about an axis lying in the plane (y or z), a position across it (x); 0 stays 0
    OtherTurn,  // a turn in [0, 360] degrees the other way round, kept in [0, 360] (see mirroredTurn)
};

struct MirrorRow {
    ControlId control;
    ControlId partner;  // the control that takes this one's value; itself on the centre line
    MirrorValue value;
};

// The table: ControlCount rows, row i for control i.
const MirrorRow* mirrorTable();

// The value `value` of a control becomes on its partner. A zero keeps its
// sign (0 does not become -0), so a pose that is its own mirror image
// mirrors to itself bit for bit.
double mirroredValue(MirrorValue rule, double value);

// A turn the other way round, kept in the eye controls' range [0, 360]
// where that can be done exactly: 360 - v when 360 - (360 - v) gives v back
// (every whole number of degrees and every single-precision value in the
// range, as the sliders and position files give), -360 - v likewise for
// v in (-360, 0), 0 and +-360 kept (the turn they make is the same either
// way), and -v otherwise (a double with more binary digits than 360 - v can
// keep). Always the same turn as -v, and mirroredTurn(mirroredTurn(v)) == v
// bit for bit for every v.
double mirroredTurn(double v);

// The mirrored pose. The camera is kept: it looks at the mirrored figure
// from where it was.
Pose mirrorPose(const Pose& pose);

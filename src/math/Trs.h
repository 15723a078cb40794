// Trs: a placement as a translation, a turn and a scale (T * R * S), the
// form in which glTF nodes store theirs; the split of any affine placement
// into such parts; and the singular value split of one that is not (a scale
// that shears after a turn) into two that are.
#pragma once

#include "math/Matrix4.h"
#include "math/Quaternion.h"

struct Trs {
    Vector3 translation;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};  // a mirror is a negative first component

    Matrix4 matrix() const;  // T * R * S
    bool isFinite() const;
};

// `placement` (affine) as translation, turn and scale: its columns' lengths
// are the scale (the first negative for a mirror) and what remains must be a
// rotation to a relative 1e-6. False when it is not one (a shear), or when a
// column has no length or is not finite.
bool decomposeTrs(const Matrix4& placement, Trs& out);

// Any affine placement whose linear part is not singular as outer * inner,
// both translation, turn and scale: from the singular value decomposition of
// the linear part, U S V^T, outer = T U S and inner = V^T. False when the
// linear part is singular (a placement scaled to nothing).
bool splitTrs(const Matrix4& placement, Trs& outer, Trs& inner);

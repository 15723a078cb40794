// KeyedAnimation: the user's own motion as data: keys (a Pose at a frame,
// 40 frames a second) in frame order, each with the interpolation of the
// segment after it, and the pose at any frame computed from the keys alone.
// Edits return what they changed (a KeyEdit), so that an undo history can
// keep the step and take it back; nothing here knows of widgets or files.
#pragma once

#include "model/Pose.h"

#include <optional>
#include <vector>

// How a segment goes from its key to the next one.
enum class Interpolation {
    Smooth,  // a monotone cubic through the keys: never beyond its two keys' values
    Linear,  // a straight line
    Step,    // the key's values held until the next key
};
const char* interpolationName(Interpolation interpolation);  // "smooth", "linear", "step"
// The interpolation of that name (as interpolationName gives it); none for any other text.
std::optional<Interpolation> interpolationNamed(const char* name);

struct Key {
    int frame = 0;  // in [0, KeyedAnimation::MaxFrame]
    Pose pose = Pose::initial();
    Interpolation interpolation = Interpolation::Smooth;  // of the segment from this key to the next
};
// Exact equality of every field (poses bit for bit).
bool operator==(const Key& a, const Key& b);
bool operator!=(const Key& a, const Key& b);

// One key's change: what was at `frame` before an edit and what is there
// after it (none: no key).
struct KeyChange {
    int frame = 0;
    std::optional<Key> before;
    std::optional<Key> after;
};

// What one edit changed: the keys it touched, in the order it changed them,
// and the camera setting if it changed that. Applying an edit's inverse to
// the animation it produced gives back the animation it started from.
struct KeyEdit {
    std::vector<KeyChange> changes;
    std::optional<bool> cameraKeyedBefore;  // both set when the setting changed
    std::optional<bool> cameraKeyedAfter;

    bool empty() const { return changes.empty() && !cameraKeyedAfter; }  // nothing changed: no undo step
    KeyEdit inverse() const;
};

// Why an edit was refused (its KeyEdit is then empty and nothing changed).
enum class KeyEditRefusal {
    None,
    FrameOutOfRange,  // a frame outside [0, MaxFrame]
    NoKeyThere,       // no key at the frame to delete, move or change
    FrameTaken,       // a move onto a frame that has a key already
};

struct KeyEditResult {
    KeyEdit edit;  // empty when refused or when nothing changed
    KeyEditRefusal refusal = KeyEditRefusal::None;

    bool refused() const { return refusal != KeyEditRefusal::None; }
};

class KeyedAnimation {
public:
    static constexpr int FramesPerSecond = 40;  // as the built-in animation
    static constexpr int MaxFrame = 1000000;    // last frame a key may have: 25,000 seconds (about 7 hours)

    // Whether the keys' cameras move the camera; when not, the keys still
    // hold the camera they were set with, and the viewer's camera stays free.
    bool cameraKeyed() const { return keyedCamera; }
    KeyEditResult setCameraKeyed(bool keyed);

    const std::vector<Key>& keys() const { return keyList; }  // in frame order, frames unique
    bool empty() const { return keyList.empty(); }
    int keyCount() const { return static_cast<int>(keyList.size()); }
    int firstFrame() const;  // the first key's frame; 0 when there is no key
    int lastFrame() const;   // the last key's frame; 0 when there is no key
    const Key* keyAt(int frame) const;  // null when no key is at `frame`; valid until the next edit
    std::optional<int> previousKeyFrame(int frame) const;  // the last key's frame before `frame`
    std::optional<int> nextKeyFrame(int frame) const;      // the first key's frame after `frame`

    // Edits. Each is one step for an undo history: it returns what changed,
    // or why it was refused. An edit that changes nothing (setting a key
    // equal to the one there) returns an empty edit and no refusal.
    //
    // A key at `frame`: a new one, or it replaces the one there.
    KeyEditResult setKey(int frame, const Pose& pose, Interpolation interpolation = Interpolation::Smooth);
    KeyEditResult deleteKey(int frame);
    // The key at `from` to `to`, with its pose and interpolation. Refused
    // onto a frame that has a key (delete that one first): a move never
    // loses a key.
    KeyEditResult moveKey(int from, int to);
    KeyEditResult setInterpolation(int frame, Interpolation interpolation);
    void clear();  // no key, camera not keyed (a new animation); not an undo step

    // Applies an edit made on this animation (or the inverse of one it
    // made), for undo and redo.
    void apply(const KeyEdit& edit);

    // The pose at `frame` (whole frames when scrubbing and playing; any real
    // number for sampling in between). Every control comes from the keys,
    // and the camera too when it is keyed; what the keys do not give (the
    // camera when it is not keyed; everything when there is no key) comes
    // from `unkeyed`. At a key's frame the pose is that key's, bit for bit;
    // before the first key it is the first key's, after the last key the
    // last key's. A function of the keys, the setting and the arguments alone.
    Pose poseAt(double frame, const Pose& unkeyed) const;

private:
    std::vector<Key> keyList;
    bool keyedCamera = false;

    int indexAt(int frame) const;  // -1 when no key is at `frame`
    void put(const Key& key);      // inserted in order, or replacing the key at its frame
    void remove(int frame);
};

bool operator==(const KeyedAnimation& a, const KeyedAnimation& b);  // same setting, same keys
bool operator!=(const KeyedAnimation& a, const KeyedAnimation& b);

// The interpolation itself, one number at a time, for the pose and for tests.
//
// The value at fraction s in (0, 1) of a segment from y1 to y2 that lasts h
// frames (h > 0) with the tangents m1, m2 (per frame) of a cubic Hermite; the
// result is kept between y1 and y2.
double hermiteBetween(double y1, double y2, double m1, double m2, double h, double s);
// The tangent (per frame) at a key between two segments of monotone cubic
// interpolation: 0 where the keys turn back (or stay level), else the
// weighted harmonic mean of the two slopes (Fritsch and Butland), which
// keeps each segment monotone and within its keys' values. d0, d1: the
// slopes of the segments before and after; h0, h1: their lengths in frames.
double monotoneTangent(double d0, double d1, double h0, double h1);
// The difference of two angles in radians the short way round, in [-pi, pi].
double shortTurn(double from, double to);

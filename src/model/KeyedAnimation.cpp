// KeyedAnimation: key edits that say what they changed, and the pose between
// keys by monotone cubic, linear or step interpolation, the camera's angles
// taken the short way round.
#include "model/KeyedAnimation.h"

#include <algorithm>  // for: lower_bound(), upper_bound()
#include <cmath>      // for: remainder()
#include <cstring>    // for: strcmp()

namespace {

constexpr double TwoPi = 6.283185307179586;
constexpr float CameraTwoPi = 6.2831855f;  // the camera's own 2*pi, in single precision

const char* const interpolationNames[] = {"smooth", "linear", "step"};

bool frameInRange(int frame) { return frame >= 0 && frame <= KeyedAnimation::MaxFrame; }

// Keeps a computed value between its segment's two keys' values, whatever
// the rounding did (a NaN from overflowing differences becomes the first).
double between(double value, double y1, double y2) {
    const double low = y1 < y2 ? y1 : y2;
    const double high = y1 < y2 ? y2 : y1;
    if (!(value >= low)) return low;
    if (!(value <= high)) return high;
    return value;
}

// The camera's numbers, by channel: elevation, azimuth, dolly, twist, look-at
// x, y, z. The first two are angles of the orbit and go the short way round;
// the others are plain numbers (the twist takes no part in the view).
constexpr int CameraChannels = 7;

double cameraValue(const CameraPose& camera, int channel) {
    switch (channel) {
    case 0: return camera.elevation;
    case 1: return camera.azimuth;
    case 2: return camera.dolly;
    case 3: return camera.twist;
    default: return camera.lookAt[channel - 4];
    }
}

void setCameraValue(CameraPose& camera, int channel, double value) {
    const float number = static_cast<float>(value);
    switch (channel) {
    case 0:
        // As the camera stores an elevation: a negative one gets a turn added.
        camera.elevation = number < 0.0f ? number + CameraTwoPi : number;
        break;
    case 1: camera.azimuth = number; break;
    case 2: camera.dolly = number; break;
    case 3: camera.twist = number; break;
    default: camera.lookAt[channel - 4] = number; break;
    }
}

bool isOrbitAngle(int channel) { return channel == 0 || channel == 1; }

// One smooth or linear segment of the animation at a frame inside it (a step
// segment holds its key's pose): its two keys, the keys on either side of it
// (null at the ends), and where the frame falls.
struct Segment {
    const Key* before;  // the key before `from`, or null
    const Key& from;
    const Key& to;
    const Key* after;   // the key after `to`, or null
    double s;           // fraction of the segment, in (0, 1)

    // One number between the keys. The four keys' values are given as they
    // are held; an angle is first laid out along one line the short way
    // round from `from`'s value, and the result is an offset from it.
    double interpolate(double vBefore, double vFrom, double vTo, double vAfter, bool angle) const {
        const double yFrom = angle ? 0.0 : vFrom;
        const double yTo = angle ? shortTurn(vFrom, vTo) : vTo;
        if (from.interpolation == Interpolation::Linear) {
            const double y = between(yFrom + s * (yTo - yFrom), yFrom, yTo);
            return angle ? vFrom + y : y;
        }
        const double h = to.frame - from.frame;
        const double slope = (yTo - yFrom) / h;
        // The first and the last key of the animation are level (the motion
        // eases in and out there).
        double mFrom = 0.0, mTo = 0.0;
        if (before) {
            const double yBefore = angle ? -shortTurn(vBefore, vFrom) : vBefore;
            const double h0 = from.frame - before->frame;
            mFrom = monotoneTangent((yFrom - yBefore) / h0, slope, h0, h);
        }
        if (after) {
            const double yAfter = angle ? yTo + shortTurn(vTo, vAfter) : vAfter;
            const double h2 = after->frame - to.frame;
            mTo = monotoneTangent(slope, (yAfter - yTo) / h2, h, h2);
        }
        const double y = hermiteBetween(yFrom, yTo, mFrom, mTo, h, s);
        return angle ? vFrom + y : y;
    }
};

}  // namespace

const char* interpolationName(Interpolation interpolation) {
    return interpolationNames[static_cast<int>(interpolation)];
}

std::optional<Interpolation> interpolationNamed(const char* name) {
    for (int i = 0; i < 3; ++i)
        if (std::strcmp(name, interpolationNames[i]) == 0) return static_cast<Interpolation>(i);
    return std::nullopt;
}

bool operator==(const Key& a, const Key& b) {
    return a.frame == b.frame && a.interpolation == b.interpolation && a.pose == b.pose;
}
bool operator!=(const Key& a, const Key& b) { return !(a == b); }

KeyEdit KeyEdit::inverse() const {
    KeyEdit inverted;
    for (auto change = changes.rbegin(); change != changes.rend(); ++change)
        inverted.changes.push_back({change->frame, change->after, change->before});
    inverted.cameraKeyedBefore = cameraKeyedAfter;
    inverted.cameraKeyedAfter = cameraKeyedBefore;
    return inverted;
}

double hermiteBetween(double y1, double y2, double m1, double m2, double h, double s) {
    const double s2 = s * s, s3 = s2 * s;
    // The Hermite basis with h00 + h01 = 1, written as an offset from y1.
    const double h01 = 3 * s2 - 2 * s3;
    const double h10 = s3 - 2 * s2 + s;
    const double h11 = s3 - s2;
    return between(y1 + h01 * (y2 - y1) + h * (h10 * m1 + h11 * m2), y1, y2);
}

double monotoneTangent(double d0, double d1, double h0, double h1) {
    if (!(d0 * d1 > 0)) return 0.0;  // a turning point, a level stretch (or no number)
    // Weighted harmonic mean: of the sign of both slopes and at most three
    // times the smaller, which keeps both segments monotone.
    return 3 * (h0 + h1) / ((2 * h1 + h0) / d0 + (h1 + 2 * h0) / d1);
}

double shortTurn(double from, double to) { return std::remainder(to - from, TwoPi); }

KeyEditResult KeyedAnimation::setCameraKeyed(bool keyed) {
    KeyEditResult result;
    if (keyed == keyedCamera) return result;
    result.edit.cameraKeyedBefore = keyedCamera;
    result.edit.cameraKeyedAfter = keyed;
    keyedCamera = keyed;
    return result;
}

int KeyedAnimation::firstFrame() const { return keyList.empty() ? 0 : keyList.front().frame; }
int KeyedAnimation::lastFrame() const { return keyList.empty() ? 0 : keyList.back().frame; }

int KeyedAnimation::indexAt(int frame) const {
    const auto at = std::lower_bound(keyList.begin(), keyList.end(), frame,
                                     [](const Key& key, int f) { return key.frame < f; });
    return at != keyList.end() && at->frame == frame ? static_cast<int>(at - keyList.begin()) : -1;
}

const Key* KeyedAnimation::keyAt(int frame) const {
    const int index = indexAt(frame);
    return index < 0 ? nullptr : &keyList[static_cast<size_t>(index)];
}

std::optional<int> KeyedAnimation::previousKeyFrame(int frame) const {
    const auto at = std::lower_bound(keyList.begin(), keyList.end(), frame,
                                     [](const Key& key, int f) { return key.frame < f; });
    if (at == keyList.begin()) return std::nullopt;
    return (at - 1)->frame;
}

std::optional<int> KeyedAnimation::nextKeyFrame(int frame) const {
    const auto at = std::upper_bound(keyList.begin(), keyList.end(), frame,
                                     [](int f, const Key& key) { return f < key.frame; });
    if (at == keyList.end()) return std::nullopt;
    return at->frame;
}

void KeyedAnimation::put(const Key& key) {
    const auto at = std::lower_bound(keyList.begin(), keyList.end(), key.frame,
                                     [](const Key& k, int f) { return k.frame < f; });
    if (at != keyList.end() && at->frame == key.frame)
        *at = key;
    else
        keyList.insert(at, key);
}

void KeyedAnimation::remove(int frame) {
    const int index = indexAt(frame);
    if (index >= 0) keyList.erase(keyList.begin() + index);
}

KeyEditResult KeyedAnimation::setKey(int frame, const Pose& pose, Interpolation interpolation) {
    KeyEditResult result;
    if (!frameInRange(frame)) {
        result.refusal = KeyEditRefusal::FrameOutOfRange;
        return result;
    }
    Key key;
    key.frame = frame;
    key.pose = pose;
    key.interpolation = interpolation;
    const Key* there = keyAt(frame);
    if (there && *there == key) return result;
    KeyChange change;
    change.frame = frame;
    if (there) change.before = *there;
    change.after = key;
    result.edit.changes.push_back(change);
    put(key);
    return result;
}

KeyEditResult KeyedAnimation::deleteKey(int frame) {
    KeyEditResult result;
    const Key* there = frameInRange(frame) ? keyAt(frame) : nullptr;
    if (!there) {
        result.refusal = frameInRange(frame) ? KeyEditRefusal::NoKeyThere : KeyEditRefusal::FrameOutOfRange;
        return result;
    }
    KeyChange change;
    change.frame = frame;
    change.before = *there;
    result.edit.changes.push_back(change);
    remove(frame);
    return result;
}

KeyEditResult KeyedAnimation::moveKey(int from, int to) {
    KeyEditResult result;
    if (!frameInRange(from) || !frameInRange(to)) {
        result.refusal = KeyEditRefusal::FrameOutOfRange;
        return result;
    }
    const Key* moving = keyAt(from);
    if (!moving) {
        result.refusal = KeyEditRefusal::NoKeyThere;
        return result;
    }
    if (from == to) return result;
    if (keyAt(to)) {
        result.refusal = KeyEditRefusal::FrameTaken;
        return result;
    }
    Key moved = *moving;
    moved.frame = to;
    KeyChange leave;
    leave.frame = from;
    leave.before = *moving;
    KeyChange arrive;
    arrive.frame = to;
    arrive.after = moved;
    result.edit.changes = {leave, arrive};
    apply(result.edit);
    return result;
}

KeyEditResult KeyedAnimation::setInterpolation(int frame, Interpolation interpolation) {
    KeyEditResult result;
    const Key* there = frameInRange(frame) ? keyAt(frame) : nullptr;
    if (!there) {
        result.refusal = frameInRange(frame) ? KeyEditRefusal::NoKeyThere : KeyEditRefusal::FrameOutOfRange;
        return result;
    }
    if (there->interpolation == interpolation) return result;
    Key changed = *there;
    changed.interpolation = interpolation;
    KeyChange change;
    change.frame = frame;
    change.before = *there;
    change.after = changed;
    result.edit.changes.push_back(change);
    put(changed);
    return result;
}

void KeyedAnimation::clear() {
    keyList.clear();
    keyedCamera = false;
}

void KeyedAnimation::apply(const KeyEdit& edit) {
    for (const KeyChange& change : edit.changes) {
        if (change.after)
            put(*change.after);
        else
            remove(change.frame);
    }
    if (edit.cameraKeyedAfter) keyedCamera = *edit.cameraKeyedAfter;
}

Pose KeyedAnimation::poseAt(double frame, const Pose& unkeyed) const {
    Pose pose = unkeyed;
    if (keyList.empty()) return pose;

    // The last key at or before the frame; the ends, the keys' own frames and
    // step segments hold a key's pose as it is.
    const auto next = std::upper_bound(keyList.begin(), keyList.end(), frame,
                                       [](double f, const Key& key) { return f < key.frame; });
    const Key* held = nullptr;
    if (next == keyList.begin())
        held = &keyList.front();
    else if (next == keyList.end() || (next - 1)->frame == frame ||
             (next - 1)->interpolation == Interpolation::Step)
        held = &*(next - 1);
    if (held) {
        std::copy(held->pose.controls, held->pose.controls + ControlCount, pose.controls);
        if (keyedCamera) pose.camera = held->pose.camera;
        return pose;
    }

    const Key& from = *(next - 1);
    const Key& to = *next;
    const Segment segment{next - 1 == keyList.begin() ? nullptr : &*(next - 2), from, to,
                          next + 1 == keyList.end() ? nullptr : &*(next + 1),
                          (frame - from.frame) / (to.frame - from.frame)};
    const Pose& p0 = segment.before ? segment.before->pose : from.pose;
    const Pose& p3 = segment.after ? segment.after->pose : to.pose;
    for (int c = 0; c < ControlCount; ++c)
        pose.controls[c] = segment.interpolate(p0.controls[c], from.pose.controls[c], to.pose.controls[c],
                                               p3.controls[c], false);
    if (keyedCamera) {
        for (int c = 0; c < CameraChannels; ++c)
            setCameraValue(pose.camera, c,
                           segment.interpolate(cameraValue(p0.camera, c), cameraValue(from.pose.camera, c),
                                               cameraValue(to.pose.camera, c), cameraValue(p3.camera, c),
                                               isOrbitAngle(c)));
    }
    return pose;
}

bool operator==(const KeyedAnimation& a, const KeyedAnimation& b) {
    return a.cameraKeyed() == b.cameraKeyed() && a.keys() == b.keys();
}
bool operator!=(const KeyedAnimation& a, const KeyedAnimation& b) { return !(a == b); }

// Timeline: the current frame, key edits there, playing and looping.
#include "app/Timeline.h"

#include <algorithm>  // for: clamp()

bool Timeline::goTo(int frame) {
    const int to = std::clamp(frame, 0, KeyedAnimation::MaxFrame);
    const bool changed = to != current;
    current = to;
    return changed;
}

const Key* Timeline::segmentKey() const {
    if (const Key* here = keys.keyAt(current)) return here;
    const std::optional<int> before = keys.previousKeyFrame(current);
    return before ? keys.keyAt(*before) : nullptr;
}

KeyEditResult Timeline::setKey(const Pose& pose) {
    const Key* there = keys.keyAt(current);
    return keys.setKey(current, pose, there ? there->interpolation : Interpolation::Smooth);
}

KeyEditResult Timeline::deleteKey() { return keys.deleteKey(current); }

KeyEditResult Timeline::moveKey(int from, int to) { return keys.moveKey(from, to); }

KeyEditResult Timeline::setInterpolation(Interpolation interpolation) {
    const Key* key = segmentKey();
    if (!key) {
        KeyEditResult result;
        result.refusal = KeyEditRefusal::NoKeyThere;
        return result;
    }
    return keys.setInterpolation(key->frame, interpolation);
}

KeyEditResult Timeline::setCameraKeyed(bool keyed) { return keys.setCameraKeyed(keyed); }

KeyEdit Timeline::replace(const KeyedAnimation& animation) {
    if (animation == keys) return KeyEdit{};  // the same keys again: no change
    // Every key here leaves, then every new one arrives: applied in this
    // order (and its inverse in the reverse one), no frame is left holding
    // a key of the other animation.
    KeyEdit edit;
    for (const Key& key : keys.keys()) edit.changes.push_back({key.frame, key, std::nullopt});
    for (const Key& key : animation.keys()) edit.changes.push_back({key.frame, std::nullopt, key});
    if (animation.cameraKeyed() != keys.cameraKeyed()) {
        edit.cameraKeyedBefore = keys.cameraKeyed();
        edit.cameraKeyedAfter = animation.cameraKeyed();
    }
    keys.apply(edit);
    return edit;
}

bool Timeline::play() {
    if (keys.empty()) return false;
    if (current < keys.firstFrame() || current > keys.lastFrame()) current = keys.firstFrame();
    running = true;
    return true;
}

bool Timeline::advance() {
    if (!running || keys.empty()) return false;
    const int before = current;
    const bool outside = current < keys.firstFrame() || current >= keys.lastFrame();
    current = outside ? keys.firstFrame() : current + 1;
    return current != before;
}

void Timeline::reset() {
    keys.clear();
    saved.clear();
    current = 0;
    running = false;
    autoKey = false;
    ghosts = false;
}

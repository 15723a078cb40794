// Timeline: the viewer's own animation as data: its keys (a KeyedAnimation),
// the timeline's current frame, whether it plays, Auto Key, the ghosts
// setting, and the keys as they were last saved or opened (to know whether
// Exit must ask). It knows no widget, no file and no undo history: the
// application owns one, records its key edits as undo steps and shows the
// pose it gives (app/KeyCommands.h).
#pragma once

#include "model/KeyedAnimation.h"
#include "model/Pose.h"

#include <optional>

class Timeline {
public:
    const KeyedAnimation& animation() const { return keys; }

    // The current frame, in [0, KeyedAnimation::MaxFrame]; 0 at start.
    int frame() const { return current; }
    // To `frame`, kept within [0, MaxFrame]; true when the frame changed.
    bool goTo(int frame);

    // The pose at the current frame: the keys' pose there, with what the
    // keys do not give (the camera when it is not keyed; everything without
    // a key) from `shown`.
    Pose keyedPose(const Pose& shown) const { return keys.poseAt(current, shown); }
    // Whether `shown` differs from the keyed pose at the current frame: an
    // edit that changing the frame would lose (never without keys, where
    // changing the frame changes nothing).
    bool unkeyedEdit(const Pose& shown) const { return !keys.empty() && keyedPose(shown) != shown; }

    // The key whose segment the current frame is in: the key at the frame,
    // else the last one before it; null before the first key. Valid until
    // the next edit.
    const Key* segmentKey() const;

    // Key edits at the current frame, each made at once and returned for an
    // undo history (KeyedAnimation's rules: an empty edit when nothing
    // changed, a refusal with its reason).
    //
    // A key of `pose` here: a new key is smooth; a key replaced keeps its
    // interpolation.
    KeyEditResult setKey(const Pose& pose);
    KeyEditResult deleteKey();                // the key at the current frame
    // The key at `from` to `to`, its pose and interpolation with it (Move
    // Key, a key dragged on the timeline). The current frame stays.
    KeyEditResult moveKey(int from, int to);
    KeyEditResult setInterpolation(Interpolation interpolation);  // of segmentKey()
    KeyEditResult setCameraKeyed(bool keyed);
    // These keys and camera setting in place of the ones here, as one edit
    // (an opened animation file).
    KeyEdit replace(const KeyedAnimation& animation);
    // An edit made here before, or its inverse (undo and redo).
    void apply(const KeyEdit& edit) { keys.apply(edit); }

    // Next and previous key from the current frame, first and last key: the
    // frame to go to, or none.
    std::optional<int> nextKey() const { return keys.nextKeyFrame(current); }
    std::optional<int> previousKey() const { return keys.previousKeyFrame(current); }

    // Playing: 40 frames a second from the first key's frame to the last's,
    // looping. Play needs a key; it starts at the current frame when that is
    // within the keys' frames, else at the first key. False when refused.
    bool play();
    void stop() { running = false; }
    bool playing() const { return running; }
    // One tick of the 40-a-second timer while playing: the next frame, back
    // to the first key's after the last key's (and from any frame outside
    // the keys' frames). True when the frame changed.
    bool advance();

    // The viewer's settings of the timeline (not undo steps, not saved).
    bool autoKey = false;  // every change of the pose sets a key at the current frame
    bool ghosts = false;   // the poses of the keys before and after the current frame drawn faintly

    // Whether the keys differ from the ones last saved or opened (none at
    // start) and there is one to save: Exit asks before losing them.
    bool unsaved() const { return !keys.empty() && keys != saved; }
    void markSaved() { saved = keys; }

    // As at start: no key, frame 0, stopped, Auto Key and ghosts off, nothing unsaved.
    void reset();

private:
    KeyedAnimation keys;
    KeyedAnimation saved;  // as last saved or opened
    int current = 0;
    bool running = false;
};

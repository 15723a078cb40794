// PoseHistory: the undo and redo history of the pose and of the keys. A step
// is what one change did: the pose that was shown before it (when it changed
// the pose) and the edit it made to the keys (when it made one). A change is
// either a gesture, opened before anything moves (a press on a slider or in
// the view) and closed once it is over (the release), or a change made at
// once (an opened position file, a reset, a key set or deleted). A pose
// change leaves a step only when the pose afterwards differs from the pose
// before, so a click that moved nothing leaves none; a key edit only when it
// changed a key. A new step clears what could be redone; past the limit the
// oldest step is dropped. It holds Pose values and key edits and is touched
// only when a change opens or closes and on undo and redo: never by a frame,
// a redraw, scrubbing or playing.
#pragma once

#include "model/KeyedAnimation.h"
#include "model/Pose.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

class PoseHistory {
public:
    static constexpr std::size_t DefaultLimit = 1000;  // steps kept for undo

    explicit PoseHistory(std::size_t limit = DefaultLimit);  // limit >= 1

    // Opens a gesture from the pose shown now. A gesture still open (its
    // release never came) is closed first, with `now` as where it ended.
    void beginGesture(const Pose& now);
    // Closes the open gesture, which ended at `now`. True when it left a
    // step. Without an open gesture it does nothing.
    bool endGesture(const Pose& now);
    bool gestureOpen() const { return open; }
    const Pose& gestureStart() const { return openedFrom; }  // meaningful while a gesture is open

    // A change made at once, from `before` to `after`. True when it left a
    // step. During a gesture, the gesture is closed at `before` first and
    // opened again from `after`, so that what the gesture does afterwards
    // becomes a step of its own.
    bool record(const Pose& before, const Pose& after);
    // The same for a change of the pose and of the keys together (`keys`, an
    // edit already made; empty: none): one step when either changed.
    bool record(const Pose& before, const Pose& after, const KeyEdit& keys);
    // An edit of the keys alone, made while `now` is shown.
    bool recordKeys(const Pose& now, const KeyEdit& keys) { return record(now, now, keys); }
    // Adds an edit of the keys to the step made last, so that one undo takes
    // back both (Auto Key: the key that a gesture's change set). Only right
    // after a step was made; nothing happens without one or for an empty edit.
    void joinLastStep(const KeyEdit& keys);

    // One step back from `now`, which becomes the first step to redo:
    // `previous` is the pose to show (`now` when the step left the pose
    // alone) and `keys` the edit to apply to the keys (the inverse of the
    // step's; empty when it made none). False, and nothing changed, when
    // there is no step. During a gesture, the gesture is closed at `now`
    // first (what it did is the step undone) and opened again from
    // `previous`.
    bool undo(const Pose& now, Pose& previous, KeyEdit& keys);
    // One step forward again: the reverse of undo (`keys` the step's edit as made).
    bool redo(const Pose& now, Pose& next, KeyEdit& keys);
    // The same for a history of poses alone: a step's key edit is left out.
    bool undo(const Pose& now, Pose& previous);
    bool redo(const Pose& now, Pose& next);

    bool canUndo() const { return !undoSteps.empty(); }
    bool canRedo() const { return !redoSteps.empty(); }
    std::size_t undoCount() const { return undoSteps.size(); }  // at most limit()
    std::size_t redoCount() const { return redoSteps.size(); }  // at most limit()
    std::size_t limit() const { return maxSteps; }

    void clear();  // no steps and no open gesture, as at start

private:
    struct Step {
        std::optional<Pose> pose;  // the pose on the other side of the step; none: it left the pose alone
        KeyEdit keys;              // its edit of the keys, as made; empty: none
    };

    void addStep(Step step);  // clears redo, keeps the limit

    std::size_t maxSteps;
    std::deque<Step> undoSteps;   // oldest first
    std::vector<Step> redoSteps;  // the next one to redo last
    bool open = false;
    Pose openedFrom{};  // meaningful while open
};

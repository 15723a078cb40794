// PoseHistory: the undo and redo history of the pose. A step is the pose
// that was shown before a change. A change is either a gesture, opened
// before anything moves (a press on a slider or in the view) and closed once
// it is over (the release), or a change made at once (an opened position
// file, a reset). Either leaves a step only when the pose afterwards differs
// from the pose before, so a click that moved nothing leaves none. A new
// step clears what could be redone; past the limit the oldest step is
// dropped. It holds Pose values and is touched only when a change opens or
// closes and on undo and redo: never by a frame or a redraw.
#pragma once

#include "model/Pose.h"

#include <cstddef>
#include <deque>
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

    // A change made at once, from `before` to `after`. True when it left a
    // step. During a gesture, the gesture is closed at `before` first and
    // opened again from `after`, so that what the gesture does afterwards
    // becomes a step of its own.
    bool record(const Pose& before, const Pose& after);

    // One step back from `now`, which becomes the first step to redo:
    // `previous` is the pose to show. False, and nothing changed, when there
    // is no step. During a gesture, the gesture is closed at `now` first
    // (what it did is the step undone) and opened again from `previous`.
    bool undo(const Pose& now, Pose& previous);
    // One step forward again: the reverse of undo.
    bool redo(const Pose& now, Pose& next);

    bool canUndo() const { return !undoSteps.empty(); }
    bool canRedo() const { return !redoSteps.empty(); }
    std::size_t undoCount() const { return undoSteps.size(); }  // at most limit()
    std::size_t redoCount() const { return redoSteps.size(); }  // at most limit()
    std::size_t limit() const { return maxSteps; }

    void clear();  // no steps and no open gesture, as at start

private:
    void addStep(const Pose& before);  // clears redo, keeps the limit

    std::size_t maxSteps;
    std::deque<Pose> undoSteps;   // oldest first
    std::vector<Pose> redoSteps;  // the next one to redo last
    bool open = false;
    Pose openedFrom{};  // meaningful while open
};

// PoseHistory: the steps, the open gesture, undo and redo.
#include "app/PoseHistory.h"

#include <utility>  // for: move(), swap()

namespace {

// `first` then `second` as one edit: its changes in the order they were
// made, and the camera setting from before the first to after the second.
void append(KeyEdit& first, const KeyEdit& second) {
    first.changes.insert(first.changes.end(), second.changes.begin(), second.changes.end());
    if (second.cameraKeyedAfter) {
        if (!first.cameraKeyedBefore) first.cameraKeyedBefore = second.cameraKeyedBefore;
        first.cameraKeyedAfter = second.cameraKeyedAfter;
    }
}

}  // namespace

PoseHistory::PoseHistory(std::size_t limit) : maxSteps(limit < 1 ? 1 : limit) {
    redoSteps.reserve(maxSteps);  // so that redo never grows it while it is used
}

void PoseHistory::beginGesture(const Pose& now) {
    if (open) endGesture(now);
    open = true;
    openedFrom = now;
}

bool PoseHistory::endGesture(const Pose& now) {
    if (!open) return false;
    open = false;
    if (now == openedFrom) return false;
    addStep({openedFrom, KeyEdit{}});
    return true;
}

bool PoseHistory::record(const Pose& before, const Pose& after) { return record(before, after, KeyEdit{}); }

bool PoseHistory::record(const Pose& before, const Pose& after, const KeyEdit& keys) {
    const bool wasOpen = open;
    if (wasOpen) endGesture(before);
    const bool posed = after != before;
    const bool changed = posed || !keys.empty();
    if (changed) addStep({posed ? std::optional<Pose>(before) : std::nullopt, keys});
    if (wasOpen) beginGesture(after);
    return changed;
}

void PoseHistory::joinLastStep(const KeyEdit& keys) {
    if (!undoSteps.empty() && !keys.empty()) append(undoSteps.back().keys, keys);
}

bool PoseHistory::undo(const Pose& now, Pose& previous, KeyEdit& keys) {
    const bool wasOpen = open;
    if (wasOpen) endGesture(now);
    const bool done = !undoSteps.empty();
    if (done) {
        Step step = std::move(undoSteps.back());
        undoSteps.pop_back();
        keys = step.keys.inverse();
        // `now` goes onto the step before `previous` is written: they may be one.
        if (step.pose) std::swap(*step.pose, previous = now);
        else previous = now;
        redoSteps.push_back(std::move(step));
    }
    if (wasOpen) beginGesture(done ? previous : now);
    return done;
}

bool PoseHistory::redo(const Pose& now, Pose& next, KeyEdit& keys) {
    const bool wasOpen = open;
    if (wasOpen && endGesture(now)) {
        // The gesture left a step, which clears what could be redone.
        beginGesture(now);
        return false;
    }
    const bool done = !redoSteps.empty();
    if (done) {
        Step step = std::move(redoSteps.back());
        redoSteps.pop_back();
        keys = step.keys;
        if (step.pose) std::swap(*step.pose, next = now);
        else next = now;
        undoSteps.push_back(std::move(step));  // redo only gives back steps undo took: within the limit
    }
    if (wasOpen) beginGesture(done ? next : now);
    return done;
}

bool PoseHistory::undo(const Pose& now, Pose& previous) {
    KeyEdit keys;
    return undo(now, previous, keys);
}

bool PoseHistory::redo(const Pose& now, Pose& next) {
    KeyEdit keys;
    return redo(now, next, keys);
}

void PoseHistory::clear() {
    undoSteps.clear();
    redoSteps.clear();
    open = false;
}

void PoseHistory::addStep(Step step) {
    redoSteps.clear();
    undoSteps.push_back(std::move(step));
    if (undoSteps.size() > maxSteps) undoSteps.pop_front();
}

// PoseHistory: the steps, the open gesture, undo and redo.
#include "app/PoseHistory.h"

PoseHistory::PoseHistory(std::size_t limit) : maxSteps(limit < 1 ? 1 : limit) {
    redoSteps.reserve(maxSteps);  // so that redo never allocates while it is used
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
    addStep(openedFrom);
    return true;
}

bool PoseHistory::record(const Pose& before, const Pose& after) {
    const bool wasOpen = open;
    if (wasOpen) endGesture(before);
    const bool changed = after != before;
    if (changed) addStep(before);
    if (wasOpen) beginGesture(after);
    return changed;
}

bool PoseHistory::undo(const Pose& now, Pose& previous) {
    const bool wasOpen = open;
    if (wasOpen) endGesture(now);
    const bool done = !undoSteps.empty();
    if (done) {
        previous = undoSteps.back();
        undoSteps.pop_back();
        redoSteps.push_back(now);
    }
    if (wasOpen) beginGesture(done ? previous : now);
    return done;
}

bool PoseHistory::redo(const Pose& now, Pose& next) {
    const bool wasOpen = open;
    if (wasOpen && endGesture(now)) {
        // The gesture left a step, which clears what could be redone.
        beginGesture(now);
        return false;
    }
    const bool done = !redoSteps.empty();
    if (done) {
        next = redoSteps.back();
        redoSteps.pop_back();
        undoSteps.push_back(now);  // redo only gives back steps undo took: within the limit
    }
    if (wasOpen) beginGesture(done ? next : now);
    return done;
}

void PoseHistory::clear() {
    undoSteps.clear();
    redoSteps.clear();
    open = false;
}

void PoseHistory::addStep(const Pose& before) {
    redoSteps.clear();
    undoSteps.push_back(before);
    if (undoSteps.size() > maxSteps) undoSteps.pop_front();
}

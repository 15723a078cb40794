// The key commands: the timeline's edits made undo steps, the frame moved
// with the sliders following, the files, and Exit's question.
#include "app/KeyCommands.h"

#include "app/ArmatonApplication.h"
#include "app/Timeline.h"

#include <cctype>  // for: isdigit(), isspace()

namespace {

// `changed` is left false here; each command fills it in from what the application answers once
// the edit is offered as an undo step.
KeyCommandResult resultOf(const KeyEditResult& edit, int frame, int to = 0) {
    KeyCommandResult result;
    result.refusal = edit.refusal;
    result.frame = frame;
    result.to = to;
    return result;
}

// An edit that may change the keys' pose at the current frame, made while
// the sliders `wereKeyed` (showed the keys' pose there): they follow the
// keys in the same step; otherwise they keep the edit they hold.
bool recordFollowing(ArmatonApplication& app, const KeyEdit& edit, bool wereKeyed) {
    if (!wereKeyed) return app.changeKeys(edit);
    // The pose is asked for after the edit was made on the timeline, so the sliders get what the
    // keys now give at the current frame.
    return app.changePoseAndKeys(app.getTimeline().keyedPose(app.currentPose()), edit);
}

bool wereKeyed(ArmatonApplication& app) { return !app.getTimeline().unkeyedEdit(app.currentPose()); }

// Without a frame the `&&` stops before goToFrame(), so neither the sliders nor the timeline is
// touched and the answer is false.
bool goToFound(ArmatonApplication& app, std::optional<int> frame) {
    return frame && goToFrame(app, *frame);
}

}  // namespace

KeyCommandResult setKeyHere(ArmatonApplication& app) {
    Timeline& timeline = app.getTimeline();
    const KeyEditResult edit = timeline.setKey(app.currentPose());
    KeyCommandResult result = resultOf(edit, timeline.frame());
    // The sliders already show the pose being keyed, so only the keys go into the step and
    // recordFollowing() is not needed.
    result.changed = app.changeKeys(edit.edit);
    return result;
}

KeyCommandResult deleteKeyHere(ArmatonApplication& app) {
    Timeline& timeline = app.getTimeline();
    const KeyEditResult edit = timeline.deleteKey();
    KeyCommandResult result = resultOf(edit, timeline.frame());
    result.changed = app.changeKeys(edit.edit);
    return result;
}

KeyCommandResult moveKey(ArmatonApplication& app, int from, int to) {
    // Asked before the edit, since the answer compares the sliders with the keys. With the current
    // frame at 10 and its key moved to 20, the keys' pose at 10 may change; asked afterwards,
    // sliders that matched would look like an unkeyed edit and stay behind.
    const bool keyed = wereKeyed(app);
    const KeyEditResult edit = app.getTimeline().moveKey(from, to);
    KeyCommandResult result = resultOf(edit, from, to);
    result.changed = !edit.refused() && recordFollowing(app, edit.edit, keyed);
    return result;
}

KeyCommandResult setSegmentInterpolation(ArmatonApplication& app, Interpolation interpolation) {
    Timeline& timeline = app.getTimeline();
    const Key* key = timeline.segmentKey();
    // The number is copied out now, so `key` is not used once the edit has changed the keys.
    // Without a segment key the result names the current frame.
    const int frame = key ? key->frame : timeline.frame();
    const bool keyed = wereKeyed(app);
    const KeyEditResult edit = timeline.setInterpolation(interpolation);
    KeyCommandResult result = resultOf(edit, frame);
    result.changed = !edit.refused() && recordFollowing(app, edit.edit, keyed);
    return result;
}

KeyCommandResult setCameraKeyed(ArmatonApplication& app, bool keyed) {
    // Keying the camera or not can change what the keys' pose is, so this too is asked before the
    // edit.
    const bool followed = wereKeyed(app);
    const KeyEditResult edit = app.getTimeline().setCameraKeyed(keyed);
    KeyCommandResult result = resultOf(edit, app.getTimeline().frame());
    result.changed = recordFollowing(app, edit.edit, followed);
    return result;
}

bool goToFrame(ArmatonApplication& app, int frame) {
    const bool moved = app.getTimeline().goTo(frame);
    // Only a real move reloads the sliders: going to frame 12 while at 12 returns false and keeps
    // an edit that no key holds.
    if (moved) app.showKeyedPose();
    app.showTimeline();
    return moved;
}

bool goToNextKey(ArmatonApplication& app) { return goToFound(app, app.getTimeline().nextKey()); }

bool goToPreviousKey(ArmatonApplication& app) { return goToFound(app, app.getTimeline().previousKey()); }

bool goToFirstKey(ArmatonApplication& app) {
    const KeyedAnimation& keys = app.getTimeline().animation();
    // firstFrame() is asked only when there is a key. The explicit optional gives both branches a
    // common type, which nullopt and a plain int do not have.
    return goToFound(app, keys.empty() ? std::nullopt : std::optional<int>(keys.firstFrame()));
}

bool goToLastKey(ArmatonApplication& app) {
    const KeyedAnimation& keys = app.getTimeline().animation();
    return goToFound(app, keys.empty() ? std::nullopt : std::optional<int>(keys.lastFrame()));
}

bool playKeys(ArmatonApplication& app) {
    Timeline& timeline = app.getTimeline();
    const int before = timeline.frame();
    const bool playing = timeline.play();
    // Starting may itself move the frame: with keys from 10 to 50 and the current frame at 80,
    // play begins at 10 and the sliders must follow.
    if (playing && timeline.frame() != before) app.showKeyedPose();
    app.showTimeline();
    return playing;
}

void stopKeys(ArmatonApplication& app) {
    app.getTimeline().stop();
    app.showTimeline();
}

void setAutoKey(ArmatonApplication& app, bool on) {
    // Set directly on the timeline and not through changeKeys(), so switching it leaves no undo
    // step.
    app.getTimeline().autoKey = on;
    app.showTimeline();
}

void setGhosts(ArmatonApplication& app, bool on) {
    app.getTimeline().ghosts = on;
    app.showTimeline();
}

AnimationRead openAnimation(ArmatonApplication& app, const char* path) {
    AnimationRead read = readAnimationFile(path);
    if (!read.ok) return read;
    Timeline& timeline = app.getTimeline();
    const KeyEdit edit = timeline.replace(read.animation);
    // After replace(), so that the mark falls on the keys just opened and not on those they
    // replaced.
    timeline.markSaved();
    app.changePoseAndKeys(timeline.keyedPose(app.currentPose()), edit);
    return read;
}

AnimationSave saveAnimation(ArmatonApplication& app, const char* path) {
    Timeline& timeline = app.getTimeline();
    const AnimationSave save = saveAnimationFile(timeline.animation(), path);
    // An empty or failed save leaves the unsaved mark alone, so mayExit() goes on asking.
    if (save.done()) {
        timeline.markSaved();
        app.showTimeline();
    }
    return save;
}

bool mayExit(const Timeline& timeline, const std::function<ExitAnswer()>& ask, const std::function<bool()>& save) {
    if (!timeline.unsaved()) return true;
    switch (ask()) {
    // A true answer from `save` is not enough: the timeline must also have nothing unsaved left.
    case ExitAnswer::Save: return save() && !timeline.unsaved();
    case ExitAnswer::DontSave: return true;
    case ExitAnswer::Cancel: break;
    }
    return false;
}

bool parseFrame(const char* text, int& frame) {
    if (!text) return false;
    const char* c = text;
    while (std::isspace(static_cast<unsigned char>(*c))) ++c;
    // At least one digit must come here, so empty text, "-5" and "+5" are refused. `frame` is
    // written only on success.
    if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
    long long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*c)); ++c) {
        value = value * 10 + (*c - '0');
        // Tested after each digit, so the value is never above the limit when it is next
        // multiplied by ten, however long the text.
        if (value > KeyedAnimation::MaxFrame) return false;  // before it could overflow
    }
    while (std::isspace(static_cast<unsigned char>(*c))) ++c;
    // Anything left over refuses the whole text: " 12 " gives 12, but "12.5" stops at the point
    // and "1 2" at the second number.
    if (*c) return false;
    frame = static_cast<int>(value);
    return true;
}

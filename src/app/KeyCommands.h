// KeyCommands: the work of the Keys menu and the timeline's buttons, on the
// application's timeline. Each key edit is one step of the application's
// undo history; a command that moves the current frame (scrubbing, the next
// or previous key, playing) shows the keys' pose there on the sliders, which
// is no step. Nothing here shows or prints anything: the results are worded
// by app/KeyReport.h, the questions asked by the windows.
#pragma once

#include "app/AnimationFile.h"
#include "model/KeyedAnimation.h"

#include <functional>

class ArmatonApplication;
class Timeline;

// What a key edit did.
struct KeyCommandResult {
    KeyEditRefusal refusal = KeyEditRefusal::None;
    int frame = 0;         // the key's frame (of a move: where it was)
    int to = 0;            // a move's new frame
    bool changed = false;  // it left a step to undo

    bool refused() const { return refusal != KeyEditRefusal::None; }
};

// Set Key: the pose shown, at the current frame (a new smooth key, or the
// key there with its interpolation kept). The sliders stay as they are.
KeyCommandResult setKeyHere(ArmatonApplication& app);
// Delete Key: the key at the current frame. The sliders stay as they are:
// what they show is then an edit that no key holds.
KeyCommandResult deleteKeyHere(ArmatonApplication& app);
// The key at `from` to frame `to` (Move Key..., a key dragged on the
// timeline); the current frame stays.
KeyCommandResult moveKey(ArmatonApplication& app, int from, int to);
// The interpolation of the segment the current frame is in (the key at the
// frame, else the one before it).
KeyCommandResult setSegmentInterpolation(ArmatonApplication& app, Interpolation interpolation);
// Whether the keys move the camera.
KeyCommandResult setCameraKeyed(ArmatonApplication& app, bool keyed);
// The three edits above change the keys' pose at other frames than their
// own, and maybe at the current one: when the sliders showed the keys' pose
// there, they show the new one, in the same undo step.

// The current frame, and the sliders to the keys' pose there: an edit that
// no key holds is lost (as Auto Key is off). True when the frame changed.
bool goToFrame(ArmatonApplication& app, int frame);  // kept within [0, KeyedAnimation::MaxFrame]
bool goToNextKey(ArmatonApplication& app);
bool goToPreviousKey(ArmatonApplication& app);
bool goToFirstKey(ArmatonApplication& app);
bool goToLastKey(ArmatonApplication& app);

// Play from the current frame (or the first key, outside the keys' frames),
// 40 frames a second, looping; refused (false) without a key. Stop leaves
// the current frame where playing got to.
bool playKeys(ArmatonApplication& app);
void stopKeys(ArmatonApplication& app);

void setAutoKey(ArmatonApplication& app, bool on);
void setGhosts(ArmatonApplication& app, bool on);

// Open Animation: the file's keys and camera setting in place of the ones
// there, as one undo step, the sliders showing the keys' pose at the
// current frame; or, when the file has an error or cannot be opened,
// nothing changed at all. The keys opened count as saved.
AnimationRead openAnimation(ArmatonApplication& app, const char* path);
// Save Animation: the keys to `path` (through AtomicFile); once saved they
// count as saved. Empty: there is no key to save, and nothing is written.
AnimationSave saveAnimation(ArmatonApplication& app, const char* path);

// Exit's question when the keys have changes that were never saved.
enum class ExitAnswer { Cancel, Save, DontSave };
// Whether the program may end: at once when no key is unsaved (nothing is
// asked); else by the answer `ask` gives: Save ends it when `save` saved
// the keys (false: the chooser was cancelled or the save failed), Don't
// Save ends it, Cancel does not.
bool mayExit(const Timeline& timeline, const std::function<ExitAnswer()>& ask, const std::function<bool()>& save);

// A frame number as typed: a whole number from 0 to KeyedAnimation::MaxFrame,
// spaces around it allowed; false for anything else.
bool parseFrame(const char* text, int& frame);

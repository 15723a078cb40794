// Animation files (".anim"): a keyed animation as text a person can read and
// edit (docs/animation.md): the line "Armaton animation 1", the camera
// setting, then each key as a "key FRAME INTERPOLATION" line followed by the
// 52 lines of a position file. Reading gives a whole animation or the first
// error as "FILE:LINE:COLUMN: what was expected"; saving goes through
// AtomicFile, so a failed save leaves the file that was there.
#pragma once

#include "model/KeyedAnimation.h"

#include <istream>
#include <string>

constexpr const char* AnimationFileFirstLine = "Armaton animation 1";

// The text of an animation file. An empty animation gives the header alone,
// which the reader refuses: saveAnimationFile does not write it.
std::string formatAnimation(const KeyedAnimation& animation);

struct AnimationRead {
    bool ok = false;
    KeyedAnimation animation;  // the whole animation when ok; empty otherwise
    std::string error;         // when not ok: "FILE:LINE:COLUMN: ..." (or "FILE: ..." when it cannot be opened)
    int line = 0;              // where the error is, from 1; 0 when the file could not be opened
    int column = 0;            // from 1, in bytes
    int openError = 0;         // errno when the file could not be opened
};

// Reads an animation from `in`; `fileName` is the name the messages give.
AnimationRead readAnimation(std::istream& in, const std::string& fileName);
AnimationRead readAnimationFile(const std::string& path);

struct AnimationSave {
    enum class Status {
        Done,
        Empty,       // no key: nothing was written
        NotCreated,  // the file could not be created (missing or read-only folder, ...)
        NotWritten,  // writing failed (full disk, ...); the file that was there is as it was
    };
    Status status = Status::Done;
    int error = 0;  // errno of the failure; 0 when none

    bool done() const { return status == Status::Done; }
};

AnimationSave saveAnimationFile(const KeyedAnimation& animation, const std::string& path);

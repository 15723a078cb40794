// The viewer's words for the key commands and the animation files.
#include "app/KeyReport.h"

#include "model/KeyedAnimation.h"

const char* const UnsavedKeysQuestion = "The animation's keys have changes that were never saved. "
                                        "Save them before exiting?";

namespace {

std::string frameText(int frame) { return "frame " + std::to_string(frame); }

// Built from the same constant that parseFrame() tests against, so the words and the check change
// together.
const std::string FrameRange = "frames go from 0 to " + std::to_string(KeyedAnimation::MaxFrame);

}  // namespace

// Only a refusal is worded. An accepted edit that changed nothing gets no alert either, as
// `changed` is not looked at.
CommandReport keyCommandReport(const KeyCommandResult& result, const char* command) {
    CommandReport report;
    const std::string what = std::string(command) + ": ";
    switch (result.refusal) {
    case KeyEditRefusal::None: break;
    case KeyEditRefusal::NoKeyThere:
        report.alert = what + "there is no key at " + frameText(result.frame) + ".";
        break;
    case KeyEditRefusal::FrameTaken:
        // For a key moved from 10 to 20, `to` is the occupied frame 20 and `frame` is 10, where
        // the key remains.
        report.alert = what + frameText(result.to) + " has a key already; the key at " + frameText(result.frame) +
                       " stays where it is. Delete the key at " + frameText(result.to) + " first to put this one there.";
        break;
    case KeyEditRefusal::FrameOutOfRange:
        report.alert = what + "there is no " + frameText(result.to) + ": " + FrameRange + ".";
        break;
    }
    return report;
}

// `typed` is joined into the text as it stands, so it must not be null, although parseFrame()
// accepts null.
CommandReport notAFrameReport(const char* typed) {
    CommandReport report;
    report.alert = std::string("Move Key: \"") + typed + "\" is not a frame: a frame is a whole number, and " +
                   FrameRange + ". No key was moved.";
    return report;
}

CommandReport animationOpenReport(const AnimationRead& read) {
    CommandReport report;
    if (read.ok) return report;
    // The reader's message names the file (as the chooser gave it), the line
    // and the column.
    report.errorLine = "Error: couldn't read animation file " + read.error;
    report.alert = "Couldn't read animation file " + read.error + ". Nothing was changed.";
    return report;
}

CommandReport animationSaveReport(const AnimationSave& save, const char* path) {
    CommandResult result;
    // Set ahead of the switch so that both failures below carry their errno into the report.
    result.error = save.error;
    switch (save.status) {
    case AnimationSave::Status::Done: return CommandReport{};
    // CommandResult has no status for an empty animation, so this case words its own alert and
    // returns. The braces keep `report` local; without them the later case labels would jump past
    // its initialization.
    case AnimationSave::Status::Empty: {
        CommandReport report;
        report.alert = "The animation has no key, so there is nothing to save. Set Key makes one.";
        return report;
    }
    case AnimationSave::Status::NotCreated: result.status = CommandResult::Status::NotCreated; break;
    case AnimationSave::Status::NotWritten: result.status = CommandResult::Status::NotWritten; break;
    }
    // Reached with one of the two failures, translated so that the wording is shared with other
    // saves.
    return saveReport(result, "animation file", path);
}

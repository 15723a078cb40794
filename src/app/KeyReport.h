// What the viewer tells the user about the key commands and the animation
// files: an alert for a refused key edit, and for a file that could not be
// opened or saved the alert and the line on standard error, as the other
// file commands' (app/CommandReport.h). A command that did its work needs
// no word: its report is empty.
#pragma once

#include "app/AnimationFile.h"
#include "app/CommandReport.h"
#include "app/KeyCommands.h"

#include <string>

// `command` as the menu names it: "Delete Key", "Move Key", ...
CommandReport keyCommandReport(const KeyCommandResult& result, const char* command);
// A frame typed for Move Key that is not one.
CommandReport notAFrameReport(const char* typed);
// The reader's error names the file as it was given, its line and column.
CommandReport animationOpenReport(const AnimationRead& read);
// `path` as the user chose it.
CommandReport animationSaveReport(const AnimationSave& save, const char* path);

// Exit's question when keys were never saved, as the dialog shows it.
extern const char* const UnsavedKeysQuestion;

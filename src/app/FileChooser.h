// The file chooser behind every command that saves or opens a file: the
// toolkit's Fl_File_Chooser, shown the way fl_file_chooser() shows it (one
// chooser for the whole program, so it opens where it was last left), with a
// Filename field that keeps the name exactly as the user types it. A save
// asks before it replaces a file (chooseSaveFile).
#pragma once

#include <string>

// Shows the chooser titled `message`, listing the files that match
// `pattern` (for example "*.pos"), and waits until the user chooses a name
// or cancels. Returns the chosen file's absolute path, valid until the next
// call, or null when the user cancelled.
const char* chooseFile(const char* message, const char* pattern);

// The chooser of a command that writes a file: as chooseFile, and when the
// name chosen is an existing file, the toolkit's question "Replace <path>?"
// with Replace and Cancel (Escape, or closing the question, is Cancel).
// Returns the path to write, or null when the user cancelled the chooser or
// the question: the command then does nothing at all, and the chooser is not
// shown again. A new name, or one that is a folder or a device, is returned
// without a question (a folder's save fails and is reported as any failed
// save; a device is written in place, replacing no file).
const char* chooseSaveFile(const char* message, const char* pattern);

// Whether saving to `path` would replace the content of a file: it is a
// regular file, or a symlink to one.
bool replacesAFile(const char* path);

// The question asked before replacing `path`, as the dialog shows it:
// "Replace <path>?" (an "@" in the path doubled, as the toolkit's labels
// take a single one as the start of a symbol).
std::string replaceQuestion(const char* path);

// Forgets the chooser and where it was left, as at start-up: the next one
// opens in the working directory. For a tool or test that runs several
// independent sessions in one process.
void resetFileChooser();

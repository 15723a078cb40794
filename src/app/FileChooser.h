// The file chooser behind the File menu's Save and Open commands: the
// toolkit's Fl_File_Chooser, shown the way fl_file_chooser() shows it (one
// chooser for the whole program, so it opens where it was last left), with a
// Filename field that keeps the name exactly as the user types it.
#pragma once

// Shows the chooser titled `message`, listing the files that match
// `pattern` (for example "*.pos"), and waits until the user chooses a name
// or cancels. Returns the chosen file's absolute path, valid until the next
// call, or null when the user cancelled.
const char* chooseFile(const char* message, const char* pattern);

// Forgets the chooser and where it was left, as at start-up: the next one
// opens in the working directory. For a tool or test that runs several
// independent sessions in one process.
void resetFileChooser();

// Test support: answers the toolkit's message boxes (fl_alert and the
// questions of fl_choice: modal windows without a title) so that a test of a
// failure path does not wait for a person, and remembers their messages.
// Each is closed as the window system's close button closes it, which
// answers a question with its first button: a save's "Replace ...?" is
// answered Cancel. Titled modal windows, such as the file chooser, are left
// alone.
#pragma once

#include <string>
#include <vector>

// Starts watching: every message box that opens is read and closed (as
// the close button closes it; see answerDialogsWith).
void autoDismissDialogs();

// From now on (until the next autoDismissDialogs()), a message box that has
// a button labelled `button` ("Replace", "Delete") is answered with a click
// on it, as a person who says yes; one without such a button is closed.
void answerDialogsWith(const std::string& button);

// Stops watching (the watch is a timer every 20 ms: a test that measures how
// long the event loop sleeps turns it off).
void stopDismissingDialogs();

// The messages of the dialogs closed so far.
const std::vector<std::string>& dismissedDialogMessages();

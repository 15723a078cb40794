// Test support: answers the toolkit's modal dialogs (fl_alert) so that a test
// of a failure path does not wait for a person, and remembers their messages.
#pragma once

#include <string>
#include <vector>

// Starts watching: every modal window that opens is read and closed.
void autoDismissDialogs();

// The messages of the dialogs closed so far.
const std::vector<std::string>& dismissedDialogMessages();

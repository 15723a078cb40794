// Test support: the real application, initialised with the real control
// table and the bear-and-fish model, and brought back to the state of a
// freshly started viewer by resetViewer() (tests share one process when a
// binary runs whole). Making a fresh application for each test would be
// simpler still, but showing its windows and drawing its first frame takes
// about 0.4 s under Xvfb, against 0.1 ms for the reset.
#pragma once

#include "support/RayRecords.h"  // for: parseRayRecords()

#include <string>
#include <vector>

class ArmatonWindows;
class ArmatonView;

ArmatonWindows& initApplication();  // idempotent: initialises the application when it is not
ArmatonWindows& showApplication();  // initialised, both windows shown, view's context current

// Everything a test may have changed, back to a freshly started viewer's:
// the application's reset() (its timer, pose, history, windows, menus and
// view), the windows' first sizes, and the program's file chooser as before
// its first use. Works whether or not the application is initialised.
void resetViewer();

// The application shown with two keys that move the fish from x = -4 at
// frame 0 to x = 4 at frame 40 (where "Fish Scale Factor" is `lastFishScale`;
// at frame 0 it is the initial pose's), each set at its frame with Set Key;
// the timeline at frame 20, between them, and the built-in clock stopped.
ArmatonWindows& showFishKeys(double lastFishScale);
ArmatonWindows& showFishKeys();  // the scale factor the same at both keys

// Exports the current scene to a ray file in `path` and returns its text.
std::string exportRayText(const std::string& path);

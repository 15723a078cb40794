// Test support: the real application, initialised with the real control
// table and the bear-and-fish model, and brought back to the state of a
// freshly started viewer by resetViewer() (tests share one process when a
// binary runs whole).
#pragma once

#include "support/RayRecords.h"  // for: parseRayRecords()

#include <string>
#include <vector>

class ArmatonWindows;
class ArmatonView;

ArmatonWindows& initApplication();  // idempotent: initialises the application when it is not
ArmatonWindows& showApplication();  // initialised, both windows shown, view's context current

// Everything a test may have changed, back to a freshly started viewer's: the
// sliders as the model's control source, the initial pose and default camera
// with nothing to undo or redo (Undo and Redo greyed out), mode Normal and
// quality Medium with their menu marks, the starting material, the animation
// off with its flag and counter as at start, no texture loaded, no sink but
// the OpenGL drawer, no controls shown, no file chooser opened yet. Works
// whether or not the application is initialised.
void resetViewer();

// Exports the current scene to a ray file in `path` and returns its text.
std::string exportRayText(const std::string& path);

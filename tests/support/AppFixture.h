// Test support: the real application, initialised once per test process with
// the real control table and the bear-and-fish model (ctest runs each test in
// its own process, so every test starts from the initial pose).
#pragma once

#include <string>
#include <vector>

class ArmatonWindows;
class ArmatonView;

ArmatonWindows& initApplication();  // idempotent
ArmatonWindows& showApplication();  // initialised, both windows shown, view's context current

// Exports the current scene to a ray file in `path` and returns its text.
std::string exportRayText(const std::string& path);

// One ray record: its shape keyword and its 4x4 transform (row-major).
struct RayRecord {
    std::string shape;    // "sphere", "box", "cone" or "polymesh"
    double matrix[16];    // rows as written
    std::vector<double> shapeNumbers;     // numbers of the shape opening
    double diffuse[3];
    double ambient[3];
};

// Parses the records of a ray file's text (after the three header statements).
// Fails the current test on text it cannot parse.
std::vector<RayRecord> parseRayRecords(const std::string& text);

// Test support: ray files read back by the program's own reader, for tests
// with or without a display.
#pragma once

#include "draw/RayFile.h"  // for: RayRecord

#include <string>
#include <vector>

// The records of a ray file's text. Fails the current test on text it cannot parse.
std::vector<RayRecord> parseRayRecords(const std::string& text);

// Test support: ray-file reading.
#include "support/RayRecords.h"

#include <gtest/gtest.h>

// The added failure does not end the test; the caller still receives whatever the vector holds.
std::vector<RayRecord> parseRayRecords(const std::string& text) {
    std::vector<RayRecord> records;
    std::string error;
    if (!parseRayFile(text, records, error)) ADD_FAILURE() << "ray file: " << error;
    return records;
}

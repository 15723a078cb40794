// Frame capture: renders one frame of a view into its back buffer and reads
// it back as a packed RGB buffer (bottom row first), ready for writeBMP.
#pragma once

#include <vector>

class ArmatonView;

// Makes the view's context current, draws one frame (as a picture: without
// the ghosts) and reads w() x h() pixels from the back buffer. The buffers
// are not swapped.
std::vector<unsigned char> captureFrame(ArmatonView& view);

// Captures the view and writes it to `path`; false (with nothing replaced)
// when the file could not be written.
bool saveViewAsBMP(ArmatonView& view, const char* path);

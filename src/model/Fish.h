// The fish: a short central body with two recursive chains of tapering
// segments (forward to the head, backward to the tail), eyes and five fins.
// The chain length follows "Fish Scale Factor".
#pragma once

void drawFish();  // leaves the modelview matrix as found

// Each returns the depth at which its chain ended.
int drawHeadSegment(double radius, double minRadius, int depth);
int drawTailSegment(double radius, double minRadius, int depth);

// A chain stops at this depth whatever its radius, so a scale factor of 1 or
// more (or NaN), which a position file can hold, cannot recurse without end.
// The sliders' range never needs more than 7 levels; each level pushes one
// modelview matrix, and GL guarantees a stack of only 32.
constexpr int MaxFishChainDepth = 24;

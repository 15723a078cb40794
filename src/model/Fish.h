// The fish: a short central body with two recursive chains of tapering
// segments (forward to the head, backward to the tail), eyes and five fins.
// The chain length follows "Fish Scale Factor".
#pragma once

class Figure;

void drawFish(Figure& f);  // leaves the placement as found

// Each returns the depth at which its chain ended.
int drawHeadSegment(Figure& f, double radius, double minRadius, int depth);
int drawTailSegment(Figure& f, double radius, double minRadius, int depth);

// A chain stops at this depth whatever its radius, so a scale factor of 1 or
// more (or NaN), which a position file can hold, cannot recurse without end.
// The sliders' range never needs more than 7 levels; each level pushes one
// placement.
constexpr int MaxFishChainDepth = 24;

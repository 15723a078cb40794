// The time-driven animation shared by the bear and the fish: the frame
// counter, the flag the timer keeps, and the rule that picks a joint's angle
// from the counter, from the "ANIMATE" control or from the joint's own slider.
#pragma once

extern bool animating;     // true at start; rewritten by every timer tick
extern int frameCounter;   // advanced once per model draw; never negative

// Advances frameCounter by one. It wraps to 0 at a multiple of every
// animation period, so no animated joint jumps when it wraps.
void advanceFrameCounter();
constexpr int FrameCounterWrap = 2147482800;  // 1789569 * 1200 (lcm of the periods 40, 60, 200, 400)

enum class AnimateTest { Exact, WholeNumber };

// One animated joint: period P (frames) and its triangle-wave halves,
// A(t) for t < P/2 and B(t) otherwise, in whole degrees.
struct AnimatedJoint {
    int period;
    int (*first)(int t);   // A(t)
    int (*second)(int t);  // B(t)
    AnimateTest test;
};

// Whether the joint follows the animation this draw (frameCounter while
// animating, else "ANIMATE" when its test passes) rather than its slider.
bool jointIsAnimated(const AnimatedJoint& joint);

// The joint's angle in degrees for this draw: from frameCounter while
// animating, else from "ANIMATE" if its test passes, else `sliderValue`.
double animatedAngle(const AnimatedJoint& joint, double sliderValue);

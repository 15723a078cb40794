// The time-driven animation shared by the bear and the fish: the state a
// frame is drawn in (whether the clock drives the animated joints, and the
// frame number), the viewer's clock that keeps it, and the rule that picks a
// joint's angle from the clock, from the "ANIMATE" control or from the
// joint's own control.
#pragma once

// The animation state of one drawn frame: an input of the draw, like the pose.
struct AnimationState {
    bool running = false;  // the clock drives the animated joints (the timer's flag)
    int frame = 0;         // the frame counter, >= 0
};

// The viewer's animation clock: the flag the timer rewrites at every tick
// (true at start, so draws before the first tick are animated) and the
// frame counter, advanced once per drawing of the bear by whoever draws.
struct AnimationClock {
    bool running = true;
    int frame = 0;

    // Advances the counter by one, wrapping to 0 at a multiple of every
    // animation period, so no animated joint jumps when it wraps; returns the
    // state the frame is drawn in.
    AnimationState advance();
    AnimationState state() const { return {running, frame}; }
};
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

// Whether the joint follows the animation in this frame (the clock while it
// runs, else "ANIMATE" when its test passes) rather than its own control.
bool jointIsAnimated(const AnimatedJoint& joint, const AnimationState& state, double animateValue);

// The joint's angle in degrees: from the frame while the clock runs, else
// from `animateValue` ("ANIMATE") if its test passes, else `ownValue`.
double animatedAngle(const AnimatedJoint& joint, const AnimationState& state, double animateValue, double ownValue);

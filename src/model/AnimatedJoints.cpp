// The animated joints' periods, triangle-wave halves and "ANIMATE" tests.
// The upper body and the fish pass the exact test (any non-zero "ANIMATE");
// the limbs the whole-number test (values below 1 leave them on their sliders).
#include "model/AnimatedJoints.h"

#include <numeric>  // for: lcm()

const AnimatedJoint upperBodyJoint = {
    60, [](int t) { return t; }, [](int t) { return 60 - t; }, AnimateTest::Exact};
const AnimatedJoint leftShoulderJoint = {
    400, [](int t) { return 90 - t; }, [](int t) { return t - 310; }, AnimateTest::WholeNumber};
const AnimatedJoint rightShoulderJoint = {
    400, [](int t) { return t - 90; }, [](int t) { return 310 - t; }, AnimateTest::WholeNumber};
const AnimatedJoint hipJoint = {
    400, [](int t) { return t - 90; }, [](int t) { return 310 - t; }, AnimateTest::WholeNumber};
const AnimatedJoint leftKneeJoint = {
    200, [](int t) { return t; }, [](int t) { return 200 - t; }, AnimateTest::WholeNumber};
const AnimatedJoint rightKneeJoint = {
    200, [](int t) { return -t; }, [](int t) { return t - 200; }, AnimateTest::WholeNumber};
const AnimatedJoint headBendJoint = {
    40, [](int t) { return 10 - t; }, [](int t) { return t - 30; }, AnimateTest::Exact};
const AnimatedJoint tailBendJoint = {
    40, [](int t) { return t - 10; }, [](int t) { return 30 - t; }, AnimateTest::Exact};

int wholeAnimationCycle() {
    const AnimatedJoint* joints[] = {&upperBodyJoint, &leftShoulderJoint, &rightShoulderJoint, &hipJoint,
                                     &leftKneeJoint,  &rightKneeJoint,    &headBendJoint,      &tailBendJoint};
    int cycle = 1;
    for (const AnimatedJoint* joint : joints) cycle = std::lcm(cycle, joint->period);
    return cycle;
}

double animateValueForFrame(int frame) { return frame != 0 ? frame : wholeAnimationCycle(); }

// The bear: trunk, tail, neck and head drawn by drawBear, and the four limbs.
// Every joint is posed from the controls; the upper body and six limb joints
// can follow the animation instead.
#pragma once

class Figure;

enum class Side { Left, Right };

void drawBear(Figure& f);                // leaves the placement as found
void drawBearArm(Figure& f, Side side);  // inside the upper-body frame
void drawBearLeg(Figure& f, Side side);  // inside the whole-figure frame

// The bear's dimensions, derived from its body size (model units).
struct BearDimensions {
    double bodySize, bellyRadius, neckUnit, neckRadius, headRadius, headSink;
    double earLength, earRadius, eyeUnit, snoutLength, snoutBaseRadius, snoutTipRadius;
    double noseRadius, innerEarRadius, innerEarDepth, tailRadius, tailLength;
    double shoulderRadius, upperArmLength, elbowRadius, wristRadius, forearmLength;
    double hipJointRadius, thighLength, kneeRadius, ankleRadius, shinLength;
};
BearDimensions bearDimensions();

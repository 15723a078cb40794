// The bear's trunk, tail, neck and head. The code's indentation between a
// placement's push and its closing brace follows the figure's hierarchy. Joint angles
// are degrees; dimensions are model units derived from the body size.
#include "model/Bear.h"

#include "model/AnimatedJoints.h"
#include "model/Controls.h"
#include "model/Figure.h"


namespace {

// The bear's body colour, which the bear texture modulates.
void setBodyMaterial(Figure& f) {
    f.setAmbientColor(0.1f, 0.1f, 0.1f);
    f.setDiffuseColor(0.5f, 0.5f, 0.0f);
}

void setBlackMaterial(Figure& f) {
    f.setAmbientColor(0, 0, 0);
    f.setDiffuseColor(0, 0, 0);
}

void setWhiteMaterial(Figure& f) {
    f.setAmbientColor(1, 1, 1);
    f.setDiffuseColor(1, 1, 1);
}

// One ear, already moved to its hinge: the ear cylinder and its black inner disc.
void drawEar(Figure& f, const BearDimensions& d) {
    f.drawBearCylinder(d.earLength, d.earRadius, d.earRadius);
    setBlackMaterial(f);
    f.translate(0, 0, d.earLength);
    f.drawBearCylinder(d.innerEarDepth, d.innerEarRadius, d.innerEarRadius);
}

// One eye: black eyeball on the head's surface, white highlight turned by the
// two eye-axis controls and set on the eyeball's surface.
void drawEye(Figure& f, const BearDimensions& d, const char* joint, double sideAngle, ControlId axis1, ControlId axis2) {
    f.rotate(sideAngle, 0, 0, 1);
    f.rotate(52, 1, 0, 0);
    f.translate(0, d.headRadius, 0);
    f.beginJoint(joint);  // at the eyeball's centre
    setBlackMaterial(f);
    f.drawSphere(f.control(EyePopping) * d.eyeUnit);
    setWhiteMaterial(f);
    f.rotate(f.control(axis1), 0, 0, 1);
    f.rotate(f.control(axis2), 1, 0, 0);
    f.translate(0, f.control(EyePopping) * d.eyeUnit, 0);
    f.drawSphere(f.control(EyePopping) * (0.2 * d.eyeUnit));
    f.endJoint();
    setBodyMaterial(f);
}

void drawNeckAndHead(Figure& f, const BearDimensions& d) {
    // Neck base 3 neck units up from the shoulders.
    f.rotate(-90, 1, 0, 0);
    f.translate(0, 3 * d.neckUnit, 0);
    f.rotate(90, 1, 0, 0);
    f.drawBearCylinder(3 * d.neckUnit, d.neckRadius, d.neckRadius);
    f.translate(0, 0, 2 * d.neckUnit);
    f.rotate(f.control(NeckFrontAngle), 1, 0, 0);
    f.rotate(f.control(NeckTwistAngle), 0, 0, 1);
    f.rotate(f.control(NeckLateralAngle), 0, 1, 0);
    f.beginJoint("Head");  // turns at the top of the neck
    // Head frame: +y up out of the head, +z forward along the snout.
    f.rotate(-90, 1, 0, 0);
    f.translate(0, d.headRadius - d.headSink, 0);
    f.drawBearSphere(d.headRadius);

    { PlacementScope push(f);  // first ear: hinge about (1.6, -1.6, 0)
        f.translate(d.headRadius, -d.headRadius, 0);
        f.rotate(f.control(EarAngle), 1, 1, 0);
        f.beginJoint("LeftEar");  // at its hinge
        f.translate(-d.headRadius, d.headRadius, 0);
        f.rotate(45, 0, 0, 1);
        f.translate(0, d.headRadius, 0);
        drawEar(f, d);
        f.endJoint();
    }
    setBodyMaterial(f);

    { PlacementScope push(f);  // second ear: the mirror image, hinge about (-1.6, -1.6, 0)
        f.translate(-d.headRadius, -d.headRadius, 0);
        f.rotate(-f.control(EarAngle), -1, 1, 0);
        f.beginJoint("RightEar");
        f.translate(d.headRadius, d.headRadius, 0);
        f.rotate(-45, 0, 0, 1);
        f.translate(0, d.headRadius, 0);
        drawEar(f, d);
        f.endJoint();
    }
    setBodyMaterial(f);

    { PlacementScope push(f);  // left eye
        drawEye(f, d, "LeftEye", 55, BearLeftEyeAxis1, BearLeftEyeAxis2);
    }
    { PlacementScope push(f);  // right eye
        drawEye(f, d, "RightEye", -55, BearRightEyeAxis1, BearRightEyeAxis2);
    }

    { PlacementScope push(f);  // snout, and the nose: two black spheres 0.2 apart
        f.rotate(10, 1, 0, 0);
        f.translate(0, 0, 2 * d.headRadius / 3);
        f.drawBearCylinder(d.snoutLength, d.snoutBaseRadius, d.snoutTipRadius);
        f.setDiffuseColor(0, 0, 0);
        f.translate(-0.1, 0, d.snoutLength);
        f.drawSphere(d.noseRadius);
        f.translate(0.2, 0, 0);
        f.drawSphere(d.noseRadius);
        f.setDiffuseColor(0.5f, 0.5f, 0.0f);
    }
    f.endJoint();  // head
}

}  // namespace

BearDimensions bearDimensions() {
    BearDimensions d;
    d.bodySize = 4.0;
    const double s = d.bodySize;
    d.bellyRadius = 0.409 * s;
    d.neckUnit = 0.063 * s;
    d.neckRadius = 0.255 * s;
    d.headRadius = 0.4 * s;
    d.headSink = 0.09 * s;
    d.earLength = 0.09 * s;
    d.earRadius = 1.5 * d.earLength;
    d.eyeUnit = 0.5 * d.earLength;
    d.snoutLength = 0.3727 * s;
    d.snoutBaseRadius = 0.6666666666666666 * d.headRadius;
    d.snoutTipRadius = 0.3 * d.snoutLength;
    d.noseRadius = 0.2333 * d.snoutLength;
    d.innerEarRadius = 0.9 * d.earRadius;
    d.innerEarDepth = 0.0333 * d.earRadius;
    d.tailRadius = 0.09 * s;
    d.tailLength = 0.5 * d.tailRadius;
    d.shoulderRadius = 0.4 * d.headRadius;
    d.upperArmLength = s / 3;
    d.elbowRadius = d.shoulderRadius * 6 / 7;
    d.wristRadius = d.elbowRadius * 6 / 7;
    d.forearmLength = d.upperArmLength;
    d.hipJointRadius = 0.5 * d.headRadius;
    d.thighLength = s / 4;
    d.kneeRadius = d.hipJointRadius * 6 / 7;
    d.ankleRadius = d.hipJointRadius * 6 / 7;
    d.shinLength = d.upperArmLength;
    return d;
}

void drawBear(Figure& f) {
    const BearDimensions d = bearDimensions();
    const double s = d.bodySize;

    { PlacementScope push(f);  // whole figure: +z runs from the shoulders (z = 0) to the belly (z = s)
        f.scale(0.8, 0.7, 1.0);
        // The scale and the turns are two joints: a joint's own placement is
        // a translation, rotation and scale, and a scale before a turn is not.
        f.beginJoint("Bear");
        f.rotate(90, 1, 0, 0);
        f.rotate(f.control(BodyFrontAngle), 1, 0, 0);
        f.beginJoint("Body");

        { PlacementScope push(f);  // belly and tail
            f.translate(0, 0, s);
            f.drawBearSphere(d.bellyRadius);
            f.translate(0, -d.bellyRadius, 0);
            f.rotate(90, 0, 1, 0);
            f.drawBearCylinder(d.tailLength, d.tailRadius, d.tailRadius);
        }

        { PlacementScope push(f);  // upper body, pivoting about the belly centre
            f.rotate(f.control(BodyTwistAngle), 0, 0, 1);
            f.translate(0, 0, s);
            f.rotate(f.control(BodyLateralAngle), 0, 1, 0);
            // Not animated, this turns by "Body front angle" a second time.
            f.rotate(f.animatedAngle(upperBodyJoint, f.control(BodyFrontAngle)), 1, 0, 0);
            f.beginJoint("UpperBody");  // at the belly centre
            f.translate(0, 0, -s);
            f.drawBearCylinder(s, d.neckRadius, d.bellyRadius);  // torso, narrow at the shoulders

            { PlacementScope push(f);  // neck and head
                drawNeckAndHead(f, d);
            }

            drawBearArm(f, Side::Left);
            drawBearArm(f, Side::Right);
            f.endJoint();
        }

        drawBearLeg(f, Side::Left);
        drawBearLeg(f, Side::Right);
        f.endJoint();  // body
        f.endJoint();  // bear
    }
}

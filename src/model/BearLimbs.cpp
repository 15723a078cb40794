// The bear's arms and legs: chains of textured joint spheres and tapering
// segments. The two sides are not exact mirror images; the table of each
// side below names every value in which it differs from the other.
#include "model/AnimatedJoints.h"
#include "model/Bear.h"
#include "model/Controls.h"
#include "model/Figure.h"


namespace {

struct ArmSide {
    double turn;  // about y, so the arm points out of its side of the upper body
    const char* shoulderName;
    const char* elbowName;
    const AnimatedJoint* shoulder;
    ControlId upperLateral, upperFront, lowerLateral, lowerFront;
};

const ArmSide leftArm = {90, "LeftShoulder", "LeftElbow", &leftShoulderJoint, LeftUpperArmLateral, LeftUpperArmFront,
                         LeftLowerArmLateral, LeftLowerArmFront};
const ArmSide rightArm = {-90, "RightShoulder", "RightElbow", &rightShoulderJoint, RightUpperArmLateral, RightUpperArmFront,
                          RightLowerArmLateral, RightLowerArmFront};

struct LegSide {
    const char* hipName;
    const char* kneeName;
    const char* ankleName;
    const AnimatedJoint* knee;
    ControlId upperLateral, upperFront, lowerLateral, lowerFront, footLateral, footFront;
    double footShift;  // x offset of the foot in units of the ankle radius
};

const LegSide leftLeg = {"LeftHip", "LeftKnee", "LeftAnkle", &leftKneeJoint, LeftUpperLegLateral, LeftUpperLegFront,
                         LeftLowerLegLateral, LeftLowerLegFront, LeftFootLateral, LeftFootFront, -1};
const LegSide rightLeg = {"RightHip", "RightKnee", "RightAnkle", &rightKneeJoint, RightUpperLegLateral, RightUpperLegFront,
                          RightLowerLegLateral, RightLowerLegFront, RightFootLateral, RightFootFront, 1};

}  // namespace

void drawBearArm(Figure& f, Side side) {
    const ArmSide& arm = side == Side::Left ? leftArm : rightArm;
    const BearDimensions d = bearDimensions();
    { PlacementScope push(f);
        f.rotate(arm.turn, 0, 1, 0);
        // Shoulder centre at (+-0.818, -0.504, 0) of the upper body.
        f.translate(0, -2 * d.neckUnit, 0);
        f.translate(0, 0, d.bellyRadius / 2);
        f.drawBearSphere(d.shoulderRadius);
        f.rotate(f.control(arm.upperLateral), 0, 1, 0);
        f.rotate(f.animatedAngle(*arm.shoulder, f.control(arm.upperFront)), 1, 0, 0);
        f.beginJoint(arm.shoulderName);
        f.drawBearCylinder(d.upperArmLength, d.shoulderRadius, d.elbowRadius);  // upper arm
        f.translate(0, 0, d.upperArmLength);
        f.drawBearSphere(d.elbowRadius);
        f.rotate(f.control(arm.lowerLateral), 0, 1, 0);
        f.rotate(f.control(arm.lowerFront), 1, 0, 0);
        f.beginJoint(arm.elbowName);
        f.drawBearCylinder(d.forearmLength, d.elbowRadius, d.wristRadius);  // forearm
        f.translate(0, 0, d.forearmLength);
        f.drawBearSphere(d.wristRadius);  // paw
        f.endJoint();  // elbow
        f.endJoint();  // shoulder
    }
}

void drawBearLeg(Figure& f, Side side) {
    const LegSide& leg = side == Side::Left ? leftLeg : rightLeg;
    const BearDimensions d = bearDimensions();
    const double s = d.bodySize;
    { PlacementScope push(f);
        // The right leg's frame is the left's turned half a turn about the thigh axis.
        if (side == Side::Left) {
            f.rotate(-90, 1, 0, 0);
            f.rotate(90, 0, 1, 0);
        } else {
            f.rotate(-90, 0, 1, 0);
            f.rotate(90, 0, 0, 1);
        }
        // Hip centre at (+-0.818, 0, 5.0906667) of the whole figure.
        f.translate(0, -s - 2 * d.bellyRadius / 3, 0);
        f.translate(0, 0, d.bellyRadius / 2);
        f.drawBearSphere(d.hipJointRadius);
        f.rotate(90, 1, 0, 0);  // the leg's +z now points down the figure
        f.rotate(f.control(leg.upperLateral), 1, 0, 0);
        f.rotate(f.animatedAngle(hipJoint, f.control(leg.upperFront)), 0, 1, 0);
        f.beginJoint(leg.hipName);
        f.drawBearCylinder(d.thighLength, d.hipJointRadius, d.kneeRadius);  // thigh
        f.translate(0, 0, d.thighLength);
        f.drawBearSphere(d.kneeRadius);
        f.rotate(f.control(leg.lowerLateral), 1, 0, 0);
        f.rotate(f.animatedAngle(*leg.knee, f.control(leg.lowerFront)), 0, 1, 0);
        f.beginJoint(leg.kneeName);
        f.drawBearCylinder(d.shinLength, d.kneeRadius, d.ankleRadius);  // shin
        f.translate(0, 0, d.shinLength);
        f.rotate(f.control(leg.footLateral), 1, 0, 0);
        f.rotate(f.control(leg.footFront), 0, 1, 0);
        f.beginJoint(leg.ankleName);
        f.drawBearSphere(d.ankleRadius);
        f.scale(1, 0.5, 0.5);  // the foot is flattened to half its size across
        f.translate(0, 0, d.ankleRadius);
        f.translate(leg.footShift * d.ankleRadius, 0, 0);
        f.translate(0, d.ankleRadius / 5, 0);
        f.drawBearCylinder(2 * d.ankleRadius / 3, 2 * d.ankleRadius, 2 * d.ankleRadius);  // foot
        f.drawBearSphere(2 * d.ankleRadius);
        f.endJoint();  // ankle
        f.endJoint();  // knee
        f.endJoint();  // hip
    }
}

// The bear's arms and legs: chains of textured joint spheres and tapering
// segments. The two sides are not exact mirror images; the table of each
// side below names every value in which it differs from the other.
#include "model/AnimatedJoints.h"
#include "model/Bear.h"
#include "model/Controls.h"
#include "draw/SceneJoint.h"
#include "draw/Textures.h"

#include <GL/gl.h>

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

void drawBearArm(Side side) {
    const ArmSide& arm = side == Side::Left ? leftArm : rightArm;
    const BearDimensions d = bearDimensions();
    glPushMatrix();
        glRotated(arm.turn, 0, 1, 0);
        // Shoulder centre at (+-0.818, -0.504, 0) of the upper body.
        glTranslated(0, -2 * d.neckUnit, 0);
        glTranslated(0, 0, d.bellyRadius / 2);
        drawBearSphere(d.shoulderRadius);
        glRotated(control(arm.upperLateral), 0, 1, 0);
        glRotated(animatedAngle(*arm.shoulder, control(arm.upperFront)), 1, 0, 0);
        beginSceneJoint(arm.shoulderName);
        drawBearCylinder(d.upperArmLength, d.shoulderRadius, d.elbowRadius);  // upper arm
        glTranslated(0, 0, d.upperArmLength);
        drawBearSphere(d.elbowRadius);
        glRotated(control(arm.lowerLateral), 0, 1, 0);
        glRotated(control(arm.lowerFront), 1, 0, 0);
        beginSceneJoint(arm.elbowName);
        drawBearCylinder(d.forearmLength, d.elbowRadius, d.wristRadius);  // forearm
        glTranslated(0, 0, d.forearmLength);
        drawBearSphere(d.wristRadius);  // paw
        endSceneJoint();  // elbow
        endSceneJoint();  // shoulder
    glPopMatrix();
}

void drawBearLeg(Side side) {
    const LegSide& leg = side == Side::Left ? leftLeg : rightLeg;
    const BearDimensions d = bearDimensions();
    const double s = d.bodySize;
    glPushMatrix();
        // The right leg's frame is the left's turned half a turn about the thigh axis.
        if (side == Side::Left) {
            glRotated(-90, 1, 0, 0);
            glRotated(90, 0, 1, 0);
        } else {
            glRotated(-90, 0, 1, 0);
            glRotated(90, 0, 0, 1);
        }
        // Hip centre at (+-0.818, 0, 5.0906667) of the whole figure.
        glTranslated(0, -s - 2 * d.bellyRadius / 3, 0);
        glTranslated(0, 0, d.bellyRadius / 2);
        drawBearSphere(d.hipJointRadius);
        glRotated(90, 1, 0, 0);  // the leg's +z now points down the figure
        glRotated(control(leg.upperLateral), 1, 0, 0);
        glRotated(animatedAngle(hipJoint, control(leg.upperFront)), 0, 1, 0);
        beginSceneJoint(leg.hipName);
        drawBearCylinder(d.thighLength, d.hipJointRadius, d.kneeRadius);  // thigh
        glTranslated(0, 0, d.thighLength);
        drawBearSphere(d.kneeRadius);
        glRotated(control(leg.lowerLateral), 1, 0, 0);
        glRotated(animatedAngle(*leg.knee, control(leg.lowerFront)), 0, 1, 0);
        beginSceneJoint(leg.kneeName);
        drawBearCylinder(d.shinLength, d.kneeRadius, d.ankleRadius);  // shin
        glTranslated(0, 0, d.shinLength);
        glRotated(control(leg.footLateral), 1, 0, 0);
        glRotated(control(leg.footFront), 0, 1, 0);
        beginSceneJoint(leg.ankleName);
        drawBearSphere(d.ankleRadius);
        glScaled(1, 0.5, 0.5);  // the foot is flattened to half its size across
        glTranslated(0, 0, d.ankleRadius);
        glTranslated(leg.footShift * d.ankleRadius, 0, 0);
        glTranslated(0, d.ankleRadius / 5, 0);
        drawBearCylinder(2 * d.ankleRadius / 3, 2 * d.ankleRadius, 2 * d.ankleRadius);  // foot
        drawBearSphere(2 * d.ankleRadius);
        endSceneJoint();  // ankle
        endSceneJoint();  // knee
        endSceneJoint();  // hip
    glPopMatrix();
}

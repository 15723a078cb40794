// The bear's trunk, tail, neck and head. The code's indentation between
// glPushMatrix and glPopMatrix follows the figure's hierarchy. Joint angles
// are degrees; dimensions are model units derived from the body size.
#include "model/Bear.h"

#include "draw/DrawState.h"
#include "draw/Primitives.h"
#include "draw/SceneJoint.h"
#include "draw/Textures.h"
#include "model/AnimatedJoints.h"
#include "model/Controls.h"

#include <GL/gl.h>

namespace {

// The bear's body colour, which the bear texture modulates.
void setBodyMaterial() {
    setAmbientColor(0.1f, 0.1f, 0.1f);
    setDiffuseColor(0.5f, 0.5f, 0.0f);
}

void setBlackMaterial() {
    setAmbientColor(0, 0, 0);
    setDiffuseColor(0, 0, 0);
}

void setWhiteMaterial() {
    setAmbientColor(1, 1, 1);
    setDiffuseColor(1, 1, 1);
}

// One ear, already moved to its hinge: the ear cylinder and its black inner disc.
void drawEar(const BearDimensions& d) {
    drawBearCylinder(d.earLength, d.earRadius, d.earRadius);
    setBlackMaterial();
    glTranslated(0, 0, d.earLength);
    drawBearCylinder(d.innerEarDepth, d.innerEarRadius, d.innerEarRadius);
}

// One eye: black eyeball on the head's surface, white highlight turned by the
// two eye-axis controls and set on the eyeball's surface.
void drawEye(const BearDimensions& d, const char* joint, double sideAngle, ControlId axis1, ControlId axis2) {
    glRotated(sideAngle, 0, 0, 1);
    glRotated(52, 1, 0, 0);
    glTranslated(0, d.headRadius, 0);
    beginSceneJoint(joint);  // at the eyeball's centre
    setBlackMaterial();
    drawSphere(control(EyePopping) * d.eyeUnit);
    setWhiteMaterial();
    glRotated(control(axis1), 0, 0, 1);
    glRotated(control(axis2), 1, 0, 0);
    glTranslated(0, control(EyePopping) * d.eyeUnit, 0);
    drawSphere(control(EyePopping) * (0.2 * d.eyeUnit));
    endSceneJoint();
    setBodyMaterial();
}

void drawNeckAndHead(const BearDimensions& d) {
    // Neck base 3 neck units up from the shoulders.
    glRotated(-90, 1, 0, 0);
    glTranslated(0, 3 * d.neckUnit, 0);
    glRotated(90, 1, 0, 0);
    drawBearCylinder(3 * d.neckUnit, d.neckRadius, d.neckRadius);
    glTranslated(0, 0, 2 * d.neckUnit);
    glRotated(control(NeckFrontAngle), 1, 0, 0);
    glRotated(control(NeckTwistAngle), 0, 0, 1);
    glRotated(control(NeckLateralAngle), 0, 1, 0);
    beginSceneJoint("Head");  // turns at the top of the neck
    // Head frame: +y up out of the head, +z forward along the snout.
    glRotated(-90, 1, 0, 0);
    glTranslated(0, d.headRadius - d.headSink, 0);
    drawBearSphere(d.headRadius);

    glPushMatrix();  // first ear: hinge about (1.6, -1.6, 0)
        glTranslated(d.headRadius, -d.headRadius, 0);
        glRotated(control(EarAngle), 1, 1, 0);
        beginSceneJoint("LeftEar");  // at its hinge
        glTranslated(-d.headRadius, d.headRadius, 0);
        glRotated(45, 0, 0, 1);
        glTranslated(0, d.headRadius, 0);
        drawEar(d);
        endSceneJoint();
    glPopMatrix();
    setBodyMaterial();

    glPushMatrix();  // second ear: the mirror image, hinge about (-1.6, -1.6, 0)
        glTranslated(-d.headRadius, -d.headRadius, 0);
        glRotated(-control(EarAngle), -1, 1, 0);
        beginSceneJoint("RightEar");
        glTranslated(d.headRadius, d.headRadius, 0);
        glRotated(-45, 0, 0, 1);
        glTranslated(0, d.headRadius, 0);
        drawEar(d);
        endSceneJoint();
    glPopMatrix();
    setBodyMaterial();

    glPushMatrix();  // left eye
        drawEye(d, "LeftEye", 55, BearLeftEyeAxis1, BearLeftEyeAxis2);
    glPopMatrix();
    glPushMatrix();  // right eye
        drawEye(d, "RightEye", -55, BearRightEyeAxis1, BearRightEyeAxis2);
    glPopMatrix();

    glPushMatrix();  // snout, and the nose: two black spheres 0.2 apart
        glRotated(10, 1, 0, 0);
        glTranslated(0, 0, 2 * d.headRadius / 3);
        drawBearCylinder(d.snoutLength, d.snoutBaseRadius, d.snoutTipRadius);
        setDiffuseColor(0, 0, 0);
        glTranslated(-0.1, 0, d.snoutLength);
        drawSphere(d.noseRadius);
        glTranslated(0.2, 0, 0);
        drawSphere(d.noseRadius);
        setDiffuseColor(0.5f, 0.5f, 0.0f);
    glPopMatrix();
    endSceneJoint();  // head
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

void drawBear() {
    advanceFrameCounter();
    const BearDimensions d = bearDimensions();
    const double s = d.bodySize;

    glPushMatrix();  // whole figure: +z runs from the shoulders (z = 0) to the belly (z = s)
        glScaled(0.8, 0.7, 1.0);
        // The scale and the turns are two joints: a joint's own placement is
        // a translation, rotation and scale, and a scale before a turn is not.
        beginSceneJoint("Bear");
        glRotated(90, 1, 0, 0);
        glRotated(control(BodyFrontAngle), 1, 0, 0);
        beginSceneJoint("Body");

        glPushMatrix();  // belly and tail
            glTranslated(0, 0, s);
            drawBearSphere(d.bellyRadius);
            glTranslated(0, -d.bellyRadius, 0);
            glRotated(90, 0, 1, 0);
            drawBearCylinder(d.tailLength, d.tailRadius, d.tailRadius);
        glPopMatrix();

        glPushMatrix();  // upper body, pivoting about the belly centre
            glRotated(control(BodyTwistAngle), 0, 0, 1);
            glTranslated(0, 0, s);
            glRotated(control(BodyLateralAngle), 0, 1, 0);
            // Not animated, this turns by "Body front angle" a second time.
            glRotated(animatedAngle(upperBodyJoint, control(BodyFrontAngle)), 1, 0, 0);
            beginSceneJoint("UpperBody");  // at the belly centre
            glTranslated(0, 0, -s);
            drawBearCylinder(s, d.neckRadius, d.bellyRadius);  // torso, narrow at the shoulders

            glPushMatrix();  // neck and head
                drawNeckAndHead(d);
            glPopMatrix();

            drawBearArm(Side::Left);
            drawBearArm(Side::Right);
            endSceneJoint();
        glPopMatrix();

        drawBearLeg(Side::Left);
        drawBearLeg(Side::Right);
        endSceneJoint();  // body
        endSceneJoint();  // bear
    glPopMatrix();
}

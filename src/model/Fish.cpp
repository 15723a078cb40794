// The fish: central body, the recursive head and tail chains, eyes and fins.
// Frame: +z towards the head, +y the back; "Left" controls act on the +x side.
#include "model/Fish.h"

#include "draw/DrawState.h"
#include "draw/Primitives.h"
#include "draw/SceneJoint.h"
#include "draw/Textures.h"
#include "model/AnimatedJoints.h"
#include "model/Controls.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdio>

namespace {

// Fish dimensions (model units).
const double fishSize = 4.0;
const double fishRadius = 0.2 * fishSize;                     // r
const double dorsalFinUnit = 0.3333333333333333 * fishSize;  // H
const double minSegmentRadius = 0.7 * fishRadius;            // a chain ends below this

// The animated angle is whole degrees; the slider's angle goes to GL in
// single precision, as it always has (ray files depend on it).
void bendSegment(const AnimatedJoint& joint) {
    if (jointIsAnimated(joint))
        glRotated(animatedAngle(joint, 0.0), 0, 1, 0);
    else
        glRotatef(static_cast<float>(control(FishBackBodyAngle)), 0, 1, 0);
}

void setBlackMaterial() {
    setAmbientColor(0, 0, 0);
    setDiffuseColor(0, 0, 0);
}

// One eye: black eyeball 1.3a from the axis, white highlight on its surface.
void drawFishEye(double a, double sideAngle, ControlId axis1, ControlId axis2) {
    glRotated(55, 1, 0, 0);
    glRotated(sideAngle, 0, 0, 1);
    glTranslated(0, 1.3 * a, 0);
    drawSphere(0.2 * a);
    setAmbientColor(1, 1, 1);
    setDiffuseColor(1, 1, 1);
    glRotated(control(axis1), 0, 0, 1);
    glRotated(control(axis2), 1, 0, 0);
    glTranslated(0, 0.2 * a, 0);
    drawSphere(0.05 * a);
}

// Eyes and side fins, drawn by the last head level before the chain's end.
void drawHeadDetails(double a) {
    const double f = 1.5 * a;
    setBlackMaterial();
    glPushMatrix();  // left eye
        drawFishEye(a, -30, FishLeftEyeAxis1, FishLeftEyeAxis2);
    glPopMatrix();
    setBlackMaterial();
    glPushMatrix();  // right eye
        drawFishEye(a, 30, FishRightEyeAxis1, FishRightEyeAxis2);
    glPopMatrix();
    setAmbientColor(0.1f, 0.1f, 0.1f);
    setDiffuseColor(0.5f, 0.5f, 0.0f);

    const double left1 = control(FishLeftFinAxis1), left2 = control(FishLeftFinAxis2);
    drawTriangle(1.5 * f * std::cos(left1), 0.6 * f + std::sin(left2), std::sin(left1) - f,
                 a / 2, 0, 0,
                 1.5 * f * std::cos(left1), std::sin(left2) - 0.6 * f, std::sin(left1) - f);
    const double right1 = control(FishRightFinAxis1), right2 = control(FishRightFinAxis2);
    drawTriangle(-1.5 * f * std::cos(right1), 0.6 * f + std::sin(right2), std::sin(right1) - f,
                 -a / 2, 0, 0,
                 -1.5 * f * std::cos(right1), std::sin(right2) - 0.6 * f, std::sin(right1) - f);
}

// A chain ends when its radius drops below the minimum, or at the depth bound.
bool chainEnds(double radius, double minRadius, int depth) {
    return radius < minRadius || depth >= MaxFishChainDepth;
}

// Opens the joint of a chain's segment at its bend: "FishHead1", "FishTail1", ...
void beginSegmentJoint(const char* chain, int level) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%d", chain, level);
    beginSceneJoint(name);
}

}  // namespace

int drawHeadSegment(double radius, double minRadius, int depth) {
    const double a = radius;
    const int entryDepth = depth;
    const double seg = control(FishSegmentSize);
    if (chainEnds(a, minRadius, depth)) {
        // The translation stays on the matrix: the calling level's pop removes it.
        glTranslated(0, 0, seg);
        drawFishSphere(0.99 * a);  // cap
    } else {
        const double k = control(FishScaleFactor);
        const double narrowRadius = std::pow(k, depth) * a;
        glPushMatrix();
            drawFishSphere(std::pow(1 / k, depth - 1) * a);  // joint
            bendSegment(headBendJoint);
            beginSegmentJoint("FishHead", depth + 1);
            glTranslated(0, 0, seg);
            drawFishCylinder(seg, a, narrowRadius);  // segment, tapering forward
            depth = drawHeadSegment(narrowRadius, minRadius, depth + 1);
            endSceneJoint();
        glPopMatrix();
    }
    if (entryDepth == depth - 1) drawHeadDetails(a);
    return depth;
}

int drawTailSegment(double radius, double minRadius, int depth) {
    const double a = radius;
    const double seg = control(FishSegmentSize);
    const int entryDepth = depth;
    if (chainEnds(a, minRadius, depth)) {
        drawFishSphere(a);
        drawTriangle(0, 0, 0, 0, 2 * a, -2 * a, 0, -2 * a, -2 * a);  // tail fin
    } else {
        const double k = control(FishScaleFactor);
        const double narrowRadius = std::pow(k, depth) * a;
        glPushMatrix();
            drawFishSphere(a);  // joint
            bendSegment(tailBendJoint);
            beginSegmentJoint("FishTail", depth + 1);
            glTranslated(0, 0, -seg);
            drawFishCylinder(seg, narrowRadius, a);  // segment, narrow end towards the tail
            depth = drawTailSegment(narrowRadius, minRadius, depth + 1);
            endSceneJoint();
        glPopMatrix();
    }
    // The exponent of 0.97 is the chain's end depth, not this level's.
    if (entryDepth == depth - 1)  // upper tail fin
        drawTriangle(0, a, 0, 0, std::pow(0.97, depth) * a, seg, 0, 1.5 * a, -0.2 * seg);
    if (entryDepth == depth - 2)  // lower tail fin
        drawTriangle(0, -a, -seg, 0, -std::pow(0.97, depth) * a, seg, 0, -1.5 * a, -0.7 * seg);
    return depth;
}

void drawFish() {
    const double r = fishRadius;
    const double H = dorsalFinUnit;
    const double seg = control(FishSegmentSize);
    drawTailSegment(r, minSegmentRadius, 0);
    drawFishCylinder(seg, r, r);  // central body
    drawFishSphere(r);
    drawHeadSegment(r, minSegmentRadius, 0);
    // Dorsal fin: two triangles.
    drawTriangle(0, r, 0.6 * H - 0.5 * seg, 0, 1.7 * r, 0.4 * H - seg, 0, r, 0.1 * H - seg);
    drawTriangle(0, 1.6 * r, -seg, 0, 1.7 * r, 0.4 * H - seg, 0, r, 0.1 * H - seg);
}

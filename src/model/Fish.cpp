// The fish: central body, the recursive head and tail chains, eyes and fins.
// Frame: +z towards the head, +y the back; "Left" controls act on the +x side.
#include "model/Fish.h"

#include "model/AnimatedJoints.h"
#include "model/Controls.h"
#include "model/Figure.h"

#include <cmath>
#include <cstdio>

namespace {

// Fish dimensions (model units).
const double fishSize = 4.0;
const double fishRadius = 0.2 * fishSize;                     // r
const double dorsalFinUnit = 0.3333333333333333 * fishSize;  // H
const double minSegmentRadius = 0.7 * fishRadius;            // a chain ends below this

// The animated angle is whole degrees; the slider's angle is turned in
// single precision, as it always has been (ray files depend on it).
void bendSegment(Figure& f, const AnimatedJoint& joint) {
    if (f.jointIsAnimated(joint))
        f.rotate(f.animatedAngle(joint, 0.0), 0, 1, 0);
    else
        f.rotate(static_cast<float>(f.control(FishBackBodyAngle)), 0, 1, 0);
}

void setBlackMaterial(Figure& f) {
    f.setAmbientColor(0, 0, 0);
    f.setDiffuseColor(0, 0, 0);
}

// One eye: black eyeball 1.3a from the axis, white highlight on its surface.
void drawFishEye(Figure& f, double a, double sideAngle, ControlId axis1, ControlId axis2) {
    f.rotate(55, 1, 0, 0);
    f.rotate(sideAngle, 0, 0, 1);
    f.translate(0, 1.3 * a, 0);
    f.drawSphere(0.2 * a);
    f.setAmbientColor(1, 1, 1);
    f.setDiffuseColor(1, 1, 1);
    f.rotate(f.control(axis1), 0, 0, 1);
    f.rotate(f.control(axis2), 1, 0, 0);
    f.translate(0, 0.2 * a, 0);
    f.drawSphere(0.05 * a);
}

// Eyes and side fins, drawn by the last head level before the chain's end.
void drawHeadDetails(Figure& f, double a) {
    const double fin = 1.5 * a;  // the side fins' size
    setBlackMaterial(f);
    { PlacementScope push(f);  // left eye
        drawFishEye(f, a, -30, FishLeftEyeAxis1, FishLeftEyeAxis2);
    }
    setBlackMaterial(f);
    { PlacementScope push(f);  // right eye
        drawFishEye(f, a, 30, FishRightEyeAxis1, FishRightEyeAxis2);
    }
    f.setAmbientColor(0.1f, 0.1f, 0.1f);
    f.setDiffuseColor(0.5f, 0.5f, 0.0f);

    const double left1 = f.control(FishLeftFinAxis1), left2 = f.control(FishLeftFinAxis2);
    f.drawTriangle(1.5 * fin * std::cos(left1), 0.6 * fin + std::sin(left2), std::sin(left1) - fin,
                   a / 2, 0, 0,
                   1.5 * fin * std::cos(left1), std::sin(left2) - 0.6 * fin, std::sin(left1) - fin);
    const double right1 = f.control(FishRightFinAxis1), right2 = f.control(FishRightFinAxis2);
    f.drawTriangle(-1.5 * fin * std::cos(right1), 0.6 * fin + std::sin(right2), std::sin(right1) - fin,
                   -a / 2, 0, 0,
                   -1.5 * fin * std::cos(right1), std::sin(right2) - 0.6 * fin, std::sin(right1) - fin);
}

// A chain ends when its radius drops below the minimum, or at the depth bound.
bool chainEnds(double radius, double minRadius, int depth) {
    return radius < minRadius || depth >= MaxFishChainDepth;
}

// Opens the joint of a chain's segment at its bend: "FishHead1", "FishTail1", ...
void beginSegmentJoint(Figure& f, const char* chain, int level) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%d", chain, level);
    f.beginJoint(name);
}

}  // namespace

int drawHeadSegment(Figure& f, double radius, double minRadius, int depth) {
    const double a = radius;
    const int entryDepth = depth;
    const double seg = f.control(FishSegmentSize);
    if (chainEnds(a, minRadius, depth)) {
        // The translation stays on the matrix: the calling level's pop removes it.
        f.translate(0, 0, seg);
        f.drawFishSphere(0.99 * a);  // cap
    } else {
        const double k = f.control(FishScaleFactor);
        const double narrowRadius = std::pow(k, depth) * a;
        { PlacementScope push(f);
            f.drawFishSphere(std::pow(1 / k, depth - 1) * a);  // joint
            bendSegment(f, headBendJoint);
            beginSegmentJoint(f, "FishHead", depth + 1);
            f.translate(0, 0, seg);
            f.drawFishCylinder(seg, a, narrowRadius);  // segment, tapering forward
            depth = drawHeadSegment(f, narrowRadius, minRadius, depth + 1);
            f.endJoint();
        }
    }
    if (entryDepth == depth - 1) drawHeadDetails(f, a);
    return depth;
}

int drawTailSegment(Figure& f, double radius, double minRadius, int depth) {
    const double a = radius;
    const double seg = f.control(FishSegmentSize);
    const int entryDepth = depth;
    if (chainEnds(a, minRadius, depth)) {
        f.drawFishSphere(a);
        f.drawTriangle(0, 0, 0, 0, 2 * a, -2 * a, 0, -2 * a, -2 * a);  // tail fin
    } else {
        const double k = f.control(FishScaleFactor);
        const double narrowRadius = std::pow(k, depth) * a;
        { PlacementScope push(f);
            f.drawFishSphere(a);  // joint
            bendSegment(f, tailBendJoint);
            beginSegmentJoint(f, "FishTail", depth + 1);
            f.translate(0, 0, -seg);
            f.drawFishCylinder(seg, narrowRadius, a);  // segment, narrow end towards the tail
            depth = drawTailSegment(f, narrowRadius, minRadius, depth + 1);
            f.endJoint();
        }
    }
    // The exponent of 0.97 is the chain's end depth, not this level's.
    if (entryDepth == depth - 1)  // upper tail fin
        f.drawTriangle(0, a, 0, 0, std::pow(0.97, depth) * a, seg, 0, 1.5 * a, -0.2 * seg);
    if (entryDepth == depth - 2)  // lower tail fin
        f.drawTriangle(0, -a, -seg, 0, -std::pow(0.97, depth) * a, seg, 0, -1.5 * a, -0.7 * seg);
    return depth;
}

void drawFish(Figure& f) {
    const double r = fishRadius;
    const double H = dorsalFinUnit;
    const double seg = f.control(FishSegmentSize);
    drawTailSegment(f, r, minSegmentRadius, 0);
    f.drawFishCylinder(seg, r, r);  // central body
    f.drawFishSphere(r);
    drawHeadSegment(f, r, minSegmentRadius, 0);
    // Dorsal fin: two triangles.
    f.drawTriangle(0, r, 0.6 * H - 0.5 * seg, 0, 1.7 * r, 0.4 * H - seg, 0, r, 0.1 * H - seg);
    f.drawTriangle(0, 1.6 * r, -seg, 0, 1.7 * r, 0.4 * H - seg, 0, r, 0.1 * H - seg);
}

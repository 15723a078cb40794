// OrbitCamera: derives the eye position and up vector from elevation, azimuth,
// dolly and look-at point, and turns mouse drags into camera moves.
#include "view/OrbitCamera.h"

#include <cmath>  // for: std::sqrt(), std::fmod(), std::isfinite()

#include <GL/gl.h>  // for: glMultMatrixd()

#include "view/Mat4.h"

namespace {

// pi, pi/2, 3*pi/2 and 2*pi rounded to single precision.
const float kPi = 3.1415927f;
const float kHalfPi = 1.5707964f;
const float kThreeHalvesPi = 4.712389f;
const float kTwoPi = 6.2831855f;

const float kRotatePerPixel = 0.011111111f;  // radians per pixel (1/90)
const float kPanPerPixel = 0.03f;            // scene units per pixel
const float kDollyPerPixel = 0.08f;          // scene units per pixel

// Single-precision length: the dot product is rounded to float before the
// square root, and the root is rounded to float again.
float lengthF(const Vec3& v) {
    return static_cast<float>(std::sqrt(static_cast<double>(dot(v, v))));
}

}  // namespace

OrbitCamera::OrbitCamera()
    : elevation(0.0f),
      azimuth(0.0f),
      dolly(0.0f),
      twist(0.0f),
      lookAt(),
      position(),
      up(),
      dirty(false),
      lastMouse(),
      dragMode(None) {
    setPose(CameraPose());  // the default camera
    updateViewingParameters();
}

CameraPose OrbitCamera::pose() const {
    CameraPose pose;
    pose.elevation = elevation;
    pose.azimuth = azimuth;
    pose.dolly = dolly;
    pose.twist = twist;
    pose.lookAt[0] = lookAt.x;
    pose.lookAt[1] = lookAt.y;
    pose.lookAt[2] = lookAt.z;
    return pose;
}

void OrbitCamera::setPose(const CameraPose& pose) {
    // Stored as they are: the values were a camera's already (the setters'
    // rules, such as the turn added to a negative elevation, have been applied).
    elevation = pose.elevation;
    azimuth = pose.azimuth;
    dolly = pose.dolly;
    twist = pose.twist;
    lookAt = Vec3(pose.lookAt[0], pose.lookAt[1], pose.lookAt[2]);
    dirty = true;
}

void OrbitCamera::setElevation(float value) {
    // One turn is added once only, so a value below -2*pi stays negative.
    if (value < 0.0f) value += kTwoPi;
    elevation = value;
    dirty = true;
}

void OrbitCamera::setAzimuth(float value) {
    azimuth = value;
    dirty = true;
}

void OrbitCamera::setDolly(float value) {
    dolly = value;
    dirty = true;
}

void OrbitCamera::setTwist(float value) {
    twist = value;
    dirty = true;
}

void OrbitCamera::setLookAt(const Vec3& point) {
    lookAt = point;
    dirty = true;
}

void OrbitCamera::beginDrag(DragMode mode, int x, int y) {
    dragMode = mode;
    lastMouse.x = static_cast<float>(x);
    lastMouse.y = static_cast<float>(y);
}

void OrbitCamera::drag(int x, int y) {
    const Vec3 mouse(static_cast<float>(x), static_cast<float>(y), 0.0f);
    const Vec3 delta = mouse - lastMouse;
    lastMouse = mouse;

    switch (dragMode) {
    case Rotate:
        // Mouse right lowers the azimuth; mouse down (y grows) raises the elevation.
        setAzimuth(azimuth + (-delta.x * kRotatePerPixel));
        setElevation(elevation + delta.y * kRotatePerPixel);
        break;
    case Pan: {
        // The pan needs the current eye and up, so they are brought up to date first.
        updateViewingParameters();
        const float a = -delta.x * kPanPerPixel;
        const float b = delta.y * kPanPerPixel;

        // R: screen right, U: screen up, both unit length.
        Vec3 toEye = position - lookAt;
        Vec3 right = cross(up, toEye);
        const float rightLength = lengthF(right);
        // With the eye on the look-at point (dolly 0), or up along the view
        // direction, or overflowing components, there is no screen plane: the
        // step is skipped rather than writing NaN into the look-at point.
        if (!(rightLength > 0.0f) || !std::isfinite(rightLength)) break;
        right /= rightLength;

        toEye = position - lookAt;
        Vec3 screenUp = cross(toEye, right);
        const float upLength = lengthF(screenUp);
        if (!(upLength > 0.0f) || !std::isfinite(upLength)) break;
        screenUp /= upLength;

        setLookAt((lookAt + right * a) + screenUp * b);
        break;
    }
    case Dolly:
        // Mouse down lowers the dolly: with the default negative dolly the eye backs away.
        setDolly(dolly + (-delta.y * kDollyPerPixel));
        break;
    case None:
        break;
    }
}

void OrbitCamera::endDrag(int /*x*/, int /*y*/) {
    // Motion since the last drag event is deliberately not applied.
    dragMode = None;
}

Matrix4 OrbitCamera::viewMatrix() {
    if (dirty) updateViewingParameters();
    return Matrix4::lookAt(widenCameraPoint(position), widenCameraPoint(lookAt), widenCameraPoint(up));
}

void OrbitCamera::applyViewingTransform() { glMultMatrixd(viewMatrix().m); }

Matrix4 viewingTransform(const CameraPose& pose) {
    OrbitCamera camera;
    camera.setPose(pose);
    return camera.viewMatrix();
}

void OrbitCamera::updateViewingParameters() {
    // The zero vector is pushed through the four matrices one at a time, each
    // intermediate point rounded to float, rather than through their product.
    const Mat4 toDolly = Mat4::translation(Vec3(0.0f, 0.0f, dolly));
    const Mat4 tilt = Mat4::rotationX(elevation);
    const Mat4 turn = Mat4::rotationY(azimuth);
    const Mat4 toLookAt = Mat4::translation(lookAt);

    Vec3 p;
    p = toDolly * p;
    p = tilt * p;
    p = turn * p;
    p = toLookAt * p;
    position = p;

    // Upside down while the elevation, reduced to one turn, lies strictly
    // between pi/2 and 3*pi/2; fmod keeps the sign of the elevation.
    const float e = std::fmod(elevation, kTwoPi);
    if (e > kHalfPi && e < kThreeHalvesPi) {
        up = Vec3(0.0f, -1.0f, 0.0f);
    } else {
        up = Vec3(0.0f, 1.0f, 0.0f);
    }
    dirty = false;
}

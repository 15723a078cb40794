// OrbitCamera: the model view's camera. It orbits a look-at point at a signed
// distance (dolly) turned by elevation and azimuth, turns mouse drags into
// rotate / pan / dolly moves, and gives its viewing transform (gluLookAt's)
// to the scene's math. Angles in radians, distances in scene units.
#pragma once

#include "math/Matrix4.h"
#include "model/Pose.h"  // for: CameraPose
#include "view/Vec3.h"

class OrbitCamera {
public:
    enum DragMode { None = 0, Pan = 1, Rotate = 2, Dolly = 3 };

    OrbitCamera();  // the default camera: CameraPose's defaults

    // The stored values (not the derived eye and up), and setting them all
    // at once exactly as given. A drag in progress is not part of a pose.
    CameraPose pose() const;
    void setPose(const CameraPose& pose);

    float getElevation() const { return elevation; }
    float getAzimuth() const { return azimuth; }
    float getDolly() const { return dolly; }
    float getTwist() const { return twist; }
    Vec3 getLookAt() const { return lookAt; }
    Vec3 getPosition() const { return position; }  // as of the last update
    Vec3 getUp() const { return up; }              // as of the last update
    bool isDirty() const { return dirty; }
    DragMode getDragMode() const { return dragMode; }
    Vec3 getLastMouse() const { return lastMouse; }  // window pixels; z is 0

    void setElevation(float value);  // a negative value gets 2*pi added once
    void setAzimuth(float value);
    void setDolly(float value);
    void setTwist(float value);      // stored only; not part of the view
    void setLookAt(const Vec3& point);

    void beginDrag(DragMode mode, int x, int y);  // window pixels
    void drag(int x, int y);                      // window pixels
    void endDrag(int x, int y);                   // coordinates are ignored

    // The viewing transform: gluLookAt of the eye, the look-at point and the
    // up vector, in the scene's double-precision math (brought up to date
    // first when dirty).
    Matrix4 viewMatrix();
    void applyViewingTransform();    // viewMatrix() onto the current GL matrix
    void updateViewingParameters();  // recompute position and up, clear dirty

private:
    float elevation;
    float azimuth;
    float dolly;
    float twist;
    Vec3 lookAt;
    Vec3 position;
    Vec3 up;
    bool dirty;
    Vec3 lastMouse;
    DragMode dragMode;
};

// The viewing transform of a camera pose, as a view with that camera would
// use it: for exports that need no view.
Matrix4 viewingTransform(const CameraPose& pose);

// Where the camera meets the scene's math: its single-precision points (the
// rounding that position files depend on stays in the camera) widened to
// double exactly, once, here.
inline Vector3 widenCameraPoint(const Vec3& v) { return {v.x, v.y, v.z}; }


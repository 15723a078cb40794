// ArmatonView: the OpenGL view in the "Model" window and the base of every
// model. It owns the orbit camera, turns mouse buttons into camera drags and
// prepares each frame (viewport, 30-degree perspective, cleared buffers,
// viewing transform, two directional lights). Models override draw() and call
// ArmatonView::draw() first. A gesture listener, when set, hears where each
// camera drag begins and ends.
#pragma once

#include <FL/Fl_Gl_Window.H>

class GestureListener;
class OrbitCamera;

class ArmatonView : public Fl_Gl_Window {
public:
    ArmatonView(int x, int y, int w, int h, const char* label = nullptr);
    ~ArmatonView() override;

    void draw() override;
    int handle(int event) override;  // 1 for push, drag, release; 0 otherwise

    // Told at the press and the release of each camera drag (buttons 1 to
    // 3); null: nobody is told.
    void setGestureListener(GestureListener* listener) { gestureListener = listener; }  // not owned
    GestureListener* getGestureListener() const { return gestureListener; }

    OrbitCamera* camera;  // owned; never null

    // The frame's perspective and its two directional lights (w = 0, placed
    // in the scene's world frame), also for files that carry them (glTF).
    static constexpr double FieldOfView = 30.0;  // degrees, vertical
    static constexpr double NearPlane = 1.0;     // scene units
    static constexpr double FarPlane = 100.0;    // scene units
    static const float light0Position[4];
    static const float light0Diffuse[4];
    static const float light1Position[4];
    static const float light1Diffuse[4];

private:
    GestureListener* gestureListener = nullptr;  // not owned
};

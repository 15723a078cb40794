// ArmatonView: the OpenGL view in the "Model" window and the base of every
// model. It owns the orbit camera, turns mouse buttons into camera drags and
// prepares each frame (viewport, 30-degree perspective, cleared buffers,
// viewing transform, two directional lights). Models override draw(), call
// ArmatonView::draw() first and then hand their scene to the view's sinks
// (drawScene). The view owns its OpenGL drawer, which draws the pieces with
// the view's drawing mode, quality and textures. A gesture listener, when
// set, hears where each camera drag begins and ends. Ghosts (other poses
// drawn faintly behind the scene) are for the screen only.
#pragma once

#include "draw/GlSceneSink.h"
#include "math/Matrix4.h"
#include "model/Animation.h"
#include "model/ControlSource.h"
#include "model/Pose.h"

#include <FL/Fl_Gl_Window.H>
#include <vector>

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

    // Back to the state of a new view, for a test or a second session in one
    // process: the default camera, Normal and Medium, no sink but the drawer,
    // the clock at frame 0 and running, no texture loaded (released in the
    // view's context when it is shown). The control source and the gesture
    // listener are its owner's and stay.
    void reset();

    // One frame of the view's scene handed to `sinks`, placed by `base` (the
    // viewing transform, or the identity for world coordinates). A model
    // draws its scene here, and advances its animation clock once; the plain
    // view has no scene.
    virtual void drawScene(const SceneSinks& sinks, const Matrix4& base);

    // What the view draws: the pose its control source holds (null: every
    // control's initial value) with the camera's, and its animation clock
    // (the application's timer sets `running`).
    Pose pose() const;
    const ControlSource* controls = nullptr;  // not owned
    AnimationClock animation;

    // Ghosts: poses drawn faintly behind the scene (the timeline's keys
    // before and after its current frame), each lit by its tint instead of
    // the two white lights, then covered wherever the scene is drawn. Only
    // the frames the toolkit draws on the screen show them: never a picture
    // taken with drawPicture() (Save Bitmap File, Export PNG), and never the
    // sinks (ray files, glTF, renders and observers get the scene alone).
    struct Ghost {
        Pose pose;       // its camera is not used: a ghost is seen through the view's
        float tint[3];   // the lights' colour on it, each in [0, 1]
    };
    std::vector<Ghost> ghosts;
    // One frame as draw() draws it, without the ghosts: for a picture of the
    // view (the context current; the buffers are not swapped).
    void drawPicture();
    bool showsGhosts() const { return !ghosts.empty() && !pictureFrame; }  // in the frame being drawn

    // What draw() hands the scene to: the drawer, and any observer attached
    // (a test, a benchmark). An export puts its writer in the drawer's place
    // for one frame (SceneSinkSwap).
    GlSceneSink drawer;
    SceneSinks sinks{&drawer};
    DrawState& drawState() { return drawer.state; }
    Matrix4 viewMatrix();  // the camera's viewing transform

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
    bool pictureFrame = false;  // drawPicture() is drawing
};

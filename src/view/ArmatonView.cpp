// ArmatonView: mouse-to-camera mapping and the per-frame GL setup.
#include "view/ArmatonView.h"

#include <FL/Fl.H>  // for: Fl::event_x(), Fl::event_y(), Fl::event_button()
#include <FL/gl.h>
#include <GL/glu.h>  // for: gluPerspective()

#include "view/GestureListener.h"
#include "view/OrbitCamera.h"

namespace {

const double kFieldOfView = ArmatonView::FieldOfView;
const double kNearPlane = ArmatonView::NearPlane;
const double kFarPlane = ArmatonView::FarPlane;

}  // namespace

// Directional lights (w = 0), placed after the viewing transform so they stay
// fixed in the scene while the camera orbits.
const float ArmatonView::light0Position[4] = {4.0f, 2.0f, -4.0f, 0.0f};
const float ArmatonView::light0Diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float ArmatonView::light1Position[4] = {-2.0f, 1.0f, 5.0f, 0.0f};
const float ArmatonView::light1Diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};

ArmatonView::ArmatonView(int x, int y, int w, int h, const char* label)
    : Fl_Gl_Window(x, y, w, h, label), camera(new OrbitCamera()) {}

ArmatonView::~ArmatonView() {
    delete camera;
}

int ArmatonView::handle(int event) {
    const int x = Fl::event_x();  // pixels, relative to the view
    const int y = Fl::event_y();  // pixels, growing downwards
    const int button = Fl::event_button();

    const bool cameraButton = button >= FL_LEFT_MOUSE && button <= FL_RIGHT_MOUSE;
    switch (event) {
    case FL_PUSH:
        // The listener hears of the drag before the camera has moved.
        if (cameraButton && gestureListener) gestureListener->gestureBegins();
        switch (button) {
        case FL_LEFT_MOUSE: camera->beginDrag(OrbitCamera::Rotate, x, y); break;
        case FL_MIDDLE_MOUSE: camera->beginDrag(OrbitCamera::Pan, x, y); break;
        case FL_RIGHT_MOUSE: camera->beginDrag(OrbitCamera::Dolly, x, y); break;
        default: break;
        }
        break;
    case FL_DRAG:
        camera->drag(x, y);
        break;
    case FL_RELEASE:
        // Any of the three buttons ends whatever drag is in progress.
        if (cameraButton) {
            camera->endDrag(x, y);
            if (gestureListener) gestureListener->gestureEnds();
        }
        break;
    default:
        // Keys, wheel, enter, leave and the rest are not ours and not passed on.
        return 0;
    }
    redraw();
    return 1;
}

void ArmatonView::reset() {
    *camera = OrbitCamera();
    drawer.state.reset();
    sinks = SceneSinks{&drawer};
    animation = AnimationClock();
    ghosts.clear();
    if (shown()) {
        make_current();
        drawer.textures.reset();
    } else {
        drawer.textures.forget();  // no context of ours is alive: its textures went with it
    }
}

void ArmatonView::drawScene(const SceneSinks&, const Matrix4&) {}

void ArmatonView::drawPicture() {
    pictureFrame = true;
    draw();
    pictureFrame = false;
}

Matrix4 ArmatonView::viewMatrix() { return camera->viewMatrix(); }

Pose ArmatonView::pose() const {
    Pose pose = Pose::initial();
    if (controls)
        for (int i = 0; i < ControlCount; ++i) pose.controls[i] = controls->controlValue(i);
    pose.camera = camera->pose();
    return pose;
}

void ArmatonView::draw() {
    // One-time state for a new context or a changed size.
    if (!valid()) {
        glShadeModel(GL_SMOOTH);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHT1);
        glEnable(GL_NORMALIZE);
    }

    glViewport(0, 0, w(), h());

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const float aspect = static_cast<float>(w()) / h();
    gluPerspective(kFieldOfView, aspect, kNearPlane, kFarPlane);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // The clear colour is left at GL's default, black.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    camera->applyViewingTransform();

    glLightfv(GL_LIGHT0, GL_POSITION, light0Position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light0Diffuse);
    glLightfv(GL_LIGHT1, GL_POSITION, light1Position);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, light1Diffuse);
    // The model-view matrix is left current with the viewing transform in it.
}

// Tests of ArmatonView: mouse events drive the camera, request redraws and
// tell a gesture listener where each drag begins and ends,
// other events are refused, and draw() leaves the documented GL state.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cmath>
#include <memory>
#include <vector>

#include "GlMatrices.h"
#include "support/GlTestWindow.h"
#include "view/ArmatonView.h"
#include "view/GestureListener.h"
#include "view/OrbitCamera.h"

#include <string>

namespace {

const int kWidth = 340;   // the "Model" window's view, pixels
const int kHeight = 296;  // pixels

// A "Model"-like window holding one view of its full size, both shown.
class ArmatonViewTest : public testing::Test {
protected:
    void SetUp() override {
        window.reset(new Fl_Window(kWidth, kHeight, "Model"));
        view = new ArmatonView(0, 0, kWidth, kHeight);
        window->end();
        window->show();
        view->show();
        for (int i = 0; i < 200 && !(window->shown() && view->shown()); ++i) Fl::wait(0.01);
        settle();
    }

    void TearDown() override {
        window->hide();
        window.reset();  // deletes the view with it
    }

    // Lets the toolkit draw whatever is pending, which clears the view's
    // damage. A newly mapped window is drawn only once its expose event has
    // arrived, so this waits for it (at most two seconds).
    void settle() {
        for (int i = 0; i < 200; ++i) {
            Fl::wait(0.01);
            Fl::flush();
            if (view->damage() == 0) break;
        }
    }

    // Delivers a mouse event at view pixel (x, y) with button b (1 left, 2 middle, 3 right).
    int mouse(int event, int x, int y, int b) {
        Fl::e_x = x;
        Fl::e_y = y;
        Fl::e_keysym = FL_Button + b;
        return view->handle(event);
    }

    OrbitCamera& camera() { return *view->camera; }

    std::unique_ptr<Fl_Window> window;
    ArmatonView* view = nullptr;  // owned by window
};

struct CameraState {
    float elevation, azimuth, dolly;
    Vec3 lookAt, lastMouse;
    OrbitCamera::DragMode mode;
};

CameraState stateOf(const OrbitCamera& c) {
    return {c.getElevation(), c.getAzimuth(), c.getDolly(), c.getLookAt(), c.getLastMouse(),
            c.getDragMode()};
}

void expectSameState(const CameraState& a, const CameraState& b) {
    EXPECT_EQ(a.elevation, b.elevation);
    EXPECT_EQ(a.azimuth, b.azimuth);
    EXPECT_EQ(a.dolly, b.dolly);
    EXPECT_EQ(a.lookAt.x, b.lookAt.x);
    EXPECT_EQ(a.lookAt.y, b.lookAt.y);
    EXPECT_EQ(a.lookAt.z, b.lookAt.z);
    EXPECT_EQ(a.lastMouse.x, b.lastMouse.x);
    EXPECT_EQ(a.lastMouse.y, b.lastMouse.y);
    EXPECT_EQ(a.mode, b.mode);
}

// gluPerspective(30, aspect, 1, 100) written out (OpenGL column-major order).
Matrix perspective30(double aspect) {
    const double nearPlane = 1.0, farPlane = 100.0;
    const double f = 1.0 / std::tan(15.0 * M_PI / 180.0);
    Matrix m{};
    m[0] = static_cast<GLfloat>(f / aspect);
    m[5] = static_cast<GLfloat>(f);
    m[10] = static_cast<GLfloat>((farPlane + nearPlane) / (nearPlane - farPlane));
    m[11] = -1.0f;
    m[14] = static_cast<GLfloat>(2.0 * farPlane * nearPlane / (nearPlane - farPlane));
    return m;
}

void expectMatrixNear(const Matrix& expected, const Matrix& actual, double tolerance) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(expected[i], actual[i], tolerance) << "element " << i;
}

// The default camera's viewing matrix, built by hand with gluLookAt.
Matrix defaultViewingMatrix() {
    return lookAtMatrix(0, 20 * std::sin(0.2), 20 * std::cos(0.2), 0, 0, 0, 0, 1, 0);
}

// Puts the state draw() is responsible for into the opposite condition, so
// that every check after draw() can fail.
void scrambleGlState() {
    glShadeModel(GL_FLAT);
    for (GLenum cap : {GL_DEPTH_TEST, GL_LIGHTING, GL_LIGHT0, GL_LIGHT1, GL_NORMALIZE}) glDisable(cap);
    glViewport(0, 0, 7, 5);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_TEXTURE);
    const GLfloat grey[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    const GLfloat overhead[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, grey);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, grey);
    glLightfv(GL_LIGHT0, GL_POSITION, overhead);
    glLightfv(GL_LIGHT1, GL_POSITION, overhead);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClearDepth(0.25);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);  // back to GL's defaults
    glClearDepth(1.0);
}

}  // namespace

TEST_F(ArmatonViewTest, ConstructionGivesTheGeometryAndAFreshCamera) {
    EXPECT_EQ(kWidth, view->w());
    EXPECT_EQ(kHeight, view->h());
    ASSERT_NE(nullptr, view->camera);
    EXPECT_EQ(-20.0f, camera().getDolly());
    EXPECT_EQ(OrbitCamera::None, camera().getDragMode());

    ArmatonView other(0, 0, 10, 10, "other");
    EXPECT_STREQ("other", other.label());
    ASSERT_NE(nullptr, other.camera);
    EXPECT_NE(view->camera, other.camera);
}

TEST_F(ArmatonViewTest, ButtonPressStartsTheMatchingDragAndRequestsRedraw) {
    const struct {
        int button;
        OrbitCamera::DragMode mode;
    } cases[] = {
        {1, OrbitCamera::Rotate},
        {2, OrbitCamera::Pan},
        {3, OrbitCamera::Dolly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        camera().endDrag(0, 0);
        settle();
        ASSERT_EQ(0, view->damage());
        EXPECT_EQ(1, mouse(FL_PUSH, 120, 80, c.button));
        EXPECT_EQ(c.mode, camera().getDragMode());
        EXPECT_EQ(120.0f, camera().getLastMouse().x);
        EXPECT_EQ(80.0f, camera().getLastMouse().y);
        EXPECT_NE(0, view->damage());
    }
}

TEST_F(ArmatonViewTest, PressOfButtonAboveThreeLeavesCameraButReturnsOneAndRedraws) {
    const CameraState before = stateOf(camera());
    EXPECT_EQ(1, mouse(FL_PUSH, 200, 200, 4));
    expectSameState(before, stateOf(camera()));
    EXPECT_NE(0, view->damage());

    // During a rotate drag it neither ends nor re-anchors the drag.
    EXPECT_EQ(1, mouse(FL_PUSH, 100, 100, 1));
    EXPECT_EQ(1, mouse(FL_PUSH, 300, 300, 5));
    EXPECT_EQ(OrbitCamera::Rotate, camera().getDragMode());
    EXPECT_EQ(1, mouse(FL_DRAG, 100, 190, 5));
    EXPECT_NEAR(1.2f, camera().getElevation(), 1e-5);  // 90 px from the left press
}

TEST_F(ArmatonViewTest, RightDragTenPixelsDownDolliesToMinus20Point8RedrawingEachStep) {
    EXPECT_EQ(1, mouse(FL_PUSH, 50, 50, 3));
    for (int y = 51; y <= 60; ++y) {
        settle();
        ASSERT_EQ(0, view->damage());
        EXPECT_EQ(1, mouse(FL_DRAG, 50, y, 3));
        EXPECT_NE(0, view->damage()) << "drag to y " << y;
    }
    EXPECT_NEAR(-20.8f, camera().getDolly(), 1e-5);
}

TEST_F(ArmatonViewTest, DragFollowsTheCameraModeWhateverTheButton) {
    EXPECT_EQ(1, mouse(FL_PUSH, 0, 0, 3));
    EXPECT_EQ(1, mouse(FL_DRAG, 0, 100, 1));  // button number says left; the drag is a dolly
    EXPECT_NEAR(-28.0f, camera().getDolly(), 1e-5);
    EXPECT_EQ(0.2f, camera().getElevation());
}

TEST_F(ArmatonViewTest, ReleaseOfAnyOfTheThreeButtonsEndsTheDrag) {
    for (int releaseButton = 1; releaseButton <= 3; ++releaseButton) {
        SCOPED_TRACE(releaseButton);
        EXPECT_EQ(1, mouse(FL_PUSH, 10, 10, 1));  // left: rotate
        settle();
        EXPECT_EQ(1, mouse(FL_RELEASE, 10, 500, releaseButton));
        EXPECT_EQ(OrbitCamera::None, camera().getDragMode());
        EXPECT_NE(0, view->damage());
        EXPECT_EQ(0.2f, camera().getElevation());  // release position is not applied
    }
}

TEST_F(ArmatonViewTest, ReleaseOfButtonAboveThreeKeepsTheDragButRedraws) {
    EXPECT_EQ(1, mouse(FL_PUSH, 10, 10, 2));
    settle();
    EXPECT_EQ(1, mouse(FL_RELEASE, 10, 10, 4));
    EXPECT_EQ(OrbitCamera::Pan, camera().getDragMode());
    EXPECT_NE(0, view->damage());
}

TEST_F(ArmatonViewTest, OtherEventsReturnZeroWithoutRedrawOrCameraChange) {
    EXPECT_EQ(1, mouse(FL_PUSH, 40, 40, 1));  // a rotate drag in progress
    const struct {
        const char* name;
        int event;
    } cases[] = {
        {"key down", FL_KEYDOWN},   {"key up", FL_KEYUP},   {"mouse wheel", FL_MOUSEWHEEL},
        {"enter", FL_ENTER},        {"leave", FL_LEAVE},    {"move", FL_MOVE},
        {"focus", FL_FOCUS},        {"unfocus", FL_UNFOCUS}, {"shortcut", FL_SHORTCUT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settle();
        const CameraState before = stateOf(camera());
        Fl::e_x = 300;
        Fl::e_y = 7;
        Fl::e_keysym = 'a';
        Fl::e_dy = 3;
        EXPECT_EQ(0, view->handle(c.event));
        EXPECT_EQ(0, view->damage());
        expectSameState(before, stateOf(camera()));
    }
}

namespace {

// Writes down what it hears, with the camera's dolly at that moment: the
// listener must hear of a drag before it has moved the camera and of its end
// after the last move.
struct HeardGestures : GestureListener {
    explicit HeardGestures(const OrbitCamera& camera) : camera(camera) {}
    void gestureBegins() override { heard += "begin@" + std::to_string(camera.getDolly()) + " "; }
    void gestureEnds() override { heard += "end@" + std::to_string(camera.getDolly()) + " "; }
    const OrbitCamera& camera;
    std::string heard;
};

}  // namespace

TEST_F(ArmatonViewTest, AListenerHearsEachCameraDragBeginBeforeItMovesAndEndAfter) {
    HeardGestures listener(camera());
    EXPECT_EQ(nullptr, view->getGestureListener());
    view->setGestureListener(&listener);
    EXPECT_EQ(&listener, view->getGestureListener());
    for (int button : {1, 2, 3}) {
        SCOPED_TRACE(button);
        listener.heard.clear();
        camera().setDolly(-20.0f);
        mouse(FL_PUSH, 100, 100, button);
        EXPECT_EQ("begin@-20.000000 ", listener.heard);
        mouse(FL_DRAG, 100, 110, button);
        mouse(FL_DRAG, 100, 120, button);
        EXPECT_EQ("begin@-20.000000 ", listener.heard) << "nothing while dragging";
        mouse(FL_RELEASE, 100, 120, button);
        const std::string dolly = std::to_string(camera().getDolly());
        EXPECT_EQ("begin@-20.000000 end@" + dolly + " ", listener.heard);
    }
    // Buttons above three, wheel, keys and the rest: nothing to hear.
    listener.heard.clear();
    mouse(FL_PUSH, 100, 100, 4);
    mouse(FL_RELEASE, 100, 100, 4);
    for (int event : {FL_MOUSEWHEEL, FL_KEYBOARD, FL_SHORTCUT, FL_ENTER, FL_MOVE}) view->handle(event);
    EXPECT_EQ("", listener.heard);
    // Without a listener the drags work as ever.
    view->setGestureListener(nullptr);
    mouse(FL_PUSH, 100, 100, 3);
    mouse(FL_DRAG, 100, 90, 3);
    mouse(FL_RELEASE, 100, 90, 3);
    EXPECT_EQ("", listener.heard);
    EXPECT_EQ(OrbitCamera::None, camera().getDragMode());
}

TEST_F(ArmatonViewTest, DrawSetsLightingDepthAndSmoothShading) {
    view->make_current();
    scrambleGlState();
    view->valid(0);  // as for a new context
    view->draw();
    for (GLenum cap : {GL_DEPTH_TEST, GL_LIGHTING, GL_LIGHT0, GL_LIGHT1, GL_NORMALIZE})
        EXPECT_TRUE(glIsEnabled(cap)) << "capability 0x" << std::hex << cap;
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    GLint shadeModel = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shadeModel);
    EXPECT_EQ(GL_SMOOTH, shadeModel);
}

TEST_F(ArmatonViewTest, DrawSetsViewportAndThirtyDegreePerspective) {
    view->make_current();
    scrambleGlState();
    view->draw();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(0, viewport[0]);
    EXPECT_EQ(0, viewport[1]);
    EXPECT_EQ(kWidth, viewport[2]);
    EXPECT_EQ(kHeight, viewport[3]);

    const float aspect = static_cast<float>(kWidth) / kHeight;  // about 1.149
    EXPECT_NEAR(1.149, aspect, 1e-3);
    expectMatrixNear(perspective30(aspect), readMatrix(GL_PROJECTION_MATRIX), 1e-5);

    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(GL_MODELVIEW, mode);
}

TEST_F(ArmatonViewTest, DrawLeavesTheCameraViewingTransformInTheModelView) {
    view->make_current();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(5.0f, 5.0f, 5.0f);  // must not survive: draw starts from identity
    view->draw();
    expectMatrixNear(defaultViewingMatrix(), readMatrix(GL_MODELVIEW_MATRIX), 1e-5);
}

TEST_F(ArmatonViewTest, DrawPlacesTwoWhiteDirectionalLightsFixedInTheScene) {
    // Rotate the camera first, so that eye-space light directions differ from
    // the world-space ones.
    camera().setAzimuth(1.0f);
    camera().setElevation(0.5f);
    view->make_current();
    scrambleGlState();
    view->draw();

    const Matrix viewing = readMatrix(GL_MODELVIEW_MATRIX);
    const double el = 0.5f, az = 1.0f;
    const Matrix expectedViewing = lookAtMatrix(-20 * std::sin(az) * std::cos(el), 20 * std::sin(el),
                                                -20 * std::cos(az) * std::cos(el), 0, 0, 0, 0, 1, 0);
    expectMatrixNear(expectedViewing, viewing, 1e-5);

    const struct {
        GLenum light;
        double x, y, z;  // world-space direction
    } lights[] = {{GL_LIGHT0, 4, 2, -4}, {GL_LIGHT1, -2, 1, 5}};
    for (const auto& l : lights) {
        SCOPED_TRACE(l.light == GL_LIGHT0 ? "light 0" : "light 1");
        GLfloat position[4] = {};
        glGetLightfv(l.light, GL_POSITION, position);
        const auto expected = transform(expectedViewing, l.x, l.y, l.z, 0);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(expected[i], position[i], 1e-4) << "component " << i;
        GLfloat diffuse[4] = {};
        glGetLightfv(l.light, GL_DIFFUSE, diffuse);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(1.0f, diffuse[i]) << "component " << i;
    }
}

TEST_F(ArmatonViewTest, PlainViewDrawsABlackFrameAndClearsDepth) {
    view->make_current();
    scrambleGlState();  // leaves the back buffer white and the depth at 0.25
    view->draw();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 3, 0xAB);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    size_t nonBlack = 0;
    for (unsigned char p : pixels) nonBlack += (p != 0);
    EXPECT_EQ(0u, nonBlack);

    GLfloat depth[3] = {};
    glReadPixels(0, 0, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth[0]);
    glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth[1]);
    glReadPixels(kWidth - 1, kHeight - 1, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth[2]);
    for (GLfloat d : depth) EXPECT_EQ(1.0f, d);
}

TEST_F(ArmatonViewTest, OneTimeStateIsIssuedOnlyWhileNotValid) {
    view->make_current();
    view->draw();
    view->valid(1);  // as after a completed frame
    glDisable(GL_NORMALIZE);
    glShadeModel(GL_FLAT);
    glViewport(0, 0, 7, 5);
    view->draw();
    EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
    GLint shadeModel = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shadeModel);
    EXPECT_EQ(GL_FLAT, shadeModel);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(kWidth, viewport[2]);  // the viewport is set on every frame
    EXPECT_EQ(kHeight, viewport[3]);
}

TEST_F(ArmatonViewTest, AfterResizeTheNextDrawUsesNewViewportAndAspect) {
    view->make_current();
    view->draw();
    view->valid(1);
    glDisable(GL_NORMALIZE);

    const int newWidth = 200, newHeight = 100;
    window->size(newWidth, newHeight);
    view->resize(0, 0, newWidth, newHeight);
    EXPECT_FALSE(view->valid());  // the size change invalidates the one-time state
    view->make_current();
    view->draw();

    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(0, viewport[0]);
    EXPECT_EQ(0, viewport[1]);
    EXPECT_EQ(newWidth, viewport[2]);
    EXPECT_EQ(newHeight, viewport[3]);
    expectMatrixNear(perspective30(2.0), readMatrix(GL_PROJECTION_MATRIX), 1e-5);
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
}

// Tests of OrbitCamera::applyViewingTransform in a GL context: the model-view
// matrix it produces is gluLookAt from the orbit eye to the look-at point.
#include <gtest/gtest.h>

#include <cmath>

#include "GlMatrices.h"
#include "support/GlTestWindow.h"
#include "view/OrbitCamera.h"

namespace {

// The sine of this float is about -8.7e-8, not 0, which shifts an eye 20 units away by less than
// 2e-6, well inside the matrix tolerance.
const float kPi = 3.1415927f;  // pi in single precision

// Googletest builds a new fixture for each test, so each starts with its own window and an
// identity model-view matrix. The identity matters because applyViewingTransform multiplies onto
// the current matrix; a test that applies twice has to reset it in between.
class ViewingTransformTest : public testing::Test {
protected:
    void SetUp() override {
        // This has to come first, because the GL calls below need a current context.
        window.showAndMakeCurrent();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    GlTestWindow window{64, 64};
};

// The index in a failure message is 4 * column + row, so elements 12 to 14 are the translation.
void expectMatrixNear(const Matrix& expected, const Matrix& actual, double tolerance) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(expected[i], actual[i], tolerance) << "element " << i;
}

// upY is written by hand instead of being computed, so the table checks the up rule independently:
// elevation 2.0 lies between pi/2 and 3*pi/2 and needs -1, while 5.8 lies beyond and needs 1.
struct CameraCase {
    const char* name;
    float elevation, azimuth, dolly;
    float lookAtX, lookAtY, lookAtZ;
    double upY;  // the up vector the camera must hand to gluLookAt
};

}  // namespace

TEST_F(ViewingTransformTest, DefaultCameraLooksFromAboveAndBehindAtTheOrigin) {
    OrbitCamera camera;
    camera.applyViewingTransform();
    const Matrix actual = readMatrix(GL_MODELVIEW_MATRIX);
    // eye (0, 20 sin 0.2, 20 cos 0.2), centre the origin, up +y
    const Matrix expected = lookAtMatrix(0, 20 * std::sin(0.2), 20 * std::cos(0.2), 0, 0, 0, 0, 1, 0);
    expectMatrixNear(expected, actual, 1e-5);

    // A view matrix maps its own eye to the origin, which checks the result without gluLookAt. The
    // eye is rounded to four decimals, hence the wider tolerance.
    const auto eyeInEyeSpace = transform(actual, 0, 3.9734, 19.6013, 1);
    EXPECT_NEAR(0.0, eyeInEyeSpace[0], 1e-4);
    EXPECT_NEAR(0.0, eyeInEyeSpace[1], 1e-4);
    EXPECT_NEAR(0.0, eyeInEyeSpace[2], 1e-4);
    const auto originInEyeSpace = transform(actual, 0, 0, 0, 1);
    EXPECT_NEAR(-20.0, originInEyeSpace[2], 1e-4);  // straight ahead, 20 units away
}

TEST_F(ViewingTransformTest, MatrixIsLookAtFromOrbitEyeWithTheUpRule) {
    const CameraCase cases[] = {
        {"rotated", 0.6f, 1.0f, -12.0f, 0, 0, 0, 1},
        {"offset look-at", 0.2f, kPi, -20.0f, 2, -1, 4, 1},
        {"over the top", 2.0f, 0.5f, -10.0f, 1, 1, 1, -1},
        {"below", 5.8f, -2.0f, -25.0f, 0, 3, 0, 1},
        {"positive dolly", 0.4f, 0.0f, 15.0f, -3, 0, 0, 1},
    };
    for (const CameraCase& c : cases) {
        SCOPED_TRACE(c.name);
        OrbitCamera camera;
        camera.setElevation(c.elevation);
        camera.setAzimuth(c.azimuth);
        camera.setDolly(c.dolly);
        camera.setLookAt(Vec3(c.lookAtX, c.lookAtY, c.lookAtZ));

        // The previous case leaves its matrix behind; without this reset the transforms would
        // accumulate.
        glLoadIdentity();
        camera.applyViewingTransform();  // updates first, because the camera is dirty
        EXPECT_FALSE(camera.isDirty());
        const Matrix actual = readMatrix(GL_MODELVIEW_MATRIX);

        // The eye is worked out in double from the orbit formula, not read from the camera. For
        // "positive dolly" it is (-3, -15 sin 0.4, 15 cos 0.4), about (-3, -5.84, 13.82).
        const double el = c.elevation, az = c.azimuth, d = c.dolly;
        const double eyeX = c.lookAtX + d * std::sin(az) * std::cos(el);
        const double eyeY = c.lookAtY - d * std::sin(el);
        const double eyeZ = c.lookAtZ + d * std::cos(az) * std::cos(el);
        const Matrix expected =
            lookAtMatrix(eyeX, eyeY, eyeZ, c.lookAtX, c.lookAtY, c.lookAtZ, 0, c.upY, 0);
        expectMatrixNear(expected, actual, 1e-5);

        const auto eye = transform(actual, eyeX, eyeY, eyeZ, 1);
        EXPECT_NEAR(0.0, eye[0], 1e-4);
        EXPECT_NEAR(0.0, eye[1], 1e-4);
        EXPECT_NEAR(0.0, eye[2], 1e-4);
    }
}

TEST_F(ViewingTransformTest, MultipliesOntoTheCurrentMatrix) {
    OrbitCamera camera;
    camera.applyViewingTransform();
    const Matrix view = readMatrix(GL_MODELVIEW_MATRIX);

    glLoadIdentity();
    glTranslatef(1.0f, 2.0f, 3.0f);
    // The camera is no longer dirty here, yet it must still multiply its matrix on.
    camera.applyViewingTransform();
    // The other elements stay as in view because V's bottom row is (0, 0, 0, 1). In the order V *
    // T the offset would be rotated by V first.
    Matrix expected = view;
    expected[12] += 1.0f;  // T * V: the translation adds to V's last column
    expected[13] += 2.0f;
    expected[14] += 3.0f;
    expectMatrixNear(expected, readMatrix(GL_MODELVIEW_MATRIX), 1e-5);
}

TEST_F(ViewingTransformTest, TwistDoesNotChangeTheViewingTransform) {
    OrbitCamera camera;
    camera.applyViewingTransform();
    const Matrix before = readMatrix(GL_MODELVIEW_MATRIX);

    camera.setTwist(0.75f);
    EXPECT_TRUE(camera.isDirty());
    glLoadIdentity();
    camera.applyViewingTransform();
    EXPECT_FALSE(camera.isDirty());
    const Matrix after = readMatrix(GL_MODELVIEW_MATRIX);
    // Exact equality is expected because twist is the sole parameter changed, so the recomputation
    // starts from the same inputs.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(before[i], after[i]) << "element " << i;
}

TEST_F(ViewingTransformTest, DragsShowAtTheNextApply) {
    OrbitCamera camera;
    camera.beginDrag(OrbitCamera::Dolly, 0, 0);
    camera.drag(0, 100);  // dolly -20 -> -28
    camera.endDrag(0, 100);
    camera.applyViewingTransform();
    const auto origin = transform(readMatrix(GL_MODELVIEW_MATRIX), 0, 0, 0, 1);
    // The origin is the look-at point, so it lies 28 units straight ahead, on the negative z axis
    // of eye space.
    EXPECT_NEAR(-28.0, origin[2], 1e-4);
    EXPECT_NEAR(0.0, origin[0], 1e-4);
    EXPECT_NEAR(0.0, origin[1], 1e-4);
}

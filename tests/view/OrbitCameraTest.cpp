// Tests of the orbit camera without a GL context: defaults, setters, the
// derived eye position and up vector, and the three mouse drags.
#include <gtest/gtest.h>

#include <cmath>

#include "view/OrbitCamera.h"

namespace {

const float kPi = 3.1415927f;     // pi in single precision
const float kTwoPi = 6.2831855f;  // 2*pi in single precision

bool isFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void expectNear(const Vec3& expected, const Vec3& actual, double tolerance) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

void expectEqual(const Vec3& expected, const Vec3& actual) {
    EXPECT_EQ(expected.x, actual.x);
    EXPECT_EQ(expected.y, actual.y);
    EXPECT_EQ(expected.z, actual.z);
}

// Eye position from the orbit geometry, in double precision:
// lookAt + dolly * (sin az cos el, -sin el, cos az cos el).
Vec3 orbitEye(float elevation, float azimuth, float dolly, const Vec3& lookAt) {
    const double el = elevation, az = azimuth, d = dolly;
    return Vec3(static_cast<float>(lookAt.x + d * std::sin(az) * std::cos(el)),
                static_cast<float>(lookAt.y - d * std::sin(el)),
                static_cast<float>(lookAt.z + d * std::cos(az) * std::cos(el)));
}

// A camera's observable parameters, for "nothing changed" checks.
struct Snapshot {
    float elevation, azimuth, dolly, twist;
    Vec3 lookAt, position, up;
    bool dirty;
    OrbitCamera::DragMode mode;

    explicit Snapshot(const OrbitCamera& c)
        : elevation(c.getElevation()), azimuth(c.getAzimuth()), dolly(c.getDolly()),
          twist(c.getTwist()), lookAt(c.getLookAt()), position(c.getPosition()),
          up(c.getUp()), dirty(c.isDirty()), mode(c.getDragMode()) {}
};

void expectUnchanged(const Snapshot& before, const OrbitCamera& camera) {
    const Snapshot after(camera);
    EXPECT_EQ(before.elevation, after.elevation);
    EXPECT_EQ(before.azimuth, after.azimuth);
    EXPECT_EQ(before.dolly, after.dolly);
    EXPECT_EQ(before.twist, after.twist);
    expectEqual(before.lookAt, after.lookAt);
    expectEqual(before.position, after.position);
    expectEqual(before.up, after.up);
    EXPECT_EQ(before.dirty, after.dirty);
    EXPECT_EQ(before.mode, after.mode);
}

}  // namespace

TEST(OrbitCameraTest, DefaultsGiveEyeAboveAndBehindTheOriginWithUpY) {
    const OrbitCamera camera;
    EXPECT_EQ(0.2f, camera.getElevation());
    EXPECT_EQ(kPi, camera.getAzimuth());
    EXPECT_EQ(-20.0f, camera.getDolly());
    EXPECT_EQ(0.0f, camera.getTwist());
    expectEqual(Vec3(0, 0, 0), camera.getLookAt());
    EXPECT_EQ(OrbitCamera::None, camera.getDragMode());
    EXPECT_FALSE(camera.isDirty());

    const Vec3 eye = camera.getPosition();
    // 20 sin 0.2 = 3.9734, 20 cos 0.2 = 19.6013
    EXPECT_NEAR(3.9734, eye.y, 1e-4);
    EXPECT_NEAR(19.6013, eye.z, 1e-4);
    // sin(pi) in single precision is -8.74e-8, not 0: x = 20 * 8.74e-8 * cos 0.2
    EXPECT_NEAR(1.7137e-6, eye.x, 1e-9);
    expectEqual(Vec3(0, 1, 0), camera.getUp());
}

TEST(OrbitCameraTest, SettersStoreValuesUnchangedAndMarkDirty) {
    OrbitCamera camera;
    camera.setAzimuth(100.0f);  // never wrapped
    EXPECT_EQ(100.0f, camera.getAzimuth());
    EXPECT_TRUE(camera.isDirty());

    camera.updateViewingParameters();
    camera.setDolly(5.0f);  // never clamped; positive puts the eye in front
    EXPECT_EQ(5.0f, camera.getDolly());
    EXPECT_TRUE(camera.isDirty());

    camera.updateViewingParameters();
    camera.setLookAt(Vec3(1.0f, -2.0f, 3.0f));
    expectEqual(Vec3(1, -2, 3), camera.getLookAt());
    EXPECT_TRUE(camera.isDirty());

    camera.updateViewingParameters();
    camera.setElevation(1.0f);
    EXPECT_EQ(1.0f, camera.getElevation());
    EXPECT_TRUE(camera.isDirty());
    camera.updateViewingParameters();
    EXPECT_FALSE(camera.isDirty());
}

TEST(OrbitCameraTest, SettersLeaveEyeAloneUntilTheNextUpdate) {
    OrbitCamera camera;
    const Vec3 before = camera.getPosition();
    camera.setDolly(-10.0f);
    expectEqual(before, camera.getPosition());
    camera.updateViewingParameters();
    expectNear(orbitEye(0.2f, kPi, -10.0f, Vec3()), camera.getPosition(), 1e-5);
}

TEST(OrbitCameraTest, SetElevationAddsOneTurnToNegativeValuesOnce) {
    const struct {
        float value;
        float stored;
    } cases[] = {
        {-0.1f, -0.1f + kTwoPi},  // about 6.183
        {-7.0f, -7.0f + kTwoPi},  // about -0.717: still negative
        {0.0f, 0.0f},
        {1.0f, 1.0f},
        {7.0f, 7.0f},             // positive values are never wrapped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        OrbitCamera camera;
        camera.setElevation(c.value);
        EXPECT_EQ(c.stored, camera.getElevation());
    }
    OrbitCamera camera;
    camera.setElevation(-0.1f);
    EXPECT_NEAR(6.1832, camera.getElevation(), 1e-4);
    camera.setElevation(-7.0f);
    EXPECT_NEAR(-0.7168, camera.getElevation(), 1e-4);
}

TEST(OrbitCameraTest, UpPointsDownOnlyStrictlyBetweenHalfPiAndThreeHalvesPi) {
    const struct {
        float elevation;  // passed to setElevation
        float upY;
    } cases[] = {
        {0.2f, 1.0f},
        {2.0f, -1.0f},
        {kPi, -1.0f},
        {7.0f, 1.0f},         // fmod gives about 0.717
        {9.0f, -1.0f},        // fmod gives about 2.717
        {1.5707964f, 1.0f},   // exactly pi/2: not strictly above
        {4.712389f, 1.0f},    // exactly 3*pi/2: not strictly below
        {1.5707965f, -1.0f},  // just above pi/2 (next float)
        {4.7123885f, -1.0f},  // just below 3*pi/2 (previous float)
        {-0.1f, 1.0f},        // stored as about 6.183
        {-3.0f, -1.0f},       // stored as about 3.283
        {-7.0f, 1.0f},        // stored as about -0.717; fmod keeps the sign
        {-10.0f, 1.0f},       // stored as about -3.717; negative, so never "between"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elevation);
        OrbitCamera camera;
        camera.setElevation(c.elevation);
        camera.updateViewingParameters();
        expectEqual(Vec3(0, c.upY, 0), camera.getUp());
    }
}

TEST(OrbitCameraTest, EyeFollowsTheOrbitClosedForm) {
    const struct {
        float elevation, azimuth, dolly;
        Vec3 lookAt;
    } cases[] = {
        {0.2f, kPi, -20.0f, {0, 0, 0}},
        {0.0f, 0.0f, -10.0f, {0, 0, 0}},
        {0.5f, 1.0f, -15.0f, {1, 2, 3}},
        {2.0f, -0.7f, -8.0f, {-4, 0.5f, 2}},
        {1.2f, 25.0f, 12.0f, {0, -3, 0}},   // positive dolly, large azimuth
        {5.5f, 3.0f, -30.0f, {10, 0, -10}},
        {0.3f, 0.3f, 0.0f, {2, 2, 2}},       // dolly 0: eye on the look-at point
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.elevation << " " << c.azimuth << " " << c.dolly);
        OrbitCamera camera;
        camera.setElevation(c.elevation);
        camera.setAzimuth(c.azimuth);
        camera.setDolly(c.dolly);
        camera.setLookAt(c.lookAt);
        camera.updateViewingParameters();
        expectNear(orbitEye(c.elevation, c.azimuth, c.dolly, c.lookAt), camera.getPosition(), 2e-5);
        // the eye stays at |dolly| from the look-at point
        const Vec3 offset = camera.getPosition() - c.lookAt;
        EXPECT_NEAR(std::fabs(c.dolly), std::sqrt(dot(offset, offset)), 2e-5);
    }
}

TEST(OrbitCameraTest, RotateAndDollyDragsChangeTheirParameterByTheDocumentedRate) {
    const struct {
        const char* name;
        OrbitCamera::DragMode mode;
        int dx, dy;  // pixels, y down
        float expectedElevation, expectedAzimuth, expectedDolly;
    } cases[] = {
        {"rotate 90 left", OrbitCamera::Rotate, -90, 0, 0.2f, kPi + 1.0f, -20.0f},
        {"rotate 90 right", OrbitCamera::Rotate, 90, 0, 0.2f, kPi - 1.0f, -20.0f},
        {"rotate 90 down", OrbitCamera::Rotate, 0, 90, 1.2f, kPi, -20.0f},
        {"rotate 90 up wraps", OrbitCamera::Rotate, 0, -90, 0.2f - 1.0f + kTwoPi, kPi, -20.0f},
        {"rotate 45 diagonal", OrbitCamera::Rotate, 45, 45, 0.7f, kPi - 0.5f, -20.0f},
        {"dolly 100 down", OrbitCamera::Dolly, 0, 100, 0.2f, kPi, -28.0f},
        {"dolly 50 up", OrbitCamera::Dolly, 0, -50, 0.2f, kPi, -16.0f},
        {"dolly ignores x", OrbitCamera::Dolly, 300, 0, 0.2f, kPi, -20.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OrbitCamera camera;
        camera.beginDrag(c.mode, 200, 150);
        camera.drag(200 + c.dx, 150 + c.dy);
        EXPECT_NEAR(c.expectedElevation, camera.getElevation(), 1e-5);
        EXPECT_NEAR(c.expectedAzimuth, camera.getAzimuth(), 1e-5);
        EXPECT_NEAR(c.expectedDolly, camera.getDolly(), 1e-5);
        expectEqual(Vec3(0, 0, 0), camera.getLookAt());
        expectEqual(Vec3(200.0f + c.dx, 150.0f + c.dy, 0), camera.getLastMouse());
    }
}

TEST(OrbitCameraTest, RotateDragOnlyMarksDirtyUntilTheNextUpdate) {
    OrbitCamera camera;
    const Vec3 before = camera.getPosition();
    camera.beginDrag(OrbitCamera::Rotate, 0, 0);
    camera.drag(-90, 0);
    EXPECT_TRUE(camera.isDirty());
    expectEqual(before, camera.getPosition());
    camera.updateViewingParameters();
    expectNear(orbitEye(0.2f, kPi + 1.0f, -20.0f, Vec3()), camera.getPosition(), 2e-5);
}

TEST(OrbitCameraTest, DollyDragOf100PixelsDownMovesFromMinus20ToMinus28InSteps) {
    OrbitCamera camera;
    camera.beginDrag(OrbitCamera::Dolly, 10, 10);
    for (int y = 20; y <= 110; y += 10) camera.drag(10, y);
    EXPECT_NEAR(-28.0f, camera.getDolly(), 1e-5);
}

TEST(OrbitCameraTest, PanOf100PixelsRightMovesLookAtAndEyeThreeUnitsLeft) {
    OrbitCamera camera;
    const Vec3 eyeBefore = camera.getPosition();
    camera.beginDrag(OrbitCamera::Pan, 100, 100);
    camera.drag(200, 100);
    EXPECT_TRUE(camera.isDirty());
    expectNear(Vec3(-3, 0, 0), camera.getLookAt(), 1e-5);
    camera.updateViewingParameters();
    const Vec3 eyeMove = camera.getPosition() - eyeBefore;
    expectNear(Vec3(-3, 0, 0), eyeMove, 1e-5);
}

TEST(OrbitCameraTest, PanDownMovesLookAtAlongScreenUp) {
    // Screen up is perpendicular to the view direction and to screen right
    // (1, 0, 0): from the default eye (0, 3.973, 19.601) it is
    // (0, 19.601, -3.973) / 20. Moving the mouse down moves the look-at point up.
    OrbitCamera camera;
    const Vec3 toEye = camera.getPosition();
    camera.beginDrag(OrbitCamera::Pan, 50, 50);
    camera.drag(50, 150);
    const Vec3 moved = camera.getLookAt();
    EXPECT_NEAR(3.0, std::sqrt(dot(moved, moved)), 1e-5);
    EXPECT_NEAR(0.0, dot(moved, toEye), 1e-4);
    EXPECT_NEAR(0.0, moved.x, 1e-5);
    EXPECT_NEAR(3.0 * 19.6013 / 20.0, moved.y, 1e-4);
    EXPECT_NEAR(-3.0 * 3.9734 / 20.0, moved.z, 1e-4);
}

TEST(OrbitCameraTest, PanWhenUpsideDownFollowsTheMouse) {
    // With up (0, -1, 0) the screen is flipped, and so are both pan directions
    // in world space: the scene still follows the mouse on screen.
    OrbitCamera camera;
    camera.setElevation(kPi);
    camera.setAzimuth(0.0f);
    camera.beginDrag(OrbitCamera::Pan, 0, 0);
    camera.drag(100, 0);
    camera.updateViewingParameters();
    expectEqual(Vec3(0, -1, 0), camera.getUp());
    // eye at dolly*(0, -sin pi, cos pi) = (0, ~0, 20); right = up x toEye = (-20,0,0)/20
    expectNear(Vec3(3, 0, 0), camera.getLookAt(), 1e-5);
}

TEST(OrbitCameraTest, PanStepMatchesTheDocumentedFormulaExactly) {
    // The pan step written out independently: R = up x (eye - lookAt) and
    // U = (eye - lookAt) x R, each divided by the float square root of its
    // float dot product, then lookAt + R*a + U*b with a = -dx*0.03, b = dy*0.03.
    const struct {
        float elevation, azimuth, dolly;
        Vec3 lookAt;
        int dx, dy;
    } cases[] = {
        {0.2f, kPi, -20.0f, {0, 0, 0}, 7, -3},
        {1.0f, 0.4f, -12.5f, {1, 2, 3}, -11, 17},
        {2.5f, -2.0f, 6.0f, {-5, 1, 0.25f}, 40, 40},
    };
    for (const auto& c : cases) {
        OrbitCamera camera;
        camera.setElevation(c.elevation);
        camera.setAzimuth(c.azimuth);
        camera.setDolly(c.dolly);
        camera.setLookAt(c.lookAt);
        camera.updateViewingParameters();

        const Vec3 toEye = camera.getPosition() - c.lookAt;
        Vec3 right = cross(camera.getUp(), toEye);
        right /= static_cast<float>(std::sqrt(static_cast<double>(dot(right, right))));
        Vec3 screenUp = cross(toEye, right);
        screenUp /= static_cast<float>(std::sqrt(static_cast<double>(dot(screenUp, screenUp))));
        const float a = -static_cast<float>(c.dx) * 0.03f;
        const float b = static_cast<float>(c.dy) * 0.03f;
        const Vec3 expected = (c.lookAt + right * a) + screenUp * b;

        camera.beginDrag(OrbitCamera::Pan, 0, 0);
        camera.drag(c.dx, c.dy);
        expectEqual(expected, camera.getLookAt());
    }
}

TEST(OrbitCameraTest, PanInDegenerateStateLeavesCameraFinite) {
    const struct {
        const char* name;
        float dolly;
        Vec3 lookAt;
    } cases[] = {
        {"dolly 0: eye on the look-at point", 0.0f, {1, 2, 3}},
        {"dolly 1e30: lengths overflow", 1e30f, {0, 0, 0}},
        {"dolly -1e30: lengths overflow", -1e30f, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OrbitCamera camera;
        camera.setDolly(c.dolly);
        camera.setLookAt(c.lookAt);
        camera.beginDrag(OrbitCamera::Pan, 0, 0);
        camera.drag(30, -20);
        camera.drag(60, 10);
        expectEqual(c.lookAt, camera.getLookAt());
        camera.updateViewingParameters();
        EXPECT_TRUE(isFinite(camera.getLookAt()));
        EXPECT_EQ(OrbitCamera::Pan, camera.getDragMode());
        expectEqual(Vec3(60, 10, 0), camera.getLastMouse());

        // Once the dolly is sound again the same drag pans as usual.
        camera.setDolly(-20.0f);
        camera.drag(160, 10);
        expectNear(Vec3(c.lookAt.x - 3, c.lookAt.y, c.lookAt.z), camera.getLookAt(), 1e-5);
    }
}

TEST(OrbitCameraTest, PanWithNonFiniteLookAtDoesNotSpreadIt) {
    // A look-at point that is already infinite cannot give a screen plane;
    // the pan leaves it as it is instead of turning it into NaN.
    OrbitCamera camera;
    const float inf = INFINITY;
    camera.setLookAt(Vec3(inf, 0, 0));
    camera.beginDrag(OrbitCamera::Pan, 0, 0);
    camera.drag(10, 10);
    const Vec3 lookAt = camera.getLookAt();
    EXPECT_EQ(inf, lookAt.x);
    EXPECT_EQ(0.0f, lookAt.y);
    EXPECT_EQ(0.0f, lookAt.z);
}

TEST(OrbitCameraTest, DragWithoutModeOnlyUpdatesLastMouse) {
    OrbitCamera camera;
    const Snapshot before(camera);
    camera.drag(50, 60);
    camera.drag(-400, 900);
    expectUnchanged(before, camera);
    expectEqual(Vec3(-400, 900, 0), camera.getLastMouse());
}

TEST(OrbitCameraTest, BeginDragReAnchorsTheMouse) {
    OrbitCamera camera;
    camera.drag(50, 60);              // no drag: only remembered
    camera.beginDrag(OrbitCamera::Rotate, 10, 10);
    expectEqual(Vec3(10, 10, 0), camera.getLastMouse());
    camera.drag(10, 100);             // 90 px down from the new anchor
    EXPECT_NEAR(1.2f, camera.getElevation(), 1e-5);
}

TEST(OrbitCameraTest, BeginDragDuringADragSwitchesModeAndReAnchors) {
    OrbitCamera camera;
    camera.beginDrag(OrbitCamera::Rotate, 0, 0);
    camera.drag(0, 45);
    camera.beginDrag(OrbitCamera::Dolly, 500, 500);
    EXPECT_EQ(OrbitCamera::Dolly, camera.getDragMode());
    camera.drag(500, 510);
    EXPECT_NEAR(0.7f, camera.getElevation(), 1e-5);
    EXPECT_NEAR(-20.8f, camera.getDolly(), 1e-5);
}

TEST(OrbitCameraTest, EndDragIgnoresItsCoordinatesAndStopsTheDrag) {
    OrbitCamera camera;
    camera.beginDrag(OrbitCamera::Rotate, 0, 0);
    camera.drag(0, 90);
    camera.endDrag(0, 900);  // the last 810 px are not applied
    EXPECT_EQ(OrbitCamera::None, camera.getDragMode());
    EXPECT_NEAR(1.2f, camera.getElevation(), 1e-5);
    expectEqual(Vec3(0, 90, 0), camera.getLastMouse());
    const float elevation = camera.getElevation();
    camera.drag(0, 0);
    EXPECT_EQ(elevation, camera.getElevation());
}

TEST(OrbitCameraTest, SetTwistMarksDirtyButDoesNotMoveTheEye) {
    OrbitCamera camera;
    const Vec3 eye = camera.getPosition();
    const Vec3 up = camera.getUp();
    camera.setTwist(1.25f);
    EXPECT_EQ(1.25f, camera.getTwist());
    EXPECT_TRUE(camera.isDirty());
    camera.updateViewingParameters();
    expectEqual(eye, camera.getPosition());
    expectEqual(up, camera.getUp());
}

TEST(OrbitCameraTest, APoseTakenAndSetGivesBackTheStoredValuesExactly) {
    OrbitCamera camera;
    camera.setElevation(-1.0f);  // stored as 2*pi - 1 by the setter's rule
    camera.setAzimuth(0.3f);
    camera.setDolly(-31.5f);
    camera.setTwist(0.25f);
    camera.setLookAt(Vec3(1.0f, -2.0f, 0.125f));
    const CameraPose pose = camera.pose();
    EXPECT_EQ(pose.elevation, camera.getElevation());
    EXPECT_GT(pose.elevation, 5.28f);

    OrbitCamera other;
    other.updateViewingParameters();
    other.setPose(pose);
    EXPECT_TRUE(other.isDirty());
    EXPECT_TRUE(other.pose() == pose);
    // set as given: a value that the setter would change is kept as it is
    CameraPose negative = pose;
    negative.elevation = -7.0f;
    other.setPose(negative);
    EXPECT_EQ(other.getElevation(), -7.0f);
    other.updateViewingParameters();
    camera.updateViewingParameters();
    other.setPose(pose);
    other.updateViewingParameters();
    EXPECT_EQ(other.getPosition().x, camera.getPosition().x);
    EXPECT_EQ(other.getPosition().y, camera.getPosition().y);
    EXPECT_EQ(other.getPosition().z, camera.getPosition().z);
}

TEST(OrbitCameraTest, ANewCameraIsTheDefaultPose) {
    EXPECT_TRUE(OrbitCamera().pose() == CameraPose());
}

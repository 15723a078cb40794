// A keyed camera moves in its orbit's own terms the short way round and
// without flips: keys on either side of elevation 0 (where the camera adds a
// turn to a negative elevation) and on either side of a quarter turn (where
// its up vector turns over) move the eye and the view's up direction by
// small steps from frame to frame, through the camera's own view matrix.
#include "KeyframeTestSupport.h"

#include "model/KeyedAnimation.h"
#include "view/OrbitCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct CameraKey {
    int frame;
    float elevation, azimuth;
};

struct CameraCase {
    const char* name;
    std::vector<CameraKey> keys;
    Interpolation interpolation;
    bool crossesUpFlip;  // the camera's up vector turns over on the way
};

// A negative elevation is kept as the camera keeps it: with a turn added.
float asStored(float elevation) {
    OrbitCamera camera;
    camera.setElevation(elevation);
    return camera.getElevation();
}

const CameraCase cases[] = {
    {"ElevationAcrossZeroLinear", {{0, asStored(-0.1f), 3.1415927f}, {40, 0.1f, 3.1415927f}}, Interpolation::Linear, false},
    {"ElevationAcrossZeroSmooth", {{0, 0.1f, 3.1415927f}, {40, asStored(-0.3f), 3.1415927f}}, Interpolation::Smooth, false},
    {"ElevationAcrossAQuarterTurnLinear", {{0, 1.3f, 0.5f}, {40, 1.9f, 0.5f}}, Interpolation::Linear, true},
    {"ElevationAcrossAQuarterTurnSmooth", {{0, 1.9f, 0.5f}, {40, 1.2f, 0.7f}}, Interpolation::Smooth, true},
    {"ElevationAcrossThreeQuarterTurns", {{0, 4.5f, 2.0f}, {30, 4.95f, 2.0f}}, Interpolation::Smooth, true},
    {"AzimuthAcrossAWholeTurn", {{0, 0.2f, 0.1f}, {40, 0.2f, 6.2f}}, Interpolation::Linear, false},
    {"AzimuthWoundUpManyTurns", {{0, 0.2f, 12.6f}, {40, 0.2f, 0.2f}}, Interpolation::Smooth, false},
    {"ThreeKeysOverZeroAndTheTop", {{0, 6.0f, 3.0f}, {20, 0.3f, 3.3f}, {60, 1.8f, 2.9f}}, Interpolation::Smooth, true},
};

void PrintTo(const CameraCase& c, std::ostream* out) { *out << c.name; }

struct View {
    Vector3 eye;
    Vector3 up;  // the view's up direction in the scene (the view matrix's second row)
    float cameraUpY;
};

View viewOf(const CameraPose& pose) {
    OrbitCamera camera;
    camera.setPose(pose);
    const Matrix4 m = camera.viewMatrix();
    const Vec3 eye = camera.getPosition();
    return {Vector3(eye.x, eye.y, eye.z), Vector3(m(1, 0), m(1, 1), m(1, 2)), camera.getUp().y};
}

class CameraKeys : public ::testing::TestWithParam<CameraCase> {};

TEST_P(CameraKeys, EyeAndUpMoveByNoMoreThanTheShortWayAllows) {
    const CameraCase& c = GetParam();
    KeyedAnimation animation;
    animation.setCameraKeyed(true);
    double fastest = 0;  // radians per frame of the short way, over the segments
    for (size_t i = 0; i < c.keys.size(); ++i) {
        Pose pose = Pose::initial();
        pose.camera.elevation = c.keys[i].elevation;
        pose.camera.azimuth = c.keys[i].azimuth;
        animation.setKey(c.keys[i].frame, pose, c.interpolation);
        if (i > 0) {
            const double frames = c.keys[i].frame - c.keys[i - 1].frame;
            fastest = std::max(fastest, std::fabs(shortTurn(c.keys[i - 1].elevation, c.keys[i].elevation)) / frames);
            fastest = std::max(fastest, std::fabs(shortTurn(c.keys[i - 1].azimuth, c.keys[i].azimuth)) / frames);
        }
    }
    // A smooth segment is at most three times as fast as its average; an
    // orbit of radius 20 moves the eye by at most 20 per radian on each axis.
    const double step = 3 * fastest * 2;
    const double dolly = 20;

    bool upSeen = false, downSeen = false;
    View previous = viewOf(animation.poseAt(c.keys.front().frame, Pose::initial()).camera);
    for (int f = c.keys.front().frame + 1; f <= c.keys.back().frame; ++f) {
        const CameraPose camera = animation.poseAt(f, Pose::initial()).camera;
        const View view = viewOf(camera);
        ASSERT_LE(length(view.eye - previous.eye), dolly * step + 1e-4) << "frame " << f;
        ASSERT_LE(length(view.up - previous.up), step + 1e-4) << "frame " << f;
        ASSERT_GE(camera.elevation, 0.0f) << "stored as the camera stores it, frame " << f;
        (view.cameraUpY > 0 ? upSeen : downSeen) = true;
        previous = view;
    }
    // The eye ends where the last key puts it.
    const View last = viewOf(animation.keys().back().pose.camera);
    EXPECT_LE(length(last.eye - previous.eye), 1e-9);
    EXPECT_EQ(upSeen && downSeen, c.crossesUpFlip) << "the camera's up vector turned over";
}

INSTANTIATE_TEST_SUITE_P(Table, CameraKeys, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<CameraCase>& info) { return std::string(info.param.name); });

// Across elevation 0 the short way keeps the eye near the horizon (the long
// way would swing it under the figure and over the top).
TEST(CameraKeysPath, AcrossZeroTheEyeStaysNearTheHorizon) {
    KeyedAnimation animation;
    animation.setCameraKeyed(true);
    Pose below = Pose::initial(), above = Pose::initial();
    below.camera.elevation = asStored(-0.1f);
    above.camera.elevation = 0.1f;
    animation.setKey(0, below, Interpolation::Linear);
    animation.setKey(40, above, Interpolation::Linear);
    for (int f = 0; f <= 40; ++f) {
        const View view = viewOf(animation.poseAt(f, Pose::initial()).camera);
        ASSERT_LE(std::fabs(view.eye.y), 20 * std::sin(0.1) + 1e-4) << f;
    }
    EXPECT_NEAR(viewOf(animation.poseAt(20, Pose::initial()).camera).eye.y, 0, 1e-4);
}

// Dolly and look-at are plain numbers; the twist too.
TEST(CameraKeysPath, DollyAndLookAtGoStraight) {
    KeyedAnimation animation;
    animation.setCameraKeyed(true);
    Pose a = Pose::initial(), b = Pose::initial();
    b.camera.dolly = -30;
    b.camera.lookAt[0] = 4;
    b.camera.twist = 1;
    animation.setKey(0, a, Interpolation::Linear);
    animation.setKey(10, b, Interpolation::Linear);
    const CameraPose middle = animation.poseAt(5, Pose::initial()).camera;
    EXPECT_FLOAT_EQ(middle.dolly, -25);
    EXPECT_FLOAT_EQ(middle.lookAt[0], 2);
    EXPECT_FLOAT_EQ(middle.twist, 0.5f);
    EXPECT_FLOAT_EQ(middle.elevation, a.camera.elevation);
}

}  // namespace

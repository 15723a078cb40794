// The Pose value: the initial pose, exact comparison, and the pose as the
// model's control source (what the scene is drawn from without widgets).
#include "draw/RayFile.h"
#include "model/Animation.h"
#include "model/Controls.h"
#include "model/Pose.h"
#include "model/Scene.h"
#include "support/TempDir.h"
#include "view/BearFishModel.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <string>

TEST(Pose, TheInitialPoseHoldsTheTableValuesAndTheDefaultCamera) {
    // The pose is checked against a freshly filled table, index by index, so a change to the
    // table's values needs no edit in the loop. The literal checks below pin a few values that the
    // loop alone would let drift along with the table.
    ControlSpec table[ControlCount];
    fillControlTable(table);
    const Pose pose = Pose::initial();
    for (int i = 0; i < ControlCount; ++i) EXPECT_EQ(pose.controls[i], static_cast<double>(table[i].value)) << i;
    EXPECT_EQ(pose.controls[LeftUpperArmLateral], -68.0);
    EXPECT_EQ(pose.controls[FishSegmentSize], static_cast<double>(0.2f));  // widened, not 0.2
    EXPECT_EQ(pose.camera.elevation, 0.2f);
    EXPECT_EQ(pose.camera.azimuth, 3.1415927f);
    EXPECT_EQ(pose.camera.dolly, -20.0f);
    EXPECT_EQ(pose.camera.twist, 0.0f);
    for (float v : pose.camera.lookAt) EXPECT_EQ(v, 0.0f);
}

// Plain floating comparison could not pass this test: 0.0 == -0.0 is true, yet the minus zero case
// must count as a change, and NaN == NaN is false, yet a copied NaN must compare equal.
TEST(Pose, EqualityIsExactToTheBit) {
    const Pose a = Pose::initial();
    Pose b = a;
    EXPECT_TRUE(a == b);
    const struct {
        const char* what;
        void (*change)(Pose&);
    } changes[] = {
        {"a control by one step of its float", [](Pose& p) { p.controls[7] = std::nextafter(p.controls[7], 2.0); }},
        {"zero to minus zero", [](Pose& p) { p.controls[0] = -0.0; }},
        {"the last control", [](Pose& p) { p.controls[ControlCount - 1] = 1; }},
        {"the elevation", [](Pose& p) { p.camera.elevation = std::nextafter(p.camera.elevation, 1.0f); }},
        {"the twist", [](Pose& p) { p.camera.twist = 0.5f; }},
        {"the look-at z", [](Pose& p) { p.camera.lookAt[2] = 1e-30f; }},
    };
    for (const auto& c : changes) {
        // Each case starts from a new copy of the initial pose, so exactly one field differs and a
        // failure names the field that the comparison overlooks.
        Pose changed = a;
        c.change(changed);
        EXPECT_FALSE(changed == a) << c.what;
        EXPECT_TRUE(changed != a) << c.what;
    }
    // A NaN equals the same NaN: a pose always equals its own copy.
    b.controls[3] = std::numeric_limits<double>::quiet_NaN();
    const Pose copy = b;
    EXPECT_TRUE(copy == b);
}

TEST(Pose, TheModelDrawsFromThePoseItIsGivenWithoutAnyWidget) {
    // The scene's ray records for two poses, from the poses alone.
    TempDir dir;
    auto exportScene = [&](const Pose& pose, const std::string& name) {
        RayFileWriter writer;
        EXPECT_TRUE(writer.open(dir.file(name).c_str()));
        // Animation state and base matrix are the same for each export, which leaves the pose as
        // the only input that can change the text. The file is read back only after commit().
        drawBearFishScene(pose, AnimationState{}, Matrix4(), SceneSinks{&writer});
        EXPECT_TRUE(writer.commit());
        return readFileText(dir.file(name));
    };
    Pose moved = Pose::initial();
    moved.controls[FishXPosition] = 3;
    const std::string initial = exportScene(Pose::initial(), "initial.ray");
    // Exporting the same pose twice shows that the output is repeatable; without that, the
    // inequality for the moved fish would prove nothing.
    const std::string again = exportScene(Pose::initial(), "again.ray");
    const std::string fishMoved = exportScene(moved, "moved.ray");
    EXPECT_EQ(initial, again);
    EXPECT_NE(initial, fishMoved);

    // A view draws what its control source holds; without one, the initial values.
    BearFishModel view(0, 0, 340, 296, nullptr);
    // With the animation off the joints ignore the frame number, so the view's drawings can match
    // the exports made with a default AnimationState.
    view.animation.running = false;
    auto viewScene = [&](const std::string& name) {
        RayFileWriter writer;
        EXPECT_TRUE(writer.open(dir.file(name).c_str()));
        view.drawScene(SceneSinks{&writer}, Matrix4());
        EXPECT_TRUE(writer.commit());
        return readFileText(dir.file(name));
    };
    ASSERT_EQ(view.controls, nullptr);
    EXPECT_TRUE(view.pose() == Pose::initial());
    EXPECT_EQ(viewScene("none.ray"), initial);
    const PoseControls controls(moved);
    // The view keeps a pointer, so `controls` has to stay alive through the draws below.
    view.controls = &controls;
    EXPECT_EQ(view.pose().controls[FishXPosition], 3);
    EXPECT_EQ(viewScene("controls.ray"), fishMoved);
}

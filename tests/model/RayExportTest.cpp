// The viewer's ray export (File > Save Raytracer File): the view's next
// frame with the camera's viewing transform under every record; two exports
// of an unchanged pose are identical and each draws the bear once, so that
// during the animation the file holds the frame after the one on screen.
#include "app/ArmatonApplication.h"
#include "app/ArmatonWindows.h"
#include "app/FileCommands.h"
#include "support/AppFixture.h"
#include "support/TempDir.h"
#include "view/ArmatonView.h"
#include "view/OrbitCamera.h"

#include <gtest/gtest.h>

namespace {

class RayExport : public ::testing::Test {
protected:
    void SetUp() override {
        windows = &showApplication();
        windows->view->animation.running = false;  // as after the first timer tick with the toggle off
    }
    ArmatonWindows* windows = nullptr;
    TempDir dir;
};

}  // namespace

TEST_F(RayExport, TwoExportsWithoutChangesAreIdenticalAndAdvanceTheFrameCounterOnceEach) {
    const int before = windows->view->animation.frame;
    const std::string first = exportRayText(dir.file("a.ray"));
    EXPECT_EQ(windows->view->animation.frame, before + 1);
    const std::string second = exportRayText(dir.file("b.ray"));
    EXPECT_EQ(windows->view->animation.frame, before + 2);
    EXPECT_EQ(first, second);
}

TEST_F(RayExport, OrbitingChangesEveryTransformButNotTheHeader) {
    const std::string before = exportRayText(dir.file("a.ray"));
    windows->view->camera->setAzimuth(1.0f);
    const std::string after = exportRayText(dir.file("b.ray"));
    const std::vector<RayRecord> a = parseRayRecords(before), b = parseRayRecords(after);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), 67u);
    for (size_t i = 0; i < a.size(); ++i) {
        bool differs = false;
        for (int e = 0; e < 16; ++e) differs |= a[i].matrix[e] != b[i].matrix[e];
        EXPECT_TRUE(differs) << "record " << i;
    }
    const size_t header = before.find("transform(");
    ASSERT_NE(header, std::string::npos);
    EXPECT_EQ(before.substr(0, header), after.substr(0, header));
}

// The export draws the bear once more: during the animation it writes the
// frame after the one on screen, the same file as the pose's next frame
// written without a view.
TEST_F(RayExport, DuringTheAnimationAnExportIsTheNextFrame) {
    ArmatonView& view = *windows->view;
    view.animation.running = true;
    view.animation.frame = 41;
    const std::string exported = exportRayText(dir.file("viewer.ray"));
    EXPECT_EQ(view.animation.frame, 42);
    const Pose pose = ArmatonApplication::instance().currentPose();
    ASSERT_TRUE(writeRayFile(pose, AnimationState{true, 42}, dir.file("next.ray").c_str()).written());
    ASSERT_TRUE(writeRayFile(pose, AnimationState{true, 41}, dir.file("shown.ray").c_str()).written());
    EXPECT_EQ(exported, readFileText(dir.file("next.ray")));
    EXPECT_NE(exported, readFileText(dir.file("shown.ray")));
}

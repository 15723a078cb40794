// Export > Export glTF Scene... with keys: the file holds the keys' motion
// from the first key to the last, as armaton-export --animation writes it,
// and what a glTF animation cannot hold (a Fish Scale Factor that changes)
// is told as a warning; without keys it is the scene shown, as before.
#include "app/ArmatonApplication.h"
#include "app/ArmatonWindows.h"
#include "app/FileCommands.h"
#include "app/KeyedAnimationGltf.h"
#include "draw/DrawState.h"
#include "model/Controls.h"
#include "support/AppFixture.h"
#include "support/Dialogs.h"
#include "support/GltfRead.h"
#include "support/TempDir.h"
#include "view/ArmatonView.h"

#include <gtest/gtest.h>

#include <string>

namespace {

ArmatonApplication& app() { return ArmatonApplication::instance(); }

// The cast comes before the division, so a view of 800 by 600 gives 1.333 and not 1.
double viewAspect(const ArmatonView& view) { return static_cast<double>(view.w()) / view.h(); }

}  // namespace

TEST(KeyedGltfExport, TheExportMenusGlTFOfKeysIsTheirMotionFromTheFirstKeyToTheLast) {
    ArmatonWindows& windows = showFishKeys();
    TempDir dir;
    const std::string menu = dir.file("menu.glb"), keyed = dir.file("keyed.glb"), still = dir.file("still.glb");
    // The list of messages outlives a test, so the count is taken before the export and only the
    // difference is judged at the end.
    const size_t dialogs = dismissedDialogMessages().size();
    ASSERT_TRUE(windows.saveGltfScene(menu.c_str()));
    // Both comparison files below use the view's own quality, so a mismatch in bytes can't come
    // from a different level of detail.
    const int quality = windows.view->drawState().quality;
    const KeyedGltfResult reference = writeKeyedAnimationGltf(app().keyedAnimation(), app().currentPose(),
                                                              viewAspect(*windows.view), quality, keyed.c_str());
    ASSERT_TRUE(reference.result.written());
    EXPECT_FALSE(reference.held.changed);
    // Whole files are compared byte for byte, which works only while the writer's output depends
    // on nothing that varies between runs, such as the file name or the time.
    EXPECT_EQ(readFileText(menu), readFileText(keyed));
    ASSERT_TRUE(writeGltfFile(*windows.view, still.c_str(), quality).written());
    EXPECT_NE(readFileText(menu), readFileText(still)) << "the scene shown, not the keys' motion";
    tinygltf::Model model;
    ASSERT_TRUE(readGlb(menu, model));
    ASSERT_EQ(model.animations.size(), 1u);
    // The sampler's input is the index of the accessor that holds the sample times in seconds.
    // Both end frames are sampled, so 40 intervals give 41 times, and frame 40 falls at 1 second.
    const std::vector<float> times = accessorFloats(model, model.animations[0].samplers[0].input);
    ASSERT_EQ(times.size(), 41u);  // frames 0 to 40
    EXPECT_FLOAT_EQ(times.back(), 1.0f);
    EXPECT_EQ(dismissedDialogMessages().size(), dialogs) << "no alert: nothing to warn of";
}

TEST(KeyedGltfExport, WithoutKeysTheExportMenusGlTFIsTheSceneShown) {
    ArmatonWindows& windows = showApplication();
    // A running animation could move the pose between the two exports, and their bytes would then
    // differ.
    windows.view->animation.running = false;
    // The application is one instance shared by the tests, so keys left by another test would send
    // the export down the keyed path.
    ASSERT_TRUE(app().keyedAnimation().empty());
    TempDir dir;
    const std::string menu = dir.file("menu.glb"), still = dir.file("still.glb");
    ASSERT_TRUE(windows.saveGltfScene(menu.c_str()));
    ASSERT_TRUE(writeGltfFile(*windows.view, still.c_str(), windows.view->drawState().quality).written());
    EXPECT_EQ(readFileText(menu), readFileText(still));
}

TEST(KeyedGltfExport, AFishScaleFactorThatTheKeysChangeIsHeldAndToldAsAWarning) {
    // Half a unit above the initial factor makes the keys disagree on it, which sets held.changed
    // below.
    const double first = Pose::initial().controls[FishScaleFactor];
    ArmatonWindows& windows = showFishKeys(first + 0.5);
    TempDir dir;
    const std::string menu = dir.file("menu.glb");
    const size_t dialogs = dismissedDialogMessages().size();
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(windows.saveGltfScene(menu.c_str()));
    // The capture ends before the reference export runs, so the text holds only what the menu's
    // export printed and can be compared whole.
    const std::string line = ::testing::internal::GetCapturedStderr();
    KeyedGltfResult reference = writeKeyedAnimationGltf(app().keyedAnimation(), app().currentPose(),
                                                        viewAspect(*windows.view), windows.view->drawState().quality,
                                                        dir.file("keyed.glb").c_str());
    ASSERT_TRUE(reference.held.changed);
    const std::string what = heldControlWarning(reference.held);
    EXPECT_EQ(line, "Warning: glTF file " + menu + ": " + what + "\n");
    // This must stop the test on failure, because back() on an empty list is undefined.
    ASSERT_EQ(dismissedDialogMessages().size(), dialogs + 1) << "one alert";
    EXPECT_NE(dismissedDialogMessages().back().find("The glTF file " + menu + " was written, but " + what + "."),
              std::string::npos)
        << dismissedDialogMessages().back();
    // The warning goes with a complete file: the menu's export still returns true and writes the
    // same bytes as the direct call.
    EXPECT_EQ(readFileText(menu), readFileText(dir.file("keyed.glb")));
}

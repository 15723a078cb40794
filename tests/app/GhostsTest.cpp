// Ghosts: the poses of the keys before and after the current frame, drawn
// faintly behind the figure on the screen while posing, and never anywhere
// else: not in a saved bitmap or PNG (the view's pixels without them), a ray
// file, a glTF scene, or what the view's scene sinks are given.
#include "app/ArmatonApplication.h"
#include "app/ArmatonWindows.h"
#include "app/FileCommands.h"
#include "app/KeyCommands.h"
#include "app/KeysMenu.h"
#include "app/Timeline.h"
#include "draw/SceneSink.h"
#include "image/Bmp.h"
#include "model/Controls.h"
#include "support/AppFixture.h"
#include "support/TempDir.h"
#include "view/ArmatonView.h"
#include "view/FrameCapture.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Window.H>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>  // for: max()
#include <string>
#include <vector>

namespace {

ArmatonApplication& app() { return ArmatonApplication::instance(); }

// A frame as the toolkit draws it on the screen (draw(), then the back
// buffer read before the swap would show it).
std::vector<unsigned char> screenFrame(ArmatonView& view) {
    view.make_current();
    view.draw();
    std::vector<unsigned char> pixels(static_cast<std::size_t>(view.w()) * view.h() * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, view.w());
    glReadPixels(0, 0, view.w(), view.h(), GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Pixels that are not the black background.
int litPixels(const std::vector<unsigned char>& rgb) {
    int lit = 0;
    for (std::size_t i = 0; i < rgb.size(); i += 3) lit += (rgb[i] | rgb[i + 1] | rgb[i + 2]) != 0;
    return lit;
}

class PieceCount : public SceneSink {
public:
    void piece(const ScenePiece&) override { ++pieces; }
    int pieces = 0;
};

}  // namespace

TEST(Ghosts, TheKeysOnEitherSideAreDrawnFaintlyBehindTheFigureOnTheScreenOnly) {
    ArmatonWindows& windows = showFishKeys();
    ArmatonView& view = *windows.view;
    const std::vector<unsigned char> plain = screenFrame(view);
    EXPECT_TRUE(view.ghosts.empty()) << "off at start";

    windows.menuBar->picked(windows.keys->ghostsItem);
    ASSERT_EQ(view.ghosts.size(), 2u);
    EXPECT_EQ(view.ghosts[0].pose, app().keyedAnimation().keyAt(0)->pose);
    EXPECT_EQ(view.ghosts[1].pose, app().keyedAnimation().keyAt(40)->pose);
    EXPECT_EQ(view.ghosts[0].tint[0], PreviousKeyTint[0]);
    EXPECT_EQ(view.ghosts[1].tint[2], NextKeyTint[2]);
    const std::vector<unsigned char> ghosted = screenFrame(view);
    ASSERT_EQ(ghosted.size(), plain.size());
    EXPECT_GT(litPixels(ghosted), litPixels(plain) + 500) << "two more fish on the screen";
    // Faint, and behind: wherever the figure is drawn, the figure shows; the
    // ghosts are no brighter than the lit figure's brightest.
    int kept = 0, covered = 0, brightest = 0, ghostBrightest = 0;
    for (std::size_t i = 0; i < plain.size(); i += 3) {
        const bool figure = plain[i] | plain[i + 1] | plain[i + 2];
        const int level = ghosted[i] + ghosted[i + 1] + ghosted[i + 2];
        if (figure) {
            ++covered;
            kept += plain[i] == ghosted[i] && plain[i + 1] == ghosted[i + 1] && plain[i + 2] == ghosted[i + 2];
            brightest = std::max(brightest, plain[i] + plain[i + 1] + plain[i + 2]);
        } else {
            ghostBrightest = std::max(ghostBrightest, level);
        }
    }
    EXPECT_EQ(kept, covered) << "the figure is drawn over the ghosts";
    EXPECT_LT(ghostBrightest, brightest);

    // The picture of the view leaves them out, and so does every frame the
    // sinks see.
    EXPECT_EQ(captureFrame(view), plain);
    PieceCount observer;
    attachSceneSink(view.sinks, &observer);
    screenFrame(view);
    const int withGhosts = observer.pieces;
    detachSceneSink(view.sinks, &observer);
    EXPECT_GT(withGhosts, 0);

    // Not while playing; a key's own frame shows the keys before and after it.
    playKeys(app());
    EXPECT_TRUE(view.ghosts.empty());
    stopKeys(app());
    goToFrame(app(), 40);
    ASSERT_EQ(view.ghosts.size(), 1u) << "no key after the last one";
    EXPECT_EQ(view.ghosts[0].pose, app().keyedAnimation().keyAt(0)->pose);
    goToFrame(app(), 20);

    windows.menuBar->picked(windows.keys->ghostsItem);
    EXPECT_TRUE(view.ghosts.empty());
    attachSceneSink(view.sinks, &observer);
    observer.pieces = 0;
    screenFrame(view);
    detachSceneSink(view.sinks, &observer);
    EXPECT_EQ(observer.pieces, withGhosts) << "the sinks got the figure alone with the ghosts on";
}

TEST(Ghosts, SavedPicturesRayFilesAndGltfScenesAreTheSameWithGhostsOnOrOff) {
    ArmatonWindows& windows = showFishKeys();
    ArmatonView& view = *windows.view;
    TempDir dir;
    const auto saveAll = [&](const std::string& tag) {
        EXPECT_TRUE(windows.exportBitmapFile(dir.file(tag + ".bmp").c_str()));
        EXPECT_TRUE(windows.savePngPicture(dir.file(tag + ".png").c_str()));
        EXPECT_TRUE(windows.saveGltfScene(dir.file(tag + ".glb").c_str()));
        ::testing::internal::CaptureStderr();  // the ray file's warning
        EXPECT_TRUE(windows.exportRayFile(dir.file(tag + ".ray").c_str()));
        ::testing::internal::GetCapturedStderr();
    };
    saveAll("plain");
    const std::vector<unsigned char> plain = screenFrame(view);
    setGhosts(app(), true);
    ASSERT_EQ(view.ghosts.size(), 2u);
    ASSERT_NE(screenFrame(view), plain) << "the screen shows the ghosts";
    saveAll("ghosts");
    for (const char* extension : {".bmp", ".png", ".glb", ".ray"})
        EXPECT_EQ(readFileText(dir.file(std::string("ghosts") + extension)),
                  readFileText(dir.file(std::string("plain") + extension)))
            << extension;
    // And the bitmap is the view's pixels as drawn without the ghosts.
    int width = 0, height = 0;
    unsigned char* saved = readBMP(dir.file("ghosts.bmp").c_str(), width, height);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(saved, saved + plain.size()), plain);
    EXPECT_EQ(width, view.w());
    EXPECT_EQ(height, view.h());
    delete[] saved;
}

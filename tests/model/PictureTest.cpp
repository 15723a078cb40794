// The picture of the initial scene, checked by pixels at known places: the
// bear in the middle, the fish straight below it with its head cut by the
// bottom edge, black corners; and every View command changes the picture.
#include "app/ArmatonWindows.h"
#include "draw/DrawState.h"
#include "view/FrameCapture.h"
#include "model/Animation.h"
#include "support/AppFixture.h"
#include "view/ArmatonView.h"

#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>

#include <gtest/gtest.h>
#include <cstdlib>
#include <vector>

namespace {

constexpr int Width = 340;
constexpr int Height = 296;

struct Rgb {
    int r, g, b;
    int sum() const { return r + g + b; }
};

class Picture : public ::testing::Test {
protected:
    void SetUp() override {
        windows = &showApplication();
        windows->view->animation.running = false;
        ASSERT_EQ(windows->view->w(), Width);
        ASSERT_EQ(windows->view->h(), Height);
    }
    std::vector<unsigned char> capture() { return captureFrame(*windows->view); }
    static Rgb at(const std::vector<unsigned char>& p, int x, int y) {  // y from the bottom row
        const size_t i = (static_cast<size_t>(y) * Width + x) * 3;
        return {p[i], p[i + 1], p[i + 2]};
    }
    static double differingFraction(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        size_t differing = 0;
        for (size_t i = 0; i < a.size(); i += 3)
            differing += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
        return static_cast<double>(differing) / (a.size() / 3);
    }
    ArmatonWindows* windows = nullptr;
};

}  // namespace

TEST_F(Picture, TheBearFillsTheMiddleAndTheCornersAreBlack) {
    const std::vector<unsigned char> p = capture();
    ASSERT_EQ(p.size(), static_cast<size_t>(Width * Height * 3));
    for (int x : {0, 4, Width - 5, Width - 1})
        for (int y : {0, 4, Height - 5, Height - 1}) EXPECT_EQ(at(p, x, y).sum(), 0) << x << "," << y;
    // The look-at point is the bear's black nose; below it, the chest: the
    // olive body under the brown fur, red over green over (almost no) blue.
    EXPECT_LT(at(p, Width / 2, Height / 2).sum(), 40);
    const Rgb chest = at(p, Width / 2, Height / 2 - 50);
    EXPECT_GT(chest.sum(), 60);
    EXPECT_GT(chest.r, chest.b + 20);
    EXPECT_GE(chest.r, chest.g);
}

TEST_F(Picture, TheFishIsStraightBelowTheBearWithItsHeadCutByTheBottomEdge) {
    const std::vector<unsigned char> p = capture();
    long sumX = 0;
    int lit = 0;
    for (int x = 0; x < Width; ++x) {
        const Rgb c = at(p, x, 0);
        if (c.sum() > 30) {
            sumX += x;
            ++lit;
        }
    }
    ASSERT_GT(lit, 20) << "the bottom row crosses the fish";
    EXPECT_NEAR(static_cast<double>(sumX) / lit, Width / 2.0, 15);
    // The fish's scales are teal: green over red, unlike the bear.
    const Rgb fish = at(p, Width / 2, 10);
    EXPECT_GT(fish.g, fish.r) << fish.r << " " << fish.g << " " << fish.b;
}

TEST_F(Picture, EachDrawingModeAndQualityChangesThePicture) {
    struct Choice {
        int item;  // menu table entry
        std::vector<unsigned char> picture;
    };
    std::vector<Choice> choices = {{8, {}}, {9, {}}, {10, {}}, {8, {}}, {11, {}}, {13, {}}, {14, {}}};
    for (Choice& choice : choices) {
        windows->menuTable[choice.item].do_callback(windows->menuBar);
        choice.picture = capture();
    }
    // Normal, Flat Shaded and Wireframe differ from one another.
    EXPECT_GT(differingFraction(choices[0].picture, choices[1].picture), 0.02);
    EXPECT_GT(differingFraction(choices[0].picture, choices[2].picture), 0.05);
    EXPECT_GT(differingFraction(choices[1].picture, choices[2].picture), 0.05);
    // Back to Normal: the same picture as before.
    EXPECT_EQ(choices[3].picture, choices[0].picture);
    // High, Low and Poor differ from Medium (the start) and from one another.
    EXPECT_GT(differingFraction(choices[0].picture, choices[4].picture), 0.001);
    EXPECT_GT(differingFraction(choices[0].picture, choices[5].picture), 0.001);
    EXPECT_GT(differingFraction(choices[5].picture, choices[6].picture), 0.001);
}

TEST_F(Picture, TheInitialPictureIsTheSameFrameAfterFrameWithTheAnimationOff) {
    const std::vector<unsigned char> first = capture();
    const std::vector<unsigned char> second = capture();
    EXPECT_EQ(first, second);
    windows->view->animation.running = true;
    windows->view->animation.frame = 0;
    const std::vector<unsigned char> animated = capture();
    EXPECT_GT(differingFraction(first, animated), 0.01);
}

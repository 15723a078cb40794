// A long random walk through the undo history of the real viewer: 10,000
// changes made through the widgets and commands (slider drags and track
// clicks, camera drags with each button, opened position files, the two
// resets) with runs of undos and redos mixed in. Every undo and redo gives back
// exactly the pose a plain model of the history expects, the history never
// holds more than its 1,000 steps and reaches them, and the memory allocated
// stays flat once the history is full.
#include "app/ArmatonApplication.h"
#include "app/ArmatonWindows.h"
#include "model/Controls.h"
#include "support/AppFixture.h"
#include "support/TempDir.h"
#include "view/ArmatonView.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <deque>
#include <malloc.h>
#include <random>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ARMATON_WALK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ARMATON_WALK_SANITIZED 1
#endif
#endif
#ifdef ARMATON_WALK_SANITIZED
// The sanitizer's allocator keeps its own count (GCC installs no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr int Changes = 10000;
constexpr int WarmUp = 3000;       // changes before the first sample: the history is full by then
constexpr int SampleEvery = 1000;  // changes between two samples of the memory in use
// Allowed growth of the memory in use between the first sample and any
// later one. The history's own memory moves with the number of steps it
// holds (a step is a node of about 440 bytes: a full history against one 100
// steps short is 44 KiB); a leak of 50 bytes a change would pass it by the
// last sample.
constexpr long long AllowedGrowth = 256 << 10;

// Bytes handed out by the allocator and not yet freed.
long long allocatedBytes() {
#ifdef ARMATON_WALK_SANITIZED
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    return static_cast<long long>(mallinfo2().uordblks);
#endif
}

ArmatonApplication& app() { return ArmatonApplication::instance(); }

void mouse(Fl_Window* window, int event, int x, int y, int button) {
    Fl::e_x = x;
    Fl::e_y = y;
    Fl::e_x_root = window->x_root() + x;
    Fl::e_y_root = window->y_root() + y;
    Fl::e_keysym = FL_Button + button;
    Fl::e_state = event == FL_RELEASE ? 0 : FL_BUTTON(button);
    Fl::handle(event, window);
}

void drag(Fl_Window* window, int x0, int y0, int x1, int y1, int button) {
    mouse(window, FL_PUSH, x0, y0, button);
    mouse(window, FL_DRAG, (x0 + x1) / 2, (y0 + y1) / 2, button);
    mouse(window, FL_DRAG, x1, y1, button);
    mouse(window, FL_RELEASE, x1, y1, button);
}

// The history as the user expects it, kept the plainest way.
struct ExpectedHistory {
    std::deque<Pose> undo;
    std::vector<Pose> redo;
    std::size_t limit;

    void change(const Pose& before, const Pose& after) {
        if (before == after) return;
        redo.clear();
        undo.push_back(before);
        if (undo.size() > limit) undo.pop_front();
    }
};

const int ShownControls[] = {FishXPosition, FishRotateY, LeftUpperArmLateral, FishSegmentSize};

}  // namespace

TEST(PoseHistoryWalk, TenThousandChangesWithUndoAndRedoStayExactBoundedAndFlat) {
    ArmatonWindows& windows = showApplication();
    for (int control : ShownControls) app().showControl(control);
    for (int i = 0; i < 5; ++i) {
        Fl::wait(0.01);
        Fl::flush();
    }
    TempDir dir;
    const std::string files[] = {dir.file("a.pos"), dir.file("b.pos")};
    ASSERT_TRUE(writeFileText(files[0], "0.4 2.5 -18.0 0.0 0.5 0.0 0.0\n0 3.5\n15 20.0\n"));
    ASSERT_TRUE(writeFileText(files[1], "0.1 3.0 -25.0 0.0 0.0 -1.0 0.0\n3 90.0\n38 0.6\n"));
    Fl_Menu_Item* resetPose = const_cast<Fl_Menu_Item*>(windows.menuBar->find_item("Pose/Reset Pose"));
    Fl_Menu_Item* resetCamera = const_cast<Fl_Menu_Item*>(windows.menuBar->find_item("Pose/Reset Camera"));
    ASSERT_NE(resetPose, nullptr);
    ASSERT_NE(resetCamera, nullptr);

    const PoseHistory& history = app().getHistory();
    ExpectedHistory expected{{}, {}, history.limit()};
    ASSERT_EQ(expected.limit, 1000u);
    std::mt19937 random(20240514);
    auto uniform = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };

    int changes = 0, undos = 0, redos = 0, timesFull = 0;
    std::vector<long long> samples;
    while (changes < Changes) {
        const int roll = uniform(0, 99);
        if (roll < 20) {
            // A run of one to six undos, and every other time a run of redos after it.
            const int runs[2] = {uniform(1, 6), uniform(0, 1) * uniform(1, 6)};
            for (int back = 1; back >= 0; --back) {
                for (int run = runs[1 - back]; run > 0; --run) {
                    std::deque<Pose>& undo = expected.undo;
                    std::vector<Pose>& redo = expected.redo;
                    const bool possible = back ? !undo.empty() : !redo.empty();
                    ASSERT_EQ(back ? history.canUndo() : history.canRedo(), possible) << "after " << changes;
                    const Pose now = app().currentPose();
                    ASSERT_EQ(back ? app().undo() : app().redo(), possible);
                    if (!possible) break;
                    const Pose shown = back ? undo.back() : redo.back();
                    ASSERT_EQ(app().currentPose(), shown) << (back ? "undo" : "redo") << " after " << changes;
                    if (back) {
                        undo.pop_back();
                        redo.push_back(now);
                        ++undos;
                    } else {
                        redo.pop_back();
                        undo.push_back(now);
                        ++redos;
                    }
                }
            }
        } else {  // a change, as the user makes one
            const Pose before = app().currentPose();
            if (roll < 58) {
                Fl_Value_Slider* slider = app().getSlider(ShownControls[uniform(0, 3)]);
                const int y = slider->y() + slider->h() / 2;
                const int left = slider->x() + 36, right = slider->x() + slider->w() - 2;
                drag(windows.mainWindow, uniform(left, right), y, uniform(left, right), y, 1);
            } else if (roll < 92) {
                drag(windows.modelWindow, uniform(20, 320), uniform(20, 280), uniform(20, 320), uniform(20, 280),
                     uniform(1, 3));
            } else if (roll < 95) {
                resetPose->do_callback(windows.menuBar);
            } else if (roll < 98) {
                resetCamera->do_callback(windows.menuBar);
            } else {
                windows.loadPositionFile(files[uniform(0, 1)].c_str());
            }
            expected.change(before, app().currentPose());
            ++changes;
            if (changes >= WarmUp && changes % SampleEvery == 0) samples.push_back(allocatedBytes());
        }
        ASSERT_LE(history.undoCount(), history.limit());
        ASSERT_EQ(history.undoCount(), expected.undo.size()) << "after " << changes << " changes";
        ASSERT_EQ(history.redoCount(), expected.redo.size()) << "after " << changes << " changes";
        ASSERT_FALSE(history.gestureOpen());
        if (history.undoCount() == history.limit()) ++timesFull;
    }
    EXPECT_GT(undos, 5000);
    EXPECT_GT(redos, 2000);
    EXPECT_GT(timesFull, 1000) << "the history reached its bound and stayed there";

    ASSERT_GE(samples.size(), 7u);
    for (std::size_t i = 1; i < samples.size(); ++i)
        EXPECT_LE(samples[i] - samples[0], AllowedGrowth)
            << "memory in use grew by " << (samples[i] - samples[0]) << " bytes by sample " << i;

    // Everything the history holds is undone, each step exactly as expected.
    while (!expected.undo.empty()) {
        ASSERT_TRUE(app().undo());
        ASSERT_EQ(app().currentPose(), expected.undo.back());
        expected.undo.pop_back();
    }
    EXPECT_FALSE(app().undo());
}

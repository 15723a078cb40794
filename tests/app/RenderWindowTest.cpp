// The Render window and its job: Render > Render View opens it at the Model
// window's size; the picture refines pass by pass to the viewer's sample
// count and is then, byte for byte, the render of the pose it started from;
// Stop keeps the last whole pass; Render Again renders the pose as it is now,
// at the Model window's size now; Save PNG writes the picture shown (read
// back by ImageMagick), and a save that fails keeps the file that was there;
// closing the window, Escape, Exit and the application's end stop the render
// and leave no thread running.
#include "app/ArmatonApplication.h"
#include "app/ArmatonWindows.h"
#include "app/CommandReport.h"  // for: toolkitText()
#include "app/RenderJob.h"
#include "app/RenderWindow.h"
#include "model/Controls.h"
#include "support/AppFixture.h"
#include "support/Dialogs.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"
#include "support/Threads.h"
#include "view/ArmatonView.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using State = RenderStatus::State;

// Runs the event loop until `done()` holds, for at most `seconds`; whether it held.
template <typename Condition>
bool runLoopUntil(Condition done, double seconds = 120) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Fl::wait(0.05);
    }
    return true;
}

// Waits (without the event loop) until the job's renderer has published a pass.
void waitForAPass(RenderJob& job) {
    for (int i = 0; i < 12000 && !job.update(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// The picture the viewer's render of `pose` ends with, made apart from the job.
std::vector<unsigned char> finishedPicture(const Pose& pose, AnimationState animation, int width, int height) {
    const PoseRenderSettings settings = viewerRenderSettings(width, height);
    const render::RenderImage image = render::renderScene(poseRenderScene(pose, animation, settings), settings.picture);
    return image.pixels8(settings.picture);
}

// The pixels of an image file as ImageMagick decodes them: RGB, rows top first.
bool pixelsByImageMagick(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgb) {
    FILE* size = popen(("identify -format '%w %h' '" + path + "' 2>/dev/null").c_str(), "r");
    if (!size) return false;
    const bool sized = std::fscanf(size, "%d %d", &width, &height) == 2;
    if (pclose(size) != 0 || !sized) return false;
    FILE* raw = popen(("convert '" + path + "' -depth 8 rgb:- 2>/dev/null").c_str(), "r");
    if (!raw) return false;
    rgb.assign(static_cast<size_t>(width) * height * 3, 0);
    const size_t read = std::fread(rgb.data(), 1, rgb.size(), raw);
    return pclose(raw) == 0 && read == rgb.size();
}

class RenderWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        windows = &showApplication();
        windows->view->animation.running = false;  // as the timer leaves it with the animation off
    }

    // Render > Render View, as the menu bar picks it.
    RenderWindow& renderView() {
        const Fl_Menu_Item* item = windows->menuBar->find_item("Render/Render View");
        EXPECT_NE(item, nullptr);
        if (item) windows->menuBar->picked(item);
        EXPECT_NE(windows->renderWindow, nullptr);
        return *windows->renderWindow;
    }

    void resizeModelWindow(int width, int height) {
        windows->modelWindow->size(width, height);
        runLoopUntil([&] { return windows->view->w() == width && windows->view->h() == height; }, 5);
    }

    static bool finished(const RenderWindow& window) { return window.job().status().state == State::Done; }

    ArmatonWindows* windows = nullptr;
    ArmatonApplication& app = ArmatonApplication::instance();
};

}  // namespace

TEST_F(RenderWindowTest, RenderViewOpensAWindowOfTheModelWindowsSizeThatShowsEachPassAsItEnds) {
    RenderWindow& window = renderView();
    EXPECT_TRUE(window.shown());
    EXPECT_STREQ(window.label(), "Render");
    EXPECT_STREQ(window.xclass(), "armaton");
    // The picture at the Model window's first size; the status line and the
    // buttons under it.
    EXPECT_EQ(window.picture->x(), 0);
    EXPECT_EQ(window.picture->y(), 0);
    EXPECT_EQ(window.picture->w(), 340);
    EXPECT_EQ(window.picture->h(), 296);
    EXPECT_EQ(window.w(), 340);
    EXPECT_EQ(window.h(), 296 + 55);
    EXPECT_STREQ(window.saveButton->label(), "Save PNG...");
    EXPECT_STREQ(window.stopButton->label(), "Stop");
    EXPECT_STREQ(window.againButton->label(), "Render Again");
    EXPECT_EQ(window.statusLine->y(), 301);
    EXPECT_EQ(window.saveButton->y(), 321);
    // Before the first pass: nothing to save yet, and only the count wanted to show.
    EXPECT_EQ(window.job().status().state, State::Running);
    EXPECT_STREQ(window.statusLine->label(), "Rendering: 0 of 256 samples per pixel, 0.0 s");
    EXPECT_FALSE(window.saveButton->active());
    EXPECT_TRUE(window.stopButton->active());

    // The passes reach the event loop by themselves (Fl::awake): each is
    // drawn as it ends, and the status line follows.
    std::vector<int> drawn;
    ASSERT_TRUE(runLoopUntil([&] {
        const int now = window.picture->samplesDrawn;
        if (now > 0 && (drawn.empty() || drawn.back() != now)) drawn.push_back(now);
        return drawn.size() >= 3 || finished(window);
    }));
    for (size_t i = 1; i < drawn.size(); ++i) EXPECT_GT(drawn[i], drawn[i - 1]) << "the picture only gets cleaner";
    EXPECT_TRUE(window.saveButton->active());
    const RenderStatus shown = window.job().status();
    if (shown.state == State::Running) {
        EXPECT_TRUE(std::regex_match(window.statusLine->label(),
                                     std::regex("Rendering: " + std::to_string(shown.samples) +
                                                R"( of 256 samples per pixel, \d+\.\d s)")))
            << window.statusLine->label();
    }
    window.close();
}

TEST_F(RenderWindowTest, TheRenderEndsDoneWithThePoseItStartedFromAndRenderAgainTakesThePoseAndSizeOfNow) {
    resizeModelWindow(64, 48);
    const Pose first = app.currentPose();
    RenderWindow& window = renderView();
    EXPECT_EQ(window.picture->w(), 64);
    EXPECT_EQ(window.picture->h(), 48);
    EXPECT_EQ(window.w(), 280) << "as wide as the buttons need";
    // The pose changes while the render runs: the render goes on with the first.
    const int control = 6;  // the neck's front angle
    app.setControlValue(control, 30);
    app.onSliderChanged();
    ASSERT_TRUE(runLoopUntil([&] { return finished(window) && !window.damage(); }));
    EXPECT_TRUE(window.job().picture() == finishedPicture(first, AnimationState{}, 64, 48))
        << "the finished picture is the first pose's, byte for byte";
    EXPECT_EQ(window.picture->samplesDrawn, 256);
    EXPECT_TRUE(std::regex_match(window.statusLine->label(), std::regex(R"(Done: 256 samples per pixel in \d+\.\d s)")))
        << window.statusLine->label();
    EXPECT_FALSE(window.stopButton->active()) << "nothing left to stop";
    EXPECT_TRUE(window.saveButton->active());

    resizeModelWindow(72, 50);
    const Pose now = app.currentPose();
    window.againButton->do_callback();
    EXPECT_EQ(window.picture->w(), 72);
    EXPECT_EQ(window.picture->h(), 50);
    EXPECT_EQ(window.h(), 50 + 55);
    EXPECT_FALSE(window.job().hasPicture()) << "a new render starts afresh";
    ASSERT_TRUE(runLoopUntil([&] { return finished(window); }));
    EXPECT_TRUE(window.job().picture() == finishedPicture(now, AnimationState{}, 72, 50));
    EXPECT_FALSE(window.job().picture() == finishedPicture(first, AnimationState{}, 72, 50));
    window.close();
}

TEST_F(RenderWindowTest, StopKeepsTheLastWholePassAndGreysOutStop) {
    resizeModelWindow(500, 400);  // a render of some seconds
    RenderWindow& window = renderView();
    ASSERT_TRUE(runLoopUntil([&] { return window.picture->samplesDrawn > 0; }));
    window.stopButton->do_callback();
    const RenderStatus stopped = window.job().status();
    ASSERT_EQ(stopped.state, State::Stopped);
    EXPECT_GE(stopped.samples, 1);
    EXPECT_LT(stopped.samples, 256);
    EXPECT_FALSE(window.stopButton->active());
    EXPECT_TRUE(window.saveButton->active());
    EXPECT_TRUE(std::regex_match(window.statusLine->label(),
                                 std::regex("Stopped: " + std::to_string(stopped.samples) + R"( of 256 samples per pixel, \d+\.\d s)")))
        << window.statusLine->label();
    const std::vector<unsigned char> kept = window.job().picture();
    runLoopUntil([] { return false; }, 0.3);
    EXPECT_TRUE(window.job().picture() == kept);
    EXPECT_EQ(window.picture->samplesDrawn, stopped.samples) << "the picture shown is the one kept";
    window.close();
}

// Closing the window by its close button, Escape, File > Exit and the end of
// the application each stop the render at once: no thread of it is left.
TEST_F(RenderWindowTest, ClosingMidRenderStopsTheRenderAndJoinsEveryThread) {
    resizeModelWindow(500, 400);
    const char* const ways[] = {"close button", "Escape", "Exit", "the application's end"};
    for (const char* way : ways) {
        windows = &showApplication();
        if (windows->view->w() != 500) resizeModelWindow(500, 400);
        const int before = processThreadCount();
        RenderWindow& window = renderView();
        ASSERT_TRUE(runLoopUntil([&] { return window.picture->samplesDrawn > 0; })) << way;
        ASSERT_EQ(window.job().status().state, State::Running) << way;
        EXPECT_GT(processThreadCount(), before) << way;
        const std::string name = way;
        if (name == "close button") {
            window.do_callback();  // as the window system's close button does
        } else if (name == "Escape") {
            Fl::e_keysym = FL_Escape;
            Fl::e_text = const_cast<char*>("\033");
            Fl::e_length = 1;
            Fl::handle(FL_SHORTCUT, &window);
        } else if (name == "Exit") {
            windows->menuBar->picked(windows->menuBar->find_item("File/Exit"));
            EXPECT_EQ(Fl::first_window(), nullptr) << "Exit leaves no window open";
        } else {
            ArmatonApplication::destroyInstance();
            EXPECT_EQ(processThreadCount(), before) << way;
            continue;
        }
        EXPECT_FALSE(window.shown()) << way;
        EXPECT_EQ(window.job().status().state, State::Stopped) << way;
        EXPECT_EQ(processThreadCount(), before) << way << ": the render's threads are joined";
    }
}

TEST_F(RenderWindowTest, SavePngWritesThePictureShownAsImageMagickReadsIt) {
    resizeModelWindow(61, 47);
    RenderWindow& window = renderView();
    ASSERT_TRUE(runLoopUntil([&] { return finished(window); }));
    TempDir dir;
    const std::string path = dir.file("render.png");
    EXPECT_TRUE(window.savePng(path.c_str()));
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    ASSERT_TRUE(pixelsByImageMagick(path, width, height, rgb)) << "ImageMagick reads " << path;
    EXPECT_EQ(width, 61);
    EXPECT_EQ(height, 47);
    EXPECT_TRUE(rgb == window.job().picture()) << "the file holds the picture shown";
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"render.png"});
    window.close();
}

struct FailedSave {
    const char* name;
    int diskKilobytes;   // a small disk mounted on the folder; 0: none
    bool full;           // the disk filled after the old file is written
    bool readOnly;       // the disk remounted read-only after the old file is written
    const char* target;  // the file saved to, in the folder; null: /dev/full
    const char* reason;  // the system's text in the alert
};

void PrintTo(const FailedSave& save, std::ostream* out) { *out << save.name; }

class RenderWindowFailedSave : public RenderWindowTest, public ::testing::WithParamInterface<FailedSave> {};

TEST_P(RenderWindowFailedSave, IsToldAndKeepsTheFileThatWasThere) {
    const FailedSave& c = GetParam();
    resizeModelWindow(40, 30);
    RenderWindow& window = renderView();
    ASSERT_TRUE(runLoopUntil([&] { return finished(window); }));

    TempDir dir;
    std::unique_ptr<SmallDisk> disk;
    if (c.diskKilobytes) {
        disk = std::make_unique<SmallDisk>(dir.path(), c.diskKilobytes);
        if (!disk->mounted()) {
            GTEST_SKIP() << "mounting a small disk needs root";
        }
    }
    const std::string old = "a picture of the user's\n";
    const std::string oldPath = dir.file("render.png");
    ASSERT_TRUE(writeFileText(oldPath, old));
    if (c.full) fillDisk(dir.file("filler"));
    if (c.readOnly) {
        ASSERT_TRUE(disk->remountReadOnly());
    }
    const std::vector<std::string> files = listFolder(dir.path());
    const std::string target = c.target ? dir.file(c.target) : "/dev/full";

    const size_t alerts = dismissedDialogMessages().size();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(window.savePng(target.c_str()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: couldn't write rendered picture " + target + "\n");
    ASSERT_EQ(dismissedDialogMessages().size(), alerts + 1);
    // The alert's label, as the toolkit takes it: an "@" doubled shows as one.
    EXPECT_EQ(dismissedDialogMessages().back().substr(0, dismissedDialogMessages().back().find('\n')),
              toolkitText("Couldn't write rendered picture " + target + ": " + c.reason +
                          ". Nothing was written, and a file that was there is unchanged."));
    EXPECT_EQ(readFileText(oldPath), old) << "the old file is as it was";
    EXPECT_EQ(listFolder(dir.path()), files) << "nothing is left behind";
    window.close();
}

INSTANTIATE_TEST_SUITE_P(
    Targets, RenderWindowFailedSave,
    ::testing::Values(FailedSave{"DevFull", 0, false, false, nullptr, "No space left on device"},
                      FailedSave{"MissingFolder", 0, false, false, "missing@home/render.png", "No such file or directory"},
                      FailedSave{"FullDisk", 64, true, false, "render.png", "No space left on device"},
                      FailedSave{"ReadOnlyMount", 1024, false, true, "render.png", "Read-only file system"}),
    [](const ::testing::TestParamInfo<FailedSave>& info) { return std::string(info.param.name); });

// The job without a window.

TEST(RenderJob, RunsToTheViewersSampleCountAndEndsWithThePicturesOwnBytes) {
    RenderJob job;
    EXPECT_EQ(job.status().state, State::Idle);
    EXPECT_FALSE(job.hasPicture());
    const Pose pose = Pose::initial();
    ASSERT_TRUE(job.start(pose, AnimationState{}, 48, 36));
    const RenderStatus starting = job.status();
    EXPECT_EQ(starting.state, State::Running);
    EXPECT_EQ(starting.samples, 0);
    EXPECT_EQ(starting.samplesWanted, 256);
    EXPECT_EQ(starting.width, 48);
    EXPECT_EQ(starting.height, 36);
    for (int i = 0; i < 12000 && job.status().state != State::Done; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        job.update();
    }
    const RenderStatus done = job.status();
    ASSERT_EQ(done.state, State::Done);
    EXPECT_EQ(done.samples, 256);
    EXPECT_GT(done.seconds, 0);
    EXPECT_TRUE(job.picture() == finishedPicture(pose, AnimationState{}, 48, 36));
    job.stop();
    EXPECT_EQ(job.status().state, State::Done) << "a finished render stays done";
}

TEST(RenderJob, UsesEveryCoreAtALowerPriorityThanTheViewer) {
    const PoseRenderSettings settings = viewerRenderSettings(340, 296);
    EXPECT_EQ(settings.picture.threads, availableCores());
    EXPECT_EQ(settings.picture.samples, 256);
    EXPECT_EQ(settings.picture.width, 340);
    EXPECT_EQ(settings.picture.height, 296);
    EXPECT_TRUE(settings.ground);
    EXPECT_TRUE(settings.textures);

    // Every thread the render runs on has the nice value raised by 10; the caller's is unchanged.
    const int own = getpriority(PRIO_PROCESS, 0);
    std::vector<std::string> before = listFolder("/proc/self/task");
    RenderJob job;
    ASSERT_TRUE(job.start(Pose::initial(), AnimationState{}, 500, 400));
    waitForAPass(job);  // by then the render's first thread has lowered its priority, before starting any other
    int seen = 0;
    for (int i = 0; i < 200 && job.status().state == State::Running; ++i) {
        for (const std::string& task : listFolder("/proc/self/task")) {
            if (std::find(before.begin(), before.end(), task) != before.end()) continue;
            const std::string stat = readFileText("/proc/self/task/" + task + "/stat");
            if (stat.empty()) continue;  // a worker that has just ended
            // The nice value is the 17th field after the command's closing parenthesis.
            std::istringstream fields(stat.substr(stat.rfind(')') + 2));
            std::string field;
            for (int k = 0; k < 17; ++k) fields >> field;
            EXPECT_EQ(std::stoi(field), std::min(own + 10, 19)) << "thread " << task;
            ++seen;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        job.update();
    }
    EXPECT_GT(seen, 0) << "the render's threads were seen";
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), own);
}

TEST(RenderJob, StopKeepsTheLastWholePassAndStartBeginsAfresh) {
    RenderJob job;
    ASSERT_TRUE(job.start(Pose::initial(), AnimationState{}, 500, 400));
    waitForAPass(job);
    job.stop();
    const RenderStatus stopped = job.status();
    ASSERT_EQ(stopped.state, State::Stopped);
    EXPECT_GE(stopped.samples, 1);
    EXPECT_LT(stopped.samples, 256);
    const std::vector<unsigned char> kept = job.picture();
    EXPECT_EQ(kept.size(), 500u * 400u * 3u);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(job.update()) << "no pass after Stop";
    EXPECT_TRUE(job.picture() == kept);

    Pose other = Pose::initial();
    other.camera.dolly = -30;
    ASSERT_TRUE(job.start(other, AnimationState{}, 40, 30));
    EXPECT_EQ(job.status().state, State::Running);
    EXPECT_EQ(job.status().samples, 0);
    EXPECT_FALSE(job.hasPicture());
    for (int i = 0; i < 12000 && job.status().state != State::Done; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        job.update();
    }
    EXPECT_TRUE(job.picture() == finishedPicture(other, AnimationState{}, 40, 30));
}

TEST(RenderJob, ASizeThatCannotBeRenderedIsRefusedAndStartsNoThread) {
    const int before = processThreadCount();
    RenderJob job;
    for (const auto& size : {std::pair<int, int>{0, 296}, {340, 0}, {20000, 20000}}) {
        EXPECT_FALSE(job.start(Pose::initial(), AnimationState{}, size.first, size.second));
        EXPECT_EQ(job.status().state, State::Idle);
        EXPECT_EQ(processThreadCount(), before);
    }
    TempDir dir;
    EXPECT_FALSE(job.savePng(dir.file("nothing.png").c_str()).written()) << "no picture to save";
    EXPECT_TRUE(listFolder(dir.path()).empty());
}

TEST(RenderStatusText, WordsEachStateOfTheRender) {
    const struct {
        RenderStatus status;
        const char* text;
    } cases[] = {
        {{State::Idle, 0, 0, 0, 0, 0}, ""},
        {{State::Running, 0, 256, 0.0, 340, 296}, "Rendering: 0 of 256 samples per pixel, 0.0 s"},
        {{State::Running, 16, 256, 1.44, 340, 296}, "Rendering: 16 of 256 samples per pixel, 1.4 s"},
        {{State::Done, 256, 256, 21.28, 340, 296}, "Done: 256 samples per pixel in 21.3 s"},
        {{State::Stopped, 48, 256, 4.0, 340, 296}, "Stopped: 48 of 256 samples per pixel, 4.0 s"},
        {{State::Failed, 0, 256, 0.1, 8000, 8000}, "Failed: not enough memory for a picture of 8000x8000"},
    };
    for (const auto& c : cases) EXPECT_EQ(renderStatusText(c.status), c.text);
}

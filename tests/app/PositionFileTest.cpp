// Position files: the exact saved text, loading (through float, pair by pair,
// any layout), the stopping rules, and the failure paths of both commands.
#include "app/ArmatonApplication.h"
#include "app/ArmatonWindows.h"
#include "app/PositionFile.h"
#include "model/Animation.h"
#include "model/Controls.h"
#include "support/AppFixture.h"
#include "support/TempDir.h"
#include "view/ArmatonView.h"
#include "view/OrbitCamera.h"

#include <FL/Fl.H>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <sstream>
#include <sys/resource.h>

namespace {

// The file of the default camera and the initial pose, line by line.
const char* const defaultPositionFile =
    "0.200000 3.141593 -20.000000 0.000000 0.000000 0.000000 0.000000\n"
    "0 0.000000\n1 0.000000\n2 0.000000\n3 0.000000\n4 0.000000\n5 0.000000\n"
    "6 1.000000\n7 1.000000\n8 1.000000\n9 1.000000\n10 1.000000\n"
    "11 0.000000\n12 0.000000\n13 0.000000\n14 0.000000\n"
    "15 -68.000000\n16 1.000000\n17 1.000000\n18 -67.000000\n"
    "19 68.000000\n20 1.000000\n21 1.000000\n22 -67.000000\n"
    "23 1.000000\n24 1.000000\n25 1.000000\n26 1.000000\n27 1.000000\n28 1.000000\n"
    "29 1.000000\n30 1.000000\n31 1.000000\n32 1.000000\n33 1.000000\n"
    "34 1.000000\n35 1.000000\n36 1.000000\n37 1.000000\n"
    "38 0.200000\n39 0.000000\n40 0.000000\n"
    "41 0.000000\n42 0.000000\n43 0.000000\n44 0.000000\n45 0.800000\n"
    "46 0.000000\n47 0.000000\n48 0.000000\n49 0.000000\n50 0.000000\n";

// Each test runs against the shown application and one file path in a scratch folder of its own.
// SetUp only forms the path and creates no file, so a test that never calls load or save can
// expect the folder to be empty.
class PositionFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        windows = &showApplication();
        camera = windows->view->camera;
        path = dir.file("pose.pos");
    }
    double value(int index) { return ArmatonApplication::instance().getControlValue(index); }
    void setValue(int index, double v) { ArmatonApplication::instance().setControlValue(index, v); }
    // Writes the text over the test's file and loads it as the Open command would. The result is
    // the command's own: true also for a file read only in part, false for one that holds no
    // position.
    bool load(const std::string& text) {
        writeFileText(path, text);
        // Drawing still pending from earlier steps is done first and the damage then cleared, so
        // that damage seen after the load comes from the load.
        Fl::flush();
        windows->view->clear_damage();
        // Taken after the flush, since a draw there could itself move the frame count on.
        countBefore = windows->view->animation.frame;
        return windows->loadPositionFile(path.c_str());
    }
    // The load asked for a redraw: it is due, or it has happened already (an
    // alert about a file read in part runs the event loop, which draws).
    bool redrawnOrDue() const { return windows->view->damage() != 0 || windows->view->animation.frame != countBefore; }
    // A failed store is recorded without ending the test, and the text returned is then whatever
    // the path holds.
    std::string save() {
        EXPECT_TRUE(windows->storePositionFile(path.c_str()));
        return readFileText(path);
    }
    std::string line(const std::string& text, int number) {  // lines count from 1
        std::istringstream in(text);
        std::string l;
        for (int i = 0; i < number; ++i) std::getline(in, l);
        return l;
    }

    ArmatonWindows* windows = nullptr;
    OrbitCamera* camera = nullptr;
    TempDir dir;
    std::string path;
    // The view's frame count just before the latest load; redrawnOrDue() means something only
    // after load() has set it.
    int countBefore = 0;
};

// A complete camera line to put before pairs: only after all seven numbers is the rest read as
// index and value.
const char* const defaultCameraLine = "0.2 3.1415927 -20 0 0 0 0\n";

}  // namespace

TEST_F(PositionFileTest, SavingTheInitialPoseWritesTheDefaultFileLineByLine) {
    const std::string text = save();
    EXPECT_EQ(text, defaultPositionFile);
    // One camera line and 51 controls, 0 to 50.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 52);
}

TEST_F(PositionFileTest, ARoundTripRestoresPoseAndCameraThroughSinglePrecision) {
    // 123.4 has no exact float. It is saved as 123.400000, becomes 123.40000152587891 when loaded
    // through float, and is therefore 123.400002 in the second save.
    setValue(NeckLateralAngle, 123.4);
    setValue(FishScaleFactor, 0.93);
    // The camera values are all sums of a few powers of two, so six decimals and a float hold them
    // exactly and they can be compared with EXPECT_EQ.
    camera->setElevation(0.5f);
    camera->setAzimuth(2.25f);
    camera->setDolly(-12.5f);
    camera->setTwist(0.75f);
    camera->setLookAt(Vec3(1.5f, -2.0f, 0.125f));
    save();

    // Everything saved above is moved to another value, so that only the load can bring it back.
    setValue(NeckLateralAngle, 0);
    setValue(FishScaleFactor, 0.8);
    camera->setElevation(0.2f);
    camera->setAzimuth(0);
    camera->setDolly(-30);
    camera->setTwist(0);
    camera->setLookAt(Vec3());
    ASSERT_TRUE(windows->loadPositionFile(path.c_str()));

    EXPECT_EQ(value(NeckLateralAngle), 123.40000152587891);
    EXPECT_EQ(value(FishScaleFactor), static_cast<double>(0.93f));
    EXPECT_EQ(camera->getElevation(), 0.5f);
    EXPECT_EQ(camera->getAzimuth(), 2.25f);
    EXPECT_EQ(camera->getDolly(), -12.5f);
    EXPECT_EQ(camera->getTwist(), 0.75f);
    EXPECT_EQ(camera->getLookAt().x, 1.5f);
    EXPECT_EQ(camera->getLookAt().y, -2.0f);
    EXPECT_EQ(camera->getLookAt().z, 0.125f);
    const std::string again = save();
    EXPECT_EQ(line(again, 1), "0.500000 2.250000 -12.500000 0.750000 1.500000 -2.000000 0.125000");
    EXPECT_EQ(line(again, 9), "7 123.400002");
}

TEST_F(PositionFileTest, ANegativeElevationGetsTwoPiAddedOnLoading) {
    ASSERT_TRUE(load("-1 3.141593 -20 0 0 0 0\n"));
    EXPECT_NEAR(camera->getElevation(), 5.2831855, 1e-6);
    // The ninth character is the space after the number, which shows that exactly six decimals
    // were written.
    EXPECT_EQ(line(save(), 1).substr(0, 9), "5.283185 ");
}

TEST_F(PositionFileTest, ACameraLineAloneMovesTheCameraChangesNoControlAndRedraws) {
    ASSERT_TRUE(load("0.3 1 -15 0 0.5 0 0\n"));
    EXPECT_FLOAT_EQ(camera->getElevation(), 0.3f);
    EXPECT_FLOAT_EQ(camera->getDolly(), -15.0f);
    EXPECT_FLOAT_EQ(camera->getLookAt().x, 0.5f);
    // A file read whole raises no alert, so no event loop has run and the redraw must still be
    // pending here.
    EXPECT_NE(windows->view->damage(), 0);
    EXPECT_EQ(line(save(), 2), "0 0.000000");
    // Compares all 51 control lines at once, by dropping the camera line from both texts. The file
    // read here is the one the save() above has just written over the loaded one.
    EXPECT_EQ(readFileText(path).substr(readFileText(path).find('\n') + 1),
              std::string(defaultPositionFile).substr(std::string(defaultPositionFile).find('\n') + 1));
}

TEST_F(PositionFileTest, PairsMayComeInAnyOrderAndLayoutAndTheLaterPairWins) {
    // The seven camera numbers run over the line break. The pairs that follow are 5 = 7.5, 1 =
    // 2.5, 5 = 9 and 50 = 12, so control 5 ends at 9.
    ASSERT_TRUE(load("0.2\t3.1415927  -20 0\n0 0 0   5 7.5 1\t\t2.5\n\n 5 9 50 12 "));
    EXPECT_EQ(value(FishRotateZ), 9.0);
    EXPECT_EQ(value(FishYPosition), 2.5);
    EXPECT_EQ(value(AnimateFrame), 12.0);
}

TEST_F(PositionFileTest, ReadingStopsAtTheFirstOutOfRangeIndexOrUnreadablePair) {
    // Control 3 comes before the fault in each row and keeps its 1; what comes after the fault is
    // not applied. With "5 abc", control 5 stays 0, because a pair counts only once both its
    // numbers are read.
    const struct { const char* pairs; double three, four, five; } cases[] = {
        {"3 1 60 2 4 7", 1, 0, 0},        // index 60: stop
        {"3 1 51 2 4 7", 1, 0, 0},        // one past the last control
        {"3 1 -1 2 4 7", 1, 0, 0},        // a negative index reads huge
        {"3 1 5 abc 4 7", 1, 0, 0},       // a word for a value
        {"3 1 x 4 7", 1, 0, 0},           // a word for an index
        {"3 1 4", 1, 0, 0},               // an index without its value
        {"3 1 4 7 5 2", 1, 7, 2},         // all read
    };
    for (const auto& c : cases) {
        // Controls keep their values from one load to the next, so the previous row's results are
        // wiped first.
        for (int i : {3, 4, 5}) setValue(i, 0);
        ASSERT_TRUE(load(std::string(defaultCameraLine) + c.pairs));
        EXPECT_EQ(value(3), c.three) << c.pairs;
        EXPECT_EQ(value(4), c.four) << c.pairs;
        EXPECT_EQ(value(5), c.five) << c.pairs;
        EXPECT_TRUE(redrawnOrDue()) << c.pairs;
    }
}

TEST_F(PositionFileTest, AValueBeyondTheSliderBoundsIsKeptAndSavedAsIs) {
    ASSERT_TRUE(load(std::string(defaultCameraLine) + "3 500\n9 -1e6\n"));
    EXPECT_EQ(value(FishRotateX), 500.0);
    EXPECT_EQ(value(EarAngle), -1e6);
    const std::string text = save();
    EXPECT_EQ(line(text, 5), "3 500.000000");
    EXPECT_EQ(line(text, 11), "9 -1000000.000000");
}

TEST_F(PositionFileTest, AnIncompleteCameraLineKeepsTheMissingValuesAndSetsNoControl) {
    camera->setLookAt(Vec3(1, 2, 3));
    // Reading ends at "abc" with two camera numbers. The numbers after it are taken neither as the
    // rest of the camera nor as pairs, so "3 7" does not set control 3.
    ASSERT_TRUE(load("0.5 1.25 abc 3 7 4 9"));
    EXPECT_FLOAT_EQ(camera->getElevation(), 0.5f);
    EXPECT_FLOAT_EQ(camera->getAzimuth(), 1.25f);
    EXPECT_FLOAT_EQ(camera->getDolly(), -20.0f);
    EXPECT_FLOAT_EQ(camera->getLookAt().z, 3.0f);
    EXPECT_EQ(value(3), 0.0);
    EXPECT_EQ(value(4), 0.0);
    EXPECT_TRUE(redrawnOrDue());

    // An empty file holds no position: it changes nothing.
    EXPECT_FALSE(load(""));
    EXPECT_FLOAT_EQ(camera->getElevation(), 0.5f);
    EXPECT_FLOAT_EQ(camera->getLookAt().x, 1.0f);
}

TEST_F(PositionFileTest, OpeningAMissingFilePrintsTheErrorLineAndChangesNothing) {
    const std::string missing = dir.file("no-such.pos");
    // Done by hand because load() would create the file it opens.
    Fl::flush();
    windows->view->clear_damage();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(windows->loadPositionFile(missing.c_str()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Error: couldn't read position file " + missing + "\n");
    // No redraw was asked for (the alert over the window may expose it).
    EXPECT_EQ(windows->view->damage() & FL_DAMAGE_ALL, 0);
    EXPECT_EQ(save(), defaultPositionFile);
}

TEST_F(PositionFileTest, SavingReplacesALongerExistingFileCompletely) {
    // Far longer than a saved position, so any nines left at the end would show in the comparison.
    writeFileText(path, std::string(100000, '9'));
    EXPECT_EQ(save(), defaultPositionFile);
}

TEST_F(PositionFileTest, ASaveThatCannotBeWrittenReportsOneLineAndLeavesNothing) {
    // /dev/full can be opened but refuses every write; the second path lies in a folder that does
    // not exist. The two fail at different stages and must give the same line.
    const std::string cases[] = {"/dev/full", dir.file("missing/pose.pos")};
    for (const std::string& target : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(windows->storePositionFile(target.c_str()));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "Error: couldn't write position file " + target + "\n");
    }
    EXPECT_TRUE(listFolder(dir.path()).empty());
}

TEST_F(PositionFileTest, AFailedSaveNeverTruncatesTheFileThatWasThere) {
    const std::string old = "0.1 0.2 -5 0 0 0 0\n3 33\n";
    writeFileText(path, old);
    // Going over the file size limit raises SIGXFSZ, which by default ends the process. Ignored,
    // it lets the write fail with an error that the save can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // The new file would be about 600 bytes. Only the soft limit is lowered:
    // a lowered hard limit could not be raised again for the tests after this.
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit{200, saved.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    ::testing::internal::CaptureStderr();
    const bool stored = windows->storePositionFile(path.c_str());
    const std::string messages = ::testing::internal::GetCapturedStderr();
    // The limit holds for every file the process writes, so it is lifted before any expectation
    // can fail and print.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(stored);
    EXPECT_EQ(messages, "Error: couldn't write position file " + path + "\n");
    EXPECT_EQ(readFileText(path), old);
    // The old file is alone in the folder: no partly written file stays beside it.
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"pose.pos"});
}

TEST(PositionText, ReadingReturnsThePairsAppliedAndPassesThemThroughFloat) {
    Pose pose = Pose::initial();
    // After the camera come 2 = 0.1, 1 = -0 and 7 = 1e30, then index 99, which ends the reading
    // with three pairs applied.
    std::istringstream in("0 0 -10 0 0 0 0 2 0.1 1 -0 7 1e30 99 1");
    const PositionRead read = readPosition(in, pose);
    EXPECT_EQ(read.cameraNumbers, 7);
    ASSERT_EQ(read.controlsApplied, 3);
    EXPECT_EQ(read.end, PositionRead::End::IndexOutOfRange);
    EXPECT_EQ(pose.controls[2], static_cast<double>(0.1f));
    // -0.0 equals 0.0 in a comparison, so the sign needs the check of its own that follows.
    EXPECT_EQ(pose.controls[1], 0.0);
    EXPECT_TRUE(std::signbit(pose.controls[1]));  // -0 stays -0
    EXPECT_EQ(pose.controls[7], static_cast<double>(1e30f));
    EXPECT_EQ(pose.camera.dolly, -10.0f);
}

namespace {

// How far a read got and why it stopped, for the messages that tell the user.
struct ReadCase {
    const char* name;
    const char* text;
    int cameraNumbers;
    int controlsApplied;
    PositionRead::End end;
    // True when not even the first camera number could be read.
    bool nothingRead;
    // Not the same as an end other than EndOfFile: a camera line cut after three numbers reaches
    // the end of the file and still counts as stopped early, while an empty file does not.
    bool stoppedEarly;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase; without it a failure would print the struct's bytes.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class PositionReadEnd : public ::testing::TestWithParam<ReadCase> {};

}  // namespace

TEST_P(PositionReadEnd, SaysHowFarItGotAndWhy) {
    const ReadCase& c = GetParam();
    Pose pose = Pose::initial();
    std::istringstream in(c.text);
    const PositionRead read = readPosition(in, pose);
    EXPECT_EQ(read.cameraNumbers, c.cameraNumbers);
    EXPECT_EQ(read.controlsApplied, c.controlsApplied);
    EXPECT_EQ(read.end, c.end);
    EXPECT_EQ(read.nothingRead(), c.nothingRead);
    EXPECT_EQ(read.stoppedEarly(), c.stoppedEarly);
}

// "Whole" uses index 50, the last valid one. In "IndexWithoutValue" the text runs out after the 5,
// yet the end is Unreadable, since a pair had been begun. The last function makes each row's name
// part of its test name, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, PositionReadEnd,
    ::testing::Values(
        ReadCase{"Whole", "0 0 -10 0 0 0 0\n0 1\n50 2\n", 7, 2, PositionRead::End::EndOfFile, false, false},
        ReadCase{"CameraOnly", "0 0 -10 0 0 0 0\n", 7, 0, PositionRead::End::EndOfFile, false, false},
        ReadCase{"Empty", "", 0, 0, PositionRead::End::EndOfFile, true, false},
        ReadCase{"NotNumbers", "BM\x36\x10 picture bytes", 0, 0, PositionRead::End::Unreadable, true, true},
        ReadCase{"CameraCut", "0 0 -10\n", 3, 0, PositionRead::End::EndOfFile, false, true},
        ReadCase{"WordInCamera", "0 0 x 0 0 0 0\n", 2, 0, PositionRead::End::Unreadable, false, true},
        ReadCase{"WordAsValue", "0 0 -10 0 0 0 0\n0 1\n5 five\n6 1\n", 7, 1,
                 PositionRead::End::Unreadable, false, true},
        ReadCase{"IndexWithoutValue", "0 0 -10 0 0 0 0\n0 1\n5", 7, 1, PositionRead::End::Unreadable, false,
                 true},
        ReadCase{"IndexOutOfRange", "0 0 -10 0 0 0 0\n0 1\n60 1\n1 1\n", 7, 1,
                 PositionRead::End::IndexOutOfRange, false, true}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(PositionText, FormattingPrintsEveryValueWholeEvenFarOutsideFloatRange) {
    Pose pose = Pose::initial();
    // A float cannot hold 1e300, so this shows that formatting prints the double itself, and that
    // no fixed short length cuts it.
    for (double& value : pose.controls) value = 1e300;
    pose.controls[0] = -0.0;
    const std::string text = formatPosition(pose);
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              "0.200000 3.141593 -20.000000 0.000000 0.000000 0.000000 0.000000\n");
    EXPECT_NE(text.find("\n0 -0.000000\n"), std::string::npos);
    // "\n1 " with its space matches control 1 alone, not 10 to 19; adding 3 steps over it to the
    // value.
    const std::string second = text.substr(text.find("\n1 ") + 3);
    const std::string last = second.substr(0, second.find('\n') + 1);
    EXPECT_EQ(last.size(), 301u + 7u + 1u);  // 301 digits, ".000000", newline
    // The digits after the first few are those of the nearest double and not all zeros, so only
    // the start is compared.
    EXPECT_EQ(last.substr(0, 2), "10");
}

// The pose library: its folder from the environment, the names it takes and
// refuses, save / list / load / delete through position files, a pose
// saved by one process read by another, damaged entries reported with their
// file and skipped while the others load, and saves that fail losing nothing.
#include "KeyframeTestSupport.h"

#include "app/PoseLibrary.h"
#include "app/PositionFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A pose whose every value a position file holds exactly (eighths, and
// single-precision camera numbers with few decimals), so a pose read back
// equals the one saved bit for bit.
Pose exactPose(std::mt19937_64& random) {
    Pose pose = randomPose(random);
    for (int c = 0; c < ControlCount; ++c)
        pose.controls[c] = std::clamp(std::round(pose.controls[c] * 8) / 8, controlMinimum(c), controlMaximum(c));
    pose.camera.elevation = 0.5f;
    pose.camera.azimuth = 2.25f;
    pose.camera.dolly = -18.5f;
    pose.camera.lookAt[0] = 1.25f;
    pose.camera.lookAt[1] = -0.5f;
    return pose;
}

std::vector<std::string> namesOf(const PoseLibrary::Listing& listing) {
    std::vector<std::string> names;
    for (const PoseLibrary::Entry& entry : listing.poses) names.push_back(entry.name);
    return names;
}

TEST(PoseLibraryFolder, FromTheDataFolderVariables) {
    struct Row {
        const char* xdgDataHome;
        const char* home;
        const char* folder;
    };
    const Row rows[] = {
        {"/data/me", "/home/me", "/data/me/armaton/poses"},
        {nullptr, "/home/me", "/home/me/.local/share/armaton/poses"},
        {"", "/home/me", "/home/me/.local/share/armaton/poses"},
        {"relative/data", "/home/me", "/home/me/.local/share/armaton/poses"},  // a relative one is ignored
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PoseLibrary::userFolder(row.xdgDataHome, row.home), row.folder)
            << (row.xdgDataHome ? row.xdgDataHome : "(unset)") << " " << (row.home ? row.home : "(unset)");
}

// The program's one reading of the environment: XDG_DATA_HOME, then HOME.
TEST(PoseLibraryFolder, ReadsTheEnvironment) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
    setenv("XDG_DATA_HOME", "/srv/data", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(PoseLibrary::userFolder(), "/srv/data/armaton/poses");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(PoseLibrary::userFolder(), "/home/someone/.local/share/armaton/poses");
    oldXdg ? setenv("XDG_DATA_HOME", savedXdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    oldHome ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
}

TEST(PoseLibraryNames, NamesThatCannotBeFileNamesAreRefusedWithTheirReason) {
    struct Row {
        std::string name;
        const char* problem;  // empty: a good name
    };
    const Row rows[] = {
        {"wave", ""},
        {"Wave (left arm) 2", ""},
        {"ours: *?<>|\"\\", ""},
        {"\xc3\xa9lan \xe2\x98\xba", ""},
        {"x.y", ""},
        {std::string(200, 'a'), ""},
        {"", "the name is empty"},
        {std::string(201, 'a'), "the name is longer than 200 bytes"},
        {"left/right", "a name cannot hold \"/\""},
        {"two\nlines", "a name cannot hold a control character (a tab or a line break)"},
        {"tab\there", "a name cannot hold a control character (a tab or a line break)"},
        {".hidden", "a name cannot start with \".\""},
        {"..", "a name cannot start with \".\""},
        {" wave", "a name cannot start or end with a space"},
        {"wave ", "a name cannot start or end with a space"},
    };
    TempDir dir;
    PoseLibrary library(dir.path());
    for (const Row& row : rows) {
        EXPECT_EQ(PoseLibrary::nameProblem(row.name), row.problem) << row.name;
        const PoseLibrary::Result saved = library.save(row.name, Pose::initial());
        EXPECT_EQ(saved.status == PoseLibrary::Result::Status::BadName, *row.problem != '\0') << row.name;
        EXPECT_EQ(saved.detail, row.problem);
    }
    // Every good name became exactly one file of that name.
    EXPECT_EQ(library.list().poses.size(), 6u);
    EXPECT_TRUE(fileExists(dir.file("ours: *?<>|\"\\.pos")));
}

TEST(PoseLibrary, SaveListLoadAndDelete) {
    TempDir dir;
    std::mt19937_64 random(53);
    const Pose wave = exactPose(random), bow = exactPose(random);
    PoseLibrary library(dir.file("data/armaton/poses"));  // made by the first save
    EXPECT_TRUE(library.list().poses.empty());
    EXPECT_FALSE(library.contains("wave"));
    ASSERT_TRUE(library.save("wave", wave).done());
    ASSERT_TRUE(library.save("bow", bow).done());
    EXPECT_TRUE(library.contains("wave"));

    // A position file, as "Save Position File" writes it.
    EXPECT_EQ(readFileText(library.fileOf("wave")), formatPosition(wave));
    const PoseLibrary::Listing listing = library.list();
    EXPECT_EQ(namesOf(listing), (std::vector<std::string>{"bow", "wave"}));
    EXPECT_TRUE(listing.damaged.empty());
    EXPECT_TRUE(listing.poses[1].pose == wave);

    Pose loaded = Pose::initial();
    ASSERT_TRUE(library.load("bow", loaded).done());
    EXPECT_TRUE(loaded == bow);

    ASSERT_TRUE(library.remove("bow").done());
    EXPECT_EQ(namesOf(library.list()), (std::vector<std::string>{"wave"}));
    EXPECT_EQ(library.remove("bow").status, PoseLibrary::Result::Status::NotFound);
    Pose untouched = Pose::initial();
    EXPECT_EQ(library.load("bow", untouched).status, PoseLibrary::Result::Status::NotFound);
    EXPECT_TRUE(untouched == Pose::initial());
}

// The caller asks before replacing: contains() tells it the name is taken;
// saving again replaces the pose.
TEST(PoseLibrary, SavingUnderATakenNameReplacesThePose) {
    TempDir dir;
    std::mt19937_64 random(59);
    const Pose first = exactPose(random), second = exactPose(random);
    PoseLibrary library(dir.path());
    ASSERT_TRUE(library.save("pose", first).done());
    ASSERT_TRUE(library.contains("pose"));
    ASSERT_TRUE(library.save("pose", second).done());
    const PoseLibrary::Listing listing = library.list();
    ASSERT_EQ(listing.poses.size(), 1u);
    EXPECT_TRUE(listing.poses[0].pose == second);
}

TEST(PoseLibrary, APartOfASavedPoseIsAppliedAlone) {
    TempDir dir;
    std::mt19937_64 random(61);
    const Pose saved = exactPose(random), current = exactPose(random);
    PoseLibrary library(dir.path());
    ASSERT_TRUE(library.save("arms up", saved).done());
    Pose loaded = Pose::initial();
    ASSERT_TRUE(library.load("arms up", loaded).done());
    const Pose applied = withPart(current, loaded, PosePart::Arms);
    EXPECT_EQ(applied.controls[LeftUpperArmFront], saved.controls[LeftUpperArmFront]);
    EXPECT_EQ(applied.controls[RightLowerArmLateral], saved.controls[RightLowerArmLateral]);
    EXPECT_EQ(applied.controls[NeckTwistAngle], current.controls[NeckTwistAngle]);
    EXPECT_EQ(applied.controls[AnimateFrame], current.controls[AnimateFrame]);
    EXPECT_TRUE(applied.camera == current.camera);
}

// Poses survive the program: a second process, with a library of its own on
// the same folder, reads what the first one wrote.
TEST(PoseLibrary, APoseSavedByOneProcessIsReadByAnother) {
    TempDir dir;
    std::mt19937_64 random(67);
    const Pose pose = exactPose(random);
    const std::string folder = dir.file("poses");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PoseLibrary writer(folder);
        _exit(writer.save("from the other process", pose).done() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const PoseLibrary::Listing listing = PoseLibrary(folder).list();
    ASSERT_EQ(namesOf(listing), (std::vector<std::string>{"from the other process"}));
    EXPECT_TRUE(listing.poses[0].pose == pose);
}

// A damaged entry is reported with its file name and skipped; the others
// still load. Files that are not poses (other extensions, hidden files,
// a save's temporary file) are not entries at all.
TEST(PoseLibrary, DamagedEntriesAreReportedAndSkipped) {
    TempDir dir;
    std::mt19937_64 random(71);
    PoseLibrary library(dir.path());
    const Pose good = exactPose(random);
    ASSERT_TRUE(library.save("wave", good).done());

    const std::string valid = formatPosition(good);
    std::vector<std::string> lines;  // each with its line end
    for (size_t start = 0; start < valid.size();) {
        const size_t end = valid.find('\n', start);
        lines.push_back(valid.substr(start, end - start + 1));
        start = end + 1;
    }
    // The first `count` lines, line `replaced` (if any) replaced by `by`.
    auto joined = [&](size_t count, size_t replaced = SIZE_MAX, const std::string& by = "") {
        std::string text;
        for (size_t i = 0; i < count; ++i) text += i == replaced ? by : lines[i];
        return text;
    };
    struct Row {
        const char* name;
        std::string text;
        const char* reason;
    };
    const Row rows[] = {
        {"camera", "0.2 3.1 -20\n", "its camera line stops after 3 of its 7 numbers"},
        {"cut", joined(31), "has no value for control 30 (it holds 30 values of the 51)"},
        {"garbage", "this is not a pose\n", "holds no position (not one number)"},
        {"index", joined(11) + "60 1.0\n", "names a control beyond the 51 there are, after 10 controls"},
        {"word", joined(lines.size(), 9, "8 abc\n"), "stops at text that is not a number, after 8 controls"},
    };
    for (const Row& row : rows) ASSERT_TRUE(writeFileText(library.fileOf(row.name), row.text));
    ASSERT_EQ(mkdir(library.fileOf("folder").c_str(), 0755), 0);
    ASSERT_TRUE(writeFileText(dir.file(" spaced.pos"), valid));
    ASSERT_TRUE(writeFileText(dir.file("notes.txt"), "not a pose"));
    ASSERT_TRUE(writeFileText(dir.file(".wave.pos.a1b2c3"), "a save's temporary file"));
    ASSERT_TRUE(writeFileText(dir.file(".hidden.pos"), valid));

    const PoseLibrary::Listing listing = library.list();
    EXPECT_EQ(namesOf(listing), (std::vector<std::string>{"wave"}));
    EXPECT_TRUE(listing.poses[0].pose == good);
    struct Expected {
        std::string file;
        std::string reason;
    };
    std::vector<Expected> expected = {
        {dir.file(" spaced.pos"), "its name cannot be a pose's: a name cannot start or end with a space"},
        {library.fileOf("camera"), rows[0].reason},
        {library.fileOf("cut"), rows[1].reason},
        {library.fileOf("folder"), "is not a file"},
        {library.fileOf("garbage"), rows[2].reason},
        {library.fileOf("index"), rows[3].reason},
        {library.fileOf("word"), rows[4].reason},
    };
    ASSERT_EQ(listing.damaged.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(listing.damaged[i].file, expected[i].file);
        EXPECT_EQ(listing.damaged[i].reason, expected[i].reason);
    }
    Pose pose = Pose::initial();
    const PoseLibrary::Result damaged = library.load("cut", pose);
    EXPECT_EQ(damaged.status, PoseLibrary::Result::Status::Damaged);
    EXPECT_EQ(damaged.detail, rows[1].reason);
    EXPECT_TRUE(pose == Pose::initial());
}

TEST(PoseLibrary, AFolderThatCannotBeMadeIsReported) {
    TempDir dir;
    ASSERT_TRUE(writeFileText(dir.file("a file"), "in the way"));
    PoseLibrary library(dir.file("a file/poses"));
    const PoseLibrary::Result result = library.save("wave", Pose::initial());
    EXPECT_EQ(result.status, PoseLibrary::Result::Status::NotCreated);
    EXPECT_NE(result.error, 0);
}

// On a full disk and on a read-only one, a failed save leaves the pose
// saved before under that name as it was, and no temporary file.
TEST(PoseLibrary, AFailedSaveKeepsThePoseThatWasThere) {
    TempDir dir;
    SmallDisk disk(dir.path(), 16);
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small disk is not permitted here";
    std::mt19937_64 random(73);
    PoseLibrary library(dir.path());
    const Pose before = exactPose(random);
    ASSERT_TRUE(library.save("wave", before).done());
    const std::string text = readFileText(library.fileOf("wave"));
    fillDisk(dir.file("filler"));
    const PoseLibrary::Result full = library.save("wave", exactPose(random));
    EXPECT_EQ(full.status, PoseLibrary::Result::Status::NotWritten);
    EXPECT_EQ(readFileText(library.fileOf("wave")), text);
    ASSERT_TRUE(disk.remountReadOnly());
    const PoseLibrary::Result readOnly = library.save("wave", exactPose(random));
    EXPECT_EQ(readOnly.status, PoseLibrary::Result::Status::NotCreated);
    EXPECT_EQ(readFileText(library.fileOf("wave")), text);
    for (const std::string& name : listFolder(dir.path())) EXPECT_NE(name[0], '.') << name;
}

}  // namespace

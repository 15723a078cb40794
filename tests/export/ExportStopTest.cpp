// armaton-export when it cannot go on, run as a program: an output folder
// that is missing or cannot be written is said once and nothing is drawn; a
// disk that fills part way stops the run with the files before kept (and
// --keep-going writes the rest); SIGINT, SIGTERM and SIGHUP while a file is
// being written remove its temporary file, keep the file it would have
// replaced and end with 130, 143 and 129; an output given twice is refused.
#include "ExportRun.h"
#include "ImageTestSupport.h"

#include "app/ExportOptions.h"
#include "app/OutputFormat.h"
#include "app/StopSignals.h"
#include "support/RayRecords.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

int count(const std::string& text, const std::string& piece) {
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

// AtomicFile's temporary files: ".<target name>.XXXXXX".
std::vector<std::string> hiddenFiles(const std::string& folder) {
    std::vector<std::string> hidden;
    for (const std::string& name : listFolder(folder))
        if (name[0] == '.') hidden.push_back(name);
    return hidden;
}

// The target a temporary file stands for: ".r_0042.ray.k3Jd9Q" -> "r_0042.ray".
std::string targetOf(const std::string& temporary) { return temporary.substr(1, temporary.size() - 8); }

std::vector<std::string> withoutHidden(const std::vector<std::string>& names) {
    std::vector<std::string> shown;
    for (const std::string& name : names)
        if (name[0] != '.') shown.push_back(name);
    return shown;
}

}  // namespace

TEST(ExportStop, AnOutputFolderThatCannotBeWrittenIsSaidOnceAndNothingIsDrawn) {
    TempDir dir;
    ASSERT_TRUE(writeFileText(dir.file("plain.txt"), "a file, not a folder\n"));
    ASSERT_EQ(mkdir(dir.file("out").c_str(), 0755), 0);
    const struct { std::string png; std::vector<std::string> frames; std::string message; } cases[] = {
        {dir.file("seq/%04d.png"), {"--frames", "0:1199"},
         "can't write PNG files in folder '" + dir.file("seq") + "': No such file or directory"},
        {dir.file("plain.txt/%04d.png"), {"--frames", "0:1199"},
         "can't write PNG files in folder '" + dir.file("plain.txt") + "': Not a directory"},
        // The name of a folder, not of a file in it.
        {dir.file("out"), {}, "can't write PNG file '" + dir.file("out") + "': Is a directory"},
    };
    for (const auto& c : cases) {
        // A whole cycle asked for, with outputs that could be written.
        std::vector<std::string> args = {"--gltf", dir.file("walk.glb"), "--png", c.png, "--ray", dir.file("walk.ray")};
        args.insert(args.end(), c.frames.begin(), c.frames.end());
        const ProgramRun run = runExport(args);
        EXPECT_EQ(run.status, 1) << c.png;
        // One line: no frame was drawn, for any run that draws ends with its summary.
        EXPECT_EQ(run.err, "armaton-export: " + c.message + " (nothing written)\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"out", "plain.txt"})) << c.png;
        EXPECT_TRUE(listFolder(dir.file("out")).empty());
    }
    // On a terminal, not even the bar's first drawing.
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "script(1) is not installed";
    const std::string tty = dir.file("out/tty.txt");
    const std::string command = std::string("script -qec \"'") + ARMATON_EXPORT_PROGRAM + "' --frames 0:1199 --ray '" +
                                dir.file("seq/w.ray") + "'\" /dev/null > '" + tty + "' 2>&1";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_EQ(count(readFileText(tty), "armaton-export: "), 1) << readFileText(tty);
    EXPECT_FALSE(contains(readFileText(tty), "frames")) << readFileText(tty);
}

TEST(ExportStop, AReadOnlyFolderIsSaidOnceForAllItsOutputsAndNothingIsWritten) {
    TempDir dir;
    ScratchMount disk(dir.path(), "size=1m");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    ASSERT_TRUE(writeFileText(dir.file("walk.glb"), "old scene\n"));
    ASSERT_TRUE(disk.remountReadOnly());
    TempDir other;
    const ProgramRun run = runExport({"--frames", "0:1199", "--ray", other.file("w.ray"), "--png", dir.file("p.png"),
                                      "--gltf", dir.file("walk.glb"), "--size", "32x24"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "armaton-export: can't write PNG files in folder '" + dir.path() +
                           "': Read-only file system (nothing written)\n");
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"walk.glb"});
    EXPECT_EQ(readFileText(dir.file("walk.glb")), "old scene\n");
    EXPECT_TRUE(listFolder(other.path()).empty());  // its folder was fine, but nothing was drawn
}

TEST(ExportStop, ADiskThatFillsPartWayStopsTheRunAndKeepGoingWritesTheRest) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("small").c_str(), 0755), 0);
    ScratchFileSystem small(dir.file("small"), "size=100k");  // some ray files of about 24 KB, not ten
    if (!small.mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    ASSERT_EQ(mkdir(dir.file("pictures").c_str(), 0755), 0);
    const std::vector<std::string> args = {"--frames", "0:9",         "--ray", dir.file("small/r.ray"), "--png",
                                           dir.file("pictures/p.png"), "--size", "32x24"};
    const ProgramRun stopped = runExport(args);
    EXPECT_EQ(stopped.status, 1) << stopped.err;
    // Frame by frame, the ray file first: the ray files that fit, and the
    // pictures of their frames; then the first ray file that does not fit.
    const size_t fitted = listFolder(dir.file("small")).size();
    ASSERT_GE(fitted, 1u);
    ASSERT_LT(fitted, 10u);
    EXPECT_EQ(listFolder(dir.file("pictures")).size(), fitted);
    char failing[32];
    std::snprintf(failing, sizeof failing, "r_%04zu.ray", fitted);
    EXPECT_EQ(count(stopped.err, "couldn't write"), 1) << stopped.err;
    EXPECT_TRUE(contains(stopped.err, "armaton-export: couldn't write ray file '" + dir.file("small/") + failing +
                                          "': No space left on device (no file written or changed)\n"))
        << stopped.err;
    EXPECT_TRUE(contains(stopped.err, "armaton-export: wrote " + std::to_string(2 * fitted) + " files in ")) << stopped.err;
    EXPECT_TRUE(contains(stopped.err, " s, 1 failed; stopped at the failure, " + std::to_string(20 - 2 * fitted - 1) +
                                          " files not written\n"))
        << stopped.err;

    // Asked to go on: every picture, and every ray file that fits.
    std::vector<std::string> onArgs = args;
    onArgs.push_back("--keep-going");
    for (const std::string& name : listFolder(dir.file("small"))) std::remove(dir.file("small/" + name).c_str());
    const ProgramRun on = runExport(onArgs);
    EXPECT_EQ(on.status, 1) << on.err;
    EXPECT_EQ(listFolder(dir.file("small")).size(), fitted);
    EXPECT_EQ(listFolder(dir.file("pictures")).size(), 10u);
    EXPECT_EQ(count(on.err, "couldn't write ray file"), static_cast<int>(10 - fitted)) << on.err;
    EXPECT_TRUE(contains(on.err, "armaton-export: wrote " + std::to_string(10 + fitted) + " files in ")) << on.err;
    EXPECT_TRUE(contains(on.err, " s, " + std::to_string(10 - fitted) + " failed\n")) << on.err;
    EXPECT_TRUE(hiddenFiles(dir.file("small")).empty());
}

TEST(ExportStop, EveryOutputGivenTwiceIsRefusedWithExitStatus2) {
    TempDir dir;
    for (const OutputFormat& format : outputFormats()) {
        const std::string option = format.option;
        const ProgramRun run = runExport({option, dir.file("a.out"), "--frames", "0:3", option, dir.file("b.out")});
        EXPECT_EQ(run.status, 2) << option;
        EXPECT_EQ(run.err, "armaton-export: option '" + option + "' given twice ('" + dir.file("a.out") + "' and '" +
                               dir.file("b.out") + "')\n\n" + exportUsage());
    }
    EXPECT_TRUE(listFolder(dir.path()).empty());
}

namespace {

struct StopCase {
    const char* name;
    int signal;
    int status;
    bool gltfAndPng;  // else ray files alone
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class ExportSignal : public ::testing::TestWithParam<StopCase> {};

}  // namespace

TEST_P(ExportSignal, RemovesTheFileBeingWrittenKeepsTheOldOneAndExitsWith128PlusTheSignal) {
    const StopCase& c = GetParam();
    TempDir dir;
    ASSERT_TRUE(writeFileText(dir.file("walk.glb"), "old scene\n"));
    const std::vector<std::string> args =
        c.gltfAndPng ? std::vector<std::string>{"--frames", "0:99999", "--gltf", dir.file("walk.glb"), "--png",
                                                dir.file("p.png"), "--size", "32x24", "--quality", "poor"}
                     : std::vector<std::string>{"--frames", "0:999999", "--ray", dir.file("r.ray")};
    RunningExport program(args);
    ASSERT_TRUE(program.started());
    // Stopped while a temporary file is there: the save is under way.
    std::string temporary;
    for (int attempt = 0; attempt < 20000 && temporary.empty(); ++attempt) {
        ASSERT_TRUE(program.pause()) << "it ended: " << program.wait().err;
        const std::vector<std::string> hidden = hiddenFiles(dir.path());
        if (!hidden.empty()) break;
        program.resume();
        usleep(500);
        if (attempt == 19999) FAIL() << "no temporary file seen";
    }
    const std::vector<std::string> hidden = hiddenFiles(dir.path());
    ASSERT_FALSE(hidden.empty());
    // The file the save would replace: there before (the glTF), or put
    // there now, while the program is stopped (a ray file, a picture).
    const std::string target = dir.file(targetOf(hidden[0]));
    if (!fileExists(target)) {
        ASSERT_TRUE(writeFileText(target, "old file\n"));
    }
    const std::string before = readFileText(target);
    program.signal(c.signal);
    program.resume();
    const ProgramRun run = program.wait();

    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_TRUE(contains(run.err, stopSignalMessage(c.signal))) << run.err;
    EXPECT_EQ(hiddenFiles(dir.path()), std::vector<std::string>{}) << run.err;
    EXPECT_EQ(readFileText(target), before) << targetOf(hidden[0]);
    EXPECT_EQ(readFileText(dir.file("walk.glb")), "old scene\n");
    // The files finished before the stop are whole.
    for (const std::string& name : withoutHidden(listFolder(dir.path()))) {
        const std::string text = readFileText(dir.file(name));
        if (dir.file(name) == target) continue;
        if (name.rfind("p_", 0) == 0) {
            EXPECT_EQ(text.substr(text.size() - 8), std::string("IEND\xae\x42\x60\x82", 8)) << name;
        } else if (name.rfind("r_", 0) == 0) {
            EXPECT_EQ(parseRayRecords(text).size(), 67u) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportSignal,
    ::testing::Values(StopCase{"InterruptGltfAndPng", SIGINT, 130, true}, StopCase{"TerminateGltfAndPng", SIGTERM, 143, true},
                      StopCase{"HangUpGltfAndPng", SIGHUP, 129, true}, StopCase{"InterruptRay", SIGINT, 130, false},
                      StopCase{"TerminateRay", SIGTERM, 143, false}, StopCase{"HangUpRay", SIGHUP, 129, false}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

TEST(ExportStop, ASignalIgnoredWhenItStartedStaysIgnoredAsUnderNohup) {
    TempDir dir;
    RunSettings settings;
    settings.ignored = {SIGHUP};
    RunningExport program({"--frames", "0:999999", "--ray", dir.file("r.ray")}, settings);
    ASSERT_TRUE(program.started());
    while (listFolder(dir.path()).size() < 3) usleep(1000);  // under way
    program.signal(SIGHUP);
    usleep(100000);
    ASSERT_TRUE(program.pause()) << "SIGHUP ended it: " << program.wait().err;
    program.signal(SIGTERM);
    program.resume();
    const ProgramRun run = program.wait();
    EXPECT_EQ(run.status, 143) << run.err;
    EXPECT_FALSE(contains(run.err, "SIGHUP")) << run.err;
    EXPECT_TRUE(hiddenFiles(dir.path()).empty());
}

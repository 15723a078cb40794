// armaton-export run as a program: --help and --version, usage errors with
// exit status 2, unreadable poses with exit status 1 while the other poses
// are still written, a save that fails leaving nothing half-written behind,
// pose files that hold no pose or only part of one, the program's own
// textures, and what appears on standard error.
#include "ExportRun.h"

#include "app/ExportOptions.h"
#include "image/Bmp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Starts the real program through runExport and judges it from outside: its exit status, the text
// on both output streams and the files it leaves in a temporary folder. Folder listings are
// compared whole and in name order, so a stray or half-written file fails a test just as a missing
// one does. Tests that need another working folder or no display pass a second argument to
// runExport. How much is said depends on the run: one file written without trouble prints nothing,
// while several files or a failure bring a summary line. Failed poses and failed writes are
// treated differently, since the run goes on after the first but stops at the second unless
// --keep-going is given.
bool contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// A pose file as the viewer saves it: camera line and some control lines.
const char* const SomePose =
    "0.300000 2.500000 -24.000000 0.000000 0.500000 0.000000 0.000000\n"
    "6 25.000000\n"
    "17 -30.000000\n";

}  // namespace

TEST(ExportProgram, HelpPrintsTheUsageOnStandardOutput) {
    const ProgramRun run = runExport({"--help"});
    EXPECT_EQ(run.status, 0);
    // The test calls exportUsage() itself, so the usage can be reworded without touching this
    // check; it fails if anything else is printed with it.
    EXPECT_EQ(run.out, exportUsage());
    EXPECT_EQ(run.err, "");
}

TEST(ExportProgram, VersionPrintsTheProgramNameAndVersion) {
    const ProgramRun run = runExport({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string("armaton-export ") + ARMATON_VERSION + "\n");
    EXPECT_EQ(run.err, "");
}

TEST(ExportProgram, UsageErrorsNameTheOptionShowTheUsageAndExitWith2) {
    TempDir dir;
    // A path that could be written, so the empty folder at the end proves that the refused command
    // lines created nothing.
    const std::string out = dir.file("out.ray");
    // The row with f%s.ray leaves out the program's name because the temporary path stands in the
    // middle of its message; the prefix is checked for all rows in the loop.
    const struct { std::vector<std::string> args; std::string message; } cases[] = {
        {{"--foo", "--ray", out}, "armaton-export: unknown option '--foo'\n"},
        {{"--ray", out, "--size", "big"}, "armaton-export: bad value 'big' for --size: "},
        {{"--ray", out, "--mode", "shiny"}, "armaton-export: bad value 'shiny' for --mode: "},
        {{"--ray", out, "--quality", "ultra"}, "armaton-export: bad value 'ultra' for --quality: "},
        {{"--ray", out, "--frames", "9:1"}, "armaton-export: bad value '9:1' for --frames: "},
        {{"--ray", dir.file("f%s.ray"), "--frames", "0:3"}, "for --ray: '%' must start one integer conversion"},
        {{"--ray"}, "armaton-export: option '--ray' needs a value\n"},
        {{}, "armaton-export: nothing to write: give --ray OUT, --bmp OUT, --png OUT, --gltf OUT and/or --render OUT\n"},
        {{"--ray", out, "--keep-going=no"}, "armaton-export: option '--keep-going' takes no value\n"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runExport(c.args);
        // Status 2 is kept for a command line that can't be understood; a run that was understood
        // but failed gives 1.
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_TRUE(contains(run.err, c.message)) << run.err;
        EXPECT_EQ(run.err.rfind("armaton-export: ", 0), 0u) << run.err;
        // The first line break ends the message and the second makes the blank line before the
        // usage.
        EXPECT_TRUE(contains(run.err, "\n\n" + exportUsage())) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // Looked at once after the loop, which covers all the cases together because they share the
    // folder.
    EXPECT_TRUE(listFolder(dir.path()).empty());
}

TEST(ExportProgram, PicturesWithoutADisplayAreRefusedSayingHowToRunUnderXvfbAndExitWith1) {
    TempDir dir;
    for (const char* option : {"--bmp", "--png"}) {
        // The true in the second argument takes the display away; the empty first field leaves the
        // working folder as runExport normally has it.
        const ProgramRun run = runExport({"--ray", dir.file("a.ray"), option, dir.file("a.pic")}, {"", true, {}});
        EXPECT_EQ(run.status, 1) << run.err;
        // Compares all of standard error, so neither the usage nor a summary line may be added to
        // this message.
        EXPECT_EQ(run.err, "armaton-export: can't open the X display (OpenGL draws through it); without one, run: "
                           "xvfb-run -a armaton-export ...\n");
        // The ray file needs no display, yet it is missing too: the display is checked before the
        // first output is written, so a run that can't be completed does not leave half of its
        // files.
        EXPECT_TRUE(listFolder(dir.path()).empty()) << option;
    }
}

TEST(ExportProgram, RayFilesAndGltfScenesNeedNoDisplay) {
    TempDir dir;
    const ProgramRun headless = runExport({"--ray", dir.file("a.ray"), "--gltf", dir.file("a.glb"), "--quality", "poor"},
                                          {"", true, {}});
    // Success without a display shows that neither writer depends on OpenGL being available. Two
    // files were written, which is why a summary line is expected next.
    EXPECT_EQ(headless.status, 0) << headless.err;
    EXPECT_TRUE(contains(headless.err, "armaton-export: wrote 2 files in ")) << headless.err;
    const ProgramRun displayed =
        runExport({"--ray", dir.file("b.ray"), "--gltf", dir.file("b.glb"), "--quality", "poor"});
    EXPECT_EQ(displayed.status, 0) << displayed.err;
    // Comparing inside EXPECT_TRUE keeps the contents of both files out of the failure message,
    // which EXPECT_EQ would print in full.
    EXPECT_TRUE(readFileText(dir.file("a.ray")) == readFileText(dir.file("b.ray")));
    EXPECT_TRUE(readFileText(dir.file("a.glb")) == readFileText(dir.file("b.glb")));
}

TEST(ExportProgram, AnUnreadablePoseIsReportedAndTheOtherPosesAreStillWritten) {
    TempDir dir;
    ASSERT_TRUE(writeFileText(dir.file("good.pos"), SomePose));
    const std::string missing = dir.file("missing.pos");
    const std::string folder = dir.file("folder.pos");
    // A folder with a pose file's name exists, so it can't be reported as missing; it needs a
    // message of its own.
    ASSERT_EQ(std::system(("mkdir '" + folder + "'").c_str()), 0);
    // The good pose stands between two bad ones, so the run has to go on after the first failure
    // and still report the second.
    const ProgramRun run = runExport({missing, dir.file("good.pos"), folder, "--ray", dir.file("out.ray")});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(contains(run.err, "armaton-export: couldn't read position file '" + missing +
                                      "': No such file or directory\n"))
        << run.err;
    EXPECT_TRUE(contains(run.err, "armaton-export: couldn't read position file '" + folder + "': it is a folder\n"))
        << run.err;
    // With several poses given, the pose's name is added to the output name: out.ray becomes
    // out_good.ray, even though just one of the three could be read.
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"folder.pos", "good.pos", "out_good.ray"}));
    EXPECT_EQ(readFileText(dir.file("out_good.ray")).rfind("QRV-raytracer 1.0\n", 0), 0u);
    // Standard error is no terminal: the summary line ends the run.
    EXPECT_TRUE(contains(run.err, "armaton-export: wrote 1 file in ")) << run.err;
    // Counts the two poses that could not be read; the file that was written is counted apart from
    // them.
    EXPECT_TRUE(contains(run.err, " s, 2 failed\n")) << run.err;
}

// On Linux /dev/full opens normally and refuses every write with "No space left on device", so the
// error comes up while writing or flushing and not on opening.
TEST(ExportProgram, AFullDeviceIsReportedAsAWriteFailure) {
    const struct { const char* option; const char* what; } cases[] = {{"--ray", "ray"}, {"--bmp", "bitmap"}};
    for (const auto& c : cases) {
        const ProgramRun run = runExport({c.option, "/dev/full"});
        EXPECT_EQ(run.status, 1) << c.option;
        EXPECT_TRUE(contains(run.err, std::string("armaton-export: couldn't write ") + c.what +
                                          " file '/dev/full': No space left on device"))
            << run.err;
    }
}

TEST(ExportProgram, ASaveThatRunsOutOfSpaceLeavesTheOldFileAndNoPartialFile) {
    TempDir dir;
    // Puts a 16 KB file system on the test's folder. It is declared after dir and so destroyed
    // before it, while the folder still exists.
    ScratchFileSystem small(dir.path(), "size=16k");
    // Mounting takes rights that many machines don't give a test, so the test is skipped there
    // instead of failing.
    if (!small.mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    // The ray file (about 24 KB) and the picture (about 300 KB) do not fit.
    ASSERT_TRUE(writeFileText(dir.file("a.ray"), "old ray\n"));
    // Known old contents under both output names make it possible to tell a file left alone from
    // one emptied or partly overwritten.
    ASSERT_TRUE(writeFileText(dir.file("a.bmp"), "old bmp\n"));
    const ProgramRun run = runExport({"--ray", dir.file("a.ray"), "--bmp", dir.file("a.bmp")});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(contains(run.err, "armaton-export: couldn't write ray file '" + dir.file("a.ray") +
                                      "': No space left on device (no file written or changed)\n"))
        << run.err;
    // Just the two old names may remain; a temporary file left over from the failed save would
    // show up here.
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"a.bmp", "a.ray"}));
    EXPECT_EQ(readFileText(dir.file("a.ray")), "old ray\n");
    EXPECT_EQ(readFileText(dir.file("a.bmp")), "old bmp\n");
    // The first failure stops the run: the picture is not tried.
    EXPECT_FALSE(contains(run.err, "bitmap file")) << run.err;
    EXPECT_TRUE(contains(run.err, "armaton-export: wrote 0 files in ")) << run.err;
    // The file not written is the picture, which comes after the ray file. It is counted
    // separately from the failure because it was never attempted.
    EXPECT_TRUE(contains(run.err, " s, 1 failed; stopped at the failure, 1 file not written\n")) << run.err;

    // Asked to go on, it tries the picture too, which does not fit either.
    const ProgramRun on = runExport({"--ray", dir.file("a.ray"), "--bmp", dir.file("a.bmp"), "--keep-going"});
    EXPECT_EQ(on.status, 1) << on.err;
    EXPECT_TRUE(contains(on.err, "armaton-export: couldn't write bitmap file '" + dir.file("a.bmp") + "'")) << on.err;
    EXPECT_TRUE(contains(on.err, " s, 2 failed\n")) << on.err;
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"a.bmp", "a.ray"}));
    // The picture's old contents must survive its own failed save, not merely the fact that it was
    // skipped, as in the first run.
    EXPECT_EQ(readFileText(dir.file("a.bmp")), "old bmp\n");
}

TEST(ExportProgram, ASingleFileRunPrintsNothing) {
    TempDir dir;
    // The silence holds for one file written successfully; the tests with more files or with
    // failures expect a summary line.
    const ProgramRun run = runExport({"--ray", dir.file("a.ray")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"a.ray"});
}

TEST(ExportProgram, FramesWriteOneNumberedFilePerFrameAndOneSummaryLine) {
    TempDir dir;
    // 5:25:10 means frames 5, 15 and 25, and two outputs for each make 6 files. walk.ray holds no
    // conversion, so an underscore and four digits go in before the extension; shot%03d.bmp
    // chooses its own place and width.
    const ProgramRun run = runExport({"--frames", "5:25:10", "--ray", dir.file("walk.ray"), "--bmp",
                                      dir.file("shot%03d.bmp"), "--size", "64x48"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"shot005.bmp", "shot015.bmp", "shot025.bmp",
                                                                "walk_0005.ray", "walk_0015.ray", "walk_0025.ray"}));
    for (const char* name : {"shot005.bmp", "shot015.bmp", "shot025.bmp"}) {
        // Starting from 0 makes the size checks fail too if the picture can't be read, instead of
        // comparing leftover values.
        int width = 0, height = 0;
        unsigned char* pixels = readBMP(dir.file(name).c_str(), width, height);
        EXPECT_NE(pixels, nullptr) << name;
        // readBMP hands over an array that the caller must free; delete[] accepts the null pointer
        // of a failed read.
        delete[] pixels;
        EXPECT_EQ(width, 64) << name;
        EXPECT_EQ(height, 48) << name;
    }
    // Off a terminal: one line, no bar.
    EXPECT_EQ(run.err.rfind("armaton-export: wrote 6 files in ", 0), 0u) << run.err;
    // The first line break must also be the last character, which means exactly one line. For an
    // empty text both sides would be npos and agree, so the check for the summary's start above is
    // needed as well.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    // A carriage return is what begins a redraw of the progress bar, as the terminal test shows,
    // so none may appear here.
    EXPECT_EQ(run.err.find('\r'), std::string::npos) << run.err;
}

TEST(ExportProgram, OnATerminalTheBarCountsTheFramesUpToTheTotal) {
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "script(1) is not installed";
    TempDir dir;
    // script(1) gives the program a terminal; its output is the terminal's.
    const std::string command = std::string("script -qec \"'") + ARMATON_EXPORT_PROGRAM + "' --frames 1:3 --ray '" +
                                dir.file("w.ray") + "'\" /dev/null > '" + dir.file("tty.txt") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string tty = readFileText(dir.file("tty.txt"));
    // The carriage return goes back to the start of the line and the escape sequence clears it, so
    // each bar replaces the one before. The bar is drawn at 0 of 3 as well, before the first frame
    // is done.
    EXPECT_TRUE(contains(tty, "\r\033[K[------------------------] 0/3 frames")) << tty;
    EXPECT_TRUE(contains(tty, "\r\033[K[########################] 3/3 frames")) << tty;
    EXPECT_TRUE(contains(tty, "armaton-export: wrote 3 files in ")) << tty;
    // tty.txt is the captured terminal output, which the command wrote into the same folder.
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"tty.txt", "w_0001.ray", "w_0002.ray", "w_0003.ray"}));
}

TEST(ExportProgram, WithoutTexturesInTheFolderItUsesItsOwnAndADamagedOneIsReported) {
    // A working directory without bear.bmp and fish.bmp: the program's own
    // images (beside it in the build tree), the same picture, nothing said.
    TempDir dir;
    // Names the temporary folder as the working folder and keeps the display, which the picture
    // needs.
    const ProgramRun bare = runExport({"--bmp", dir.file("bare.bmp")}, {dir.path(), false, {}});
    EXPECT_EQ(bare.status, 0) << bare.err;
    EXPECT_EQ(bare.err, "");
    const ProgramRun textured = runExport({"--bmp", dir.file("textured.bmp")});
    EXPECT_EQ(textured.status, 0) << textured.err;
    EXPECT_EQ(textured.err, "");
    // The default picture is 340 by 296 with 3 bytes a pixel: a row takes 1020 bytes, already a
    // multiple of 4 and so without padding, and 296 * 1020 + 54 bytes of headers = 301974.
    EXPECT_EQ(fileSize(dir.file("bare.bmp")), 301974);
    EXPECT_TRUE(readFileText(dir.file("bare.bmp")) == readFileText(dir.file("textured.bmp")));

    // A damaged image in the working directory is the user's: it is reported
    // and its pieces drawn untextured, not replaced by ours.
    ASSERT_TRUE(writeFileText(dir.file("bear.bmp"), "BM not really a picture"));
    // The file now in the working folder begins with the BMP signature "BM" but has no usable
    // header after it, so checking the first two bytes would not be enough to reject it.
    const ProgramRun damaged = runExport({"--bmp", dir.file("damaged.bmp")}, {dir.path(), false, {}});
    // A texture that can't be read costs a message, not the run: the picture is still written and
    // the status stays 0.
    EXPECT_EQ(damaged.status, 0) << damaged.err;
    EXPECT_EQ(damaged.err, "Texture: couldn't read bear.bmp (missing or not a 24-bit BMP), drawing it untextured\n");
    // Also shows that the textures change the picture at all; without that, the earlier match
    // could mean that both runs drew untextured.
    EXPECT_TRUE(readFileText(dir.file("damaged.bmp")) != readFileText(dir.file("textured.bmp")));
}

TEST(ExportProgram, APoseFileWithoutOneNumberIsReportedAndNothingIsWrittenForIt) {
    // A picture chosen by mistake: its bytes hold no number a pose starts with.
    TempDir dir;
    ASSERT_TRUE(writeFileText(dir.file("good.pos"), SomePose));
    // The text does contain a digit, the 6, but reading starts at the B and finds no number there.
    // The space after \x0e matters, because a hex escape takes in all the hex digits that follow
    // it.
    ASSERT_TRUE(writeFileText(dir.file("picture.pos"), "BM6\x10\x0e picture bytes"));
    ASSERT_TRUE(writeFileText(dir.file("empty.pos"), ""));
    for (const char* bad : {"picture.pos", "empty.pos"}) {
        // With a single pose the output keeps the exact name it was given, so alone.ray is the
        // file to look for below.
        const ProgramRun alone = runExport({dir.file(bad), "--ray", dir.file("alone.ray")});
        EXPECT_EQ(alone.status, 1) << alone.err;
        EXPECT_TRUE(contains(alone.err, "armaton-export: couldn't read position file '" + dir.file(bad) +
                                            "': not one number could be read (no file written for it)\n"))
            << alone.err;
        EXPECT_FALSE(fileExists(dir.file("alone.ray"))) << bad;
    }
    // The bad pose comes first and must not keep the good one from being written, though the
    // status still reports the failure.
    const ProgramRun both = runExport({dir.file("picture.pos"), dir.file("good.pos"), "--ray", dir.file("out.ray")});
    EXPECT_EQ(both.status, 1) << both.err;
    EXPECT_EQ(listFolder(dir.path()),
              (std::vector<std::string>{"empty.pos", "good.pos", "out_good.ray", "picture.pos"}));
}

TEST(ExportProgram, APoseFileReadInPartIsUsedAsFarAsItGoesWithAWarning) {
    TempDir dir;
    // The added line has a control number but no readable value after it; the lines before it are
    // the same as in whole.pos.
    ASSERT_TRUE(writeFileText(dir.file("cut.pos"), std::string(SomePose) + "20 twenty\n"));
    ASSERT_TRUE(writeFileText(dir.file("whole.pos"), SomePose));
    const ProgramRun cut = runExport({dir.file("cut.pos"), "--ray", dir.file("cut.ray")});
    // A pose read in part counts as a success with a warning, unlike one without a single number,
    // which gives status 1 and no file.
    EXPECT_EQ(cut.status, 0) << cut.err;
    EXPECT_TRUE(contains(cut.err, "armaton-export: warning: position file '" + dir.file("cut.pos") +
                                      "' was read only in part; what was read is used\n"))
        << cut.err;
    const ProgramRun whole = runExport({dir.file("whole.pos"), "--ray", dir.file("whole.ray")});
    EXPECT_EQ(whole.status, 0) << whole.err;
    // Equal bytes show that the lines before the broken one take full effect and that the broken
    // one changes nothing in the result.
    EXPECT_TRUE(readFileText(dir.file("cut.ray")) == readFileText(dir.file("whole.ray")));
}

// armaton-export run as a program over frame ranges: --skip-existing
// resumes a half-done range writing only the missing files, leaving those
// that were there untouched, and writing again a picture cut short outside
// the program; and every output written in one run (one loop over the
// frames) equals the same output written in a run of its own.
#include "ExportRun.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

bool contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

ino_t inode(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Every file of `from` with the same bytes in `to`, and no other.
void expectSameFiles(const std::string& from, const std::string& to) {
    const std::vector<std::string> names = listFolder(from);
    EXPECT_EQ(listFolder(to), names);
    for (const std::string& name : names)
        EXPECT_TRUE(readFileText(from + "/" + name) == readFileText(to + "/" + name)) << name;
}

}  // namespace

TEST(ExportResume, SkipExistingWritesOnlyTheMissingFilesAndLeavesTheOthersUntouched) {
    TempDir whole, resumed;
    const auto args = [](const TempDir& dir) {
        return std::vector<std::string>{"--frames", "0:7",       "--ray",  dir.file("w.ray"),
                                        "--png",    dir.file("p%02d.png"), "--size", "40x30"};
    };
    const ProgramRun full = runExport(args(whole));
    ASSERT_EQ(full.status, 0) << full.err;
    ASSERT_EQ(listFolder(whole.path()).size(), 16u);

    // Half done: the first five frames' files, and frame 6's picture, as an
    // interrupted run leaves them.
    for (const std::string& name : listFolder(whole.path())) {
        const bool done = name < "p05" || name == "p06.png" || (name.rfind("w_", 0) == 0 && name < "w_0005.ray");
        if (done) {
            ASSERT_TRUE(writeFileText(resumed.file(name), readFileText(whole.file(name))));
        }
    }
    const std::vector<std::string> premade = listFolder(resumed.path());
    ASSERT_EQ(premade.size(), 11u);
    std::vector<ino_t> inodes;
    for (const std::string& name : premade) inodes.push_back(inode(resumed.file(name)));

    std::vector<std::string> resume = args(resumed);
    resume.push_back("--skip-existing");
    const ProgramRun run = runExport(resume);
    EXPECT_EQ(run.status, 0) << run.err;
    // Frames 5 and 7 whole, and frame 6's ray file.
    EXPECT_EQ(run.err.rfind("armaton-export: wrote 5 files in ", 0), 0u) << run.err;
    EXPECT_TRUE(contains(run.err, " s, 11 skipped (already there)\n")) << run.err;
    expectSameFiles(whole.path(), resumed.path());
    // The files that were there are the same files, not rewritten.
    for (size_t i = 0; i < premade.size(); ++i) EXPECT_EQ(inode(resumed.file(premade[i])), inodes[i]) << premade[i];

    // Everything there: nothing written, nothing drawn, and all is well.
    const ProgramRun again = runExport(resume);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err.rfind("armaton-export: wrote 0 files in ", 0), 0u) << again.err;
    EXPECT_TRUE(contains(again.err, " s, 16 skipped (already there)\n")) << again.err;
}

TEST(ExportResume, APictureCutShortOrNotAPictureIsWrittenAgainAndSaidSo) {
    const struct {
        std::vector<std::string> output;  // with "%s" for the pattern's folder
        const char* fileKind;
    } cases[] = {
        {{"--render", "%s/r%02d.png", "--samples", "1"}, "rendered picture"},
        {{"--png", "%s/r%02d.png"}, "PNG file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output[0]);
        TempDir dir;
        std::vector<std::string> args = {"--frames", "0:3", "--size", "16x12"};
        for (std::string arg : c.output) {
            const size_t place = arg.find("%s");
            if (place != std::string::npos) arg.replace(place, 2, dir.path());
            args.push_back(arg);
        }
        const ProgramRun first = runExport(args);
        ASSERT_EQ(first.status, 0) << first.err;
        std::vector<std::string> whole;
        for (int f = 0; f < 4; ++f) whole.push_back(readFileText(dir.file("r0" + std::to_string(f) + ".png")));
        // Frame 1 cut in half, as a disk fault leaves it; frame 2 replaced by text.
        ASSERT_TRUE(writeFileText(dir.file("r01.png"), whole[1].substr(0, whole[1].size() / 2)));
        ASSERT_TRUE(writeFileText(dir.file("r02.png"), "not a picture\n"));
        const ino_t kept[] = {inode(dir.file("r00.png")), inode(dir.file("r03.png"))};

        args.push_back("--skip-existing");
        const ProgramRun resumed = runExport(args);
        EXPECT_EQ(resumed.status, 0) << resumed.err;
        for (const char* name : {"r01.png", "r02.png"})
            EXPECT_TRUE(contains(resumed.err, "armaton-export: " + std::string(c.fileKind) + " '" + dir.file(name) +
                                                  "' is there but incomplete; writing it again\n"))
                << resumed.err;
        EXPECT_TRUE(contains(resumed.err, "armaton-export: wrote 2 files in ")) << resumed.err;
        EXPECT_TRUE(contains(resumed.err, " s, 2 skipped (already there)\n")) << resumed.err;
        for (int f = 0; f < 4; ++f)
            EXPECT_TRUE(readFileText(dir.file("r0" + std::to_string(f) + ".png")) == whole[f]) << f;
        EXPECT_EQ(inode(dir.file("r00.png")), kept[0]);
        EXPECT_EQ(inode(dir.file("r03.png")), kept[1]);
    }
}

TEST(ExportResume, AGltfAnimationThereIsSkippedWholeAndOneMissingTakesEveryFrame) {
    TempDir dir;
    ASSERT_TRUE(writeFileText(dir.file("walk.glb"), "a finished animation\n"));
    const std::vector<std::string> args = {"--frames", "0:3", "--gltf", dir.file("walk.glb"), "--ray",
                                           dir.file("w.ray"), "--quality", "poor", "--skip-existing"};
    ProgramRun run = runExport(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFileText(dir.file("walk.glb")), "a finished animation\n");
    EXPECT_EQ(run.err.rfind("armaton-export: wrote 4 files in ", 0), 0u) << run.err;
    EXPECT_TRUE(contains(run.err, " s, 1 skipped (already there)\n")) << run.err;
    // Without it, the animation needs all its frames: the ray files there
    // are skipped, the glTF written whole, as a run of its own writes it.
    ASSERT_EQ(std::remove(dir.file("walk.glb").c_str()), 0);
    run = runExport(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.rfind("armaton-export: wrote 1 file in ", 0), 0u) << run.err;
    EXPECT_TRUE(contains(run.err, " s, 4 skipped (already there)\n")) << run.err;
    TempDir alone;
    ASSERT_EQ(runExport({"--frames", "0:3", "--gltf", alone.file("walk.glb"), "--quality", "poor"}).status, 0);
    EXPECT_TRUE(readFileText(dir.file("walk.glb")) == readFileText(alone.file("walk.glb")));
}

TEST(ExportResume, EveryOutputOfOneRunEqualsTheSameOutputRunAlone) {
    TempDir together;
    const auto outputs = [](const TempDir& dir) {
        return std::vector<std::vector<std::string>>{{"--ray", dir.file("w.ray")},
                                                     {"--bmp", dir.file("b%03d.bmp")},
                                                     {"--png", dir.file("p.png")},
                                                     {"--gltf", dir.file("walk.glb")}};
    };
    const std::vector<std::string> common = {"--frames", "10:40:10", "--size", "60x45", "--mode", "flat", "--quality",
                                             "low"};
    std::vector<std::string> all = common;
    for (const auto& output : outputs(together)) all.insert(all.end(), output.begin(), output.end());
    const ProgramRun run = runExport(all);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(listFolder(together.path()).size(), 13u);

    TempDir alone;
    for (const auto& output : outputs(alone)) {
        std::vector<std::string> args = common;
        args.insert(args.end(), output.begin(), output.end());
        const ProgramRun single = runExport(args);
        ASSERT_EQ(single.status, 0) << output[0] << ": " << single.err;
    }
    expectSameFiles(alone.path(), together.path());
}

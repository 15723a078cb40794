// Output names: frame patterns checked and filled in, the frame number or
// the pose's name put before the extension, and the planned jobs of an
// export with one pose, several poses and frames.
#include "app/BatchExporter.h"
#include "app/ExportOptions.h"
#include "app/OutputName.h"
#include "model/AnimatedJoints.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A refused pattern is recorded as a failure but does not stop the function, because gtest's
// ASSERT macros can't be used where a value is returned.
std::string frameName(const std::string& pattern, int frame) {
    FramePattern parsed;
    std::string error;
    EXPECT_TRUE(FramePattern::parse(pattern, parsed, error)) << pattern << ": " << error;
    return parsed.fileName(frame);
}

// A job's files by option, as the plan names them.
struct Job {
    // Empty when no position file was given, which stands for the initial pose. The paths below
    // are likewise empty for an option that was not asked for.
    std::string poseFile;
    bool animated;
    int frame;
    std::string rayPath, bitmapPath, pngPath, gltfPath;
};

// Every job of the export these arguments ask for.
std::vector<Job> planExportJobs(const std::vector<std::string>& args) {
    const ParsedArguments p = parseExportArguments(args);
    EXPECT_TRUE(p.ok) << p.error;
    const ExportPlan plan(p.options);
    std::vector<Job> jobs;
    // Jobs are made on demand from their index, and the index is a long long because poses times
    // frames can exceed an int. This helper stores them all, so it suits small plans only.
    for (long long i = 0; i < plan.size(); ++i) {
        const ExportJob job = plan.job(i);
        const std::vector<PlannedOutput>& outputs = plan.outputs();
        jobs.push_back({job.poseFile, job.animated, job.frame, job.path("--ray", outputs), job.path("--bmp", outputs),
                        job.path("--png", outputs), job.path("--gltf", outputs)});
    }
    return jobs;
}

}  // namespace

// Four digits are a minimum, so 12345 keeps all five. The extension starts at the last dot of the
// file name: "walk.v2.bmp" is split before ".bmp", while the dot in "dir.d/walk" and the leading
// one in ".hidden" start none. "%%" becomes a single percent sign even when there is no
// conversion.
TEST(OutputName, WithoutAConversionTheFrameGoesBeforeTheExtensionInFourDigits) {
    const struct { const char* out; int frame; const char* name; } cases[] = {
        {"walk.ray", 0, "walk_0000.ray"},
        {"walk.ray", 100, "walk_0100.ray"},
        {"walk.ray", 12345, "walk_12345.ray"},
        {"walk", 7, "walk_0007"},
        {"out/walk.v2.bmp", 3, "out/walk.v2_0003.bmp"},
        {"dir.d/walk", 3, "dir.d/walk_0003"},
        {".hidden", 3, ".hidden_0003"},
        {"100%%.ray", 2, "100%_0002.ray"},
    };
    for (const auto& c : cases) EXPECT_EQ(frameName(c.out, c.frame), c.name) << c.out;
}

// The number goes only where the conversion stands, with no second one before the extension.
// Flags, width and precision work as in printf: "%-4d" pads 5 on the right to four characters. In
// "run%%%02d%%.ray" the pieces are "%%", "%02d" and "%%", which give "%", "03" and "%".
TEST(OutputName, AConversionInTheNameIsHonouredAsGiven) {
    const struct { const char* out; int frame; const char* name; } cases[] = {
        {"frame%03d.bmp", 7, "frame007.bmp"},
        {"frame%d.bmp", 1234, "frame1234.bmp"},
        {"frame%i.bmp", 42, "frame42.bmp"},
        {"f%-4d.ray", 5, "f5   .ray"},
        {"f%.3d.ray", 5, "f005.ray"},
        {"%05d", 12, "00012"},
        {"run%%%02d%%.ray", 3, "run%03%.ray"},
        {"a%db", 0, "a0b"},
    };
    for (const auto& c : cases) EXPECT_EQ(frameName(c.out, c.frame), c.name) << c.out;
}

TEST(OutputName, PatternsWithAnythingButOneIntegerConversionAreRefused) {
    // A printf-style call with one int could not serve these: "%s" and "%n" expect pointers, "%ld"
    // a long, and "%*d" an extra argument for the width. "f%" and "f%03" end before the conversion
    // letter, and "%%%" is an escaped percent sign followed by a lone one. A width or precision of
    // 100 is refused too.
    const char* bad[] = {"f%s.ray", "f%n.ray", "f%x.ray", "f%ld.ray", "f%5$d.ray", "f%*d.ray", "f%",
                         "f%03", "f%d%d.ray", "f%d%i", "f%100d.ray", "f%.100d.ray", "%%%"};
    for (const char* pattern : bad) {
        FramePattern parsed;
        std::string error;
        EXPECT_FALSE(FramePattern::parse(pattern, parsed, error)) << pattern;
        EXPECT_FALSE(error.empty()) << pattern;
    }
}

// Both functions look for the dot only after the last slash, so "a.b/out" has no extension. A stem
// loses its folders and its last extension only, and ".pos" stays whole instead of becoming empty.
TEST(OutputName, InsertingBeforeTheExtensionAndPoseStems) {
    EXPECT_EQ(insertBeforeExtension("out.ray", "_walk"), "out_walk.ray");
    EXPECT_EQ(insertBeforeExtension("out", "_walk"), "out_walk");
    EXPECT_EQ(insertBeforeExtension("a.b/out", "_walk"), "a.b/out_walk");
    EXPECT_EQ(poseStem("poses/walk.pos"), "walk");
    EXPECT_EQ(poseStem("walk"), "walk");
    EXPECT_EQ(poseStem("a.b/walk.v1.pos"), "walk.v1");
    EXPECT_EQ(poseStem(".pos"), ".pos");
}

// With a single pose its name is not added, so the outputs keep exactly the names given.
TEST(ExportPlan, OnePoseWritesToTheNamesGiven) {
    const std::vector<Job> jobs = planExportJobs({"walk.pos", "--ray", "a.ray", "--bmp", "a.bmp"});
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].poseFile, "walk.pos");
    EXPECT_FALSE(jobs[0].animated);
    EXPECT_EQ(jobs[0].rayPath, "a.ray");
    EXPECT_EQ(jobs[0].bitmapPath, "a.bmp");
}

TEST(ExportPlan, NoPoseMeansTheInitialPose) {
    const std::vector<Job> jobs = planExportJobs({"--bmp", "a.bmp"});
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].poseFile, "");
    EXPECT_EQ(jobs[0].rayPath, "");
    EXPECT_EQ(jobs[0].bitmapPath, "a.bmp");
}

TEST(ExportPlan, SeveralPosesAddTheirNamesAndFramesTheirNumbers) {
    // The range is first:last:step with the last frame included, so 0:20:10 gives 0, 10 and 20.
    // Two poses make six jobs, with all frames of one pose before the next pose. Without a
    // conversion the pose's name comes before the number; with one the number is filled in first,
    // so "f%03d.bmp" becomes "f010.bmp" and then "f010_walk.bmp".
    const std::vector<Job> jobs = planExportJobs(
        {"p/walk.pos", "run.pos", "--ray", "out/a.ray", "--bmp", "f%03d.bmp", "--frames", "0:20:10"});
    const struct { const char* pose; int frame; const char* ray; const char* bmp; } expected[] = {
        {"p/walk.pos", 0, "out/a_walk_0000.ray", "f000_walk.bmp"},
        {"p/walk.pos", 10, "out/a_walk_0010.ray", "f010_walk.bmp"},
        {"p/walk.pos", 20, "out/a_walk_0020.ray", "f020_walk.bmp"},
        {"run.pos", 0, "out/a_run_0000.ray", "f000_run.bmp"},
        {"run.pos", 10, "out/a_run_0010.ray", "f010_run.bmp"},
        {"run.pos", 20, "out/a_run_0020.ray", "f020_run.bmp"},
    };
    ASSERT_EQ(jobs.size(), 6u);
    for (size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_EQ(jobs[i].poseFile, expected[i].pose) << i;
        EXPECT_TRUE(jobs[i].animated) << i;
        EXPECT_EQ(jobs[i].frame, expected[i].frame) << i;
        EXPECT_EQ(jobs[i].rayPath, expected[i].ray) << i;
        EXPECT_EQ(jobs[i].bitmapPath, expected[i].bmp) << i;
    }
}

TEST(ExportPlan, AnAnimationsFileIsOnePerPoseWhateverTheFrame) {
    // The options are not in the order ray, PNG, glTF, so the order of outputs checked at the end
    // can't come from the command line.
    const std::vector<std::string> args = {"p/walk.pos", "run.pos", "--gltf", "g.glb", "--png", "f%02d.png",
                                           "--frames", "0:2", "--ray", "w.ray"};
    const std::vector<Job> jobs = planExportJobs(args);
    ASSERT_EQ(jobs.size(), 6u);
    // Jobs 0 to 2 are the first pose's frames and share one path; the frame number never enters
    // it.
    for (size_t i = 0; i < jobs.size(); ++i) EXPECT_EQ(jobs[i].gltfPath, i < 3 ? "g_walk.glb" : "g_run.glb") << i;
    EXPECT_EQ(jobs[4].pngPath, "f01_run.png");
    EXPECT_EQ(jobs[4].rayPath, "w_run_0001.ray");
    const ExportPlan plan(parseExportArguments(args).options);
    // Each frame has a ray file and a PNG, so three frames give 6 files. The glTF file makes 7 for
    // a pose and 14 for both.
    EXPECT_EQ(plan.filesPerFrame(), 2);
    EXPECT_EQ(plan.filesPerAnimation(), 1);
    EXPECT_EQ(plan.filesPerPose(), 7);
    EXPECT_EQ(plan.files(), 14);
    // The outputs in the table's order: ray, PNG, glTF.
    ASSERT_EQ(plan.outputs().size(), 3u);
    EXPECT_STREQ(plan.outputs()[0].format->option, "--ray");
    EXPECT_STREQ(plan.outputs()[1].format->option, "--png");
    EXPECT_STREQ(plan.outputs()[2].format->option, "--gltf");
}

// If the pose's name were put in before the number was formatted, its "%d" would count as a second
// conversion.
TEST(ExportPlan, APoseNameWithPercentSignsStaysLiteralInAFramePattern) {
    const std::vector<Job> jobs =
        planExportJobs({"50%d.pos", "b.pos", "--ray", "f%02d.ray", "--frames", "3:3"});
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].rayPath, "f03_50%d.ray");
    EXPECT_EQ(jobs[1].rayPath, "f03_b.ray");
    // Without frames nothing is formatted at all.
    const std::vector<Job> plain = planExportJobs({"50%d.pos", "b.pos", "--ray", "f%02d.ray"});
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].rayPath, "f%02d_50%d.ray");
}

// Inserting the name into the raw pattern would split it at that dot and give "f%_a.3d". Filling
// in 7 first leaves "f007", which has no dot, so the name goes at the end.
TEST(ExportPlan, APoseNameGoesAfterTheFilledInConversionNeverInsideIt) {
    // The dot of "%.3d" is no extension.
    const std::vector<Job> jobs = planExportJobs({"a.pos", "b.pos", "--bmp", "f%.3d", "--frames", "7:7"});
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].bitmapPath, "f007_a");
    EXPECT_EQ(jobs[1].bitmapPath, "f007_b");
}

TEST(ExportPlan, AHugeFrameRangeIsPlannedWithoutListingItsJobs) {
    const ParsedArguments p = parseExportArguments({"a.pos", "b.pos", "--ray", "w.ray", "--frames", "0:2147483647"});
    ASSERT_TRUE(p.ok) << p.error;
    const ExportPlan plan(p.options);
    // Frames 0 to 2147483647 are 2147483648 in number, one more than a 32-bit int holds, so the
    // count needs 64 bits.
    EXPECT_EQ(plan.size(), 2 * 2147483648LL);
    EXPECT_EQ(plan.filesPerFrame(), 1);
    EXPECT_EQ(plan.files(), 2 * 2147483648LL);
    // The index divided by the frames per pose gives the pose, and the remainder gives the frame.
    // The last index, 4294967295, gives pose 1 and frame 2147483647, while 2147483648 gives pose 1
    // and frame 0.
    const ExportJob last = plan.job(plan.size() - 1);
    EXPECT_EQ(last.poseFile, "b.pos");
    EXPECT_EQ(last.frame, 2147483647);
    EXPECT_EQ(last.path("--ray", plan.outputs()), "w_b_2147483647.ray");
    const ExportJob middle = plan.job(2147483648LL);
    EXPECT_EQ(middle.poseFile, "b.pos");
    EXPECT_EQ(middle.frame, 0);
}

TEST(ExportPlan, FrameZeroIsShownAsAWholeCycleLaterBecauseAnimateZeroMeansNoAnimation) {
    // Periods 60, 400, 200 and 40 frames all divide 1200.
    EXPECT_EQ(animateValueForFrame(0), 1200);
    // Other frames pass through unchanged, so frame 1200 gets the same value as frame 0.
    EXPECT_EQ(animateValueForFrame(1), 1);
    EXPECT_EQ(animateValueForFrame(399), 399);
    EXPECT_EQ(animateValueForFrame(1200), 1200);
}

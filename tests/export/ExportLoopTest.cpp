// The exporter's one frame loop, in this process: each frame is made once
// and handed once to every output (pictures drawn once for the BMP and the
// PNG together), frames whose files are all there are not made at all, a
// format with options of its own fits the table (its options parsed,
// checked and shown in the usage, its writer given every frame), and the
// registry of temporary files that a stop signal's handler empties, and the
// block under which worker threads leave the stop signals to their starter.
#include "app/BatchExporter.h"
#include "app/ExportOptions.h"
#include "app/OutputFormat.h"
#include "image/AtomicFile.h"
#include "model/Scene.h"
#include "support/TempDir.h"
#include "view/ArmatonView.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <csignal>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

bool contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// Counts what the loop does: frames made, and frames handed to each format.
struct FrameCounter : ExportObserver {
    std::vector<int> made;                                // frame numbers, in order
    std::map<std::string, std::vector<int>> handed;       // by option
    void frameMade(const ExportFrame& frame) override { made.push_back(frame.number); }
    void frameHanded(const OutputFormat& format, const ExportFrame& frame) override {
        handed[format.option].push_back(frame.number);
    }
};

// Counts the pieces OpenGL is given: whole draws of the scene.
struct PieceCounter : SceneSink {
    int pieces = 0;
    void piece(const ScenePiece&) override { ++pieces; }
};

int piecesPerDraw() {
    PieceCounter counter;
    drawBearFishScene(Pose::initial(), AnimationState{}, Matrix4(), SceneSinks{&counter});
    return counter.pieces;
}

// Runs an export in this process, as armaton-export does after its checks.
struct InProcessExport {
    std::ostringstream messages;
    FrameCounter frames;
    PieceCounter glPieces;
    int status = -1;

    explicit InProcessExport(const std::vector<std::string>& args,
                             const std::vector<OutputFormat>& formats = outputFormats()) {
        const ParsedArguments parsed = parseExportArguments(args, formats);
        EXPECT_TRUE(parsed.ok) << parsed.error;
        BatchExporter exporter(messages);
        exporter.setObserver(&frames);
        EXPECT_TRUE(exporter.checkOutputs(parsed.options)) << messages.str();
        EXPECT_TRUE(exporter.prepare(parsed.options)) << messages.str();
        if (exporter.getView()) attachSceneSink(exporter.getView()->sinks, &glPieces);
        status = exporter.run(parsed.options, false);
    }
};

}  // namespace

TEST(ExportLoop, EveryFrameIsMadeOnceAndHandedOnceToEveryOutput) {
    TempDir dir;
    const InProcessExport run({"--frames", "3:11:2", "--ray", dir.file("f.ray"), "--png", dir.file("f.png"), "--bmp",
                               dir.file("f.bmp"), "--gltf", dir.file("f.glb"), "--size", "48x36", "--quality", "poor"});
    EXPECT_EQ(run.status, 0) << run.messages.str();
    const std::vector<int> frames = {3, 5, 7, 9, 11};
    EXPECT_EQ(run.frames.made, frames);
    for (const char* option : {"--ray", "--bmp", "--png", "--gltf"})
        EXPECT_EQ(run.frames.handed.at(option), frames) << option;
    // The BMP and the PNG share one picture of each frame: OpenGL drew the
    // scene once per frame (and once before, the Normal first frame).
    EXPECT_EQ(run.glPieces.pieces, piecesPerDraw() * static_cast<int>(frames.size()));
    EXPECT_EQ(listFolder(dir.path()).size(), 3 * frames.size() + 1);
    EXPECT_TRUE(contains(run.messages.str(), "armaton-export: wrote 16 files in ")) << run.messages.str();
}

TEST(ExportLoop, AFrameWhoseFilesAreAllThereIsNotMade) {
    TempDir dir;
    const std::vector<std::string> args = {"--frames", "0:5", "--ray", dir.file("f.ray"), "--png", dir.file("f.png"),
                                           "--size", "32x24", "--skip-existing"};
    const InProcessExport first(args);
    ASSERT_EQ(first.status, 0) << first.messages.str();
    // Frame 2 loses its picture, frame 4 both files: only they are made again,
    // and frame 2 writes only its picture.
    ASSERT_EQ(std::remove(dir.file("f_0002.png").c_str()), 0);
    ASSERT_EQ(std::remove(dir.file("f_0004.png").c_str()), 0);
    ASSERT_EQ(std::remove(dir.file("f_0004.ray").c_str()), 0);
    const InProcessExport resumed(args);
    EXPECT_EQ(resumed.status, 0) << resumed.messages.str();
    EXPECT_EQ(resumed.frames.made, (std::vector<int>{2, 4}));
    EXPECT_EQ(resumed.frames.handed.at("--png"), (std::vector<int>{2, 4}));
    EXPECT_EQ(resumed.frames.handed.at("--ray"), (std::vector<int>{4}));
    EXPECT_EQ(resumed.glPieces.pieces, 2 * piecesPerDraw());
    EXPECT_TRUE(contains(resumed.messages.str(), "armaton-export: wrote 3 files in ")) << resumed.messages.str();
    EXPECT_TRUE(contains(resumed.messages.str(), ", 9 skipped (already there)\n")) << resumed.messages.str();
}

namespace {

// A format with options of its own, as the renderer's "--render OUT
// --samples N --threads T" is: a made-up "--sketch OUT --strokes N --pens T",
// whose writer keeps what it was given.
struct SketchLog {
    std::string options;                            // "--strokes" and "--pens" as the writer read them
    std::vector<std::pair<std::string, int>> adds;  // (file, frame) for each frame added
    std::vector<std::string> finished;
};
SketchLog sketchLog;

bool positiveNumber(const std::string& value, std::string& why) {
    const bool ok = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos && value != "0" &&
                    value.size() < 6;
    if (!ok) why = "expected a whole number from 1 to 99999";
    return ok;
}

class SketchWriter : public OutputWriter {
public:
    explicit SketchWriter(const ExportOptions& options) {
        const auto samples = options.formatOptions.find("--strokes");
        const auto threads = options.formatOptions.find("--pens");
        sketchLog.options = (samples == options.formatOptions.end() ? "-" : samples->second) + " " +
                            (threads == options.formatOptions.end() ? "-" : threads->second);
    }
    CommandResult begin(const std::string& path) override {
        file = path;
        return CommandResult();
    }
    void add(const ExportFrame& frame) override { sketchLog.adds.emplace_back(file, frame.number); }
    CommandResult finish() override {
        sketchLog.finished.push_back(file);
        return CommandResult();
    }
    void discard() override {}

private:
    std::string file;
};

std::vector<OutputFormat> tableWithSketches() {
    std::vector<OutputFormat> formats = outputFormats();
    formats.push_back({"--sketch", "sketch", OutputExtent::FilePerFrame, false,
                       "write the scene as a sketch",
                       {{"--strokes", "N", "strokes per pixel (default 16)", positiveNumber},
                        {"--pens", "T", "pens to draw with (default: one\nper core)", positiveNumber}},
                       [](const WriterContext& context) -> std::unique_ptr<OutputWriter> {
                           return std::make_unique<SketchWriter>(context.options);
                       },
                       nullptr, {}});
    return formats;
}

}  // namespace

TEST(ExportLoop, AFormatWithOptionsOfItsOwnIsOneMoreRow) {
    const std::vector<OutputFormat> formats = tableWithSketches();
    const ParsedArguments p = parseExportArguments({"--sketch", "r.ppm", "--pens=4", "--strokes", "64"}, formats);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.output("--sketch"), "r.ppm");
    EXPECT_EQ(p.options.formatOptions, (std::map<std::string, std::string>{{"--strokes", "64"}, {"--pens", "4"}}));

    const struct { std::vector<std::string> args; std::string error; } mistakes[] = {
        {{"--sketch", "r.ppm", "--strokes", "0"}, "bad value '0' for --strokes: expected a whole number from 1 to 99999"},
        {{"--sketch", "r.ppm", "--strokes", "4", "--strokes", "8"}, "option '--strokes' given twice ('4' and '8')"},
        {{"--ray", "a.ray", "--pens", "2"}, "option '--pens' is for --sketch, which is not given"},
        {{"--sketch", "r.ppm", "--sketch", "s.ppm"}, "option '--sketch' given twice ('r.ppm' and 's.ppm')"},
        {{"--sketch", "a.x", "--ray", "a.x"}, "--ray and --sketch name the same file 'a.x'"},
        {{"a.pos"}, "nothing to write: give --ray OUT, --bmp OUT, --png OUT, --gltf OUT, --render OUT and/or --sketch OUT"},
    };
    for (const auto& m : mistakes) {
        const ParsedArguments bad = parseExportArguments(m.args, formats);
        EXPECT_FALSE(bad.ok) << m.error;
        EXPECT_EQ(bad.error, m.error);
    }
    // Without the row, its options are unknown.
    EXPECT_EQ(parseExportArguments({"--ray", "a.ray", "--strokes", "4"}).error, "unknown option '--strokes'");

    const std::string usage = exportUsage(formats);
    EXPECT_TRUE(contains(usage, "[--sketch OUT [--strokes N] [--pens T]]")) << usage;
    EXPECT_TRUE(contains(usage, "  --sketch OUT       write the scene as a sketch\n"
                                "    --strokes N      strokes per pixel (default 16)\n"
                                "    --pens T         pens to draw with (default: one\n"
                                "                     per core)\n"))
        << usage;
    EXPECT_EQ(exportUsage(), exportUsage(outputFormats()));
    EXPECT_FALSE(contains(exportUsage(), "--sketch"));
}

TEST(ExportLoop, AFormatOfItsOwnGetsEveryFrameOfEveryPoseWithTheOtherOutputs) {
    TempDir dir;
    ASSERT_TRUE(writeFileText(dir.file("a.pos"), "0.2 3.1415927 -20 0 0 0 0\n"));
    ASSERT_TRUE(writeFileText(dir.file("b.pos"), "0.2 3.1415927 -20 0 0 0 0\n6 25\n"));
    sketchLog = SketchLog();
    const InProcessExport run({dir.file("a.pos"), dir.file("b.pos"), "--frames", "0:2", "--sketch",
                               dir.file("r%02d.ppm"), "--strokes", "8", "--ray", dir.file("w.ray")},
                              tableWithSketches());
    EXPECT_EQ(run.status, 0) << run.messages.str();
    EXPECT_EQ(sketchLog.options, "8 -");
    const std::vector<std::pair<std::string, int>> adds = {
        {dir.file("r00_a.ppm"), 0}, {dir.file("r01_a.ppm"), 1}, {dir.file("r02_a.ppm"), 2},
        {dir.file("r00_b.ppm"), 0}, {dir.file("r01_b.ppm"), 1}, {dir.file("r02_b.ppm"), 2}};
    EXPECT_EQ(sketchLog.adds, adds);
    EXPECT_EQ(sketchLog.finished.size(), 6u);
    EXPECT_EQ(run.frames.made, (std::vector<int>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(run.frames.handed.at("--ray"), run.frames.made);
    EXPECT_TRUE(contains(run.messages.str(), "armaton-export: wrote 12 files in ")) << run.messages.str();
}

TEST(ExportLoop, TheRegistryOfTemporaryFilesEmptiedAsAStopSignalDoes) {
    TempDir dir;
    ASSERT_TRUE(writeFileText(dir.file("old.ray"), "old\n"));
    AtomicFile replacing, creating;
    ASSERT_TRUE(replacing.open(dir.file("old.ray").c_str()));
    ASSERT_TRUE(creating.open(dir.file("new.glb").c_str()));
    std::fputs("half written", replacing.stream());
    std::fflush(replacing.stream());
    ASSERT_EQ(listFolder(dir.path()).size(), 3u);  // old.ray and the two hidden files
    AtomicFile::removeTemporaryFiles();
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"old.ray"});
    EXPECT_EQ(readFileText(dir.file("old.ray")), "old\n");
    // The files are gone: nothing can be put in place.
    EXPECT_FALSE(replacing.commit());
    EXPECT_FALSE(creating.commit());
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"old.ray"});
    // Committed and discarded files leave the registry: emptying it again
    // touches no file of theirs, and new saves still work.
    AtomicFile later;
    ASSERT_TRUE(later.open(dir.file("new.glb").c_str()));
    std::fputs("whole", later.stream());
    ASSERT_TRUE(later.commit());
    AtomicFile::removeTemporaryFiles();
    EXPECT_EQ(readFileText(dir.file("new.glb")), "whole");
}

TEST(ExportLoop, TheRegistryHoldsAsManyOpenFilesAsItSaysAndRefusesOneMore) {
    TempDir dir;
    std::vector<std::unique_ptr<AtomicFile>> files;
    for (int i = 0; i < AtomicFile::MaxTemporaryFiles; ++i) {
        files.push_back(std::make_unique<AtomicFile>());
        ASSERT_TRUE(files.back()->open(dir.file("f" + std::to_string(i)).c_str())) << i;
    }
    AtomicFile oneMore;
    errno = 0;
    EXPECT_FALSE(oneMore.open(dir.file("more").c_str()));
    EXPECT_EQ(errno, EMFILE);
    EXPECT_EQ(listFolder(dir.path()).size(), static_cast<size_t>(AtomicFile::MaxTemporaryFiles));  // none left of it
    files.pop_back();  // discarded: its place is free again
    EXPECT_TRUE(oneMore.open(dir.file("more").c_str()));
}

TEST(ExportLoop, WorkerThreadsStartedUnderAStopSignalBlockLeaveTheStopSignalsToTheirStarter) {
    auto blocked = [](int signal) {
        sigset_t mask;
        pthread_sigmask(SIG_SETMASK, nullptr, &mask);
        return sigismember(&mask, signal) == 1;
    };
    ASSERT_FALSE(blocked(SIGTERM));
    bool workerBlocks[3] = {false, false, false};
    {
        StopSignalBlock block;
        EXPECT_TRUE(blocked(SIGINT));
        std::thread worker([&] {
            workerBlocks[0] = blocked(SIGINT);
            workerBlocks[1] = blocked(SIGTERM);
            workerBlocks[2] = blocked(SIGHUP);
        });
        worker.join();
    }
    EXPECT_TRUE(workerBlocks[0] && workerBlocks[1] && workerBlocks[2]);
    EXPECT_FALSE(blocked(SIGINT));
    EXPECT_FALSE(blocked(SIGTERM));
    EXPECT_FALSE(blocked(SIGHUP));
}

// The farm's commands without a cluster: what submit writes (and refuses),
// the status read from a farm's folder made by hand (task lists, logs,
// frames there, cut short or missing) with Slurm's queue given, its words,
// and the video refused while frames are missing. The same commands against
// a real Slurm are in test_farm_slurm.py.
#include "FarmTestSupport.h"

#include "app/AnimationFile.h"
#include "app/FarmCommands.h"
#include "app/FarmReport.h"
#include "model/Controls.h"
#include "image/Png.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>  // for: strerror()
#include <sys/mount.h>
#include <unistd.h>

namespace {

// A whole PNG file, as a finished frame is.
std::string framePicture() {
    // One pixel will do although the farms below ask for 16x12: a frame counts as done when its
    // file is a whole picture, and its size plays no part in these checks.
    const unsigned char pixel[3] = {10, 20, 30};
    std::vector<unsigned char> bytes;
    encodePNG(1, 1, pixel, bytes);
    // The string is built from the range of bytes, so zero bytes inside the PNG are kept and do
    // not end it.
    return std::string(bytes.begin(), bytes.end());
}

// The temporary folder is the working folder, so relative names such as out/f%02d.png end up
// inside it. With submit off, a good request ends as ScriptOnly and needs no cluster.
SubmitRequest request(const TempDir& dir, std::vector<std::string> exportArguments) {
    SubmitRequest r;
    r.exportArguments = std::move(exportArguments);
    r.workingFolder = dir.path();
    // This path is just written into the record and the script; the test that really runs a task
    // replaces it with the built program.
    r.exporter = "/usr/bin/armaton-export";
    r.chunk = 4;
    r.submit = false;
    return r;
}

// A queue that says what the test says.
QueueReader queueOf(QueueState state) {
    // The ids asked about are ignored, and the lambda holds its own copy of the state, so a test
    // may change or drop its variable afterwards.
    return [state](const std::vector<std::string>&) { return state; };
}

// The name must match the out/f%02d.png that the fixture and the video test give the exporter:
// frame 2 is out/f02.png. If the two patterns drifted apart, the frames written here would count
// as missing.
std::string frame(const TempDir& dir, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "out/f%02d.png", number);
    return dir.file(name);
}

// A farm of frames 0-11 in tasks of 4, as if submitted twice: job 100 with
// tasks 0:3, 4:7 and 8:11, then job 101 with 6:7. Task 100_0 done, but
// frame 2 cut short since; 100_1 cancelled after frames 4 and 5; 100_2 has
// no log; 101_0 has started.
class MadeFarm : public ::testing::Test {
protected:
    // The submit comes first because it makes the out and logs folders that the files below go
    // into. It also gives a real record, to which the two submissions are then added by hand. If
    // an ASSERT fails here, gtest does not run the test's body.
    void SetUp() override {
        const SubmitOutcome written = submitAnimation(
            request(dir, {"--frames", "0:11", "--render", "out/f%02d.png", "--size", "16x12", "--skip-existing"}));
        ASSERT_EQ(written.status, SubmitOutcome::Status::ScriptOnly) << written.problem;
        farm = written.farmFolder;
        FarmJob job = written.job;
        // A task is known by its job's id and its line in that job's list, counted from 0: 100_1
        // is the second line of armaton-farm-1.tasks, frames 4 to 7.
        job.submissions = {{"100", "armaton-farm-1.tasks"}, {"101", "armaton-farm-2.tasks"}};
        ASSERT_TRUE(writeFileText(farm + "/armaton-farm.job", farmJobText(job)));
        ASSERT_TRUE(writeFileText(farm + "/armaton-farm-1.tasks", "0:3:1\n4:7:1\n8:11:1\n"));
        // Frames 6 and 7 now stand in both lists, as after a resubmit of what 100_1 left, so the
        // status has to count them once and see that a later task covers them.
        ASSERT_TRUE(writeFileText(farm + "/armaton-farm-2.tasks", "6:7:1\n"));
        for (int f : {0, 1, 3, 4, 5}) ASSERT_TRUE(writeFileText(frame(dir, f), framePicture()));
        // Twenty bytes hold PNG's 8-byte signature and the start of the header chunk. The file
        // exists and begins as a picture, so looking at its presence or its first bytes alone
        // would not find it incomplete.
        ASSERT_TRUE(writeFileText(frame(dir, 2), framePicture().substr(0, 20)));
        // The last line, with its exit status, is what marks a task as ended; status 0 makes it
        // done.
        ASSERT_TRUE(writeFileText(farm + "/logs/100_0.log",
                                  "armaton-farm: task 0 of job 100 on node1: frames 0:3:1\n"
                                  "armaton-export: wrote 4 files in 1.0 s\n"
                                  "armaton-farm: task 0 of job 100 ended with exit status 0\n"));
        // Exit status 143 is 128 + 15, the shell's number for an end by SIGTERM. The cancel line
        // says job 102 because a task of an array can have a Slurm job id of its own, so it is the
        // log's name, 100_1, that ties it to the task.
        ASSERT_TRUE(writeFileText(farm + "/logs/100_1.log",
                                  "armaton-farm: task 1 of job 100 on node2: frames 4:7:1\n"
                                  "slurmstepd-node2: error: *** JOB 102 ON node2 CANCELLED AT 2027-01-03T10:00:00 ***\n"
                                  "armaton-export: stopped by SIGTERM; unfinished files removed, finished ones kept\n"
                                  "armaton-farm: task 1 of job 100 ended with exit status 143\n"));
        // This log has a start but no end line, so the log alone cannot tell a running task from a
        // killed one; the queue given by the test decides.
        ASSERT_TRUE(writeFileText(farm + "/logs/101_0.log", "armaton-farm: task 0 of job 101 on node3: frames 6:7:1\n"));
    }

    // gtest builds the fixture anew for each test, so a test may write frames or change the farm
    // without touching the others.
    TempDir dir;
    std::string farm;
};

}  // namespace

TEST(FarmSubmit, WritesTheRecordAndTheScriptIntoTheFramesFolderAndLeavesOutTheFarmsOwnOptions) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("walk").c_str(), 0777), 0);
    // --frames and --skip-existing are the farm's own. The first becomes the record's frames line
    // and the script adds the second itself, so neither appears among the argument lines below.
    SubmitRequest r = request(dir, {"--frames=0:47", "--render", "walk/frame-%04d.png", "--skip-existing", "--size",
                                    "64x48", "--threads", "2"});
    r.resources.cpusPerTask = 8;
    const SubmitOutcome o = submitAnimation(r);
    ASSERT_EQ(o.status, SubmitOutcome::Status::ScriptOnly) << o.problem;
    // The request names no farm folder, so the folder of the frames, taken from --render, becomes
    // the farm's.
    EXPECT_EQ(o.farmFolder, dir.file("walk"));
    // Frames 0 to 47 are 48, and 48 / 4 makes 12 tasks.
    EXPECT_EQ(o.tasks.size(), 12u);
    // No task list is among the files, since a list belongs to a submission and nothing was
    // submitted.
    EXPECT_EQ(listFolder(dir.file("walk")),
              (std::vector<std::string>{"armaton-farm.job", "armaton-farm.sbatch", "logs"}));
    // The record is compared whole. It has no submitted line, which is why the same request is
    // accepted again further down.
    EXPECT_EQ(readFileText(dir.file("walk/armaton-farm.job")),
              "Armaton farm 1\n"
              "# An animation rendered by Armaton as Slurm job arrays, written by armaton-farm\n"
              "# submit and read by armaton-farm status, resubmit and video. The exporter's\n"
              "# arguments, one a line, are run from the folder below with each task's frames.\n"
              "folder " + dir.path() + "\n"
              "exporter /usr/bin/armaton-export\n"
              "frames 0:47:1\n"
              "chunk 4\n"
              "concurrency 0\n"
              "argument --render\n"
              "argument walk/frame-%04d.png\n"
              "argument --size\n"
              "argument 64x48\n"
              "argument --threads\n"
              "argument 2\n");
    // The script asks for 8 CPUs while the user's --threads says 2, so the two values can be told
    // apart in the text.
    const std::string script = readFileText(dir.file("walk/armaton-farm.sbatch"));
    EXPECT_NE(script.find("#SBATCH --cpus-per-task=8\n"), std::string::npos);
    // The user's own --threads stands; the farm adds none.
    EXPECT_NE(script.find("--skip-existing \\\n    --render walk/frame-%04d.png --size 64x48 --threads 2\n"),
              std::string::npos)
        << script;
    EXPECT_EQ(reportSubmit(o).out, "armaton-farm: wrote the job script " + dir.file("walk/armaton-farm.sbatch") +
                                       " (nothing submitted); adapt it, then submit the frames with: "
                                       "armaton-farm resubmit " + dir.file("walk") + "\n");

    // Submitted again into the same folder: the record is replaced while
    // nothing was submitted, refused once a job was.
    EXPECT_EQ(submitAnimation(r).status, SubmitOutcome::Status::ScriptOnly);
    FarmJob job;
    std::string problem;
    ASSERT_TRUE(loadFarmJob(dir.file("walk"), job, problem)) << problem;
    // The submission is added by hand, in place of a real job. This one line in the record is what
    // turns the folder from replaceable into taken.
    job.submissions = {{"77", "armaton-farm-1.tasks"}};
    ASSERT_TRUE(writeFileText(dir.file("walk/armaton-farm.job"), farmJobText(job)));
    const SubmitOutcome taken = submitAnimation(r);
    EXPECT_EQ(taken.status, SubmitOutcome::Status::FolderTaken);
    EXPECT_EQ(reportSubmit(taken).err,
              "armaton-farm: '" + dir.file("walk") + "' holds a farm already (job 77): see armaton-farm status " +
                  dir.file("walk") + ", render what is missing with armaton-farm resubmit " + dir.file("walk") +
                  ", or give another --output\n");
    EXPECT_EQ(reportSubmit(taken).exitStatus, FarmExitFailed);
    // The refusal must leave the record byte for byte as it was: writing it anew would drop the
    // submitted line and with it the tie to job 77.
    EXPECT_EQ(readFileText(dir.file("walk/armaton-farm.job")), farmJobText(job));
}

TEST(FarmSubmit, AKeyedAnimationPassesThroughAndItsKeysGiveTheFramesWithoutFramesGiven) {
    TempDir dir;
    KeyedAnimation walk;
    // The two keys differ in one control, so the frames between them show different pictures,
    // which the last comparison of the frames relies on.
    Pose raised = Pose::initial();
    raised.controls[NeckFrontAngle] = 30;
    walk.setKey(5, Pose::initial());
    walk.setKey(9, raised);
    // The file is saved under the working folder, where both the submit and the task look for the
    // relative name walk.anim.
    ASSERT_TRUE(saveAnimationFile(walk, dir.file("walk.anim")).done());
    SubmitRequest r = request(dir, {"--animation", "walk.anim", "--render", "out/f%02d.png", "--size", "16x12",
                                    "--samples", "1"});
    // The script is really run below, so it needs the program that was built and not a mere path.
    r.exporter = ARMATON_EXPORT_PROGRAM;
    const SubmitOutcome o = submitAnimation(r);
    ASSERT_EQ(o.status, SubmitOutcome::Status::ScriptOnly) << o.problem;
    // The range goes from the first key to the last, 5 to 9, in steps of 1.
    EXPECT_EQ(frameRangeText(o.job.frames), "5:9:1");
    // --animation stays among the arguments although it has already given the frames, because each
    // task still needs the poses from the file.
    EXPECT_EQ(o.job.arguments[0], "--animation");
    EXPECT_EQ(o.job.arguments[1], "walk.anim");  // as given: the tasks read it from the same folder

    // One task of frames 6-8, run by bash as Slurm runs it, renders what the
    // exporter renders alone.
    ASSERT_TRUE(writeFileText(dir.file("out/list.tasks"), "6:8:1\n"));
    const ScriptRun task = runJobScript(dir.file("out/armaton-farm.sbatch"), dir.file("out/list.tasks"), dir.path(),
                                        "5", 0);
    ASSERT_EQ(task.status, 0) << task.log;
    ASSERT_EQ(mkdir(dir.file("alone").c_str(), 0777), 0);
    // env -C starts the program in the temporary folder, so the relative names mean the same as in
    // the task. The size and samples repeat the farm's too; with others the pictures could not
    // match byte for byte.
    const ProgramOutcome alone = runProgram({"env", "-C", dir.path(), ARMATON_EXPORT_PROGRAM, "--frames", "6:8",
                                             "--animation", "walk.anim", "--render", "alone/f%02d.png", "--size",
                                             "16x12", "--samples", "1"});
    ASSERT_TRUE(alone.succeeded()) << alone.err;
    // The files are compared inside EXPECT_TRUE, so a difference prints the frame's name and not
    // two binary files.
    for (const char* name : {"f06.png", "f07.png", "f08.png"})
        EXPECT_TRUE(readFileText(dir.file("out/") + name) == readFileText(dir.file("alone/") + name)) << name;
    // Frame 5 belongs to the farm but not to the list, so its absence shows that the task took its
    // frames from the list and not from the farm's whole range.
    EXPECT_FALSE(fileExists(dir.file("out/f05.png")));
    // Without this check the comparison above would also hold if both runs drew the same still
    // pose for every frame.
    EXPECT_NE(readFileText(dir.file("out/f06.png")), readFileText(dir.file("out/f08.png")));  // it moves

    // An animation that cannot be read is found at submit, before any task would start, and the
    // name is shown resolved against the working folder.
    const SubmitOutcome missing = submitAnimation(request(dir, {"--animation", "nowhere.anim", "--render", "f%d.png"}));
    EXPECT_EQ(missing.status, SubmitOutcome::Status::BadArguments);
    // rfind with position 0 tries the start of the text alone, so this asks for a beginning; the
    // reason after the file's name is left open.
    EXPECT_EQ(missing.problem.rfind("the exporter's arguments: " + dir.file("nowhere.anim"), 0), 0u) << missing.problem;
}

// All the refusals share one temporary folder, which must still be empty at the end.
TEST(FarmSubmit, ArgumentsThatTasksCannotShareAreRefusedAndNothingIsWritten) {
    TempDir dir;
    // The line end is refused both as a line feed inside a name and as a carriage return at its
    // end.
    const struct {
        std::vector<std::string> args;
        std::string problem;
    } cases[] = {
        {{"--render", "a.png"},
         "the exporter's arguments need --frames FIRST:LAST[:STEP] or --animation FILE: the frames to share among the "
         "tasks"},
        {{"--frames", "0:9", "--gltf", "walk.glb", "--render", "f%d.png"},
         "--gltf writes one file for the whole animation, which tasks cannot share: write it with armaton-export "
         "alone"},
        {{"--frames", "0:9", "--colour", "red"}, "the exporter's arguments: unknown option '--colour'"},
        {{"--frames", "0:9", "--render", "a\nb%d.png"},
         "an exporter's argument holds a line end, which the job script cannot pass on"},
        {{"--frames", "0:9", "--render", "b%d.png\r"},
         "an exporter's argument holds a line end, which the job script cannot pass on"},
        {{"--help"}, "the exporter's arguments ask for its --help or --version, not for frames"},
    };
    for (const auto& c : cases) {
        const SubmitOutcome o = submitAnimation(request(dir, c.args));
        EXPECT_EQ(o.status, SubmitOutcome::Status::BadArguments) << c.problem;
        EXPECT_EQ(o.problem, c.problem);
        EXPECT_EQ(reportSubmit(o).err, "armaton-farm: " + c.problem + "\n");
        // Bad arguments end with the usage status, unlike a folder already taken, which ends with
        // FarmExitFailed, so a calling script can tell the two apart.
        EXPECT_EQ(reportSubmit(o).exitStatus, FarmExitUsage);
    }
    // The arguments here are good and the folder's name alone is at fault. The relative name is
    // resolved first, as the full path in the message shows.
    SubmitRequest spaced = request(dir, {"--frames", "0:9", "--render", "f%d.png"});
    spaced.farmFolder = "my frames";
    EXPECT_EQ(submitAnimation(spaced).problem,
              "the folder '" + dir.file("my frames") + "' holds a space, a quote or a '%', which an #SBATCH line cannot "
              "pass on");
    // This covers every request above, including the folder my frames: the checks come before
    // anything is made on disk.
    EXPECT_TRUE(listFolder(dir.path()).empty());
}

TEST(FarmSubmit, AFarmFolderThatCannotBeWrittenIsSaidAndLeftAsItWas) {
    TempDir dir;
    // A plain file where a folder is needed fails for every user, root included, whereas
    // permission bits would not stop root.
    ASSERT_TRUE(writeFileText(dir.file("plain"), "a file\n"));
    SubmitRequest r = request(dir, {"--frames", "0:9", "--render", "f%d.png"});
    r.farmFolder = "plain/farm";
    const SubmitOutcome o = submitAnimation(r);
    EXPECT_EQ(o.status, SubmitOutcome::Status::NotWritten);
    EXPECT_EQ(reportSubmit(o).err,
              "armaton-farm: couldn't write '" + dir.file("plain/farm") + "': Not a directory (nothing submitted)\n");
    // The skip leaves the test here, after the checks above have already run. Root passes over
    // permission bits, so a read-only mount is what makes writing fail for it.
    if (geteuid() != 0) GTEST_SKIP() << "a read-only mount needs root";
    ASSERT_EQ(mkdir(dir.file("ro").c_str(), 0777), 0);
    ASSERT_EQ(mount("tmpfs", dir.file("ro").c_str(), "tmpfs", MS_RDONLY, "size=64k"), 0) << std::strerror(errno);
    r.farmFolder = "ro";
    const SubmitOutcome readOnly = submitAnimation(r);
    // The unmount comes straight after the submit and before the checks: a mounted folder cannot
    // be removed with the temporary one, and an ASSERT placed in between could return with the
    // mount still there.
    umount(dir.file("ro").c_str());
    EXPECT_EQ(readOnly.status, SubmitOutcome::Status::NotWritten);
    // ro itself exists, so the first thing that fails is making logs in it, and that path is the
    // one reported.
    EXPECT_EQ(readOnly.path, dir.file("ro/logs"));
    EXPECT_EQ(readOnly.error, EROFS);
}

TEST_F(MadeFarm, StatusTellsTheFramesDoneAndWhatEachTaskLeftFromTheLogsAndTheQueue) {
    QueueState queue;
    // known says that the queue was read, which gives an absent id its meaning: gone. Without it,
    // absence tells nothing, as the next test shows.
    queue.known = true;
    queue.waiting = {"100_2"};
    queue.running = {"101_0"};
    const FarmStatus status = readFarmStatus(farm, queueOf(queue));
    ASSERT_TRUE(status.read) << status.problem;
    EXPECT_EQ(status.frames, 12);
    // Frame 2 is missing although its file exists, because the file is cut short.
    EXPECT_EQ(status.missing, (std::vector<int>{2, 6, 7, 8, 9, 10, 11}));
    // 101_0 runs with 6 and 7, and 100_2 waits with 8 to 11. Of the 7 missing frames these 6 are
    // in hand, which leaves frame 2 to redo.
    EXPECT_EQ(status.inHand, (std::vector<int>{6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(status.toRedo, std::vector<int>{2});
    ASSERT_EQ(status.tasks.size(), 4u);
    // The states follow the order of the submissions: three tasks of job 100, then 101_0. The
    // first is Done although frame 2 is broken, since its state comes from its log while the
    // frames are judged by their files.
    const TaskState states[] = {TaskState::Done, TaskState::Stopped, TaskState::Waiting, TaskState::Running};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(status.tasks[i].state, states[i]) << i;
    EXPECT_TRUE(status.anyAlive());

    // The second argument is the folder as the user names it. It appears in the heading and in the
    // suggested command, while the logs keep the farm's full path.
    const FarmReport report = reportStatus(status, "out");
    // Tasks that wait or run appear in their job's counts alone; a line of their own goes to ended
    // tasks that left frames. Frame 2 is listed under task 0, and frames 6-7 under task 1 although
    // 101_0 has them in hand.
    EXPECT_EQ(report.out,
              "out: 5 of 12 frames done; missing: 2, 6-11\n"
              "job 100: 3 tasks: 1 waiting, 1 done, 1 stopped\n"
              "  task 0, frames 0-3: done, but since then missing: 2 (log: " + farm + "/logs/100_0.log)\n"
              "  task 1, frames 4-7: stopped by SIGTERM (exit status 143): *** JOB 102 ON node2 CANCELLED AT "
              "2027-01-03T10:00:00 ***; armaton-export: stopped by SIGTERM; unfinished files removed, finished ones "
              "kept; frames left: 6-7 (log: " + farm + "/logs/100_1.log)\n"
              "job 101: 1 task: 1 running\n"
              "to render the 1 frame that no task will: armaton-farm resubmit out\n");
    EXPECT_EQ(report.exitStatus, FarmExitFramesMissing);

    // Resubmit leaves out what the live tasks will render; with them all
    // ended it would take frame 2 alone.
    ResubmitRequest again;
    again.farmFolder = farm;
    QueueState allAlive = queue;
    // Making frame 2 whole takes away the one frame that no live task covers, so what is still
    // missing, 6 to 11, is all in hand.
    ASSERT_TRUE(writeFileText(frame(dir, 2), framePicture()));
    const ResubmitOutcome nothing = resubmitMissing(again, queueOf(allAlive));
    // NothingToRedo means that frames are still missing but live tasks will render them;
    // NothingMissing, in a later test, means that there are none.
    EXPECT_EQ(nothing.status, ResubmitOutcome::Status::NothingToRedo);
    EXPECT_EQ(reportResubmit(nothing, "out").out,
              "armaton-farm: 6 frames (6-11) left out: their tasks still wait or run\narmaton-farm: nothing submitted\n");
}

TEST_F(MadeFarm, TasksGoneFromTheQueueWithoutAnEndAreLostAndAnUnreadableQueueIsSaid) {
    // The queue was read and holds nothing, so 100_2 and 101_0, live in the test before, are now
    // gone.
    QueueState empty;
    empty.known = true;
    const FarmStatus gone = readFarmStatus(farm, queueOf(empty));
    ASSERT_TRUE(gone.read) << gone.problem;
    // The two are lost in different ways: this one, 100_2, has no log, and the next, 101_0, has a
    // log with a start and no end. The report words them differently below.
    EXPECT_EQ(gone.tasks[2].state, TaskState::Lost);
    EXPECT_EQ(gone.tasks[3].state, TaskState::Lost);
    EXPECT_FALSE(gone.anyAlive());
    // With no task alive nothing is in hand, so every missing frame is to be redone.
    EXPECT_EQ(gone.toRedo, (std::vector<int>{2, 6, 7, 8, 9, 10, 11}));
    const std::string out = reportStatus(gone, "out").out;
    EXPECT_NE(out.find("  task 2, frames 8-11: gone from the queue without a log (cancelled before it started?); "
                       "frames left: 8-11\n"),
              std::string::npos)
        << out;
    // Task numbers start again with each job, so this task 0 is that of job 101.
    EXPECT_NE(out.find("  task 0, frames 6-7: ended without a word in its log (killed, or its node was lost); "
                       "frames left: 6-7 (log: "),
              std::string::npos)
        << out;

    // known is left unset here, so the ids that are absent must not be read as lost tasks.
    QueueState unreadable;
    unreadable.problem = "squeue could not be started: No such file or directory";
    // While the queue is unknown, frames 6 to 11 may still be rendered by their tasks, so taking
    // them into a resubmit could render them twice. Frame 2 is certain, since 100_0 has ended.
    const FarmStatus unknown = readFarmStatus(farm, queueOf(unreadable));
    EXPECT_EQ(unknown.tasks[2].state, TaskState::Unknown);
    EXPECT_EQ(unknown.toRedo, std::vector<int>{2});  // only what an ended task left
    EXPECT_NE(reportStatus(unknown, "out").out.find(
                  "  (Slurm's queue could not be read: squeue could not be started: No such file or directory)\n"),
              std::string::npos);
}

TEST_F(MadeFarm, EveryFrameThereIsAllDone) {
    // The loop also replaces the cut frame 2 with a whole one.
    for (int f = 0; f < 12; ++f) ASSERT_TRUE(writeFileText(frame(dir, f), framePicture()));
    QueueState empty;
    empty.known = true;
    const FarmStatus status = readFarmStatus(farm, queueOf(empty));
    // The frames' files alone decide this: by the logs 100_1 was stopped and 101_0 never ended,
    // yet nothing is left to render.
    EXPECT_TRUE(status.allDone());
    const FarmReport report = reportStatus(status, "out");
    // The check stops at the first line, so what the report says about the tasks after it is left
    // open.
    EXPECT_EQ(report.out.substr(0, report.out.find('\n')), "out: 12 of 12 frames done, every one");
    EXPECT_EQ(report.exitStatus, 0);
    ResubmitRequest again;
    again.farmFolder = farm;
    const ResubmitOutcome nothing = resubmitMissing(again, queueOf(empty));
    EXPECT_EQ(nothing.status, ResubmitOutcome::Status::NothingMissing);
    EXPECT_EQ(reportResubmit(nothing, "out").out, "armaton-farm: every frame is done (12 of 12): nothing to submit\n");
}

TEST(FarmStatus, AFolderWithoutAFarmOrWithADamagedOneIsSaid) {
    TempDir dir;
    // The default queue state is enough here, because the record cannot be read and there are no
    // tasks to look up.
    const FarmStatus none = readFarmStatus(dir.path(), queueOf(QueueState()));
    EXPECT_FALSE(none.read);
    EXPECT_EQ(reportStatus(none, "x").err, "armaton-farm: couldn't read the farm's record '" + dir.path() +
                                               "/armaton-farm.job': No such file or directory (is it the folder "
                                               "given to armaton-farm submit?)\n");
    EXPECT_EQ(reportStatus(none, "x").exitStatus, FarmExitFailed);
    ASSERT_TRUE(writeFileText(dir.file("armaton-farm.job"), "Armaton farm 1\nfolder /w\nframes 0:x\n"));
    const FarmStatus damaged = readFarmStatus(dir.path(), queueOf(QueueState()));
    EXPECT_EQ(damaged.problem, dir.path() + "/armaton-farm.job:3:8: expected frames as FIRST:LAST[:STEP], found '0:x'");
}

TEST(FarmVideo, MissingFramesAreSaidByNumberAndNoVideoIsWritten) {
    TempDir dir;
    // No submit runs in this test, so the frames' folder has to be made by hand.
    ASSERT_EQ(mkdir(dir.file("out").c_str(), 0777), 0);
    for (int f : {0, 1, 2, 5, 9}) ASSERT_TRUE(writeFileText(frame(dir, f), framePicture()));
    // Frame 6 is cut inside PNG's header chunk, so it counts as missing along with the frames that
    // have no file.
    ASSERT_TRUE(writeFileText(frame(dir, 6), framePicture().substr(0, 30)));
    VideoRequest r;
    // The video is asked for with the exporter's arguments and no farm folder; the relative
    // out/f%02d.png is then found from baseFolder.
    r.exportArguments = {"--frames", "0:9", "--render", "out/f%02d.png", "--size", "16x12"};
    r.baseFolder = dir.path();
    r.video = dir.file("walk.mp4");
    r.preview = dir.file("walk.gif");
    const VideoOutcome o = makeVideo(r);
    EXPECT_EQ(o.status, VideoOutcome::Status::FramesMissing);
    // Frames 0, 1, 2, 5 and 9 are whole, so 5 of the 10 are left; the report joins them into the
    // runs 3-4 and 6-8.
    EXPECT_EQ(o.missing, (std::vector<int>{3, 4, 6, 7, 8}));
    EXPECT_EQ(reportVideo(o, r).err, "armaton-farm: 5 of 10 frames missing or incomplete: 3-4, 6-8 (the first: '" +
                                         frame(dir, 3) + "'); no video written\n");
    // Neither the video, the preview nor a half-written file may stay behind.
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"out"});

    // The last row also has no frames on disk, yet it is refused for its preview, so the arguments
    // are judged before any frame is looked for.
    const struct {
        std::vector<std::string> args;
        std::string preview;
        std::string problem;
    } refused[] = {
        {{"--frames", "0:9", "--ray", "r.ray"}, "",
         "the exporter's arguments need --frames and pictures (--render, --png or --bmp) to make a video of"},
        {{"--render", "a.png"}, "",
         "the exporter's arguments need --frames and pictures (--render, --png or --bmp) to make a video of"},
        {{"--frames", "0:9", "--render", "f%d.png", "a.pos", "b.pos"}, "",
         "the exporter's arguments name several poses: a video shows one; give one pose"},
        {{"--frames", "0:9", "--render", "f%d.png"}, "walk.png", "the preview 'walk.png' should be a .gif or a .webp file"},
    };
    for (const auto& c : refused) {
        // Each row starts from a copy of the request above, so the base folder and the video's
        // name stay good and just the arguments and the preview vary.
        VideoRequest bad = r;
        bad.exportArguments = c.args;
        bad.preview = c.preview;
        const VideoOutcome refusal = makeVideo(bad);
        EXPECT_EQ(refusal.status, VideoOutcome::Status::BadArguments);
        EXPECT_EQ(refusal.problem, c.problem);
    }
}

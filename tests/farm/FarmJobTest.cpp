// The farm's record and task lists as text: written exactly as documented,
// read back to the same values, every mistake named by line and column; the
// frames split into tasks and the missing ones gathered into new tasks.
#include "app/FarmJob.h"

#include <gtest/gtest.h>

namespace {

// The sample holds the values that are hardest to keep as text: a name with a space and an empty
// last argument. One argument to a line needs no quoting for either.
FarmJob walkJob() {
    FarmJob job;
    job.folder = "/shared/walk";
    job.exporter = "/usr/bin/armaton-export";
    job.arguments = {"--render", "frames/walk %04d.png", "--size", "1280x720", ""};
    // The three numbers are first, last and step: 480 frames, one by one.
    job.frames = {0, 479, 1};
    job.chunk = 8;
    job.concurrency = 4;
    job.submissions = {{"1234", "armaton-farm-1.tasks"}, {"1240", "armaton-farm-2.tasks"}};
    return job;
}

// Ranges are compared as text, so a failing check shows tasks such as 8:15:1.
std::vector<std::string> texts(const std::vector<FrameRange>& tasks) {
    std::vector<std::string> out;
    for (const FrameRange& task : tasks) out.push_back(frameRangeText(task));
    return out;
}

}  // namespace

TEST(FarmJob, TheRecordIsWrittenLineByLineAndReadBackToTheSameJob) {
    const FarmJob job = walkJob();
    const std::string text = farmJobText(job);
    // The argument line with nothing after its space is the empty last argument; without it the
    // job read back would be one argument short.
    EXPECT_EQ(text,
              "Armaton farm 1\n"
              "# An animation rendered by Armaton as Slurm job arrays, written by armaton-farm\n"
              "# submit and read by armaton-farm status, resubmit and video. The exporter's\n"
              "# arguments, one a line, are run from the folder below with each task's frames.\n"
              "folder /shared/walk\n"
              "exporter /usr/bin/armaton-export\n"
              "frames 0:479:1\n"
              "chunk 8\n"
              "concurrency 4\n"
              "argument --render\n"
              "argument frames/walk %04d.png\n"
              "argument --size\n"
              "argument 1280x720\n"
              "argument \n"
              "submitted 1234 armaton-farm-1.tasks\n"
              "submitted 1240 armaton-farm-2.tasks\n");
    // The text just written is parsed into a fresh job, so each field checked below must have come
    // through the text.
    FarmJob read;
    const FarmRead result = parseFarmJob(text, "walk/armaton-farm.job", read);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(read.folder, job.folder);
    EXPECT_EQ(read.exporter, job.exporter);
    EXPECT_EQ(read.arguments, job.arguments);
    EXPECT_EQ(frameRangeText(read.frames), "0:479:1");
    EXPECT_EQ(read.chunk, 8);
    EXPECT_EQ(read.concurrency, 4);
    ASSERT_EQ(read.submissions.size(), 2u);
    EXPECT_EQ(read.submissions[1].jobId, "1240");
    EXPECT_EQ(read.submissions[1].taskList, "armaton-farm-2.tasks");
    // Two submissions are recorded with lists 1 and 2, so the next list is number 3 and overwrites
    // neither.
    EXPECT_EQ(read.nextTaskListName(), "armaton-farm-3.tasks");
    // The tasks' arguments: their frames first, then the user's as given.
    const std::vector<std::string> args = read.exportArguments({16, 23, 1});
    EXPECT_EQ(args, (std::vector<std::string>{"--frames", "16:23:1", "--render", "frames/walk %04d.png", "--size",
                                              "1280x720", ""}));
}

TEST(FarmJob, EveryMistakeInTheRecordIsNamedByLineAndColumn) {
    const std::string start = "Armaton farm 1\nfolder /w\nexporter /e\nframes 0:9\nchunk 2\n";
    // Lines and columns count from 1, and the column is where the faulty value starts: in
    // "submitted 12 ../x.tasks" that is 14. A missing value is named where it would have stood, so
    // a bare exporter gives column 10. Blank lines and notes count as lines too.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "f.job:1:1: expected the line 'Armaton farm 1' first"},
        {"Armaton farm 2\n", "f.job:1:1: expected the line 'Armaton farm 1' first"},
        {"Armaton farm 1\nfolder w\n", "f.job:2:8: expected the folder as an absolute path, found 'w'"},
        {"Armaton farm 1\n\n# a note\nframes 9:0\n", "f.job:4:8: expected frames as FIRST:LAST[:STEP], found '9:0'"},
        {"Armaton farm 1\nframes 0:9:0\n", "f.job:2:8: expected frames as FIRST:LAST[:STEP], found '0:9:0'"},
        {"Armaton farm 1\nchunk 0\n", "f.job:2:7: expected frames per task from 1 to 100000, found '0'"},
        {"Armaton farm 1\nconcurrency -1\n", "f.job:2:13: expected tasks at once from 0 to 100000, found '-1'"},
        {"Armaton farm 1\nexporter\n", "f.job:2:10: expected the exporter's path"},
        {start + "frames 0:1\n", "f.job:6:1: 'frames' given twice (first on line 4)"},
        {start + "submitted 12a x.tasks\n", "f.job:6:11: expected a job id (a whole number), found '12a'"},
        {start + "submitted 12 ../x.tasks\n",
         "f.job:6:14: expected the task list's file name in this folder, found '../x.tasks'"},
        {start + "submitted 12\n", "f.job:6:14: expected the task list's file name in this folder, found ''"},
        {start + "colour red\n",
         "f.job:6:1: expected a setting (folder, exporter, frames, chunk, concurrency, argument or submitted), "
         "found 'colour'"},
        {"Armaton farm 1\nfolder /w\nexporter /e\nchunk 2\n", "f.job:5:1: expected a 'frames' line, found the end"},
    };
    for (const auto& c : cases) {
        FarmJob job;
        const FarmRead read = parseFarmJob(c.text, "f.job", job);
        EXPECT_FALSE(read.ok) << c.text;
        EXPECT_EQ(read.error, c.error) << c.text;
    }
    FarmJob job;
    // The record may have Windows line ends. Every carriage return at the end of a line is
    // dropped, even two in a row, while the one between a and b belongs to the value and stays.
    EXPECT_TRUE(parseFarmJob(start + "\r\n# a comment\nargument --ray\r\nargument a\rb\r\r\n", "f.job", job).ok);
    EXPECT_EQ(job.arguments, (std::vector<std::string>{"--ray", "a\rb"}));  // line ends' CRs are not the value's
}

TEST(FarmJob, TaskListsHoldOneTaskALineAndNameTheirMistakes) {
    // 16:16:4 is a task of a single frame that still carries its step.
    const std::vector<FrameRange> tasks = {{0, 7, 1}, {8, 15, 1}, {16, 16, 4}};
    EXPECT_EQ(taskListText(tasks), "0:7:1\n8:15:1\n16:16:4\n");
    std::vector<FrameRange> read;
    // 8:15 is read without its step, which then counts as 1, so the result equals the full form.
    ASSERT_TRUE(parseTaskList("0:7:1\n8:15\n16:16:4\n", "t", read).ok);
    EXPECT_EQ(texts(read), texts(tasks));
    // An empty list is a mistake and not a list of no tasks. 99999999999 has the form of a number
    // but does not fit a 32-bit one, and is refused instead of wrapping round.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "a.tasks:1:1: expected a task's frames, found the end"},
        {"0:7:1\n8-15\n", "a.tasks:2:1: expected a task's frames as FIRST:LAST:STEP, found '8-15'"},
        {"0:7:1\n99999999999:1\n", "a.tasks:2:1: expected a task's frames as FIRST:LAST:STEP, found '99999999999:1'"},
    };
    for (const auto& c : cases) {
        std::vector<FrameRange> none;
        EXPECT_EQ(parseTaskList(c.text, "a.tasks", none).error, c.error) << c.text;
    }
}

// The chunk counts frames, not the distance between the bounds: in steps of 4 a chunk of 2 gives
// 0:4:4. The last task takes what remains, as 40:47:1 does with 8 frames in a chunk of 10.
TEST(FarmJob, FramesAreSplitIntoTasksOfTheChunkInOrder) {
    const struct {
        FrameRange frames;
        int chunk;
        std::vector<std::string> tasks;
    } cases[] = {
        {{0, 47, 1}, 8, {"0:7:1", "8:15:1", "16:23:1", "24:31:1", "32:39:1", "40:47:1"}},
        {{0, 47, 1}, 10, {"0:9:1", "10:19:1", "20:29:1", "30:39:1", "40:47:1"}},
        {{5, 5, 1}, 10, {"5:5:1"}},
        {{0, 10, 4}, 2, {"0:4:4", "8:8:4"}},      // frames 0, 4, 8: the bound 10 is not one
        {{3, 100, 50}, 1, {"3:3:50", "53:53:50"}},
    };
    for (const auto& c : cases) EXPECT_EQ(texts(splitIntoTasks(c.frames, c.chunk)), c.tasks) << c.chunk;
}

TEST(FarmJob, MissingFramesBecomeTasksOfRunsInARowCutToTheChunk) {
    const FrameRange every{0, 47, 1};
    // Frames 4 to 10 are a run of seven, cut into 3, 3 and 1. The short task 10:10:1 is not filled
    // up with 46, because a task is one range and would then cover the finished frames between.
    EXPECT_EQ(texts(tasksForFrames({4, 5, 6, 7, 8, 9, 10, 46, 47}, every, 3)),
              (std::vector<std::string>{"4:6:1", "7:9:1", "10:10:1", "46:47:1"}));
    EXPECT_EQ(texts(tasksForFrames({19}, every, 10)), std::vector<std::string>{"19:19:1"});
    EXPECT_TRUE(tasksForFrames({}, every, 10).empty());
    // Neighbours are a step of the farm apart, so 0, 4 and 8 are in a row here, and the jump from
    // 8 to 40 starts a new task.
    const FrameRange fourth{0, 1196, 4};
    EXPECT_EQ(texts(tasksForFrames({0, 4, 8, 40, 44}, fourth, 10)),
              (std::vector<std::string>{"0:8:4", "40:44:4"}));
}

TEST(FarmJob, FramesAreListedForAPersonAsRuns) {
    // 48 stands alone because 47 is not in the list.
    EXPECT_EQ(frameListText({19, 20, 21, 22, 23, 46, 48}, 1), "19-23, 46, 48");
    // With a step of 4, 0-8 stands for 0, 4 and 8, so the step is named at the end; in steps of 1
    // nothing is added.
    EXPECT_EQ(frameListText({0, 4, 8, 96, 200}, 4), "0-8, 96, 200 in steps of 4");
    EXPECT_EQ(frameListText({7}, 1), "7");
    EXPECT_EQ(frameListText({}, 1), "");
}

TEST(FarmJob, FrameRangesAreReadAsTheExporterTakesThem) {
    FrameRange range;
    ASSERT_TRUE(parseFrameRange("3:9", range));
    EXPECT_EQ(frameRangeText(range), "3:9:1");
    ASSERT_TRUE(parseFrameRange("0:10:4", range));
    // From 0 in steps of 4 the frames are 0, 4 and 8, so the bound 10 becomes 8. Two ways of
    // writing the same frames thus end as one range.
    EXPECT_EQ(frameRangeText(range), "0:8:4");  // the last frame reached
    // 2147483648 is one more than the largest 32-bit int. A step of 0 would never get from the
    // first frame to the last, and 9:3 runs backwards.
    for (const char* bad : {"", "3", "3:", ":3", "9:3", "0:3:0", "a:3", "-1:3", "0:3:1:1", "0:2147483648"})
        EXPECT_FALSE(parseFrameRange(bad, range)) << bad;
}

// The job script: its exact text, what bash does with it for one task (its
// line of the task list, the exporter with those frames, the start and end
// lines in the log), and the reading of the logs it leaves, whatever way the
// task ended.
#include "FarmTestSupport.h"

#include "app/FarmScript.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// The arguments end in "it's" so that the expected script has to show a quoted word. Frames 0 to
// 47 in steps of 1 are 48 frames, and chunks of 8 make six tasks, the count the first test sets as
// firstTasks.
FarmJob walkJob(const std::string& exporter) {
    FarmJob job;
    job.folder = "/shared/walk";
    job.exporter = exporter;
    job.arguments = {"--render", "frames/walk-%04d.png", "--size", "64x48", "--samples", "4", "--mode", "it's"};
    job.frames = {0, 47, 1};
    job.chunk = 8;
    return job;
}

}  // namespace

// The whole text is compared, comments and blank line included, so a change to the script's
// wording has to be made here too.
TEST(FarmScript, TheJobScriptIsTheDocumentedTextWithTheRequestedResources) {
    SlurmResources resources;
    resources.cpusPerTask = 4;
    resources.memory = "2G";
    resources.timeLimit = "1:30:00";
    resources.partition = "render";
    JobScriptSettings settings;
    settings.farmFolder = "/shared/walk/frames";
    // With this set the exporter gets --threads from SLURM_CPUS_PER_TASK, or 1 where Slurm leaves
    // that variable unset.
    settings.passThreads = true;
    // Task numbers start at 0, so six tasks become --array=0-5 in the line for submitting by hand.
    settings.firstTasks = 6;
    // Some lines of the script depend on their form or place. The trap runs a command instead of
    // ignoring SIGTERM, because an ignored signal would stay ignored in the exporter, while a
    // trapped one is back to its default there. The exit status is saved directly after the
    // exporter, before echo replaces it. The word it's closes its quotes, adds an escaped quote
    // and opens them again: 'it'\''s'.
    EXPECT_EQ(jobScriptText(walkJob("/usr/bin/armaton-export"), resources, settings),
              "#!/bin/bash\n"
              "# One task of an animation rendered by Armaton as a Slurm job array, written by\n"
              "# armaton-farm submit. Task N renders the frames on line N + 1 of the task list\n"
              "# given as the script's argument, with --skip-existing: a frame whose file is\n"
              "# there and complete is left as it is, so a task run again renders only what\n"
              "# is missing. Adapt it as you need (modules, paths, resources): armaton-farm\n"
              "# resubmit submits it as it is then. Submitted by hand:\n"
              "#   sbatch --array=0-5 /shared/walk/frames/armaton-farm.sbatch /shared/walk/frames/armaton-farm-1.tasks\n"
              "#SBATCH --job-name=armaton\n"
              "#SBATCH --chdir=/shared/walk\n"
              "#SBATCH --output=/shared/walk/frames/logs/%A_%a.log\n"
              "#SBATCH --cpus-per-task=4\n"
              "#SBATCH --mem=2G\n"
              "#SBATCH --time=1:30:00\n"
              "#SBATCH --partition=render\n"
              "\n"
              "task=\"$SLURM_ARRAY_TASK_ID\" job=\"$SLURM_ARRAY_JOB_ID\"\n"
              "frames=$(sed -n \"$((task + 1))p\" \"$1\")\n"
              "if [ -z \"$frames\" ]; then\n"
              "    echo \"armaton-farm: task $task of job $job: no line $((task + 1)) in the task list '$1'\"\n"
              "    exit 2\n"
              "fi\n"
              "# A task cancelled or out of time gets SIGTERM, and so does the exporter, which\n"
              "# removes the picture it was writing and ends: this shell waits for it and\n"
              "# says how it ended.\n"
              "trap true TERM\n"
              "echo \"armaton-farm: task $task of job $job on $(hostname): frames $frames\"\n"
              "/usr/bin/armaton-export --frames \"$frames\" --skip-existing --threads \"${SLURM_CPUS_PER_TASK:-1}\" \\\n"
              "    --render frames/walk-%04d.png --size 64x48 --samples 4 --mode 'it'\\''s'\n"
              "status=$?\n"
              "echo \"armaton-farm: task $task of job $job ended with exit status $status\"\n"
              "exit $status\n");
    // Without resources: no #SBATCH line for them; pictures drawn by OpenGL under Xvfb.
    JobScriptSettings gl;
    // passThreads is left at its default here, which is why no --threads is expected below.
    gl.farmFolder = "/f";
    gl.needsDisplay = true;
    const std::string plain = jobScriptText(walkJob("armaton-export"), SlurmResources(), gl);
    EXPECT_EQ(plain.find("--cpus-per-task"), std::string::npos);
    EXPECT_EQ(plain.find("--mem"), std::string::npos);
    EXPECT_EQ(plain.find("--threads"), std::string::npos);
    // The leading newline pins xvfb-run to the start of the command line, and the backslash right
    // after --skip-existing shows that no option slipped in between. With -a, xvfb-run looks for a
    // free display number, so tasks sharing a node don't collide on one.
    EXPECT_NE(plain.find("\nxvfb-run -a -s '-screen 0 1280x1024x24' armaton-export --frames \"$frames\" "
                         "--skip-existing \\\n"),
              std::string::npos)
        << plain;
}

TEST(FarmScript, BashRunsATaskOnItsLineOfTheTaskListBetweenTheLinesItsLogIsReadBy) {
    TempDir dir;
    // This is the real exporter, so the test also covers how it reads the frames and options the
    // script passes.
    FarmJob job = walkJob(ARMATON_EXPORT_PROGRAM);
    job.folder = dir.path();
    // The relative picture path works because the script is run from the job's folder. Tiny
    // pictures with one sample keep the run short.
    job.arguments = {"--render", "out/f%02d.png", "--size", "16x12", "--samples", "1"};
    JobScriptSettings settings;
    settings.farmFolder = dir.path();
    settings.passThreads = true;
    ASSERT_TRUE(writeFileText(dir.file("armaton-farm.sbatch"), jobScriptText(job, SlurmResources(), settings)));
    ASSERT_TRUE(writeFileText(dir.file("list.tasks"), "0:1:1\n2:4:2\n"));
    ASSERT_EQ(mkdir(dir.file("out").c_str(), 0777), 0);

    // What sbatch does for task 1: runs the script in the job's folder with the list.
    const ScriptRun run = runJobScript(dir.file("armaton-farm.sbatch"), dir.file("list.tasks"), dir.path(), "77", 1);
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(listFolder(dir.file("out")), (std::vector<std::string>{"f02.png", "f04.png"}));
    const TaskLog log = readTaskLog(run.log);
    EXPECT_TRUE(log.started) << run.log;
    // The name comes from hostname and differs between machines, so it only has to be present.
    EXPECT_FALSE(log.host.empty());
    EXPECT_TRUE(log.ended);
    EXPECT_EQ(log.exitStatus, 0);
    EXPECT_EQ(log.written, 2);
    EXPECT_TRUE(log.problems.empty()) << run.log;
    EXPECT_NE(run.log.find("armaton-farm: task 1 of job 77 on "), std::string::npos) << run.log;
    EXPECT_NE(run.log.find(": frames 2:4:2\n"), std::string::npos) << run.log;

    // Run again: the frames are there and complete, so nothing is rendered.
    const ScriptRun again = runJobScript(dir.file("armaton-farm.sbatch"), dir.file("list.tasks"), dir.path(), "78", 1);
    // The job number is new but the task and its list line are the same, so both existing pictures
    // count as skipped.
    EXPECT_EQ(readTaskLog(again.log).written, 0) << again.log;
    EXPECT_EQ(readTaskLog(again.log).skipped, 2) << again.log;

    // A task beyond the list's end fails, saying so.
    const ScriptRun beyond = runJobScript(dir.file("armaton-farm.sbatch"), dir.file("list.tasks"), dir.path(), "79", 2);
    EXPECT_EQ(beyond.status, 2);
    EXPECT_EQ(beyond.log, "armaton-farm: task 2 of job 79: no line 3 in the task list '" + dir.file("list.tasks") +
                              "'\n");
    EXPECT_FALSE(readTaskLog(beyond.log).started);
}

TEST(FarmScript, ALogTellsHowItsTaskEndedAndWhy) {
    const std::string start = "armaton-farm: task 2 of job 12 on node07: frames 16:23:1\n";
    // In the cancelled case the status is 143, that is 128 plus 15 for SIGTERM. Slurm's message is
    // kept without its "slurmstepd-node07: error: " prefix, though it names job 14 and not 12, and
    // the shell's bare "Terminated" is no problem line. In the last case an end line with status
    // 999 and no start line before it is not taken as an end.
    const struct {
        std::string log;
        bool started, ended;
        int exitStatus;
        long long written, skipped;
        std::vector<std::string> problems;
    } cases[] = {
        {start + "armaton-export: wrote 6 files in 8.0 s, 2 skipped (already there)\n"
                 "armaton-farm: task 2 of job 12 ended with exit status 0\n",
         true, true, 0, 6, 2, {}},
        {start + "armaton-export: can't write rendered pictures in folder 'ro': Read-only file system (nothing "
                 "written)\narmaton-farm: task 2 of job 12 ended with exit status 1\n",
         true, true, 1, 0, 0,
         {"armaton-export: can't write rendered pictures in folder 'ro': Read-only file system (nothing written)"}},
        {start + "slurmstepd-node07: error: *** JOB 14 ON node07 CANCELLED AT 2027-01-03T23:16:41 ***\n"
                 "Terminated\n"
                 "armaton-export: stopped by SIGTERM; unfinished files removed, finished ones kept\n"
                 "armaton-farm: task 2 of job 12 ended with exit status 143\n",
         true, true, 143, 0, 0,
         {"*** JOB 14 ON node07 CANCELLED AT 2027-01-03T23:16:41 ***",
          "armaton-export: stopped by SIGTERM; unfinished files removed, finished ones kept"}},
        {start, true, false, 0, 0, 0, {}},  // running, or killed without a word
        {"", false, false, 0, 0, 0, {}},
        {"armaton-farm: task 9 of job 12 ended with exit status 999\nsomething of the user's own\n", false, false, 0, 0,
         0, {}},
    };
    for (const auto& c : cases) {
        const TaskLog log = readTaskLog(c.log);
        EXPECT_EQ(log.started, c.started) << c.log;
        EXPECT_EQ(log.ended, c.ended) << c.log;
        // A status of 0 says nothing by itself: a task that hasn't ended has it too, so it must be
        // read together with ended.
        EXPECT_EQ(log.exitStatus, c.exitStatus) << c.log;
        EXPECT_EQ(log.written, c.written) << c.log;
        EXPECT_EQ(log.skipped, c.skipped) << c.log;
        EXPECT_EQ(log.problems, c.problems) << c.log;
        if (c.started) {
            EXPECT_EQ(log.host, "node07");
        }
    }
}

TEST(FarmScript, EveryArgumentIsOneShellWordThatBashGivesBackAsItWas) {
    // Each word holds something bash could change or drop if left bare: blanks, quotes,
    // expansions, a glob, a tilde, an empty word, bytes outside ASCII.
    const std::vector<std::string> words = {"--render", "walk/frame-%04d.png", "a b", "it's", "$HOME", "`x`", "\\",
                                            "\"", "", "*", "~", "caf\xc3\xa9", "a\tb", "-", "!"};
    // printf repeats its format for each argument, so a bar follows each word. An empty word still
    // leaves its bar, and a word split in two or a * expanded to several file names would add
    // bars.
    std::string command = "printf '%s|'";
    for (const std::string& word : words) command += " " + shellWord(word);
    // The command goes to bash as one argument, so the quoting is undone by a single shell.
    const ProgramOutcome bash = runProgram({"bash", "-c", command});
    ASSERT_TRUE(bash.succeeded()) << bash.err;
    std::string expected;
    for (const std::string& word : words) expected += word + "|";
    EXPECT_EQ(bash.out, expected);
    EXPECT_EQ(shellWord("walk/frame-%04d.png"), "walk/frame-%04d.png");  // plain words stay as they are
    EXPECT_EQ(shellWord("a b"), "'a b'");
}

TEST(FarmScript, SbatchIsAskedForTheArrayWithItsLimit) {
    // A limit of 0 adds no % part to the array. The task list follows the script's path because
    // sbatch hands what comes after the script to it, where it is read as $1.
    EXPECT_EQ(sbatchCommand("/f/s.sbatch", "/f/a.tasks", 6, 0),
              (std::vector<std::string>{"sbatch", "--parsable", "--array=0-5", "/f/s.sbatch", "/f/a.tasks"}));
    // One task is still written as a range, 0-0, and %3 lets at most three tasks run at once.
    EXPECT_EQ(sbatchCommand("s", "a", 1, 3), (std::vector<std::string>{"sbatch", "--parsable", "--array=0-0%3", "s", "a"}));
    // This has to agree with the script's --output pattern, logs/%A_%a.log, where Slurm puts the
    // array's job number for %A and the task number for %a: 12 and 3 give 12_3.log.
    EXPECT_EQ(taskLogPath("/f", "12", 3), "/f/logs/12_3.log");
}

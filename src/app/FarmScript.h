// The job script of a farm: a bash script for sbatch that renders one task
// of a job array (its frames read from the task list the script is given)
// with the exporter and --skip-existing, between a start line and an end
// line in the task's log that armaton-farm status reads back. The script is
// written into the farm's folder for the user to read and adapt; resubmit
// submits it as it is then. Also the lines of a log the script writes.
#pragma once

#include "app/FarmJob.h"

#include <string>
#include <vector>

// What each task asks Slurm for. Empty or 0: no #SBATCH line, the cluster's default.
struct SlurmResources {
    std::string jobName = "armaton";
    int cpusPerTask = 0;    // CPUs for a task's exporter (its --threads); 0: Slurm's default, one
    std::string memory;     // per task, as sbatch's --mem takes it ("4G")
    std::string timeLimit;  // per task, as sbatch's --time takes it ("2:00:00")
    std::string partition;
};

struct JobScriptSettings {
    std::string farmFolder;      // absolute: the script, the task lists and the logs' folder
    bool passThreads = false;    // add --threads for the task's CPUs (a --render output without --threads of its own)
    bool needsDisplay = false;   // pictures drawn by OpenGL: run the exporter under xvfb-run
    size_t firstTasks = 1;       // tasks of the first task list, for the script's example of sbatch by hand
};

std::string jobScriptText(const FarmJob& job, const SlurmResources& resources, const JobScriptSettings& settings);

// The command that submits `tasks` tasks of the script with a task list,
// at most `concurrency` at once (0: no limit); sbatch prints the job's id.
std::vector<std::string> sbatchCommand(const std::string& script, const std::string& taskList, size_t tasks,
                                       int concurrency);

// The log of task `task` of job `jobId`, in the farm's log folder.
std::string taskLogPath(const std::string& farmFolder, const std::string& jobId, size_t task);

// What a task's log tells, line by line: the script's start and end lines,
// the exporter's summary and reports, and Slurm's own notes (a cancelled
// task, a time limit).
struct TaskLog {
    bool started = false;          // the script's start line is there
    std::string host;              // where it ran, from the start line
    bool ended = false;            // the script's end line is there
    int exitStatus = 0;            // the exporter's, when ended
    long long written = 0;         // files the exporter wrote (its summary lines)
    long long skipped = 0;         // files it found there already
    std::vector<std::string> problems;  // the exporter's reports and Slurm's notes, in order, without the summaries
};

TaskLog readTaskLog(const std::string& text);

// A string as one word of a bash command: as it is when it holds only
// characters bash leaves alone, else in single quotes.
std::string shellWord(const std::string& text);

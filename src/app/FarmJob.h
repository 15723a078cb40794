// An animation rendered on a Slurm cluster as a job array: the farm's record
// of what is rendered (the exporter's arguments, the folder they are read
// from, the frames) and of the jobs submitted for it, and the task lists
// that give each task of a job its frames. armaton-farm keeps both as text
// files in the farm's folder; this is their format, their reading (the first
// error as "FILE:LINE:COLUMN: what was expected") and the splitting of
// frames into tasks. Nothing here touches a file or Slurm.
#pragma once

#include "app/ExportOptions.h"  // for: FrameRange

#include <string>
#include <vector>

constexpr const char* FarmJobFirstLine = "Armaton farm 1";
constexpr const char* FarmJobFileName = "armaton-farm.job";
constexpr const char* FarmScriptFileName = "armaton-farm.sbatch";
constexpr const char* FarmLogFolderName = "logs";
constexpr int DefaultFarmChunk = 10;  // frames per task: a task's start is paid once for ten frames
constexpr int MaxFarmChunk = 100000;
constexpr int MaxFarmConcurrency = 100000;

// One job array submitted for the animation.
struct FarmSubmission {
    std::string jobId;     // Slurm's id of the array, digits only ("1234")
    std::string taskList;  // the task list's file name in the farm's folder ("armaton-farm-1.tasks")
};

struct FarmJob {
    std::string folder;                  // absolute: the tasks' working folder, where relative names are from
    std::string exporter;                // the exporter the tasks run, as the nodes find it
    std::vector<std::string> arguments;  // the exporter's, less --frames (the farm splits those); no line ends
    FrameRange frames;                   // every frame of the animation
    int chunk = DefaultFarmChunk;        // frames per task, in [1, MaxFarmChunk]
    int concurrency = 0;                 // tasks running at once, in [0, MaxFarmConcurrency]; 0: as Slurm allows
    std::vector<FarmSubmission> submissions;  // in the order submitted

    // The exporter's arguments for `frames` (for a plan of its files).
    std::vector<std::string> exportArguments(const FrameRange& range) const;
    // The file name of the next submission's task list.
    std::string nextTaskListName() const;
};

// "0:47:1": the form --frames takes, and the task lists hold.
std::string frameRangeText(const FrameRange& range);
// "0:47" or "0:47:2"; false when it is not FIRST:LAST[:STEP] with 0 <= FIRST
// <= LAST and STEP >= 1.
bool parseFrameRange(const std::string& text, FrameRange& range);

// The text of the farm's record, one setting a line.
std::string farmJobText(const FarmJob& job);

struct FarmRead {
    bool ok = false;
    std::string error;  // when not ok: "FILE:LINE:COLUMN: what was expected"
};

// Reads a farm's record; `fileName` is what the messages call it.
FarmRead parseFarmJob(const std::string& text, const std::string& fileName, FarmJob& job);

// A task list: one line a task, its frames as FIRST:LAST:STEP. The job
// script gives task N the line N + 1.
std::string taskListText(const std::vector<FrameRange>& tasks);
FarmRead parseTaskList(const std::string& text, const std::string& fileName, std::vector<FrameRange>& tasks);

// `frames` as tasks of `chunk` frames, in order (the last may hold fewer).
std::vector<FrameRange> splitIntoTasks(const FrameRange& frames, int chunk);

// Frames of `frames` (in increasing order, each one of its frames) as tasks:
// each run of consecutive frames in steps of frames.step, cut into pieces of
// at most `chunk` frames.
std::vector<FrameRange> tasksForFrames(const std::vector<int>& wanted, const FrameRange& frames, int chunk);

// Frames for a person: "19-23, 46" (a run of frames in a row joined by a
// dash); with a step above 1, runs in that step and " in steps of N" after
// the list ("0-96, 200 in steps of 4").
std::string frameListText(const std::vector<int>& frames, int step);

// The work of armaton-farm: an animation submitted to Slurm as a job array,
// its progress read back from the farm's folder (the frames' files and the
// tasks' logs; Slurm's queue only to tell a task that waits or runs from
// one that is gone), the missing frames submitted again, and the frames
// assembled into a video with FFmpeg. Each command returns what happened as
// data, as the file commands do; armaton-farm words it. Every file written
// goes through AtomicFile.
#pragma once

#include "app/ExternalProgram.h"
#include "app/FarmJob.h"
#include "app/FarmScript.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

// The farm's record in `farmFolder`; false with a reason ("FILE:LINE:COLUMN: ..."
// for a record that cannot be read).
bool loadFarmJob(const std::string& farmFolder, FarmJob& job, std::string& problem);

// --- Submit -----------------------------------------------------------------

struct SubmitRequest {
    std::vector<std::string> exportArguments;  // as the user gave them: --frames and the outputs
    std::string farmFolder;     // the farm's files; empty: the folder of the first frame's file
    std::string workingFolder;  // absolute: the tasks run there, so relative names mean what they mean here
    std::string exporter;       // the exporter the tasks run, as the nodes find it
    int chunk = DefaultFarmChunk;
    int concurrency = 0;
    SlurmResources resources;
    bool submit = true;  // false: write the script and the task list, submit nothing
};

struct SubmitOutcome {
    enum class Status {
        Submitted,
        ScriptOnly,    // written, not submitted (as asked)
        BadArguments,  // `problem` says why; nothing written
        FolderTaken,   // the farm's folder holds a farm already (`path`: its record); nothing written
        NotWritten,    // `path` could not be written (`error`)
        SbatchFailed,  // sbatch did not take the job (`sbatch` says why)
    };
    Status status = Status::BadArguments;
    std::string problem;
    std::string path;
    int error = 0;
    ProgramOutcome sbatch;
    std::string farmFolder;  // absolute
    FarmJob job;
    std::vector<FrameRange> tasks;
    std::string jobId;
};

SubmitOutcome submitAnimation(const SubmitRequest& request);

// --- Status -------------------------------------------------------------------

// Slurm's queue for some jobs: the tasks still waiting or running.
struct QueueState {
    bool known = false;             // false: the queue could not be read (`problem` says why)
    std::string problem;
    std::set<std::string> waiting;  // "1234_5": pending
    std::set<std::string> running;  // started and not yet ended
};
using QueueReader = std::function<QueueState(const std::vector<std::string>& jobIds)>;
QueueState readSlurmQueue(const std::vector<std::string>& jobIds);  // with squeue

enum class TaskState {
    Waiting,  // in the queue, not started
    Running,
    Done,     // its exporter ended with 0
    Failed,   // its exporter ended with another status (a reason in its log)
    Stopped,  // its exporter was stopped by a signal (cancelled, out of time)
    Lost,     // gone from the queue without an end in its log: killed, or never started
    Unknown,  // not ended by its log, and the queue could not be read
};

struct TaskStatus {
    std::string jobId;
    size_t index = 0;             // in its job array
    FrameRange frames;
    TaskState state = TaskState::Unknown;
    TaskLog log;
    std::string logPath;
    bool logFound = false;
    std::vector<int> framesLeft;  // its frames not done
};

struct FarmStatus {
    bool read = false;      // false: `problem` says why
    std::string problem;
    std::string farmFolder;
    FarmJob job;
    long long frames = 0;   // of the animation
    std::vector<int> missing;     // frames whose files are not all there and complete
    std::vector<TaskStatus> tasks;  // every task of every submission, in order
    QueueState queue;
    // Missing frames whose latest task may still render them (waiting,
    // running, or unknown), and those that nothing will render unless
    // submitted again.
    std::vector<int> inHand, toRedo;

    bool allDone() const { return read && missing.empty(); }
    bool anyAlive() const;  // a task waits or runs, or may
};

FarmStatus readFarmStatus(const std::string& farmFolder, const QueueReader& queue = readSlurmQueue);

// --- Resubmit -----------------------------------------------------------------

struct ResubmitRequest {
    std::string farmFolder;
    int chunk = 0;         // frames per task; 0: the farm's
    int concurrency = -1;  // -1: the farm's
};

struct ResubmitOutcome {
    enum class Status {
        Submitted,
        NothingMissing,  // every frame is done
        NothingToRedo,   // the missing frames all belong to tasks that wait or run
        NotRead,         // the farm could not be read (`before.problem`)
        NotWritten,      // `path` could not be written (`error`)
        SbatchFailed,
    };
    Status status = Status::NotRead;
    FarmStatus before;  // what it went by
    std::vector<int> frames;  // submitted
    std::vector<FrameRange> tasks;
    std::string jobId;
    std::string path;
    int error = 0;
    ProgramOutcome sbatch;
};

ResubmitOutcome resubmitMissing(const ResubmitRequest& request, const QueueReader& queue = readSlurmQueue);

// --- Video --------------------------------------------------------------------

constexpr int AnimationFramesPerSecond = 40;  // the viewer's animation
constexpr int PreviewMaxWidth = 320;          // pixels
constexpr int GifMaxFramesPerSecond = 20;     // GIF's delays are in hundredths: 2.5 cannot be one

struct VideoRequest {
    std::vector<std::string> exportArguments;  // with --frames: the frames' files
    std::string baseFolder;  // where relative names in the arguments are from; empty: here
    std::string video;       // the MP4 to write
    std::string preview;     // a .gif or .webp preview; empty: none
};

struct VideoOutcome {
    enum class Status {
        Written,
        BadArguments,   // `problem`
        FramesMissing,  // `missing`, e.g. `missingPath` the first; nothing written
        NotWritten,     // `path` could not be written (`error`), or FFmpeg failed (`ffmpeg`)
    };
    Status status = Status::BadArguments;
    std::string problem;
    std::vector<int> missing;
    std::string missingPath;
    FrameRange frames;
    long long frameCount = 0;
    int width = 0, height = 0;            // the frames'
    int videoWidth = 0, videoHeight = 0;  // padded to even sides for H.264's 4:2:0
    std::string rate;                     // frames a second, as FFmpeg takes it ("40", "20", "40/3")
    int previewWidth = 0, previewHeight = 0;
    std::string previewRate;
    int previewEvery = 1;                 // the preview shows every Nth frame
    std::string path;
    int error = 0;
    ProgramOutcome ffmpeg;

    bool padded() const { return videoWidth != width || videoHeight != height; }
};

VideoOutcome makeVideo(const VideoRequest& request);

// armaton-farm's messages, one outcome at a time.
#include "app/FarmReport.h"

#include <cstdio>   // for: snprintf()
#include <cstring>  // for: strerror()
#include <map>

namespace {

// A std::string rather than a literal, so that the messages can be built with + from their first
// piece.
const std::string Program = "armaton-farm: ";
constexpr size_t MaxProblemLines = 3;  // of a failed task's log, in the status
constexpr size_t MaxFrameRuns = 20;    // runs of missing frames listed before "and N more"

// The system's words for an errno, led by ": ", to be put straight after a message. 0 means no
// reason is known and adds nothing.
std::string reason(int error) { return error ? std::string(": ") + std::strerror(error) : std::string(); }

// A program's complaint on one line.
std::string oneLine(const std::string& text) {
    // Each line end becomes a space and trailing spaces go, so output made only of line ends turns
    // into an empty string, which program() takes as nothing said.
    std::string line;
    for (char c : text) line += c == '\n' ? ' ' : c;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// The count with its noun, singular for 1 alone: "0 frames", "1 frame", "2 frames".
std::string frameCountText(long long n) { return std::to_string(n) + (n == 1 ? " frame" : " frames"); }

std::string taskCountText(size_t n) { return std::to_string(n) + (n == 1 ? " task" : " tasks"); }

// The frames listed, the first runs only when there are many.
std::string framesText(const std::vector<int>& frames, int step) {
    std::vector<int> shown;
    // `i` outlives the loop: it ends as the number of frames shown, which the text about the rest
    // is worked out from.
    size_t runs = 0, i = 0;
    for (; i < frames.size(); ++i) {
        // A run begins at the first frame and wherever a frame is not the one before plus the
        // step. The sum is widened so that it cannot overflow.
        if (i == 0 || static_cast<long long>(frames[i]) != static_cast<long long>(frames[i - 1]) + step) ++runs;
        // Stops at the first frame of the 21st run, before it is added, so the 20 runs shown are
        // whole.
        if (runs > MaxFrameRuns) break;
        shown.push_back(frames[i]);
    }
    std::string text = frameListText(shown, step);
    // What is left is counted in frames, not runs: of 25 single frames with gaps between them, 20
    // are listed and "and 5 frames more" follows.
    if (i < frames.size()) text += " and " + frameCountText(static_cast<long long>(frames.size() - i)) + " more";
    return text;
}

// Words a failed run of another program. One that did not start has neither an end nor output, so
// the system's reason stands alone. Otherwise its end comes first, then what it said: its error
// output, or its standard output when that is empty.
std::string program(const ProgramOutcome& run, const std::string& name) {
    if (!run.started) return "couldn't run " + name + reason(run.error);
    std::string text = name + " ended with " + run.endText();
    const std::string said = oneLine(run.err.empty() ? run.out : run.err);
    return said.empty() ? text : text + ": " + said;
}

// The word for a state in the counts of reportStatus. Unknown has no case of its own and falls to
// the default, as would a state added later.
const char* stateText(TaskState state) {
    switch (state) {
    case TaskState::Waiting: return "waiting";
    case TaskState::Running: return "running";
    case TaskState::Done: return "done";
    case TaskState::Failed: return "failed";
    case TaskState::Stopped: return "stopped";
    case TaskState::Lost: return "lost";
    default: return "not known";
    }
}

std::string signalName(int exitStatus) {
    // By the shell's convention a program ended by signal N gives the status 128 + N: 137 is
    // SIGKILL and 143 is SIGTERM. Signals without a name here are shown by number.
    switch (exitStatus - 128) {
    case 1: return "SIGHUP";
    case 2: return "SIGINT";
    case 9: return "SIGKILL";
    case 15: return "SIGTERM";
    default: return "signal " + std::to_string(exitStatus - 128);
    }
}

// One task that needs a word: how it ended, why, what it left.
std::string taskLine(const TaskStatus& task, const FarmStatus& status) {
    std::string line = "  task " + std::to_string(task.index) + ", " + taskFramesText(task.frames) + ": ";
    // The line is built in pieces that have to read on from each other: the state, the reasons,
    // the frames left, the log. reportStatus leaves waiting and running tasks out, and passes a
    // done task only when frames of it are missing.
    switch (task.state) {
    case TaskState::Waiting: line += "waiting to start"; break;
    case TaskState::Running: line += "running" + (task.log.host.empty() ? "" : " on " + task.log.host); break;
    case TaskState::Done: line += "done, but since then"; break;  // a frame removed or cut short after
    case TaskState::Failed: line += "failed with exit status " + std::to_string(task.log.exitStatus); break;
    case TaskState::Stopped:
        line += "stopped by " + signalName(task.log.exitStatus) + " (exit status " +
                std::to_string(task.log.exitStatus) + ")";
        break;
    case TaskState::Lost:
        line += task.logFound ? "ended without a word in its log (killed, or its node was lost)"
                              : "gone from the queue without a log (cancelled before it started?)";
        break;
    case TaskState::Unknown: line += "not ended by its log; the queue could not be read"; break;
    }
    // The reasons: the exporter's reports and Slurm's notes, the last few.
    const std::vector<std::string>& problems = task.log.problems;
    // The subtraction is made only when there are more than three problems, since the unsigned
    // sizes would otherwise wrap. With five problems, `from` is 2 and the last three are shown.
    const size_t from = problems.size() > MaxProblemLines ? problems.size() - MaxProblemLines : 0;
    // A done task skips the reasons, so that "done, but since then" is followed directly by "
    // missing: " and the frames.
    if (task.state != TaskState::Done)
        for (size_t i = from; i < problems.size(); ++i) line += (i == from ? ": " : "; ") + problems[i];
    if (!task.framesLeft.empty())
        line += (task.state == TaskState::Done ? " missing: " : "; frames left: ") +
                framesText(task.framesLeft, status.job.frames.step);
    // The path is given only for a log that was found, so that nobody is sent to a file that isn't
    // there.
    if (task.logFound && task.state != TaskState::Waiting) line += " (log: " + task.logPath + ")";
    return line + "\n";
}

// The video's length, from the frame count and the rate in FFmpeg's form.
std::string durationText(long long frames, const std::string& rate) {
    double perSecond = 0;
    int numerator = 0, denominator = 1;
    // A whole rate such as "40" fills the numerator alone, one match, and the denominator keeps
    // its 1. "40/3" fills both. So 48 frames last 1.20 s at "40" and 3.60 s at "40/3".
    if (std::sscanf(rate.c_str(), "%d/%d", &numerator, &denominator) >= 1 && denominator > 0)
        perSecond = static_cast<double>(numerator) / denominator;
    char text[32];
    // A rate that could not be read leaves perSecond at 0 and prints 0.00 s rather than dividing
    // by zero.
    std::snprintf(text, sizeof text, "%.2f s", perSecond > 0 ? frames / perSecond : 0.0);
    return text;
}

// "2nd", "3rd", "11th", "21st".
std::string ordinal(int n) {
    // The last two digits are checked first because 11, 12 and 13 take "th" although they end in
    // 1, 2 and 3. The same goes for 111, while 21 and 101 take "st".
    const int tens = n % 100, units = n % 10;
    const char* suffix = tens >= 11 && tens <= 13 ? "th"
                         : units == 1             ? "st"
                         : units == 2             ? "nd"
                         : units == 3             ? "rd"
                                                  : "th";
    return std::to_string(n) + suffix;
}

std::string perSecondText(const std::string& rate) {
    // The rate is text and may be a fraction, so the singular is found by comparing it with "1".
    return rate + (rate == "1" ? " frame a second" : " frames a second");
}

}  // namespace

// Names the last frame reached rather than the bound given: 0:10 in steps of 4 reads "0-8 in steps
// of 4". A single frame is named alone, without a step, which would mean nothing for it.
std::string frameSpanText(const FrameRange& frames) {
    if (frames.count() == 1) return std::to_string(frames.first);
    const int last = frames.frame(frames.count() - 1);
    return std::to_string(frames.first) + "-" + std::to_string(last) +
           (frames.step > 1 ? " in steps of " + std::to_string(frames.step) : "");
}

std::string taskFramesText(const FrameRange& frames) {
    return (frames.count() == 1 ? "frame " : "frames ") + frameSpanText(frames);
}

// Words each outcome of submitAnimation. Success goes to `out` and everything else to `err`. The
// exit status starts as failed, and only the cases that end otherwise change it, so a new kind of
// failure needs no line for it.
FarmReport reportSubmit(const SubmitOutcome& o) {
    FarmReport report;
    report.exitStatus = FarmExitFailed;
    const std::string farm = o.farmFolder;
    switch (o.status) {
    case SubmitOutcome::Status::Submitted:
        report.exitStatus = 0;
        report.out = Program + std::string("submitted job ") + o.jobId + ": " + frameCountText(o.job.frames.count()) +
                     " (" + frameSpanText(o.job.frames) + ") in " + taskCountText(o.tasks.size()) + " of at most " +
                     frameCountText(o.job.chunk) + "\n" + Program +
                     "the job script and the tasks' logs are in " + farm + "; progress: armaton-farm status " + farm +
                     "\n";
        break;
    // Counts as a success, since writing the script was all that was asked. The message leads on
    // to resubmit, which can submit the frames from the farm's record.
    case SubmitOutcome::Status::ScriptOnly:
        report.exitStatus = 0;
        report.out = Program + std::string("wrote the job script ") + farm + "/" + FarmScriptFileName +
                     " (nothing submitted); adapt it, then submit the frames with: armaton-farm resubmit " + farm + "\n";
        break;
    case SubmitOutcome::Status::BadArguments:
        report.exitStatus = FarmExitUsage;
        report.err = Program + o.problem + "\n";
        break;
    // Two situations share this status, told apart by `problem`. Empty, it means the record there
    // could be read and its job can be named. Otherwise the record is there but unreadable, and
    // status or resubmit would be no help, so removing it is suggested instead.
    case SubmitOutcome::Status::FolderTaken:
        report.err = Program + (o.problem.empty()
                                    ? "'" + farm + "' holds a farm already (job " + o.jobId +
                                          "): see armaton-farm status " + farm +
                                          ", render what is missing with armaton-farm resubmit " + farm +
                                          ", or give another --output"
                                    : "'" + o.path + "' is there but cannot be read (" + o.problem +
                                          "): nothing written; remove it or give another --output") +
                     "\n";
        break;
    // The job id tells on which side of sbatch the writing failed. Without an id nothing runs.
    // With one, the job is in Slurm's hands although the record lacks it, so the user has to be
    // told the id here.
    case SubmitOutcome::Status::NotWritten:
        report.err = Program + (o.jobId.empty() ? "couldn't write '" + o.path + "'" + reason(o.error) +
                                                      " (nothing submitted)"
                                                : "submitted job " + o.jobId + ", but couldn't write '" + o.path +
                                                      "'" + reason(o.error) + ": armaton-farm status won't know of it") +
                     "\n";
        break;
    case SubmitOutcome::Status::SbatchFailed:
        report.err = Program + program(o.sbatch, "sbatch") + " (nothing submitted; the job script is " + farm + "/" +
                     FarmScriptFileName + ")\n";
        break;
    }
    return report;
}

// Builds the report from the top down: the total, a note about the queue, one paragraph a job,
// then the command that would help next. `folder` is used in the text and the commands as the
// caller gave it.
FarmReport reportStatus(const FarmStatus& status, const std::string& folder) {
    FarmReport report;
    if (!status.read) {
        report.err = Program + status.problem + "\n";
        report.exitStatus = FarmExitFailed;
        return report;
    }
    const int step = status.job.frames.step;
    // The size is cast before subtracting to keep the sum signed.
    const long long done = status.frames - static_cast<long long>(status.missing.size());
    std::string& out = report.out;
    out = folder + ": " + std::to_string(done) + " of " + frameCountText(status.frames) + " done";
    out += status.missing.empty() ? ", every one\n" : "; missing: " + framesText(status.missing, step) + "\n";
    // Not a failure in itself: the frames are judged by their files, and only the tasks that have
    // not ended by their logs stay "not known".
    if (!status.queue.known) out += "  (Slurm's queue could not be read: " + status.queue.problem + ")\n";
    for (const FarmSubmission& submission : status.job.submissions) {
        // A map ordered by the state, so the counts come in the enum's order and states that no
        // task has are left out: "job 1234: 5 tasks: 1 running, 3 done, 1 failed".
        std::map<TaskState, size_t> counts;
        // The tasks' lines are collected apart because the heading with the counts has to come
        // first, and the counts are complete only after the loop.
        std::string lines;
        size_t tasks = 0;
        for (const TaskStatus& task : status.tasks) {
            if (task.jobId != submission.jobId) continue;
            ++tasks;
            ++counts[task.state];
            // The tasks that left frames behind; those that wait or run are counted only.
            const bool alive = task.state == TaskState::Waiting || task.state == TaskState::Running;
            // An unknown state does not count as alive here, so such a task gets a line saying
            // that its end could not be found out.
            if (!alive && !task.framesLeft.empty()) lines += taskLine(task, status);
        }
        out += "job " + submission.jobId + ": " + taskCountText(tasks);
        std::string sep = ": ";
        for (const auto& count : counts) {
            out += sep + std::to_string(count.second) + " " + stateText(count.first);
            sep = ", ";
        }
        out += "\n" + lines;
    }
    // Before the first submission this line already names the resubmit command, so the hint below
    // is held back to avoid giving it twice.
    if (status.job.submissions.empty()) out += "nothing submitted yet: armaton-farm resubmit " + folder + "\n";
    if (!status.toRedo.empty() && !status.job.submissions.empty())
        out += "to render the " + frameCountText(static_cast<long long>(status.toRedo.size())) +
               " that no task will: armaton-farm resubmit " + folder + "\n";
    // Goes by the files alone: while tasks still wait or run the status says that frames are
    // missing, and it turns 0 once every frame is done. A script can therefore poll this command.
    report.exitStatus = status.missing.empty() ? 0 : FarmExitFramesMissing;
    return report;
}

// Words each outcome of resubmitMissing. The successful cases, those with nothing to submit
// included, leave the exit status at FarmReport's default; the failures set it.
FarmReport reportResubmit(const ResubmitOutcome& o, const std::string& folder) {
    FarmReport report;
    const FarmStatus& before = o.before;
    const int step = before.job.frames.step;
    // When the queue could not be read, tasks without an end in their logs may still be running.
    // Their frames are left out like those of live tasks, and the user is told that this is the
    // reason.
    const std::string why = before.queue.known ? "their tasks still wait or run"
                                               : "their tasks have not ended by their logs, and Slurm's queue could "
                                                 "not be read (" + before.queue.problem + ")";
    // Stays empty when no frame was held back, so it can be joined to a message without a check.
    // It is a whole line with its own line end.
    const std::string inHand = before.inHand.empty()
                                   ? ""
                                   : Program + frameCountText(static_cast<long long>(before.inHand.size())) + " (" +
                                         framesText(before.inHand, step) + ") left out: " + why + "\n";
    switch (o.status) {
    case ResubmitOutcome::Status::Submitted:
        report.out = Program + std::string("submitted job ") + o.jobId + ": " +
                     frameCountText(static_cast<long long>(o.frames.size())) + " (" + framesText(o.frames, step) +
                     ") in " + taskCountText(o.tasks.size()) + "; progress: armaton-farm status " + folder + "\n" +
                     inHand;
        break;
    case ResubmitOutcome::Status::NothingMissing:
        report.out = Program + std::string("every frame is done (") + std::to_string(before.frames) + " of " +
                     std::to_string(before.frames) + "): nothing to submit\n";
        break;
    // The frames held back are explained first, so that "nothing submitted" reads as the result.
    case ResubmitOutcome::Status::NothingToRedo:
        report.out = inHand + Program + "nothing submitted\n";
        break;
    case ResubmitOutcome::Status::NotRead:
        report.err = Program + before.problem + "\n";
        report.exitStatus = FarmExitFailed;
        break;
    // As in reportSubmit, an empty job id means that the failure came before anything was
    // submitted.
    case ResubmitOutcome::Status::NotWritten:
        report.err = Program + (o.jobId.empty() ? "couldn't write '" + o.path + "'" + reason(o.error) +
                                                      " (nothing submitted)"
                                                : "submitted job " + o.jobId + ", but couldn't write '" + o.path +
                                                      "'" + reason(o.error) + ": armaton-farm status won't know of it") +
                     "\n";
        report.exitStatus = FarmExitFailed;
        break;
    case ResubmitOutcome::Status::SbatchFailed:
        report.err = Program + program(o.sbatch, "sbatch") + " (nothing submitted)\n";
        report.exitStatus = FarmExitFailed;
        break;
    }
    return report;
}

// Words each outcome of makeVideo. The request supplies the file names as the user gave them, the
// outcome what was made.
FarmReport reportVideo(const VideoOutcome& o, const VideoRequest& request) {
    FarmReport report;
    report.exitStatus = FarmExitFailed;
    switch (o.status) {
    case VideoOutcome::Status::Written: {
        report.exitStatus = 0;
        // The size of the video, not of the frames. The two differ when a side is odd: frames of
        // 801x600 give a video of 802x600, and then the note about padding is added.
        const std::string size = std::to_string(o.videoWidth) + "x" + std::to_string(o.videoHeight);
        if (o.padded())
            report.out += Program + std::string("the frames are ") + std::to_string(o.width) + "x" +
                          std::to_string(o.height) + " pixels; H.264 needs even sides, so the video is " + size +
                          ", the frames padded with black at the right and the bottom\n";
        report.out += Program + std::string("wrote ") + request.video + ": " + frameCountText(o.frameCount) + " (" +
                      frameSpanText(o.frames) +
                      "), " + size + " pixels, H.264 at " + perSecondText(o.rate) + ", " +
                      durationText(o.frameCount, o.rate) + "\n";
        if (!request.preview.empty())
            report.out += Program + std::string("wrote ") + request.preview + ": a preview of " +
                          std::to_string(o.previewWidth) + "x" + std::to_string(o.previewHeight) + " pixels at " +
                          perSecondText(o.previewRate) +
                          (o.previewEvery > 1 ? " (every " + ordinal(o.previewEvery) + " frame)" : "") + "\n";
        break;
    }
    case VideoOutcome::Status::BadArguments:
        report.exitStatus = FarmExitUsage;
        report.err = Program + o.problem + "\n";
        break;
    // The count is set against all frames of the animation, as in "3 of 48 frames missing or
    // incomplete". One path is given as an example, so the user sees which folder was looked in.
    case VideoOutcome::Status::FramesMissing:
        report.err = Program + std::to_string(o.missing.size()) + " of " + frameCountText(o.frameCount) +
                     " missing or incomplete: " + framesText(o.missing, o.frames.step) + " (the first: '" +
                     o.missingPath + "'); no video written\n";
        break;
    // A nonzero `error` means that a file could not be written. With 0 the trouble was FFmpeg
    // itself, and program() tells a failed start from a bad end. The package is named only when it
    // did not start, since that may mean it isn't installed.
    case VideoOutcome::Status::NotWritten:
        if (o.error)
            report.err =
                Program + "couldn't write '" + o.path + "'" + reason(o.error) + " (no file written or changed)\n";
        else
            report.err = Program + program(o.ffmpeg, "ffmpeg") + (o.ffmpeg.started ? "" : " (package ffmpeg)") +
                         "; no video written\n";
        break;
    }
    return report;
}

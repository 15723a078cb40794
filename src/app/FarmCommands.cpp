// The farm's commands: the files of a farm's folder written and read, sbatch
// and squeue run for Slurm, ffmpeg fed the frames for the video.
#include "app/FarmCommands.h"

#include "app/BatchExporter.h"  // for: ExportPlan
#include "app/OutputFormat.h"
#include "image/AtomicFile.h"

#include <algorithm>  // for: find(), min()
#include <cerrno>
#include <cstring>  // for: strerror()
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>  // for: mkdir(), stat()

namespace {

bool readWhole(const std::string& path, std::string& text, int& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = errno ? errno : ENOENT;
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) {
        error = EIO;
        return false;
    }
    text = bytes.str();
    return true;
}

bool writeWhole(const std::string& path, const std::string& text) {
    return AtomicFile::writeWhole(path.c_str(), text.data(), text.size());
}

bool isFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes the folder and those above it that are missing; false (errno set)
// when one cannot be made.
bool makeFolders(const std::string& path) {
    if (path.empty() || isFolder(path)) return true;
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash))) return false;
    return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// `path` from `base` (absolute), without "." parts or a trailing slash.
std::string absolutePath(const std::string& path, const std::string& base) {
    const std::string whole = !path.empty() && path[0] == '/' ? path : base + "/" + path;
    std::string clean;
    std::istringstream parts(whole);
    std::string part;
    while (std::getline(parts, part, '/'))
        if (!part.empty() && part != ".") clean += "/" + part;
    return clean.empty() ? "/" : clean;
}

// A path that an #SBATCH line can hold as one word, and that sbatch takes
// as it is ("%" starts one of its replacements, "%A" in the log's name).
bool oneWord(const std::string& path) {
    return path.find_first_of(" \t\n\"'\\%") == std::string::npos;
}

// The exporter's arguments without those the farm gives each task itself:
// --frames (each task's own) and --skip-existing (always).
std::vector<std::string> withoutFarmArguments(const std::vector<std::string>& args) {
    std::vector<std::string> kept;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded) {
            if (arg == "--") optionsEnded = true;
            if (arg == "--skip-existing" || arg.rfind("--frames=", 0) == 0) continue;
            if (arg == "--frames") {
                ++i;  // and its value
                continue;
            }
        }
        kept.push_back(arg);
    }
    return kept;
}

// The exporter's arguments parsed, as the tasks' exporter will parse them;
// false with a reason.
bool parseForFarm(const std::vector<std::string>& args, ExportOptions& options, std::string& problem) {
    const ParsedArguments parsed = parseExportArguments(args);
    if (!parsed.ok) {
        problem = "the exporter's arguments: " + parsed.error;
        return false;
    }
    if (parsed.options.showHelp || parsed.options.showVersion) {
        problem = "the exporter's arguments ask for its --help or --version, not for frames";
        return false;
    }
    if (!parsed.options.animated) {
        problem = "the exporter's arguments need --frames FIRST:LAST[:STEP] or --animation FILE: the frames to share "
                  "among the tasks";
        return false;
    }
    for (const RequestedOutput& output : parsed.options.outputs)
        if (output.format->extent != OutputExtent::FilePerFrame) {
            problem = std::string(output.format->option) +
                      " writes one file for the whole animation, which tasks cannot share: write it with "
                      "armaton-export alone";
            return false;
        }
    options = parsed.options;
    return true;
}

// Which frames of the animation are done: every file of the frame there and
// complete, for every pose. By frame index.
std::vector<bool> framesDone(const ExportOptions& options, const std::string& baseFolder) {
    const ExportPlan plan(options);
    std::vector<bool> done(static_cast<size_t>(plan.framesPerPose()), true);
    for (long long p = 0; p < plan.poseCount(); ++p)
        for (long long i = 0; i < plan.framesPerPose(); ++i)
            for (size_t o = 0; o < plan.outputs().size() && done[static_cast<size_t>(i)]; ++o) {
                const std::string path = absolutePath(plan.path(o, p, i), baseFolder);
                if (!isCompleteOutputFile(*plan.outputs()[o].format, path)) done[static_cast<size_t>(i)] = false;
            }
    return done;
}

// The job id sbatch --parsable printed ("1234" or "1234;cluster"); empty
// when it printed none.
std::string jobIdFrom(const std::string& out) {
    std::string id = out.substr(0, out.find_first_of(";\n"));
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) return "";
    return id;
}

}  // namespace

bool loadFarmJob(const std::string& farmFolder, FarmJob& job, std::string& problem) {
    const std::string path = farmFolder + "/" + FarmJobFileName;
    std::string text;
    int error = 0;
    if (!readWhole(path, text, error)) {
        problem = "couldn't read the farm's record '" + path + "': " + std::strerror(error) +
                  (error == ENOENT ? " (is it the folder given to armaton-farm submit?)" : "");
        return false;
    }
    const FarmRead read = parseFarmJob(text, path, job);
    if (!read.ok) problem = read.error;
    return read.ok;
}

namespace {

// Writes the task list and submits it with the farm's script; the job's id,
// or a failure in the outcome's fields.
template <class Outcome>
bool submitTasks(const std::string& farmFolder, FarmJob& job, const std::vector<FrameRange>& tasks, int concurrency,
                 Outcome& outcome) {
    const std::string listName = job.nextTaskListName();
    const std::string list = farmFolder + "/" + listName;
    if (!writeWhole(list, taskListText(tasks))) {
        outcome.status = Outcome::Status::NotWritten;
        outcome.path = list;
        outcome.error = errno;
        return false;
    }
    outcome.sbatch = runProgram(sbatchCommand(farmFolder + "/" + FarmScriptFileName, list, tasks.size(), concurrency));
    outcome.jobId = jobIdFrom(outcome.sbatch.out);
    if (!outcome.sbatch.succeeded() || outcome.jobId.empty()) {
        outcome.status = Outcome::Status::SbatchFailed;
        return false;
    }
    job.submissions.push_back({outcome.jobId, listName});
    const std::string record = farmFolder + "/" + FarmJobFileName;
    if (!writeWhole(record, farmJobText(job))) {
        outcome.status = Outcome::Status::NotWritten;  // submitted, though: the job id says which
        outcome.path = record;
        outcome.error = errno;
        return false;
    }
    outcome.status = Outcome::Status::Submitted;
    return true;
}

}  // namespace

// --- Submit -----------------------------------------------------------------

SubmitOutcome submitAnimation(const SubmitRequest& request) {
    SubmitOutcome outcome;
    ExportOptions options;
    if (!parseForFarm(request.exportArguments, options, outcome.problem)) return outcome;
    if (!options.animationFile.empty()) {
        // The user's keyed animation, read as the tasks will read it (from
        // the working folder): without --frames, its keys give the frames.
        ExportOptions read = options;
        read.animationFile = absolutePath(options.animationFile, request.workingFolder);
        const AnimationLoad load = loadExportAnimation(read);
        if (!load.ok) {
            outcome.problem = "the exporter's arguments: " + load.error;
            return outcome;
        }
        options.frames = read.frames;
    }
    for (const std::string& arg : request.exportArguments)
        if (arg.find_first_of("\r\n") != std::string::npos) {
            outcome.problem = "an exporter's argument holds a line end, which the job script cannot pass on";
            return outcome;
        }

    // The farm's folder: by default the frames' own.
    const ExportPlan plan(options);
    const std::string given = request.farmFolder.empty() ? folderOf(plan.path(0, 0, 0)) : request.farmFolder;
    outcome.farmFolder = absolutePath(given, request.workingFolder);
    for (const std::string& path : {request.workingFolder, outcome.farmFolder})
        if (!oneWord(path)) {
            outcome.problem =
                "the folder '" + path + "' holds a space, a quote or a '%', which an #SBATCH line cannot pass on";
            return outcome;
        }

    FarmJob& job = outcome.job;
    job.folder = request.workingFolder;
    job.exporter = request.exporter;
    job.arguments = withoutFarmArguments(request.exportArguments);
    job.frames = options.frames;
    job.chunk = request.chunk;
    job.concurrency = request.concurrency;

    const std::string record = outcome.farmFolder + "/" + FarmJobFileName;
    FarmJob earlier;
    std::string problem;
    struct stat info;
    if (stat(record.c_str(), &info) == 0 && !(loadFarmJob(outcome.farmFolder, earlier, problem) &&
                                              earlier.submissions.empty())) {
        // A farm submitted from here before (or a record that cannot be read)
        // is not replaced: its frames may be rendering.
        outcome.status = SubmitOutcome::Status::FolderTaken;
        outcome.path = record;
        outcome.problem = problem;
        if (!earlier.submissions.empty()) outcome.jobId = earlier.submissions.back().jobId;
        return outcome;
    }
    for (const std::string& folder : {outcome.farmFolder, outcome.farmFolder + "/" + FarmLogFolderName})
        if (!makeFolders(folder)) {
            outcome.status = SubmitOutcome::Status::NotWritten;
            outcome.path = folder;
            outcome.error = errno;
            return outcome;
        }

    outcome.tasks = splitIntoTasks(job.frames, job.chunk);
    JobScriptSettings settings;
    settings.farmFolder = outcome.farmFolder;
    settings.passThreads = !options.output("--render").empty() && options.formatOptions.count("--threads") == 0;
    settings.needsDisplay = options.needsDisplay();
    settings.firstTasks = outcome.tasks.size();
    const std::string script = outcome.farmFolder + "/" + FarmScriptFileName;
    for (const auto& file : {std::make_pair(script, jobScriptText(job, request.resources, settings)),
                             std::make_pair(record, farmJobText(job))})
        if (!writeWhole(file.first, file.second)) {
            outcome.status = SubmitOutcome::Status::NotWritten;
            outcome.path = file.first;
            outcome.error = errno;
            return outcome;
        }
    chmod(script.c_str(), 0755);  // runnable by hand too; sbatch needs no more than reading it

    if (!request.submit) {
        // Written for the user to adapt: the task list is written by the
        // first resubmit, with the frames still missing then.
        outcome.status = SubmitOutcome::Status::ScriptOnly;
        return outcome;
    }
    submitTasks(outcome.farmFolder, job, outcome.tasks, job.concurrency, outcome);
    return outcome;
}

// --- Status -------------------------------------------------------------------

QueueState readSlurmQueue(const std::vector<std::string>& jobIds) {
    QueueState queue;
    if (jobIds.empty()) {
        queue.known = true;
        return queue;
    }
    std::string list;
    for (const std::string& id : jobIds) list += (list.empty() ? "" : ",") + id;
    // One line per task ("1234_5 PD"), pending ones too.
    const ProgramOutcome squeue = runProgram({"squeue", "--noheader", "--array", "--jobs=" + list, "--format=%i %t"});
    if (!squeue.succeeded()) {
        // Jobs that ended long ago are forgotten by the controller, which
        // then calls their ids invalid: none of them waits or runs.
        if (squeue.started && squeue.err.find("Invalid job id") != std::string::npos) {
            queue.known = true;
            return queue;
        }
        queue.problem = "squeue " + squeue.endText() + (squeue.err.empty() ? "" : ": " + squeue.err);
        while (!queue.problem.empty() && queue.problem.back() == '\n') queue.problem.pop_back();
        return queue;
    }
    queue.known = true;
    std::istringstream lines(squeue.out);
    std::string task, state;
    while (lines >> task >> state) (state == "PD" ? queue.waiting : queue.running).insert(task);
    return queue;
}

bool FarmStatus::anyAlive() const {
    for (const TaskStatus& task : tasks)
        if (task.state == TaskState::Waiting || task.state == TaskState::Running || task.state == TaskState::Unknown)
            return true;
    return false;
}

FarmStatus readFarmStatus(const std::string& farmFolder, const QueueReader& queue) {
    FarmStatus status;
    status.farmFolder = farmFolder;
    FarmJob& job = status.job;
    if (!loadFarmJob(farmFolder, job, status.problem)) return status;
    ExportOptions options;
    if (!parseForFarm(job.exportArguments(job.frames), options, status.problem)) {
        status.problem = farmFolder + "/" + FarmJobFileName + ": " + status.problem;
        return status;
    }
    status.frames = job.frames.count();

    // The queue first, then the logs, then the frames: a task the queue no
    // longer holds has written its log's end, and a task whose log has ended
    // has put its frames in place, so what is read last is never older than
    // what was read before it.
    std::vector<std::string> ids;
    for (const FarmSubmission& submission : job.submissions) ids.push_back(submission.jobId);
    status.queue = queue(ids);

    std::map<int, size_t> owner;  // each frame's latest task: the one that renders it, or last tried to
    for (const FarmSubmission& submission : job.submissions) {
        const std::string listPath = farmFolder + "/" + submission.taskList;
        std::string text;
        int error = 0;
        std::vector<FrameRange> ranges;
        if (!readWhole(listPath, text, error)) {
            status.problem = "couldn't read the task list '" + listPath + "': " + std::strerror(error);
            return status;
        }
        const FarmRead read = parseTaskList(text, listPath, ranges);
        if (!read.ok) {
            status.problem = read.error;
            return status;
        }
        for (size_t index = 0; index < ranges.size(); ++index) {
            TaskStatus task;
            task.jobId = submission.jobId;
            task.index = index;
            task.frames = ranges[index];
            task.logPath = taskLogPath(farmFolder, submission.jobId, index);
            std::string log;
            task.logFound = readWhole(task.logPath, log, error);
            task.log = readTaskLog(log);
            const std::string name = submission.jobId + "_" + std::to_string(index);
            if (task.log.ended)
                task.state = task.log.exitStatus == 0     ? TaskState::Done
                             : task.log.exitStatus > 128 ? TaskState::Stopped
                                                         : TaskState::Failed;
            else if (!status.queue.known)
                task.state = TaskState::Unknown;
            else if (status.queue.running.count(name))
                task.state = TaskState::Running;
            else if (status.queue.waiting.count(name))
                task.state = TaskState::Waiting;
            else
                task.state = TaskState::Lost;
            for (long long f = 0; f < task.frames.count(); ++f) owner[task.frames.frame(f)] = status.tasks.size();
            status.tasks.push_back(task);
        }
    }

    const std::vector<bool> done = framesDone(options, job.folder);
    for (long long i = 0; i < status.frames; ++i) {
        if (done[static_cast<size_t>(i)]) continue;
        const int frame = job.frames.frame(i);
        status.missing.push_back(frame);
        const auto task = owner.find(frame);  // none: a frame no list holds (a list edited by hand)
        if (task == owner.end()) {
            status.toRedo.push_back(frame);
            continue;
        }
        // A missing frame is left by each task that had it, in order of submission.
        for (TaskStatus& each : status.tasks) {
            const FrameRange& r = each.frames;
            if (frame >= r.first && frame <= r.frame(r.count() - 1) && (frame - r.first) % r.step == 0)
                each.framesLeft.push_back(frame);
        }
        const TaskState state = status.tasks[task->second].state;
        const bool alive = state == TaskState::Waiting || state == TaskState::Running || state == TaskState::Unknown;
        (alive ? status.inHand : status.toRedo).push_back(frame);
    }
    status.read = true;
    return status;
}

// --- Resubmit -----------------------------------------------------------------

ResubmitOutcome resubmitMissing(const ResubmitRequest& request, const QueueReader& queue) {
    ResubmitOutcome outcome;
    outcome.before = readFarmStatus(request.farmFolder, queue);
    const FarmStatus& before = outcome.before;
    if (!before.read) return outcome;
    if (before.missing.empty()) {
        outcome.status = ResubmitOutcome::Status::NothingMissing;
        return outcome;
    }
    if (before.toRedo.empty()) {
        outcome.status = ResubmitOutcome::Status::NothingToRedo;
        return outcome;
    }
    FarmJob job = before.job;
    const int chunk = request.chunk > 0 ? request.chunk : job.chunk;
    const int concurrency = request.concurrency >= 0 ? request.concurrency : job.concurrency;
    outcome.frames = before.toRedo;
    outcome.tasks = tasksForFrames(outcome.frames, job.frames, chunk);
    submitTasks(request.farmFolder, job, outcome.tasks, concurrency, outcome);
    return outcome;
}

// --- Video --------------------------------------------------------------------

namespace {

// The picture output whose frames make the video: rendered, else PNG, else BMP.
const RequestedOutput* pictureOutput(const ExportOptions& options) {
    for (const char* option : {"--render", "--png", "--bmp"})
        for (const RequestedOutput& output : options.outputs)
            if (output.format->option == std::string(option)) return &output;
    return nullptr;
}

// "40", "20" or "40/3": frames a second for every `every`th of `step`-apart frames.
std::string rateText(int step, int every) {
    const long long denominator = static_cast<long long>(step) * every;
    if (AnimationFramesPerSecond % denominator == 0) return std::to_string(AnimationFramesPerSecond / denominator);
    return std::to_string(AnimationFramesPerSecond) + "/" + std::to_string(denominator);
}

// Feeds the frames' files, whole and in order, to an encoder's input.
bool feedFrames(int fd, const std::vector<std::string>& paths) {
    std::vector<char> bytes;
    for (const std::string& path : paths) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) return false;
        if (!writeAll(fd, bytes.data(), bytes.size())) return false;
    }
    return true;
}

}  // namespace

VideoOutcome makeVideo(const VideoRequest& request) {
    VideoOutcome outcome;
    const ParsedArguments parsed = parseExportArguments(request.exportArguments);
    if (!parsed.ok) {
        outcome.problem = "the exporter's arguments: " + parsed.error;
        return outcome;
    }
    const ExportOptions& options = parsed.options;
    const RequestedOutput* pictures = pictureOutput(options);
    if (!options.animated || !pictures) {
        outcome.problem = "the exporter's arguments need --frames and pictures (--render, --png or --bmp) to make "
                          "a video of";
        return outcome;
    }
    if (options.poseFiles.size() > 1) {
        outcome.problem = "the exporter's arguments name several poses: a video shows one; give one pose";
        return outcome;
    }
    const auto endsWith = [](const std::string& name, const std::string& end) {
        return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    const bool gif = endsWith(request.preview, ".gif"), webp = endsWith(request.preview, ".webp");
    if (!request.preview.empty() && !gif && !webp) {
        outcome.problem = "the preview '" + request.preview + "' should be a .gif or a .webp file";
        return outcome;
    }

    // Every frame there, or no video: a missing one is said by number.
    ExportOptions only = options;
    only.outputs = {*pictures};
    const ExportPlan plan(only);
    outcome.frames = options.frames;
    outcome.frameCount = plan.framesPerPose();
    std::vector<std::string> paths;
    for (long long i = 0; i < plan.framesPerPose(); ++i) {
        const std::string path = request.baseFolder.empty() || plan.path(0, 0, i)[0] == '/'
                                     ? plan.path(0, 0, i)
                                     : request.baseFolder + "/" + plan.path(0, 0, i);
        if (!isCompleteOutputFile(*pictures->format, path)) {
            if (outcome.missing.empty()) outcome.missingPath = path;
            outcome.missing.push_back(plan.frameNumber(i));
        }
        paths.push_back(path);
    }
    if (!outcome.missing.empty()) {
        outcome.status = VideoOutcome::Status::FramesMissing;
        return outcome;
    }

    // H.264 in 4:2:0 halves the colour in both directions: even sides.
    outcome.width = options.width;
    outcome.height = options.height;
    outcome.videoWidth = (options.width + 1) / 2 * 2;
    outcome.videoHeight = (options.height + 1) / 2 * 2;
    outcome.rate = rateText(options.frames.step, 1);
    const char* const inputCodec = pictures->format->option == std::string("--bmp") ? "bmp" : "png";
    std::vector<std::string> command = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostats",
                                        "-f", "image2pipe", "-framerate", outcome.rate, "-c:v", inputCodec, "-i", "-"};

    AtomicFile video, preview;
    if (!video.open(request.video.c_str())) {
        outcome.status = VideoOutcome::Status::NotWritten;
        outcome.path = request.video;
        outcome.error = errno;
        return outcome;
    }
    if (outcome.padded())
        command.insert(command.end(), {"-vf", "pad=" + std::to_string(outcome.videoWidth) + ":" +
                                                  std::to_string(outcome.videoHeight) + ":0:0:black"});
    command.insert(command.end(), {"-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p",
                                   "-movflags", "+faststart", "-f", "mp4", "-y", video.writingPath()});

    if (!request.preview.empty()) {
        if (!preview.open(request.preview.c_str())) {
            outcome.status = VideoOutcome::Status::NotWritten;
            outcome.path = request.preview;
            outcome.error = errno;
            return outcome;
        }
        const double scale = std::min(1.0, static_cast<double>(PreviewMaxWidth) / options.width);
        outcome.previewWidth = std::max(1, static_cast<int>(options.width * scale + 0.5));
        outcome.previewHeight = std::max(1, static_cast<int>(options.height * scale + 0.5));
        // GIF: at most 20 frames a second, as every 2nd frame of 40.
        const int perSecond = AnimationFramesPerSecond / options.frames.step;
        outcome.previewEvery = gif && perSecond > GifMaxFramesPerSecond ? (perSecond + GifMaxFramesPerSecond - 1) /
                                                                              GifMaxFramesPerSecond
                                                                        : 1;
        outcome.previewRate = rateText(options.frames.step, outcome.previewEvery);
        std::string filter = "scale=" + std::to_string(outcome.previewWidth) + ":" +
                             std::to_string(outcome.previewHeight) + ":flags=lanczos";
        if (outcome.previewEvery > 1)
            filter = "select='not(mod(n\\," + std::to_string(outcome.previewEvery) + "))',setpts=N/(" +
                     outcome.previewRate + ")/TB," + filter;
        if (gif) {
            filter += ",split[a][b];[a]palettegen[p];[b][p]paletteuse";
            command.insert(command.end(), {"-vf", filter, "-r", outcome.previewRate, "-loop", "0", "-f", "gif", "-y",
                                           preview.writingPath()});
        } else {
            command.insert(command.end(), {"-vf", filter, "-c:v", "libwebp_anim", "-quality", "75", "-loop", "0", "-f",
                                           "webp", "-y", preview.writingPath()});
        }
    }

    outcome.ffmpeg = runProgram(command, [&paths](int fd) { return feedFrames(fd, paths); });
    if (!outcome.ffmpeg.succeeded()) {
        outcome.status = VideoOutcome::Status::NotWritten;
        outcome.path = request.video;
        return outcome;
    }
    for (AtomicFile* file : {&video, &preview}) {
        if (!file->isOpen()) continue;
        const std::string path = file == &video ? request.video : request.preview;
        if (!file->commit()) {
            outcome.status = VideoOutcome::Status::NotWritten;
            outcome.path = path;
            outcome.error = errno;
            return outcome;
        }
    }
    outcome.status = VideoOutcome::Status::Written;
    return outcome;
}

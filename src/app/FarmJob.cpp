// The farm's record and task lists as text, read line by line with the place
// of the first mistake; the frames split into tasks.
#include "app/FarmJob.h"

#include <algorithm>  // for: min()
#include <climits>    // for: INT_MAX, LLONG_MAX
#include <sstream>

namespace {

// A whole number of at most `max`, digits only.
bool parseWhole(const std::string& text, long long max, long long& value) {
    // The cap of 12 characters keeps the sum below far inside a long long, so the digits need no
    // overflow check whatever `max` is. It also counts leading zeros.
    if (text.empty() || text.size() > 12) return false;
    long long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n > max) return false;
    value = n;
    return true;
}

// Shapes text from the file for an error message: at most 40 bytes and then "...", with control
// characters such as a tab shown as '?', so that the message stays on one line.
std::string quoted(const std::string& text) {
    std::string shown = text.size() > 40 ? text.substr(0, 40) + "..." : text;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return "'" + shown + "'";
}

// The lines of a text, each with its number from 1; blank lines and "#"
// comments are left out by the readers.
class LineReader {
public:
    // The text is copied into the stream, but the file name is held by reference, so the caller's
    // string must outlive the reader.
    LineReader(const std::string& text, const std::string& fileName) : in(text), fileName(fileName) {}

    // Advances to the next line that carries content. `number` counts the skipped lines too, so
    // the place in a message matches what an editor shows. A '#' marks a comment only as the first
    // character: "argument #1" is still a setting.
    bool next() {
        while (std::getline(in, line)) {
            ++number;
            while (!line.empty() && line.back() == '\r') line.pop_back();  // a file saved with CR LF
            if (!line.empty() && line[0] != '#') return true;
        }
        line.clear();
        ++number;  // past the last line, for "expected ... at the end"
        return false;
    }

    // Builds a failed result placed on the line read last. After next() has returned false, that
    // is the line after the end of the text.
    FarmRead fail(size_t column, const std::string& what) const {
        FarmRead read;
        read.error = fileName + ":" + std::to_string(number) + ":" + std::to_string(column) + ": " + what;
        return read;
    }

    std::string line;
    int number = 0;

private:
    std::istringstream in;
    const std::string& fileName;
};

}  // namespace

// Puts --frames with the given range ahead of the stored arguments. These are kept without a
// --frames of their own, so the same list serves one task or the whole animation.
std::vector<std::string> FarmJob::exportArguments(const FrameRange& range) const {
    std::vector<std::string> args = {"--frames", frameRangeText(range)};
    args.insert(args.end(), arguments.begin(), arguments.end());
    return args;
}

// Numbers the list by the submissions recorded so far: with two of them the next is
// "armaton-farm-3.tasks". The name has to be taken before the new submission is added to the
// record, or it moves on by one.
std::string FarmJob::nextTaskListName() const {
    return "armaton-farm-" + std::to_string(submissions.size() + 1) + ".tasks";
}

std::string frameRangeText(const FrameRange& range) {
    // For example 0:10 in steps of 4 reaches 0, 4 and 8, and is written "0:8:4".
    const int last = range.frame(range.count() - 1);  // the last frame reached, not the bound given
    return std::to_string(range.first) + ":" + std::to_string(last) + ":" + std::to_string(range.step);
}

bool parseFrameRange(const std::string& text, FrameRange& range) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    // When there is no second colon the step stays 1. A third colon ends up in the step's text,
    // where parseWhole refuses it, as it refuses an empty part in "0:47:".
    const size_t second = text.find(':', colon + 1);
    long long first = 0, last = 0, step = 1;
    if (!parseWhole(text.substr(0, colon), INT_MAX, first)) return false;
    if (!parseWhole(text.substr(colon + 1, second == std::string::npos ? std::string::npos : second - colon - 1),
                    INT_MAX, last))
        return false;
    if (second != std::string::npos && !parseWhole(text.substr(second + 1), INT_MAX, step)) return false;
    if (last < first || step < 1) return false;
    // Assigned only after every check has passed, so a refused text leaves the caller's range as
    // it was. The casts are in range because each part was held to INT_MAX.
    range.first = static_cast<int>(first);
    range.last = static_cast<int>(last);
    range.step = static_cast<int>(step);
    return true;
}

// Writes what parseFarmJob reads, so a new setting has to be added to both. Values are written as
// they stand, without quoting, which is why none may hold a line end: the rest of it would be read
// as a setting of its own. Arguments and submissions keep their order.
std::string farmJobText(const FarmJob& job) {
    std::string text = std::string(FarmJobFirstLine) + "\n";
    text += "# An animation rendered by Armaton as Slurm job arrays, written by armaton-farm\n"
            "# submit and read by armaton-farm status, resubmit and video. The exporter's\n"
            "# arguments, one a line, are run from the folder below with each task's frames.\n";
    text += "folder " + job.folder + "\n";
    text += "exporter " + job.exporter + "\n";
    text += "frames " + frameRangeText(job.frames) + "\n";
    text += "chunk " + std::to_string(job.chunk) + "\n";
    text += "concurrency " + std::to_string(job.concurrency) + "\n";
    for (const std::string& argument : job.arguments) text += "argument " + argument + "\n";
    for (const FarmSubmission& submission : job.submissions)
        text += "submitted " + submission.jobId + " " + submission.taskList + "\n";
    return text;
}

FarmRead parseFarmJob(const std::string& text, const std::string& fileName, FarmJob& job) {
    LineReader lines(text, fileName);
    // The first line must match whole. Blank lines and comments may stand before it, since next()
    // skips them.
    if (!lines.next() || lines.line != FarmJobFirstLine)
        return lines.fail(1, "expected the line '" + std::string(FarmJobFirstLine) + "' first");
    // Everything is gathered in a local record and copied to `job` at the very end, so a mistake
    // anywhere leaves the caller's record untouched.
    FarmJob read;
    read.chunk = 0;  // given or refused
    // The line each single setting was found on, 0 while not seen. This serves both to refuse a
    // second one and to notice a missing one at the end.
    int folderLine = 0, exporterLine = 0, framesLine = 0, chunkLine = 0, concurrencyLine = 0;
    while (lines.next()) {
        const std::string& line = lines.line;
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        // Only the first space separates key from value, so paths and arguments keep the spaces
        // they contain. "argument" followed by nothing reads as an empty argument.
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        // Columns count from 1 and one space follows the key: in "chunk 0" the value starts at
        // column 7.
        const size_t valueColumn = key.size() + 2;
        // A setting that holds one value: given once.
        int* once = key == "folder" ? &folderLine : key == "exporter" ? &exporterLine : key == "frames" ? &framesLine
                  : key == "chunk" ? &chunkLine : key == "concurrency" ? &concurrencyLine : nullptr;
        if (once) {
            if (*once) return lines.fail(1, "'" + key + "' given twice (first on line " + std::to_string(*once) + ")");
            *once = lines.number;
        }
        long long number = 0;
        if (key == "folder") {
            if (value.empty() || value[0] != '/')
                return lines.fail(valueColumn, "expected the folder as an absolute path, found " + quoted(value));
            read.folder = value;
        } else if (key == "exporter") {
            if (value.empty()) return lines.fail(valueColumn, "expected the exporter's path");
            read.exporter = value;
        } else if (key == "frames") {
            if (!parseFrameRange(value, read.frames))
                return lines.fail(valueColumn, "expected frames as FIRST:LAST[:STEP], found " + quoted(value));
        } else if (key == "chunk") {
            if (!parseWhole(value, MaxFarmChunk, number) || number < 1)
                return lines.fail(valueColumn, "expected frames per task from 1 to " + std::to_string(MaxFarmChunk) +
                                                   ", found " + quoted(value));
            read.chunk = static_cast<int>(number);
        } else if (key == "concurrency") {
            // Unlike the chunk, 0 is accepted here: it means that the farm sets no limit of its
            // own.
            if (!parseWhole(value, MaxFarmConcurrency, number))
                return lines.fail(valueColumn, "expected tasks at once from 0 to " +
                                                   std::to_string(MaxFarmConcurrency) + ", found " + quoted(value));
            read.concurrency = static_cast<int>(number);
        } else if (key == "argument") {
            read.arguments.push_back(value);
        } else if (key == "submitted") {
            const size_t gap = value.find(' ');
            FarmSubmission submission{value.substr(0, gap), gap == std::string::npos ? "" : value.substr(gap + 1)};
            // The number serves only as a check; the id is kept as the text that was read.
            if (!parseWhole(submission.jobId, LLONG_MAX / 10, number))
                return lines.fail(valueColumn, "expected a job id (a whole number), found " + quoted(submission.jobId));
            // A bare name without a leading '.' cannot point outside the farm's folder. A missing
            // name gives an empty list and is refused here as well. For "submitted 1234 a/b" the
            // value starts at column 11 and the message points at 11 + 4 + 1 = 16.
            const std::string& list = submission.taskList;
            if (list.empty() || list.find('/') != std::string::npos || list[0] == '.')
                return lines.fail(valueColumn + submission.jobId.size() + 1,
                                  "expected the task list's file name in this folder, found " + quoted(list));
            read.submissions.push_back(submission);
        } else {
            return lines.fail(1, "expected a setting (folder, exporter, frames, chunk, concurrency, argument or "
                                 "submitted), found " + quoted(key));
        }
    }
    // Concurrency is not among the needed settings: without its line the record keeps the default
    // of 0. A record without arguments or submissions is accepted too.
    for (const auto& needed : {std::make_pair("folder", folderLine), std::make_pair("exporter", exporterLine),
                               std::make_pair("frames", framesLine), std::make_pair("chunk", chunkLine)})
        if (!needed.second) return lines.fail(1, std::string("expected a '") + needed.first + "' line, found the end");
    job = read;
    return FarmRead{true, ""};
}

// Writes one line for each task and no heading or comment, because the job script finds a task's
// frames by line number.
std::string taskListText(const std::vector<FrameRange>& tasks) {
    std::string text;
    for (const FrameRange& task : tasks) text += frameRangeText(task) + "\n";
    return text;
}

FarmRead parseTaskList(const std::string& text, const std::string& fileName, std::vector<FrameRange>& tasks) {
    LineReader lines(text, fileName);
    std::vector<FrameRange> read;
    while (lines.next()) {
        FrameRange range;
        if (!parseFrameRange(lines.line, range))
            return lines.fail(1, "expected a task's frames as FIRST:LAST:STEP, found " + quoted(lines.line));
        read.push_back(range);
    }
    // A list without a single task is refused, so after a successful read `tasks` holds at least
    // one range.
    if (read.empty()) return lines.fail(1, "expected a task's frames, found the end");
    tasks = read;
    return FarmRead{true, ""};
}

// Walks positions in the animation, not frame numbers, so a step needs no special care. 0:47:1 in
// chunks of 10 has 48 frames and gives 0:9:1, 10:19:1 and so on up to 40:47:1. `chunk` must be at
// least 1, or the loop does not advance.
std::vector<FrameRange> splitIntoTasks(const FrameRange& frames, int chunk) {
    std::vector<FrameRange> tasks;
    const long long count = frames.count();
    for (long long start = 0; start < count; start += chunk) {
        // `start` and `count` are long long, so adding the chunk cannot overflow near the largest
        // frame numbers.
        const long long end = std::min(count, start + chunk) - 1;
        tasks.push_back({frames.frame(start), frames.frame(end), frames.step});
    }
    return tasks;
}

std::vector<FrameRange> tasksForFrames(const std::vector<int>& wanted, const FrameRange& frames, int chunk) {
    std::vector<FrameRange> tasks;
    for (size_t i = 0; i < wanted.size();) {
        // A run of frames in a row (by the step), at most `chunk` of them.
        size_t end = i + 1;
        // The sum is made in long long because a frame number near INT_MAX plus the step would
        // overflow an int. With a step of 1 and a chunk of 3, the frames 19 to 23 and 46 become
        // 19:21:1, 22:23:1 and 46:46:1.
        while (end < wanted.size() && end - i < static_cast<size_t>(chunk) &&
               static_cast<long long>(wanted[end]) == static_cast<long long>(wanted[end - 1]) + frames.step)
            ++end;
        tasks.push_back({wanted[i], wanted[end - 1], frames.step});
        i = end;
    }
    return tasks;
}

std::string frameListText(const std::vector<int>& frames, int step) {
    std::string text;
    // Finds runs as tasksForFrames does, but without a limit on their length. framesText in
    // FarmReport.cpp counts runs by the same rule, so a change here has to be made there too.
    for (size_t i = 0; i < frames.size();) {
        size_t end = i + 1;
        while (end < frames.size() &&
               static_cast<long long>(frames[end]) == static_cast<long long>(frames[end - 1]) + step)
            ++end;
        if (!text.empty()) text += ", ";
        text += std::to_string(frames[i]);
        if (end - i > 1) text += "-" + std::to_string(frames[end - 1]);
        i = end;
    }
    // The step is named once, after the whole list, because every run in it has the same step.
    if (step > 1 && !frames.empty()) text += " in steps of " + std::to_string(step);
    return text;
}

// libFuzzer target: the farm's readers over arbitrary text: its record, a
// task list and a task's log. Beyond "no crash" (ASan/UBSan): a record or a
// task list read gives text from our writer that reads back into the same
// text (a fixed point after one round), with sane values; one not read gives
// one message "NAME:LINE:COLUMN: ..." with a line and column from 1. A log
// gives an exit status of a process (0 to 255) and counts that are not
// negative.
#include "app/FarmJob.h"
#include "app/FarmScript.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void checkError(const FarmRead& read, const std::string& name) {
    const std::string prefix = name + ":";
    if (read.error.compare(0, prefix.size(), prefix) != 0) std::abort();
    const char* at = read.error.c_str() + prefix.size();
    char* end = nullptr;
    const long line = std::strtol(at, &end, 10);
    if (line < 1 || *end != ':') std::abort();
    const long column = std::strtol(end + 1, &end, 10);
    if (column < 1 || end[0] != ':' || end[1] != ' ') std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    FarmJob job;
    const FarmRead record = parseFarmJob(text, "fuzz.job", job);
    if (record.ok) {
        if (job.folder.empty() || job.folder[0] != '/' || job.chunk < 1 || job.frames.count() < 1) std::abort();
        const std::string written = farmJobText(job);
        FarmJob again;
        if (!parseFarmJob(written, "fuzz.job", again).ok || farmJobText(again) != written) std::abort();
    } else {
        checkError(record, "fuzz.job");
    }

    std::vector<FrameRange> tasks;
    const FarmRead list = parseTaskList(text, "fuzz.tasks", tasks);
    if (list.ok) {
        if (tasks.empty()) std::abort();
        const std::string written = taskListText(tasks);
        std::vector<FrameRange> again;
        if (!parseTaskList(written, "fuzz.tasks", again).ok || taskListText(again) != written) std::abort();
    } else {
        checkError(list, "fuzz.tasks");
    }

    const TaskLog log = readTaskLog(text);
    if (log.exitStatus < 0 || log.exitStatus > 255 || log.written < 0 || log.skipped < 0) std::abort();
    if (log.ended == false && log.exitStatus != 0) std::abort();
    return 0;
}

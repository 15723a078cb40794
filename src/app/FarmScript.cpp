// The job script's text, the sbatch command and the reading of a task's log.
#include "app/FarmScript.h"

#include <sstream>

namespace {

// These marks tie the two halves together: jobScriptText has the script echo lines beginning with
// StartMark and readTaskLog looks for the same text. The echo strings spell the mark out
// themselves, so a change here needs the same change there.
constexpr const char* StartMark = "armaton-farm: task ";  // the script's own lines begin so
constexpr const char* ExporterMark = "armaton-export: ";
constexpr const char* SummaryMark = "armaton-export: wrote ";
constexpr const char* XvfbScreen = "-screen 0 1280x1024x24";  // pictures larger than the screen are fine

// A text shorter than the start is simply unequal, since compare clips the count to what is there.
bool startsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// The whole number that starts `text` at `at`, moving `at` past it; -1: none.
long long numberAt(const std::string& text, size_t& at) {
    // -1 stays only when no digit is read, which keeps "none" apart from a real 0.
    long long n = -1;
    // The bound is checked before each multiplication, so n cannot overflow. A longer run of
    // digits stops partway, with `at` left on a digit.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && n < (1LL << 50))
        n = (n < 0 ? 0 : n * 10) + (text[at++] - '0');
    return n;
}

// "armaton-export: wrote 8 files in 2.1 s, 1 failed, 12 skipped (already there)..."
void readSummary(const std::string& line, TaskLog& log) {
    size_t at = std::string(SummaryMark).size();
    const long long written = numberAt(line, at);
    if (written < 0) return;
    // Added, not assigned: a log with several summary lines gives their total.
    log.written += written;
    const size_t skipped = line.find(" skipped (already there)");
    if (skipped == std::string::npos) return;
    // The count is found backwards from its label: in "1 failed, 12 skipped (already there)" the
    // last ", " before the label leads to 12.
    size_t start = line.rfind(", ", skipped);
    if (start == std::string::npos) return;
    start += 2;
    const long long count = numberAt(line, start);
    // The digits must run right up to the label, or the count is ignored.
    if (count >= 0 && start == skipped) log.skipped += count;
}

}  // namespace

std::string shellWord(const std::string& text) {
    // An empty text needs quotes too: unquoted, the argument would vanish from the command.
    bool plain = !text.empty();
    for (char c : text) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          std::string("_-./:=+,@%").find(c) != std::string::npos;
        if (!safe) plain = false;
    }
    if (plain) return text;
    std::string word = "'";
    // A single quote cannot be escaped inside single quotes, so it closes them, adds an escaped
    // quote and reopens them: it's becomes 'it'\''s'.
    for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

std::string jobScriptText(const FarmJob& job, const SlurmResources& resources, const JobScriptSettings& settings) {
    const std::string farm = settings.farmFolder;
    std::ostringstream s;
    s << "#!/bin/bash\n"
         "# One task of an animation rendered by Armaton as a Slurm job array, written by\n"
         "# armaton-farm submit. Task N renders the frames on line N + 1 of the task list\n"
         "# given as the script's argument, with --skip-existing: a frame whose file is\n"
         "# there and complete is left as it is, so a task run again renders only what\n"
         "# is missing. Adapt it as you need (modules, paths, resources): armaton-farm\n"
         "# resubmit submits it as it is then. Submitted by hand:\n"
         "#   sbatch --array=0-"
      << (settings.firstTasks > 0 ? settings.firstTasks - 1 : 0) << " " << shellWord(farm + "/" + FarmScriptFileName)
      << " " << shellWord(farm + "/armaton-farm-1.tasks") << "\n";
    // sbatch reads these lines up to the first command; a value is one word.
    s << "#SBATCH --job-name=" << resources.jobName << "\n";
    s << "#SBATCH --chdir=" << job.folder << "\n";
    // Slurm puts the array's job id for %A and the task's index for %a; taskLogPath builds the
    // same name and must change with it.
    s << "#SBATCH --output=" << farm << "/" << FarmLogFolderName << "/%A_%a.log\n";
    if (resources.cpusPerTask > 0) s << "#SBATCH --cpus-per-task=" << resources.cpusPerTask << "\n";
    if (!resources.memory.empty()) s << "#SBATCH --mem=" << resources.memory << "\n";
    if (!resources.timeLimit.empty()) s << "#SBATCH --time=" << resources.timeLimit << "\n";
    if (!resources.partition.empty()) s << "#SBATCH --partition=" << resources.partition << "\n";
    // Array indexes start at 0 and sed's lines at 1, hence task + 1. The TERM trap runs a command
    // instead of ignoring the signal, because an ignored signal would be ignored by the exporter
    // as well.
    s << "\n"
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
         "echo \"armaton-farm: task $task of job $job on $(hostname): frames $frames\"\n";
    // The screen setting holds spaces, and xvfb-run's -s takes it as one argument, so it is
    // quoted.
    std::string command = settings.needsDisplay ? "xvfb-run -a -s " + shellWord(XvfbScreen) + " " : "";
    command += shellWord(job.exporter) + " --frames \"$frames\" --skip-existing";
    // Slurm sets this variable only when CPUs per task were asked for; otherwise the script falls
    // back to 1.
    if (settings.passThreads) command += " --threads \"${SLURM_CPUS_PER_TASK:-1}\"";
    s << command << " \\\n   ";
    // The user's arguments, a few to a line.
    size_t column = 3;
    for (const std::string& argument : job.arguments) {
        const std::string word = shellWord(argument);
        // The break comes before a word that would pass column 78. A word too long for any line
        // stays on a fresh one, as column > 3 prevents an empty continuation.
        if (column + 1 + word.size() > 78 && column > 3) {
            s << " \\\n   ";
            column = 3;
        }
        s << " " << word;
        column += 1 + word.size();
    }
    // The exit status is saved at once, since the echo would replace $?. Ending with it passes the
    // exporter's result on to Slurm.
    s << "\n"
         "status=$?\n"
         "echo \"armaton-farm: task $task of job $job ended with exit status $status\"\n"
         "exit $status\n";
    return s.str();
}

std::vector<std::string> sbatchCommand(const std::string& script, const std::string& taskList, size_t tasks,
                                       int concurrency) {
    // Needs at least one task, as the subtraction is unsigned. 12 tasks with a concurrency of 4
    // give --array=0-11%4.
    std::string array = "--array=0-" + std::to_string(tasks - 1);
    if (concurrency > 0) array += "%" + std::to_string(concurrency);
    return {"sbatch", "--parsable", array, script, taskList};
}

std::string taskLogPath(const std::string& farmFolder, const std::string& jobId, size_t task) {
    return farmFolder + "/" + FarmLogFolderName + "/" + jobId + "_" + std::to_string(task) + ".log";
}

TaskLog readTaskLog(const std::string& text) {
    TaskLog log;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (startsWith(line, StartMark)) {
            // "... on HOST: frames F:L:S" or "... ended with exit status N"
            const size_t ended = line.find(" ended with exit status ");
            const size_t on = line.find(" on ");
            if (ended != std::string::npos) {
                size_t at = ended + std::string(" ended with exit status ").size();
                const long long status = numberAt(line, at);
                // An exit status fits in 0 to 255; any other number leaves the task as not ended.
                if (status < 0 || status > 255) continue;
                log.ended = true;
                log.exitStatus = static_cast<int>(status);
            } else if (on != std::string::npos) {
                const size_t colon = line.find(": frames ", on);
                if (colon == std::string::npos) continue;
                log.started = true;
                // Skips the four characters of " on ": with it at 30 and the colon at 39, the host
                // is the 5 characters from 34, such as node7.
                log.host = line.substr(on + 4, colon - on - 4);
            } else {
                log.problems.push_back(line);  // the script's own complaint (no line for the task)
            }
        } else if (startsWith(line, SummaryMark)) {
            readSummary(line, log);
        } else if (startsWith(line, ExporterMark)) {
            log.problems.push_back(line);
        } else if (startsWith(line, "slurmstepd") && line.find("***") != std::string::npos) {
            // "slurmstepd: error: *** JOB 12 ON node7 CANCELLED AT 2027-01-03T23:16:41 ***"
            log.problems.push_back(line.substr(line.find("***")));
        }
    }
    return log;
}

// armaton-farm's options, checked as they are read.
#include "app/FarmArguments.h"

namespace {

// Turns the command line of a farm tool into one FarmArguments, or into a one-line error. The
// first argument picks the command; OptionReader then hands out the rest one by one up to "--",
// and each option is checked against the command and its value's form before it is stored. Plain
// words are only gathered on the way, because how many are allowed depends on the command and on
// whether "--" follows. What comes after "--" is passed on unread.
constexpr int MaxCpusPerTask = 4096;

// Starts from a fresh result, so what was parsed before the mistake is not handed out.
ParsedFarmArguments failure(const std::string& error) {
    ParsedFarmArguments parsed;
    parsed.error = error;
    return parsed;
}

// For example "bad value 'x' for --cpus: expected CPUs per task ...".
std::string badValue(const std::string& option, const std::string& value, const std::string& why) {
    return "bad value '" + value + "' for " + option + ": " + why;
}

// Nine digits at most keep the number below 10^9, which fits a long and an int on every platform
// in use, so std::stol() cannot throw. Both limits are included, and `value` is written only on
// success.
bool wholeNumber(const std::string& text, int low, int high, int& value) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const long n = std::stol(text);
    if (n < low || n > high) return false;
    value = static_cast<int>(n);
    return true;
}

// Values that go on an #SBATCH line as one word: nothing a shell or sbatch
// would split or quote.
bool onlyOf(const std::string& text, const std::string& allowed) {
    if (text.empty()) return false;
    for (char c : text) {
        // Plain ranges instead of isalnum(), so that the locale cannot admit further letters.
        const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alphanumeric && allowed.find(c) == std::string::npos) return false;
    }
    return true;
}

// Digits with at most one unit letter after them: "4096" and "4G" pass, "G", "4GB" and "4g" do
// not. The number itself is not limited.
bool memorySize(const std::string& text) {
    const size_t digits = text.find_first_not_of("0123456789");
    if (digits == 0 || text.empty()) return false;
    return digits == std::string::npos || (digits + 1 == text.size() && std::string("KMGT").find(text[digits]) !=
                                                                             std::string::npos);
}

// Checks the first character and the set of characters, not the fields: "90" and "1-12:00:00"
// pass, "2h" and "-5" do not.
bool timeLimit(const std::string& text) {
    return !text.empty() && text[0] >= '0' && text[0] <= '9' &&
           text.find_first_not_of("0123456789:-") == std::string::npos;
}

// Reads the options of one command: "--name VALUE" or "--name=VALUE", and
// the words that are not options.
class OptionReader {
public:
    // Keeps a reference, so the arguments must outlive the reader. The calls go in order: next()
    // until it is false, takeValue() at most once after an option, then rest().
    explicit OptionReader(const std::vector<std::string>& args) : args(args) {}

    // The next argument, false at the end or at "--" (the exporter's start).
    bool next() {
        // Stops at "--" without stepping over it, because rest() looks for it at this place.
        if (at >= args.size() || args[at] == "--") return false;
        const std::string& arg = args[at++];
        word.clear();
        name.clear();
        value.clear();
        hasValue = false;
        // An argument with a single dash, such as "-x", is a word and not an option.
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            const size_t equals = arg.find('=');
            // Without '=' the position is npos, and substr() gives the whole argument.
            name = arg.substr(0, equals);
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
                hasValue = true;
            }
        } else {
            word = arg;
        }
        return true;
    }

    bool isOption() const { return !name.empty(); }

    // The option's value: attached, or the next argument; false when none.
    bool takeValue() {
        if (hasValue) return true;
        // Neither another option nor the closing "--" is taken as a value; a value that starts
        // with two dashes must be attached with '='.
        if (at >= args.size() || args[at].compare(0, 2, "--") == 0) return false;
        value = args[at++];
        return true;
    }

    // What follows "--": the exporter's arguments; `given` when there was a "--".
    std::vector<std::string> rest(bool& given) const {
        // `given` tells a "--" with nothing after it from no "--" at all; both return an empty
        // list.
        given = at < args.size() && args[at] == "--";
        return given ? std::vector<std::string>(args.begin() + static_cast<long>(at) + 1, args.end())
                     : std::vector<std::string>();
    }

    std::string word, name, value;
    bool hasValue = false;

private:
    const std::vector<std::string>& args;
    size_t at = 1;  // after the command
};

std::string needsValue(const std::string& name) { return "option '" + name + "' needs a value"; }

}  // namespace

ParsedFarmArguments parseFarmArguments(const std::vector<std::string>& args) {
    ParsedFarmArguments parsed;
    // Refers into `parsed`, so the options are stored in place and the final return needs no
    // copying of fields.
    FarmArguments& a = parsed.arguments;
    if (args.empty()) return failure("no command: give submit, status, resubmit or video");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h") {
        a.command = FarmCommand::Help;
        parsed.ok = true;
        return parsed;
    }
    if (command == "--version") {
        a.command = FarmCommand::Version;
        parsed.ok = true;
        return parsed;
    }
    if (command == "submit") a.command = FarmCommand::Submit;
    else if (command == "status") a.command = FarmCommand::Status;
    else if (command == "resubmit") a.command = FarmCommand::Resubmit;
    else if (command == "video") a.command = FarmCommand::Video;
    else return failure("unknown command '" + command + "': give submit, status, resubmit or video");

    OptionReader in(args);
    std::vector<std::string> words;
    while (in.next()) {
        // Words and options may be mixed: "status DIR --wait" and "status --wait DIR" come to the
        // same.
        if (!in.isOption()) {
            words.push_back(in.word);
            continue;
        }
        const std::string& name = in.name;
        // Ends the parsing at once, so a missing folder or a later mistake is not reported; an
        // earlier mistake already has been.
        if (name == "--help") {
            a.command = FarmCommand::Help;
            parsed.ok = true;
            return parsed;
        }
        const bool submit = a.command == FarmCommand::Submit, resubmit = a.command == FarmCommand::Resubmit;
        // Options without a value.
        if ((submit && name == "--script-only") || (a.command == FarmCommand::Status && name == "--wait")) {
            // Catches "--wait=yes", whose value would otherwise be dropped unnoticed.
            if (in.hasValue) return failure("option '" + name + "' takes no value");
            if (submit) a.submit.submit = false;
            else a.wait = true;
            continue;
        }
        // Says which command takes which option. A new option needs its name here and a branch
        // below: the chain has no final else, so a name without a branch would have its value
        // accepted and ignored.
        const bool known =
            ((submit || resubmit) && (name == "--chunk" || name == "--concurrency")) ||
            (submit && (name == "--output" || name == "--cpus" || name == "--mem" || name == "--time" ||
                        name == "--partition" || name == "--job-name" || name == "--exporter")) ||
            (a.command == FarmCommand::Video && name == "--preview");
        if (!known) return failure("unknown option '" + name + "' for " + command);
        // Comes after the test for known names, so that a mistyped option is reported as unknown
        // and not as lacking a value.
        if (!in.takeValue()) return failure(needsValue(name));
        const std::string& value = in.value;
        int number = 0;
        if (name == "--chunk") {
            // submit and resubmit share the option but keep separate fields: "resubmit --chunk 20
            // DIR" sets a.resubmit.chunk and leaves a.submit.chunk at its default.
            if (!wholeNumber(value, 1, MaxFarmChunk, number))
                return failure(
                    badValue(name, value, "expected frames per task from 1 to " + std::to_string(MaxFarmChunk)));
            (submit ? a.submit.chunk : a.resubmit.chunk) = number;
        } else if (name == "--concurrency") {
            // Unlike the chunk, 0 is allowed here and stands for no limit.
            if (!wholeNumber(value, 0, MaxFarmConcurrency, number))
                return failure(badValue(name, value, "expected tasks at once from 0 (no limit) to " +
                                                         std::to_string(MaxFarmConcurrency)));
            (submit ? a.submit.concurrency : a.resubmit.concurrency) = number;
        } else if (name == "--cpus") {
            if (!wholeNumber(value, 1, MaxCpusPerTask, number))
                return failure(
                    badValue(name, value, "expected CPUs per task from 1 to " + std::to_string(MaxCpusPerTask)));
            a.submit.resources.cpusPerTask = number;
        } else if (name == "--mem") {
            if (!memorySize(value))
                return failure(badValue(name, value,
                                        "expected a size as sbatch takes it: a number with K, M, G or T, e.g. 4G"));
            // Kept as text with its unit, not turned into a number.
            a.submit.resources.memory = value;
        } else if (name == "--time") {
            if (!timeLimit(value))
                return failure(badValue(name, value,
                                        "expected a time as sbatch takes it, e.g. 90, 2:00:00 or 1-12:00:00"));
            a.submit.resources.timeLimit = value;
        } else if (name == "--partition" || name == "--job-name") {
            // One set of characters serves both names; a comma lets --partition hold a list.
            if (!onlyOf(value, "_.,-"))
                return failure(badValue(name, value, "expected letters, digits, '_', '.', ',' and '-' only"));
            (name == "--partition" ? a.submit.resources.partition : a.submit.resources.jobName) = value;
        } else if (name == "--output" || name == "--exporter" || name == "--preview") {
            if (value.empty()) return failure(badValue(name, value, "it names no file"));
            if (name == "--output") a.submit.farmFolder = value;
            if (name == "--exporter") {
                a.submit.exporter = value;
                // Records that the path came from the user, so the caller can tell it from the
                // default.
                a.exporterGiven = true;
            }
            if (name == "--preview") a.video.preview = value;
        }
    }
    bool dashes = false;
    // Valid only now that next() has returned false and the reader stands at "--" or at the end.
    const std::vector<std::string> exporter = in.rest(dashes);

    // Help and Version returned earlier, so the default case is left with Video alone.
    switch (a.command) {
    case FarmCommand::Submit:
        // Most likely an exporter's argument written before the "--", hence the hint in the
        // message.
        if (!words.empty()) return failure("unexpected '" + words[0] + "': the exporter's arguments go after --");
        if (!dashes || exporter.empty()) return failure("no exporter's arguments: give them after --");
        a.submit.exportArguments = exporter;
        break;
    case FarmCommand::Status:
    case FarmCommand::Resubmit:
        if (dashes) return failure(command + " takes no exporter's arguments: it reads them from the farm's folder");
        if (words.size() != 1) return failure(command + " needs the farm's folder, and nothing else");
        a.folder = words[0];
        // resubmit's own settings carry the folder too. For status it is filled in as well, to no
        // effect on a.folder.
        a.resubmit.farmFolder = a.folder;
        break;
    default:  // Video
        // The "--" decides between the two forms: with it there is one word, the video, and the
        // frames are described by the exporter's arguments; without it the farm's folder comes
        // first and the video second.
        if (dashes) {
            if (words.size() != 1)
                return failure("video with the exporter's arguments needs the video's name, OUT.mp4");
            if (exporter.empty()) return failure("no exporter's arguments after --");
            a.video.exportArguments = exporter;
            a.video.video = words[0];
        } else {
            if (words.size() != 2) return failure("video needs the farm's folder and the video's name, OUT.mp4");
            // Set only in this form; with the exporter's arguments a.folder is not assigned.
            a.folder = words[0];
            a.video.video = words[1];
        }
        break;
    }
    parsed.ok = true;
    return parsed;
}

// Only the default chunk is taken from its constant. The other defaults are written out in the
// text and must be kept in step by hand, as must the list of options with the names the parser
// knows.
std::string farmUsage() {
    return "usage: armaton-farm submit [--output DIR] [--chunk N] [--concurrency N] [--cpus N]\n"
           "                           [--mem SIZE] [--time LIMIT] [--partition NAME]\n"
           "                           [--job-name NAME] [--exporter PATH] [--script-only]\n"
           "                           -- EXPORT-ARGUMENTS...\n"
           "       armaton-farm status [--wait] DIR\n"
           "       armaton-farm resubmit [--chunk N] [--concurrency N] DIR\n"
           "       armaton-farm video [--preview FILE] DIR OUT.mp4\n"
           "       armaton-farm video [--preview FILE] OUT.mp4 -- EXPORT-ARGUMENTS...\n"
           "       armaton-farm --help | --version\n"
           "\n"
           "Renders an animation with armaton-export on a Slurm cluster, as a job array\n"
           "whose tasks each render a chunk of the frames, and makes a video of it. The\n"
           "exporter's arguments (after --) are its own, --frames (or --animation FILE)\n"
           "and a file per frame among them, e.g. -- --frames 0:479 --render\n"
           "'walk/frame-%04d.png'.\n"
           "\n"
           "submit: writes the job script into the farm's folder and submits it.\n"
           "  --output DIR       the farm's folder: the job script, the task lists and the\n"
           "                     tasks' logs (default: the folder of the frames)\n"
           "  --chunk N          frames per task (default " + std::to_string(DefaultFarmChunk) + ")\n"
           "  --concurrency N    tasks running at once (default 0: as many as Slurm gives)\n"
           "  --cpus N           CPUs per task, the renderer's threads (default: Slurm's, 1)\n"
           "  --mem SIZE         memory per task, e.g. 4G (default: the partition's)\n"
           "  --time LIMIT       time limit per task, e.g. 2:00:00 (default: the partition's)\n"
           "  --partition NAME   the partition to run in (default: the cluster's)\n"
           "  --job-name NAME    the job's name (default armaton)\n"
           "  --exporter PATH    armaton-export as the nodes find it (default: the one\n"
           "                     beside armaton-farm)\n"
           "  --script-only      write the job script, submit nothing: adapt it, then\n"
           "                     run resubmit\n"
           "status: the frames done out of all, the tasks that failed or stopped and the\n"
           "frames they left, from the frames' files and the tasks' logs.\n"
           "  --wait             first wait until no task waits or runs\n"
           "resubmit: submits the missing frames again, with the job script as it is.\n"
           "video: the frames as an MP4 (H.264, 40 frames a second; odd sides padded).\n"
           "  --preview FILE     also a small animated preview, a .gif or a .webp\n"
           "\n"
           "Exit status: 0 done (for status: every frame), 1 failed, 2 usage error,\n"
           "3 (status) frames still missing.\n";
}

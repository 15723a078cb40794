// Running armaton-export from the tests, and the scratch file system.
#include "ExportRun.h"

#include "support/TempDir.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>  // for: mount(), umount2()
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The program's argument and environment vectors, made before the fork: the
// child only calls exec. A sanitizer build's leak checker is told not to
// list its suppressions, which would otherwise end up among the program's
// messages.
struct Command {
    std::vector<std::string> argv, environment;
    std::vector<char*> argvPointers, environmentPointers;

    Command(const std::vector<std::string>& args, const RunSettings& settings) {
        argv = {ARMATON_EXPORT_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        std::string lsanOptions = "print_suppressions=0";
        for (char** entry = environ; *entry; ++entry) {
            const std::string variable = *entry;
            if (settings.withoutDisplay && variable.rfind("DISPLAY=", 0) == 0) continue;
            if (variable.rfind("LSAN_OPTIONS=", 0) == 0) {
                lsanOptions = variable.substr(13) + ":" + lsanOptions;
                continue;
            }
            environment.push_back(variable);
        }
        environment.push_back("LSAN_OPTIONS=" + lsanOptions);
        for (std::string& arg : argv) argvPointers.push_back(arg.data());
        argvPointers.push_back(nullptr);
        for (std::string& variable : environment) environmentPointers.push_back(variable.data());
        environmentPointers.push_back(nullptr);
    }
};

// Starts the program with its output streams in `outPath` and `errPath`,
// standard input from /dev/null, and the stop signals as a foreground
// command has them (the test runner may have been started with some ignored).
pid_t start(const Command& command, const RunSettings& settings, const std::string& outPath,
             const std::string& errPath) {
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        for (int stop : {SIGINT, SIGTERM, SIGHUP}) std::signal(stop, SIG_DFL);
        for (int ignored : settings.ignored) std::signal(ignored, SIG_IGN);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (!settings.folder.empty() && chdir(settings.folder.c_str()) != 0) _exit(126);
        execve(command.argvPointers[0], command.argvPointers.data(), command.environmentPointers.data());
        _exit(127);
    }
    return child;
}

// The run of a program that ended with wait status `status` (-1: unknown).
ProgramRun collect(int status, bool known, const std::string& outPath, const std::string& errPath) {
    ProgramRun run;
    if (known && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.out = readFileText(outPath);
    run.err = readFileText(errPath);
    return run;
}

ProgramRun finish(pid_t child, const std::string& outPath, const std::string& errPath) {
    int status = 0;
    const bool known = child > 0 && waitpid(child, &status, 0) == child;
    return collect(status, known, outPath, errPath);
}

}  // namespace

ProgramRun runExport(const std::vector<std::string>& args, const RunSettings& settings) {
    TempDir streams;
    const Command command(args, settings);
    const std::string outPath = streams.file("stdout"), errPath = streams.file("stderr");
    return finish(start(command, settings, outPath, errPath), outPath, errPath);
}

RunningExport::RunningExport(const std::vector<std::string>& args, const RunSettings& settings) {
    const Command command(args, settings);
    child = start(command, settings, streams.file("stdout"), streams.file("stderr"));
}

RunningExport::~RunningExport() {
    if (child > 0 && !ended) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
}

bool RunningExport::pause() {
    if (child <= 0 || ended || kill(child, SIGSTOP) != 0) return false;
    int status = 0;
    if (waitpid(child, &status, WUNTRACED) != child) return false;
    if (WIFSTOPPED(status)) return true;
    endStatus = status;  // it ended before it could be stopped
    ended = true;
    return false;
}

void RunningExport::resume() {
    if (child > 0 && !ended) kill(child, SIGCONT);
}

void RunningExport::signal(int number) {
    if (child > 0 && !ended) kill(child, number);
}

ProgramRun RunningExport::wait() {
    const ProgramRun run = ended ? collect(endStatus, true, streams.file("stdout"), streams.file("stderr"))
                                 : finish(child, streams.file("stdout"), streams.file("stderr"));
    child = -1;
    return run;
}

ScratchFileSystem::ScratchFileSystem(const std::string& folder, const std::string& options) : folder(folder) {
    isMounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

ScratchFileSystem::~ScratchFileSystem() {
    // MNT_DETACH takes the mount out of the folder at once, even if something still uses it.
    if (isMounted) umount2(folder.c_str(), MNT_DETACH);
}

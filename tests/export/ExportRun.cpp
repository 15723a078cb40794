// Running armaton-export from the tests, and the scratch file system.
#include "ExportRun.h"

#include "support/TempDir.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>  // for: mount(), umount2()
#include <sys/wait.h>
#include <unistd.h>

// Runs the program in a child process with its output streams sent to files, waits for it, and
// returns exit status and texts; ScratchFileSystem below mounts a tmpfs for tests that need a full
// disk. Files, unlike pipes, cannot fill up and block the child while the parent waits. Arguments
// and environment are prepared before the fork, and the streams are read after the wait.
ProgramRun runExport(const std::vector<std::string>& args, const RunSettings& settings) {
    TempDir streams;
    const std::string outPath = streams.file("stdout");
    const std::string errPath = streams.file("stderr");
    std::vector<std::string> argv = {ARMATON_EXPORT_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    // The pointers refer into the strings in argv, so argv must not grow or change from here on.
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    // The environment, made before the fork: the child only calls exec. A
    // sanitizer build's leak checker is told not to list its suppressions,
    // which would otherwise end up among the program's messages.
    std::vector<std::string> environment;
    std::string lsanOptions = "print_suppressions=0";
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        if (settings.withoutDisplay && variable.rfind("DISPLAY=", 0) == 0) continue;
        if (variable.rfind("LSAN_OPTIONS=", 0) == 0) {
            // 13 is the length of "LSAN_OPTIONS=". Inherited options are kept in front and ours
            // follow after a colon.
            lsanOptions = variable.substr(13) + ":" + lsanOptions;
            continue;
        }
        environment.push_back(variable);
    }
    environment.push_back("LSAN_OPTIONS=" + lsanOptions);
    std::vector<char*> environmentPointers;
    for (std::string& variable : environment) environmentPointers.push_back(variable.data());
    environmentPointers.push_back(nullptr);

    ProgramRun run;
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = open("/dev/null", O_RDONLY);
        // 126 marks a failed set-up and 127 a failed exec. _exit leaves without running the exit
        // handlers copied from the test process.
        if (out < 0 || err < 0 || in < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (!settings.folder.empty() && chdir(settings.folder.c_str()) != 0) _exit(126);
        execve(pointers[0], pointers.data(), environmentPointers.data());
        _exit(127);
    }
    int status = 0;
    // A failed fork or a child ended by a signal leaves the status at -1.
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.out = readFileText(outPath);
    run.err = readFileText(errPath);
    return run;
}

ScratchFileSystem::ScratchFileSystem(const std::string& folder, const std::string& options) : folder(folder) {
    isMounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

ScratchFileSystem::~ScratchFileSystem() {
    // MNT_DETACH takes the mount out of the folder at once, even if something still uses it.
    if (isMounted) umount2(folder.c_str(), MNT_DETACH);
}

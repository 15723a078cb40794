// Another program run with posix_spawnp, its output gathered from temporary files.
#include "app/ExternalProgram.h"

#include <cerrno>
#include <csignal>
#include <cstdio>    // for: tmpfile()
#include <cstring>   // for: strerror()
#include <fcntl.h>   // for: open()
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a child process with its output going to temporary files, feeds it through a pipe when
// asked, waits for its end and returns everything in one ProgramOutcome. The order matters: the
// feed runs to its end before the wait, and the files are read only after it. The child gets this
// process's environment.
extern char** environ;

namespace {

// Rewinds first, because the child wrote through the same file offset and left it at the end.
std::string readAll(FILE* file) {
    std::string text;
    if (!file) return text;
    std::rewind(file);
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    return text;
}

// Closes a FILE* at the end of the scope.
struct FileCloser {
    // May be null when tmpfile() failed. Closing also deletes the temporary file, on every return.
    FILE* file;
    ~FileCloser() {
        if (file) std::fclose(file);
    }
};

}  // namespace

std::string ProgramOutcome::endText() const {
    if (!started) return std::string("could not be started: ") + std::strerror(error);
    if (signal) return "killed by signal " + std::to_string(signal);
    return "exit status " + std::to_string(exitStatus);
}

bool writeAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t wrote = write(fd, bytes, size);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A pipe may take only part of the bytes; the loop goes on with the rest.
        bytes += wrote;
        size -= static_cast<size_t>(wrote);
    }
    return true;
}

ProgramOutcome runProgram(const std::vector<std::string>& args, const ProgramFeed& feed) {
    ProgramOutcome outcome;
    FileCloser out{std::tmpfile()}, err{std::tmpfile()};
    int input[2] = {-1, -1};
    // O_CLOEXEC keeps the pipe's own descriptors out of the child. If it held the writing end, it
    // would never see the end of its input. The copies made by dup2 stay open.
    if (args.empty() || !out.file || !err.file || (feed ? pipe2(input, O_CLOEXEC) : 0) != 0) {
        outcome.error = args.empty() ? EINVAL : errno;
        return outcome;
    }
    const int nothing = feed ? -1 : open("/dev/null", O_RDONLY | O_CLOEXEC);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, feed ? input[0] : nothing, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fileno(out.file), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fileno(err.file), STDERR_FILENO);
    for (FILE* file : {out.file, err.file})  // the copies above are the program's; these are ours
        if (fileno(file) > STDERR_FILENO) posix_spawn_file_actions_addclose(&actions, fileno(file));
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, so the defaults are asked for explicitly.
    for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, signal);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (nothing >= 0) close(nothing);
    // With our copy of the reading end closed, writing fails with EPIPE once the child has gone.
    if (feed) close(input[0]);
    if (spawned != 0) {
        if (feed) close(input[1]);
        outcome.error = spawned;
        return outcome;
    }
    outcome.started = true;
    if (feed) {
        // A program that stops reading ends the feed with EPIPE, not this process.
        struct sigaction ignore = {}, previous = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &previous);
        feed(input[1]);
        // Must precede the wait: a child that reads to the end of its input would otherwise never
        // finish.
        close(input[1]);
        sigaction(SIGPIPE, &previous, nullptr);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    outcome.out = readAll(out.file);
    outcome.err = readAll(err.file);
    return outcome;
}

// Runs another program (sbatch, squeue, ffmpeg) to its end and collects what
// it said. Its standard output and error go to temporary files, so that a
// program that says much never stalls against a full pipe; its standard
// input is fed by the caller, or empty. The program starts with the stop
// signals and SIGPIPE at their defaults, whatever this process does with them.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ProgramOutcome {
    bool started = false;  // false: it could not be started (`error` says why: ENOENT when it is not installed)
    int error = 0;         // errno when not started
    int exitStatus = -1;   // its exit status; -1 when a signal ended it
    int signal = 0;        // the signal that ended it; 0 when it exited
    std::string out;       // its standard output
    std::string err;       // its standard error

    bool succeeded() const { return started && exitStatus == 0; }
    // For a message: "exit status 1", "killed by signal 9", or why it did not start.
    std::string endText() const;
};

// Writes the program's standard input through `fd`; false: stop feeding
// (the input is closed either way when it returns).
using ProgramFeed = std::function<bool(int fd)>;

// Runs args[0], found on PATH, with args[1...]. Without `feed` its input is
// empty.
ProgramOutcome runProgram(const std::vector<std::string>& args, const ProgramFeed& feed = nullptr);

// Writes all `size` bytes to `fd`, going on after interruptions; false when
// the reader has gone (EPIPE) or another error.
bool writeAll(int fd, const void* data, size_t size);

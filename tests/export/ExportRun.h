// Test support for the batch exporter: runs the built armaton-export with
// arguments and collects its exit status and both output streams, or starts
// it and leaves it running (to stop it with a signal); mounts a small
// scratch file system to make saves fail part-way.
#pragma once

#include "support/TempDir.h"

#include <string>
#include <sys/types.h>  // for: pid_t
#include <vector>

struct ProgramRun {
    int status = -1;     // exit status; -1 if it did not exit normally
    std::string out;     // standard output
    std::string err;     // standard error
};

struct RunSettings {
    std::string folder;          // working directory; empty: the test's own
    bool withoutDisplay = false; // DISPLAY removed from the environment
    std::vector<int> ignored;    // signals ignored when it starts (as under nohup); the others at their default
};

ProgramRun runExport(const std::vector<std::string>& args, const RunSettings& settings = {});

// armaton-export started and left running, as a shell starts a command in
// the foreground: SIGINT, SIGTERM and SIGHUP at their default (unless
// settings.ignored says otherwise), none blocked. The destructor kills a
// program still running.
class RunningExport {
public:
    RunningExport(const std::vector<std::string>& args, const RunSettings& settings = {});
    ~RunningExport();
    RunningExport(const RunningExport&) = delete;
    RunningExport& operator=(const RunningExport&) = delete;

    pid_t pid() const { return child; }
    bool started() const { return child > 0; }
    // Stops the program (SIGSTOP) and waits until it is stopped; false if it ended.
    bool pause();
    void resume();  // SIGCONT
    void signal(int number);
    ProgramRun wait();  // until it ends: its status and streams

private:
    TempDir streams;  // its standard output and error
    pid_t child = -1;  // -1: not started, or waited for
    int endStatus = 0;  // the wait status, when it ended while being paused
    bool ended = false;
};

// A tmpfs mounted on `folder` for the life of the object (root only).
class ScratchFileSystem {
public:
    ScratchFileSystem(const std::string& folder, const std::string& options);  // e.g. "size=16k"
    ~ScratchFileSystem();
    ScratchFileSystem(const ScratchFileSystem&) = delete;
    ScratchFileSystem& operator=(const ScratchFileSystem&) = delete;
    bool mounted() const { return isMounted; }

private:
    std::string folder;
    bool isMounted = false;
};

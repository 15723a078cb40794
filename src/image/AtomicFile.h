// AtomicFile: a save that never destroys the file that was there. Output goes
// to a temporary file beside the target and is renamed over it only when every
// byte was written, flushed and closed without error. A target that is not a
// regular file (a device such as /dev/full, a pipe) is written in place. A
// symlink stays a link: the file it names is replaced. A replaced file keeps
// its mode; a new one gets 0666 less the umask. Every temporary file that
// exists is listed in a process-wide registry, so that a handler of a stop
// signal can remove them all (removeTemporaryFiles) before the process ends.
#pragma once

#include <csignal>  // for: sigset_t
#include <cstdio>
#include <string>

class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();  // an uncommitted file is discarded

    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Opens the output for `path` in binary mode. False (errno set) when the
    // temporary file cannot be created, e.g. the folder is missing or read-only.
    bool open(const char* path);

    FILE* stream() const { return file; }  // null unless open
    // Where the bytes go until commit(): the temporary file, or the target
    // itself when that is written in place (a device); empty unless open.
    // For another program that writes the file by name (an encoder): it
    // writes there, and commit() puts the file in place.
    std::string writingPath() const { return temporary.empty() ? target : temporary; }
    bool isOpen() const { return file != nullptr; }

    // Flushes, syncs, closes and renames into place. False if anything failed
    // on the way (including earlier write errors); the target is then untouched
    // and the temporary file removed.
    bool commit();

    // Closes and removes the temporary file; the target is untouched.
    void discard();

    // Convenience: writes `size` bytes to `path` in one atomic save.
    static bool writeWhole(const char* path, const void* data, size_t size);

    // Removes the temporary file of every AtomicFile of the process that is
    // open (not yet committed or discarded); the targets are untouched. Safe
    // in a signal handler: it reads the registry and calls unlink, nothing
    // else. A handler of SIGINT, SIGTERM or SIGHUP misses no file: the thread
    // that creates one blocks those signals until the file is registered. A
    // program with threads of its own starts them under a StopSignalBlock,
    // so that none of them takes such a signal in that moment.
    static void removeTemporaryFiles();

    static constexpr int MaxTemporaryFiles = 64;  // open at once in a process; one more fails with EMFILE

private:
    FILE* file = nullptr;
    std::string target;     // the path the data is meant for
    std::string temporary;  // empty when writing the target in place
    int slot = -1;          // the temporary file's place in the registry; -1: none
};

// Blocks SIGINT, SIGTERM and SIGHUP in the calling thread for its life, and
// puts the thread's signal mask back at the end. Threads started meanwhile
// keep the block for good (a new thread inherits its creator's mask): start
// worker threads under one, so that the stop signals go to the thread that
// saves files, where AtomicFile holds them back while it registers a file.
class StopSignalBlock {
public:
    StopSignalBlock();
    ~StopSignalBlock();
    StopSignalBlock(const StopSignalBlock&) = delete;
    StopSignalBlock& operator=(const StopSignalBlock&) = delete;

private:
    sigset_t previous;
};

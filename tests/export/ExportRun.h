// Test support for the batch exporter: runs the built armaton-export with
// arguments and collects its exit status and both output streams; mounts a
// small scratch file system to make saves fail part-way.
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
    int status = -1;     // exit status; -1 if it did not exit normally
    std::string out;     // standard output
    std::string err;     // standard error
};

struct RunSettings {
    std::string folder;          // working directory; empty: the test's own
    bool withoutDisplay = false; // DISPLAY removed from the environment
};

ProgramRun runExport(const std::vector<std::string>& args, const RunSettings& settings = {});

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

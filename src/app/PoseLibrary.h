// The pose library: poses saved under names, kept as position files (one
// "<name>.pos" each) in the user's data folder, so they survive restarts and
// every tool that reads position files reads them. Names are used as the
// file names as they are; a name that cannot be one is refused with its
// reason. Saving replaces a pose of the same name: the caller asks first
// (contains()). No widgets: each operation returns what happened, which the
// viewer words.
#pragma once

#include "model/Pose.h"
#include "model/PoseParts.h"

#include <string>
#include <vector>

class PoseLibrary {
public:
    static constexpr int MaxNameBytes = 200;  // a file name holds 255 bytes, with ".pos" and a save's temporary name

    // The user's pose folder: $XDG_DATA_HOME/armaton/poses when XDG_DATA_HOME
    // is set to an absolute path, else $HOME/.local/share/armaton/poses; empty
    // when neither is known.
    static std::string userFolder();
    static std::string userFolder(const char* xdgDataHome, const char* home);  // the same from given values (null: unset)

    explicit PoseLibrary(std::string folder);  // the folder need not exist: the first save makes it
    const std::string& folder() const { return dir; }

    // Why `name` cannot name a saved pose, or an empty text when it can.
    static std::string nameProblem(const std::string& name);
    std::string fileOf(const std::string& name) const;  // folder/name.pos
    bool contains(const std::string& name) const;       // a pose of this name is saved

    struct Entry {
        std::string name;
        Pose pose;  // controls and the camera it was saved with
    };
    struct Damaged {
        std::string file;    // its path
        std::string reason;  // what is wrong with it, e.g. "stops at line 12: not a number"
    };
    struct Listing {
        std::vector<Entry> poses;      // sorted by name (byte order)
        std::vector<Damaged> damaged;  // skipped, sorted by file
        int error = 0;                 // errno when the folder exists but cannot be read
    };
    // Every saved pose. A file that cannot be read in full is reported and
    // skipped; the others still load. A missing folder is an empty library.
    Listing list() const;

    struct Result {
        enum class Status {
            Done,
            BadName,     // the name cannot be a file name: `detail` says why
            NotFound,    // no pose of that name
            Damaged,     // the pose's file cannot be read in full: `detail` says why
            NotCreated,  // the folder or the file could not be made
            NotWritten,  // writing failed; a pose saved before under the name is as it was
            NotRemoved,
        };
        Status status = Status::Done;
        int error = 0;       // errno of a failed file operation; 0 when none
        std::string file;    // the file concerned
        std::string detail;  // for BadName and Damaged

        bool done() const { return status == Status::Done; }
    };

    Result save(const std::string& name, const Pose& pose);  // makes the folder if needed; replaces
    Result load(const std::string& name, Pose& pose) const;  // `pose` is changed only when Done
    Result remove(const std::string& name);

private:
    std::string dir;
};

// Reads a saved pose's file: Done with every control and the camera, or why
// not (NotFound, Damaged with its reason).
PoseLibrary::Result readSavedPose(const std::string& file, Pose& pose);

// The pose library's folder, names, and its position files read in full or
// reported as damaged.
#include "app/PoseLibrary.h"

#include "app/PositionFile.h"
#include "image/AtomicFile.h"

#include <algorithm>  // for: sort()
#include <cerrno>     // for: errno, ENOENT, EEXIST
#include <cmath>      // for: isnan()
#include <cstdlib>    // for: getenv()
#include <cstring>    // for: strerror()
#include <dirent.h>   // for: opendir(), readdir()
#include <fstream>
#include <limits>     // for: quiet_NaN()
#include <pwd.h>      // for: getpwuid()
#include <sys/stat.h> // for: stat(), mkdir()
#include <unistd.h>   // for: getuid(), unlink()

namespace {

const char* const Extension = ".pos";

// The length test comes first because the sizes are unsigned: for "pos" against ".pos", 3 - 4
// would wrap round to a huge offset and compare() would throw.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Makes `folder` and the folders above it that are missing, private to the
// user as the data folders' convention asks of new ones.
bool makeFolders(const std::string& folder) {
    // The search starts at 1 so that the leading "/" of an absolute path is not taken for a folder
    // to make. "/home/u/poses" gives "/home", "/home/u" and, once find() returns npos, the whole
    // path, so each parent exists before its child is made.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    // EEXIST above also comes back when a plain file has the name, so the end result is checked
    // here. stat() follows links, so a link to a folder will do. An empty path ends here too, with
    // stat() failing. Every false return leaves its reason in errno, which save() copies into its
    // result.
    struct stat info;
    if (stat(folder.c_str(), &info) != 0) return false;
    if (!S_ISDIR(info.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

std::string withCount(int count, const char* what) {
    return std::to_string(count) + " " + what;
}

// Builds a fresh result, so `error` is 0 for a damaged file, even when a system call failed; the
// errno survives only as words in `detail`.
PoseLibrary::Result damaged(const std::string& file, std::string reason) {
    PoseLibrary::Result result;
    result.status = PoseLibrary::Result::Status::Damaged;
    result.file = file;
    result.detail = std::move(reason);
    return result;
}

}  // namespace

std::string PoseLibrary::userFolder(const char* xdgDataHome, const char* home) {
    // The data folders' convention: a relative XDG_DATA_HOME is ignored.
    if (xdgDataHome && xdgDataHome[0] == '/') return std::string(xdgDataHome) + "/armaton/poses";
    if (home && home[0] != '\0') return std::string(home) + "/.local/share/armaton/poses";
    return std::string();
}

std::string PoseLibrary::userFolder() {
    const char* home = std::getenv("HOME");
    if (!home || home[0] == '\0') {
        // The password entry belongs to the C library and a later lookup may overwrite it; the
        // pointer is only used until the call below has copied the text into a string.
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    return userFolder(std::getenv("XDG_DATA_HOME"), home);
}

PoseLibrary::PoseLibrary(std::string folder) : dir(std::move(folder)) {}

// The first fault found is the one reported, and the empty check must stay first, since the tests
// further down read the first and last character.
std::string PoseLibrary::nameProblem(const std::string& name) {
    if (name.empty()) return "the name is empty";
    if (name.size() > static_cast<size_t>(MaxNameBytes))
        return "the name is longer than " + std::to_string(MaxNameBytes) + " bytes";
    if (name.find('/') != std::string::npos) return "a name cannot hold \"/\"";
    // The unsigned type matters: where plain char is signed, the bytes of an accented UTF-8 letter
    // are negative, would compare below 0x20 and be refused as control characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return "a name cannot hold a control character (a tab or a line break)";
    // list() skips files with a leading dot, so a pose saved under such a name would never be
    // shown.
    if (name[0] == '.') return "a name cannot start with \".\"";
    if (name.front() == ' ' || name.back() == ' ') return "a name cannot start or end with a space";
    return std::string();
}

// Joins the parts without checking the name; callers run nameProblem() before they touch the file,
// which keeps a "/" from leading out of the folder.
std::string PoseLibrary::fileOf(const std::string& name) const { return dir + "/" + name + Extension; }

bool PoseLibrary::contains(const std::string& name) const {
    if (!nameProblem(name).empty()) return false;
    struct stat info;
    // lstat() looks at the entry itself, so a link whose target is gone still counts as a name in
    // use.
    return lstat(fileOf(name).c_str(), &info) == 0;
}

PoseLibrary::Result readSavedPose(const std::string& file, Pose& pose) {
    PoseLibrary::Result result;
    result.file = file;
    struct stat info;
    if (stat(file.c_str(), &info) != 0) {
        result.error = errno;
        if (errno == ENOENT) {
            result.status = PoseLibrary::Result::Status::NotFound;
            return result;
        }
        return damaged(file, std::string("cannot be read: ") + std::strerror(result.error));
    }
    // Tested before the file is opened, because opening a named pipe would wait for a writer.
    if (!S_ISREG(info.st_mode)) return damaged(file, "is not a file");
    std::ifstream in(file);
    if (!in) return damaged(file, std::string("cannot be read: ") + std::strerror(errno));

    // Every control must be in the file: they start as no number at all.
    Pose read = Pose::initial();
    for (double& value : read.controls) value = std::numeric_limits<double>::quiet_NaN();
    const PositionRead how = readPosition(in, read);
    if (how.nothingRead()) return damaged(file, "holds no position (not one number)");
    if (how.cameraNumbers < 7)
        return damaged(file, "its camera line stops after " + withCount(how.cameraNumbers, "of its 7 numbers"));
    if (how.end == PositionRead::End::Unreadable)
        return damaged(file, "stops at text that is not a number, after " + withCount(how.controlsApplied, "controls"));
    if (how.end == PositionRead::End::IndexOutOfRange)
        return damaged(file, "names a control beyond the " + std::to_string(ControlCount) + " there are, after " +
                                 withCount(how.controlsApplied, "controls"));
    // A control still NaN was never set by the file. The lowest such index is the one named in the
    // reason.
    for (int c = 0; c < ControlCount; ++c)
        if (std::isnan(read.controls[c]))
            return damaged(file, "has no value for control " + std::to_string(c) + " (it holds " +
                                     withCount(how.controlsApplied, "values") + " of the " +
                                     std::to_string(ControlCount) + ")");
    // Reached only after every check has passed, so a failed read leaves the caller's pose
    // untouched.
    pose = read;
    return result;
}

PoseLibrary::Listing PoseLibrary::list() const {
    Listing listing;
    DIR* folder = opendir(dir.c_str());
    if (!folder) {
        // With ENOENT `error` stays 0, which is how a missing folder differs from one that cannot
        // be read.
        if (errno != ENOENT) listing.error = errno;
        return listing;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(folder)) {
        const std::string file = entry->d_name;
        // Hidden files (a save's temporary file among them) and other files are not poses.
        if (file[0] == '.' || !endsWith(file, Extension)) continue;
        // "walk.pos" has 8 characters, less 4 leaves "walk".
        names.push_back(file.substr(0, file.size() - std::string(Extension).size()));
    }
    closedir(folder);
    // readdir() gives no particular order; sorting before the loop fills both lists in name order.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // Files can get here by other means than save(). One called " walk.pos" is reported, since
        // load() and remove() would refuse its name.
        const std::string problem = nameProblem(name);
        if (!problem.empty()) {
            listing.damaged.push_back({fileOf(name), "its name cannot be a pose's: " + problem});
            continue;
        }
        Entry entry;
        entry.name = name;
        const Result read = readSavedPose(fileOf(name), entry.pose);
        if (read.done())
            listing.poses.push_back(entry);
        else if (read.status != Result::Status::NotFound)  // gone since the folder was read
            listing.damaged.push_back({read.file, read.detail});
    }
    return listing;
}

PoseLibrary::Result PoseLibrary::save(const std::string& name, const Pose& pose) {
    Result result;
    result.file = fileOf(name);
    // `detail` doubles as the test: a usable name leaves it empty, as a finished save should.
    result.detail = nameProblem(name);
    if (!result.detail.empty()) {
        result.status = Result::Status::BadName;
        return result;
    }
    if (!makeFolders(dir)) {
        result.status = Result::Status::NotCreated;
        result.error = errno;
        return result;
    }
    const std::string text = formatPosition(pose);
    AtomicFile out;
    if (!out.open(result.file.c_str())) {
        result.status = Result::Status::NotCreated;
        result.error = errno;
        return result;
    }
    std::fwrite(text.data(), 1, text.size(), out.stream());
    if (!out.commit()) {
        result.status = Result::Status::NotWritten;
        result.error = errno;
    }
    return result;
}

PoseLibrary::Result PoseLibrary::load(const std::string& name, Pose& pose) const {
    Result result;
    result.file = fileOf(name);
    result.detail = nameProblem(name);
    if (!result.detail.empty()) {
        result.status = Result::Status::BadName;
        return result;
    }
    return readSavedPose(result.file, pose);
}

PoseLibrary::Result PoseLibrary::remove(const std::string& name) {
    Result result;
    result.file = fileOf(name);
    result.detail = nameProblem(name);
    if (!result.detail.empty()) {
        result.status = Result::Status::BadName;
        return result;
    }
    // unlink() removes a link itself and leaves its target alone.
    if (unlink(result.file.c_str()) != 0) {
        result.error = errno;
        result.status = errno == ENOENT ? Result::Status::NotFound : Result::Status::NotRemoved;
    }
    return result;
}

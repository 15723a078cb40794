// The file commands' work: each saves or reads, and says what happened.
#include "app/FileCommands.h"

#include "draw/RayFile.h"
#include "image/AtomicFile.h"
#include "view/ArmatonView.h"
#include "view/FrameCapture.h"

#include <cerrno>
#include <cstring>  // for: strerror()
#include <fstream>
#include <sys/stat.h>

namespace {

CommandResult failed(CommandResult::Status status, int error) {
    CommandResult result;
    result.status = status;
    result.error = error;
    return result;
}

bool isFolder(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string CommandResult::reason() const {
    return error != 0 ? std::string(": ") + std::strerror(error) : std::string();
}

CommandResult writeRayFile(ArmatonView& view, const char* path) {
    errno = 0;
    if (!beginRayFile(path)) return failed(CommandResult::Status::NotCreated, errno);
    if (view.shown()) view.make_current();
    view.draw();  // every primitive writes its record instead of drawing
    errno = 0;
    if (!closeRayFile()) return failed(CommandResult::Status::NotWritten, errno);
    return CommandResult();
}

CommandResult writeBitmapFile(ArmatonView& view, const char* path) {
    errno = 0;
    if (!saveViewAsBMP(view, path)) return failed(CommandResult::Status::NotWritten, errno);
    return CommandResult();
}

CommandResult writePositionFile(const Pose& pose, const char* path) {
    const std::string text = formatPosition(pose);
    errno = 0;
    if (!AtomicFile::writeWhole(path, text.data(), text.size()))
        return failed(CommandResult::Status::NotWritten, errno);
    return CommandResult();
}

CommandResult readPositionFile(const char* path, Pose& pose) {
    // A folder opens like a file but its first read fails: it cannot be read
    // either, and is reported as such rather than loaded as an empty pose.
    if (isFolder(path)) return failed(CommandResult::Status::NotOpened, EISDIR);
    errno = 0;
    std::ifstream in(path);
    if (!in) return failed(CommandResult::Status::NotOpened, errno);
    in.peek();
    if (in.bad()) return failed(CommandResult::Status::NotOpened, errno);

    Pose read = pose;
    CommandResult result;
    result.read = readPosition(in, read);
    if (result.read.nothingRead()) {
        result.status = CommandResult::Status::NotAPosition;
        return result;
    }
    pose = read;
    if (result.read.stoppedEarly()) result.status = CommandResult::Status::ReadPartly;
    return result;
}

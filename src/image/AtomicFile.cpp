// AtomicFile: write to a temporary file beside the target, rename over it on
// success, so a failed save leaves the previous file exactly as it was.
#include "image/AtomicFile.h"

#include <cerrno>       // for: errno
#include <climits>      // for: PATH_MAX
#include <cstdlib>      // for: mkstemp()
#include <fcntl.h>      // for: open(), O_RDONLY, O_DIRECTORY
#include <string>
#include <sys/stat.h>   // for: stat(), lstat(), fchmod(), umask()
#include <unistd.h>     // for: fsync(), readlink(), unlink(), fchown(), close()

namespace {

constexpr int MaxLinkHops = 40;  // the kernel's own limit on nested symlinks

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows a chain of symlinks to the file it finally names (which need not
// exist yet), so that the rename replaces that file and leaves the links.
std::string resolveLinks(std::string path) {
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        char link[PATH_MAX];
        ssize_t length = readlink(path.c_str(), link, sizeof link - 1);
        if (length < 0) return path;
        link[length] = '\0';
        if (link[0] == '/')
            path = link;
        else
            path = folderOf(path) + "/" + link;
    }
    return path;  // a loop: creating the temporary file or renaming reports it
}

// The mode a newly created file gets from open(..., 0666): 0666 less the umask.
mode_t newFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Makes the rename itself durable. A failure here cannot undo the rename, and
// the new file is already complete in place, so it is not reported.
void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::open(const char* path) {
    discard();
    if (path == nullptr || *path == '\0') {
        errno = ENOENT;
        return false;
    }
    target = resolveLinks(path);

    struct stat existing;
    bool exists = stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        // A device or a pipe: renaming over it would replace the device node
        // by a plain file, so the data goes to it directly.
        file = std::fopen(target.c_str(), "wb");
        if (file == nullptr) target.clear();
        return file != nullptr;
    }

    std::string pattern = folderOf(target) + "/." + baseNameOf(target) + ".XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0) {
        target.clear();
        return false;
    }
    // mkstemp creates the file 0600; give it the mode the file it replaces
    // had, or the mode a plain new file would get.
    mode_t mode = exists ? (existing.st_mode & 07777) : newFileMode();
    bool ok = fchmod(fd, mode) == 0;
    if (ok && exists) {
        // Keep the owner when replacing someone else's file. Only a privileged
        // process can do this; otherwise the file becomes ours, as with any
        // editor that saves by rename, so a refusal is not an error.
        if (fchown(fd, existing.st_uid, existing.st_gid) != 0) errno = 0;
    }
    if (ok) file = fdopen(fd, "wb");
    if (file == nullptr) {
        int saved = errno;
        close(fd);
        unlink(pattern.c_str());
        target.clear();
        errno = saved;
        return false;
    }
    temporary = pattern;
    return true;
}

bool AtomicFile::commit() {
    if (file == nullptr) {
        errno = EBADF;
        return false;
    }
    int error = 0;
    if (std::fflush(file) != 0) error = errno;
    if (error == 0 && std::ferror(file)) error = errno ? errno : EIO;
    // fsync only means something for the regular temporary file; devices such
    // as /dev/null refuse it.
    if (error == 0 && !temporary.empty() && fsync(fileno(file)) != 0) error = errno;
    if (std::fclose(file) != 0 && error == 0) error = errno;
    file = nullptr;

    if (error == 0 && !temporary.empty() && std::rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        if (!temporary.empty()) unlink(temporary.c_str());
    } else if (!temporary.empty()) {
        syncFolder(folderOf(target));
    }
    temporary.clear();
    target.clear();
    errno = error;
    return error == 0;
}

void AtomicFile::discard() {
    int saved = errno;
    if (file != nullptr) std::fclose(file);
    if (!temporary.empty()) unlink(temporary.c_str());
    file = nullptr;
    temporary.clear();
    target.clear();
    errno = saved;
}

bool AtomicFile::writeWhole(const char* path, const void* data, size_t size) {
    AtomicFile out;
    if (!out.open(path)) return false;
    if (size > 0 && std::fwrite(data, 1, size, out.stream()) != size) {
        int saved = errno;
        out.discard();
        errno = saved;
        return false;
    }
    return out.commit();
}

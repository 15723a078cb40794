// AtomicFile: write to a temporary file beside the target, rename over it on
// success, so a failed save leaves the previous file exactly as it was; the
// registry of the temporary files that exist, for a stop signal's handler.
#include "image/AtomicFile.h"

#include <atomic>
#include <cerrno>       // for: errno
#include <climits>      // for: PATH_MAX
#include <csignal>      // for: pthread_sigmask()
#include <cstdlib>      // for: mkstemp()
#include <cstring>      // for: memcpy()
#include <fcntl.h>      // for: open(), O_RDONLY, O_DIRECTORY
#include <string>
#include <sys/stat.h>   // for: stat(), lstat(), fchmod(), umask()
#include <unistd.h>     // for: fsync(), readlink(), unlink(), fchown(), close()

namespace {

constexpr int MaxLinkHops = 40;  // the kernel's own limit on nested symlinks

// The registry: a fixed array that a signal handler can read without taking
// a lock or allocating. A slot is free (0), being filled (1) or holds the
// path of a temporary file that exists (2). Lock-free atomics are safe in a
// handler.
enum SlotState { Free = 0, Filling = 1, Registered = 2 };
struct TemporarySlot {
    std::atomic<int> state;
    char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free, "the registry is read in signal handlers");
TemporarySlot registry[AtomicFile::MaxTemporaryFiles];  // zero-initialised: all free

// The slot now holding `path`; -1 (errno set) when all are taken, or the
// path is too long for one (the kernel would have refused it too).
int registerTemporary(const std::string& path) {
    if (path.size() >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return -1;
    }
    for (int i = 0; i < AtomicFile::MaxTemporaryFiles; ++i) {
        int expected = Free;
        if (!registry[i].state.compare_exchange_strong(expected, Filling)) continue;
        std::memcpy(registry[i].path, path.c_str(), path.size() + 1);
        registry[i].state.store(Registered, std::memory_order_release);
        return i;
    }
    errno = EMFILE;
    return -1;
}

// Called after the temporary file is gone (renamed or removed): a handler
// running in between unlinks a name that no longer exists, which is harmless.
void unregisterTemporary(int& slot) {
    if (slot >= 0) registry[slot].state.store(Free, std::memory_order_release);
    slot = -1;
}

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
    int fd;
    {
        // A stop signal waits until the new file is in the registry.
        StopSignalBlock blocked;
        fd = mkstemp(pattern.data());
        if (fd >= 0) {
            slot = registerTemporary(pattern);
            if (slot < 0) {
                const int saved = errno;
                close(fd);
                unlink(pattern.c_str());
                fd = -1;
                errno = saved;
            }
        }
    }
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
        unregisterTemporary(slot);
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
    if (error != 0 && !temporary.empty()) unlink(temporary.c_str());
    unregisterTemporary(slot);  // renamed or removed: gone either way
    if (error == 0 && !temporary.empty()) syncFolder(folderOf(target));
    temporary.clear();
    target.clear();
    errno = error;
    return error == 0;
}

void AtomicFile::discard() {
    int saved = errno;
    if (file != nullptr) std::fclose(file);
    if (!temporary.empty()) unlink(temporary.c_str());
    unregisterTemporary(slot);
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

void AtomicFile::removeTemporaryFiles() {
    for (TemporarySlot& slot : registry)
        if (slot.state.load(std::memory_order_acquire) == Registered) unlink(slot.path);
}

StopSignalBlock::StopSignalBlock() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stops, &previous);
}

StopSignalBlock::~StopSignalBlock() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }

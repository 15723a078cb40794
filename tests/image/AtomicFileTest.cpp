// AtomicFile: where the bytes go (a temporary beside the target, devices and
// pipes in place), the mode and links of the result, and what a failed or
// abandoned save leaves behind.
#include "ImageTestSupport.h"
#include "image/AtomicFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>  // for: makedev()
#include <thread>
#include <unistd.h>

namespace {

// Runs AtomicFile against a real scratch folder and judges it from outside, by file content, mode,
// node type and folder listing. A test either calls writeText, which does the whole save in one
// call, or drives open, stream and commit by hand to look at the state between the steps. The
// target is usually seeded with OldContent, so a replaced file can be told from an untouched one.
// Listing the folder afterwards is what exposes a leftover temporary. Tests that depend on the
// umask, special nodes or a mounted disk set those up first and rely on scope exit to undo them.
const std::string OldContent = "old content\n";
const std::string NewContent = "new content, longer than the old\n";

bool writeText(const std::string& path, const std::string& text) {
    return AtomicFile::writeWhole(path.c_str(), text.data(), text.size());
}

// Follows links and keeps the permission, setuid, setgid and sticky bits, dropping the file type.
// A failed stat gives 0, which matches none of the modes expected here, so a missing file fails
// the comparison.
mode_t modeOf(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Sets the process umask for one test and restores it after.
class UmaskScope {
public:
    // umask() installs the new mask and returns the old one, so one call both sets and saves. The
    // mask belongs to the whole process, so it also affects files that the test's helpers create
    // while the scope lives.
    explicit UmaskScope(mode_t mask) : previous(umask(mask)) {}
    ~UmaskScope() { umask(previous); }

private:
    mode_t previous;
};

TEST(AtomicFile, WriteWholeCreatesTheFileWithExactlyTheBytes) {
    TempDir dir;
    const std::string path = dir.file("out.txt");
    ASSERT_TRUE(writeText(path, NewContent));
    EXPECT_EQ(readFileText(path), NewContent);
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"out.txt"});
}

TEST(AtomicFile, WhileOpenTheBytesGoToAHiddenTemporaryBesideTheTarget) {
    TempDir dir;
    const std::string path = dir.file("picture.bmp");
    ASSERT_TRUE(writeFileText(path, OldContent));
    AtomicFile out;
    ASSERT_TRUE(out.open(path.c_str()));
    ASSERT_TRUE(out.isOpen());
    std::fputs(NewContent.c_str(), out.stream());

    const std::vector<std::string> names = listFolder(dir.path());
    ASSERT_EQ(names.size(), 2u);
    // The prefix is 13 characters: a dot, the 11 of "picture.bmp" and another dot. Index 0 relies
    // on the listing putting the dot name ahead of "picture.bmp".
    EXPECT_EQ(names[0].substr(0, 13), ".picture.bmp.");  // ".<name>." and six random characters
    EXPECT_EQ(names[0].size(), 13u + 6);
    EXPECT_EQ(readFileText(path), OldContent) << "the target is untouched until commit";

    ASSERT_TRUE(out.commit());
    EXPECT_FALSE(out.isOpen());
    EXPECT_EQ(readFileText(path), NewContent);
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"picture.bmp"});
}

TEST(AtomicFile, AnotherProgramWritingItsPathByNameIsPutInPlaceAtCommit) {
    TempDir dir;
    const std::string path = dir.file("walk.mp4");
    ASSERT_TRUE(writeFileText(path, OldContent));
    AtomicFile out;
    EXPECT_EQ(out.writingPath(), "");
    ASSERT_TRUE(out.open(path.c_str()));
    // Copied while the file is open, because the path is expected to be empty again after commit.
    const std::string writing = out.writingPath();
    // The 11 counts "/.walk.mp4.": slash, dot, the 8 characters of the name, dot. The random tail
    // is left out of the comparison.
    EXPECT_EQ(writing.substr(0, dir.path().size() + 11), dir.path() + "/.walk.mp4.");
    // As an encoder does: open the name, truncate, write, close.
    ASSERT_TRUE(writeFileText(writing, NewContent));
    EXPECT_EQ(readFileText(path), OldContent);
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(readFileText(path), NewContent);
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"walk.mp4"});
    EXPECT_EQ(out.writingPath(), "");
    AtomicFile device;
    ASSERT_TRUE(device.open("/dev/null"));
    EXPECT_EQ(device.writingPath(), "/dev/null");  // written in place
}

// The expected mode is 0666 with the umask bits cleared, so 022 gives 0644 and 077 gives 0600. A
// file simply left at 0600 would pass only the 077 case.
struct UmaskCase {
    mode_t umask, mode;
};

class AtomicFileNewModeTest : public ::testing::TestWithParam<UmaskCase> {};

TEST_P(AtomicFileNewModeTest, NewFileGetsTheUsualModeLessTheUmask) {
    const UmaskCase c = GetParam();
    UmaskScope scope(c.umask);
    TempDir dir;
    const std::string path = dir.file("new.txt");
    ASSERT_TRUE(writeText(path, NewContent));
    EXPECT_EQ(modeOf(path), c.mode);
}

INSTANTIATE_TEST_SUITE_P(Umasks, AtomicFileNewModeTest,
                         ::testing::Values(UmaskCase{022, 0644}, UmaskCase{002, 0664}, UmaskCase{077, 0600},
                                           UmaskCase{0, 0666}),
                         [](const ::testing::TestParamInfo<UmaskCase>& info) {
                             char name[16];
                             // Three octal digits keep the names distinct and alphanumeric, as
                             // GoogleTest requires: 0 becomes "Umask000" and 022 becomes
                             // "Umask022".
                             std::snprintf(name, sizeof name, "Umask%03o", static_cast<unsigned>(info.param.umask));
                             return std::string(name);
                         });

TEST(AtomicFile, ReplacingKeepsTheExistingFilesMode) {
    UmaskScope scope(022);
    TempDir dir;
    const std::string path = dir.file("kept.txt");
    ASSERT_TRUE(writeFileText(path, OldContent));
    // 0640 differs from the 0644 a new file would get under umask 022, so the final check can pass
    // only if the old mode was carried over.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(writeText(path, NewContent));
    EXPECT_EQ(modeOf(path), 0640u);
    EXPECT_EQ(readFileText(path), NewContent);
}

TEST(AtomicFile, SymlinkStaysALinkAndTheFileItNamesIsReplaced) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("real").c_str(), 0755), 0);
    const std::string target = dir.file("real/picture.bmp");
    ASSERT_TRUE(writeFileText(target, OldContent));
    // A chain: absolute link -> relative link -> file.
    ASSERT_EQ(symlink("real/picture.bmp", dir.file("relative.bmp").c_str()), 0);
    // The relative link must be resolved from the folder that holds it, not from the working
    // directory, for the chain to reach the file.
    ASSERT_EQ(symlink(dir.file("relative.bmp").c_str(), dir.file("link.bmp").c_str()), 0);

    ASSERT_TRUE(writeText(dir.file("link.bmp"), NewContent));
    struct stat info;
    // lstat looks at the link itself; stat would follow it and report the regular file behind it.
    ASSERT_EQ(lstat(dir.file("link.bmp").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(lstat(dir.file("relative.bmp").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(readFileText(target), NewContent);
    EXPECT_EQ(listFolder(dir.file("real")), std::vector<std::string>{"picture.bmp"});
}

TEST(AtomicFile, DanglingSymlinkCreatesTheFileItNames) {
    TempDir dir;
    ASSERT_EQ(symlink("made.txt", dir.file("link.txt").c_str()), 0);
    ASSERT_TRUE(writeText(dir.file("link.txt"), NewContent));
    struct stat info;
    ASSERT_EQ(lstat(dir.file("link.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(readFileText(dir.file("made.txt")), NewContent);
}

// The memory devices null (1, 3) and full (1, 7) made afresh in the scratch
// folder, so that a fault that renamed over a device would replace this copy
// and not the system's; the system's device where nodes cannot be made.
std::string memoryDevice(const TempDir& dir, const char* name, unsigned minor) {
    const std::string node = dir.file(name);
    if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0) return node;
    return std::string("/dev/") + name;
}

bool isCharacterDevice(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

TEST(AtomicFile, NullDeviceIsWrittenInPlaceAndStaysADevice) {
    TempDir dir;
    const std::string device = memoryDevice(dir, "null", 3);
    ASSERT_TRUE(writeText(device, NewContent));
    EXPECT_TRUE(isCharacterDevice(device));
    // One entry when the node was made in the scratch folder, none when the system's device was
    // used instead.
    EXPECT_LE(listFolder(dir.path()).size(), 1u) << "no temporary file beside the device";
}

TEST(AtomicFile, FullDeviceReportsTheWriteErrorAtCommit) {
    TempDir dir;
    const std::string device = memoryDevice(dir, "full", 7);
    AtomicFile out;
    ASSERT_TRUE(out.open(device.c_str()));
    std::fputs(NewContent.c_str(), out.stream());
    // Cleared after the write, so the ENOSPC below must have been set during commit.
    errno = 0;
    EXPECT_FALSE(out.commit());
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_TRUE(isCharacterDevice(device));
    EXPECT_LE(listFolder(dir.path()).size(), 1u);
}

TEST(AtomicFile, PipeIsWrittenInPlaceAndStaysAPipe) {
    TempDir dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO for writing normally blocks until a reader has it open, so the reader needs
    // its own thread. Its loop ends when read returns 0, once the writer has closed its end.
    std::thread reader([&] {
        int fd = ::open(fifo.c_str(), O_RDONLY);
        if (fd < 0) return;
        char buffer[256];
        ssize_t got;
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0) received.append(buffer, static_cast<size_t>(got));
        ::close(fd);
    });
    // The result is kept and checked after the join: a fatal assertion here would return early and
    // destroy a joinable thread, which terminates the program. The join also makes it valid to
    // read `received` without a lock.
    const bool written = writeText(fifo, NewContent);
    reader.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(received, NewContent);
    struct stat info;
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"pipe"});
}

TEST(AtomicFile, OpenUnderAMissingFolderFailsWithErrno) {
    TempDir dir;
    AtomicFile out;
    errno = 0;
    EXPECT_FALSE(out.open(dir.file("missing/out.txt").c_str()));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(out.isOpen());
    EXPECT_EQ(out.stream(), nullptr);
    EXPECT_FALSE(out.commit());
}

TEST(AtomicFile, OpenInAReadOnlyFolderFailsWithErrnoAndKeepsTheOldFile) {
    TempDir dir;
    // Declared after the TempDir, so it is destroyed first, before the folder it is mounted on.
    ScratchMount disk(dir.path(), "size=1m");
    if (!disk.mounted()) {
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    }
    const std::string path = dir.file("out.txt");
    ASSERT_TRUE(writeFileText(path, OldContent));
    // The old file has to be written before this. A read-only mount also refuses a privileged
    // process, which permission bits would not.
    ASSERT_TRUE(disk.remountReadOnly());
    AtomicFile out;
    errno = 0;
    EXPECT_FALSE(out.open(path.c_str()));
    EXPECT_EQ(errno, EROFS);
    EXPECT_EQ(readFileText(path), OldContent);
}

struct Abandon {
    const char* name;
    bool explicitDiscard;
};

class AtomicFileAbandonTest : public ::testing::TestWithParam<Abandon> {};

TEST_P(AtomicFileAbandonTest, UncommittedSaveLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const std::string path = dir.file("keep.txt");
    ASSERT_TRUE(writeFileText(path, OldContent));
    {
        // The inner scope makes the destructor run before the checks below. In the Discard case it
        // runs on a file that has already been discarded.
        AtomicFile out;
        ASSERT_TRUE(out.open(path.c_str()));
        std::fputs(NewContent.c_str(), out.stream());
        if (GetParam().explicitDiscard) {
            out.discard();
            EXPECT_FALSE(out.isOpen());
        }
    }
    EXPECT_EQ(readFileText(path), OldContent);
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"keep.txt"});
}

INSTANTIATE_TEST_SUITE_P(Ways, AtomicFileAbandonTest,
                         ::testing::Values(Abandon{"Destructor", false}, Abandon{"Discard", true}),
                         [](const ::testing::TestParamInfo<Abandon>& info) { return std::string(info.param.name); });

TEST(AtomicFile, NewFileThatIsNeverCommittedDoesNotAppear) {
    TempDir dir;
    {
        AtomicFile out;
        ASSERT_TRUE(out.open(dir.file("never.txt").c_str()));
        std::fputs(NewContent.c_str(), out.stream());
    }
    EXPECT_TRUE(listFolder(dir.path()).empty());
}

TEST(AtomicFile, DiskFullMidWriteFailsAndLeavesTheOldFile) {
    TempDir dir;
    ScratchMount disk(dir.path(), "size=64k");
    if (!disk.mounted()) {
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    }
    const std::string path = dir.file("out.bin");
    ASSERT_TRUE(writeFileText(path, OldContent));
    // 256 KiB against a 64 KiB disk, so the data cannot fit whatever space the old file takes.
    const std::string big(256 * 1024, 'x');
    errno = 0;
    EXPECT_FALSE(writeText(path, big));
    // Read after writeWhole has returned, so the error code must also survive the removal of the
    // temporary.
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(readFileText(path), OldContent);
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"out.bin"});
}

}  // namespace

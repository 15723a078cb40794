// writeBMP's result and what it leaves on disk: true only with the whole file
// in place; on failure the file that was there is byte-identical and no
// temporary file is left behind.
#include "ImageTestSupport.h"
#include "image/Bmp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const std::string OldContent = "the picture saved last week\n";

TEST(BmpWrite, ToDevFullReturnsFalse) {
    const Bytes pixels = patternPixels(16, 16);
    EXPECT_FALSE(writeBMP("/dev/full", 16, 16, pixels.data()));
    struct stat info;
    ASSERT_EQ(stat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << "the device must still be a device";
}

TEST(BmpWrite, UnderAMissingFolderReturnsFalseAndCreatesNothing) {
    TempDir dir;
    const Bytes pixels = patternPixels(2, 2);
    EXPECT_FALSE(writeBMP(dir.file("missing/picture.bmp").c_str(), 2, 2, pixels.data()));
    EXPECT_TRUE(listFolder(dir.path()).empty());
}

TEST(BmpWrite, SuccessReplacesTheOldContentAndLeavesNoTemporaryFile) {
    TempDir dir;
    const std::string path = dir.file("picture.bmp");
    ASSERT_TRUE(writeFileText(path, OldContent));
    const Bytes pixels = patternPixels(3, 2);
    ASSERT_TRUE(writeBMP(path.c_str(), 3, 2, pixels.data()));
    const Bytes file = readBytes(path);
    ASSERT_EQ(file.size(), 54u + 2 * 12);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(le32(file, 18), 3u);
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"picture.bmp"});
}

struct BadArguments {
    const char* name;
    int width, height;
    bool nullPixels;
};

class BmpWriteRefusesTest : public ::testing::TestWithParam<BadArguments> {};

TEST_P(BmpWriteRefusesTest, ReturnsFalseAndLeavesTheOldFile) {
    const BadArguments c = GetParam();
    TempDir dir;
    const std::string path = dir.file("picture.bmp");
    ASSERT_TRUE(writeFileText(path, OldContent));
    const Bytes pixels(3 * 4, 0);  // enough for the small cases; never read when refused
    EXPECT_FALSE(writeBMP(path.c_str(), c.width, c.height, c.nullPixels ? nullptr : pixels.data()));
    EXPECT_EQ(readFileText(path), OldContent);
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"picture.bmp"});
}

INSTANTIATE_TEST_SUITE_P(Arguments, BmpWriteRefusesTest,
                         ::testing::Values(BadArguments{"ZeroWidth", 0, 2, false},
                                           BadArguments{"ZeroHeight", 2, 0, false},
                                           BadArguments{"NegativeHeight", 2, -2, false},
                                           BadArguments{"WiderThanLimit", BmpMaxSide + 1, 1, false},
                                           BadArguments{"NullPixels", 2, 2, true}),
                         [](const ::testing::TestParamInfo<BadArguments>& info) {
                             return std::string(info.param.name);
                         });

// Failures of the file system itself, on a tmpfs mounted for the test: a
// folder that turned read-only (the temporary file cannot be created) and a
// disk that fills up part-way through the pixels.
struct FailingDisk {
    const char* name;
    const char* mountOptions;
    bool readOnlyAfterOldFile;
};

class BmpWriteDiskFailureTest : public ::testing::TestWithParam<FailingDisk> {};

TEST_P(BmpWriteDiskFailureTest, LeavesTheOldFileByteIdenticalAndNoTemporaryFile) {
    const FailingDisk c = GetParam();
    TempDir dir;
    ScratchMount disk(dir.path(), c.mountOptions);
    if (!disk.mounted()) {
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    }
    const std::string path = dir.file("picture.bmp");
    ASSERT_TRUE(writeFileText(path, OldContent));
    if (c.readOnlyAfterOldFile) {
        ASSERT_TRUE(disk.remountReadOnly());
    }

    const Bytes pixels = patternPixels(256, 256);  // 196662 bytes: more than the small disk holds
    EXPECT_FALSE(writeBMP(path.c_str(), 256, 256, pixels.data()));
    EXPECT_EQ(readFileText(path), OldContent);
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"picture.bmp"});
}

INSTANTIATE_TEST_SUITE_P(Disks, BmpWriteDiskFailureTest,
                         ::testing::Values(FailingDisk{"ReadOnlyFolder", "size=1m", true},
                                           FailingDisk{"DiskFullMidWrite", "size=64k", false}),
                         [](const ::testing::TestParamInfo<FailingDisk>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

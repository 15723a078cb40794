// The file commands' work split from their reports: the viewer's commands
// show "Error opening file." / "Error writing file." for the ray file, alerts
// naming the file and the reason for the others, and print their lines,
// while the same work called for the batch exporter reports nothing and
// leaves the reporting to its caller.
#include "app/ArmatonWindows.h"
#include "app/FileCommands.h"
#include "model/Animation.h"
#include "view/ArmatonView.h"

#include <cerrno>
#include <cstring>
#include "support/AppFixture.h"
#include "support/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The comparisons below are exact, so both the text and its closing newline count. The viewer's
// export prints it once per call, even when the file can't be opened.
const std::string RayWarning = "Ray file format output is buggy (kwar)\n";

// Searches every message dismissed so far for a substring, not just the latest one. A check that
// something was not said therefore only works before the first action that says it.
bool dialogSaid(const std::string& text) {
    for (const std::string& message : dismissedDialogMessages())
        if (message.find(text) != std::string::npos) return true;
    return false;
}

class FileWork : public ::testing::Test {
protected:
    // Dialogs must be dismissed automatically, because the viewer's commands raise alerts and no
    // user is there to close them. The windows pointer refers to what showApplication() returns
    // and is not deleted here.
    void SetUp() override {
        windows = &showApplication();
        windows->view->animation.running = false;  // as after the timer's first tick
        autoDismissDialogs();
    }
    ArmatonWindows* windows = nullptr;
    TempDir dir;
};

}  // namespace

TEST_F(FileWork, TheViewersRayExportStillAlertsWithItsOwnMessages) {
    // Nothing creates the folder "missing" inside the temporary one, so opening the file fails
    // before any byte is written.
    const std::string missing = dir.file("missing/a.ray");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(windows->exportRayFile(missing.c_str()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), RayWarning);
    EXPECT_TRUE(dialogSaid("Error opening file."));
    // This has to come before the /dev/full export, which adds that very message to the list being
    // searched.
    EXPECT_FALSE(dialogSaid("Error writing file."));

    ::testing::internal::CaptureStderr();
    // On Linux /dev/full opens normally but fails writes with ENOSPC, so this call gets past
    // opening and reaches the writing error.
    EXPECT_FALSE(windows->exportRayFile("/dev/full"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), RayWarning);
    EXPECT_TRUE(dialogSaid("Error writing file."));

    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(windows->exportRayFile(dir.file("a.ray").c_str()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), RayWarning);
}

TEST_F(FileWork, TheQuietRayExportReportsOnlyThroughItsResult) {
    // The list of messages keeps growing, so silence is shown by an unchanged count rather than by
    // an empty list.
    const size_t dialogsBefore = dismissedDialogMessages().size();
    ::testing::internal::CaptureStderr();
    const CommandResult missing = writeRayFile(*windows->view, dir.file("missing/a.ray").c_str());
    const CommandResult full = writeRayFile(*windows->view, "/dev/full");
    const CommandResult written = writeRayFile(*windows->view, dir.file("a.ray").c_str());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(missing.status, CommandResult::Status::NotCreated);
    // The reason brings its own leading ": ", so a caller can append it directly to a file name.
    EXPECT_EQ(missing.reason(), std::string(": ") + std::strerror(ENOENT));
    EXPECT_EQ(full.status, CommandResult::Status::NotWritten);
    EXPECT_EQ(full.error, ENOSPC);
    EXPECT_TRUE(written.written());
    EXPECT_EQ(dismissedDialogMessages().size(), dialogsBefore);
    // The same file as the viewer's command writes.
    EXPECT_TRUE(windows->exportRayFile(dir.file("b.ray").c_str()));
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both whole files, as EXPECT_EQ
    // would.
    EXPECT_TRUE(readFileText(dir.file("a.ray")) == readFileText(dir.file("b.ray")));
}

TEST_F(FileWork, BitmapAndPositionFilesReportOnlyFromTheViewersCommands) {
    const std::string missingBmp = dir.file("missing/a.bmp");
    const std::string missingPos = dir.file("missing.pos");
    const size_t dialogsBefore = dismissedDialogMessages().size();
    Pose pose = Pose::initial();
    ::testing::internal::CaptureStderr();
    // A missing folder gives NotWritten here, whereas the ray file in the same situation gives
    // NotCreated.
    EXPECT_EQ(writeBitmapFile(*windows->view, missingBmp.c_str()).status, CommandResult::Status::NotWritten);
    EXPECT_EQ(readPositionFile(missingPos.c_str(), pose).status, CommandResult::Status::NotOpened);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(dismissedDialogMessages().size(), dialogsBefore);
    // A failed read must leave the caller's pose untouched, which the alert's "Nothing was
    // changed." also promises.
    EXPECT_TRUE(pose == Pose::initial());

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(windows->exportBitmapFile(missingBmp.c_str()));
    EXPECT_FALSE(windows->loadPositionFile(missingPos.c_str()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: couldn't write bitmap file " + missingBmp +
                                                            "\nError: couldn't read position file " + missingPos +
                                                            "\n");
    // Only the alerts carry the system's reason; the lines on stderr stop after the file name.
    const std::string noSuchFile = std::string(": ") + std::strerror(ENOENT) + ".";
    EXPECT_TRUE(dialogSaid("Couldn't write bitmap file " + missingBmp + noSuchFile));
    EXPECT_TRUE(dialogSaid("Couldn't read position file " + missingPos + noSuchFile + " Nothing was changed."));
    EXPECT_TRUE(writeBitmapFile(*windows->view, dir.file("a.bmp").c_str()).written());
    EXPECT_EQ(fileSize(dir.file("a.bmp")), 301974);
}

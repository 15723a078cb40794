// Every save command of the File, Export and Keys menus against every way a save can fail: a
// full device, a folder that does not exist, a read-only folder and a full
// disk. The command reports the failure the way the user sees it (the ray
// export's alert; the other commands' alert naming the file and the reason,
// and their line on standard error), returns false,
// and an existing file of that name survives byte for byte with no temporary
// file left beside it. On the full disk, freeing space makes the next save work.
#include "app/ArmatonApplication.h"
#include "app/ArmatonWindows.h"
#include "app/FileCommands.h"
#include "app/KeyCommands.h"
#include "app/KeysMenu.h"
#include "draw/DrawState.h"
#include "model/Animation.h"
#include "view/ArmatonView.h"
#include "support/AppFixture.h"
#include "support/Dialogs.h"
#include "support/TempDir.h"
#include "ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <vector>

namespace {

struct SaveCommand {
    const char* name;
    const char* extension;
    bool (*run)(ArmatonWindows& windows, const char* path);
    bool quiet;  // the batch exporter's variant: no message of its own
};

const SaveCommand saveCommands[] = {
    {"RayFile", ".ray", [](ArmatonWindows& w, const char* path) { return w.exportRayFile(path); }, false},
    {"Bitmap", ".bmp", [](ArmatonWindows& w, const char* path) { return w.exportBitmapFile(path); }, false},
    {"PositionFile", ".pos", [](ArmatonWindows& w, const char* path) { return w.storePositionFile(path); }, false},
    {"QuietRayFile", ".ray", [](ArmatonWindows& w, const char* path) { return writeRayFile(*w.view, path).written(); },
     true},
    {"QuietBitmap", ".bmp",
     [](ArmatonWindows& w, const char* path) { return writeBitmapFile(*w.view, path).written(); }, true},
    {"PngPicture", ".png", [](ArmatonWindows& w, const char* path) { return w.savePngPicture(path); }, false},
    {"GltfScene", ".glb", [](ArmatonWindows& w, const char* path) { return w.saveGltfScene(path); }, false},
    {"QuietPngPicture", ".png",
     [](ArmatonWindows& w, const char* path) { return writePngFile(*w.view, path).written(); }, true},
    {"QuietGltfScene", ".glb",
     [](ArmatonWindows& w, const char* path) { return writeGltfFile(*w.view, path, High).written(); }, true},
    {"AnimationFile", ".anim",
     [](ArmatonWindows& w, const char* path) {
         ArmatonApplication& app = ArmatonApplication::instance();
         if (app.keyedAnimation().empty()) setKeyHere(app);  // a key to save
         return w.keys->storeAnimationFile(path);
     },
     false},
};

// The words each command's messages name its file with.
const char* fileKind(const std::string& name) {
    if (name == "Bitmap") return "bitmap file ";
    if (name == "PngPicture") return "PNG file ";
    if (name == "GltfScene") return "glTF file ";
    if (name == "AnimationFile") return "animation file ";
    return "position file ";
}

void PrintTo(const SaveCommand& command, std::ostream* out) { *out << command.name; }

enum class Fault { FullDevice, MissingFolder, ReadOnlyFolder, FullDisk };

const char* faultName(Fault fault) {
    switch (fault) {
    case Fault::FullDevice: return "FullDevice";
    case Fault::MissingFolder: return "MissingFolder";
    case Fault::ReadOnlyFolder: return "ReadOnlyFolder";
    case Fault::FullDisk: return "FullDisk";
    }
    return "?";
}

void PrintTo(Fault fault, std::ostream* out) { *out << faultName(fault); }

// What the user is told: the ray export always warns about the format on
// standard error and alerts "Error opening file." when the file cannot be
// created, "Error writing file." when its bytes cannot all be stored; the
// bitmap and position saves print one line naming the file and alert with
// the file and the reason. The file commands that armaton-export calls say
// nothing and leave it to their caller.
std::string expectedStderr(const SaveCommand& command, const std::string& path) {
    if (command.quiet) return "";
    const std::string name = command.name;
    if (name == "RayFile") return "Ray file format output is buggy (kwar)\n";
    return "Error: couldn't write " + std::string(fileKind(name)) + path + "\n";
}

int expectedError(Fault fault) {
    switch (fault) {
    case Fault::FullDevice:
    case Fault::FullDisk: return ENOSPC;
    case Fault::MissingFolder: return ENOENT;
    case Fault::ReadOnlyFolder: return EROFS;
    }
    return 0;
}

std::vector<std::string> expectedAlerts(const SaveCommand& command, Fault fault, const std::string& path) {
    if (command.quiet) return {};
    const std::string name = command.name;
    if (name == "RayFile") {
        const bool created = fault == Fault::FullDevice || fault == Fault::FullDisk;
        return {created ? "Error writing file." : "Error opening file."};
    }
    return {"Couldn't write " + std::string(fileKind(name)) + path + ": " + std::strerror(expectedError(fault)) +
            ". Nothing was written, and a file that was there is unchanged."};
}

// Distinctive bytes of "the file that was there".
Bytes previousContents() {
    Bytes bytes;
    for (int i = 0; i < 3000; ++i) bytes.push_back(static_cast<unsigned char>("previous save\n"[i % 14]));
    return bytes;
}

// Fills a file system: a filler file grows until the disk refuses a byte.
bool fillDisk(const std::string& path) {
    std::FILE* filler = std::fopen(path.c_str(), "wb");
    if (filler == nullptr) return false;
    std::setvbuf(filler, nullptr, _IONBF, 0);
    const std::vector<char> block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    }
    // Top up the last partial page byte by byte.
    while (std::fwrite("f", 1, 1, filler) == 1) {
    }
    const bool full = errno == ENOSPC;
    std::fclose(filler);
    return full;
}

class SaveFault : public ::testing::TestWithParam<std::tuple<SaveCommand, Fault>> {
protected:
    void SetUp() override {
        windows = &showApplication();
        windows->view->animation.running = false;
        autoDismissDialogs();
    }
    // Runs the command and checks what the user is told.
    void saveAndExpectFailure(const SaveCommand& command, Fault fault, const std::string& path) {
        const size_t alertsBefore = dismissedDialogMessages().size();
        ::testing::internal::CaptureStderr();
        const bool saved = command.run(*windows, path.c_str());
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(saved) << "a failed save reported as success";
        EXPECT_EQ(said, expectedStderr(command, path));
        // An alert's text is its message, then its icon and button labels.
        std::vector<std::string> alerts;
        for (size_t i = alertsBefore; i < dismissedDialogMessages().size(); ++i) {
            const std::string& text = dismissedDialogMessages()[i];
            alerts.push_back(text.substr(0, text.find('\n')));
        }
        EXPECT_EQ(alerts, expectedAlerts(command, fault, path));
    }

    ArmatonWindows* windows = nullptr;
    TempDir dir;
};

}  // namespace

TEST_P(SaveFault, IsReportedAndLosesNothing) {
    const SaveCommand& command = std::get<0>(GetParam());
    const Fault fault = std::get<1>(GetParam());
    const Bytes before = previousContents();

    switch (fault) {
    case Fault::FullDevice: {
        saveAndExpectFailure(command, fault, "/dev/full");
        struct stat info;
        ASSERT_EQ(stat("/dev/full", &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode)) << "/dev/full is still the device";
        break;
    }
    case Fault::MissingFolder: {
        const std::string path = dir.file(std::string("missing/saved") + command.extension);
        saveAndExpectFailure(command, fault, path);
        EXPECT_TRUE(listFolder(dir.path()).empty()) << "nothing created, not even the folder";
        break;
    }
    case Fault::ReadOnlyFolder:
    case Fault::FullDisk: {
        // A small disk of its own, made read-only or filled after the old file is on it.
        const std::string folder = dir.file("disk");
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        ScratchMount disk(folder, "size=8m");  // room for a glTF scene at High quality
        if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << std::strerror(errno);
        const std::string saved = "saved" + std::string(command.extension);
        const std::string path = folder + "/" + saved;
        ASSERT_TRUE(writeBytes(path, before));
        if (fault == Fault::ReadOnlyFolder) {
            ASSERT_TRUE(disk.remountReadOnly());
        } else {
            ASSERT_TRUE(fillDisk(folder + "/filler"));
        }
        saveAndExpectFailure(command, fault, path);
        EXPECT_EQ(readBytes(path), before) << "the existing file survives byte for byte";
        if (fault == Fault::ReadOnlyFolder) {
            EXPECT_EQ(listFolder(folder), std::vector<std::string>{saved});
            break;
        }
        EXPECT_EQ(listFolder(folder), (std::vector<std::string>{"filler", saved}))
            << "no temporary file left behind";

        // Once there is room again the same command saves, replacing the file.
        ASSERT_EQ(std::remove((folder + "/filler").c_str()), 0);
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(command.run(*windows, path.c_str()));
        ::testing::internal::GetCapturedStderr();
        EXPECT_NE(readBytes(path), before);
        EXPECT_GT(fileSize(path), 0);
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SaveFault,
    ::testing::Combine(::testing::ValuesIn(saveCommands),
                       ::testing::Values(Fault::FullDevice, Fault::MissingFolder, Fault::ReadOnlyFolder,
                                         Fault::FullDisk)),
    [](const ::testing::TestParamInfo<std::tuple<SaveCommand, Fault>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + faultName(std::get<1>(info.param));
    });

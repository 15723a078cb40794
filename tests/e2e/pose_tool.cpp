// The model code's Mirror Pose and parts of a saved pose, on position files,
// for the end-to-end flows to compare the viewer's files with:
//   e2e_pose_tool mirror FILE            the position file of mirrorPose(FILE)
//   e2e_pose_tool part PART SHOWN SAVED  the position file of withPart(SHOWN, SAVED, PART)
// FILE and SHOWN are read as "Open Position File" reads them, SAVED as the
// pose library reads a saved pose; PART is a part's name ("Whole Pose",
// "Head", "Arms", "Body", "Legs and Feet", "Fish"). Prints the file on
// standard output; exit status 1 with a message when a file cannot be read.
#include "app/FileCommands.h"
#include "app/PoseLibrary.h"
#include "app/PositionFile.h"
#include "model/Mirror.h"
#include "model/PoseParts.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool readShown(const char* path, Pose& pose) {
    pose = Pose::initial();
    if (readPositionFile(path, pose).status == CommandResult::Status::Done) return true;
    std::fprintf(stderr, "e2e_pose_tool: %s cannot be read in full\n", path);
    return false;
}

int print(const Pose& pose) {
    std::fputs(formatPosition(pose).c_str(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Pose shown;
    if (argc == 3 && std::strcmp(argv[1], "mirror") == 0) return readShown(argv[2], shown) ? print(mirrorPose(shown)) : 1;
    if (argc == 5 && std::strcmp(argv[1], "part") == 0) {
        for (int p = 0; p < PosePartCount; ++p) {
            const PosePart part = static_cast<PosePart>(p);
            if (std::strcmp(argv[2], posePartName(part)) != 0) continue;
            Pose saved;
            const PoseLibrary::Result read = readSavedPose(argv[4], saved);
            if (!read.done()) {
                std::fprintf(stderr, "e2e_pose_tool: %s: %s\n", argv[4], read.detail.c_str());
                return 1;
            }
            return readShown(argv[3], shown) ? print(withPart(shown, saved, part)) : 1;
        }
        std::fprintf(stderr, "e2e_pose_tool: no part \"%s\"\n", argv[2]);
        return 1;
    }
    std::fprintf(stderr, "usage: e2e_pose_tool mirror FILE | part PART SHOWN SAVED\n");
    return 2;
}

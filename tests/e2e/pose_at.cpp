// The pose an animation gives at a frame, as a position file: the end-to-end
// flows compare the viewer's position files, saved while its timeline shows
// a frame, with this one, made by the model's own interpolation from the
// animation file the viewer saved. What the keys leave to the viewer (the
// camera, when it is not keyed) comes from a position file of the viewer's.
//
//   e2e_pose_at ANIMATION UNKEYED.pos FRAME OUT.pos
#include "app/AnimationFile.h"
#include "app/FileCommands.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: e2e_pose_at ANIMATION UNKEYED.pos FRAME OUT.pos\n");
        return 2;
    }
    const AnimationRead read = readAnimationFile(argv[1]);
    if (!read.ok) {
        std::fprintf(stderr, "%s\n", read.error.c_str());
        return 1;
    }
    Pose unkeyed = Pose::initial();
    if (readPositionFile(argv[2], unkeyed).status != CommandResult::Status::Done) {
        std::fprintf(stderr, "%s: not a whole position file\n", argv[2]);
        return 1;
    }
    const double frame = std::strtod(argv[3], nullptr);
    if (!writePositionFile(read.animation.poseAt(frame, unkeyed), argv[4]).written()) {
        std::fprintf(stderr, "%s: couldn't be written\n", argv[4]);
        return 1;
    }
    return 0;
}

// For the start-up benchmark's two child programs: reports that the first
// frame is finished by writing one byte to file descriptor 3 (the parent's
// pipe), then ends the process at once.
#pragma once

#include <unistd.h>

[[noreturn]] inline void reportFirstFrameAndExit() {
    const char done = 'F';
    (void)!write(3, &done, 1);
    _exit(0);
}

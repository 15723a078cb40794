// The frame probe's record, shared between the probe library
// (frame_probe.cpp, preloaded into the real armaton program by the animation
// benchmark) and the benchmark that reads it while the program runs. The
// probe maps the file named by ARMATON_FRAME_PROBE and writes into it; the
// benchmark maps the same file and reads it at any moment.
//
// What the probe sees, from the calls the program makes into its libraries:
// - a tick: each Fl::add_timeout of AnimationTickSeconds (the animation
//   timer re-registering itself at every tick);
// - a frame: glClear (the view's draw() has begun: viewport and projection
//   are set, the picture is about to be drawn) to the return of
//   glXSwapBuffers (the picture is finished and handed to the X server);
// - the tessellation: the slices of the latest gluSphere (32, 20, 12 or 8
//   for High, Medium, Low or Poor), to check which quality is drawn.
#pragma once

#include <atomic>
#include <cstdint>

namespace frameprobe {

constexpr const char* FileVariable = "ARMATON_FRAME_PROBE";
constexpr int FrameRing = 4096;  // frames kept, the latest ones

struct Frame {
    int64_t clearNs;      // CLOCK_MONOTONIC, glClear called
    int64_t swapStartNs;  // glXSwapBuffers called
    int64_t swapEndNs;    // glXSwapBuffers returned
};

struct Shared {
    std::atomic<uint64_t> ticks;       // animation timer re-registrations so far
    std::atomic<uint64_t> frames;      // frames finished (swaps after a clear) so far
    std::atomic<int32_t> sphereSlices; // slices of the latest gluSphere, 0 before any
    std::atomic<int64_t> lastTickNs;   // CLOCK_MONOTONIC of the latest tick
    Frame ring[FrameRing];             // frame n at ring[n % FrameRing], written before `frames` counts it
};

}  // namespace frameprobe

// The frame probe: a library preloaded (LD_PRELOAD) into the real armaton
// program by the animation benchmark, for measurement only. It stands in for
// glClear, glXSwapBuffers, gluSphere and Fl::add_timeout, notes the time of
// each call in the shared record (FrameProbe.h) and calls the real function.
// The program itself is the unchanged binary; without ARMATON_FRAME_PROBE
// set, the probe only passes the calls on.
#include "FrameProbe.h"

#include <FL/Fl.H>
#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glx.h>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr double AnimationTickSeconds = 0.025;  // the program's timer period

frameprobe::Shared* shared = nullptr;
int64_t pendingClearNs = 0;  // glClear of the frame being drawn, 0 when none

int64_t nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

__attribute__((constructor)) void openRecord() {
    const char* path = std::getenv(frameprobe::FileVariable);
    if (!path) return;
    const int fd = open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    void* memory = mmap(nullptr, sizeof(frameprobe::Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (memory != MAP_FAILED) shared = static_cast<frameprobe::Shared*>(memory);
}

template <typename Function>
Function real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" void glClear(GLbitfield mask) {
    static const auto next = real<void (*)(GLbitfield)>("glClear");
    if (shared) pendingClearNs = nowNs();
    next(mask);
}

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    static const auto next = real<void (*)(Display*, GLXDrawable)>("glXSwapBuffers");
    const int64_t start = shared ? nowNs() : 0;
    next(display, drawable);
    if (!shared || !pendingClearNs) return;
    const uint64_t n = shared->frames.load(std::memory_order_relaxed);
    frameprobe::Frame& frame = shared->ring[n % frameprobe::FrameRing];
    frame.clearNs = pendingClearNs;
    frame.swapStartNs = start;
    frame.swapEndNs = nowNs();
    shared->frames.store(n + 1, std::memory_order_release);
    pendingClearNs = 0;
}

extern "C" void gluSphere(GLUquadric* quadric, GLdouble radius, GLint slices, GLint stacks) {
    static const auto next = real<void (*)(GLUquadric*, GLdouble, GLint, GLint)>("gluSphere");
    if (shared) shared->sphereSlices.store(slices, std::memory_order_relaxed);
    next(quadric, radius, slices, stacks);
}

// The toolkit's own function, replaced here by symbol: the program calls it
// through the dynamic linker, which finds this one first.
void Fl::add_timeout(double seconds, Fl_Timeout_Handler handler, void* data) {
    static const auto next = real<void (*)(double, Fl_Timeout_Handler, void*)>("_ZN2Fl11add_timeoutEdPFvPvES0_");
    if (shared && seconds == AnimationTickSeconds) {
        shared->lastTickNs.store(nowNs(), std::memory_order_relaxed);
        shared->ticks.fetch_add(1, std::memory_order_release);
    }
    next(seconds, handler, data);
}

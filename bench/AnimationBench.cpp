// Animation benchmark: the real armaton program, running its own event loop
// with Animate > Enable on, at each quality; at High and Medium with a
// render of the Render window running and stopped in turns (the animation's
// pace with and without a render); then, at Medium, playing keys
// (Keys > Play) that key "ANIMATE" from 0 to 1199 over frames 0 to 1199, so
// that it draws the built-in motion's frames as the timeline's. It starts an Xvfb display of its
// own, starts the program there with the frame probe preloaded
// (frame_probe.cpp, FrameProbe.h), moves the two windows apart, turns the
// animation on and picks each quality through the menus with the mouse and
// keyboard (xdotool), as a person would, and reads from the probe:
//   draws_per_s   frames drawn and swapped per second
//   ticks_per_s   animation timer ticks per second (the timer's own pace, 40)
//   frame_ms      median of glClear to the end of the buffer swap
//   dead_ms       median of the end of a swap to the next frame's glClear
//   cpu_ms_per_draw  the program's CPU time (all threads) per frame drawn
// and, with a render (BM_AnimationWhileRendering: Render > Render View once,
// then in each iteration Stop and a half-second window, Render Again and a
// half-second window, ended early if the render ends):
//   draws_per_s_rendering, draws_per_s_alone, draw_ratio  (the median of the
//   iterations' ratios), frame_ms_rendering, frame_ms_alone
//
//   bench_animation [benchmark options]
// ARMATON_BENCH_PROGRAM, when set, names another armaton binary to run (to
// compare two builds).
// Each iteration is a one-second window of the running animation. Needs
// Xvfb and xdotool, and bear.bmp/fish.bmp in the working directory.
#include "BenchSupport.h"
#include "FrameProbe.h"
#include "app/AnimationFile.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>  // for: XGetPixel(), XDestroyImage()
#include <benchmark/benchmark.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr double WindowSeconds = 1.0;   // one benchmark iteration
constexpr double SettleSeconds = 0.5;   // after a quality change, before measuring
constexpr double StepTimeout = 20.0;    // seconds, for any single wait
constexpr int Qualities = 4;
const char* const QualityNames[Qualities] = {"High", "Medium", "Low", "Poor"};
const int QualitySlices[Qualities] = {32, 20, 12, 8};  // the sphere slices each quality draws
const char* const MainTitle = "TRN204 Armaton (VI04)";

// The menus as the harness of the end-to-end tests knows them: titles in
// order, the span where each pull-down starts, and each menu's items. The
// Pose and Export menus follow Animate (their pull-downs start at 170 and
// 219; the benchmark opens neither), then Render (at 281) and Keys (at 349).
const int TitleSpans[7][2] = {{0, 30}, {30, 80}, {80, 150}, {150, 210}, {210, 270}, {270, 330}, {330, 395}};
constexpr int FileTitleX = 20, FileTitleY = 12;  // inside "File" in the main window
constexpr int ViewItems = 7, AnimateItems = 1, RenderItems = 1, KeysItems = 18;
constexpr int FirstQualityItem = 3;  // "High Quality" in the View menu
constexpr int MediumQuality = 1;
constexpr int RenderMenu = 5;
constexpr int KeysMenu = 6, OpenAnimationItem = 16;  // Keys > Open Animation...
constexpr int ChooserFilenameX = 115 + 365 / 2, ChooserFilenameY = 300 + 35 - 12;  // in the file chooser
const char* const KeyedFile = "keyed.anim";

// The "Render" window as the end-to-end harness knows it: its buttons sit in
// a 25-pixel row that ends 5 pixels above the window's bottom.
const char* const RenderTitle = "Render";
constexpr int RenderWindowX = 860, RenderWindowY = 0;
constexpr int StopButtonX = 105, StopButtonWidth = 60, AgainButtonX = 170, AgainButtonWidth = 105;
constexpr int ButtonHeight = 25, ButtonMargin = 5;
constexpr double RenderWindowSeconds = 0.5;  // each half of an iteration

void sleepSeconds(double s) {
    timespec t{static_cast<time_t>(s), static_cast<long>((s - static_cast<time_t>(s)) * 1e9)};
    nanosleep(&t, nullptr);
}

// The program under test, its display and the probe's record.
struct Session {
    pid_t xvfb = -1;
    pid_t program = -1;
    std::string display;
    std::string workdir;
    Display* x = nullptr;
    frameprobe::Shared* probe = nullptr;
    Window mainWindow = 0, modelWindow = 0;
    Window timelineWindow = 0;  // once shown
    Window renderWindow = 0;  // once Render > Render View opened it
    std::string error;  // empty while all is well
    bool started = false;
};

Session session;

// Starts a program (found on PATH when the name has no slash) with these
// variables set on top of ours, its standard output to `stdoutFd` (else
// /dev/null), in folder `cwd` when given.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, int stdoutFd = -1,
            const std::string& cwd = "") {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStrings(extraEnv);
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& x : extraEnv) replaced |= x.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced) envStrings.push_back(entry);
    }
    std::vector<char*> envp;
    for (const std::string& e : envStrings) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // fork and exec rather than posix_spawn: the child asks to be killed when
    // this process ends, however it ends, so no program or display outlives
    // a benchmark that failed half-way.
    const int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        dup2(devnull, 0);
        dup2(stdoutFd >= 0 ? stdoutFd : devnull, 1);
        dup2(devnull, 2);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(devnull);
    return pid;
}

void stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 50 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) sleepSeconds(0.1);
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

// xdotool with these arguments on the session's display; its standard output.
std::string xdotool(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return "";
    std::vector<std::string> all{"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    pid_t pid = spawn(all, {"DISPLAY=" + session.display}, fds[1]);
    close(fds[1]);
    std::string out;
    char buffer[256];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return out;
}

template <typename Probe>
bool waitFor(Probe probe, double timeout = StepTimeout) {
    const double end = bench::nowMs() + timeout * 1000;
    while (bench::nowMs() < end) {
        if (probe()) return true;
        sleepSeconds(0.02);
    }
    return probe();
}

struct Geometry {
    int x, y, w, h;
};

// Viewable top-level windows other than the program's two: its menus.
std::vector<std::pair<Window, Geometry>> popups() {
    std::vector<std::pair<Window, Geometry>> found;
    Window root = DefaultRootWindow(session.x), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(session.x, root, &root, &parent, &children, &count)) return found;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a{};  // stays unmapped when the window has just gone
        if (children[i] == session.mainWindow || children[i] == session.modelWindow ||
            children[i] == session.timelineWindow || children[i] == session.renderWindow)
            continue;
        if (XGetWindowAttributes(session.x, children[i], &a) && a.map_state == IsViewable)
            found.push_back({children[i], {a.x, a.y, a.width, a.height}});
    }
    if (children) XFree(children);
    return found;
}

bool pullDownOpen(int menu, std::pair<Window, Geometry>& popup) {
    for (const auto& p : popups())
        if (p.second.x >= TitleSpans[menu][0] && p.second.x < TitleSpans[menu][1] && p.second.y >= 25 && p.second.w > 20) {
            popup = p;
            return true;
        }
    return false;
}

// Opens menu `menu` (0 File, 1 View, 2 Animate, 5 Keys) with a click on
// "File" and Right, waiting for each pull-down, and points at item `item` of
// `items`; false when a pull-down did not open.
bool pointAtMenuItem(int menu, int item, int items) {
    const std::string mainId = std::to_string(session.mainWindow);
    xdotool({"mousemove", "--window", mainId, std::to_string(FileTitleX), std::to_string(FileTitleY), "click", "1"});
    std::pair<Window, Geometry> popup{};
    if (!waitFor([&] { return pullDownOpen(0, popup); })) return false;
    for (int m = 1; m <= menu; ++m) {
        xdotool({"key", "Right"});
        if (!waitFor([&] { return pullDownOpen(m, popup); })) return false;
    }
    const Geometry g = popup.second;
    xdotool({"mousemove", "--window", std::to_string(popup.first), std::to_string(g.w / 2),
             std::to_string(static_cast<int>((item + 0.5) * g.h / items))});
    sleepSeconds(0.2);  // the pull-down follows the pointer onto the item
    return true;
}

// The item chosen with Return, once the menu has closed.
bool chooseMenuItem(int menu, int item, int items) {
    if (!pointAtMenuItem(menu, item, items)) return false;
    xdotool({"key", "Return"});
    return waitFor([&] { return popups().empty(); });
}

uint64_t framesSoFar() { return session.probe->frames.load(std::memory_order_acquire); }

bool setQuality(int quality) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        chooseMenuItem(1, FirstQualityItem + quality, ViewItems);
        if (waitFor([&] { return session.probe->sphereSlices.load() == QualitySlices[quality]; }, 5)) return true;
    }
    return false;
}

// Frames keep coming without any input: the animation is on. (With it off,
// nothing redraws the view: no frame comes at all.) Waits for a few frames
// for up to five seconds, long enough for the slowest frames on a busy
// machine, so that a slow start is not taken for "off" and toggled back.
bool animationRuns() {
    const uint64_t before = framesSoFar();
    return waitFor([&] { return framesSoFar() >= before + 3; }, 5.0);
}

bool enableAnimation() {
    for (int attempt = 0; attempt < 3; ++attempt) {
        chooseMenuItem(2, 0, AnimateItems);
        if (animationRuns()) return true;
    }
    return false;
}

// Windows of the program come and go (its menus) between our requests: an
// error about a window that has just gone is no failure.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

bool startXvfb() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    session.xvfb = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-noreset",
                          "-nolisten", "tcp"},
                         {});
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (number.find('\n') == std::string::npos && poll(&p, 1, static_cast<int>(StepTimeout * 1000)) == 1 &&
           read(fds[0], &c, 1) == 1)
        number += c;
    close(fds[0]);
    if (number.empty()) return false;
    session.display = ":" + number.substr(0, number.find('\n'));
    session.x = XOpenDisplay(session.display.c_str());
    XSetErrorHandler(ignoreXError);
    return session.x != nullptr;
}

bool copyFile(const std::string& from, const std::string& to) {
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    FILE* out = std::fopen(to.c_str(), "wb");
    char buffer[65536];
    size_t n;
    bool ok = out != nullptr;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) ok = std::fwrite(buffer, 1, n, out) == n;
    std::fclose(in);
    if (out) ok = std::fclose(out) == 0 && ok;
    return ok;
}

Window findWindow(const char* title) {
    std::string pattern = "^";
    for (const char* c = title; *c; ++c) {
        if (std::strchr("()[].*+?^$|\\", *c)) pattern += '\\';
        pattern += *c;
    }
    pattern += "$";
    Window found = 0;
    waitFor([&] {
        found = std::strtoul(xdotool({"search", "--onlyvisible", "--name", pattern}).c_str(), nullptr, 10);
        return found != 0;
    });
    return found;
}

bool move(Window w, int x, int y) {
    xdotool({"windowmove", std::to_string(w), std::to_string(x), std::to_string(y)});
    return waitFor([&] {
        Window child;
        int ax = 0, ay = 0;
        XTranslateCoordinates(session.x, w, DefaultRootWindow(session.x), 0, 0, &ax, &ay, &child);
        return ax == x && ay == y;
    });
}

// Starts the display and the program, moves the windows apart and turns the
// animation on; sets session.error when something fails.
void startSession() {
    char dir[] = "/tmp/armaton-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        session.error = "no temporary folder";
        return;
    }
    session.workdir = dir;
    for (const char* image : {"bear.bmp", "fish.bmp"})
        if (!copyFile(image, session.workdir + "/" + image)) {
            session.error = "no bear.bmp/fish.bmp in the working directory";
            return;
        }
    const std::string probeFile = session.workdir + "/probe";
    const int fd = open(probeFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ftruncate(fd, sizeof(frameprobe::Shared)) != 0) {
        session.error = "no probe file";
        return;
    }
    void* memory = mmap(nullptr, sizeof(frameprobe::Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (memory == MAP_FAILED) {
        session.error = "probe file not mapped";
        return;
    }
    session.probe = static_cast<frameprobe::Shared*>(memory);
    if (!startXvfb()) {
        session.error = "Xvfb did not start";
        return;
    }
    // The program runs in the temporary folder, where it finds the images.
    const char* program = std::getenv("ARMATON_BENCH_PROGRAM");  // another build, to compare
    session.program = spawn({program ? program : ARMATON_PROGRAM},
                            {"DISPLAY=" + session.display, std::string("LD_PRELOAD=") + ARMATON_FRAME_PROBE_LIBRARY,
                             std::string(frameprobe::FileVariable) + "=" + probeFile},
                            -1, session.workdir);
    if (session.program <= 0) {
        session.error = "armaton did not start";
        return;
    }
    if (!waitFor([] { return framesSoFar() > 0; })) {
        session.error = "armaton drew nothing (is the probe loaded?)";
        return;
    }
    session.mainWindow = findWindow(MainTitle);
    session.modelWindow = findWindow("Model");
    if (!session.mainWindow || !session.modelWindow || !move(session.mainWindow, 0, 0) ||
        !move(session.modelWindow, 500, 0)) {
        session.error = "the windows could not be found or moved";
        return;
    }
    if (!enableAnimation()) session.error = "Animate > Enable did not start the animation";
}

void endSession() {
    stop(session.program);
    if (session.x) XCloseDisplay(session.x);
    session.x = nullptr;
    stop(session.xvfb);
    if (session.probe) munmap(session.probe, sizeof(frameprobe::Shared));
    session.probe = nullptr;
    if (!session.workdir.empty()) {
        for (const char* f : {"bear.bmp", "fish.bmp", "probe", KeyedFile}) unlink((session.workdir + "/" + f).c_str());
        rmdir(session.workdir.c_str());
        session.workdir.clear();
    }
}

// The program's CPU time so far, all threads, in ms.
double programCpuMs() {
    FILE* f = std::fopen(("/proc/" + std::to_string(session.program) + "/stat").c_str(), "r");
    if (!f) return 0;
    char text[1024] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = '\0';
    const char* p = std::strrchr(text, ')');
    unsigned long utime = 0, stime = 0;
    if (!p || std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2) return 0;
    return (utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Starts the session once, for every benchmark; false (the benchmark
// failed) when the program is not running.
bool sessionRuns(benchmark::State& state) {
    if (!session.started) {
        session.started = true;
        std::atexit(endSession);  // also when the X library ends the process on an error
        startSession();
    }
    if (session.program <= 0 || !session.error.empty()) {
        bench::fail(state, session.error.empty() ? "the program is not running" : session.error.c_str());
        return false;
    }
    return true;
}

// One-second windows of whatever keeps the program drawing, and their counters.
void measure(benchmark::State& state, const char* label) {
    sleepSeconds(SettleSeconds);
    std::vector<double> frameMs, deadMs;
    double seconds = 0, cpuMs = 0;
    uint64_t frames = 0, ticks = 0;
    for (auto _ : state) {
        const uint64_t f0 = framesSoFar(), t0 = session.probe->ticks.load();
        const double c0 = programCpuMs(), w0 = bench::nowMs();
        sleepSeconds(WindowSeconds);
        const uint64_t f1 = framesSoFar(), t1 = session.probe->ticks.load();
        const double c1 = programCpuMs(), w1 = bench::nowMs();
        for (uint64_t n = f0; n < f1 && f1 - n < frameprobe::FrameRing; ++n) {
            const frameprobe::Frame& fr = session.probe->ring[n % frameprobe::FrameRing];
            frameMs.push_back((fr.swapEndNs - fr.clearNs) / 1e6);
            if (n > f0) {
                const frameprobe::Frame& before = session.probe->ring[(n - 1) % frameprobe::FrameRing];
                deadMs.push_back((fr.clearNs - before.swapEndNs) / 1e6);
            }
        }
        frames += f1 - f0;
        ticks += t1 - t0;
        seconds += (w1 - w0) / 1000;
        cpuMs += c1 - c0;
        state.SetIterationTime((w1 - w0) / 1000);
    }
    if (frames == 0) {
        bench::fail(state, "no frame was drawn");
        return;
    }
    state.counters["draws_per_s"] = static_cast<double>(frames) / seconds;
    state.counters["ticks_per_s"] = static_cast<double>(ticks) / seconds;
    state.counters["draws_per_tick"] = ticks ? static_cast<double>(frames) / static_cast<double>(ticks) : 0;
    state.counters["frame_ms"] = bench::median(frameMs);
    state.counters["dead_ms"] = bench::median(deadMs);
    state.counters["cpu_ms_per_draw"] = cpuMs / static_cast<double>(frames);
    state.SetLabel(label);
}

void BM_Animation(benchmark::State& state) {
    const int quality = static_cast<int>(state.range(0));
    if (!sessionRuns(state)) return;
    if (!setQuality(quality)) {
        bench::fail(state, "the quality could not be chosen through the View menu");
        return;
    }
    measure(state, QualityNames[quality]);
}

// The keys: "ANIMATE" 0 at frame 0 and 1199 at frame 1199, linear, so that
// each frame of the timeline is that frame of the built-in motion.
bool writeKeyedFile() {
    KeyedAnimation keys;
    Pose pose = Pose::initial();
    keys.setKey(0, pose, Interpolation::Linear);
    pose.controls[AnimateFrame] = 1199;
    keys.setKey(1199, pose);
    return saveAnimationFile(keys, session.workdir + "/" + KeyedFile).done();
}

// The built-in animation off, the keys opened through Keys > Open
// Animation... with their name typed into the chooser, and Alt+A over the
// "Model" window: the timeline plays.
bool playKeys() {
    if (!writeKeyedFile()) return false;
    bool off = false;
    for (int attempt = 0; attempt < 3 && !off; ++attempt) {
        chooseMenuItem(2, 0, AnimateItems);
        const uint64_t before = framesSoFar();
        sleepSeconds(0.3);
        off = framesSoFar() <= before + 1;
    }
    if (!off) return false;
    if (!pointAtMenuItem(KeysMenu, OpenAnimationItem, KeysItems)) return false;
    xdotool({"key", "Return"});  // the chooser opens
    const Window chooser = findWindow("Open Animation");
    if (!chooser) return false;
    sleepSeconds(0.5);  // drawn, its Filename field ready for keys
    xdotool({"mousemove", "--window", std::to_string(chooser), std::to_string(ChooserFilenameX),
             std::to_string(ChooserFilenameY), "click", "1", "key", "ctrl+a", "BackSpace"});
    xdotool({"type", "--delay", "40", KeyedFile});
    xdotool({"key", "Return"});
    session.timelineWindow = findWindow("Timeline");  // shown with the keys opened
    if (!session.timelineWindow || !move(session.timelineWindow, 0, 400)) return false;
    xdotool({"mousemove", "--window", std::to_string(session.modelWindow), "170", "148", "key", "alt+a"});
    return animationRuns();
}

void BM_KeyedPlay(benchmark::State& state) {
    if (!sessionRuns(state)) return;
    if (!session.timelineWindow && !playKeys()) {
        bench::fail(state, "the keys could not be opened and played through the Keys menu");
        return;
    }
    if (!setQuality(MediumQuality)) {
        bench::fail(state, "the quality could not be chosen through the View menu");
        return;
    }
    measure(state, "keys playing, Medium");
}

// Clicks the Render window's button that starts at x and is `width` wide.
void clickRenderButton(int x, int width) {
    XWindowAttributes a{};
    XGetWindowAttributes(session.x, session.renderWindow, &a);
    xdotool({"mousemove", "--window", std::to_string(session.renderWindow), std::to_string(x + width / 2),
             std::to_string(a.height - ButtonMargin - ButtonHeight / 2), "click", "1"});
}

// Whether the render runs: its Stop button's label is drawn dark (greyed
// out, it has no dark pixel).
bool renderRuns() {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(session.x, session.renderWindow, &a)) return false;
    const int y = a.height - ButtonMargin - ButtonHeight + 4;
    XImage* image = XGetImage(session.x, session.renderWindow, StopButtonX + 4, y, StopButtonWidth - 8,
                              ButtonHeight - 8, AllPlanes, ZPixmap);
    if (!image) return false;
    bool dark = false;
    for (int j = 0; j < image->height && !dark; ++j)
        for (int i = 0; i < image->width && !dark; ++i) {
            const unsigned long p = XGetPixel(image, i, j);
            dark = ((p >> 16) & 0xff) < 100 && ((p >> 8) & 0xff) < 100 && (p & 0xff) < 100;
        }
    XDestroyImage(image);
    return dark;
}

bool openRenderWindow() {
    if (session.renderWindow) return true;
    if (!chooseMenuItem(RenderMenu, 0, RenderItems)) return false;
    session.renderWindow = findWindow(RenderTitle);
    return session.renderWindow && move(session.renderWindow, RenderWindowX, RenderWindowY);
}

// Frames drawn in a window of `seconds` from now, or until `whileTrue()`
// (asked every 50 ms) no longer holds: (their count, their glClear-to-swap
// times in ms); `measured` gets the window's length in seconds.
template <typename Condition>
std::pair<uint64_t, std::vector<double>> framesIn(double seconds, double& measured, Condition whileTrue) {
    const uint64_t f0 = framesSoFar();
    const double w0 = bench::nowMs();
    while (bench::nowMs() - w0 < seconds * 1000 && whileTrue()) sleepSeconds(0.05);
    const uint64_t f1 = framesSoFar();
    measured = (bench::nowMs() - w0) / 1000;
    std::vector<double> frameMs;
    for (uint64_t n = f0; n < f1 && f1 - n < frameprobe::FrameRing; ++n) {
        const frameprobe::Frame& fr = session.probe->ring[n % frameprobe::FrameRing];
        frameMs.push_back((fr.swapEndNs - fr.clearNs) / 1e6);
    }
    return {f1 - f0, frameMs};
}

void BM_AnimationWhileRendering(benchmark::State& state) {
    if (!session.started) {
        session.started = true;
        std::atexit(endSession);
        startSession();
    }
    if (session.program <= 0 || !session.error.empty()) {
        bench::fail(state, session.error.empty() ? "the program is not running" : session.error.c_str());
        return;
    }
    const int quality = static_cast<int>(state.range(0));
    if (!setQuality(quality) || !openRenderWindow()) {
        bench::fail(state, "the quality or Render > Render View could not be chosen through the menus");
        return;
    }
    std::vector<double> alone, rendering, ratios, frameAlone, frameRendering;
    for (auto _ : state) {
        clickRenderButton(StopButtonX, StopButtonWidth);
        if (!waitFor([] { return !renderRuns(); })) {
            bench::fail(state, "Stop did not stop the render");
            return;
        }
        sleepSeconds(0.1);
        double seconds = 0;
        const auto without = framesIn(RenderWindowSeconds, seconds, [] { return true; });
        alone.push_back(static_cast<double>(without.first) / seconds);
        frameAlone.insert(frameAlone.end(), without.second.begin(), without.second.end());

        clickRenderButton(AgainButtonX, AgainButtonWidth);
        if (!waitFor(renderRuns)) {
            bench::fail(state, "Render Again did not start a render");
            return;
        }
        // While the render runs: on a machine with many cores it may end
        // before the half second does.
        const auto with = framesIn(RenderWindowSeconds, seconds, renderRuns);
        if (seconds < RenderWindowSeconds / 2) {
            bench::fail(state, "the render ended within a quarter of a second: no time to measure");
            return;
        }
        rendering.push_back(static_cast<double>(with.first) / seconds);
        frameRendering.insert(frameRendering.end(), with.second.begin(), with.second.end());
        if (alone.back() > 0) ratios.push_back(rendering.back() / alone.back());
        state.SetIterationTime(seconds);
    }
    state.counters["draws_per_s_rendering"] = bench::median(rendering);
    state.counters["draws_per_s_alone"] = bench::median(alone);
    state.counters["draw_ratio"] = bench::median(ratios);
    state.counters["frame_ms_rendering"] = bench::median(frameRendering);
    state.counters["frame_ms_alone"] = bench::median(frameAlone);
    state.SetLabel(QualityNames[quality]);
}

}  // namespace

BENCHMARK(BM_Animation)->ArgName("quality")->DenseRange(0, Qualities - 1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyedPlay)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimationWhileRendering)->ArgName("quality")->DenseRange(0, 1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    endSession();
    return bench::anyFailed() ? 1 : 0;
}

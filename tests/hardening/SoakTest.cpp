// Soak: 10,000 model draws with the animation on, the texture files swapped,
// removed, damaged and restored in between. Texture objects never pile up (at
// most one per image alive, every released name really deleted), every failed
// image is reported once per failure streak, GL stays error-free, and resident
// memory stays flat after a warm-up. In the sanitizer build LeakSanitizer
// checks the run for leaks at exit; there it is one round of the file
// changes and the draws after its last change (every path of the loop, every
// change, mode and quality), and the memory verdict stays with the plain
// build's 10,000 draws. ARMATON_SOAK_DRAWS=N draws N times in either build.
#include "app/ArmatonApplication.h"
#include "app/ArmatonWindows.h"
#include "draw/DrawState.h"
#include "draw/Textures.h"
#include "image/Bmp.h"
#include "model/Animation.h"
#include "support/AppFixture.h"
#include "support/TempDir.h"
#include "view/ArmatonView.h"

#include <FL/Fl.H>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>  // for: getenv(), atoi()
#include <fstream>
#include <malloc.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int FullDraws = 10000;
constexpr int FileChangeEvery = 200;    // draws between two changes to the texture files
constexpr int DeepCheckEvery = 100;     // draws between counts of live texture objects

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif
// Allowed growth of resident memory beyond its peak during the warm-up: a
// leak of half a kilobyte per draw would exceed it. In the plain build the
// peak after the warm-up is held to it. The sanitizer's allocator keeps freed
// blocks in a quarantine of up to 256 MiB and hands them back in batches, so
// its peaks swing by tens of MiB from run to run (seen: +7 and +48 MiB) while
// its floor stays put; there the lowest sample of the last round of changes
// is held to it (a leak raises the floor as much as the peak), and the leak
// checker covers that build at exit.
constexpr long long AllowedGrowth = (Sanitized ? 24LL : 4LL) << 20;

std::string sourceAsset(const char* name) { return std::string(ARMATON_SOURCE_DIR) + "/assets/" + name; }

std::vector<char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

bool putBytes(const std::string& path, const std::vector<char>& bytes, size_t count) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(std::min(count, bytes.size())));
    return static_cast<bool>(out);
}

// Resident memory once the C library has handed its free pages back, so the
// figure follows memory in use rather than the allocator's spare pages.
long long residentBytes() {
    malloc_trim(0);
    long long size = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return -1;
    const int got = std::fscanf(statm, "%lld %lld", &size, &resident);
    std::fclose(statm);
    return got == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}

// One change to the files in the working folder, and whether each image can
// be read afterwards.
struct FileChange {
    const char* what;
    bool (*apply)();
    bool fishReadable;
    bool bearReadable;
};

// The images the soak starts from: small patterns, so most draws are cheap;
// the real 256 x 256 textures take their turn among the changes.
bool writeSmall(const char* name) {
    const int side = 32;
    std::vector<unsigned char> pixels(side * side * 3);
    const unsigned seed = name[0] == 'f' ? 1 : 2;
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7 * seed + 40);
    return writeBMP(name, side, side, pixels.data());
}

bool installReal(const char* name) { return putBytes(name, fileBytes(sourceAsset(name)), SIZE_MAX); }

const FileChange changes[] = {
    {"swap the two files", [] { return rename("bear.bmp", "t.bmp") == 0 && rename("fish.bmp", "bear.bmp") == 0 &&
                                        rename("t.bmp", "fish.bmp") == 0; }, true, true},
    {"remove fish.bmp", [] { return unlink("fish.bmp") == 0; }, false, true},
    {"restore fish.bmp", [] { return writeSmall("fish.bmp"); }, true, true},
    {"truncate bear.bmp to half", [] {
         const std::vector<char> bytes = fileBytes("bear.bmp");
         return putBytes("bear.bmp", bytes, bytes.size() / 2); }, true, false},
    {"replace bear.bmp by a 9x5 image", [] {
         std::vector<unsigned char> pixels(9 * 5 * 3, 200);
         return writeBMP("bear.bmp", 9, 5, pixels.data()); }, true, true},
    {"put a folder named fish.bmp", [] { return unlink("fish.bmp") == 0 && mkdir("fish.bmp", 0755) == 0; },
     false, true},
    {"remove the folder, restore fish.bmp", [] { return rmdir("fish.bmp") == 0 && writeSmall("fish.bmp"); }, true,
     true},
    {"install the real 256x256 images", [] { return installReal("bear.bmp") && installReal("fish.bmp"); }, true,
     true},
    {"back to the small images", [] { return writeSmall("bear.bmp") && writeSmall("fish.bmp"); }, true, true},
};
constexpr int ChangeCount = sizeof changes / sizeof changes[0];
// The warm-up is one whole round of changes, the real images included: it
// fills allocator pools, GL driver caches and the sanitizer's quarantine.
constexpr int WarmUpDraws = ChangeCount * FileChangeEvery;

// The draws of this run: 10,000 in the plain build; in the sanitizer build
// one round of changes and 200 draws after its last one, unless
// ARMATON_SOAK_DRAWS says otherwise.
int drawCount() {
    if (const char* given = std::getenv("ARMATON_SOAK_DRAWS")) return std::max(1, std::atoi(given));
    return Sanitized ? WarmUpDraws + FileChangeEvery : FullDraws;
}

class Soak : public ::testing::Test {
protected:
    void SetUp() override {
        windows = &showApplication();
        ASSERT_EQ(getcwd(previous, sizeof previous), previous);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        ASSERT_TRUE(writeSmall("bear.bmp"));
        ASSERT_TRUE(writeSmall("fish.bmp"));
        ArmatonView& view = *windows->view;
        view.make_current();
        view.drawer.textures.reset();
        ArmatonApplication::instance().animationEnabled = true;
        view.animation.running = true;
        // The view draws once it is exposed: wait for its first frame (bounded).
        const int before = view.animation.frame;
        for (int i = 0; i < 500 && view.animation.frame == before; ++i) {
            view.redraw();
            Fl::wait(0.01);
        }
        ASSERT_NE(view.animation.frame, before) << "the view never drew";
        view.make_current();
        view.drawer.textures.reset();
    }
    void TearDown() override {
        ArmatonView& view = *windows->view;
        view.make_current();
        view.drawer.textures.reset();
        view.drawState().reset();
        ArmatonApplication::instance().animationEnabled = false;
        ASSERT_EQ(chdir(previous), 0);
    }

    ArmatonWindows* windows = nullptr;
    TempDir dir;
    char previous[4096];
};

}  // namespace

TEST_F(Soak, AnimatedDrawsWithChangingTexturesKeepTexturesMemoryAndGlInCheck) {
    ArmatonView& view = *windows->view;
    const int Draws = drawCount();
    view.make_current();
    GLint stackDepth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &stackDepth);

    bool fishReadable = true, bearReadable = true;
    int expectedReports = 0;
    GLuint highestName = 0;
    int mostAlive = 0;
    long long warm = -1, peak = 0, final = 0;
    long long lastRoundFloor = -1;  // lowest sample in the last round of file changes
    const int firstFrame = view.animation.frame;

    ::testing::internal::CaptureStderr();
    for (int draw = 1; draw <= Draws; ++draw) {
        if (draw % FileChangeEvery == 0) {
            const FileChange& change = changes[(draw / FileChangeEvery - 1) % ChangeCount];
            ASSERT_TRUE(change.apply()) << change.what << " at draw " << draw;
            // A report opens each streak of failed reads of an image.
            expectedReports += (fishReadable && !change.fishReadable) + (bearReadable && !change.bearReadable);
            fishReadable = change.fishReadable;
            bearReadable = change.bearReadable;
        }
        // Mostly the cheapest drawing, with every mode and quality now and then.
        view.drawState().quality = draw % 50 == 0 ? High : draw % 10 == 0 ? Medium : Poor;
        view.drawState().drawMode = draw % 7 == 0 ? Wireframe : draw % 11 == 0 ? FlatShaded : Normal;
        // As the program draws a frame: a redraw request, then the toolkit's
        // flush draws the view and swaps its buffers.
        const int frame = view.animation.frame;
        view.redraw();
        Fl::flush();
        ASSERT_EQ(view.animation.frame, frame + 1) << "draw " << draw << " was not drawn";
        view.make_current();

        const TextureStats stats = view.drawer.textures.stats();
        ASSERT_EQ(stats.fishTexture != 0, fishReadable) << "draw " << draw;
        ASSERT_EQ(stats.bearTexture != 0, bearReadable) << "draw " << draw;
        ASSERT_EQ(stats.fishPixelsAlive, fishReadable) << "draw " << draw;
        ASSERT_EQ(stats.bearPixelsAlive, bearReadable) << "draw " << draw;
        if (fishReadable && bearReadable) {
            ASSERT_NE(stats.fishTexture, stats.bearTexture) << "draw " << draw;
        }
        highestName = std::max({highestName, stats.fishTexture, stats.bearTexture});

        if (draw % DeepCheckEvery == 0) {
            ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "draw " << draw;
            GLint depth = 0;
            glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
            ASSERT_EQ(depth, stackDepth) << "draw " << draw;
            // Every name ever handed out that is not one of the two current
            // textures has really been deleted.
            int alive = 0;
            for (GLuint name = 1; name <= highestName + 8; ++name) alive += glIsTexture(name) == GL_TRUE;
            ASSERT_EQ(alive, (stats.fishTexture != 0) + (stats.bearTexture != 0)) << "draw " << draw;
            mostAlive = std::max(mostAlive, alive);

            const long long rss = residentBytes();
            ASSERT_GT(rss, 0);
            if (draw <= WarmUpDraws) warm = std::max(warm, rss);
            else peak = std::max(peak, rss);
            if (draw > Draws - WarmUpDraws) lastRoundFloor = lastRoundFloor < 0 ? rss : std::min(lastRoundFloor, rss);
            final = rss;
            if (draw % 1000 == 0 && Sanitized)
                std::printf("soak: draw %5d, resident memory %.1f MiB\n", draw, rss / 1048576.0);
            else if (draw % 1000 == 0)  // the C library's own count; the sanitizer's allocator keeps none
                std::printf("soak: draw %5d, resident memory %.1f MiB, heap in use %.1f MiB\n", draw,
                            rss / 1048576.0, mallinfo2().uordblks / 1048576.0);
        }
    }
    const std::string reports = ::testing::internal::GetCapturedStderr();

    // Two reads a draw: the model switches between the images every frame.
    const TextureStats stats = view.drawer.textures.stats();
    EXPECT_EQ(stats.fishReads, Draws);
    EXPECT_EQ(stats.bearReads, Draws);
    EXPECT_EQ(view.animation.frame - firstFrame, Draws) << "the animation advanced once per draw";
    size_t lines = 0;
    for (size_t at = reports.find("Texture: couldn't read "); at != std::string::npos;
         at = reports.find("Texture: couldn't read ", at + 1))
        ++lines;
    EXPECT_EQ(lines, static_cast<size_t>(expectedReports)) << reports;
    EXPECT_LE(mostAlive, 2);
    // The sanitizer build's floor needs a last round apart from the warm-up.
    const bool memoryJudged = Sanitized ? Draws >= 2 * WarmUpDraws : Draws > WarmUpDraws;
    if (!memoryJudged)
        std::printf("soak: resident memory not judged over %d draws (the plain build's %d draws judge it%s)\n",
                    Draws, FullDraws, Sanitized ? "; LeakSanitizer checks this run at exit" : "");
    else if (Sanitized)
        EXPECT_LE(lastRoundFloor - warm, AllowedGrowth)
            << "resident memory stayed at least " << (lastRoundFloor - warm)
            << " bytes above its peak during the warm-up through the last round";
    else
        EXPECT_LE(peak - warm, AllowedGrowth) << "resident memory peaked " << (peak - warm)
                                              << " bytes above its peak during the warm-up";

    std::printf("soak: %d draws, resident memory peak %.1f MiB in the warm-up, %.1f MiB after it, lowest %.1f MiB "
                "in the last round, final %.1f MiB, texture objects alive at most %d, highest texture name %u, "
                "%zu texture reports\n",
                Draws, warm / 1048576.0, peak / 1048576.0, lastRoundFloor / 1048576.0, final / 1048576.0, mostAlive,
                highestName, lines);
    RecordProperty("draws", Draws);
    RecordProperty("rss_warm_bytes", std::to_string(warm));
    RecordProperty("rss_peak_bytes", std::to_string(peak));
    RecordProperty("rss_last_round_floor_bytes", std::to_string(lastRoundFloor));
    RecordProperty("rss_final_bytes", std::to_string(final));
    RecordProperty("textures_alive_max", mostAlive);
}

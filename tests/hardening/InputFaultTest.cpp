// Bad input through the user's paths: damaged texture images under the real
// model draw, hostile position files through "Open Position File", and camera
// parameters that make the view degenerate. Each case is drawn, must leave GL
// error-free with its matrix stack balanced, tells the user what it tells them
// (the one texture line, the position-file error line), and the viewer comes
// back to the very same picture once good input returns.
#include "app/ArmatonApplication.h"
#include "app/ArmatonWindows.h"
#include "draw/Textures.h"
#include "image/Bmp.h"
#include "view/FrameCapture.h"
#include "model/Animation.h"
#include "model/Controls.h"
#include "support/AppFixture.h"
#include "support/TempDir.h"
#include "view/ArmatonView.h"
#include "view/OrbitCamera.h"
#include "ImageTestSupport.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string TextureLine = "Texture: couldn't read bear.bmp (missing or not a 24-bit BMP), drawing it untextured\n";

std::string asset(const char* name) { return std::string(ARMATON_SOURCE_DIR) + "/assets/" + name; }

ArmatonApplication& app() { return ArmatonApplication::instance(); }

bool allFinite(const float* values, int count) {
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}

bool isFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The running viewer in a scratch folder holding copies of the two textures,
// with the animation off so that a pose always gives the same picture.
class BadInput : public ::testing::Test {
protected:
    void SetUp() override {
        windows = &showApplication();
        windows->view->animation.running = false;
        ASSERT_EQ(getcwd(previous, sizeof previous), previous);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        ASSERT_TRUE(writeBytes("bear.bmp", readBytes(asset("bear.bmp"))));
        ASSERT_TRUE(writeBytes("fish.bmp", readBytes(asset("fish.bmp"))));
        windows->view->make_current();
        windows->view->drawer.textures.reset();
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &stackDepth);
        // The reference picture is that of the saved initial pose: a position
        // file keeps six decimals, so the camera's default azimuth (pi in
        // single precision) comes back a rounding step away from it.
        ASSERT_TRUE(windows->storePositionFile(initialPose().c_str()));
        ASSERT_TRUE(windows->loadPositionFile(initialPose().c_str()));
        initialPicture = captureFrame(*windows->view);
    }
    void TearDown() override {
        windows->view->make_current();
        windows->view->drawer.textures.reset();
        ASSERT_EQ(chdir(previous), 0);
    }

    std::string initialPose() const { return dir.file("initial.pos"); }
    OrbitCamera& camera() { return *windows->view->camera; }

    // Draws a frame and checks that GL took it without complaint.
    std::vector<unsigned char> drawChecked() {
        std::vector<unsigned char> picture = captureFrame(*windows->view);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        GLint depth = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        EXPECT_EQ(depth, stackDepth);
        return picture;
    }

    // Good input again: the pose saved at the start, then the initial picture.
    void expectRecovery() {
        ASSERT_TRUE(windows->loadPositionFile(initialPose().c_str()));
        const std::vector<unsigned char> again = drawChecked();
        size_t differing = 0;
        for (size_t i = 0; i < again.size(); ++i) differing += again[i] != initialPicture[i];
        EXPECT_EQ(differing, 0u) << "bytes that differ from the initial picture";
    }

    ArmatonWindows* windows = nullptr;
    TempDir dir;
    char previous[4096];
    GLint stackDepth = 0;
    std::vector<unsigned char> initialPicture;
};

// ---- Damaged texture images ----------------------------------------------

// An 8-bit palette BMP (a format the reader does not take): 16 x 16 pixels,
// a grey palette, one byte a pixel.
Bytes eightBitBmp() {
    const int side = 16;
    Bytes file(54 + 1024 + side * side, 0);
    file[0] = 'B';
    file[1] = 'M';
    putLe32(file, 2, static_cast<uint32_t>(file.size()));
    putLe32(file, 10, 54 + 1024);
    putLe32(file, 14, 40);
    putLe32(file, 18, side);
    putLe32(file, 22, side);
    putLe16(file, 26, 1);
    putLe16(file, 28, 8);
    putLe32(file, 46, 256);
    for (int i = 0; i < 256; ++i) file[54 + 4 * i] = file[55 + 4 * i] = file[56 + 4 * i] = static_cast<unsigned char>(i);
    for (int i = 0; i < side * side; ++i) file[54 + 1024 + i] = static_cast<unsigned char>(i);
    return file;
}

struct DamagedImage {
    const char* name;
    std::function<bool()> damage;  // turns bear.bmp into the damaged image
};

void PrintTo(const DamagedImage& image, std::ostream* out) { *out << image.name; }

const DamagedImage damagedImages[] = {
    {"Missing", [] { return unlink("bear.bmp") == 0; }},
    {"Empty", [] { return writeBytes("bear.bmp", {}); }},
    {"HeaderOnly", [] {
         Bytes bytes = readBytes("bear.bmp");
         bytes.resize(54);
         return writeBytes("bear.bmp", bytes); }},
    {"TruncatedToHalf", [] {
         Bytes bytes = readBytes("bear.bmp");
         bytes.resize(bytes.size() / 2);
         return writeBytes("bear.bmp", bytes); }},
    {"EightBitPalette", [] { return writeBytes("bear.bmp", eightBitBmp()); }},
    {"ClaimsMaximumSize", [] {
         Bytes bytes = readBytes("bear.bmp");
         putLe32(bytes, 18, BmpMaxSide);
         putLe32(bytes, 22, BmpMaxSide);
         return writeBytes("bear.bmp", bytes); }},
    {"NotABmp", [] { return writeFileText("bear.bmp", "just some text, not an image\n"); }},
    {"Directory", [] { return unlink("bear.bmp") == 0 && mkdir("bear.bmp", 0755) == 0; }},
};

class DamagedTexture : public BadInput, public ::testing::WithParamInterface<DamagedImage> {};

}  // namespace

TEST_P(DamagedTexture, DrawsTheBearUntexturedReportsItOnceAndRecovers) {
    ASSERT_TRUE(GetParam().damage());
    ::testing::internal::CaptureStderr();
    std::vector<unsigned char> picture;
    for (int frame = 0; frame < 3; ++frame) picture = drawChecked();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), TextureLine) << "one line for the streak of failed reads";

    const TextureStats stats = windows->view->drawer.textures.stats();
    EXPECT_EQ(stats.bearTexture, 0u);
    EXPECT_FALSE(stats.bearPixelsAlive);
    EXPECT_NE(stats.fishTexture, 0u) << "the fish keeps its texture";
    EXPECT_FALSE(picture == initialPicture) << "the bear is drawn without its texture";
    // Still the bear: the chest below the nose is drawn, not background.
    const size_t chest = (static_cast<size_t>(windows->view->h() / 2 - 50) * windows->view->w() +
                          windows->view->w() / 2) * 3;
    EXPECT_GT(picture[chest] + picture[chest + 1] + picture[chest + 2], 30);

    // The file comes back: the next frame uses it again.
    struct stat info;
    if (stat("bear.bmp", &info) == 0 && S_ISDIR(info.st_mode)) {
        ASSERT_EQ(rmdir("bear.bmp"), 0);
    }
    ASSERT_TRUE(writeBytes("bear.bmp", readBytes(asset("bear.bmp"))));
    EXPECT_TRUE(drawChecked() == initialPicture);
    EXPECT_NE(windows->view->drawer.textures.stats().bearTexture, 0u);
}

INSTANTIATE_TEST_SUITE_P(Images, DamagedTexture, ::testing::ValuesIn(damagedImages),
                         [](const ::testing::TestParamInfo<DamagedImage>& info) { return std::string(info.param.name); });

// ---- Hostile position files ----------------------------------------------

namespace {

// The camera line of the initial pose.
const char* const DefaultCamera = "0.200000 0.000000 -20.000000 0.000000 0.000000 0.000000 0.000000\n";

std::string pair(int index, const char* value) { return std::to_string(index) + " " + value + "\n"; }

std::string hundredThousandPairs() {
    std::string text = DefaultCamera;
    for (int i = 0; i < 100000; ++i) text += std::to_string(i % ControlCount) + " " + std::to_string(i % 997) + ".5\n";
    return text;
}

std::string binaryGarbage() {
    std::string text(65536, '\0');
    uint32_t state = 12345;
    for (size_t i = 1; i < text.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        text[i] = static_cast<char>(state >> 24);
    }
    return text;  // starts with a NUL: not a number
}

struct HostilePose {
    const char* name;
    std::string text;
    // Checks the state after loading; `before` holds every control's value
    // and the camera as they were.
    std::function<void(ArmatonWindows&, const std::vector<double>& before)> check;
    bool readable = true;  // false: not one number can be read from it
};

void PrintTo(const HostilePose& pose, std::ostream* out) { *out << pose.name; }

std::vector<double> controlValues() {
    std::vector<double> values;
    for (int i = 0; i < app().getNumControls(); ++i) values.push_back(app().getControlValue(i));
    return values;
}

void expectUnchanged(ArmatonWindows& windows, const std::vector<double>& before) {
    EXPECT_EQ(controlValues(), before);
    const OrbitCamera& camera = *windows.view->camera;
    EXPECT_EQ(camera.getElevation(), 0.2f);
    EXPECT_EQ(camera.getDolly(), -20.0f);
}

const HostilePose hostilePoses[] = {
    {"HugeValues", "1e30 1e30 1e30 1e30 1e30 1e30 1e30\n" + pair(0, "1e30") + pair(ControlCount - 1, "-1e30"),
     [](ArmatonWindows& windows, const std::vector<double>&) {
         const OrbitCamera& camera = *windows.view->camera;
         EXPECT_EQ(camera.getElevation(), 1e30f);
         EXPECT_EQ(camera.getDolly(), 1e30f);
         EXPECT_EQ(camera.getLookAt().z, 1e30f);
         EXPECT_EQ(app().getControlValue(0), static_cast<double>(1e30f));
         EXPECT_EQ(app().getControlValue(ControlCount - 1), static_cast<double>(-1e30f));
     }},
    {"NegativeZeros", "-0 -0 -0 -0 -0 -0 -0\n" + pair(FishScaleFactor, "-0") + pair(FishXPosition, "-0"),
     [](ArmatonWindows& windows, const std::vector<double>&) {
         const OrbitCamera& camera = *windows.view->camera;
         EXPECT_EQ(camera.getElevation(), 0.0f) << "-0 is not negative: no turn added";
         EXPECT_EQ(camera.getDolly(), 0.0f);
         EXPECT_EQ(app().getControlValue(FishScaleFactor), 0.0);
     }},
    {"ScaleFactorOne", DefaultCamera + pair(FishScaleFactor, "1"),
     [](ArmatonWindows&, const std::vector<double>&) { EXPECT_EQ(app().getControlValue(FishScaleFactor), 1.0); }},
    {"ScaleFactorOneAndAHalf", DefaultCamera + pair(FishScaleFactor, "1.5"),
     [](ArmatonWindows&, const std::vector<double>&) { EXPECT_EQ(app().getControlValue(FishScaleFactor), 1.5); }},
    {"NegativeSegmentSize", DefaultCamera + pair(FishSegmentSize, "-0.5"),
     [](ArmatonWindows&, const std::vector<double>&) {
         EXPECT_EQ(app().getControlValue(FishSegmentSize), static_cast<double>(-0.5f));
     }},
    {"HugeNegativeSegmentSize", DefaultCamera + pair(FishSegmentSize, "-1e30") + pair(FishScaleFactor, "0.98"),
     [](ArmatonWindows&, const std::vector<double>&) {
         EXPECT_EQ(app().getControlValue(FishSegmentSize), static_cast<double>(-1e30f));
     }},
    {"HundredThousandPairs", hundredThousandPairs(),
     [](ArmatonWindows&, const std::vector<double>&) {
         // Every control holds the value of its last pair.
         for (int index = 0; index < ControlCount; ++index) {
             int last = 100000 - 1;
             while (last % ControlCount != index) --last;
             EXPECT_EQ(app().getControlValue(index), static_cast<double>(static_cast<float>(last % 997 + 0.5)))
                 << "control " << index;
         }
     }},
    {"BinaryGarbage", binaryGarbage(), expectUnchanged, false},
    {"BeyondFloatRange", "1e40 0 -20 0 0 0 0\n" + pair(0, "5"), expectUnchanged, false},
    {"NanAndInfinity", "nan inf -inf 0 0 0 0\n" + pair(0, "nan"), expectUnchanged, false},
};

class HostilePositionFile : public BadInput, public ::testing::WithParamInterface<HostilePose> {};

}  // namespace

TEST_P(HostilePositionFile, LoadsAsFarAsItIsSoundDrawsAndRecovers) {
    const HostilePose& pose = GetParam();
    const std::string path = dir.file("hostile.pos");
    ASSERT_TRUE(writeFileText(path, pose.text));
    const std::vector<double> before = controlValues();

    // A file from which not one number can be read is no position: it is
    // reported, and changes nothing.
    const bool readable = pose.readable;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(windows->loadPositionFile(path.c_str()), readable);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              readable ? "" : "Error: couldn't read position file " + path + ": not one number could be read\n");
    pose.check(*windows, before);

    drawChecked();
    drawChecked();

    // Whatever was loaded is saved again exactly: saving, loading that file
    // and saving once more gives the same text.
    const std::string first = dir.file("first.pos"), second = dir.file("second.pos");
    ASSERT_TRUE(windows->storePositionFile(first.c_str()));
    ASSERT_TRUE(windows->loadPositionFile(first.c_str()));
    ASSERT_TRUE(windows->storePositionFile(second.c_str()));
    EXPECT_EQ(readFileText(first), readFileText(second));

    expectRecovery();
}

INSTANTIATE_TEST_SUITE_P(Files, HostilePositionFile, ::testing::ValuesIn(hostilePoses),
                         [](const ::testing::TestParamInfo<HostilePose>& info) { return std::string(info.param.name); });

TEST_F(BadInput, AFolderOpenedAsAPositionFileIsReportedAndChangesNothing) {
    const std::string path = dir.file("folder.pos");
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    const std::vector<double> before = controlValues();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(windows->loadPositionFile(path.c_str()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: couldn't read position file " + path + "\n");
    expectUnchanged(*windows, before);
    EXPECT_TRUE(drawChecked() == initialPicture);
}

// ---- Degenerate cameras --------------------------------------------------

namespace {

struct DegenerateCamera {
    const char* name;
    float elevation;
    float dolly;
};

void PrintTo(const DegenerateCamera& c, std::ostream* out) { *out << c.name; }

// The up vector flips strictly between pi/2 and 3*pi/2 (in single precision):
// the thresholds themselves look straight down or up the up vector.
const DegenerateCamera degenerateCameras[] = {
    {"DollyZero", 0.2f, 0.0f},
    {"ElevationHalfPi", 1.5707964f, -20.0f},
    {"ElevationThreeHalvesPi", 4.712389f, -20.0f},
    {"ElevationMinusHalfPi", -1.5707964f, -20.0f},
    {"ElevationHalfPiDollyZero", 1.5707964f, 0.0f},
};

class DegenerateView : public BadInput, public ::testing::WithParamInterface<DegenerateCamera> {};

}  // namespace

TEST_P(DegenerateView, DrawsWithFiniteMatricesAndRecovers) {
    camera().setElevation(GetParam().elevation);
    camera().setDolly(GetParam().dolly);
    drawChecked();

    EXPECT_TRUE(isFinite(camera().getPosition()));
    EXPECT_TRUE(isFinite(camera().getUp()));
    float modelview[16], projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_TRUE(allFinite(modelview, 16)) << "the viewing transform is finite";
    EXPECT_TRUE(allFinite(projection, 16));

    // A drag in the degenerate state leaves the camera finite as well.
    camera().beginDrag(OrbitCamera::Pan, 100, 100);
    camera().drag(120, 90);
    camera().endDrag(120, 90);
    EXPECT_TRUE(isFinite(camera().getLookAt()));
    drawChecked();

    expectRecovery();
}

INSTANTIATE_TEST_SUITE_P(Cameras, DegenerateView, ::testing::ValuesIn(degenerateCameras),
                         [](const ::testing::TestParamInfo<DegenerateCamera>& info) {
                             return std::string(info.param.name);
                         });

// armaton-export against the viewer itself: its ray files are byte for byte
// those of "Save Raytracer File" and its pictures those of "Save Bitmap File"
// for the same pose, camera, mode, quality and size (the viewer driven in
// this process); and its animation frames pose the limbs by the animation
// table.
#include "ExportRun.h"

#include "app/ArmatonApplication.h"
#include "app/ArmatonWindows.h"
#include "image/Bmp.h"
#include "model/Animation.h"
#include "model/Controls.h"
#include "support/AppFixture.h"
#include "support/TempDir.h"
#include "view/ArmatonView.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A pose as "Save Position File" writes it, with a moved camera and some
// controls changed (the rest keep their initial values). Control 50,
// "ANIMATE", at 150 also poses the animated joints.
const char* const ChangedPose =
    "0.450000 2.700000 -26.000000 0.100000 0.800000 -0.500000 0.300000\n"
    "0 1.500000\n"
    "4 40.000000\n"
    "6 30.000000\n"
    "9 20.000000\n"
    "17 -45.000000\n"
    "24 12.000000\n"
    "38 0.900000\n"
    "45 1.300000\n";
const char* const AnimatedPose =
    "0.200000 3.000000 -22.000000 0.000000 0.000000 1.000000 0.000000\n"
    "50 150.000000\n";

// View menu items: modes at 8 (Normal) to 10 (Wireframe), qualities at 11
// (High) to 14 (Poor).
struct ViewChoice {
    const char* option;
    int menuItem;
};

struct ViewerCase {
    const char* name;
    const char* pose;  // nullptr: the initial pose and default camera
    ViewChoice mode;
    ViewChoice quality;
    int width, height;
};

// Empty when the texts are equal; else the first line where they differ.
std::string firstDifference(const std::string& got, const std::string& expected) {
    if (got == expected) return "";
    size_t line = 1, start = 0, i = 0;
    for (; i < got.size() && i < expected.size() && got[i] == expected[i]; ++i)
        if (got[i] == '\n') {
            ++line;
            start = i + 1;
        }
    auto lineAt = [start](const std::string& text) { return text.substr(start, text.find('\n', start) - start); };
    return "line " + std::to_string(line) + ": '" + lineAt(got) + "' instead of '" + lineAt(expected) + "'";
}

std::string sizeOption(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// The viewer in this process, posed as "Open Position File" poses it, with
// the animation timer's first tick done (Animate > Enable off).
ArmatonWindows& viewerWithPose(const char* pose, const std::string& posePath) {
    ArmatonWindows& windows = showApplication();
    windows.view->animation.running = false;  // the timer's first tick, Animate > Enable off
    if (pose) {
        EXPECT_TRUE(writeFileText(posePath, pose));
        EXPECT_TRUE(windows.loadPositionFile(posePath.c_str()));
    }
    return windows;
}

std::vector<std::string> poseArgs(const char* pose, const std::string& posePath) {
    return pose ? std::vector<std::string>{posePath} : std::vector<std::string>{};
}

struct PoseCase {
    const char* name;
    const char* pose;  // nullptr: the initial pose and default camera
};

// Test names show the case's name rather than its bytes.
void PrintTo(const PoseCase& c, std::ostream* out) { *out << c.name; }
void PrintTo(const ViewerCase& c, std::ostream* out) { *out << c.name; }

class ExportMatchesViewerRay : public ::testing::TestWithParam<PoseCase> {};
class ExportMatchesViewerBitmap : public ::testing::TestWithParam<ViewerCase> {};

}  // namespace

TEST_P(ExportMatchesViewerRay, RayFilesAreByteForByteThoseOfSaveRaytracerFile) {
    const PoseCase& c = GetParam();
    TempDir dir;
    // The viewer as started, then posed by "Open Position File".
    ArmatonWindows& windows = viewerWithPose(nullptr, "");
    const std::string initialPath = dir.file("initial.ray");
    ASSERT_TRUE(windows.exportRayFile(initialPath.c_str()));
    const std::string posePath = dir.file("pose.pos");
    viewerWithPose(c.pose, posePath);
    const std::string viewerPath = dir.file("viewer.ray");
    ASSERT_TRUE(windows.exportRayFile(viewerPath.c_str()));
    const std::string viewerText = readFileText(viewerPath);
    EXPECT_GE(parseRayRecords(viewerText).size(), 40u);  // the bear's pieces at least; the fish's vary
    if (c.pose) {
        EXPECT_TRUE(viewerText != readFileText(initialPath));  // the pose makes a difference
    }

    std::vector<std::string> args = poseArgs(c.pose, posePath);
    const std::string exportPath = dir.file("export.ray");
    args.insert(args.end(), {"--ray", exportPath});
    const ProgramRun run = runExport(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(firstDifference(readFileText(exportPath), viewerText), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportMatchesViewerRay,
                         ::testing::Values(PoseCase{"Initial", nullptr}, PoseCase{"Changed", ChangedPose},
                                           PoseCase{"Animated", AnimatedPose}),
                         [](const ::testing::TestParamInfo<PoseCase>& info) { return std::string(info.param.name); });

TEST_P(ExportMatchesViewerBitmap, PicturesArePixelForPixelThoseOfSaveBitmapFile) {
    const ViewerCase& c = GetParam();
    TempDir dir;
    const std::string posePath = dir.file("pose.pos");
    ArmatonWindows& windows = viewerWithPose(c.pose, posePath);
    windows.menuTable[c.mode.menuItem].do_callback(windows.menuBar);
    windows.menuTable[c.quality.menuItem].do_callback(windows.menuBar);
    if (c.width != windows.modelWindow->w() || c.height != windows.modelWindow->h()) {
        // The user drags the "Model" window to the new size.
        windows.modelWindow->resize(windows.modelWindow->x(), windows.modelWindow->y(), c.width, c.height);
        for (int i = 0; i < 20; ++i) Fl::wait(0.01);
    }
    ASSERT_EQ(windows.view->w(), c.width);
    ASSERT_EQ(windows.view->h(), c.height);
    const std::string viewerPath = dir.file("viewer.bmp");
    ASSERT_TRUE(windows.exportBitmapFile(viewerPath.c_str()));

    std::vector<std::string> args = poseArgs(c.pose, posePath);
    const std::string exportPath = dir.file("export.bmp");
    args.insert(args.end(), {"--bmp", exportPath, "--size", sizeOption(c.width, c.height), "--mode", c.mode.option,
                             "--quality", c.quality.option});
    const ProgramRun run = runExport(args);
    ASSERT_EQ(run.status, 0) << run.err;

    int viewerWidth = 0, viewerHeight = 0, exportWidth = 0, exportHeight = 0;
    unsigned char* viewerPixels = readBMP(viewerPath.c_str(), viewerWidth, viewerHeight);
    unsigned char* exportPixels = readBMP(exportPath.c_str(), exportWidth, exportHeight);
    ASSERT_NE(viewerPixels, nullptr);
    ASSERT_NE(exportPixels, nullptr);
    EXPECT_EQ(exportWidth, c.width);
    EXPECT_EQ(exportHeight, c.height);
    ASSERT_EQ(viewerWidth, exportWidth);
    ASSERT_EQ(viewerHeight, exportHeight);
    const size_t bytes = static_cast<size_t>(c.width) * c.height * 3;
    size_t differing = 0, lit = 0;
    for (size_t i = 0; i < bytes; ++i) {
        differing += viewerPixels[i] != exportPixels[i];
        lit += viewerPixels[i] != 0;
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(lit, bytes / 50);  // the scene is in the picture, not just the black background
    EXPECT_TRUE(readFileText(exportPath) == readFileText(viewerPath));  // the whole file, header included
    delete[] viewerPixels;
    delete[] exportPixels;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportMatchesViewerBitmap,
    ::testing::Values(ViewerCase{"InitialNormalMedium", nullptr, {"normal", 8}, {"medium", 12}, 340, 296},
                      ViewerCase{"ChangedFlatHigh", ChangedPose, {"flat", 9}, {"high", 11}, 340, 296},
                      ViewerCase{"ChangedWireframePoor", ChangedPose, {"wireframe", 10}, {"poor", 14}, 340, 296},
                      ViewerCase{"AnimatedNormalLow", AnimatedPose, {"normal", 8}, {"low", 13}, 340, 296},
                      ViewerCase{"ChangedNormalMediumWide", ChangedPose, {"normal", 8}, {"medium", 12}, 523, 211}),
    [](const ::testing::TestParamInfo<ViewerCase>& info) { return std::string(info.param.name); });

namespace {

// Row-major 4x4 matrices, as the ray file writes them.
struct Matrix {
    double m[16];
};

Matrix identity() {
    Matrix r{};
    for (int i = 0; i < 4; ++i) r.m[5 * i] = 1;
    return r;
}

Matrix operator*(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r.m[4 * i + j] += a.m[4 * i + k] * b.m[4 * k + j];
    return r;
}

Matrix inverse(Matrix a) {
    // Gauss-Jordan with partial pivoting.
    Matrix r = identity();
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int row = col + 1; row < 4; ++row)
            if (std::fabs(a.m[4 * row + col]) > std::fabs(a.m[4 * pivot + col])) pivot = row;
        for (int j = 0; j < 4; ++j) {
            std::swap(a.m[4 * col + j], a.m[4 * pivot + j]);
            std::swap(r.m[4 * col + j], r.m[4 * pivot + j]);
        }
        const double d = a.m[5 * col];
        for (int j = 0; j < 4; ++j) {
            a.m[4 * col + j] /= d;
            r.m[4 * col + j] /= d;
        }
        for (int row = 0; row < 4; ++row) {
            if (row == col) continue;
            const double f = a.m[4 * row + col];
            for (int j = 0; j < 4; ++j) {
                a.m[4 * row + j] -= f * a.m[4 * col + j];
                r.m[4 * row + j] -= f * r.m[4 * col + j];
            }
        }
    }
    return r;
}

// Rotation by `degrees` about axis 0 (x), 1 (y) or 2 (z), as glRotated turns.
Matrix rotation(int axis, double degrees) {
    const double a = degrees * M_PI / 180;
    const int p = (axis + 1) % 3, q = (axis + 2) % 3;
    Matrix r = identity();
    r.m[5 * p] = std::cos(a);
    r.m[4 * p + q] = -std::sin(a);
    r.m[4 * q + p] = std::sin(a);
    r.m[5 * q] = std::cos(a);
    return r;
}

Matrix translation(double x, double y, double z) {
    Matrix r = identity();
    r.m[3] = x;
    r.m[7] = y;
    r.m[11] = z;
    return r;
}

Matrix recordMatrix(const RayRecord& record) {
    Matrix r;
    std::memcpy(r.m, record.matrix, sizeof r.m);
    return r;
}

// The transform between two records: what the figure code applied after
// drawing the first piece and before drawing the second.
Matrix between(const std::vector<RayRecord>& records, size_t from, size_t to) {
    return inverse(recordMatrix(records[from])) * recordMatrix(records[to]);
}

void expectMatrix(const Matrix& got, const Matrix& expected, const std::string& what) {
    for (int e = 0; e < 16; ++e) EXPECT_NEAR(got.m[e], expected.m[e], 1e-4) << what << ", element " << e;
}

}  // namespace

TEST(ExportMatchesViewer, AnimationFramesPoseTheJointsByTheAnimationTable) {
    TempDir dir;
    const ProgramRun run = runExport({"--frames", "0:399:100", "--ray", dir.file("walk.ray")});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(listFolder(dir.path()),
              (std::vector<std::string>{"walk_0000.ray", "walk_0100.ray", "walk_0200.ray", "walk_0300.ray"}));

    // The animation table's angles at t = frame mod period: shoulders and hips
    // over 400 frames (left shoulder 90 - t, then t - 310; right shoulder and
    // hips t - 90, then 310 - t), knees over 200 (left t, then 200 - t; right
    // -t, then t - 200), the upper body over 60 (t, then 60 - t).
    const struct { int frame; double leftShoulder, rightShoulder, hip, leftKnee, rightKnee, upperBody; } table[] = {
        {0, 90, -90, -90, 0, 0, 0},
        {100, -10, 10, 10, 100, -100, 20},
        {200, -110, 110, 110, 0, 0, 20},
        {300, -10, 10, 10, 100, -100, 0},
    };
    // The joints' other rotations stay at the initial pose.
    ControlSpec initial[ControlCount];
    fillControlTable(initial);
    auto at = [&](ControlId id) { return static_cast<double>(initial[id].value); };
    const double bodySize = 4;  // the bear's base size: the belly centre is this far down the figure's z

    for (const auto& row : table) {
        char name[32];
        std::snprintf(name, sizeof name, "walk_%04d.ray", row.frame);
        SCOPED_TRACE(name);
        const std::vector<RayRecord> records = parseRayRecords(readFileText(dir.file(name)));
        ASSERT_EQ(records.size(), 67u);
        // Record pairs: joint sphere, then the piece its joint turns
        // (16/17 left shoulder and upper arm, 21/22 right; 26/27 left hip
        // and thigh, 28/29 left knee and shin, 33/34 and 35/36 the right leg).
        expectMatrix(between(records, 16, 17),
                     rotation(1, at(LeftUpperArmLateral)) * rotation(0, row.leftShoulder), "left shoulder");
        expectMatrix(between(records, 21, 22),
                     rotation(1, at(RightUpperArmLateral)) * rotation(0, row.rightShoulder), "right shoulder");
        expectMatrix(between(records, 26, 27),
                     rotation(0, 90) * rotation(0, at(LeftUpperLegLateral)) * rotation(1, row.hip), "left hip");
        expectMatrix(between(records, 28, 29),
                     rotation(0, at(LeftLowerLegLateral)) * rotation(1, row.leftKnee), "left knee");
        expectMatrix(between(records, 33, 34),
                     rotation(0, 90) * rotation(0, at(RightUpperLegLateral)) * rotation(1, row.hip), "right hip");
        expectMatrix(between(records, 35, 36),
                     rotation(0, at(RightLowerLegLateral)) * rotation(1, row.rightKnee), "right knee");
        // The torso (record 2) turns about the belly centre (record 0).
        expectMatrix(between(records, 0, 2),
                     translation(0, 0, -bodySize) * rotation(2, at(BodyTwistAngle)) *
                         translation(0, 0, bodySize) * rotation(1, at(BodyLateralAngle)) *
                         rotation(0, row.upperBody) * translation(0, 0, -bodySize),
                     "upper body");
    }
}

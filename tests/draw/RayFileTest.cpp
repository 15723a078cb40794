// Ray files: the header, every primitive's exact record, the warning line on
// each open, and the failure paths (no file, unwritable, full disk).
#include "draw/DrawState.h"
#include "draw/Primitives.h"
#include "draw/RayFile.h"
#include "draw/Textures.h"
#include "support/GlTestWindow.h"
#include "support/TempDir.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>

namespace {

// Compared byte for byte, so spacing and blank lines count as part of the format.
const char* const header =
    "QRV-raytracer 1.0\n"
    "\n"
    "camera { fov=30; position=(0,0.8,5); direction=(0,-0.8,-5); }\n"
    "\n"
    "directional_light { direction=(-1,-2,-1); color=(0.7,0.7,0.7); }\n"
    "\n";

// A quarter turn about z, then a move to (1, 2, 3): rows
// (0,-1,0,1), (1,0,0,2), (0,0,1,3), (0,0,0,1). GL takes columns.
const double knownModelview[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};

// The same matrix as knownModelview, written by rows: the first row is elements 0, 4, 8 and 12 of
// GL's array, giving 0, -1, 0, 1. The third row's extra space is expected too. The parenthesis
// after the word transform stays open until the end of each record.
const char* const knownTransform =
    "transform(\n"
    "    (0.000000,-1.000000,0.000000,1.000000),\n"
    "    (1.000000,0.000000,0.000000,2.000000),\n"
    "     (0.000000,0.000000,1.000000,3.000000),\n"
    "    (0.000000,0.000000,0.000000,1.000000),\n";

// Both lines carry the diffuse colour from SetUp, although the ambient colour set there is black.
const char* const orangeMaterial =
    "material={\n"
    "    diffuse=(1.000000,0.500000,0.000000);\n"
    "    ambient=(1.000000,0.500000,0.000000);\n"
    "}\n";

// Gives each test a current GL context with a known modelview, known colours and an empty folder.
// The context is needed even for text output, since the transform in a record comes from GL's
// modelview matrix.
class RayFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.showAndMakeCurrent();
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(knownModelview);
        setDrawMode(Normal);
        // Differs from the diffuse colour on purpose, so that a record using the ambient one would
        // not match orangeMaterial.
        setAmbientColor(0, 0, 0);
        setDiffuseColor(1, 0.5f, 0);
        path = dir.file("scene.ray");
    }
    // A failed assertion can leave a test early with its file still open, which would carry over
    // into the next test. Closing is harmless when nothing is open, and the folder still exists at
    // this point because members are destroyed later.
    void TearDown() override { closeRayFile(); }

    // Opens the file, runs `draw`, closes it and returns the text after the header.
    std::string recordOf(void (*draw)()) {
        // The drawing is passed as a plain function pointer, so the lambdas given to this helper
        // cannot capture anything.
        EXPECT_TRUE(openRayFile(path.c_str()));
        draw();
        EXPECT_TRUE(closeRayFile());
        // Read only after closing, because until then the file need not be complete under its own
        // name.
        const std::string text = readFileText(path);
        EXPECT_EQ(text.substr(0, std::string(header).size()), header);
        return text.substr(std::string(header).size());
    }

    GlTestWindow window;
    TempDir dir;
    std::string path;
};

}  // namespace

TEST_F(RayFileTest, ASceneThatDrawsNothingIsTheHeaderAlone) {
    EXPECT_TRUE(openRayFile(path.c_str()));
    EXPECT_TRUE(rayFileOpen());
    EXPECT_TRUE(closeRayFile());
    EXPECT_FALSE(rayFileOpen());
    // The header does not depend on any primitive being drawn.
    EXPECT_EQ(readFileText(path), header);
}

TEST_F(RayFileTest, EveryOpenWarnsOnStandardErrorWhateverTheOutcome) {
    const std::string warning = "Ray file format output is buggy (kwar)\n";
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(openRayFile(path.c_str()));
    closeRayFile();
    // A null path is refused like any other path that cannot be opened, and still warns.
    EXPECT_FALSE(openRayFile(nullptr));
    EXPECT_FALSE(openRayFile(dir.file("missing/folder/scene.ray").c_str()));
    // One success and two failures give exactly three copies, so the warning does not depend on
    // the result, and closing adds nothing.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), warning + warning + warning);
}

TEST_F(RayFileTest, SphereRecordCarriesTheRadiusThreeTimes) {
    // The sphere in the file has no size of its own: the radius 0.5 appears as the same scale on
    // all three axes. The closing parentheses end the scale and then the transform.
    const std::string expected = std::string(knownTransform) + "scale(0.500000,0.500000,0.500000,sphere {\n" +
                                 orangeMaterial + "}))\n";
    EXPECT_EQ(recordOf([] { drawSphere(0.5); }), expected);
}

TEST_F(RayFileTest, BoxRecordScalesTheCentredUnitCube) {
    // The shift by 0.5 makes a cube centred on the origin run from 0 to 1, so after scaling the
    // box spans from the origin to (1, -2, 3), corner to corner as drawBox draws it. The negative
    // size keeps its sign.
    const std::string expected = std::string(knownTransform) +
                                 "scale(1.000000,-2.000000,3.000000,translate(0.5,0.5,0.5,box {\n" +
                                 orangeMaterial + "})))\n";
    EXPECT_EQ(recordOf([] { drawBox(1, -2, 3); }), expected);
}

TEST_F(RayFileTest, CylinderRecordIsAConeWithHeightAndBothRadii) {
    // The sizes are written as they are, without a scale around the shape, so this record closes
    // one parenthesis fewer than a sphere's.
    const std::string expected = std::string(knownTransform) +
                                 "cone { height=1.000000; bottom_radius=0.500000; top_radius=0.000000;\n" +
                                 orangeMaterial + "})\n";
    EXPECT_EQ(recordOf([] { drawCylinder(1, 0.5, 0); }), expected);
}

TEST_F(RayFileTest, TriangleRecordIsAPolymeshOfItsThreePoints) {
    const std::string expected =
        std::string(knownTransform) +
        "polymesh { points=((0.000000,0.000000,0.000000),(1.000000,0.000000,0.000000),"
        "(0.000000,-1.250000,0.000000)); faces=((0,1,2));\n" +
        orangeMaterial + "})\n";
    EXPECT_EQ(recordOf([] { drawTriangle(0, 0, 0, 1, 0, 0, 0, -1.25, 0); }), expected);
}

TEST_F(RayFileTest, TexturedPrimitivesWriteTheUntexturedRecords) {
    // The format used here has no place for a texture, so the textured variants must produce the
    // same text as the plain ones, record for record.
    const std::string plain = recordOf([] {
        drawSphere(0.25);
        drawCylinder(1, 0.2, 0.1);
    });
    const std::string textured = recordOf([] {
        drawFishSphere(0.25);
        drawBearCylinder(1, 0.2, 0.1);
    });
    EXPECT_EQ(textured, plain);
}

TEST_F(RayFileTest, MaterialRepeatsTheDiffuseColourNotTheAmbient) {
    setAmbientColor(0.9f, 0.9f, 0.9f);
    // Binary fractions, so six decimals print them exactly and the comparison cannot trip over
    // rounding.
    setDiffuseColor(0.25f, 0.75f, 0.125f);
    const std::string text = recordOf([] { drawSphere(1); });
    EXPECT_NE(text.find("    diffuse=(0.250000,0.750000,0.125000);\n"
                        "    ambient=(0.250000,0.750000,0.125000);\n"),
              std::string::npos)
        << text;
}

TEST_F(RayFileTest, RecordsFollowTheModelviewIncludingNegativeAndFractionalValues) {
    glLoadIdentity();
    glTranslated(-0.5, 0.25, -20);
    // The scale is applied on the right, so it changes the diagonal but leaves the offset at
    // (-0.5, 0.25, -20).
    glScaled(2, 2, 2);
    const std::string text = recordOf([] { drawSphere(1); });
    // Keeps the text before the shape, which is the transform alone.
    EXPECT_EQ(text.substr(0, text.find("scale(")),
              "transform(\n"
              "    (2.000000,0.000000,0.000000,-0.500000),\n"
              "    (0.000000,2.000000,0.000000,0.250000),\n"
              "     (0.000000,0.000000,2.000000,-20.000000),\n"
              "    (0.000000,0.000000,0.000000,1.000000),\n");
}

TEST_F(RayFileTest, ExportingAgainReplacesTheFileAndTwoExportsAreIdentical) {
    writeFileText(path, "old content that is longer than nothing\n");
    const std::string first = recordOf([] { drawSphere(2); });
    const std::string second = recordOf([] { drawSphere(2); });
    EXPECT_EQ(first, second);
    // Equality with the whole file rules out both appended records and a leftover tail of the old
    // content.
    EXPECT_EQ(readFileText(path), std::string(header) + first);
}

TEST_F(RayFileTest, OpeningWhileOpenClosesTheFirstFile) {
    const std::string other = dir.file("other.ray");
    EXPECT_TRUE(openRayFile(path.c_str()));
    drawSphere(1);
    // Opening a second file finishes the first one, whose sphere is found below without any
    // explicit close.
    EXPECT_TRUE(openRayFile(other.c_str()));
    EXPECT_TRUE(closeRayFile());
    EXPECT_NE(readFileText(path).find("sphere"), std::string::npos);
    // The sphere was drawn before this file was opened, so nothing but the header belongs in it.
    EXPECT_EQ(readFileText(other), header);
}

TEST_F(RayFileTest, APrimitiveWithAFileOpenDrawsNothingButStillAppliesTheMode) {
    // With the fixture's modelview the shapes would lie around (1, 2, 3), outside the default clip
    // volume, and the window would stay black even if they were drawn. The identity brings them
    // into view, so a black window means something.
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_LIGHTING);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(1, 1, 1);
    setDrawMode(Wireframe);
    ASSERT_TRUE(openRayFile(path.c_str()));
    drawSphere(0.5);
    drawBox(0.5, 0.5, 0.5);
    drawCylinder(0.5, 0.5, 0.5);
    drawTriangle(-1, -1, 0, 1, -1, 0, 0, 1, 0);
    closeRayFile();
    // Checks every byte of the window, not just a sample.
    for (unsigned char byte : window.readBackBuffer()) ASSERT_EQ(byte, 0);
    GLint polygon[2];
    glGetIntegerv(GL_POLYGON_MODE, polygon);
    // Applying the mode is separate from drawing: the polygon mode changes even though the shape
    // goes to the file.
    EXPECT_EQ(polygon[0], GL_LINE);
}

TEST_F(RayFileTest, AFileThatCannotBeCreatedLeavesNothingOpenAndNothingBehind) {
    EXPECT_FALSE(openRayFile(dir.file("missing/scene.ray").c_str()));
    EXPECT_FALSE(rayFileOpen());
    // The missing folder is not created along the way.
    EXPECT_TRUE(listFolder(dir.path()).empty());
    // Closing with no file open counts as success.
    EXPECT_TRUE(closeRayFile());
}

TEST_F(RayFileTest, AFullDiskIsReportedWhenTheFileIsClosed) {
    // The device opens normally and fails only when written to, so the error has to be remembered
    // or found by the time of closing.
    ASSERT_TRUE(openRayFile("/dev/full"));
    drawSphere(1);
    EXPECT_FALSE(closeRayFile());
    // A failed close still ends the recording, so later primitives go to the screen again.
    EXPECT_FALSE(rayFileOpen());
}

TEST_F(RayFileTest, AFailedWriteLeavesTheExistingFileIntactAndNoTemporaryFile) {
    // Written before the limit is lowered, since 5000 bytes would not fit under it.
    std::string old(5000, 'x');
    writeFileText(path, old);
    // Let the process write at most 1000 bytes a file: the export fails part way.
    std::signal(SIGXFSZ, SIG_IGN);
    // With the signal ignored, a write past the limit returns an error; by default the signal
    // would end the process.
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit{1000, saved.rlim_max};  // a lowered hard limit could not be raised again
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    ASSERT_TRUE(openRayFile(path.c_str()));
    // A sphere's record takes over 300 bytes, so twenty pass 6000 and are certain to cross the
    // limit of 1000.
    for (int i = 0; i < 20; ++i) drawSphere(1);
    const bool closed = closeRayFile();
    // Restored before the checks, so that the limit cannot affect anything written afterwards.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(closed);
    EXPECT_EQ(readFileText(path), old);
    // The partly written export is removed as well as kept away from the target.
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"scene.ray"});
}

TEST(RayFileMisuse, WritingAPieceWithNoFileOpenEndsTheProcessWithMinusOne) {
    GlTestWindow window;
    // EXPECT_EXIT runs its statement in a child process, so the test survives the first exit and
    // can try the second function. An exit status keeps only the low eight bits, which turns -1
    // into 255.
    window.showAndMakeCurrent();
    EXPECT_EXIT(writeRayTransform(), ::testing::ExitedWithCode(255),
                "No .ray file opened for writing, bailing out.");
    EXPECT_EXIT(writeRayMaterial(), ::testing::ExitedWithCode(255),
                "No .ray file opened for writing, bailing out.");
}

TEST(RayFileReader, ReadsWhatTheWriterWritesAndNamesTheFirstFault) {
    const std::string header =
        "QRV-raytracer 1.0\n\n"
        "camera { fov=30; position=(0,0.8,5); direction=(0,-0.8,-5); }\n\n"
        "directional_light { direction=(-1,-2,-1); color=(0.7,0.7,0.7); }\n\n";
    const std::string sphere =
        "transform(\n"
        "    (1.000000,0.000000,0.000000,2.500000),\n"
        "    (0.000000,1.000000,0.000000,0.000000),\n"
        "     (0.000000,0.000000,1.000000,-1.000000),\n"
        "    (0.000000,0.000000,0.000000,1.000000),\n"
        "scale(0.500000,0.500000,0.500000,sphere {\n"
        "material={\n"
        "    diffuse=(1.000000,0.500000,0.000000);\n"
        "    ambient=(1.000000,0.500000,0.000000);\n"
        "}\n"
        "}))\n";
    std::vector<RayRecord> records;
    std::string error;
    ASSERT_TRUE(parseRayFile(header + sphere + sphere, records, error)) << error;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].shape, "sphere");
    // The reader keeps the matrix by rows, as the text has it, so the offsets end the rows at
    // elements 3, 7 and 11, unlike GL's 12 to 14.
    EXPECT_EQ(records[0].matrix[3], 2.5);
    EXPECT_EQ(records[0].matrix[11], -1.0);
    EXPECT_EQ(records[0].shapeNumbers, (std::vector<double>{0.5, 0.5, 0.5}));
    EXPECT_EQ(records[0].diffuse[1], 0.5);
    EXPECT_TRUE(parseRayFile(header, records, error));
    // The list held two records from the call before, so parsing has to clear it first.
    EXPECT_TRUE(records.empty());

    // Each fault pairs a damaged text with words the error must contain. The first 120 characters
    // of a record end inside the third matrix row, and the last case drops one of the two closing
    // parentheses.
    const struct { const char* what; std::string text; const char* mentions; } faults[] = {
        {"no header", sphere, "the header"},
        {"a cut record", header + sphere.substr(0, 120), "record 0"},
        {"an unknown shape", header + sphere + [&] {
             std::string s = sphere;
             // Both names have six characters, so nothing but the shape's name changes, and the
             // intact record before it shows that a fault is also found after a good record.
             s.replace(s.find("sphere {"), 6, "torus!");
             return s;
         }(), "unknown shape opening"},
        {"a wrong closing", header + sphere.substr(0, sphere.size() - 4) + "})\n", "record 0"},
    };
    for (const auto& f : faults) {
        EXPECT_FALSE(parseRayFile(f.text, records, error)) << f.what;
        EXPECT_NE(error.find(f.mentions), std::string::npos) << f.what << ": " << error;
    }
}

// Ray files: the header, every primitive's exact record, the warning line on
// each open of the process-wide file, and the failure paths (no file,
// unwritable, full disk). The writer is a scene sink that needs no display
// and no OpenGL: these tests run in a program linked to neither.
#include "draw/RayFile.h"
#include "draw/SceneBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <functional>
#include <csignal>
#include <sys/resource.h>

namespace {

// recordOf compares this text with the start of the file and then strips it, so a change to the
// writer's header must be made here too. The reader test at the end keeps its own copy, which
// hides this one.
const char* const header =
    "QRV-raytracer 1.0\n"
    "\n"
    "camera { fov=30; position=(0,0.8,5); direction=(0,-0.8,-5); }\n"
    "\n"
    "directional_light { direction=(-1,-2,-1); color=(0.7,0.7,0.7); }\n"
    "\n";

// A quarter turn about z, then a move to (1, 2, 3): rows
// (0,-1,0,1), (1,0,0,2), (0,0,1,3), (0,0,0,1), given by columns.
const double knownPlacement[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};

// The parenthesis after "transform" stays open here: the shape follows inside it, and the last ")"
// of each expected record closes it. The third row has one more leading space than the others,
// which matters because the comparison is exact.
const char* const knownTransform =
    "transform(\n"
    "    (0.000000,-1.000000,0.000000,1.000000),\n"
    "    (1.000000,0.000000,0.000000,2.000000),\n"
    "     (0.000000,0.000000,1.000000,3.000000),\n"
    "    (0.000000,0.000000,0.000000,1.000000),\n";

// Ambient equals diffuse here although recordOf sets a black ambient. The final brace closes the
// material only; each test adds the one that closes its shape.
const char* const orangeMaterial =
    "material={\n"
    "    diffuse=(1.000000,0.500000,0.000000);\n"
    "    ambient=(1.000000,0.500000,0.000000);\n"
    "}\n";

using Draw = std::function<void(SceneBuilder&)>;

class RayFileTest : public ::testing::Test {
protected:
    void SetUp() override { path = dir.file("scene.ray"); }
    // The file opened by openRayFile outlives a test unless it is closed. Closing with nothing
    // open is harmless and returns true, so tests that use only their own writer need no special
    // case.
    void TearDown() override { closeRayFile(); }

    // Opens the file, draws with a builder whose base is `base` and whose
    // material is ambient (0, 0, 0) and diffuse (1, 0.5, 0), commits and
    // returns the text after the header.
    std::string recordOf(const Draw& draw, const Matrix4& base = Matrix4::fromColumnMajor(knownPlacement)) {
        RayFileWriter writer;
        EXPECT_TRUE(writer.open(path.c_str()));
        // The sinks hold the writer's address, so the writer is declared first and outlives the
        // builder that draws into it.
        const SceneSinks sinks{&writer};
        SceneBuilder builder(sinks, base);
        builder.setAmbientColor(0, 0, 0);
        builder.setDiffuseColor(1, 0.5f, 0);
        draw(builder);
        // The text is read back only after the commit, since until then the path may still hold an
        // earlier export.
        EXPECT_TRUE(writer.commit());
        const std::string text = readFileText(path);
        // A file shorter than the header fails this check, and the substr below then throws
        // std::out_of_range, which also ends the test as failed.
        EXPECT_EQ(text.substr(0, std::string(header).size()), header);
        return text.substr(std::string(header).size());
    }

    TempDir dir;
    std::string path;
};

}  // namespace

TEST_F(RayFileTest, ASceneThatDrawsNothingIsTheHeaderAlone) {
    EXPECT_EQ(recordOf([](SceneBuilder&) {}), "");
    EXPECT_EQ(readFileText(path), header);
    EXPECT_TRUE(openRayFile(path.c_str()));
    EXPECT_TRUE(rayFileOpen());
    EXPECT_TRUE(closeRayFile());
    EXPECT_FALSE(rayFileOpen());
    EXPECT_EQ(readFileText(path), header);
}

TEST_F(RayFileTest, EveryOpenWarnsOnStandardErrorWhateverTheOutcome) {
    const std::string warning = "Ray file format output is buggy (kwar)\n";
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(openRayFile(path.c_str()));
    closeRayFile();
    EXPECT_FALSE(openRayFile(nullptr));
    EXPECT_FALSE(openRayFile(dir.file("missing/folder/scene.ray").c_str()));
    // The exact match covers three opens (one good, one with a null path, one in a missing folder)
    // and also shows that neither the close nor the failures print anything more.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), warning + warning + warning);
}

TEST_F(RayFileTest, SphereRecordCarriesTheRadiusThreeTimes) {
    // The closing "}))" ends the sphere, the scale and the transform, in that order.
    const std::string expected = std::string(knownTransform) + "scale(0.500000,0.500000,0.500000,sphere {\n" +
                                 orangeMaterial + "}))\n";
    EXPECT_EQ(recordOf([](SceneBuilder& f) { f.drawSphere(0.5); }), expected);
}

TEST_F(RayFileTest, BoxRecordScalesTheCentredUnitCube) {
    // The translate moves a cube spanning -0.5 to 0.5 onto 0 to 1, so the box starts at the local
    // origin and runs to (1, -2, 3). The negative size is written as given, and 0.5 is expected
    // without the six decimals of the other numbers.
    const std::string expected = std::string(knownTransform) +
                                 "scale(1.000000,-2.000000,3.000000,translate(0.5,0.5,0.5,box {\n" +
                                 orangeMaterial + "})))\n";
    EXPECT_EQ(recordOf([](SceneBuilder& f) { f.drawBox(1, -2, 3); }), expected);
}

TEST_F(RayFileTest, CylinderRecordIsAConeWithHeightAndBothRadii) {
    // The arguments are height, bottom radius and top radius. There is no scale around the cone,
    // so a single parenthesis closes the record.
    const std::string expected = std::string(knownTransform) +
                                 "cone { height=1.000000; bottom_radius=0.500000; top_radius=0.000000;\n" +
                                 orangeMaterial + "})\n";
    EXPECT_EQ(recordOf([](SceneBuilder& f) { f.drawCylinder(1, 0.5, 0); }), expected);
}

TEST_F(RayFileTest, TriangleRecordIsAPolymeshOfItsThreePoints) {
    const std::string expected =
        std::string(knownTransform) +
        "polymesh { points=((0.000000,0.000000,0.000000),(1.000000,0.000000,0.000000),"
        "(0.000000,-1.250000,0.000000)); faces=((0,1,2));\n" +
        orangeMaterial + "})\n";
    EXPECT_EQ(recordOf([](SceneBuilder& f) { f.drawTriangle(0, 0, 0, 1, 0, 0, 0, -1.25, 0); }), expected);
}

TEST_F(RayFileTest, TexturedPrimitivesWriteTheUntexturedRecords) {
    const std::string plain = recordOf([](SceneBuilder& f) {
        f.drawSphere(0.25);
        f.drawCylinder(1, 0.2, 0.1);
    });
    const std::string textured = recordOf([](SceneBuilder& f) {
        f.drawFishSphere(0.25);
        f.drawBearCylinder(1, 0.2, 0.1);
    });
    EXPECT_EQ(textured, plain);
}

TEST_F(RayFileTest, MaterialRepeatsTheDiffuseColourNotTheAmbient) {
    // These calls come after recordOf's own colours and replace them. The diffuse values are exact
    // in binary, so six decimals show them unrounded, and an ambient of 0.9 would stand out if it
    // reached the file.
    const std::string text = recordOf([](SceneBuilder& f) {
        f.setAmbientColor(0.9f, 0.9f, 0.9f);
        f.setDiffuseColor(0.25f, 0.75f, 0.125f);
        f.drawSphere(1);
    });
    EXPECT_NE(text.find("    diffuse=(0.250000,0.750000,0.125000);\n"
                        "    ambient=(0.250000,0.750000,0.125000);\n"),
              std::string::npos)
        << text;
}

TEST_F(RayFileTest, RecordsFollowThePlacementIncludingNegativeAndFractionalValues) {
    const std::string text = recordOf(
        [](SceneBuilder& f) {
            // The translation comes before the scale, so it is not doubled: the last column stays
            // (-0.5, 0.25, -20). The other order would give (-1, 0.5, -40).
            f.translate(-0.5, 0.25, -20);
            f.scale(2, 2, 2);
            f.drawSphere(1);
        },
        Matrix4());
    // The sphere's own "scale(" marks the end of the transform, so only the matrix rows are
    // compared.
    EXPECT_EQ(text.substr(0, text.find("scale(")),
              "transform(\n"
              "    (2.000000,0.000000,0.000000,-0.500000),\n"
              "    (0.000000,2.000000,0.000000,0.250000),\n"
              "     (0.000000,0.000000,2.000000,-20.000000),\n"
              "    (0.000000,0.000000,0.000000,1.000000),\n");
}

TEST_F(RayFileTest, ExportingAgainReplacesTheFileAndTwoExportsAreIdentical) {
    writeFileText(path, "old content that is longer than nothing\n");
    const std::string first = recordOf([](SceneBuilder& f) { f.drawSphere(2); });
    const std::string second = recordOf([](SceneBuilder& f) { f.drawSphere(2); });
    EXPECT_EQ(first, second);
    // One header and one record: the second export neither appends to the first nor keeps any of
    // the old content.
    EXPECT_EQ(readFileText(path), std::string(header) + first);
}

TEST_F(RayFileTest, OpeningWhileOpenClosesTheFirstFile) {
    const std::string other = dir.file("other.ray");
    EXPECT_TRUE(openRayFile(path.c_str()));
    // This piece marks the first file, so the checks below can tell that it was finished by the
    // second open and that nothing of it went into the other file.
    writeRayTransform(Matrix4());
    EXPECT_TRUE(openRayFile(other.c_str()));
    EXPECT_TRUE(closeRayFile());
    EXPECT_NE(readFileText(path).find("transform("), std::string::npos);
    EXPECT_EQ(readFileText(other), header);
}

TEST_F(RayFileTest, AFileThatCannotBeCreatedLeavesNothingOpenAndNothingBehind) {
    RayFileWriter writer;
    EXPECT_FALSE(writer.open(dir.file("missing/scene.ray").c_str()));
    EXPECT_FALSE(writer.isOpen());
    EXPECT_TRUE(writer.commit());  // nothing to commit
    EXPECT_FALSE(openRayFile(dir.file("missing/scene.ray").c_str()));
    EXPECT_FALSE(rayFileOpen());
    // The failed opens create neither the missing folder nor a temporary file.
    EXPECT_TRUE(listFolder(dir.path()).empty());
    EXPECT_TRUE(closeRayFile());
}

TEST_F(RayFileTest, AFullDiskIsReportedWhenTheFileIsClosed) {
    RayFileWriter writer;
    // On Linux this device opens normally but refuses writes with "no space left", so the failure
    // shows up at the commit and not at the open.
    ASSERT_TRUE(writer.open("/dev/full"));
    const SceneSinks sinks{&writer};
    SceneBuilder(sinks, Matrix4()).drawSphere(1);
    EXPECT_FALSE(writer.commit());
    EXPECT_FALSE(writer.isOpen());
    // This must stop the test on failure, because writing a piece with no file open ends the whole
    // process.
    ASSERT_TRUE(openRayFile("/dev/full"));
    writeRayTransform(Matrix4());
    EXPECT_FALSE(closeRayFile());
    EXPECT_FALSE(rayFileOpen());
}

TEST_F(RayFileTest, AFailedWriteLeavesTheExistingFileIntactAndNoTemporaryFile) {
    // The old content is unlike any export and longer than the limit set below, so a truncated or
    // partly replaced file would be noticed.
    std::string old(5000, 'x');
    writeFileText(path, old);
    // Let the process write at most 1000 bytes a file: the export fails part way.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit returns an error instead of killing the
    // process. The limit applies to the whole process, so the old value is kept to be restored.
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit{1000, saved.rlim_max};  // a lowered hard limit could not be raised again
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    RayFileWriter writer;
    ASSERT_TRUE(writer.open(path.c_str()));
    const SceneSinks sinks{&writer};
    SceneBuilder builder(sinks, Matrix4());
    // A sphere record takes over 300 bytes, so twenty of them pass the 1000-byte limit several
    // times over.
    for (int i = 0; i < 20; ++i) builder.drawSphere(1);
    // The result is kept and checked only after the limit is restored, so that failure messages
    // can still be written when the test output goes to a file.
    const bool closed = writer.commit();
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(closed);
    EXPECT_EQ(readFileText(path), old);
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"scene.ray"});
}

TEST(RayFileMisuse, WritingAPieceWithNoFileOpenEndsTheProcessWithMinusOne) {
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program. An
    // exit status keeps only its low eight bits, so -1 is seen as 255.
    EXPECT_EXIT(writeRayTransform(Matrix4()), ::testing::ExitedWithCode(255),
                "No .ray file opened for writing, bailing out.");
    EXPECT_EXIT(writeRayMaterial(grey), ::testing::ExitedWithCode(255),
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
    // The parsed matrix is stored row by row, unlike knownPlacement: index 3 is the end of the
    // first row (x) and index 11 the end of the third (z).
    EXPECT_EQ(records[0].matrix[3], 2.5);
    EXPECT_EQ(records[0].matrix[11], -1.0);
    EXPECT_EQ(records[0].shapeNumbers, (std::vector<double>{0.5, 0.5, 0.5}));
    EXPECT_EQ(records[0].diffuse[1], 0.5);
    EXPECT_TRUE(parseRayFile(header, records, error));
    // The two records from the earlier parse are gone, so a parse replaces the contents of the
    // vector.
    EXPECT_TRUE(records.empty());

    // Each text breaks one thing. The cut at 120 characters falls inside the third transform row,
    // and the wrong closing has one parenthesis too few. Records are numbered from 0 in the error
    // text.
    const struct { const char* what; std::string text; const char* mentions; } faults[] = {
        {"no header", sphere, "the header"},
        {"a cut record", header + sphere.substr(0, 120), "record 0"},
        {"an unknown shape", header + sphere + [&] {
             // Only the copy is changed, so a good record comes before the bad one. "torus!" has
             // the same six letters' length as "sphere", which leaves the rest of the record in
             // place.
             std::string s = sphere;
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

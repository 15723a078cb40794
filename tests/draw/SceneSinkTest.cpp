// The scene sinks: every attached sink is handed every piece, in order, with
// the placement and material that the ray export writes for it; the OpenGL
// drawer is the only sink at start, and the ray export stands in its place
// while its file is open.
#include "app/ArmatonWindows.h"
#include "draw/DrawState.h"
#include "draw/RayFile.h"
#include "draw/SceneSink.h"
#include "draw/Textures.h"
#include "model/Animation.h"
#include "support/AppFixture.h"
#include "support/TempDir.h"
#include "view/ArmatonView.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr double Tolerance = 2e-6;  // the ray file holds six decimals

// What a sink saw of one piece: the piece plus its matrix (rows, as the ray
// file writes them) and material.
struct Seen {
    PieceShape shape;
    double size[9];
    std::string texture;
    bool textureReloaded;
    double matrix[16];
    double diffuse[3];
};

class Recorder : public SceneSink {
public:
    void piece(const ScenePiece& piece) override {
        Seen seen{piece.shape, {}, piece.texture ? piece.texture : "", piece.textureReloaded, {}, {}};
        for (int i = 0; i < 9; ++i) seen.size[i] = piece.size[i];
        const double* m = piece.modelview();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) seen.matrix[4 * r + c] = m[4 * c + r];
        for (int i = 0; i < 3; ++i) seen.diffuse[i] = piece.diffuse()[i];
        pieces.push_back(seen);
    }
    std::vector<Seen> pieces;
};

const char* rayShape(PieceShape shape) {
    switch (shape) {
    case PieceShape::Sphere: return "sphere";
    case PieceShape::Box: return "box";
    case PieceShape::Cylinder: return "cone";
    case PieceShape::Triangle: return "polymesh";
    }
    return "?";
}

int sizeCount(PieceShape shape) {
    switch (shape) {
    case PieceShape::Sphere: return 1;
    case PieceShape::Triangle: return 9;
    default: return 3;
    }
}

// The piece against its ray record: shape, sizes, matrix and colours.
void expectSamePiece(const Seen& seen, const RayRecord& record, size_t index) {
    SCOPED_TRACE("piece " + std::to_string(index));
    ASSERT_EQ(record.shape, rayShape(seen.shape));
    const int count = sizeCount(seen.shape);
    // A sphere's record scales by the radius on all three axes.
    ASSERT_GE(record.shapeNumbers.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) EXPECT_NEAR(record.shapeNumbers[i], seen.size[i], Tolerance);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(record.matrix[i], seen.matrix[i], Tolerance) << "matrix entry " << i;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(record.diffuse[i], seen.diffuse[i], Tolerance);
        EXPECT_NEAR(record.ambient[i], seen.diffuse[i], Tolerance);  // the file repeats the diffuse colour
    }
}

class SceneSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetViewer();
        windows = &showApplication();
        animating = false;  // a still pose: every draw places the pieces alike
    }
    void TearDown() override { resetViewer(); }

    // One on-screen frame of the view, as the toolkit draws it.
    void drawFrame() {
        windows->view->make_current();
        windows->view->draw();
        glFinish();
    }

    std::vector<unsigned char> backBuffer() {
        const int w = windows->view->w(), h = windows->view->h();
        std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 3);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    ArmatonWindows* windows = nullptr;
    TempDir dir;
};

TEST_F(SceneSinkTest, AtStartTheOpenGlDrawerIsTheOnlySink) {
    ASSERT_EQ(sceneSinks().size(), 1u);
    EXPECT_EQ(sceneSinks()[0], &glSceneSink());
}

TEST_F(SceneSinkTest, AttachingKeepsOrderAndTwiceIsOnce) {
    Recorder first, second;
    attachSceneSink(&first);
    attachSceneSink(&second);
    attachSceneSink(&first);
    EXPECT_EQ(sceneSinks(), (std::vector<SceneSink*>{&glSceneSink(), &first, &second}));
    detachSceneSink(&first);
    detachSceneSink(&first);  // safe when not attached
    EXPECT_EQ(sceneSinks(), (std::vector<SceneSink*>{&glSceneSink(), &second}));
    detachSceneSink(&second);
}

TEST_F(SceneSinkTest, TheRayFileWriterStandsInTheDrawersPlaceOnlyWhileItsFileIsOpen) {
    Recorder observer;
    attachSceneSink(&observer);
    ASSERT_TRUE(beginRayFile(dir.file("scene.ray").c_str()));
    ASSERT_EQ(sceneSinks().size(), 2u);
    EXPECT_NE(sceneSinks()[0], &glSceneSink()) << "the writer, where the drawer was";
    EXPECT_EQ(sceneSinks()[1], &observer);
    EXPECT_TRUE(closeRayFile());
    EXPECT_EQ(sceneSinks(), (std::vector<SceneSink*>{&glSceneSink(), &observer}));
    detachSceneSink(&observer);
}

TEST_F(SceneSinkTest, DuringARayExportAnObserverSeesEveryRecordInFileOrder) {
    Recorder recorder;
    attachSceneSink(&recorder);
    const std::vector<RayRecord> records = parseRayRecords(exportRayText(dir.file("scene.ray")));
    detachSceneSink(&recorder);
    ASSERT_FALSE(records.empty());
    ASSERT_EQ(recorder.pieces.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) expectSamePiece(recorder.pieces[i], records[i], i);
}

TEST_F(SceneSinkTest, AnOnScreenFrameHandsOnTheSamePiecesAsTheRayExportOfThatPose) {
    const std::vector<RayRecord> records = parseRayRecords(exportRayText(dir.file("scene.ray")));
    Recorder recorder;
    attachSceneSink(&recorder);
    drawFrame();
    detachSceneSink(&recorder);
    ASSERT_EQ(recorder.pieces.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) expectSamePiece(recorder.pieces[i], records[i], i);
}

TEST_F(SceneSinkTest, TexturedPiecesNameTheirImageAndMarkEachReload) {
    drawFrame();  // the fish's image is bound at the end of a frame
    Recorder recorder;
    attachSceneSink(&recorder);
    const long bearReadsBefore = textureStats().bearReads;
    const long fishReadsBefore = textureStats().fishReads;
    drawFrame();
    detachSceneSink(&recorder);

    std::string current;  // the image bound so far
    int reloads = 0, bearPieces = 0, fishPieces = 0;
    for (size_t i = 0; i < recorder.pieces.size(); ++i) {
        const Seen& seen = recorder.pieces[i];
        SCOPED_TRACE("piece " + std::to_string(i));
        if (seen.texture.empty()) {
            EXPECT_FALSE(seen.textureReloaded);
            continue;
        }
        EXPECT_TRUE(seen.texture == "bear.bmp" || seen.texture == "fish.bmp") << seen.texture;
        EXPECT_TRUE(seen.shape == PieceShape::Sphere || seen.shape == PieceShape::Cylinder);
        // Exactly the switches from one image to the other reload.
        EXPECT_EQ(seen.textureReloaded, seen.texture != current);
        reloads += seen.textureReloaded;
        current = seen.texture;
        (seen.texture == "bear.bmp" ? bearPieces : fishPieces) += 1;
    }
    EXPECT_GT(bearPieces, 0);
    EXPECT_GT(fishPieces, 0);
    EXPECT_EQ(reloads, (textureStats().bearReads - bearReadsBefore) + (textureStats().fishReads - fishReadsBefore));
}

TEST_F(SceneSinkTest, ADetachedSinkHearsNothingMore) {
    Recorder recorder;
    attachSceneSink(&recorder);
    drawFrame();
    const size_t seen = recorder.pieces.size();
    EXPECT_GT(seen, 0u);
    detachSceneSink(&recorder);
    drawFrame();
    EXPECT_EQ(recorder.pieces.size(), seen);
}

TEST_F(SceneSinkTest, WithoutTheOpenGlDrawerTheSceneIsWalkedButNothingIsDrawn) {
    drawFrame();
    const std::vector<unsigned char> drawn = backBuffer();
    Recorder recorder;
    attachSceneSink(&recorder);
    detachSceneSink(&glSceneSink());
    drawFrame();
    const std::vector<unsigned char> cleared = backBuffer();
    attachSceneSink(&glSceneSink());
    detachSceneSink(&recorder);

    EXPECT_GT(recorder.pieces.size(), 0u);
    EXPECT_NE(drawn, cleared);
    size_t lit = 0;
    for (unsigned char v : cleared) lit += v != 0;
    EXPECT_EQ(lit, 0u) << "only the black background is left";
}

}  // namespace

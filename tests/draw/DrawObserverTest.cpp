// The draw observer: told of every piece, in order, with the placement and
// material that the ray export writes for it; silent and unset by default.
#include "app/ArmatonWindows.h"
#include "draw/DrawObserver.h"
#include "draw/DrawState.h"
#include "draw/Textures.h"
#include "model/Animation.h"
#include "support/AppFixture.h"
#include "support/TempDir.h"
#include "view/ArmatonView.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double Tolerance = 2e-6;  // the ray file holds six decimals

// What the observer saw of one piece: its report plus the matrix (rows, as the
// ray file writes them) and the material current at the report.
struct Seen {
    DrawnPiece piece;
    std::string texture;
    double matrix[16];
    double diffuse[3];
    double ambient[3];
};

class Recorder : public DrawObserver {
public:
    void pieceDrawn(const DrawnPiece& piece) override {
        Seen seen{piece, piece.texture ? piece.texture : "", {}, {}, {}};
        double m[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) seen.matrix[4 * r + c] = m[4 * c + r];
        const DrawState& state = DrawState::instance();
        for (int i = 0; i < 3; ++i) {
            seen.diffuse[i] = state.diffuse[i];
            seen.ambient[i] = state.diffuse[i];  // the file's ambient repeats the diffuse colour
        }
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
    ASSERT_EQ(record.shape, rayShape(seen.piece.shape));
    const int count = sizeCount(seen.piece.shape);
    // A sphere's record scales by the radius on all three axes.
    ASSERT_GE(record.shapeNumbers.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) EXPECT_NEAR(record.shapeNumbers[i], seen.piece.size[i], Tolerance);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(record.matrix[i], seen.matrix[i], Tolerance) << "matrix entry " << i;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(record.diffuse[i], seen.diffuse[i], Tolerance);
        EXPECT_NEAR(record.ambient[i], seen.ambient[i], Tolerance);
    }
}

class DrawObserverTest : public ::testing::Test {
protected:
    void SetUp() override {
        windows = &showApplication();
        animating = false;  // a still pose: every draw places the pieces alike
    }
    void TearDown() override { setDrawObserver(nullptr); }

    // One on-screen frame of the view, as the toolkit draws it.
    void drawFrame() {
        windows->view->make_current();
        windows->view->draw();
        glFinish();
    }

    ArmatonWindows* windows = nullptr;
    TempDir dir;
};

TEST_F(DrawObserverTest, NoneIsSetByDefault) {
    EXPECT_EQ(drawObserver(), nullptr);
}

TEST_F(DrawObserverTest, DuringARayExportItSeesEveryRecordInFileOrder) {
    Recorder recorder;
    setDrawObserver(&recorder);
    const std::vector<RayRecord> records = parseRayRecords(exportRayText(dir.file("scene.ray")));
    setDrawObserver(nullptr);
    ASSERT_FALSE(records.empty());
    ASSERT_EQ(recorder.pieces.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) expectSamePiece(recorder.pieces[i], records[i], i);
}

TEST_F(DrawObserverTest, AnOnScreenFrameSeesTheSamePiecesAsTheRayExportOfThatPose) {
    const std::vector<RayRecord> records = parseRayRecords(exportRayText(dir.file("scene.ray")));
    Recorder recorder;
    setDrawObserver(&recorder);
    drawFrame();
    setDrawObserver(nullptr);
    ASSERT_EQ(recorder.pieces.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) expectSamePiece(recorder.pieces[i], records[i], i);
}

TEST_F(DrawObserverTest, TexturedPiecesNameTheirImageAndMarkEachReload) {
    drawFrame();  // the fish's image is bound at the end of a frame
    Recorder recorder;
    setDrawObserver(&recorder);
    const long bearReadsBefore = textureStats().bearReads;
    const long fishReadsBefore = textureStats().fishReads;
    drawFrame();
    setDrawObserver(nullptr);

    std::string current;  // the image bound so far
    int reloads = 0, bearPieces = 0, fishPieces = 0;
    for (size_t i = 0; i < recorder.pieces.size(); ++i) {
        const Seen& seen = recorder.pieces[i];
        SCOPED_TRACE("piece " + std::to_string(i));
        if (seen.texture.empty()) {
            EXPECT_FALSE(seen.piece.textureReloaded);
            continue;
        }
        EXPECT_TRUE(seen.texture == "bear.bmp" || seen.texture == "fish.bmp") << seen.texture;
        EXPECT_TRUE(seen.piece.shape == PieceShape::Sphere || seen.piece.shape == PieceShape::Cylinder);
        // Exactly the switches from one image to the other reload.
        EXPECT_EQ(seen.piece.textureReloaded, seen.texture != current);
        reloads += seen.piece.textureReloaded;
        current = seen.texture;
        (seen.texture == "bear.bmp" ? bearPieces : fishPieces) += 1;
    }
    EXPECT_GT(bearPieces, 0);
    EXPECT_GT(fishPieces, 0);
    EXPECT_EQ(reloads, (textureStats().bearReads - bearReadsBefore) + (textureStats().fishReads - fishReadsBefore));
}

TEST_F(DrawObserverTest, AnUnsetObserverHearsNothingMore) {
    Recorder recorder;
    setDrawObserver(&recorder);
    drawFrame();
    const size_t seen = recorder.pieces.size();
    EXPECT_GT(seen, 0u);
    setDrawObserver(nullptr);
    drawFrame();
    EXPECT_EQ(recorder.pieces.size(), seen);
}

}  // namespace

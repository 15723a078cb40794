// The scene sinks: every sink attached to the view is handed every piece, in
// order, with the placement and material that the ray export writes for it;
// the view's OpenGL drawer is its only sink at start, and the ray export
// stands in its place for the exported frame.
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
    double matrix[16];
    double diffuse[3];
};

class Recorder : public SceneSink {
public:
    void piece(const ScenePiece& piece) override {
        Seen seen{piece.shape, {}, piece.textureFile() ? piece.textureFile() : "", {}, {}};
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
        view = windows->view;
        view->animation.running = false;  // a still pose: every draw places the pieces alike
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
    ArmatonView* view = nullptr;
    TempDir dir;
};

// Notes, at each piece, whether the view's drawer was among the sinks.
class DrawerWatch : public SceneSink {
public:
    explicit DrawerWatch(ArmatonView& view) : view(view) {}
    void piece(const ScenePiece&) override {
        ++pieces;
        for (SceneSink* sink : view.sinks) drawerAttached += sink == &view.drawer;
        sinkCount = view.sinks.size();
    }
    ArmatonView& view;
    int pieces = 0, drawerAttached = 0;
    size_t sinkCount = 0;
};

TEST_F(SceneSinkTest, AtStartTheOpenGlDrawerIsTheOnlySink) {
    EXPECT_EQ(view->sinks, (SceneSinks{&view->drawer}));
}

TEST_F(SceneSinkTest, AttachingKeepsOrderAndTwiceIsOnce) {
    Recorder first, second;
    attachSceneSink(view->sinks, &first);
    attachSceneSink(view->sinks, &second);
    attachSceneSink(view->sinks, &first);
    EXPECT_EQ(view->sinks, (SceneSinks{&view->drawer, &first, &second}));
    detachSceneSink(view->sinks, &first);
    detachSceneSink(view->sinks, &first);  // safe when not attached
    EXPECT_EQ(view->sinks, (SceneSinks{&view->drawer, &second}));
    detachSceneSink(view->sinks, &second);
}

TEST_F(SceneSinkTest, TheRayFileWriterStandsInTheDrawersPlaceOnlyForTheExportedFrame) {
    DrawerWatch watch(*view);
    attachSceneSink(view->sinks, &watch);
    const TextureStats before = view->drawer.textures.stats();
    ASSERT_TRUE(windows->exportRayFile(dir.file("scene.ray").c_str()));
    EXPECT_GT(watch.pieces, 0);
    EXPECT_EQ(watch.drawerAttached, 0) << "the drawer was handed pieces during the export";
    EXPECT_EQ(watch.sinkCount, 2u) << "the writer, where the drawer was, and the observer";
    const TextureStats after = view->drawer.textures.stats();
    EXPECT_EQ(after.bearReads, before.bearReads) << "nothing drawn, so no image loaded";
    EXPECT_EQ(after.fishReads, before.fishReads);
    EXPECT_EQ(view->sinks, (SceneSinks{&view->drawer, &watch}));
    // The next frame on screen is drawn again.
    drawFrame();
    EXPECT_GT(watch.drawerAttached, 0);
    detachSceneSink(view->sinks, &watch);
}

TEST_F(SceneSinkTest, DuringARayExportAnObserverSeesEveryRecordInFileOrder) {
    Recorder recorder;
    attachSceneSink(view->sinks, &recorder);
    const std::vector<RayRecord> records = parseRayRecords(exportRayText(dir.file("scene.ray")));
    detachSceneSink(view->sinks, &recorder);
    ASSERT_FALSE(records.empty());
    ASSERT_EQ(recorder.pieces.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) expectSamePiece(recorder.pieces[i], records[i], i);
}

TEST_F(SceneSinkTest, AnOnScreenFrameHandsOnTheSamePiecesAsTheRayExportOfThatPose) {
    const std::vector<RayRecord> records = parseRayRecords(exportRayText(dir.file("scene.ray")));
    Recorder recorder;
    attachSceneSink(view->sinks, &recorder);
    drawFrame();
    detachSceneSink(view->sinks, &recorder);
    ASSERT_EQ(recorder.pieces.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) expectSamePiece(recorder.pieces[i], records[i], i);
}

TEST_F(SceneSinkTest, TexturedPiecesNameTheirImageAndTheDrawerReloadsAtEachSwitch) {
    drawFrame();  // the fish's image is bound at the end of a frame
    ASSERT_TRUE(view->drawer.textures.stats().fishTextureBound);
    Recorder recorder;
    attachSceneSink(view->sinks, &recorder);
    const TextureStats before = view->drawer.textures.stats();
    drawFrame();
    detachSceneSink(view->sinks, &recorder);
    const TextureStats after = view->drawer.textures.stats();

    std::string current = "fish.bmp";  // the image bound so far
    int switches = 0, bearPieces = 0, fishPieces = 0;
    for (size_t i = 0; i < recorder.pieces.size(); ++i) {
        const Seen& seen = recorder.pieces[i];
        SCOPED_TRACE("piece " + std::to_string(i));
        if (seen.texture.empty()) continue;
        EXPECT_TRUE(seen.texture == "bear.bmp" || seen.texture == "fish.bmp") << seen.texture;
        EXPECT_TRUE(seen.shape == PieceShape::Sphere || seen.shape == PieceShape::Cylinder);
        switches += seen.texture != current;
        current = seen.texture;
        (seen.texture == "bear.bmp" ? bearPieces : fishPieces) += 1;
    }
    EXPECT_GT(bearPieces, 0);
    EXPECT_GT(fishPieces, 0);
    // Exactly the switches from one image to the other read a file: the bear's once, the fish's once.
    EXPECT_EQ(switches, 2);
    EXPECT_EQ(after.bearReads - before.bearReads, 1);
    EXPECT_EQ(after.fishReads - before.fishReads, 1);
}

TEST_F(SceneSinkTest, ADetachedSinkHearsNothingMore) {
    Recorder recorder;
    attachSceneSink(view->sinks, &recorder);
    drawFrame();
    const size_t seen = recorder.pieces.size();
    EXPECT_GT(seen, 0u);
    detachSceneSink(view->sinks, &recorder);
    drawFrame();
    EXPECT_EQ(recorder.pieces.size(), seen);
}

TEST_F(SceneSinkTest, WithoutTheOpenGlDrawerTheSceneIsWalkedButNothingIsDrawn) {
    drawFrame();
    const std::vector<unsigned char> drawn = backBuffer();
    Recorder recorder;
    attachSceneSink(view->sinks, &recorder);
    detachSceneSink(view->sinks, &view->drawer);
    drawFrame();
    const std::vector<unsigned char> cleared = backBuffer();
    view->sinks = SceneSinks{&view->drawer};

    EXPECT_GT(recorder.pieces.size(), 0u);
    EXPECT_NE(drawn, cleared);
    size_t lit = 0;
    for (unsigned char v : cleared) lit += v != 0;
    EXPECT_EQ(lit, 0u) << "only the black background is left";
}

}  // namespace

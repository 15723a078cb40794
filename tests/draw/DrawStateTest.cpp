// Draw state: defaults, the drawing mode's polygon mode and shade model, the
// quality's divisions, and what the OpenGL drawer sends of each piece's
// material in each mode (Flat Shaded and Wireframe keep the material that
// the last Normal piece left).
#include "draw/DrawState.h"
#include "draw/GlSceneSink.h"
#include "draw/RayFile.h"
#include "draw/SceneBuilder.h"
#include "support/GlTestWindow.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace {

// Googletest builds a new fixture for each test, so every drawer starts in Normal and a mode set
// in one test does not reach the next through it.
class DrawStateGl : public ::testing::Test {
protected:
    void SetUp() override {
        // The context must be current before the first OpenGL call, including the matrix push
        // below.
        window.showAndMakeCurrent();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();  // the drawer loads each piece's placement
    }
    void TearDown() override {
        // The pop acts on the stack of the current matrix mode, so modelview is selected again in
        // case a test or the drawer left another one selected.
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }

    // One small plain sphere through the drawer, with this material.
    void drawPiece(const float* ambient, const float* diffuse) {
        Material material;
        // Only red, green and blue are copied; alpha keeps the default of Material, which the
        // tests expect to read back as 1.
        for (int i = 0; i < 3; ++i) {
            material.ambient[i] = ambient[i];
            material.diffuse[i] = diffuse[i];
        }
        const double radius = 0.1;
        drawer.piece(ScenePiece(PieceShape::Sphere, &radius, Matrix4(), material));
    }

    GlTestWindow window;
    GlSceneSink drawer;
};

// Reads four floats, so the pointer must lead to at least four. Leaving out the last argument
// still checks alpha, against 1.
void expectColor(const float* got, float r, float g, float b, float a = 1.0f) {
    EXPECT_FLOAT_EQ(got[0], r);
    EXPECT_FLOAT_EQ(got[1], g);
    EXPECT_FLOAT_EQ(got[2], b);
    EXPECT_FLOAT_EQ(got[3], a);
}

// Filled with -1 because a failed query writes nothing, and -1 matches no expected colour. The
// query takes GL_FRONT or GL_BACK but not both at once, so callers loop over the faces.
std::vector<float> material(GLenum face, GLenum what) {
    std::vector<float> v(4, -1.0f);
    glGetMaterialfv(face, what, v.data());
    return v;
}

std::vector<float> currentColor() {
    std::vector<float> v(4, -1.0f);
    glGetFloatv(GL_CURRENT_COLOR, v.data());
    return v;
}

// Lets a SceneBuilder be made without drawing: pieces sent to it are dropped. The override can be
// private because calls come through the SceneSink base.
class NoSink : public SceneSink {
    void piece(const ScenePiece&) override {}
};

}  // namespace

TEST(DrawStateDefaults, StartInNormalMediumWithGreyMaterialAndNoRayFile) {
    // The state a drawer starts with is the one reset() restores (both take
    // the same defaults); set everything else first, so that the reset shows.
    DrawState state;
    EXPECT_EQ(state.drawMode, Normal);
    EXPECT_EQ(state.quality, Medium);
    state.drawMode = Wireframe;
    state.quality = Poor;
    state.reset();
    EXPECT_EQ(state.drawMode, Normal);
    EXPECT_EQ(state.quality, Medium);
    EXPECT_EQ(qualityDivisions(state.quality), 20);
    EXPECT_EQ(GlSceneSink().state.drawMode, Normal);
    // A draw starts with the grey material.
    NoSink sink;
    const SceneSinks sinks{&sink};
    SceneBuilder builder(sinks, Matrix4());
    expectColor(builder.material().diffuse, 0.5f, 0.5f, 0.5f);
    expectColor(builder.material().ambient, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(rayFileOpen());
}

// Modes count from 1 and qualities from 0, so 0 is a valid quality (High) but no mode; a test
// below relies on that when it applies mode 0.
TEST(DrawStateDefaults, EnumeratorsHaveTheirFixedValues) {
    EXPECT_EQ(Normal, 1);
    EXPECT_EQ(Wireframe, 2);
    EXPECT_EQ(FlatShaded, 3);
    EXPECT_EQ(High, 0);
    EXPECT_EQ(Medium, 1);
    EXPECT_EQ(Low, 2);
    EXPECT_EQ(Poor, 3);
}

TEST(DrawStateQuality, EachQualityGivesItsDivisionsAndAStrayValueStaysDefined) {
    // The stray values sit just below the range (-1), just above it (4) and far outside (1000);
    // each falls back to 20, the same as Medium.
    const struct { int quality; int divisions; } cases[] = {
        {High, 32}, {Medium, 20}, {Low, 12}, {Poor, 8}, {-1, 20}, {4, 20}, {1000, 20}};
    for (const auto& c : cases) EXPECT_EQ(qualityDivisions(c.quality), c.divisions) << "quality " << c.quality;
}

TEST_F(DrawStateGl, NormalModeSendsEachPiecesColoursAsFrontAndBackMaterial) {
    const float ambient[3] = {0.1f, 0.2f, 0.3f}, diffuse[3] = {0.4f, 0.5f, 0.6f};
    drawPiece(ambient, diffuse);
    for (GLenum face : {GL_FRONT, GL_BACK}) {
        expectColor(material(face, GL_AMBIENT).data(), 0.1f, 0.2f, 0.3f);
        expectColor(material(face, GL_DIFFUSE).data(), 0.4f, 0.5f, 0.6f);
    }
}

TEST_F(DrawStateGl, WireframeSetsTheCurrentColourAndKeepsTheLastNormalMaterial) {
    const float grey[3] = {0.2f, 0.2f, 0.2f}, red[3] = {1, 0, 0};
    drawPiece(grey, grey);  // the material last sent in Normal
    // Blue is set first so that the red read back later can only have come from the Wireframe
    // piece, not from an earlier colour.
    glColor3f(0, 0, 1);
    drawer.state.drawMode = Wireframe;
    drawPiece(red, red);
    expectColor(currentColor().data(), 1, 0, 0);
    expectColor(material(GL_FRONT, GL_DIFFUSE).data(), 0.2f, 0.2f, 0.2f);
    expectColor(material(GL_FRONT, GL_AMBIENT).data(), 0.2f, 0.2f, 0.2f);
}

TEST_F(DrawStateGl, FlatShadedKeepsTheLastNormalMaterial) {
    const float ambient[3] = {0.3f, 0.3f, 0.3f}, diffuse[3] = {0.6f, 0.5f, 0.4f};
    drawPiece(ambient, diffuse);
    drawer.state.drawMode = FlatShaded;
    // Every component differs from the first piece's, so even one value sent in Flat Shaded would
    // show in the checks below.
    const float otherAmbient[3] = {0.9f, 0.8f, 0.7f}, otherDiffuse[3] = {0.1f, 0.1f, 0.1f};
    drawPiece(otherAmbient, otherDiffuse);
    for (GLenum face : {GL_FRONT, GL_BACK}) {
        expectColor(material(face, GL_AMBIENT).data(), 0.3f, 0.3f, 0.3f);
        expectColor(material(face, GL_DIFFUSE).data(), 0.6f, 0.5f, 0.4f);
    }
}

TEST_F(DrawStateGl, ApplyDrawModeSetsPolygonModeAndShadeModelPerMode) {
    const struct { int mode; GLint polygon; GLint shade; } cases[] = {
        {Normal, GL_FILL, GL_SMOOTH}, {Wireframe, GL_LINE, GL_FLAT}, {FlatShaded, GL_FILL, GL_FLAT}};
    for (const auto& c : cases) {
        // Starts from values the call has to change: GL_POINT is expected by no case, and the
        // shade model is set to the opposite of the expected one. Wireframe, for instance, expects
        // GL_FLAT and so begins at GL_SMOOTH. Without this, a call that did nothing could pass on
        // what the previous case left.
        glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
        glShadeModel(c.shade == GL_FLAT ? GL_SMOOTH : GL_FLAT);
        applyDrawMode(c.mode);
        GLint polygon[2] = {0, 0}, shade = 0;
        // This query writes two values, the front mode and then the back mode, so it needs an
        // array of two.
        glGetIntegerv(GL_POLYGON_MODE, polygon);
        glGetIntegerv(GL_SHADE_MODEL, &shade);
        EXPECT_EQ(polygon[0], c.polygon) << "mode " << c.mode;
        EXPECT_EQ(polygon[1], c.polygon) << "mode " << c.mode;
        EXPECT_EQ(shade, c.shade) << "mode " << c.mode;
    }
}

TEST_F(DrawStateGl, ApplyDrawModeLeavesGlAloneForAValueThatIsNoMode) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
    glShadeModel(GL_FLAT);
    applyDrawMode(0);
    GLint polygon[2] = {0, 0}, shade = 0;
    glGetIntegerv(GL_POLYGON_MODE, polygon);
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(polygon[0], GL_POINT);
    EXPECT_EQ(shade, GL_FLAT);
}

TEST_F(DrawStateGl, ChoosingAModeMakesNoGlCallUntilAPieceIsDrawn) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
    // Only a field changes here; the polygon mode stays GL_POINT until the drawer handles a piece.
    // It then still reads GL_LINE after the piece, so the drawer leaves its mode set instead of
    // restoring the earlier one.
    drawer.state.drawMode = Wireframe;
    GLint polygon[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, polygon);
    EXPECT_EQ(polygon[0], GL_POINT);
    const float grey[3] = {0.5f, 0.5f, 0.5f};
    drawPiece(grey, grey);
    glGetIntegerv(GL_POLYGON_MODE, polygon);
    EXPECT_EQ(polygon[0], GL_LINE);
}

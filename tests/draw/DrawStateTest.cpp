// Draw state: defaults, the material setters' effect on GL in each mode, the
// drawing mode's polygon mode and shade model, and the quality's divisions.
#include "draw/DrawState.h"
#include "draw/RayFile.h"
#include "support/GlTestWindow.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace {

// Gives each test a window of its own with a current GL context, without which the GL calls and
// queries have nothing to act on. The draw state is shared by the whole process, so the mode is
// put back to Normal: a mode left by another test would keep the setters from sending materials.
class DrawStateGl : public ::testing::Test {
protected:
    void SetUp() override {
        window.showAndMakeCurrent();
        setDrawMode(Normal);
    }
    GlTestWindow window;
};

// Reads four floats, so "got" must hold an alpha too; it is expected to be 1 unless the caller
// says otherwise.
void expectColor(const float* got, float r, float g, float b, float a = 1.0f) {
    EXPECT_FLOAT_EQ(got[0], r);
    EXPECT_FLOAT_EQ(got[1], g);
    EXPECT_FLOAT_EQ(got[2], b);
    EXPECT_FLOAT_EQ(got[3], a);
}

// Asks GL, not the draw state, for a material colour. The -1 values show up as a mismatch if the
// query writes nothing. GL answers for one face at a time, so "face" is GL_FRONT or GL_BACK.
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

}  // namespace

TEST(DrawStateDefaults, StartInNormalMediumWithGreyMaterialAndNoRayFile) {
    // The state a process starts with is the one reset() restores (both take
    // the same defaults); set everything else first, so that the reset shows.
    DrawState& state = DrawState::instance();
    setDrawMode(Wireframe);
    setQuality(Poor);
    // Written straight into the fields, since a setter may call GL and this test makes no context.
    // Each array gets one value that differs from its default: 0.5, 0 and 1 in turn.
    state.diffuse[0] = state.ambient[1] = state.specular[2] = 0.25f;
    state.shininess = 9;
    state.reset();
    EXPECT_EQ(state.drawMode, Normal);
    EXPECT_EQ(state.quality, Medium);
    EXPECT_EQ(qualityDivisions(), 20);
    expectColor(state.diffuse, 0.5f, 0.5f, 0.5f);
    expectColor(state.ambient, 0.0f, 0.0f, 0.0f);
    expectColor(state.specular, 1.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(state.shininess, 0.5f);
    EXPECT_FALSE(rayFileOpen());
    // The reset restores the values in place; a reference taken before it stays good.
    EXPECT_EQ(&state, &DrawState::instance());
}

// The values are handled as plain ints, for instance as the user data of menu items. Modes start
// at 1 and qualities at 0, so 0 is High as a quality but no mode at all.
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
    // -1 and 4 lie just outside the range 0 to 3. A stray value is stored as given, and only the
    // divisions fall back to 20, the number for Medium.
    const struct { int quality; int divisions; } cases[] = {
        {High, 32}, {Medium, 20}, {Low, 12}, {Poor, 8}, {-1, 20}, {4, 20}, {1000, 20}};
    for (const auto& c : cases) {
        setQuality(c.quality);
        EXPECT_EQ(DrawState::instance().quality, c.quality);
        EXPECT_EQ(qualityDivisions(), c.divisions) << "quality " << c.quality;
    }
}

TEST_F(DrawStateGl, NormalModeSendsEveryColourAsFrontAndBackMaterial) {
    // Nine different numbers, so that a swapped channel or a swapped colour cannot pass.
    setAmbientColor(0.1f, 0.2f, 0.3f);
    setDiffuseColor(0.4f, 0.5f, 0.6f);
    setSpecularColor(0.7f, 0.8f, 0.9f);
    for (GLenum face : {GL_FRONT, GL_BACK}) {
        expectColor(material(face, GL_AMBIENT).data(), 0.1f, 0.2f, 0.3f);
        expectColor(material(face, GL_DIFFUSE).data(), 0.4f, 0.5f, 0.6f);
        expectColor(material(face, GL_SPECULAR).data(), 0.7f, 0.8f, 0.9f);
    }
    expectColor(DrawState::instance().ambient, 0.1f, 0.2f, 0.3f);
    expectColor(DrawState::instance().diffuse, 0.4f, 0.5f, 0.6f);
    expectColor(DrawState::instance().specular, 0.7f, 0.8f, 0.9f);
}

TEST_F(DrawStateGl, ShininessInNormalModeSetsTheFrontFaceOnly) {
    float backBefore = -1;
    // The back value is read first rather than assumed, as the test claims only that the setter
    // leaves it alone.
    glGetMaterialfv(GL_BACK, GL_SHININESS, &backBefore);
    setShininess(42.0f);
    float front = -1, back = -1;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &front);
    glGetMaterialfv(GL_BACK, GL_SHININESS, &back);
    EXPECT_FLOAT_EQ(front, 42.0f);
    EXPECT_FLOAT_EQ(back, backBefore);
    EXPECT_FLOAT_EQ(DrawState::instance().shininess, 42.0f);
}

TEST_F(DrawStateGl, DiffuseInWireframeStoresAndSetsTheCurrentColourButNoMaterial) {
    setDiffuseColor(0.2f, 0.2f, 0.2f);  // the material last sent in Normal
    // Blue first, so that the red found later must come from the setter. Had the setter also sent
    // a material, the last check would read red instead of the 0.2 grey.
    glColor3f(0, 0, 1);
    setDrawMode(Wireframe);
    setDiffuseColor(1, 0, 0);
    expectColor(DrawState::instance().diffuse, 1, 0, 0);
    expectColor(currentColor().data(), 1, 0, 0);
    expectColor(material(GL_FRONT, GL_DIFFUSE).data(), 0.2f, 0.2f, 0.2f);
}

TEST_F(DrawStateGl, OtherSettersInFlatShadedStoreButMakeNoGlCall) {
    // Sent while the mode is still Normal, these values reach GL and serve as the mark: after the
    // switch the stored values move on to the new ones, while GL must still hold these.
    setAmbientColor(0.3f, 0.3f, 0.3f);
    setSpecularColor(0.4f, 0.4f, 0.4f);
    setShininess(7.0f);
    glColor3f(0, 1, 0);
    setDrawMode(FlatShaded);
    setAmbientColor(0.9f, 0.8f, 0.7f);
    setSpecularColor(0.1f, 0.1f, 0.1f);
    setShininess(99.0f);
    expectColor(DrawState::instance().ambient, 0.9f, 0.8f, 0.7f);
    expectColor(DrawState::instance().specular, 0.1f, 0.1f, 0.1f);
    EXPECT_FLOAT_EQ(DrawState::instance().shininess, 99.0f);
    expectColor(material(GL_FRONT, GL_AMBIENT).data(), 0.3f, 0.3f, 0.3f);
    expectColor(material(GL_FRONT, GL_SPECULAR).data(), 0.4f, 0.4f, 0.4f);
    float shininess = -1;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_FLOAT_EQ(shininess, 7.0f);
    // Still green: unlike the diffuse setter in Wireframe, these setters do not touch the current
    // colour.
    expectColor(currentColor().data(), 0, 1, 0);
}

TEST_F(DrawStateGl, ApplyDrawModeSetsPolygonModeAndShadeModelPerMode) {
    const struct { int mode; GLint polygon; GLint shade; } cases[] = {
        {Normal, GL_FILL, GL_SMOOTH}, {Wireframe, GL_LINE, GL_FLAT}, {FlatShaded, GL_FILL, GL_FLAT}};
    for (const auto& c : cases) {
        // Starts from values that are wrong for the row: no mode uses GL_POINT, and the shade
        // model is the opposite of the expected one. For Wireframe, which expects GL_FLAT, it
        // starts as GL_SMOOTH, so a call that did nothing would fail.
        glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
        glShadeModel(c.shade == GL_FLAT ? GL_SMOOTH : GL_FLAT);
        setDrawMode(c.mode);
        applyDrawMode();
        // GL_POLYGON_MODE returns two values, front and back, so the array needs both places.
        GLint polygon[2] = {0, 0}, shade = 0;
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
    // 0 lies below Normal, the lowest mode. Were it treated as Normal, GL would end with GL_FILL
    // and GL_SMOOTH; a stray mode has no fallback, unlike a stray quality.
    setDrawMode(0);
    applyDrawMode();
    GLint polygon[2] = {0, 0}, shade = 0;
    glGetIntegerv(GL_POLYGON_MODE, polygon);
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(polygon[0], GL_POINT);
    EXPECT_EQ(shade, GL_FLAT);
}

// Setting the mode only stores it. The polygon mode and shade model follow when applyDrawMode() is
// called, so code that changes the mode needs that call before the change shows in them.
TEST_F(DrawStateGl, SetDrawModeAloneMakesNoGlCall) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
    setDrawMode(Wireframe);
    GLint polygon[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, polygon);
    EXPECT_EQ(polygon[0], GL_POINT);
    EXPECT_EQ(DrawState::instance().drawMode, Wireframe);
}

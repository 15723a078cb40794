// Primitives as the OpenGL drawer draws them: what they leave in GL
// (matrices, polygon mode, shade model, normals), what they draw (pixels,
// polygons counted through GL's feedback mode) and how the drawer's quality
// sets their tessellation. Each is drawn through a scene builder whose base
// is the modelview matrix the test set, as a view draws its scene.
#include "draw/DrawState.h"
#include "draw/GlSceneSink.h"
#include "draw/SceneBuilder.h"
#include "support/GlTestWindow.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <functional>
#include <vector>

namespace {

class PrimitivesTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.showAndMakeCurrent();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-2, 2, -2, 2, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 1, 1);
    }

    // `draw` onto a builder whose pieces go to the drawer, placed by the
    // modelview matrix as it is now.
    void draw(const std::function<void(SceneBuilder&)>& draw) {
        GLdouble modelview[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        SceneBuilder builder(sinks, Matrix4::fromColumnMajor(modelview));
        draw(builder);
    }
    std::function<void()> drawing(const std::function<void(SceneBuilder&)>& shape) {
        return [this, shape] { draw(shape); };
    }

    GlTestWindow window{64, 64};
    GlSceneSink drawer;
    SceneSinks sinks{&drawer};
};

struct NamedPrimitive {
    const char* name;
    std::function<void(SceneBuilder&)> draw;
};

const std::vector<NamedPrimitive> everyPrimitive = {
    {"sphere", [](SceneBuilder& f) { f.drawSphere(1); }},
    {"box", [](SceneBuilder& f) { f.drawBox(1, 2, 3); }},
    {"cylinder", [](SceneBuilder& f) { f.drawCylinder(2, 1, 0.5); }},
    {"cone", [](SceneBuilder& f) { f.drawCylinder(1, 0.5, 0); }},
    {"triangle", [](SceneBuilder& f) { f.drawTriangle(0, 0, 0, 1, 0, 0, 0, 1, 0); }},
};

// Polygons GL would rasterise for `draw`, counted in feedback mode.
int polygonCount(const std::function<void()>& draw) {
    // Room for about a million values. If that were too few, glRenderMode would return a negative
    // number, which the check below reports.
    std::vector<GLfloat> buffer(1 << 20);
    // The buffer must be set before feedback mode is entered. GL_3D stores just x, y and z for
    // each vertex, which fixes the strides used in the loop.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns how many values were written, not how many primitives.
    const GLint values = glRenderMode(GL_RENDER);
    EXPECT_GE(values, 0) << "feedback buffer overflow";
    int polygons = 0;
    for (GLint i = 0; i < values;) {
        const GLfloat token = buffer[i++];
        if (token == GL_POLYGON_TOKEN) {
            const int vertices = static_cast<int>(buffer[i++]);
            // A triangle thus takes 11 values: the token, the count 3 and nine coordinates. A
            // wrong stride would make the loop read coordinates as tokens.
            i += 3 * vertices;
            ++polygons;
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            // Two vertices of three values each.
            i += 6;
            ++polygons;  // a polygon drawn as outlines shows as its edges
        } else if (token == GL_POINT_TOKEN) {
            i += 3;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 1;
        } else {
            i += 3;  // bitmap, draw-pixel and copy-pixel tokens carry one vertex
        }
    }
    return polygons;
}

int litPixels(const std::vector<unsigned char>& pixels) {
    int lit = 0;
    // Three bytes a pixel; the sum is compared with zero before it is added, so a pixel with any
    // channel above zero counts once.
    for (size_t i = 0; i < pixels.size(); i += 3) lit += pixels[i] + pixels[i + 1] + pixels[i + 2] > 0;
    return lit;
}

}  // namespace

// The drawer loads each piece's placement (here: the modelview matrix the
// test set, times the piece's own frame, the identity) and pushes nothing.
TEST_F(PrimitivesTest, EachIsDrawnAtItsPlacementAndLeavesTheStackDepthAsFound) {
    for (GLenum mode : {GL_MODELVIEW, GL_PROJECTION}) {
        for (const NamedPrimitive& primitive : everyPrimitive) {
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glTranslated(0.25, -0.5, 1);
            glRotated(30, 1, 1, 0);
            GLdouble before[16], after[16];
            GLint depthBefore = 0, depthAfter = 0, projectionDepthBefore = 0, projectionDepthAfter = 0;
            glGetDoublev(GL_MODELVIEW_MATRIX, before);
            glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
            glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projectionDepthBefore);
            glMatrixMode(mode);
            draw(primitive.draw);
            glGetDoublev(GL_MODELVIEW_MATRIX, after);
            glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
            glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projectionDepthAfter);
            EXPECT_EQ(depthAfter, depthBefore) << primitive.name;
            EXPECT_EQ(projectionDepthAfter, projectionDepthBefore) << primitive.name;
            for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], before[i]) << primitive.name << " element " << i;
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << primitive.name;
        }
    }
}

TEST_F(PrimitivesTest, EachAppliesTheDrawingModeFirst) {
    const struct { int mode; GLint polygon; GLint shade; } modes[] = {
        {Normal, GL_FILL, GL_SMOOTH}, {Wireframe, GL_LINE, GL_FLAT}, {FlatShaded, GL_FILL, GL_FLAT}};
    for (const auto& m : modes) {
        for (const NamedPrimitive& primitive : everyPrimitive) {
            glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
            glShadeModel(m.shade == GL_FLAT ? GL_SMOOTH : GL_FLAT);
            drawer.state.drawMode = m.mode;
            draw(primitive.draw);
            GLint polygon[2], shade;
            glGetIntegerv(GL_POLYGON_MODE, polygon);
            glGetIntegerv(GL_SHADE_MODEL, &shade);
            EXPECT_EQ(polygon[0], m.polygon) << primitive.name << " mode " << m.mode;
            EXPECT_EQ(shade, m.shade) << primitive.name << " mode " << m.mode;
        }
    }
}

TEST_F(PrimitivesTest, TriangleNormalIsTheUnnormalisedCrossProduct) {
    draw([](SceneBuilder& f) { f.drawTriangle(0, 0, 0, 1, 0, 0, 0, 1, 0); });
    GLfloat normal[3];
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    EXPECT_FLOAT_EQ(normal[0], 0);
    EXPECT_FLOAT_EQ(normal[1], 0);
    EXPECT_FLOAT_EQ(normal[2], 1);

    // Twice the area, pointing where the points turn counter-clockwise.
    draw([](SceneBuilder& f) { f.drawTriangle(0, 0, 0, 0, 2, 0, 2, 0, 0); });
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    EXPECT_FLOAT_EQ(normal[2], -4);

    draw([](SceneBuilder& f) { f.drawTriangle(1, 1, 1, 2, 2, 2, 3, 3, 3); });  // collinear: zero normal, still drawn
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    EXPECT_FLOAT_EQ(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2], 0);
}

TEST_F(PrimitivesTest, BoxHasSixQuadsEndingWithTheFacePointingAlongX) {
    const auto box = [](SceneBuilder& f) { f.drawBox(1, 2, 3); };
    const int polygons = polygonCount(drawing(box));
    EXPECT_TRUE(polygons == 6 || polygons == 12) << polygons << " polygons (quads may come back split in two)";
    draw(box);
    GLfloat normal[3];
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    EXPECT_FLOAT_EQ(normal[0], 1);
    EXPECT_FLOAT_EQ(normal[1], 0);
    EXPECT_FLOAT_EQ(normal[2], 0);
}

TEST_F(PrimitivesTest, BoxCoversItsCornerToCornerExtentOnly) {
    // x from 0 to 1 and y from 0 to 2 of a [-2, 2] view: the upper right quarter,
    // half its width. Each pixel is 1/16 of a unit.
    draw([](SceneBuilder& f) { f.drawBox(1, 2, 3); });
    const std::vector<unsigned char> pixels = window.readBackBuffer();
    auto lit = [&](int x, int y) { return pixels[(y * 64 + x) * 3] > 0; };
    EXPECT_TRUE(lit(40, 40));   // (0.53, 0.53)
    EXPECT_TRUE(lit(47, 62));   // (0.97, 1.9)
    EXPECT_FALSE(lit(49, 40));  // x = 1.09
    EXPECT_FALSE(lit(30, 40));  // x < 0
    EXPECT_FALSE(lit(40, 30));  // y < 0
}

TEST_F(PrimitivesTest, CylinderCapsAreDrawnOnlyForPositiveRadii) {
    drawer.state.quality = Poor;
    const int sideOnly = polygonCount(drawing([](SceneBuilder& f) { f.drawCylinder(2, 0, 0); }));
    const int cone = polygonCount(drawing([](SceneBuilder& f) { f.drawCylinder(1, 0.5, 0); }));
    const int inverted = polygonCount(drawing([](SceneBuilder& f) { f.drawCylinder(1, 0, 0.5); }));
    const int both = polygonCount(drawing([](SceneBuilder& f) { f.drawCylinder(1, 0.5, 0.5); }));
    const int negative = polygonCount(drawing([](SceneBuilder& f) { f.drawCylinder(1, -0.5, -0.5); }));
    EXPECT_GT(sideOnly, 0);
    EXPECT_GT(cone, sideOnly);
    EXPECT_EQ(inverted, cone);
    EXPECT_EQ(both - cone, cone - sideOnly);
    EXPECT_LE(negative, sideOnly);  // a side of negative radius; never a cap
}

TEST_F(PrimitivesTest, QualitySetsSlicesAndStacksOfTheSphere) {
    const auto sphere = drawing([](SceneBuilder& f) { f.drawSphere(1); });
    std::vector<int> counts;
    for (int quality : {High, Medium, Low, Poor}) {
        drawer.state.quality = quality;
        counts.push_back(polygonCount(sphere));
    }
    // Polygons grow with slices x stacks: 32^2, 20^2, 12^2, 8^2.
    EXPECT_EQ(counts[0] * 64, counts[3] * 1024);
    EXPECT_EQ(counts[1] * 64, counts[3] * 400);
    EXPECT_EQ(counts[2] * 64, counts[3] * 144);

    drawer.state.quality = 99;  // not a quality: still a defined tessellation
    EXPECT_EQ(polygonCount(sphere), counts[1]);
}

TEST_F(PrimitivesTest, SphereFillsItsDiscOnScreen) {
    draw([](SceneBuilder& f) { f.drawSphere(1); });
    const std::vector<unsigned char> pixels = window.readBackBuffer();
    EXPECT_GT(pixels[(32 * 64 + 32) * 3], 0);   // centre
    EXPECT_EQ(pixels[(2 * 64 + 2) * 3], 0);     // corner, outside the disc
    const int lit = litPixels(pixels);
    // A disc of radius 16 pixels: about 804 of them.
    EXPECT_NEAR(lit, 804, 804 * 0.05);
}

TEST_F(PrimitivesTest, WireframeDrawsOutlinesOnly) {
    drawer.state.drawMode = Wireframe;
    draw([](SceneBuilder& f) { f.drawSphere(1); });
    const std::vector<unsigned char> pixels = window.readBackBuffer();
    const int lit = litPixels(pixels);
    EXPECT_GT(lit, 50);
    EXPECT_LT(lit, 700);  // far fewer than the filled disc
}

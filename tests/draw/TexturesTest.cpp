// Textures: when a view's drawer reads the images, what stays alive, the
// texture settings, rows without skew, the untextured fallback and its one
// message, and the pixels a textured primitive puts on screen.
#include "draw/DrawState.h"
#include "draw/GlSceneSink.h"
#include "draw/RayFile.h"
#include "draw/SceneBuilder.h"
#include "draw/Textures.h"
#include "image/Bmp.h"
#include "support/GlTestWindow.h"
#include "support/TempDir.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <string>
#include <vector>

namespace {

// A solid-colour image of the given size.
std::vector<unsigned char> solid(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    std::vector<unsigned char> pixels;
    // Three bytes a pixel with no row padding, so 4 x 4 gives 48 bytes.
    for (int i = 0; i < w * h; ++i) pixels.insert(pixels.end(), {r, g, b});
    return pixels;
}

// Each test gets its own window, drawer, sink list and temporary directory. The draw helpers send
// one piece through the sink list to the drawer, and the tests then judge the result from three
// sides: the drawer's texture counters, OpenGL's own state and the pixel at the window's centre.
class TexturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.showAndMakeCurrent();
        // A fatal failure in SetUp skips the test's body, but TearDown still runs.
        ASSERT_EQ(getcwd(previous, sizeof previous), previous);
        // The drawer looks for its images by bare file name, so the working directory decides
        // which files it finds. Here it becomes the directory that writeImage fills.
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        drawer.state.quality = Poor;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Four units across 64 pixels make 16 pixels a unit: a sphere of radius 1 at the origin
        // reaches about 16 pixels from the centre and covers the pixel the tests sample.
        glOrtho(-2, 2, -2, 2, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Without lighting, shading cannot darken the sampled colours, so the thresholds of 30 and
        // 200 can separate them.
        glDisable(GL_LIGHTING);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 1, 1);
    }
    void TearDown() override {
        // Done here and not left to the members' destructors, while the window is still in place.
        drawer.textures.reset();
        // The working directory belongs to the whole process; left changed, it would carry over
        // into later tests, whose images and temporary directories are their own.
        ASSERT_EQ(chdir(previous), 0);
    }
    // The primitives, each one piece handed to the drawer at the identity.
    void draw(const std::function<void(SceneBuilder&)>& shape) {
        // The builder is made anew at each call from the sinks as they stand then, so a test that
        // exchanges a sink affects the next piece drawn.
        SceneBuilder builder(sinks, Matrix4());
        shape(builder);
    }
    void drawFishSphere(double r) { draw([r](SceneBuilder& f) { f.drawFishSphere(r); }); }
    void drawBearSphere(double r) { draw([r](SceneBuilder& f) { f.drawBearSphere(r); }); }
    void drawSphere(double r) { draw([r](SceneBuilder& f) { f.drawSphere(r); }); }
    void drawFishCylinder(double h, double r1, double r2) {
        draw([=](SceneBuilder& f) { f.drawFishCylinder(h, r1, r2); });
    }
    void drawBearCylinder(double h, double r1, double r2) {
        draw([=](SceneBuilder& f) { f.drawBearCylinder(h, r1, r2); });
    }
    TextureStats textureStats() const { return drawer.textures.stats(); }
    void writeImage(const char* name, int w, int h, const std::vector<unsigned char>& pixels) {
        // A failed assertion returns from this helper alone; the failure is recorded, but the
        // calling test goes on.
        ASSERT_TRUE(writeBMP(dir.file(name).c_str(), w, h, pixels.data()));
    }
    void writeBothImages() {
        // Blue for the fish and red for the bear let one pixel tell the cases apart: high blue
        // alone is the fish, high red alone the bear, both high an untextured white piece.
        writeImage("fish.bmp", 4, 4, solid(4, 4, 0, 0, 255));
        writeImage("bear.bmp", 4, 4, solid(4, 4, 255, 0, 0));
    }
    GLint boundTexture() {
        // Starts at -1 so that a query that writes nothing cannot pass for 0, which means that no
        // texture is bound.
        GLint name = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        return name;
    }
    // Row 32, column 32 of a 64-pixel row at three bytes a pixel: red is byte 6240, green 6241 and
    // blue 6242.
    unsigned char centreRed() { return window.readBackBuffer()[(32 * 64 + 32) * 3]; }
    unsigned char centreBlue() { return window.readBackBuffer()[(32 * 64 + 32) * 3 + 2]; }

    GlTestWindow window{64, 64};
    GlSceneSink drawer;
    // Holds the drawer's address, so it is declared after the drawer and destroyed before it.
    SceneSinks sinks{&drawer};
    TempDir dir;
    char previous[4096];
};

}  // namespace

TEST_F(TexturesTest, NothingIsReadUntilTheFirstTexturedPrimitive) {
    writeBothImages();
    const TextureStats stats = textureStats();
    EXPECT_FALSE(stats.fishTextureBound);
    EXPECT_FALSE(stats.bearTextureBound);
    EXPECT_EQ(stats.fishReads + stats.bearReads, 0);
}

TEST_F(TexturesTest, EachSwitchBetweenImagesReadsTheOtherFileAgain) {
    writeBothImages();
    drawFishSphere(1);
    // Repeats of the bound image cost no read: the run fish, fish, fish, bear, fish ends with two
    // fish reads and one bear read.
    drawFishSphere(1);
    drawFishSphere(1);
    EXPECT_EQ(textureStats().fishReads, 1);
    EXPECT_EQ(textureStats().bearReads, 0);
    drawBearCylinder(1, 0.2, 0.1);
    EXPECT_EQ(textureStats().bearReads, 1);
    EXPECT_TRUE(textureStats().bearTextureBound);
    EXPECT_FALSE(textureStats().fishTextureBound);
    drawFishSphere(1);
    EXPECT_EQ(textureStats().fishReads, 2);
    EXPECT_EQ(textureStats().bearReads, 1);
    EXPECT_TRUE(textureStats().fishTextureBound);
    EXPECT_FALSE(textureStats().bearTextureBound);
}

TEST_F(TexturesTest, AtMostOneTextureObjectAndPixelBufferPerImageStayAlive) {
    writeBothImages();
    std::vector<GLuint> fishNames, bearNames;
    for (int i = 0; i < 5; ++i) {
        drawFishSphere(1);
        fishNames.push_back(textureStats().fishTexture);
        drawBearSphere(1);
        bearNames.push_back(textureStats().bearTexture);
    }
    const TextureStats stats = textureStats();
    EXPECT_TRUE(glIsTexture(stats.fishTexture));
    EXPECT_TRUE(glIsTexture(stats.bearTexture));
    EXPECT_TRUE(stats.fishPixelsAlive);
    EXPECT_TRUE(stats.bearPixelsAlive);
    // Ten names were recorded, five for each image. The last of each is known to be alive from the
    // checks above, so a sum of 2 means that the eight earlier entries are dead.
    int alive = 0;
    for (GLuint name : fishNames) alive += glIsTexture(name) == GL_TRUE;
    for (GLuint name : bearNames) alive += glIsTexture(name) == GL_TRUE;
    EXPECT_EQ(alive, 2);
}

TEST_F(TexturesTest, TheLoadedTextureHasTheSettingsAndStaysBoundWithTexturingOff) {
    writeBothImages();
    drawBearSphere(1);
    EXPECT_EQ(boundTexture(), static_cast<GLint>(textureStats().bearTexture));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint value = 0;
    // Parameter queries address the bound texture object and work with GL_TEXTURE_2D disabled, so
    // this relies on the drawer leaving the bear's texture bound.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR_MIPMAP_NEAREST);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(value, GL_REPEAT);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
    EXPECT_EQ(value, GL_REPEAT);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
    EXPECT_EQ(value, GL_MODULATE);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 4);  // restored after the load
    EXPECT_EQ(textureStats().textureWidth, 4);
    EXPECT_EQ(textureStats().textureHeight, 4);
}

TEST_F(TexturesTest, RowsWhoseLengthIsNoMultipleOfFourLoadWithoutSkew) {
    // 2 x 2 and 1 x 4: rows of 6 and 3 bytes, sides that need no rescaling.
    const struct { int w, h; } sizes[] = {{2, 2}, {1, 4}};
    for (const auto& size : sizes) {
        std::vector<unsigned char> pixels;
        // Both sizes have four pixels, each with its own colour, so shifted bytes would show: i =
        // 0 gives (10, 200, 0) and i = 3 gives (130, 110, 9), all within a byte.
        for (int i = 0; i < size.w * size.h; ++i)
            pixels.insert(pixels.end(), {static_cast<unsigned char>(40 * i + 10),
                                         static_cast<unsigned char>(200 - 30 * i),
                                         static_cast<unsigned char>(i * i)});
        writeImage("fish.bmp", size.w, size.h, pixels);
        drawer.textures.reset();  // so that the next bind loads the new file
        ASSERT_TRUE(drawer.textures.bind(PieceTexture::Fish));
        std::vector<unsigned char> level0(pixels.size(), 0);
        // With the default alignment of 4, the 2 x 2 image's second row would start at byte 8 and
        // end at 14, past the 12 bytes of level0.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, level0.data());
        EXPECT_EQ(level0, pixels) << size.w << " x " << size.h;
    }
}

TEST_F(TexturesTest, TheTextureModulatesTheColourOfTheTexturedPieceOnly) {
    writeBothImages();
    drawBearSphere(1);  // red image on white: red
    EXPECT_GT(centreRed(), 200);
    EXPECT_LT(centreBlue(), 30);
    glClear(GL_COLOR_BUFFER_BIT);
    // The bear's texture is still bound at this point, so white shows that texturing was switched
    // off after the bear's piece.
    drawSphere(1);  // untextured, right after: white
    EXPECT_GT(centreRed(), 200);
    EXPECT_GT(centreBlue(), 200);
    glClear(GL_COLOR_BUFFER_BIT);
    drawFishCylinder(1, 1, 1);  // seen end-on: the blue top cap
    EXPECT_LT(centreRed(), 30);
    EXPECT_GT(centreBlue(), 200);
}

TEST_F(TexturesTest, AMissingImageDrawsUntexturedAndIsReportedOnce) {
    writeImage("bear.bmp", 4, 4, solid(4, 4, 255, 0, 0));
    ::testing::internal::CaptureStderr();
    for (int frame = 0; frame < 3; ++frame) {
        // Puts the bear's texture in place first, so that a failed fish load which left it bound
        // would show as red.
        drawBearSphere(1);
        glClear(GL_COLOR_BUFFER_BIT);
        drawFishSphere(1);  // fish.bmp is missing
        EXPECT_EQ(boundTexture(), 0);
        EXPECT_GT(centreBlue(), 200) << "drawn untextured (white)";
        EXPECT_GT(centreRed(), 200) << "not with the bear's red texture";
    }
    const std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(messages,
              "Texture: couldn't read fish.bmp (missing or not a 24-bit BMP), drawing it untextured\n");
    // Failed attempts count as reads: the file is tried again in each of the three frames, though
    // the message appears once.
    EXPECT_EQ(textureStats().fishReads, 3);
    EXPECT_FALSE(textureStats().fishPixelsAlive);
    EXPECT_EQ(textureStats().fishTexture, 0u);
}

TEST_F(TexturesTest, AnImageThatComesBackIsUsedAtTheNextSwitch) {
    writeImage("bear.bmp", 4, 4, solid(4, 4, 255, 0, 0));
    ::testing::internal::CaptureStderr();
    // Fails, as there is no fish.bmp yet; its message is captured and discarded.
    drawFishSphere(1);
    writeImage("fish.bmp", 4, 4, solid(4, 4, 0, 0, 255));
    // Switching to the bear makes the next fish piece a fresh switch, which is when the file is
    // read again.
    drawBearSphere(1);
    glClear(GL_COLOR_BUFFER_BIT);
    drawFishSphere(1);
    ::testing::internal::GetCapturedStderr();
    EXPECT_NE(textureStats().fishTexture, 0u);
    EXPECT_LT(centreRed(), 30);
    EXPECT_GT(centreBlue(), 200);
}

TEST_F(TexturesTest, AChangedFileShowsAtTheNextSwitch) {
    writeBothImages();
    drawFishSphere(1);
    drawBearSphere(1);
    // Green differs from both the old blue fish and the red bear, so neither stale texture could
    // pass the checks below.
    writeImage("fish.bmp", 4, 4, solid(4, 4, 0, 255, 0));
    glClear(GL_COLOR_BUFFER_BIT);
    drawFishSphere(1);
    const std::vector<unsigned char> pixels = window.readBackBuffer();
    EXPECT_GT(pixels[(32 * 64 + 32) * 3 + 1], 200);
    EXPECT_LT(pixels[(32 * 64 + 32) * 3 + 2], 30);
}

// The ray file's writer stands where the drawer stood: the pieces of an
// export reach no OpenGL, so no image is read and nothing is drawn.
TEST_F(TexturesTest, DuringARayExportNoImageIsReadAndNothingIsDrawn) {
    writeBothImages();
    // Leaves the fish bound, so a bear piece that reached the drawer would show up as a changed
    // binding and a bear read.
    drawFishSphere(1);
    RayFileWriter writer;
    ASSERT_TRUE(writer.open(dir.file("scene.ray").c_str()));
    glClear(GL_COLOR_BUFFER_BIT);
    {
        // The exchange covers this block alone, and the cylinder goes to the writer. The file is
        // committed after the block and read back after that.
        SceneSinkSwap swap(sinks, drawer, writer);
        drawBearCylinder(1, 0.2, 0.1);
    }
    EXPECT_TRUE(writer.commit());
    EXPECT_EQ(textureStats().bearReads, 0);
    EXPECT_TRUE(textureStats().fishTextureBound);
    // Drawn on screen, the cylinder would cover the centre even at its narrow end, 0.1 units or
    // 1.6 pixels in radius, so zero red means nothing was drawn.
    EXPECT_EQ(centreRed(), 0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_NE(readFileText(dir.file("scene.ray")).find("cone { height=1.000000; bottom_radius=0.200000; top_radius=0.100000;"),
              std::string::npos);
}

TEST_F(TexturesTest, ADirectoryNamedLikeTheImageIsTreatedAsMissing) {
    // Unlike an absent file, a directory can be opened for reading on Linux and fails at the first
    // read, so success in opening is no proof of an image.
    ASSERT_EQ(mkdir(dir.file("fish.bmp").c_str(), 0755), 0);
    ::testing::internal::CaptureStderr();
    drawFishSphere(1);
    const std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("couldn't read fish.bmp"), std::string::npos);
    EXPECT_EQ(textureStats().fishTexture, 0u);
}

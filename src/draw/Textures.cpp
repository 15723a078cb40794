// Textures from "fish.bmp" and "bear.bmp" and the four textured primitives.
// The flags record which image is bound: each switch from one image to the
// other reads that image's file again, so a change on disk shows at the next
// redraw.
#include "draw/Textures.h"

#include "draw/DrawState.h"
#include "draw/SceneSink.h"
#include "image/Bmp.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cstdio>
#include <sys/stat.h>  // for: stat()

namespace {

// One image's texture: its file, the texture object and pixels of its last
// load, and whether the last read failed (reported once per failure streak).
struct TextureImage {
    const char* fileName;
    GLuint texture = 0;
    unsigned char* pixels = nullptr;
    bool missing = false;
    long reads = 0;

    explicit TextureImage(const char* name) : fileName(name) {}

    void release() {
        if (texture) glDeleteTextures(1, &texture);
        texture = 0;
        delete[] pixels;
        pixels = nullptr;
    }
};

std::vector<std::string> textureFolders;

bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

unsigned char* readImage(const char* fileName, int& width, int& height) {
    return readTextureImage(fileName, width, height);
}

TextureImage fishImage("fish.bmp");
TextureImage bearImage("bear.bmp");
bool fishTextureBound = false;
bool bearTextureBound = false;
int textureWidth = 0;
int textureHeight = 0;

void loadTexture(TextureImage& image) {
    image.release();
    ++image.reads;
    image.pixels = readImage(image.fileName, textureWidth, textureHeight);
    if (!image.pixels) {
        // Unbind the other image's texture so these pieces are not drawn with it.
        glBindTexture(GL_TEXTURE_2D, 0);
        if (!image.missing)
            std::fprintf(stderr, "Texture: couldn't read %s (missing or not a 24-bit BMP), drawing it untextured\n",
                         image.fileName);
        image.missing = true;
        return;
    }
    image.missing = false;
    glGenTextures(1, &image.texture);
    glBindTexture(GL_TEXTURE_2D, image.texture);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // The buffer's rows are packed without padding.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, textureWidth, textureHeight, GL_RGB, GL_UNSIGNED_BYTE,
                      image.pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

// The common frame of the textured primitives: the image is made current
// (loading it on a switch) and texturing is on around the piece, whichever
// sinks it goes to.
void drawTextured(TextureImage& image, bool& bound, bool& otherBound, PieceShape shape,
                  const double* size, int count) {
    applyDrawMode();
    const bool reload = !bound;
    if (reload) {
        bound = true;
        otherBound = false;
        loadTexture(image);
    }
    const bool textured = image.texture != 0;
    if (textured) glEnable(GL_TEXTURE_2D);
    emitPiece(ScenePiece(shape, size, count, image.fileName, textured, reload));
    glDisable(GL_TEXTURE_2D);
}

void drawTexturedCylinder(TextureImage& image, bool& bound, bool& otherBound, double h, double r1, double r2) {
    const double size[3] = {h, r1, r2};
    drawTextured(image, bound, otherBound, PieceShape::Cylinder, size, 3);
}

}  // namespace

void setTextureFolders(const std::vector<std::string>& folders) { textureFolders = folders; }

unsigned char* readTextureImage(const char* fileName, int& width, int& height) {
    if (exists(fileName)) return readBMP(fileName, width, height);
    for (const std::string& folder : textureFolders) {
        const std::string path = folder + "/" + fileName;
        if (exists(path)) return readBMP(path.c_str(), width, height);
    }
    return nullptr;
}

void loadFishTexture() {
    fishTextureBound = true;
    bearTextureBound = false;
    loadTexture(fishImage);
}

void loadBearTexture() {
    bearTextureBound = true;
    fishTextureBound = false;
    loadTexture(bearImage);
}

void drawFishSphere(double r) {
    drawTextured(fishImage, fishTextureBound, bearTextureBound, PieceShape::Sphere, &r, 1);
}

void drawBearSphere(double r) {
    drawTextured(bearImage, bearTextureBound, fishTextureBound, PieceShape::Sphere, &r, 1);
}

void drawFishCylinder(double h, double r1, double r2) {
    drawTexturedCylinder(fishImage, fishTextureBound, bearTextureBound, h, r1, r2);
}

void drawBearCylinder(double h, double r1, double r2) {
    drawTexturedCylinder(bearImage, bearTextureBound, fishTextureBound, h, r1, r2);
}

TextureStats textureStats() {
    TextureStats stats;
    stats.fishTextureBound = fishTextureBound;
    stats.bearTextureBound = bearTextureBound;
    stats.fishTexture = fishImage.texture;
    stats.bearTexture = bearImage.texture;
    stats.fishPixelsAlive = fishImage.pixels != nullptr;
    stats.bearPixelsAlive = bearImage.pixels != nullptr;
    stats.textureWidth = textureWidth;
    stats.textureHeight = textureHeight;
    stats.fishReads = fishImage.reads;
    stats.bearReads = bearImage.reads;
    return stats;
}

void resetTextures() {
    fishImage.release();
    bearImage.release();
    forgetTextures();
}

void forgetTextures() {
    fishImage.texture = bearImage.texture = 0;
    fishImage.release();
    bearImage.release();
    fishImage.reads = bearImage.reads = 0;
    fishImage.missing = bearImage.missing = false;
    fishTextureBound = bearTextureBound = false;
    textureWidth = textureHeight = 0;
}

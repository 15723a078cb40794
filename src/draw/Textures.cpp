// Texture images and the OpenGL textures of a drawer. The bound image is
// remembered: each switch from one image to the other reads that image's
// file again, so a change on disk shows at the next redraw.
#include "draw/Textures.h"

#include "image/Bmp.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cstdio>
#include <sys/stat.h>  // for: stat()

namespace {

// Finds the texture images on disk and delivers them as plain pixel data or as OpenGL textures.
// Both ways read through readTextureImage(), which searches this process-wide folder list. In
// TextureCache, bind() is the entry for drawing: it calls load() only when the wanted image is not
// the one bound last, and load() replaces that image's texture and pixels while the other's stay
// alive.
std::vector<std::string> textureFolders;

bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

}  // namespace

void setTextureFolders(const std::vector<std::string>& folders) { textureFolders = folders; }

unsigned char* readTextureImage(const char* fileName, int& width, int& height) {
    // Existence alone decides: a file that is here but cannot be read ends the search, and the
    // folders are not tried.
    if (exists(fileName)) return readBMP(fileName, width, height);
    for (const std::string& folder : textureFolders) {
        const std::string path = folder + "/" + fileName;
        if (exists(path)) return readBMP(path.c_str(), width, height);
    }
    return nullptr;
}

TextureImage loadTextureImage(PieceTexture texture) {
    TextureImage image;
    const char* name = textureFileName(texture);
    if (!name) return image;
    image.fileName = name;
    int width = 0, height = 0;
    unsigned char* pixels = readTextureImage(name, width, height);
    if (pixels) {
        image.width = width;
        image.height = height;
        // Three bytes per pixel, so 64 x 32 gives 6144. The factors are widened first so that the
        // product is not computed in int.
        image.pixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
        delete[] pixels;
    }
    return image;
}

void TextureCache::Image::release(bool glAlive) {
    // Without a live context the name is only dropped, with no GL call.
    if (texture && glAlive) {
        const GLuint name = texture;
        glDeleteTextures(1, &name);
    }
    texture = 0;
    delete[] pixels;
    pixels = nullptr;
}

void TextureCache::load(Image& image) {
    // Released before the read, so after a failed one `texture` is 0 and bind() returns false.
    image.release(true);
    ++image.reads;
    image.pixels = readTextureImage(image.fileName, textureWidth, textureHeight);
    if (!image.pixels) {
        // Unbind the other image's texture so these pieces are not drawn with it.
        glBindTexture(GL_TEXTURE_2D, 0);
        // Set until a read succeeds, so repeated failures print one message.
        if (!image.missing)
            std::fprintf(stderr, "Texture: couldn't read %s (missing or not a 24-bit BMP), drawing it untextured\n",
                         image.fileName);
        image.missing = true;
        return;
    }
    image.missing = false;
    GLuint name = 0;
    glGenTextures(1, &name);
    image.texture = name;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // This filter samples mipmaps, so the texture needs the full set built below.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // The buffer's rows are packed without padding.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // With an alignment of 4, the 15 bytes of a row 5 pixels wide would be read as 16, and each
    // later row would start too late.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, textureWidth, textureHeight, GL_RGB, GL_UNSIGNED_BYTE, image.pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

bool TextureCache::bind(PieceTexture texture) {
    // Leaves `bound` as it is, so plain pieces between two fish pieces cause no reload.
    if (texture == PieceTexture::None) return false;
    Image& image = texture == PieceTexture::Fish ? fish : bear;
    if (bound != texture) {
        // Recorded even if the load fails: a missing image is not tried again until the other one
        // has been bound or the cache is cleared.
        bound = texture;
        load(image);
    }
    return image.texture != 0;
}

TextureStats TextureCache::stats() const {
    TextureStats s;
    s.fishTextureBound = bound == PieceTexture::Fish;
    s.bearTextureBound = bound == PieceTexture::Bear;
    s.fishTexture = fish.texture;
    s.bearTexture = bear.texture;
    s.fishPixelsAlive = fish.pixels != nullptr;
    s.bearPixelsAlive = bear.pixels != nullptr;
    s.textureWidth = textureWidth;
    s.textureHeight = textureHeight;
    s.fishReads = fish.reads;
    s.bearReads = bear.reads;
    return s;
}

void TextureCache::reset() {
    // The textures must be deleted first, as forget() drops their names without deleting them.
    fish.release(true);
    bear.release(true);
    forget();
}

void TextureCache::forget() {
    for (Image* image : {&fish, &bear}) {
        image->release(false);
        image->reads = 0;
        image->missing = false;
    }
    bound = PieceTexture::None;
    textureWidth = textureHeight = 0;
}

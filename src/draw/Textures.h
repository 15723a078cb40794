// Textures: the images "bear.bmp" and "fish.bmp", found in the working
// directory or, when it has no file of that name, in the program's own image
// folders; and the OpenGL textures a view's drawer makes of them. Switching
// from one image to the other reloads it from its file, so a change on disk
// shows at the next redraw; a missing or unreadable image draws untextured
// and is reported once on standard error.
#pragma once

#include "draw/SceneSink.h"  // for: PieceTexture

#include <string>
#include <vector>

// The folders searched, in order, for an image of which the working
// directory has no file (none by default; the programs set their installed
// images' folder once at start). A file in the working directory always
// wins, even a damaged one, which is reported as such.
void setTextureFolders(const std::vector<std::string>& folders);

// Reads a texture image ("bear.bmp" or "fish.bmp") where the drawer finds
// it: the working directory, else the first texture folder that has it. A
// buffer as readBMP returns it (the caller deletes it with delete[]), or null.
unsigned char* readTextureImage(const char* fileName, int& width, int& height);

// An image read whole, for files and renderers that carry the textures.
struct TextureImage {
    std::string fileName;              // "bear.bmp" or "fish.bmp"
    int width = 0, height = 0;         // pixels
    std::vector<unsigned char> pixels; // RGB, rows bottom first, packed; empty: could not be read
};
TextureImage loadTextureImage(PieceTexture texture);

// What a drawer's textures hold right now (for tests and diagnostics).
struct TextureStats {
    bool fishTextureBound;
    bool bearTextureBound;
    unsigned fishTexture;  // GL name, 0 when none is alive
    unsigned bearTexture;  // GL name, 0 when none is alive
    bool fishPixelsAlive;
    bool bearPixelsAlive;
    int textureWidth;
    int textureHeight;
    long fishReads;  // reads of "fish.bmp" since start (or the last reset)
    long bearReads;  // reads of "bear.bmp" since start (or the last reset)
};

// The two images' OpenGL textures in one context: which one is bound, and
// each one's texture object and pixels from its last load. Needs its
// context current whenever it binds or releases.
class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache() { forget(); }
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Makes the image's texture the bound one, loading it from its file when
    // the other image (or none) was bound. True when it has a texture to
    // draw with; false when the image could not be read (its pieces are then
    // drawn plain, with no texture bound).
    bool bind(PieceTexture texture);

    TextureStats stats() const;

    // Releases both textures and buffers and clears the flags and counters,
    // as at start-up; the context must be current.
    void reset();
    // The same, for when the context has gone (and its textures with it):
    // the texture names are dropped without a GL call.
    void forget();

private:
    struct Image {
        const char* fileName;
        unsigned texture = 0;
        unsigned char* pixels = nullptr;
        bool missing = false;
        long reads = 0;
        void release(bool glAlive);
    };
    void load(Image& image);

    Image fish{"fish.bmp"};
    Image bear{"bear.bmp"};
    PieceTexture bound = PieceTexture::None;
    int textureWidth = 0, textureHeight = 0;
};

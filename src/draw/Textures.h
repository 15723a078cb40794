// Textured primitives: the sphere and cylinder textured with "fish.bmp" or
// "bear.bmp" from the working directory, or, when it has no file of that
// name, from the program's own image folders. Switching from one image to
// the other reloads it from its file; a missing or unreadable image draws
// untextured and is reported once on standard error.
#pragma once

#include <string>
#include <vector>

void drawFishSphere(double r);
void drawBearSphere(double r);
void drawFishCylinder(double h, double r1, double r2);
void drawBearCylinder(double h, double r1, double r2);

// The folders searched, in order, for an image of which the working
// directory has no file (none by default; the programs set their installed
// images' folder). A file in the working directory always wins, even a
// damaged one, which is reported as such.
void setTextureFolders(const std::vector<std::string>& folders);

// Reads a texture image ("bear.bmp" or "fish.bmp") where the textured
// primitives find it: the working directory, else the first texture folder
// that has it. A buffer as readBMP returns it (the caller deletes it with
// delete[]), or null. Also for files that embed the images (glTF).
unsigned char* readTextureImage(const char* fileName, int& width, int& height);

void loadFishTexture();  // makes the fish image's texture the bound one
void loadBearTexture();  // makes the bear image's texture the bound one

// What the texture module holds right now (for tests and diagnostics).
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
TextureStats textureStats();

// Releases both textures and buffers and clears the flags and counters, as at
// start-up. Needs the GL context the textures were made in to be current.
void resetTextures();

// The same, for when that context has gone (its window was destroyed, and
// its textures with it): the texture names are dropped without a GL call.
void forgetTextures();

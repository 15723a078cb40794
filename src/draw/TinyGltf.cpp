// The one translation unit that compiles tinygltf (Debian's libtinygltf-dev,
// over nlohmann-json).
#define TINYGLTF_IMPLEMENTATION
#include "draw/TinyGltf.h"

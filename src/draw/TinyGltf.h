// tinygltf, the glTF reader and writer, as this program builds it: images
// travel as encoded bytes in buffer views, never decoded nor encoded by
// tinygltf (so it needs no image library). Include this, not tiny_gltf.h:
// the settings must be the same wherever it is included.
#pragma once

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

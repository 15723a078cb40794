// The glTF meshes and materials of the pieces: a mesh per piece shape and
// size at the chosen tessellation (draw/PieceMesh.h, the vertices the view
// draws), shared by every piece of that shape, size and material; materials
// from the diffuse colours (metallic 0, roughness 1, double-sided), a
// textured piece's image as its base colour texture, embedded as PNG. The
// images are given, never read here: an image missing from them, or empty,
// leaves its pieces untextured.
#pragma once

#include "draw/GltfBuffer.h"
#include "draw/SceneRecording.h"
#include "draw/Textures.h"  // for: TextureImage

#include <map>
#include <string>
#include <tuple>
#include <vector>

class GltfMeshes {
public:
    // `model`, `buffer` and `images` outlive this object.
    GltfMeshes(tinygltf::Model& model, GltfBuffer& buffer, int divisions, const std::vector<TextureImage>& images);

    // The mesh of a piece (made on its first use); -1 when it has nothing to
    // show (a radius of 0, a flat triangle).
    int meshFor(const RecordedPiece& piece);

private:
    struct Geometry {
        int position = -1, normal = -1, texcoord = -1, indices = -1;
        bool empty = true;
        std::vector<float> uv;  // until a textured mesh needs the accessor
    };

    int materialFor(const RecordedPiece& piece);
    int textureFor(PieceTexture texture);
    Geometry& geometryFor(const RecordedPiece& piece, const std::string& key);

    tinygltf::Model& model;
    GltfBuffer& buffer;
    int divisions;
    const std::vector<TextureImage>& images;
    std::map<std::tuple<float, float, float, int>, int> materials;
    std::map<PieceTexture, int> textures;
    std::map<std::string, Geometry> geometries;
    std::map<std::pair<std::string, int>, int> meshes;
};

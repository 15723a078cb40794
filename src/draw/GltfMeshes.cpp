// Meshes, materials and embedded textures of the glTF file.
#include "draw/GltfMeshes.h"

#include "draw/PieceMesh.h"
#include "image/Png.h"

#include <cstdio>

namespace {

// Turns recorded pieces into glTF meshes, building each distinct thing once and finding it again
// through maps. A request for a mesh first forms a text key from shape and sizes, gets the
// geometry for that key, then the material, which in turn gets the texture. Geometry is kept apart
// from material, so pieces that differ only in colour get separate meshes pointing at the same
// accessors. What cannot be shown or embedded is remembered as well, so it is not tried again.
std::vector<double> doubles(std::initializer_list<double> list) { return std::vector<double>(list); }

}  // namespace

GltfMeshes::GltfMeshes(tinygltf::Model& model_, GltfBuffer& buffer_, int divisions_,
                       const std::vector<TextureImage>& images_)
    : model(model_), buffer(buffer_), divisions(divisions_), images(images_) {}

int GltfMeshes::materialFor(const RecordedPiece& piece) {
    const int texture = textureFor(piece.texture);
    // Keyed on the texture's index rather than on the piece's texture kind: a piece whose image is
    // missing has -1 and shares the material of an untextured piece of the same colour.
    const auto key = std::make_tuple(piece.diffuse[0], piece.diffuse[1], piece.diffuse[2], texture);
    auto found = materials.find(key);
    if (found != materials.end()) return found->second;
    tinygltf::Material m;
    const char* file = textureFileName(piece.texture);
    char name[96];
    // The name is only a label, cut short if it outgrows the array; materials are told apart by
    // the key.
    std::snprintf(name, sizeof name, "diffuse %g %g %g%s%s", static_cast<double>(piece.diffuse[0]),
                  static_cast<double>(piece.diffuse[1]), static_cast<double>(piece.diffuse[2]),
                  texture >= 0 ? " " : "", texture >= 0 ? file : "");
    m.name = name;
    m.pbrMetallicRoughness.baseColorFactor = doubles({piece.diffuse[0], piece.diffuse[1], piece.diffuse[2], 1.0});
    m.pbrMetallicRoughness.metallicFactor = 0.0;
    m.pbrMetallicRoughness.roughnessFactor = 1.0;
    if (texture >= 0) m.pbrMetallicRoughness.baseColorTexture.index = texture;
    // The view draws both sides of every surface: the fins are single triangles.
    m.doubleSided = true;
    model.materials.push_back(m);
    const int index = static_cast<int>(model.materials.size()) - 1;
    materials.emplace(key, index);
    return index;
}

int GltfMeshes::textureFor(PieceTexture piece) {
    if (piece == PieceTexture::None) return -1;
    auto found = textures.find(piece);
    if (found != textures.end()) return found->second;
    const char* file = textureFileName(piece);
    const TextureImage* image = nullptr;
    // The search runs to the end, so of several usable images with the same file name the last one
    // is taken.
    for (const TextureImage& candidate : images)
        if (candidate.fileName == file && !candidate.pixels.empty()) image = &candidate;
    std::vector<unsigned char> png;
    int index = -1;
    if (image && encodePNG(image->width, image->height, image->pixels.data(), png)) {
        // One sampler serves all textures, added with the first one, which is why each texture can
        // name sampler 0.
        if (model.samplers.empty()) {
            // The view's: linear magnification, nearest mipmap, repeating.
            tinygltf::Sampler sampler;
            sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
            sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_NEAREST;
            sampler.wrapS = TINYGLTF_TEXTURE_WRAP_REPEAT;
            sampler.wrapT = TINYGLTF_TEXTURE_WRAP_REPEAT;
            model.samplers.push_back(sampler);
        }
        tinygltf::Image embedded;
        embedded.name = file;
        embedded.mimeType = "image/png";
        // The target is 0 because PNG bytes are neither vertex nor index data.
        embedded.bufferView = buffer.view(png.data(), png.size(), 0);
        model.images.push_back(embedded);
        tinygltf::Texture texture;
        texture.name = file;
        texture.sampler = 0;
        texture.source = static_cast<int>(model.images.size()) - 1;
        model.textures.push_back(texture);
        index = static_cast<int>(model.textures.size()) - 1;
    }
    // Failures are stored too, as -1, so a missing image or a failed encoding is not retried for
    // each piece.
    textures.emplace(piece, index);
    return index;
}

// `key` must tell apart all that shapes the mesh; the divisions are left out of it because they
// are fixed for this object. The returned reference stays valid as more geometries are added,
// since std::map does not move its elements, and meshFor() writes through it.
GltfMeshes::Geometry& GltfMeshes::geometryFor(const RecordedPiece& piece, const std::string& key) {
    auto found = geometries.find(key);
    if (found != geometries.end()) return found->second;
    const PieceMesh mesh = pieceMesh(piece.shape, piece.size, divisions);
    Geometry g;
    if (mesh.triangleCount() > 0) {
        g.empty = false;
        // Bounds are asked for here and not for the normals, since glTF requires them on
        // positions.
        g.position = buffer.floats(mesh.positions, TINYGLTF_TYPE_VEC3, 3, TINYGLTF_TARGET_ARRAY_BUFFER, true);
        g.normal = buffer.floats(mesh.normals, TINYGLTF_TYPE_VEC3, 3, TINYGLTF_TARGET_ARRAY_BUFFER, false);
        if (!mesh.texcoords.empty()) {
            // glTF's v runs down the image from its top row; GL's t up from its bottom row.
            g.uv = mesh.texcoords;
            // Starts at 1 and steps by 2 to touch only the second of each pair: a t of 0.25
            // becomes a v of 0.75.
            for (size_t i = 1; i < g.uv.size(); i += 2) g.uv[i] = 1.0f - g.uv[i];
        }
        g.indices = buffer.indices(mesh.indices, mesh.vertexCount());
    }
    // A mesh without triangles is stored as well, still marked empty and with no accessors made.
    return geometries.emplace(key, g).first->second;
}

int GltfMeshes::meshFor(const RecordedPiece& piece) {
    std::string key = pieceShapeName(piece.shape);
    char number[40];
    for (int i = 0; i < pieceSizeCount(piece.shape); ++i) {
        // 17 significant digits tell any two different doubles apart, so sizes that differ only in
        // the last bit do not share a mesh.
        std::snprintf(number, sizeof number, " %.17g", piece.size[i]);
        key += number;
    }
    Geometry& geometry = geometryFor(piece, key);
    // Returns before the material is looked up, so an invisible piece adds no material or image to
    // the file.
    if (geometry.empty) return -1;
    const int material = materialFor(piece);
    const auto meshKey = std::make_pair(key, material);
    auto found = meshes.find(meshKey);
    if (found != meshes.end()) return found->second;
    tinygltf::Mesh mesh;
    mesh.name = key;
    for (char& c : mesh.name)
        if (c == ' ') c = '_';
    tinygltf::Primitive primitive;
    primitive.attributes["POSITION"] = geometry.position;
    primitive.attributes["NORMAL"] = geometry.normal;
    // Texture coordinates only where a texture uses them.
    const bool textured =
        model.materials[static_cast<size_t>(material)].pbrMetallicRoughness.baseColorTexture.index >= 0;
    if (textured && !geometry.uv.empty()) {
        // The accessor is made at the first textured use and its index kept in the shared
        // geometry, so a second textured material reuses it and untextured shapes store no
        // coordinates.
        if (geometry.texcoord < 0)
            geometry.texcoord = buffer.floats(geometry.uv, TINYGLTF_TYPE_VEC2, 2, TINYGLTF_TARGET_ARRAY_BUFFER, false);
        primitive.attributes["TEXCOORD_0"] = geometry.texcoord;
    }
    primitive.indices = geometry.indices;
    primitive.material = material;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    mesh.primitives.push_back(primitive);
    model.meshes.push_back(mesh);
    const int index = static_cast<int>(model.meshes.size()) - 1;
    meshes.emplace(meshKey, index);
    return index;
}

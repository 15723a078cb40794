// Recorded pieces into exact shapes, with their colours and images.
#include "render/SceneFromRecording.h"

#include "draw/Textures.h"  // for: loadTextureImage()

namespace render {

// How many numbers `size` must hold depends on the kind: one for a sphere, three for a box or a
// cylinder (height, then the radii at z = 0 and at that height), nine for a triangle's corners.
Shape shapeOfPiece(PieceShape shape, const double* size) {
    switch (shape) {
    case PieceShape::Sphere: return makeSphere(size[0]);
    case PieceShape::Box: return makeBox(size[0], size[1], size[2]);
    case PieceShape::Cylinder: return makeCone(size[0], size[1], size[2]);
    case PieceShape::Triangle: break;
    }
    // Triangle gets here through its break, and so would a value outside the enum, which is then
    // read as nine coordinates.
    return makeTriangle(size);
}

std::shared_ptr<RenderScene> sceneFromRecording(const SceneRecording& recording, const Camera& camera,
                                                const SceneLook& look, int* skipped) {
    auto scene = std::make_shared<RenderScene>();
    scene->camera = camera;
    scene->lights = look.lights;
    scene->sky = look.sky;
    scene->ground = look.ground;
    scene->groundHeight = look.groundHeight;
    scene->groundAlbedo = look.groundAlbedo;
    // -1 means not tried yet, -2 tried without a usable image, and 0 or more an index into
    // scene->textures, so each image is loaded at most once per call however many pieces share it.
    int textureIndex[3] = {-1, -1, -1};  // by PieceTexture
    int left = 0;
    for (const RecordedPiece& piece : recording.pieces) {
        Shape shape = shapeOfPiece(piece.shape, piece.size);
        if (!shape.place(piece.matrix)) {
            ++left;
            continue;
        }
        Surface surface;
        surface.albedo = Colour(piece.diffuse[0], piece.diffuse[1], piece.diffuse[2]);
        const int which = static_cast<int>(piece.texture);
        if (look.textures && piece.texture != PieceTexture::None && which >= 0 && which < 3) {
            if (textureIndex[which] == -1) {
                const TextureImage image = loadTextureImage(piece.texture);
                textureIndex[which] = -2;  // unreadable: the piece stays plain, as the view draws it
                if (!image.pixels.empty()) {
                    scene->textures.emplace_back(image.width, image.height, image.pixels.data(), image.pixels.size());
                    // An image the Texture constructor turns down stays in the list as an empty
                    // entry, but its slot keeps -2, so no surface made here refers to it.
                    if (!scene->textures.back().empty()) textureIndex[which] = static_cast<int>(scene->textures.size()) - 1;
                }
            }
            if (textureIndex[which] >= 0) surface.texture = textureIndex[which];
        }
        scene->addPiece(shape, surface);
    }
    scene->prepare();
    if (skipped) *skipped = left;
    return scene;
}

}  // namespace render

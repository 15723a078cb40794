// Scene pieces and the lists of sinks a draw hands them to.
#include "draw/SceneSink.h"

#include <algorithm>  // for: find(), remove()

// Holds the lookups by shape and texture, the copying of a piece's sizes, and the editing of a
// draw's sink list. The size count given here decides how much the ScenePiece constructor reads
// from its caller's array. The list functions keep the order of the sinks, which is the order they
// are called in.
const char* pieceShapeName(PieceShape shape) {
    switch (shape) {
    case PieceShape::Sphere: return "sphere";
    case PieceShape::Box: return "box";
    case PieceShape::Cylinder: return "cylinder";
    case PieceShape::Triangle: break;
    }
    return "triangle";
}

int pieceSizeCount(PieceShape shape) {
    switch (shape) {
    case PieceShape::Sphere: return 1;
    case PieceShape::Triangle: return 9;
    case PieceShape::Box:
    case PieceShape::Cylinder: break;
    }
    return 3;
}

const char* textureFileName(PieceTexture texture) {
    switch (texture) {
    case PieceTexture::Bear: return "bear.bmp";
    case PieceTexture::Fish: return "fish.bmp";
    case PieceTexture::None: break;
    }
    return nullptr;
}

ScenePiece::ScenePiece(PieceShape shape_, const double* size_, const Matrix4& placement_, const Material& material_,
                       PieceTexture texture_)
    : shape(shape_), size{}, placement(placement_), material(material_), texture(texture_) {
    // Reading all nine would run past a shorter array: a cylinder copies 3, and size[3] to size[8]
    // stay 0.
    const int count = pieceSizeCount(shape);
    for (int i = 0; i < count; ++i) size[i] = size_[i];
}

void attachSceneSink(SceneSinks& sinks, SceneSink* sink) {
    // Null is refused because a draw calls through each entry without testing it.
    if (sink && std::find(sinks.begin(), sinks.end(), sink) == sinks.end()) sinks.push_back(sink);
}

void detachSceneSink(SceneSinks& sinks, SceneSink* sink) {
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

SceneSinkSwap::SceneSinkSwap(SceneSinks& sinks_, SceneSink& original, SceneSink& replacement)
    : sinks(sinks_), saved(sinks_) {
    // Replaced in place, so {view, observer} becomes {replacement, observer}.
    auto at = std::find(sinks.begin(), sinks.end(), &original);
    if (at != sinks.end())
        *at = &replacement;
    else
        sinks.push_back(&replacement);
}

// Puts back the whole list, which also undoes any attach or detach made during the scope.
SceneSinkSwap::~SceneSinkSwap() { sinks = saved; }

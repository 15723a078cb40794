// Scene sinks: where a draw of the scene sends its pieces. The figure code
// places each piece with its matrix stack and hands it (shape, sizes,
// placement, material, texture) to every sink of the draw, in order: the
// OpenGL drawer of a view, the ray-file writer, the glTF recorder, the
// renderer, or an observer in a test or a benchmark. The model also marks the
// figure's joints (draw/SceneJoint.h), which sinks that keep the figure's
// hierarchy (the glTF recorder) take and the others ignore. A piece carries
// all a sink needs: no sink reads any state of the draw or of OpenGL.
#pragma once

#include "math/Matrix4.h"

#include <vector>

class SceneJoint;

enum class PieceShape { Sphere, Box, Cylinder, Triangle };

// The shape's name in files that name their pieces: "sphere", "box",
// "cylinder", "triangle".
const char* pieceShapeName(PieceShape shape);

// The number of sizes each shape has: sphere r; box x, y, z; cylinder h, r1,
// r2; triangle three points.
int pieceSizeCount(PieceShape shape);

// The colours the model set for a piece (RGBA, alpha 1; components in [0, 1]
// by convention).
struct Material {
    float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float diffuse[4] = {0.5f, 0.5f, 0.5f, 1.0f};
};

// The image a textured piece is covered with.
enum class PieceTexture { None, Bear, Fish };
const char* textureFileName(PieceTexture texture);  // "bear.bmp", "fish.bmp"; null for None

// One piece as the figure code hands it on. Valid only during the sink call.
class ScenePiece {
public:
    ScenePiece(PieceShape shape, const double* size, const Matrix4& placement, const Material& material,
               PieceTexture texture = PieceTexture::None);

    PieceShape shape;
    double size[9];         // pieceSizeCount(shape) of them, the rest 0
    Matrix4 placement;      // the piece's own frame in the draw's frame (its modelview matrix)
    Material material;
    PieceTexture texture;   // the image it is textured with; None: plain

    // The file of its image, or null (kept for sinks that name the image).
    const char* textureFile() const { return textureFileName(texture); }
    const double* modelview() const { return placement.m; }  // column-major
    const float* ambient() const { return material.ambient; }
    const float* diffuse() const { return material.diffuse; }
};

class SceneSink {
public:
    virtual ~SceneSink() = default;
    virtual void piece(const ScenePiece& piece) = 0;
    // A joint of the figure opens at the given placement; the pieces and
    // joints until its endJoint() move with it. Ignored by default.
    virtual void beginJoint(const SceneJoint&) {}
    virtual void endJoint() {}
};

// The sinks one draw hands its pieces to, in order. Their owner keeps them
// alive while they are in the list.
using SceneSinks = std::vector<SceneSink*>;

void attachSceneSink(SceneSinks& sinks, SceneSink* sink);  // appended; attaching twice does nothing
void detachSceneSink(SceneSinks& sinks, SceneSink* sink);  // safe when not attached

// For one scope, `replacement` takes the place of `original` in the list
// (it is appended when `original` is not there), so that, for instance, a
// ray export writes records where the view would draw while observers stay
// attached. The list is put back as it was at the end of the scope.
class SceneSinkSwap {
public:
    SceneSinkSwap(SceneSinks& sinks, SceneSink& original, SceneSink& replacement);
    ~SceneSinkSwap();
    SceneSinkSwap(const SceneSinkSwap&) = delete;
    SceneSinkSwap& operator=(const SceneSinkSwap&) = delete;

private:
    SceneSinks& sinks;
    SceneSinks saved;
};

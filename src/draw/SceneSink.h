// Scene sinks: where the drawing primitives send each piece of the scene. A
// primitive applies the drawing mode, then hands its piece (shape, sizes,
// material, texture, and the modelview matrix that places it) to every sink
// attached to the draw, in attachment order. Normally the one sink is the
// OpenGL drawer; a ray export replaces it by the ray-file writer for one
// draw; benchmarks and tests attach observers beside either. The model also
// marks its joints (draw/SceneJoint.h), which sinks that keep the figure's
// hierarchy (the glTF recorder) take and the others ignore.
#pragma once

#include <vector>

class SceneJoint;

enum class PieceShape { Sphere, Box, Cylinder, Triangle };

// One piece as a primitive hands it on. Valid only during the sink call.
class ScenePiece {
public:
    ScenePiece(PieceShape shape, const double* size, int count,
               const char* texture = nullptr, bool textured = false, bool textureReloaded = false);

    PieceShape shape;
    double size[9];        // sphere: r; box: x, y, z; cylinder: h, r1, r2; triangle: three points
    const char* texture;   // a textured primitive's image, "bear.bmp" or "fish.bmp" (even
                           // when it could not be read and the piece is drawn plain), else null
    bool textured;         // the image's texture is bound and 2D texturing is on for the piece
    bool textureReloaded;  // the image was read from its file for this piece

    // The current modelview matrix in OpenGL's column-major order (element
    // 4c + r is row r, column c), read from GL at the first call only: a
    // sink that does not need it costs nothing.
    const double* modelview() const;

    // The material the model set last: DrawState's colours (RGBA, alpha 1).
    const float* ambient() const;
    const float* diffuse() const;

private:
    mutable double matrix[16];
    mutable bool matrixRead = false;
};

class SceneSink {
public:
    virtual ~SceneSink() = default;
    virtual void piece(const ScenePiece& piece) = 0;
    // A joint of the figure opens, at the current modelview matrix; the
    // pieces and joints until its endJoint() move with it. Ignored by default.
    virtual void beginJoint(const SceneJoint&) {}
    virtual void endJoint() {}
};

// The process-wide list of sinks the primitives hand their pieces to. At
// start it holds the OpenGL drawer alone. The caller keeps an attached sink
// alive until it is detached.
void attachSceneSink(SceneSink* sink);  // appended; attaching twice does nothing
void detachSceneSink(SceneSink* sink);  // safe when not attached
const std::vector<SceneSink*>& sceneSinks();

// Hands a piece to every attached sink, in order.
void emitPiece(const ScenePiece& piece);

// For one scope, `replacement` takes the place of `original` in the list
// (it is appended when `original` is not attached), so that, for instance,
// a ray export writes records where the view would draw while observers
// stay attached. The list is put back as it was at the end of the scope.
class SceneSinkSwap {
public:
    SceneSinkSwap(SceneSink& original, SceneSink& replacement);
    ~SceneSinkSwap();
    SceneSinkSwap(const SceneSinkSwap&) = delete;
    SceneSinkSwap& operator=(const SceneSinkSwap&) = delete;

private:
    std::vector<SceneSink*> saved;
};

// The OpenGL drawer: draws each piece in immediate mode in its local frame
// at the current modelview matrix, tessellated by the quality.
SceneSink& glSceneSink();

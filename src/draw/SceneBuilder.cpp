// SceneBuilder: the primitives as pieces handed to the draw's sinks.
#include "draw/SceneBuilder.h"

#include "draw/SceneJoint.h"

// Turns primitive calls into ScenePiece values. The draw methods pack their dimensions into a
// local array and go through emit(), which adds the stack's top matrix and the current material
// and calls the sinks in list order. Matrix and material are read at the moment of the call, so
// both must be set before the primitive they are meant for. The sink list is held by reference, so
// a change to it between two calls shows at the next piece.
SceneBuilder::SceneBuilder(const SceneSinks& sinks_, const Matrix4& base) : sinks(sinks_), stack(base) {}

namespace {

void storeColor(float* target, float r, float g, float b) {
    target[0] = r;
    target[1] = g;
    target[2] = b;
    target[3] = 1.0f;
}

}  // namespace

void SceneBuilder::setAmbientColor(float r, float g, float b) { storeColor(currentMaterial.ambient, r, g, b); }

void SceneBuilder::setDiffuseColor(float r, float g, float b) { storeColor(currentMaterial.diffuse, r, g, b); }

// `size` must point to at least pieceSizeCount(shape) doubles, as the piece copies that many; a
// sphere passes the address of its single radius.
void SceneBuilder::emit(PieceShape shape, const double* size, PieceTexture texture) {
    const ScenePiece piece(shape, size, stack.top(), currentMaterial, texture);
    for (SceneSink* sink : sinks) sink->piece(piece);
}

void SceneBuilder::drawSphere(double r) { emit(PieceShape::Sphere, &r); }

void SceneBuilder::drawBox(double x, double y, double z) {
    const double size[3] = {x, y, z};
    emit(PieceShape::Box, size);
}

void SceneBuilder::drawCylinder(double h, double r1, double r2) {
    const double size[3] = {h, r1, r2};
    emit(PieceShape::Cylinder, size);
}

void SceneBuilder::drawTriangle(double x1, double y1, double z1,
                                double x2, double y2, double z2,
                                double x3, double y3, double z3) {
    const double points[9] = {x1, y1, z1, x2, y2, z2, x3, y3, z3};
    emit(PieceShape::Triangle, points);
}

void SceneBuilder::drawBearSphere(double r) { emit(PieceShape::Sphere, &r, PieceTexture::Bear); }

void SceneBuilder::drawFishSphere(double r) { emit(PieceShape::Sphere, &r, PieceTexture::Fish); }

void SceneBuilder::drawBearCylinder(double h, double r1, double r2) {
    const double size[3] = {h, r1, r2};
    emit(PieceShape::Cylinder, size, PieceTexture::Bear);
}

void SceneBuilder::drawFishCylinder(double h, double r1, double r2) {
    const double size[3] = {h, r1, r2};
    emit(PieceShape::Cylinder, size, PieceTexture::Fish);
}

void SceneBuilder::beginJoint(const char* name) {
    // The joint copies the matrix but only points to `name`.
    const SceneJoint joint(name, stack.top());
    for (SceneSink* sink : sinks) sink->beginJoint(joint);
}

// No depth is kept here: an unmatched call still reaches the sinks.
void SceneBuilder::endJoint() {
    for (SceneSink* sink : sinks) sink->endJoint();
}

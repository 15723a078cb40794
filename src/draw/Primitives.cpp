// The four drawing primitives: the drawing mode, then the piece to the sinks.
#include "draw/Primitives.h"

#include "draw/DrawState.h"
#include "draw/SceneSink.h"

// Every primitive first applies the drawing mode, so the sinks run with it already set. It then
// packs its arguments into one array in the order ScenePiece::size documents and emits the piece.
// ScenePiece copies the numbers, so a local array is enough.
void drawSphere(double r) {
    applyDrawMode();
    emitPiece(ScenePiece(PieceShape::Sphere, &r, 1));
}

void drawBox(double x, double y, double z) {
    applyDrawMode();
    const double size[3] = {x, y, z};
    emitPiece(ScenePiece(PieceShape::Box, size, 3));
}

void drawCylinder(double h, double r1, double r2) {
    applyDrawMode();
    const double size[3] = {h, r1, r2};
    emitPiece(ScenePiece(PieceShape::Cylinder, size, 3));
}

void drawTriangle(double x1, double y1, double z1,
                  double x2, double y2, double z2,
                  double x3, double y3, double z3) {
    applyDrawMode();
    const double points[9] = {x1, y1, z1, x2, y2, z2, x3, y3, z3};
    emitPiece(ScenePiece(PieceShape::Triangle, points, 9));
}

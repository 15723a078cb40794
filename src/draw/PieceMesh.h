// Piece meshes: every primitive's surface as indexed triangles with the
// vertices, normals and texture coordinates that the OpenGL drawer sends for
// it, so that a file made from them (glTF) holds what the view shows. The
// curved pieces follow GLU's quadrics vertex for vertex (the same single-
// precision sines and cosines, slices about z, the same texture coordinates)
// and the triangles GL makes of GLU's quad strips and fans; triangles of zero
// area (at a sphere's poles, a cone's tip) are left out.
#pragma once

#include "draw/SceneSink.h"  // for: PieceShape
#include "math/Matrix4.h"
#include "math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct PieceMesh {
    std::vector<float> positions;   // x, y, z per vertex, in the piece's own frame
    std::vector<float> normals;     // unit length, per vertex
    std::vector<float> texcoords;   // s, t per vertex, GL's convention: t = 0 is the image's first
                                    // (bottom) row; empty for the pieces GL draws without them
    std::vector<uint32_t> indices;  // three per triangle, counter-clockwise seen from the front

    size_t vertexCount() const { return positions.size() / 3; }
    size_t triangleCount() const { return indices.size() / 3; }
};

// GLU's sphere: gluSphere(r, divisions, divisions).
PieceMesh sphereMesh(double r, int divisions);
// GLU's cylinder gluCylinder(r1, r2, h, divisions, divisions) with the
// drawer's caps: gluDisk(0, r1) facing down at z = 0, gluDisk(0, r2) facing up
// at z = h, each left out when its radius is not positive.
PieceMesh cylinderMesh(double h, double r1, double r2, int divisions);
// GLU's disk gluDisk(0, r, divisions, divisions) at z = 0, facing +z
// (outside) or -z.
PieceMesh diskMesh(double r, int divisions, bool facingUp);
// The box's faces on the unit cube, in the order the drawer draws them:
// each face's outward normal and its corners, counter-clockwise seen from
// outside. The OpenGL drawer and boxMesh() both draw from this table.
struct BoxFace {
    int normal[3];
    int corners[4][3];
};
extern const BoxFace boxFaces[6];

// The drawer's box: corner at the origin, six faces, no texture coordinates.
PieceMesh boxMesh(double x, double y, double z);
// A triangle's normal (p2 - p1) x (p3 - p1), not normalised (its length is
// twice the area): it points to the side from which the points run
// counter-clockwise. `points`: nine numbers, three points.
Vector3 triangleNormal(const double* points);

// The drawer's triangle: one face, its normal u x v, no texture coordinates.
PieceMesh triangleMesh(const double* points);  // nine numbers: three points

// The mesh of a piece as ScenePiece describes it, at `divisions` slices
// and stacks (qualityDivisions()).
PieceMesh pieceMesh(PieceShape shape, const double* size, int divisions);

// The map, in the piece's own frame, that takes the piece's mesh at sizes
// `from` onto its mesh at sizes `to`, vertex for vertex (to rounding), so
// that one mesh placed by a changing matrix shows a piece whose sizes
// change: a scale for a sphere, a box, and a cylinder whose two radii
// change in one ratio; an affine map for a triangle (its normal axis to the
// new normal). False when there is none: a cylinder whose taper changes, a
// size that grows from 0, a flat triangle `from`. A `to` that flattens the
// piece gives a singular map (the piece shows nothing, as it would drawn).
bool reshapingMap(PieceShape shape, const double* from, const double* to, Matrix4& map);

// Appends `other`'s vertices and triangles to `mesh` (both with texture
// coordinates, or both without).
void appendMesh(PieceMesh& mesh, const PieceMesh& other);

// The OpenGL drawer: each piece in immediate mode, in its local frame at the
// current modelview matrix, the curved ones tessellated by the quality.
#include "draw/SceneSink.h"

#include "draw/DrawState.h"  // for: qualityDivisions()

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

// One GLU quadric for one surface: filled, with texture coordinates, deleted
// when the surface is drawn. Null when GLU cannot make one (then nothing is drawn).
class Quadric {
public:
    Quadric() : q(gluNewQuadric()) {
        if (!q) return;
        gluQuadricDrawStyle(q, GLU_FILL);
        gluQuadricTexture(q, GL_TRUE);
    }
    explicit Quadric(GLenum orientation) : Quadric() {
        if (q) gluQuadricOrientation(q, orientation);
    }
    ~Quadric() {
        if (q) gluDeleteQuadric(q);
    }
    Quadric(const Quadric&) = delete;
    Quadric& operator=(const Quadric&) = delete;
    GLUquadric* get() const { return q; }

private:
    GLUquadric* q;
};

// Saves the matrix mode and the modelview matrix for the scope; a piece
// leaves both as it found them.
class ModelviewScope {
public:
    ModelviewScope() {
        glGetIntegerv(GL_MATRIX_MODE, &savemode);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
    }
    ~ModelviewScope() {
        glPopMatrix();
        glMatrixMode(static_cast<GLenum>(savemode));
    }
    ModelviewScope(const ModelviewScope&) = delete;
    ModelviewScope& operator=(const ModelviewScope&) = delete;

private:
    GLint savemode = GL_MODELVIEW;
};

struct BoxFace {
    double normal[3];
    double vertices[4][3];  // counter-clockwise seen from outside
};

const BoxFace boxFaces[6] = {
    {{0, 0, -1}, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}},
    {{0, -1, 0}, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}},
    {{-1, 0, 0}, {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}},
    {{0, 0, 1}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}},
    {{0, 1, 0}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}},
    {{1, 0, 0}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}},
};

void drawSphereGeometry(double r) {
    const int divisions = qualityDivisions();
    Quadric quadric;
    if (quadric.get()) gluSphere(quadric.get(), r, divisions, divisions);
}

void drawBoxGeometry(double x, double y, double z) {
    ModelviewScope scope;
    glScaled(x, y, z);
    glBegin(GL_QUADS);
    for (const BoxFace& face : boxFaces) {
        glNormal3d(face.normal[0], face.normal[1], face.normal[2]);
        for (const auto& v : face.vertices) glVertex3d(v[0], v[1], v[2]);
    }
    glEnd();
}

void drawCylinderGeometry(double h, double r1, double r2) {
    const int divisions = qualityDivisions();
    {
        Quadric side;
        if (side.get()) gluCylinder(side.get(), r1, r2, h, divisions, divisions);
    }
    if (r1 > 0) {
        Quadric bottom(GLU_INSIDE);  // faces down the axis
        if (bottom.get()) gluDisk(bottom.get(), 0, r1, divisions, divisions);
    }
    if (r2 > 0) {
        ModelviewScope scope;
        glTranslated(0, 0, h);
        Quadric top(GLU_OUTSIDE);
        if (top.get()) gluDisk(top.get(), 0, r2, divisions, divisions);
    }
}

void drawTriangleGeometry(const double* p) {
    // The normal u x v is left unnormalised (its length is twice the area);
    // GL_NORMALIZE makes it a unit vector for lighting.
    const double ux = p[3] - p[0], uy = p[4] - p[1], uz = p[5] - p[2];
    const double vx = p[6] - p[0], vy = p[7] - p[1], vz = p[8] - p[2];
    glBegin(GL_TRIANGLES);
    glNormal3d(uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx);
    glVertex3d(p[0], p[1], p[2]);
    glVertex3d(p[3], p[4], p[5]);
    glVertex3d(p[6], p[7], p[8]);
    glEnd();
}

class GlSceneSink : public SceneSink {
public:
    void piece(const ScenePiece& piece) override {
        const double* s = piece.size;
        switch (piece.shape) {
        case PieceShape::Sphere: drawSphereGeometry(s[0]); break;
        case PieceShape::Box: drawBoxGeometry(s[0], s[1], s[2]); break;
        case PieceShape::Cylinder: drawCylinderGeometry(s[0], s[1], s[2]); break;
        case PieceShape::Triangle: drawTriangleGeometry(s); break;
        }
    }
};

}  // namespace

SceneSink& glSceneSink() {
    static GlSceneSink sink;
    return sink;
}

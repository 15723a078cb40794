// The four drawing primitives: each draws in immediate mode, or writes its
// ray record while a ray file is open.
#include "draw/Primitives.h"

#include "draw/DrawObserver.h"
#include "draw/DrawState.h"
#include "draw/RayFile.h"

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

// Saves the matrix mode and the modelview matrix for the scope; the
// primitives leave both as they found them.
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

}  // namespace

void writeSphereRecord(double r) {
    writeRayTransform();
    writeRayText("scale(%f,%f,%f,sphere {\n", r, r, r);
    writeRayMaterial();
    writeRayText("}))\n");
}

void writeCylinderRecord(double h, double r1, double r2) {
    writeRayTransform();
    writeRayText("cone { height=%f; bottom_radius=%f; top_radius=%f;\n", h, r1, r2);
    writeRayMaterial();
    writeRayText("})\n");
}

void drawSphereGeometry(double r) {
    const int divisions = qualityDivisions();
    Quadric quadric;
    if (quadric.get()) gluSphere(quadric.get(), r, divisions, divisions);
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

void drawSphere(double r) {
    applyDrawMode();
    notifyDrawObserver(PieceShape::Sphere, &r, 1);
    if (rayFileOpen()) {
        writeSphereRecord(r);
        return;
    }
    drawSphereGeometry(r);
}

void drawBox(double x, double y, double z) {
    applyDrawMode();
    if (drawObserver()) {
        const double size[3] = {x, y, z};
        notifyDrawObserver(PieceShape::Box, size, 3);
    }
    if (rayFileOpen()) {
        writeRayTransform();
        writeRayText("scale(%f,%f,%f,translate(0.5,0.5,0.5,box {\n", x, y, z);
        writeRayMaterial();
        writeRayText("})))\n");
        return;
    }
    ModelviewScope scope;
    glScaled(x, y, z);
    glBegin(GL_QUADS);
    for (const BoxFace& face : boxFaces) {
        glNormal3d(face.normal[0], face.normal[1], face.normal[2]);
        for (const auto& v : face.vertices) glVertex3d(v[0], v[1], v[2]);
    }
    glEnd();
}

void drawCylinder(double h, double r1, double r2) {
    applyDrawMode();
    if (drawObserver()) {
        const double size[3] = {h, r1, r2};
        notifyDrawObserver(PieceShape::Cylinder, size, 3);
    }
    if (rayFileOpen()) {
        writeCylinderRecord(h, r1, r2);
        return;
    }
    drawCylinderGeometry(h, r1, r2);
}

void drawTriangle(double x1, double y1, double z1,
                  double x2, double y2, double z2,
                  double x3, double y3, double z3) {
    applyDrawMode();
    if (drawObserver()) {
        const double size[9] = {x1, y1, z1, x2, y2, z2, x3, y3, z3};
        notifyDrawObserver(PieceShape::Triangle, size, 9);
    }
    if (rayFileOpen()) {
        writeRayTransform();
        writeRayText("polymesh { points=((%f,%f,%f),(%f,%f,%f),(%f,%f,%f)); faces=((0,1,2));\n",
                     x1, y1, z1, x2, y2, z2, x3, y3, z3);
        writeRayMaterial();
        writeRayText("})\n");
        return;
    }
    // The normal u x v is left unnormalised (its length is twice the area);
    // GL_NORMALIZE makes it a unit vector for lighting.
    const double ux = x2 - x1, uy = y2 - y1, uz = z2 - z1;
    const double vx = x3 - x1, vy = y3 - y1, vz = z3 - z1;
    glBegin(GL_TRIANGLES);
    glNormal3d(uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx);
    glVertex3d(x1, y1, z1);
    glVertex3d(x2, y2, z2);
    glVertex3d(x3, y3, z3);
    glEnd();
}

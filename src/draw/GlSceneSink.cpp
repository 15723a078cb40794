// The OpenGL drawer: each piece in immediate mode, in its local frame at its
// placement, the curved ones tessellated by the quality.
#include "draw/GlSceneSink.h"

#include "draw/PieceMesh.h"  // for: boxFaces, triangleNormal()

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

// Saves the modelview matrix for the scope: the box's scale and the top
// cap's lift apply to one surface only.
class ModelviewScope {
public:
    ModelviewScope() { glPushMatrix(); }
    ~ModelviewScope() { glPopMatrix(); }
    ModelviewScope(const ModelviewScope&) = delete;
    ModelviewScope& operator=(const ModelviewScope&) = delete;
};

void drawSphereGeometry(double r, int divisions) {
    Quadric quadric;
    if (quadric.get()) gluSphere(quadric.get(), r, divisions, divisions);
}

void drawBoxGeometry(double x, double y, double z) {
    ModelviewScope scope;
    glScaled(x, y, z);
    glBegin(GL_QUADS);
    for (const BoxFace& face : boxFaces) {
        glNormal3d(face.normal[0], face.normal[1], face.normal[2]);
        for (const auto& v : face.corners) glVertex3d(v[0], v[1], v[2]);
    }
    glEnd();
}

void drawCylinderGeometry(double h, double r1, double r2, int divisions) {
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
    // The normal is left unnormalised (its length is twice the area);
    // GL_NORMALIZE makes it a unit vector for lighting.
    const Vector3 n = triangleNormal(p);
    glBegin(GL_TRIANGLES);
    glNormal3d(n.x, n.y, n.z);
    glVertex3d(p[0], p[1], p[2]);
    glVertex3d(p[3], p[4], p[5]);
    glVertex3d(p[6], p[7], p[8]);
    glEnd();
}

// The piece's colours: in Normal mode as the front-and-back material; in the
// other modes only as the current colour, which does not show (lighting
// stays on and colour material off), so those modes keep the material that
// the last Normal frame left.
void applyMaterial(const Material& material, int drawMode) {
    if (drawMode == Normal) {
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, material.ambient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, material.diffuse);
    } else {
        glColor3f(material.diffuse[0], material.diffuse[1], material.diffuse[2]);
    }
}

}  // namespace

void GlSceneSink::piece(const ScenePiece& piece) {
    applyDrawMode(state.drawMode);
    applyMaterial(piece.material, state.drawMode);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(piece.placement.m);
    const bool textured = textures.bind(piece.texture);
    if (textured) glEnable(GL_TEXTURE_2D);
    const double* s = piece.size;
    const int divisions = qualityDivisions(state.quality);
    switch (piece.shape) {
    case PieceShape::Sphere: drawSphereGeometry(s[0], divisions); break;
    case PieceShape::Box: drawBoxGeometry(s[0], s[1], s[2]); break;
    case PieceShape::Cylinder: drawCylinderGeometry(s[0], s[1], s[2], divisions); break;
    case PieceShape::Triangle: drawTriangleGeometry(s); break;
    }
    if (piece.texture != PieceTexture::None) glDisable(GL_TEXTURE_2D);
}

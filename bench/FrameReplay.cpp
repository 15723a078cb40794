// Recording of a frame's pieces and their replay as bare GL/GLU calls.
#include "FrameReplay.h"

#include "draw/DrawState.h"

#include <GL/glu.h>
#include <cstring>

// Keeps by-value copies of the piece's arrays, so the recording can be replayed after the piece is
// gone. Pieces stay in drawing order, which the reload flags depend on.
void FrameRecorder::piece(const ScenePiece& piece) {
    ReplayedPiece r{};
    r.shape = piece.shape;
    std::memcpy(r.size, piece.size, sizeof r.size);
    // Compared before `bound` is updated on the next line. An untextured piece leaves `bound`
    // alone: with the bear bound, the sequence bear, none, fish, bear records false, false, true,
    // true.
    r.textureReloaded = piece.texture != PieceTexture::None && piece.texture != bound;
    if (piece.texture != PieceTexture::None) bound = piece.texture;
    r.texture = piece.texture == PieceTexture::None ? 0 : piece.texture == PieceTexture::Bear ? 1 : 2;
    std::memcpy(r.modelview, piece.modelview(), sizeof r.modelview);
    std::memcpy(r.ambient, piece.ambient(), sizeof r.ambient);
    std::memcpy(r.diffuse, piece.diffuse(), sizeof r.diffuse);
    frame.pieces.push_back(r);
}

// Keeps the image pointers without copying, so the pixels must outlive the replayer. The null at
// index 0 lets a piece's texture number index the array directly. No GL call is made here.
FrameReplayer::FrameReplayer(const unsigned char* bear, const unsigned char* fish, int w, int h)
    : images{nullptr, bear, fish}, width(w), height(h) {}

// Needs the GL context current. Names still 0 are ignored by glDeleteTextures.
FrameReplayer::~FrameReplayer() {
    glDeleteTextures(3, textures);
    glDeleteTextures(3, fixed);
}

namespace {

// The filters and wrapping belong to the bound texture object, so this runs after each new bind.
void setTextureParameters() {
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

// Row f is the normal of face f in boxVertices, whose corners run counter-clockwise seen from
// outside the unit cube.
const double boxNormals[6][3] = {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
const double boxVertices[6][4][3] = {
    {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},
    {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
    {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},
};

// The caller must delete the result. GLU_INSIDE turns the normals round.
GLUquadric* newQuadric(GLenum orientation) {
    GLUquadric* q = gluNewQuadric();
    gluQuadricDrawStyle(q, GLU_FILL);
    gluQuadricTexture(q, GL_TRUE);
    gluQuadricOrientation(q, orientation);
    return q;
}

}  // namespace

void FrameReplayer::makeTexture(GLuint& name, int which) {
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    setTextureParameters();
    // Packed rows are 3 * width bytes: at width 5 that is 15, where the default alignment of 4
    // would step 16 and skew the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, width, height, GL_RGB, GL_UNSIGNED_BYTE, images[which]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// The first call deletes name 0, which does nothing; later ones free the previous object before
// making its successor.
void FrameReplayer::upload(int which) {
    glDeleteTextures(1, &textures[which]);
    makeTexture(textures[which], which);
}

void FrameReplayer::replay(const FrameSetup& s, const RecordedFrame& frame, bool reloadTextures) {
    // fixed[1] stands for both textures, since they are made together on the first replay without
    // reloading.
    if (!reloadTextures && !fixed[1]) {
        for (int which = 1; which <= 2; ++which) makeTexture(fixed[which], which);
    }
    glViewport(0, 0, s.width, s.height);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(s.projection);
    glMatrixMode(GL_MODELVIEW);
    // Must precede the light positions, which GL transforms by the modelview matrix current at the
    // call.
    glLoadMatrixd(s.viewing);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLightfv(GL_LIGHT0, GL_POSITION, s.light0Position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, s.light0Diffuse);
    glLightfv(GL_LIGHT1, GL_POSITION, s.light1Position);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, s.light1Diffuse);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);

    const int n = frame.divisions;
    // Null makes the first piece send both colours; afterwards a colour is sent only when its
    // bytes differ from the last one sent.
    const float* ambient = nullptr;
    const float* diffuse = nullptr;
    for (const ReplayedPiece& p : frame.pieces) {
        // Replaces the whole matrix, so the translation or scaling a previous shape applied
        // doesn't carry over.
        glLoadMatrixd(p.modelview);
        if (!ambient || std::memcmp(ambient, p.ambient, sizeof p.ambient) != 0)
            glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient = p.ambient);
        if (!diffuse || std::memcmp(diffuse, p.diffuse, sizeof p.diffuse) != 0)
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse = p.diffuse);
        if (p.texture) {
            if (reloadTextures) {
                if (p.textureReloaded) upload(p.texture);
            } else if (p.textureReloaded) {
                glBindTexture(GL_TEXTURE_2D, fixed[p.texture]);
            }
            glEnable(GL_TEXTURE_2D);
        }
        const double* a = p.size;
        switch (p.shape) {
        case PieceShape::Sphere: {
            GLUquadric* q = newQuadric(GLU_OUTSIDE);
            gluSphere(q, a[0], n, n);
            gluDeleteQuadric(q);
            break;
        }
        case PieceShape::Cylinder: {
            GLUquadric* side = newQuadric(GLU_OUTSIDE);
            gluCylinder(side, a[1], a[2], a[0], n, n);
            gluDeleteQuadric(side);
            // The disk faces down the z axis, hence GLU_INSIDE. A zero radius, as at a cone's tip,
            // gets no cap.
            if (a[1] > 0) {
                GLUquadric* bottom = newQuadric(GLU_INSIDE);
                gluDisk(bottom, 0, a[1], n, n);
                gluDeleteQuadric(bottom);
            }
            if (a[2] > 0) {
                // Moves the modelview to the far end, so this cap has to come last.
                glTranslated(0, 0, a[0]);
                GLUquadric* top = newQuadric(GLU_OUTSIDE);
                gluDisk(top, 0, a[2], n, n);
                gluDeleteQuadric(top);
            }
            break;
        }
        case PieceShape::Box:
            glScaled(a[0], a[1], a[2]);
            glBegin(GL_QUADS);
            for (int f = 0; f < 6; ++f) {
                glNormal3dv(boxNormals[f]);
                for (const auto& v : boxVertices[f]) glVertex3dv(v);
            }
            glEnd();
            break;
        case PieceShape::Triangle: {
            const double ux = a[3] - a[0], uy = a[4] - a[1], uz = a[5] - a[2];
            const double vx = a[6] - a[0], vy = a[7] - a[1], vz = a[8] - a[2];
            glBegin(GL_TRIANGLES);
            // Cross product of two edges, not normalised: (0,0,0), (2,0,0), (0,3,0) gives (0,0,6).
            glNormal3d(uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx);
            glVertex3dv(a);
            glVertex3dv(a + 3);
            glVertex3dv(a + 6);
            glEnd();
            break;
        }
        }
        if (p.texture) glDisable(GL_TEXTURE_2D);
    }
}

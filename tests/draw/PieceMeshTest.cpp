// Piece meshes against what GL draws: every piece is drawn by the OpenGL
// drawer itself (GLU's quadrics, the box and triangle code) in GL's feedback
// mode, once for the positions and texture coordinates and once with the
// normals turned into texture coordinates (GL_NORMAL_MAP), and the
// triangles GL made must be the mesh's triangles: the same vertices, normals
// and texture coordinates, corner for corner, in the same winding.
#include "draw/DrawState.h"
#include "draw/GlSceneSink.h"
#include "draw/PieceMesh.h"
#include "draw/SceneSink.h"
#include "support/GlTestWindow.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int Viewport = 1024;      // pixels: window coordinates map back to [-1, 1]
constexpr double Tolerance = 2e-5;  // GL's pipeline runs in single precision

struct Corner {
    double position[3];
    double texcoord[2];
    double normal[3];
};
using Triangle = std::array<Corner, 3>;

// The polygons of one feedback pass: each corner's window position and
// texture coordinates (s, t, r).
std::vector<std::vector<std::array<double, 6>>> feedbackPolygons(const std::vector<GLfloat>& buffer, GLint size) {
    std::vector<std::vector<std::array<double, 6>>> polygons;
    for (GLint i = 0; i < size;) {
        const GLint token = static_cast<GLint>(buffer[static_cast<size_t>(i++)]);
        if (token != GL_POLYGON_TOKEN) {
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
        const GLint n = static_cast<GLint>(buffer[static_cast<size_t>(i++)]);
        std::vector<std::array<double, 6>> polygon;
        for (GLint k = 0; k < n; ++k) {
            const GLfloat* v = &buffer[static_cast<size_t>(i)];
            // x, y, z, then RGBA, then s, t, r, q
            polygon.push_back({v[0], v[1], v[2], v[7], v[8], v[9]});
            i += 11;
        }
        polygons.push_back(polygon);
    }
    return polygons;
}

std::vector<std::vector<std::array<double, 6>>> runFeedback(GlSceneSink& drawer, const ScenePiece& piece,
                                                            bool normals) {
    std::vector<GLfloat> buffer(1 << 22);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    // Feedback reports texture coordinates only while a texture unit is on.
    glEnable(GL_TEXTURE_2D);
    if (normals) {
        for (GLenum coord : {GL_S, GL_T, GL_R}) glTexGeni(coord, GL_TEXTURE_GEN_MODE, GL_NORMAL_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glEnable(GL_TEXTURE_GEN_R);
    }
    drawer.piece(piece);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_2D);
    const GLint size = glRenderMode(GL_RENDER);
    EXPECT_GE(size, 0) << "feedback buffer overflow";
    return feedbackPolygons(buffer, size);
}

bool zeroArea(const Triangle& t) {
    double u[3], w[3];
    for (int i = 0; i < 3; ++i) {
        u[i] = t[1].position[i] - t[0].position[i];
        w[i] = t[2].position[i] - t[0].position[i];
    }
    return u[1] * w[2] - u[2] * w[1] == 0 && u[2] * w[0] - u[0] * w[2] == 0 && u[0] * w[1] - u[1] * w[0] == 0;
}

// The triangles GL draws for the piece, with their normals, in object
// coordinates (projection and modelview are the identity).
std::vector<Triangle> glTriangles(GlSceneSink& drawer, const ScenePiece& piece, bool textured) {
    const auto plain = runFeedback(drawer, piece, false);
    const auto withNormals = runFeedback(drawer, piece, true);
    EXPECT_EQ(plain.size(), withNormals.size());
    std::vector<Triangle> triangles;
    for (size_t p = 0; p < plain.size() && p < withNormals.size(); ++p) {
        EXPECT_EQ(plain[p].size(), 3u) << "GL split its polygons into triangles";
        if (plain[p].size() != 3) continue;
        Triangle t;
        for (int k = 0; k < 3; ++k) {
            const auto& v = plain[p][static_cast<size_t>(k)];
            const auto& n = withNormals[p][static_cast<size_t>(k)];
            for (int i = 0; i < 3; ++i) t[k].position[i] = v[i] / (Viewport / 2.0) - 1.0;
            t[k].position[2] = v[2] * 2.0 - 1.0;  // depth range [0, 1]
            t[k].texcoord[0] = textured ? v[3] : 0;
            t[k].texcoord[1] = textured ? v[4] : 0;
            for (int i = 0; i < 3; ++i) t[k].normal[i] = n[3 + i];
        }
        if (!zeroArea(t)) triangles.push_back(t);
    }
    return triangles;
}

std::vector<Triangle> meshTriangles(const PieceMesh& mesh) {
    std::vector<Triangle> triangles;
    for (size_t i = 0; i < mesh.indices.size(); i += 3) {
        Triangle t;
        for (int k = 0; k < 3; ++k) {
            const size_t v = mesh.indices[i + static_cast<size_t>(k)];
            for (int c = 0; c < 3; ++c) {
                t[k].position[c] = mesh.positions[3 * v + static_cast<size_t>(c)];
                t[k].normal[c] = mesh.normals[3 * v + static_cast<size_t>(c)];
            }
            t[k].texcoord[0] = mesh.texcoords.empty() ? 0 : mesh.texcoords[2 * v];
            t[k].texcoord[1] = mesh.texcoords.empty() ? 0 : mesh.texcoords[2 * v + 1];
        }
        triangles.push_back(t);
    }
    return triangles;
}

bool sameCorner(const Corner& a, const Corner& b) {
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a.position[i] - b.position[i]) > Tolerance || std::fabs(a.normal[i] - b.normal[i]) > Tolerance)
            return false;
    return std::fabs(a.texcoord[0] - b.texcoord[0]) <= Tolerance && std::fabs(a.texcoord[1] - b.texcoord[1]) <= Tolerance;
}

// The same corners in the same cyclic order: the same triangle, the same winding.
bool sameTriangle(const Triangle& a, const Triangle& b) {
    for (int shift = 0; shift < 3; ++shift)
        if (sameCorner(a[0], b[static_cast<size_t>(shift)]) && sameCorner(a[1], b[static_cast<size_t>((shift + 1) % 3)]) &&
            sameCorner(a[2], b[static_cast<size_t>((shift + 2) % 3)]))
            return true;
    return false;
}

std::string describe(const Triangle& t) {
    std::string text;
    for (const Corner& c : t) {
        char line[200];
        std::snprintf(line, sizeof line, "(%.5f %.5f %.5f | st %.5f %.5f | n %.4f %.4f %.4f) ", c.position[0],
                      c.position[1], c.position[2], c.texcoord[0], c.texcoord[1], c.normal[0], c.normal[1], c.normal[2]);
        text += line;
    }
    return text;
}

// Every triangle of one list in the other, and as many of each.
void expectSameTriangles(const std::vector<Triangle>& gl, const std::vector<Triangle>& mesh) {
    ASSERT_EQ(gl.size(), mesh.size()) << "triangles of area above zero";
    std::vector<bool> used(mesh.size(), false);
    int missing = 0;
    for (const Triangle& t : gl) {
        bool found = false;
        for (size_t i = 0; i < mesh.size() && !found; ++i)
            if (!used[i] && sameTriangle(t, mesh[i])) used[i] = found = true;
        if (!found && ++missing <= 3) ADD_FAILURE() << "GL's triangle not in the mesh: " << describe(t);
    }
    EXPECT_EQ(missing, 0);
}

class PieceMeshAgainstGl : public ::testing::Test {
protected:
    void SetUp() override {
        window.showAndMakeCurrent();
        glViewport(0, 0, Viewport, Viewport);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glEnable(GL_NORMALIZE);
        glDepthRange(0, 1);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        // A complete 1x1 texture for the unit that feedback reads.
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        const unsigned char white[3] = {255, 255, 255};
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, white);
    }
    void TearDown() override { glDeleteTextures(1, &texture); }

    // Draws the piece with the drawer at `quality` and compares.
    void check(PieceShape shape, std::vector<double> size, int quality, bool textured) {
        SCOPED_TRACE("quality " + std::to_string(quality));
        drawer.state.quality = quality;
        const ScenePiece piece(shape, size.data(), Matrix4(), Material());
        const std::vector<Triangle> gl = glTriangles(drawer, piece, textured);
        const PieceMesh mesh = pieceMesh(shape, size.data(), qualityDivisions(quality));
        EXPECT_EQ(mesh.texcoords.empty(), !textured);
        EXPECT_EQ(mesh.normals.size(), mesh.positions.size());
        for (size_t v = 0; v < mesh.vertexCount(); ++v) {
            const float* n = &mesh.normals[3 * v];
            EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-6) << "normal of vertex " << v;
        }
        expectSameTriangles(gl, meshTriangles(mesh));
    }

    GlTestWindow window{64, 64};
    GlSceneSink drawer;  // draws the piece at its placement, the identity
    GLuint texture = 0;
};

const int Qualities[] = {High, Medium, Low, Poor};

}  // namespace

TEST_F(PieceMeshAgainstGl, SphereAtEveryQuality) {
    for (int quality : Qualities) check(PieceShape::Sphere, {0.7}, quality, true);
}

TEST_F(PieceMeshAgainstGl, CylinderWithBothCapsAtEveryQuality) {
    // Tapering, as the torso and the fish segments do; the caps face out of each end.
    for (int quality : Qualities) check(PieceShape::Cylinder, {0.8, 0.5, 0.3}, quality, true);
}

TEST_F(PieceMeshAgainstGl, ConesHaveOneCapAndAStraightCylinderHasTwo) {
    const std::vector<double> shapes[] = {{0.6, 0.5, 0.0}, {0.5, 0.0, 0.4}, {0.04, 0.45, 0.45}};
    for (const auto& size : shapes) {
        SCOPED_TRACE("h " + std::to_string(size[0]) + " r1 " + std::to_string(size[1]) + " r2 " + std::to_string(size[2]));
        check(PieceShape::Cylinder, size, Poor, true);
        check(PieceShape::Cylinder, size, High, true);
    }
}

TEST_F(PieceMeshAgainstGl, TriangleKeepsItsWindingAndFaceNormal) {
    check(PieceShape::Triangle, {0.1, 0.2, 0.3, -0.5, 0.4, 0.0, 0.3, -0.6, -0.2}, Medium, false);
    check(PieceShape::Triangle, {0.1, 0.2, 0.3, 0.3, -0.6, -0.2, -0.5, 0.4, 0.0}, Medium, false);  // the other way round
}

TEST_F(PieceMeshAgainstGl, Box) { check(PieceShape::Box, {0.5, 0.3, 0.8}, Medium, false); }

TEST(PieceMesh, FlatPiecesHaveNoTriangles) {
    const double flat[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};  // three points on a line
    EXPECT_EQ(pieceMesh(PieceShape::Triangle, flat, 20).triangleCount(), 0u);
    const double point = 0.0;
    EXPECT_EQ(pieceMesh(PieceShape::Sphere, &point, 20).triangleCount(), 0u);
}

TEST(PieceMesh, SphereVerticesLieOnItsSurfaceAndShareNoDuplicates) {
    const PieceMesh mesh = sphereMesh(1.5, 12);
    for (size_t v = 0; v < mesh.vertexCount(); ++v) {
        const float* p = &mesh.positions[3 * v];
        EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 1.5, 1e-5);
    }
    // 11 rings of 13 (the seam's two texture coordinates) and 12 corners at each pole
    EXPECT_EQ(mesh.vertexCount(), 11u * 13u + 2u * 12u);
    EXPECT_EQ(mesh.triangleCount(), 2u * 12u * 12u - 2u * 12u);
}

TEST(PieceMesh, AReshapingMapTakesTheMeshAtOneSizeOntoTheMeshAtAnother) {
    struct Case {
        const char* what;
        PieceShape shape;
        double from[9], to[9];
    };
    const Case cases[] = {
        {"a sphere that grows", PieceShape::Sphere, {0.5}, {1.25}},
        {"a box stretched on two axes", PieceShape::Box, {1, 2, 3}, {1, 3, 0.5}},
        {"a segment longer and wider in one ratio", PieceShape::Cylinder, {0.2, 0.8, 0.64}, {0.7, 0.4, 0.32}},
        {"a cone that stays a cone", PieceShape::Cylinder, {1, 0, 0.5}, {2, 0, 0.25}},
        {"a fin whose corners move", PieceShape::Triangle, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {2, 0.5, 0, 0, 1, 1, 0.3, -1, 2}},
    };
    for (const Case& c : cases) {
        Matrix4 map;
        ASSERT_TRUE(reshapingMap(c.shape, c.from, c.to, map)) << c.what;
        const PieceMesh from = pieceMesh(c.shape, c.from, 12), to = pieceMesh(c.shape, c.to, 12);
        ASSERT_EQ(from.positions.size(), to.positions.size()) << c.what;
        double worst = 0;
        for (size_t i = 0; i < from.positions.size(); i += 3) {
            const Vector3 moved = map.transformPoint(Vector3(from.positions[i], from.positions[i + 1], from.positions[i + 2]));
            worst = std::max(worst, length(moved - Vector3(to.positions[i], to.positions[i + 1], to.positions[i + 2])));
        }
        EXPECT_LT(worst, 1e-6) << c.what;
        // The faces keep their side: the map turns the mesh's normals onto the new ones.
        const Matrix4 normals = map.normalMatrix();
        for (size_t i = 0; i < from.normals.size(); i += 3) {
            const Vector3 n = normals.transformDirection(Vector3(from.normals[i], from.normals[i + 1], from.normals[i + 2]));
            const Vector3 expected(to.normals[i], to.normals[i + 1], to.normals[i + 2]);
            EXPECT_GT(dot(normalized(n), normalized(expected)), 1 - 1e-6) << c.what << ", normal " << i / 3;
        }
    }
}

TEST(PieceMesh, NoReshapingMapWhereNoPlacementShowsTheNewSizes) {
    struct Case {
        const char* what;
        PieceShape shape;
        double from[9], to[9];
    };
    const Case cases[] = {
        {"a cylinder whose taper changes", PieceShape::Cylinder, {1, 0.8, 0.64}, {1, 0.8, 0.5}},
        {"a sphere growing from nothing", PieceShape::Sphere, {0}, {1}},
        {"a box growing from flat", PieceShape::Box, {1, 0, 1}, {1, 1, 1}},
        {"a flat triangle", PieceShape::Triangle, {0, 0, 0, 1, 0, 0, 2, 0, 0}, {0, 0, 0, 1, 0, 0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        Matrix4 map;
        EXPECT_FALSE(reshapingMap(c.shape, c.from, c.to, map)) << c.what;
    }
}

// Test helpers for the view tests: reading GL matrices back and building the
// expected gluLookAt matrix independently of the camera.
#pragma once

#include <FL/gl.h>
#include <GL/glu.h>

#include <array>

using Matrix = std::array<GLfloat, 16>;  // OpenGL order: column-major

inline Matrix readMatrix(GLenum which) {  // GL_MODELVIEW_MATRIX or GL_PROJECTION_MATRIX
    Matrix m{};
    glGetFloatv(which, m.data());
    return m;
}

// The model-view matrix that gluLookAt alone produces for these arguments; the
// current model-view matrix is left as it was.
inline Matrix lookAtMatrix(double eyeX, double eyeY, double eyeZ, double centerX, double centerY,
                           double centerZ, double upX, double upY, double upZ) {
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ);
    const Matrix m = readMatrix(GL_MODELVIEW_MATRIX);
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(mode));
    return m;
}

// m * (x, y, z, w) for a column-major GL matrix.
inline std::array<double, 4> transform(const Matrix& m, double x, double y, double z, double w) {
    std::array<double, 4> r{};
    for (int row = 0; row < 4; ++row)
        r[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row] * w;
    return r;
}

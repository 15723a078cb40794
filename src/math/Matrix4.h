// Matrix4: a 4x4 transform in double precision, stored column-major as
// OpenGL stores it (element (row r, column c) at 4c + r, the translation in
// elements 12, 13, 14), so it can be handed to glLoadMatrixd as it is.
// Conventions: see math/Vector3.h.
#pragma once

#include "math/Vector3.h"

struct Matrix4 {
    double m[16];  // column-major

    // Uninitialised values are never wanted: a new matrix is the identity.
    constexpr Matrix4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    static Matrix4 fromColumnMajor(const double* values);  // 16 values
    static Matrix4 fromRowMajor(const double* values);     // 16 values

    double operator()(int row, int column) const { return m[4 * column + row]; }  // both in [0, 4)
    double& operator()(int row, int column) { return m[4 * column + row]; }       // both in [0, 4)
    const double* data() const { return m; }

    static Matrix4 identity() { return Matrix4(); }
    static Matrix4 translation(double x, double y, double z);
    static Matrix4 translation(const Vector3& t) { return translation(t.x, t.y, t.z); }
    static Matrix4 scaling(double x, double y, double z);
    // A turn by `degrees` about the axis (x, y, z), right-handed, as glRotated
    // makes it (the axis is normalised; a zero axis gives the identity). Whole
    // quarter turns about a coordinate axis are exact: their sines and cosines
    // are 0 and +-1, not 6e-17.
    static Matrix4 rotation(double degrees, double x, double y, double z);
    // gluLookAt's viewing transform: the eye at the origin looking down -z,
    // `up` turned into the picture's +y. A degenerate view (the eye on the
    // centre, or up along the view) keeps what is finite, as gluLookAt does.
    static Matrix4 lookAt(const Vector3& eye, const Vector3& centre, const Vector3& up);
    // gluPerspective's projection: fovy in degrees, aspect = width / height.
    static Matrix4 perspective(double fovyDegrees, double aspect, double zNear, double zFar);

    Vector3 column(int c) const { return {m[4 * c], m[4 * c + 1], m[4 * c + 2]}; }  // c in [0, 4)
    Vector3 translationPart() const { return column(3); }

    Vector3 transformPoint(const Vector3& p) const;      // M * (p, 1), no division by w
    Vector3 transformDirection(const Vector3& d) const;  // M * (d, 0)
    // The upper-left 3x3 part's determinant: negative for a mirror, 0 for a
    // placement that flattens space.
    double linearDeterminant() const;
    // The inverse of an affine transform (last row 0, 0, 0, 1). False, and
    // `inverse` untouched, when its linear part is singular or not finite.
    bool invertAffine(Matrix4& inverse) const;
    // The transpose of the inverse of the linear part, which turns normals;
    // the identity when the part is singular.
    Matrix4 normalMatrix() const;
    bool isFinite() const;
    bool isAffine() const;  // last row exactly 0, 0, 0, 1
};

Matrix4 operator*(const Matrix4& a, const Matrix4& b);
bool operator==(const Matrix4& a, const Matrix4& b);  // element by element
inline bool operator!=(const Matrix4& a, const Matrix4& b) { return !(a == b); }

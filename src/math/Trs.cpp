// Trs: decomposition of placements, and the singular value split by Jacobi
// rotations of the symmetric matrix M^T M.
#include "math/Trs.h"

#include <algorithm>  // for: max()
#include <cmath>

namespace {

// Eigenvectors (the columns of v) and eigenvalues of a symmetric 3x3 matrix,
// by Jacobi rotations.
void symmetricEigen(double s[3][3], double v[3][3], double values[3]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) v[i][j] = i == j ? 1 : 0;
    for (int sweep = 0; sweep < 50; ++sweep) {
        const double off = std::fabs(s[0][1]) + std::fabs(s[0][2]) + std::fabs(s[1][2]);
        // Usually ends the loop; the limit of 50 sweeps covers input whose rounding residue stays
        // above this absolute bound.
        if (off < 1e-30) break;
        for (int p = 0; p < 2; ++p)
            for (int q = p + 1; q < 3; ++q) {
                if (std::fabs(s[p][q]) < 1e-300) continue;
                const double theta = (s[q][q] - s[p][p]) / (2 * s[p][q]);
                // The tangent of the angle that zeroes s[p][q], taking the smaller root so the
                // turn is at most 45 degrees. With both diagonal entries 2 and s[p][q] = 1, theta
                // is 0 and t is 1, and the diagonal becomes 1 and 3.
                const double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1), sn = t * c;
                for (int k = 0; k < 3; ++k) {  // s = J^T s J
                    const double skp = s[k][p], skq = s[k][q];
                    s[k][p] = c * skp - sn * skq;
                    s[k][q] = sn * skp + c * skq;
                }
                for (int k = 0; k < 3; ++k) {
                    const double spk = s[p][k], sqk = s[q][k];
                    s[p][k] = c * spk - sn * sqk;
                    s[q][k] = sn * spk + c * sqk;
                }
                // v collects the same column turns, so column i stays paired with s[i][i]; the
                // values come out unsorted.
                for (int k = 0; k < 3; ++k) {
                    const double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - sn * vkq;
                    v[k][q] = sn * vkp + c * vkq;
                }
            }
    }
    for (int i = 0; i < 3; ++i) values[i] = s[i][i];
}

double determinant(const double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

}  // namespace

Matrix4 Trs::matrix() const {
    Matrix4 r = rotation.matrix();
    // Scaling the columns gives R * S: a point is scaled first, then turned.
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) r(row, c) *= scale[c];
    for (int row = 0; row < 3; ++row) r(row, 3) = translation[row];
    return r;
}

bool Trs::isFinite() const { return ::isFinite(translation) && rotation.isFinite() && ::isFinite(scale); }

bool decomposeTrs(const Matrix4& m, Trs& out) {
    Trs trs;
    for (int c = 0; c < 3; ++c) {
        const double length = ::length(m.column(c));
        // The negated test rejects NaN as well as tiny lengths.
        if (!(length > 1e-12) || !std::isfinite(length)) return false;
        trs.scale[c] = length;
    }
    // A rotation cannot have a negative determinant, so one column must flip. A mirror in y
    // becomes scale (-1, 1, 1) with a half turn about z.
    if (m.linearDeterminant() < 0) trs.scale.x = -trs.scale.x;
    Matrix4 r;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) r(row, c) = m(row, c) / trs.scale[c];
    // Unit columns that are not perpendicular mean a shear: (1, 0, 0) and (1, 1, 0) give a dot
    // product of 0.707.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double d = dot(r.column(i), r.column(j));
            if (std::fabs(d - (i == j ? 1.0 : 0.0)) > 1e-6) return false;
        }
    trs.rotation = Quaternion::fromRotation(r);
    trs.translation = m.translationPart();
    out = trs;
    return true;
}

// M^T M equals V S² V^T, so its eigenvectors give V and the roots of its eigenvalues the singular
// values.
bool splitTrs(const Matrix4& m, Trs& outer, Trs& inner) {
    double ata[3][3], v[3][3], values[3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) ata[i][j] = dot(m.column(i), m.column(j));
    symmetricEigen(ata, v, values);
    // A negated eigenvector is still one, and the flip makes V a rotation, leaving inner without a
    // mirror.
    if (determinant(v) < 0)
        for (int k = 0; k < 3; ++k) v[k][2] = -v[k][2];
    Matrix4 u, vt;
    double sigma[3];
    for (int c = 0; c < 3; ++c) {
        // Rounding can push a zero eigenvalue slightly negative, which would make the root NaN.
        sigma[c] = std::sqrt(std::max(values[c], 0.0));
        if (!(sigma[c] > 1e-12)) return false;
        for (int r = 0; r < 3; ++r) {
            u(r, c) = (m(r, 0) * v[0][c] + m(r, 1) * v[1][c] + m(r, 2) * v[2][c]) / sigma[c];
            vt(c, r) = v[r][c];
        }
    }
    // Negating both the value and its column leaves U * S unchanged.
    if (u.linearDeterminant() < 0) {  // a mirror: into the scale
        sigma[2] = -sigma[2];
        for (int r = 0; r < 3; ++r) u(r, 2) = -u(r, 2);
    }
    Matrix4 outerMatrix = u;
    // Builds T * U * S, the sign of sigma[2] being applied afterwards; the translation belongs to
    // outer, which acts last.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) outerMatrix(r, c) *= std::fabs(sigma[c]);
        outerMatrix(r, 3) = m(r, 3);
    }
    if (sigma[2] < 0)
        for (int r = 0; r < 3; ++r) outerMatrix(r, 2) = -outerMatrix(r, 2);
    Trs o, i;
    // Both parts go to locals first, so a failure leaves the caller's outer and inner untouched.
    if (!decomposeTrs(outerMatrix, o) || !decomposeTrs(vt, i)) return false;
    outer = o;
    inner = i;
    return true;
}

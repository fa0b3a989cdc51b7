/*
 * Builds, combines, inverts and applies 4x4 transforms that act on row vectors. The flag word
 * steers much of the work: a set bit lets methods such as TransformVector, Multiply and Scale skip
 * a part, so numbers written into M count only once the matching bit is cleared. Setters and
 * rotations clear bits without looking at the values; UpdateFlags derives them from the numbers.
 * GetPrincipalAxes stands apart: it takes the 3x3 block as a symmetric matrix and diagonalises a
 * copy of it.
 */
#include "core/MatrixDType.h"

#include "platform/trace.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>

namespace {

constexpr double kPi = 3.141592653589793;

// Quarter and half turns give exact values, so rotated frames stay free of
// rounding residue.
void SinCosDegrees(double degrees, double& c, double& s) {
    const double rad = degrees * kPi / 180.0;
    // The window is in radians, about 0.0003 degrees to each side: 89.9999 degrees lies 1.7e-6
    // from pi/2 and yields exactly c = 0, s = 1.
    if (std::fabs(rad - kPi / 2) < 5e-6) { c = 0.0; s = 1.0; return; }
    if (std::fabs(rad + kPi / 2) < 5e-6) { c = 0.0; s = -1.0; return; }
    if (std::fabs(rad - kPi) < 5e-6) { c = -1.0; s = 0.0; return; }
    c = std::cos(rad);
    s = std::sin(rad);
}

double RowLength(const double* row) { return std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]); }

// Post-multiplied rotation in the plane of columns a and b.
void RotateColumns(double M[4][4], int a, int b, double degrees, bool allRows) {
    double c, s;
    SinCosDegrees(degrees, c, s);
    // With three rows only the 3x3 block turns and the position stays; the fourth row makes the
    // translation swing round the origin as well.
    const int rows = allRows ? 4 : 3;
    for (int r = 0; r < rows; ++r) {
        const double u = M[r][a], v = M[r][b];
        M[r][a] = c * u - s * v;
        M[r][b] = s * u + c * v;
    }
}

// Pre-multiplied rotation in the plane of rows a and b.
void RotateRows(double M[4][4], int a, int b, double degrees) {
    double c, s;
    SinCosDegrees(degrees, c, s);
    for (int k = 0; k < 3; ++k) {
        const double u = M[a][k], v = M[b][k];
        M[a][k] = c * u + s * v;
        M[b][k] = -s * u + c * v;
    }
}

}  // namespace

// The parts start out flagged absent for the zero matrix too, so code that fills M directly must
// call ClearFlags or UpdateFlags before transforming.
MatrixDType::MatrixDType(bool identity) : flags(kAllFlags) {
    for (auto& row : M)
        for (double& e : row) e = 0.0;
    if (identity)
        for (int i = 0; i < 4; ++i) M[i][i] = 1.0;
}

void MatrixDType::SetRow(int i, const Vector3d& v) {
    if (i < 0 || i >= 3) return;
    M[i][0] = v.x;
    M[i][1] = v.y;
    M[i][2] = v.z;
    ClearFlags(kRot | kScale);
}

Vector3d MatrixDType::GetRow(int i) const {
    if (i < 0 || i >= 3) return Vector3d(0.0, 0.0, 0.0);
    return Vector3d(M[i][0], M[i][1], M[i][2]);
}

void MatrixDType::GetRow(int i, Vector3d& out) const { out = GetRow(i); }

void MatrixDType::SetTranslation(const Vector3d& t) {
    M[3][0] = t.x;
    M[3][1] = t.y;
    M[3][2] = t.z;
    ClearFlags(kTrans);
}

Vector3d MatrixDType::GetTranslation() const {
    if (!HasTranslation()) return Vector3d(0.0, 0.0, 0.0);
    return Vector3d(M[3][0], M[3][1], M[3][2]);
}

void MatrixDType::ClearTranslation() {
    SetFlags(kTrans);
    M[3][0] = M[3][1] = M[3][2] = 0.0;
}

void MatrixDType::SetPerspective(const Vector3d& p) {
    M[0][3] = p.x;
    M[1][3] = p.y;
    M[2][3] = p.z;
    ClearFlags(kPersp);
}

Vector3d MatrixDType::GetPerspective() const { return Vector3d(M[0][3], M[1][3], M[2][3]); }

void MatrixDType::ClearPerspective() {
    SetFlags(kPersp);
    M[0][3] = M[1][3] = M[2][3] = 0.0;
}

// Regains shortcuts that the setters gave up, and is needed after M was written directly. A
// quarter turn about z has unit rows but off-diagonal entries, so kScale is set and kRot stays
// clear; a diagonal of 2, 2, 2 gives the reverse.
void MatrixDType::UpdateFlags() {
    constexpr double tol = 1e-10;
    flags = 0;
    if (std::fabs(M[0][3]) < tol && std::fabs(M[1][3]) < tol && std::fabs(M[2][3]) < tol) flags |= kPersp;
    if (std::fabs(M[3][0]) < tol && std::fabs(M[3][1]) < tol && std::fabs(M[3][2]) < tol) flags |= kTrans;
    bool unit = true, diagonal = true;
    for (int r = 0; r < 3; ++r) {
        const double len2 = M[r][0] * M[r][0] + M[r][1] * M[r][1] + M[r][2] * M[r][2];
        if (!(std::fabs(len2 - 1.0) < tol)) unit = false;
        for (int c = 0; c < 3; ++c)
            if (r != c && std::fabs(M[r][c]) > tol) diagonal = false;
    }
    if (unit) flags |= kScale;
    if (diagonal) flags |= kRot;
}

void MatrixDType::TransposeRotation() {
    if (!HasRotation()) return;
    std::swap(M[0][1], M[1][0]);
    std::swap(M[0][2], M[2][0]);
    std::swap(M[1][2], M[2][1]);
}

MatrixDType MatrixDType::Transposed() const {
    MatrixDType t = *this;
    t.TransposeRotation();
    return t;
}

bool MatrixDType::operator==(const MatrixDType& o) const {
    // Equal numbers are not enough: an identity after RotateZ(0, true) holds the same values but
    // has kRot clear, so it differs from a fresh one. Equals applies the same rule.
    if (flags != o.flags) return false;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (M[r][c] != o.M[r][c]) return false;
    return true;
}

bool MatrixDType::Equals(const MatrixDType& o, double tolerance) const {
    if (flags != o.flags) return false;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(M[r][c] - o.M[r][c]) > tolerance) return false;
    return true;
}

Vector3d MatrixDType::TransformVector(const Vector3d& p) const {
    if (!HasRotation() && !HasScale()) return p;
    Vector3d q;
    for (int k = 0; k < 3; ++k) q[k] = p[0] * M[0][k] + p[1] * M[1][k] + p[2] * M[2][k];
    return q;
}

Vector3d MatrixDType::TransformPoint(const Vector3d& p) const {
    Vector3d q = TransformVector(p);
    if (HasTranslation()) q = q + Vector3d(M[3][0], M[3][1], M[3][2]);
    if (HasPerspective()) {
        // w is taken from the point after rotation, scale and translation, not from p, so this
        // step has to come last.
        const double w = M[0][3] * q[0] + M[1][3] * q[1] + M[2][3] * q[2] + 1.0;
        q.DivideBy(w);
    }
    return q;
}

MatrixDType MatrixDType::Multiply(const MatrixDType& b) const {
    const MatrixDType& a = *this;
    // The shortcuts hand back the other operand whole, its perspective column included; the full
    // product starts from an identity and never writes column 3.
    if (a.IsAffineIdentity()) return b;
    if (b.IsAffineIdentity()) return a;
    MatrixDType r(true);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) r.M[j][i] = b.M[j][0] * a.M[0][i] + b.M[j][1] * a.M[1][i] + b.M[j][2] * a.M[2][i];
    if (a.HasTranslation() || b.HasTranslation()) {
        // b acts first, so its translation passes through a's block before a's own is added: b
        // moving by (1, 0, 0) and a doubling, then moving by (0, 0, 5), give (2, 0, 5).
        for (int i = 0; i < 3; ++i)
            r.M[3][i] = b.M[3][0] * a.M[0][i] + b.M[3][1] * a.M[1][i] + b.M[3][2] * a.M[2][i] + a.M[3][i];
        r.ClearFlags(kTrans);
    }
    // Flags are merged, not measured: two turns that cancel still leave the result marked as
    // rotated.
    if (a.HasScale() || b.HasScale()) r.ClearFlags(kScale);
    if (a.HasRotation() || b.HasRotation()) r.ClearFlags(kRot);
    return r;
}

MatrixDType MatrixDType::Inverse() const {
    MatrixDType r(true);
    if (HasScale()) {
        const double (*a)[4] = M;
        double cof[3][3];
        cof[0][0] = a[1][1] * a[2][2] - a[1][2] * a[2][1];
        cof[0][1] = a[1][2] * a[2][0] - a[1][0] * a[2][2];
        cof[0][2] = a[1][0] * a[2][1] - a[1][1] * a[2][0];
        cof[1][0] = a[0][2] * a[2][1] - a[0][1] * a[2][2];
        cof[1][1] = a[0][0] * a[2][2] - a[0][2] * a[2][0];
        cof[1][2] = a[0][1] * a[2][0] - a[0][0] * a[2][1];
        cof[2][0] = a[0][1] * a[1][2] - a[0][2] * a[1][1];
        cof[2][1] = a[0][2] * a[1][0] - a[0][0] * a[1][2];
        cof[2][2] = a[0][0] * a[1][1] - a[0][1] * a[1][0];
        const double det = a[0][0] * cof[0][0] + a[0][1] * cof[0][1] + a[0][2] * cof[0][2];
        // A singular block is inverted with a large factor rather than refused.
        const double f = std::fabs(det) >= 1e-12 ? 1.0 / det : 1e12;
        // The swapped indices transpose the cofactors. For a diagonal of 2, 4, 5 the determinant
        // is 40 and cof[0][0] is 20, so the first entry becomes 0.5.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r.M[i][j] = cof[j][i] * f;
    } else {
        // With unit rows the transpose serves as the inverse. This presumes that the rows are also
        // perpendicular, which kScale does not record.
        r = *this;
        r.TransposeRotation();
    }
    if (HasTranslation()) {
        // Uses the inverted block, so that must be complete first. Doubling with a move of (4, 0,
        // 0) inverts to halving with a move of (-2, 0, 0).
        for (int j = 0; j < 3; ++j) r.M[3][j] = -(M[3][0] * r.M[0][j] + M[3][1] * r.M[1][j] + M[3][2] * r.M[2][j]);
    }
    r.flags = flags | kPersp;
    return r;
}

void MatrixDType::RotateX(double degrees, bool allRows) { RotateColumns(M, 1, 2, degrees, allRows); ClearFlags(kRot); }
void MatrixDType::RotateY(double degrees, bool allRows) { RotateColumns(M, 0, 2, degrees, allRows); ClearFlags(kRot); }
void MatrixDType::RotateZ(double degrees, bool allRows) { RotateColumns(M, 0, 1, degrees, allRows); ClearFlags(kRot); }
void MatrixDType::PreRotateX(double degrees) { RotateRows(M, 1, 2, degrees); ClearFlags(kRot); }
void MatrixDType::PreRotateY(double degrees) { RotateRows(M, 0, 2, degrees); ClearFlags(kRot); }
void MatrixDType::PreRotateZ(double degrees) { RotateRows(M, 0, 1, degrees); ClearFlags(kRot); }

MatrixDType MatrixDType::RotationZ(double degrees) {
    double c, s;
    SinCosDegrees(degrees, c, s);
    MatrixDType m(true);
    m.M[0][0] = c;
    // The sine signs are opposite to RotateZ: RotationZ(90) takes (1, 0, 0) to (0, -1, 0), while
    // RotateZ(90, true) on an identity takes it to (0, 1, 0).
    m.M[0][1] = -s;
    m.M[1][0] = s;
    m.M[1][1] = c;
    m.ClearFlags(kRot);
    return m;
}

// Scales columns, along the axes of the result, whereas PreScale scales rows, along the axes
// before the turn. After RotateZ(90, true) on an identity, row 0 is (0, 1, 0): Scale by (2, 1, 1)
// leaves it alone, PreScale makes it (0, 2, 0).
void MatrixDType::Scale(const Vector3d& s, bool translationToo) {
    if (HasRotation()) {
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) M[r][k] *= s[k];
    } else {
        for (int k = 0; k < 3; ++k) M[k][k] *= s[k];
    }
    if (translationToo && HasTranslation())
        for (int k = 0; k < 3; ++k) M[3][k] *= s[k];
    ClearFlags(kScale);
}

void MatrixDType::PreScale(const Vector3d& s) {
    if (HasRotation()) {
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c) M[k][c] *= s[k];
    } else {
        for (int k = 0; k < 3; ++k) M[k][k] *= s[k];
    }
    ClearFlags(kScale);
}

Vector3d MatrixDType::GetScale() const {
    if (!HasScale()) return Vector3d(1.0, 1.0, 1.0);
    return Vector3d(RowLength(M[0]), RowLength(M[1]), RowLength(M[2]));
}

void MatrixDType::SetScale(const Vector3d& s) {
    for (int r = 0; r < 3; ++r) {
        // Each row is first divided by its length, so that s replaces the old scale instead of
        // multiplying it. SetRow also clears kRot, so PreScale takes its whole-row branch.
        Vector3d row = GetRow(r);
        row.DivideBy(row.Length());
        SetRow(r, row);
    }
    PreScale(s);
}

void MatrixDType::RemoveScale() {
    SetFlags(kScale);
    for (int r = 0; r < 3; ++r) {
        const double len = RowLength(M[r]);
        for (int c = 0; c < 3; ++c) M[r][c] /= len;
    }
}

void MatrixDType::RemoveRotation() {
    SetFlags(kRot);
    for (int r = 0; r < 3; ++r) {
        const double len = RowLength(M[r]);
        for (int c = 0; c < 3; ++c) M[r][c] = r == c ? len : 0.0;
    }
}

namespace {

// Cyclic Jacobi on a symmetric 3x3 matrix: eigenvalues d and eigenvectors as
// the columns of v. False when 50 sweeps do not converge.
bool Jacobi3(double a[3][3], double d[3], double v[3][3]) {
    double b[3], z[3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) v[i][j] = i == j ? 1.0 : 0.0;
        b[i] = d[i] = a[i][i];
        z[i] = 0.0;
    }
    auto rotate = [](double m[3][3], int i, int j, int k, int l, double s, double tau) {
        const double g = m[i][j], h = m[k][l];
        m[i][j] = g - s * (h + g * tau);
        m[k][l] = h + s * (g - h * tau);
    };
    static const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (int sweep = 1; sweep <= 50; ++sweep) {
        const double sum = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
        if (sum < 1e-10) return true;
        const double threshold = sweep < 4 ? 0.2 * sum / 9.0 : 0.0;
        for (const auto& pq : pairs) {
            const int p = pq[0], q = pq[1];
            const double g = 100.0 * std::fabs(a[p][q]);
            if (sweep > 4 && g < 1e-10) {
                a[p][q] = 0.0;
            } else if (std::fabs(a[p][q]) > threshold) {
                double h = d[q] - d[p];
                double t;
                if (g < 1e-10) {
                    t = a[p][q] / h;
                } else {
                    // t is the tangent of the smaller angle that zeroes a[p][q], so its size stays
                    // at or below 1. With d[p] = d[q] = 2 and an entry of 1, theta is 0, t is 1,
                    // and the eigenvalues become 1 and 3.
                    const double theta = 0.5 * h / a[p][q];
                    t = 1.0 / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                    if (theta < 0.0) t = -t;
                }
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double s = t * c;
                const double tau = s / (1.0 + c);
                h = t * a[p][q];
                z[p] -= h;
                z[q] += h;
                d[p] -= h;
                d[q] += h;
                a[p][q] = 0.0;
                // j is the one index besides p and q. The ranges keep to entries above the
                // diagonal, the only half kept up to date: pair (0, 2) leaves j = 1 and mixes
                // a[0][1] with a[1][2].
                for (int j = 0; j < p; ++j) rotate(a, j, p, j, q, s, tau);
                for (int j = p + 1; j < q; ++j) rotate(a, p, j, j, q, s, tau);
                for (int j = q + 1; j < 3; ++j) rotate(a, p, j, q, j, s, tau);
                for (int j = 0; j < 3; ++j) rotate(v, j, p, j, q, s, tau);
            }
        }
        // Rebuilds d from the summed changes of the sweep, which limits the rounding that single
        // updates pile up.
        for (int i = 0; i < 3; ++i) {
            b[i] += z[i];
            d[i] = b[i];
            z[i] = 0.0;
        }
    }
    return false;
}

}  // namespace

bool MatrixDType::GetPrincipalAxes(Vector3d& a0, Vector3d& a1, Vector3d& a2) const {
    double a[3][3], d[3], v[3][3];
    // Jacobi3 overwrites its input, hence the copy. It ignores the entries below the diagonal, so
    // the block has to be symmetric.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a[i][j] = M[i][j];
    if (!Jacobi3(a, d, v)) return false;
    Vector3d out[3];
    // Takes rows of v, not columns: out[i] gathers coordinate i of all three eigenvectors.
    for (int i = 0; i < 3; ++i) out[i] = Vector3d(v[i][0], v[i][1], v[i][2]);
    // Component 0 of every axis belongs to the largest eigenvalue.
    int swapWith = -1;
    // Only the largest eigenvalue is brought to the front; the other two are not sorted. For d =
    // (1, 3, 2), d[2] beats d[0] but not d[1], so 1 is chosen.
    if (d[2] > d[0]) swapWith = d[2] > d[1] ? 2 : 1;
    else if (d[0] <= d[1]) swapWith = 1;
    if (swapWith > 0)
        for (auto& o : out) std::swap(o[0], o[swapWith]);
    a0 = out[0];
    a1 = out[1];
    a2 = out[2];
    return true;
}

void MatrixDType::Print() const {
    std::string text;
    char buf[64];
    // Each line holds one column without separators, so the translation appears as the last value
    // of the first three lines.
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            std::snprintf(buf, sizeof buf, "%f", M[r][c]);
            text += buf;
        }
        text += "\n";
    }
    if (HasRotation()) text += "Rot   ";
    if (HasScale()) text += "Scale ";
    if (HasTranslation()) text += "Trans ";
    if (HasPerspective()) text += "Persp ";
    text += "\n";
    trace::Write(text);
}

std::ostream& operator<<(std::ostream& os, const MatrixDType& m) {
    os << "Matrix Type" << '\n';
    for (int r = 0; r < 4; ++r) os << "[" << m.M[r][0] << ", " << m.M[r][1] << ", " << m.M[r][2] << "]" << '\n';
    return os;
}

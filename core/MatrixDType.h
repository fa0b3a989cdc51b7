// A 4x4 double transform matrix in the row-vector convention (p' = p * M):
// the upper-left 3x3 block holds rotation and scale, row 3 the translation,
// column 3 the perspective terms. A flag word records which parts are absent
// so that products, inverses and point transforms can skip work.
#pragma once

#include "core/VectorTypes.h"

#include <iosfwd>

class MatrixDType {
public:
    // A set bit means the part is absent (identity).
    static constexpr int kRot = 1;     // off-diagonal 3x3 entries are 0
    static constexpr int kScale = 2;   // the 3x3 rows have unit length
    static constexpr int kTrans = 4;   // row 3 is 0
    static constexpr int kPersp = 16;  // column 3 (rows 0-2) is 0
    static constexpr int kAllFlags = kRot | kScale | kTrans | kPersp;

    explicit MatrixDType(bool identity = true);

    double M[4][4];
    int flags;

    // Rows 0-2 only; any other row is refused (nothing written, zero vector read).
    void SetRow(int i, const Vector3d& v);
    Vector3d GetRow(int i) const;
    void GetRow(int i, Vector3d& out) const;

    void SetTranslation(const Vector3d& t);
    Vector3d GetTranslation() const;
    void ClearTranslation();
    void SetPerspective(const Vector3d& p);
    Vector3d GetPerspective() const;
    void ClearPerspective();

    bool HasRotation() const { return !(flags & kRot); }
    bool HasScale() const { return !(flags & kScale); }
    bool HasTranslation() const { return !(flags & kTrans); }
    bool HasPerspective() const { return !(flags & kPersp); }
    bool IsAffineIdentity() const { return (flags & (kRot | kScale | kTrans)) == (kRot | kScale | kTrans); }
    void SetFlags(int bits) { flags |= bits; }
    void ClearFlags(int bits) { flags &= ~bits; }
    void UpdateFlags();

    void TransposeRotation();
    MatrixDType Transposed() const;

    bool operator==(const MatrixDType& o) const;
    bool Equals(const MatrixDType& o, double tolerance) const;

    Vector3d TransformPoint(const Vector3d& p) const;
    Vector3d TransformVector(const Vector3d& v) const;
    // B applied first, this matrix second.
    MatrixDType Multiply(const MatrixDType& b) const;
    MatrixDType Inverse() const;

    void RotateX(double degrees, bool allRows);
    void RotateY(double degrees, bool allRows);
    void RotateZ(double degrees, bool allRows);
    void PreRotateX(double degrees);
    void PreRotateY(double degrees);
    void PreRotateZ(double degrees);
    static MatrixDType RotationZ(double degrees);

    void Scale(const Vector3d& s, bool translationToo);
    void PreScale(const Vector3d& s);
    Vector3d GetScale() const;
    void SetScale(const Vector3d& s);
    void RemoveScale();
    void RemoveRotation();

    // Eigenvectors of the symmetric 3x3 block, largest eigenvalue's component
    // first. False (outputs untouched) when the iteration does not converge.
    bool GetPrincipalAxes(Vector3d& a0, Vector3d& a1, Vector3d& a2) const;

    // Columns as "%f" values to the debug log, then the parts present.
    void Print() const;
};

std::ostream& operator<<(std::ostream& os, const MatrixDType& m);

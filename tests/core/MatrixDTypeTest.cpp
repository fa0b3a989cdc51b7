/*
 * Checks a 4x4 matrix type for row vectors, and the quaternions that go with it, against results
 * worked out by hand. Points are multiplied from the left, so row 3 holds the translation and
 * column 3 the perspective terms. The matrix carries flags in which a set bit means that a part is
 * absent; the methods rely on them, while writing M directly leaves them stale until UpdateFlags
 * is called. Exact comparison is used where no rounding is allowed, and a tolerance elsewhere.
 */
#include "core/MatrixDType.h"

#include "controls/DebugLogStream.h"
#include "core/CollisionTypes.h"
#include "platform/fs.h"
#include "platform/trace.h"
#include "support/ExpectNear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

using testsupport::ExpectNear;

// 23 is 1 + 2 + 4 + 16: rotation, scale, translation and perspective all absent. UpdateFlags has
// to reach the same value from the elements, so the constructor's flags and numbers agree.
TEST(MatrixDType, NewMatrixHasAllPartsAbsent) {
    MatrixDType m;
    EXPECT_EQ(m.flags, 23);
    EXPECT_TRUE(m.IsAffineIdentity());
    m.UpdateFlags();
    EXPECT_EQ(m.flags, 23);
    MatrixDType blank(false);
    EXPECT_EQ(blank.flags, 23);
    EXPECT_EQ(blank.GetPerspective(), Vector3d(0, 0, 0));
}

// The comparisons are exact on purpose. The cosine of 90 degrees computed from a rounded pi is
// about 6e-17 rather than 0, so quarter turns need exact values of their own.
TEST(MatrixDType, QuarterTurnsAreExact) {
    MatrixDType m;
    m.RotateZ(90, false);
    EXPECT_EQ(m.M[0][0], 0.0);
    EXPECT_EQ(m.M[0][1], 1.0);
    EXPECT_EQ(m.M[1][0], -1.0);
    EXPECT_EQ(m.M[1][1], 0.0);
    EXPECT_TRUE(m.HasRotation());
    // A point goes round the opposite way to the column form: (1,0,0)*M = row 0.
    EXPECT_EQ(m.TransformPoint(Vector3d(1, 0, 0)), Vector3d(0, 1, 0));

    MatrixDType h;
    h.RotateX(180, false);
    EXPECT_EQ(h.M[1][1], -1.0);
    EXPECT_EQ(h.M[2][2], -1.0);
    EXPECT_EQ(h.M[1][2], 0.0);
    // The static RotationZ turns the opposite way to the member RotateZ: -90 here gives the same
    // elements as RotateZ(90) above. Swapping one for the other needs a change of sign.
    MatrixDType z = MatrixDType::RotationZ(-90);
    EXPECT_EQ(z.M[0][1], 1.0);
    EXPECT_EQ(z.M[1][0], -1.0);
}

TEST(MatrixDType, RotationsOnlyTouchTheTranslationRowWhenAsked) {
    MatrixDType a, b;
    a.SetTranslation(Vector3d(1, 2, 3));
    b.SetTranslation(Vector3d(1, 2, 3));
    a.RotateZ(90, false);
    b.RotateZ(90, true);
    EXPECT_EQ(a.GetTranslation(), Vector3d(1, 2, 3));
    // With the flag set the translation is rotated too: (1,2,3) becomes x = 2 * -1 = -2 and y = 1
    // * 1 = 1, with z unchanged.
    EXPECT_EQ(b.GetTranslation(), Vector3d(-2, 1, 3));
    // Pre-rotation is the rotation applied first, post-rotation the one applied last.
    MatrixDType m;
    m.RotateX(35, false);
    // Uneven scaling does not commute with a turn about z, so a mix-up of pre- and post-rotation
    // would show in the results.
    m.Scale(Vector3d(1.5, 0.5, 2), false);
    MatrixDType p;
    p.RotateZ(27, false);
    MatrixDType pre = m, post = m;
    pre.PreRotateZ(27);
    post.RotateZ(27, false);
    const Vector3d v(0.3, -0.7, 2);
    ExpectNear(pre.TransformVector(v), m.TransformVector(p.TransformVector(v)), 1e-12);
    ExpectNear(post.TransformVector(v), p.TransformVector(m.TransformVector(v)), 1e-12);
}

TEST(MatrixDType, RowsOutsideTheBlockAreRefused) {
    MatrixDType m;
    m.SetRow(3, Vector3d(9, 9, 9));
    m.SetRow(-1, Vector3d(9, 9, 9));
    EXPECT_EQ(m, MatrixDType());  // nothing written, flags unchanged
    // Row 3 now really holds a 5, so the zero vector from GetRow comes from the index check and
    // not from the contents.
    m.M[3][0] = 5;
    EXPECT_EQ(m.GetRow(3), Vector3d(0, 0, 0));
    Vector3d out(7, 7, 7);
    // The form with an output argument overwrites it with zero for a bad index, so the caller's 7s
    // don't survive.
    m.GetRow(4, out);
    EXPECT_EQ(out, Vector3d(0, 0, 0));
    // The row is a pure scale, yet the rotation bit is cleared as well: SetRow does not examine
    // what it was given, and only marks both parts as possibly present.
    m.SetRow(1, Vector3d(0, 2, 0));
    EXPECT_EQ(m.GetRow(1), Vector3d(0, 2, 0));
    EXPECT_EQ(m.flags, 23 & ~(MatrixDType::kRot | MatrixDType::kScale));
}

// Neither operand has rotation or scale, and the product must not claim them either, since the
// flags of the result are used by later operations.
TEST(MatrixDType, ProductOfTranslationsSumsThem) {
    MatrixDType a, b;
    a.SetTranslation(Vector3d(1, 2, 3));
    b.SetTranslation(Vector3d(10, 20, 30));
    MatrixDType r = a.Multiply(b);
    EXPECT_TRUE(r.HasTranslation());
    EXPECT_FALSE(r.HasRotation());
    EXPECT_FALSE(r.HasScale());
    EXPECT_EQ(r.GetTranslation(), Vector3d(11, 22, 33));
}

// a.Multiply(b) acts on a point as b first and then a. For row vectors this means that the stored
// block is b's times a's, the reverse of how the call reads.
TEST(MatrixDType, ProductAppliesTheArgumentFirst) {
    MatrixDType a, b;
    a.RotateZ(30, false);
    a.SetTranslation(Vector3d(1, -2, 0.5));
    b.RotateX(-40, false);
    b.Scale(Vector3d(2, 1, 0.5), false);
    b.SetTranslation(Vector3d(0, 3, -1));
    const Vector3d p(0.2, 0.4, -1.5);
    ExpectNear(a.Multiply(b).TransformPoint(p), a.TransformPoint(b.TransformPoint(p)), 1e-12);
    // Identity on either side hands back the other operand unchanged.
    EXPECT_EQ(MatrixDType().Multiply(b), b);
    EXPECT_EQ(a.Multiply(MatrixDType()), a);
}

TEST(MatrixDType, InverseUndoesTheTransform) {
    MatrixDType rigid;
    rigid.RotateY(25, false);
    rigid.RotateX(-70, false);
    rigid.SetTranslation(Vector3d(4, 5, -6));
    MatrixDType scaled = rigid;
    // Passing true scales the translation along with the block, from (4,5,-6) to (8,15,-3). The
    // loop thus covers a rigid matrix and one whose inverse must also undo uneven scale.
    scaled.Scale(Vector3d(2, 3, 0.5), true);
    const Vector3d p(1.5, -2, 0.25);
    for (const MatrixDType& m : {rigid, scaled}) {
        MatrixDType inv = m.Inverse();
        ExpectNear(inv.TransformPoint(m.TransformPoint(p)), p, 1e-12);
        EXPECT_EQ(inv.flags, m.flags | MatrixDType::kPersp);
    }
}

// Row 1 is twice row 0, so the determinant is 0 and its reciprocal would be infinite. The factor
// 1e12 takes its place, which keeps the result finite but not a true inverse.
TEST(MatrixDType, SingularBlockInvertsWithTheLargeFactor) {
    MatrixDType m;
    m.SetRow(0, Vector3d(1, 2, 3));
    m.SetRow(1, Vector3d(2, 4, 6));
    m.SetRow(2, Vector3d(0, 1, 1));
    MatrixDType inv = m.Inverse();
    // Adjugate entry (0,0) = 4*1 - 6*1 = -2, times 1e12.
    EXPECT_DOUBLE_EQ(inv.M[0][0], -2e12);
    EXPECT_DOUBLE_EQ(inv.M[0][1], 1e12);  // cofactor (1,0) = 3*1 - 2*1
    // The cofactor here is 1*6 - 3*2 = 0. Multiplied by an infinite factor it would be NaN; with
    // 1e12 it stays finite.
    EXPECT_TRUE(std::isfinite(inv.M[1][2]));
}

// The elements are written directly in several rows, so only UpdateFlags can notice them. A part
// counts as present beyond a small tolerance: a translation of 1e-9 clears its bit, 1e-11 does
// not.
TEST(MatrixDType, UpdateFlagsReadsTheParts) {
    struct Case {
        const char* what;
        void (*make)(MatrixDType&);
        int flags;
    } cases[] = {
        {"identity", [](MatrixDType&) {}, 23},
        {"rotation", [](MatrixDType& m) { m.RotateZ(10, false); }, 23 & ~1},
        {"scale", [](MatrixDType& m) { m.M[1][1] = 2; }, 23 & ~2},
        {"translation", [](MatrixDType& m) { m.M[3][2] = 1e-9; }, 23 & ~4},
        {"tiny translation", [](MatrixDType& m) { m.M[3][2] = 1e-11; }, 23},
        {"perspective", [](MatrixDType& m) { m.M[0][3] = 0.1; }, 23 & ~16},
    };
    for (const Case& c : cases) {
        MatrixDType m;
        c.make(m);
        m.UpdateFlags();
        EXPECT_EQ(m.flags, c.flags) << c.what;
    }
}

// The divisor is taken from the point after translation. Using the original point would give w =
// 0.5*1 + 1 = 1.5 and a different result.
TEST(MatrixDType, PerspectiveDividesTheTransformedPoint) {
    MatrixDType m;
    m.SetTranslation(Vector3d(1, 0, 0));
    m.SetPerspective(Vector3d(0.5, 0, 0));
    // q = (2,0,0) after translation, w = 0.5*2 + 1 = 2.
    EXPECT_EQ(m.TransformPoint(Vector3d(1, 0, 0)), Vector3d(1, 0, 0));
    m.ClearPerspective();
    EXPECT_EQ(m.TransformPoint(Vector3d(1, 0, 0)), Vector3d(2, 0, 0));
    m.ClearTranslation();
    EXPECT_EQ(m.GetTranslation(), Vector3d(0, 0, 0));
    EXPECT_TRUE(m.IsAffineIdentity());
}

TEST(MatrixDType, ScaleOperations) {
    MatrixDType m;
    m.RotateZ(30, false);
    m.SetScale(Vector3d(2, 3, 4));
    ExpectNear(m.GetScale(), Vector3d(2, 3, 4), 1e-12);
    // The scale has to leave the rows as well as the flag, so GetScale is asked again after
    // ClearFlags has touched the scale bit.
    m.RemoveScale();
    EXPECT_FALSE(m.HasScale());
    ExpectNear(m.GetScale(), Vector3d(1, 1, 1));
    m.ClearFlags(MatrixDType::kScale);
    ExpectNear(m.GetScale(), Vector3d(1, 1, 1), 1e-12);
    m.Scale(Vector3d(2, 2, 2), false);
    // Dropping the rotation keeps the scale: the factor 2 ends up on the diagonal, and the
    // off-diagonal element is exactly 0 rather than a rounding remainder.
    m.RemoveRotation();
    EXPECT_FALSE(m.HasRotation());
    EXPECT_NEAR(m.M[0][0], 2, 1e-12);
    EXPECT_EQ(m.M[0][1], 0.0);
    // Without rotation only the diagonal scales, the translation when asked.
    MatrixDType d;
    d.SetTranslation(Vector3d(1, 1, 1));
    d.Scale(Vector3d(2, 3, 4), true);
    EXPECT_EQ(d.GetTranslation(), Vector3d(2, 3, 4));
    EXPECT_EQ(d.M[1][1], 3.0);
}

// The axes are read across the three outputs, not one per vector: component k of a0, a1 and a2
// gives the x, y and z of axis k. For eigenvalue 5 that is a0[0] = 0 and a1[0] = 1.
TEST(MatrixDType, PrincipalAxesPutTheLargestFirst) {
    MatrixDType m;
    m.SetRow(0, Vector3d(1, 0, 0));
    m.SetRow(1, Vector3d(0, 5, 0));
    m.SetRow(2, Vector3d(0, 0, 2));
    Vector3d a0(9, 9, 9), a1 = a0, a2 = a0;
    ASSERT_TRUE(m.GetPrincipalAxes(a0, a1, a2));
    // Component 0 belongs to eigenvalue 5 (the y axis).
    EXPECT_EQ(a1[0], 1.0);
    EXPECT_EQ(a0[0], 0.0);

    MatrixDType s;
    s.SetRow(0, Vector3d(2, 1, 0));
    s.SetRow(1, Vector3d(1, 2, 0));
    s.SetRow(2, Vector3d(0, 0, 1));
    ASSERT_TRUE(s.GetPrincipalAxes(a0, a1, a2));
    // Eigenvalue 3 has the eigenvector (1,1,0)/sqrt2.
    EXPECT_NEAR(std::fabs(a0[0]), std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(std::fabs(a1[0]), std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(a2[0], 0.0, 1e-9);

    MatrixDType bad;
    // With NaN in the block the call reports failure and leaves the outputs as the caller set
    // them.
    bad.M[0][1] = bad.M[1][0] = std::nan("");
    Vector3d u(7, 7, 7), v = u, w = u;
    EXPECT_FALSE(bad.GetPrincipalAxes(u, v, w));
    EXPECT_EQ(u, Vector3d(7, 7, 7));
}

// The two forms differ in layout. Print writes the transpose, with the translation in the last
// column and no space between numbers, so "1.0000000.000000" is 1 followed by 0. The stream form
// writes the rows as stored and leaves out the perspective column.
TEST(MatrixDType, PrintAndStreamForms) {
    MatrixDType m;
    m.SetTranslation(Vector3d(1, 2, 3));
    const std::string path = DebugLogStream::DefaultPath();
    std::string before;
    // The log may already hold text from earlier runs, so its contents are kept and only what
    // Print appends is compared.
    files::ReadFile(path, before);
    // As the program does: core traces into the debug log.
    trace::SetLog(&DebugLog());
    m.Print();
    trace::SetLog(nullptr);
    std::string after;
    files::ReadFile(path, after);
    // A fatal check, because substr throws if the log has become shorter than it was before.
    ASSERT_GE(after.size(), before.size());
    EXPECT_EQ(after.substr(before.size()),
              "1.0000000.0000000.0000001.000000\n"
              "0.0000001.0000000.0000002.000000\n"
              "0.0000000.0000001.0000003.000000\n"
              "0.0000000.0000000.0000001.000000\n"
              "Trans \n");
    std::ostringstream os;
    os << m;
    EXPECT_EQ(os.str(), "Matrix Type\n[1, 0, 0]\n[0, 1, 0]\n[0, 0, 1]\n[1, 2, 3]\n");
}

// Angles go in as degrees and come out as radians: 30 + 60 gives pi/2.
TEST(QuaternionOps, ProductInPlaceAndAxisAngle) {
    QuaternionType q = QuaternionType::aboutZ(30);
    q *= QuaternionType::aboutZ(60);
    Vector3d axis;
    double angle = 0;
    q.GetAxisAngle(axis, angle);
    ExpectNear(axis, Vector3d(0, 0, 1));
    EXPECT_NEAR(angle, 3.141592653589793 / 2, 1e-12);
    QuaternionType id;
    // The identity has no axis, so zero is written to both outputs, replacing the values left from
    // the call above.
    id.GetAxisAngle(axis, angle);
    EXPECT_EQ(axis, Vector3d(0, 0, 0));
    EXPECT_EQ(angle, 0.0);
    // Itself on the left: x then y differs from y then x.
    QuaternionType a = QuaternionType::aboutX(90), b = QuaternionType::aboutY(90);
    QuaternionType ab = a;
    ab *= b;
    EXPECT_EQ(ab, a * b);
}

}  // namespace

/*
 * Tests the geometry types used together for collision work: axis-aligned boxes, quaternions,
 * frames made of a rotation and a translation, and triangles. Boxes keep single-precision corners
 * and a dirty flag that stands for empty, while points and frames use doubles. The overlap test
 * places one box in the space of another through a frame, and frames read from matrices are
 * compared with VTK's own. The byte and XML forms of a box are written and read back.
 */
#include "core/CollisionTypes.h"
#include "core/Markup.h"
#include "tests/support/ExpectNear.h"

#include <gtest/gtest.h>

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkTransform.h>

#include <cmath>
#include <random>

namespace {

// A new box starts dirty, which means empty, so the flag is cleared once both corners are set.
BBoxType UnitBox() {
    BBoxType box;
    box.setMin(0, 0, 0);
    box.setMax(1, 1, 1);
    box.clearDirty();
    return box;
}

// The geometry here is exact to 1e-12 unless a check says otherwise.
void ExpectNear(const Vector3d& a, const Vector3d& b, double tol = 1e-12) { testsupport::ExpectNear(a, b, tol); }

// The rotation of a quaternion applied to the three axes equals the matrix columns.
void ExpectSameRotation(const QuaternionType& q, vtkMatrix4x4* m, double tol) {
    // Turning unit axis c gives column c of the rotation matrix. Comparing the effect and not the
    // four parts matters because q and -q are the same rotation.
    for (int c = 0; c < 3; ++c) {
        Vector3d axis(0, 0, 0);
        axis[c] = 1.0;
        const Vector3d r = q.rotate(axis);
        for (int row = 0; row < 3; ++row) EXPECT_NEAR(r[row], m->GetElement(row, c), tol) << row << "," << c;
    }
}

}  // namespace

TEST(BBoxType, ExtendsFromEmptyAndContainsItsFaces) {
    BBoxType box;
    EXPECT_TRUE(box.isDirty());
    // The first point replaces the empty state and becomes both corners. Growing from zero corners
    // would wrongly leave the minimum at the origin.
    box.extend(Vector3d(1, 2, 3));
    EXPECT_FALSE(box.isDirty());
    EXPECT_EQ(box.corner(false), Vector3d(1, 2, 3));
    EXPECT_EQ(box.corner(true), Vector3d(1, 2, 3));
    box.extendAll({Vector3d(-1, 5, 3), Vector3d(1, 2, 3), Vector3d(0, 0, 4)});
    EXPECT_EQ(box.corner(false), Vector3d(-1, 0, 3));
    EXPECT_EQ(box.corner(true), Vector3d(1, 5, 4));
    float low, high;
    // Axis 1 is y, whose values so far are 2, 5, 2 and 0.
    box.getBounds(1, low, high);
    EXPECT_EQ(low, 0.0f);
    EXPECT_EQ(high, 5.0f);

    const BBoxType unit = UnitBox();
    EXPECT_TRUE(unit.contains(Vector3d(1, 0.5, 0)));            // on two faces
    // Floats just above 1 are about 1.2e-7 apart, so 1 + 1e-10 rounds to 1 and counts as on the
    // face, while 1 + 1e-6 stays outside.
    EXPECT_TRUE(unit.contains(Vector3d(1 + 1e-10, 0.5, 0.5)));   // beyond single precision
    EXPECT_FALSE(unit.contains(Vector3d(1 + 1e-6, 0.5, 0.5)));
    EXPECT_FALSE(unit.contains(Vector3d(0.5, -0.01, 0.5)));
    box.clear();
    EXPECT_TRUE(box.isDirty());
}

TEST(BBoxType, SegmentIntersection) {
    const BBoxType box = UnitBox();
    struct Case {
        const char* what;
        Vector3d a, b;
        bool hit;
    };
    // Contact counts as a hit. The line x + y = 2 meets the box only at the edge (1, 1), while x +
    // y = 2.02 passes at (1, 1.02) and misses. Several misses overlap the box on some axes, so no
    // single axis decides them.
    const Case cases[] = {
        {"one end inside", {0.5, 0.5, 0.5}, {9, 9, 9}, true},
        {"wholly beyond max x", {2, -5, 0}, {3, 5, 1}, false},
        {"wholly below min z", {0, 0, -1}, {1, 1, -0.5}, false},
        {"straight through along x", {-1, 0.5, 0.5}, {2, 0.5, 0.5}, true},
        {"through along y", {0.5, -3, 0.5}, {0.5, 3, 0.5}, true},
        {"diagonal through", {-1, -1, -1}, {2, 2, 2}, true},
        {"passes beside in x", {1.5, -1, 0.5}, {1.5, 2, 0.5}, false},
        {"crosses the y slab outside z", {0.5, -1, 3}, {0.5, 2, 2}, false},
        {"enters through the z faces", {0.5, 0.5, -2}, {0.5, 0.5, 3}, true},
        {"misses the corner", {1.6, -0.5, 0.5}, {2.5, 0.5, 0.5}, false},
        {"in and out through the x faces, oblique", {-1, 0.2, 0.3}, {2, 0.8, 0.6}, true},
        {"touches an edge", {2, 0, 0.5}, {0, 2, 0.5}, true},
        {"passes the edge outside", {2, 0.02, 0.5}, {0.02, 2, 0.5}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(box.intersectsSegment(c.a, c.b), c.hit) << c.what;
        // Swapping the ends must not change the answer, which guards against a test that depends
        // on the direction's sign.
        EXPECT_EQ(box.intersectsSegment(c.b, c.a), c.hit) << c.what << " (reversed)";
    }
}

TEST(BBoxType, OverlapsThroughAFrame) {
    const BBoxType box = UnitBox();
    BBoxType small;
    small.setMin(0.4f, 0.4f, 0.4f);
    small.setMax(0.6f, 0.6f, 0.6f);
    small.clearDirty();
    BBoxType big;
    big.setMin(-5, -5, -5);
    big.setMax(5, 5, 5);
    big.clearDirty();

    struct Case {
        const char* what;
        const BBoxType& self;
        const BBoxType& other;
        FrameType f;
        bool overlap;
    };
    FrameType shifted(QuaternionType(1, 0, 0, 0), Vector3d(0.5, 0.5, 0));
    FrameType far(QuaternionType(1, 0, 0, 0), Vector3d(3, 0, 0));
    FrameType turned = FrameType::identity();
    turned.rotateZ(45.0);
    // Set after the turn, because rotateZ would turn an existing translation as well. The other
    // box's corner (0, 1) lands at about (0.49, 0.91), inside the unit box.
    turned.setTranslation(Vector3d(1.2, 0.2, 0));  // a corner pokes into the box
    // In the two containment cases no faces cross, so a test of edges against faces alone would
    // miss them. They are tried with either box as the inner one.
    const Case cases[] = {
        {"shifted copy", box, box, shifted, true},
        {"far apart", box, box, far, false},
        {"other wholly inside", box, small, FrameType::identity(), true},
        {"this wholly inside the other", box, big, FrameType::identity(), true},
        {"turned corner reaches in", box, box, turned, true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.self.overlaps(c.other, c.f), c.overlap) << c.what;
}

TEST(BBoxType, RayHitsTheCandidatePlane) {
    const BBoxType box = UnitBox();
    struct Case {
        const char* what;
        Vector3d origin, direction;
        bool hit;
        Vector3d point;
    };
    // An origin inside the box is itself the hit point. The oblique ray reaches x = 0 after one
    // step at y = 0.5 and hits, but with direction (1, 10, 0) it arrives there at y = 10.5 and
    // misses.
    const Case cases[] = {
        {"origin inside", {0.5, 0.5, 0.5}, {1, 0, 0}, true, {0.5, 0.5, 0.5}},
        {"from below z", {0.5, 0.25, -3}, {0, 0, 1}, true, {0.5, 0.25, 0}},
        {"oblique from the left", {-1, 0, 0.5}, {1, 0.5, 0}, true, {0, 0.5, 0.5}},
        {"pointing away", {0.5, 0.5, 3}, {0, 0, 1}, false, {}},
        {"missing beside", {-1, 2, 0.5}, {1, 0, 0}, false, {}},
        {"leaving the y range before the face", {-1, 0.5, 0.5}, {1, 10, 0}, false, {}},
        {"from above y, passing under the box", {0.5, 2, 0.5}, {0, 1, 0}, false, {}},
        {"from above y, downwards", {0.5, 2, 0.5}, {0, -1, 0}, true, {0.5, 1, 0.5}},
    };
    for (const Case& c : cases) {
        // The starting value lies outside the box, so a hit that leaves the output untouched is
        // noticed. On a miss the output is not checked.
        Vector3d hit(-7, -7, -7);
        EXPECT_EQ(box.intersectRay(c.origin, c.direction, hit), c.hit) << c.what;
        if (c.hit) {
            ExpectNear(hit, c.point);
        }
    }
}

// Six floats of four bytes and one flag byte make 25, so a start at offset 2 ends at 27. The
// maximum z is below the minimum z on purpose of the data alone: corners are stored as given, not
// put in order.
TEST(BBoxType, TwentyFiveByteFormRoundTrips) {
    for (bool dirty : {false, true}) {
        BBoxType box;
        box.setMin(-1.25f, 0.1f, 3);
        box.setMax(2, 4.5f, 1e-3f);
        box.d_dirtyFlag = dirty;
        char bytes[30] = {};
        int pos = 2;
        box.writeBytes(bytes, pos);
        EXPECT_EQ(pos, 27);
        BBoxType back;
        pos = 2;
        ASSERT_TRUE(back.readBytes(bytes, sizeof bytes, pos));
        EXPECT_EQ(pos, 27);
        EXPECT_EQ(back.corner(false), box.corner(false));
        EXPECT_EQ(back.corner(true), box.corner(true));
        EXPECT_EQ(back.isDirty(), dirty);
    }
    // Doubles are narrowed; any non-zero flag byte reads as empty.
    BBoxType box;
    box.extend(Vector3d(0.1, 0.2, 0.3));
    char bytes[25];
    int pos = 0;
    box.writeBytes(bytes, pos);
    // Byte 24 is the flag, right after the six floats.
    bytes[24] = 7;
    BBoxType back;
    pos = 0;
    ASSERT_TRUE(back.readBytes(bytes, sizeof bytes, pos));
    // The value went through a float, so it comes back as about 0.1000000015 and would not equal
    // the double 0.1.
    EXPECT_EQ(back.corner(false).x, static_cast<double>(0.1f));
    EXPECT_TRUE(back.isDirty());
    pos = 1;
    // From offset 1 only 24 bytes remain, one too few. The read is refused and the position stays
    // where it was.
    EXPECT_FALSE(back.readBytes(bytes, sizeof bytes, pos));
    EXPECT_EQ(pos, 1);
}

TEST(QuaternionType, ProductRotationAndInverse) {
    // The constructor takes w, x, y, z. The products below fix the order of multiplication: i * j
    // is k, and swapping the factors flips the sign.
    const QuaternionType i(0, 1, 0, 0), j(0, 0, 1, 0), k(0, 0, 0, 1);
    EXPECT_EQ(i * j, k);
    EXPECT_EQ(j * i, QuaternionType(0, 0, 0, -1));
    EXPECT_EQ(k * k, QuaternionType(-1, 0, 0, 0));

    // Angles are in degrees and turns are right-handed: Z takes x to y, X takes y to z, Y takes z
    // to x.
    ExpectNear(QuaternionType::aboutZ(90).rotate(Vector3d(1, 0, 0)), Vector3d(0, 1, 0));
    ExpectNear(QuaternionType::aboutX(90).rotate(Vector3d(0, 1, 0)), Vector3d(0, 0, 1));
    ExpectNear(QuaternionType::aboutY(90).rotate(Vector3d(0, 0, 1)), Vector3d(1, 0, 0));

    // The squared length is 4 + 1 + 1 + 9 = 15, so this is not a unit quaternion. Its inverse has
    // to divide the conjugate by 15; the conjugate alone would give w = 15 here.
    const QuaternionType q(2, 1, -1, 3);
    const QuaternionType product = q * q.inverse();
    EXPECT_NEAR(product.w(), 1.0, 1e-15);
    ExpectNear(product.vec(), Vector3d(0, 0, 0), 1e-15);
    EXPECT_EQ(q.conjugate(), QuaternionType(2, -1, 1, -3));
    EXPECT_EQ(q.norm2(), 15.0);
}

TEST(FrameType, CompositionInverseAndRotation) {
    // Every call returns the same shared object, so code that wants to change a frame works on a
    // copy, as the next lines do.
    EXPECT_EQ(&FrameType::identity(), &FrameType::identity());
    EXPECT_EQ(FrameType::identity(), FrameType());

    FrameType f = FrameType::identity();
    f.rotateZ(90);
    f.setTranslation(Vector3d(1, 2, 3));
    FrameType g = FrameType::identity();
    g.rotateX(30);
    g.setTranslation(Vector3d(-4, 0, 1));
    const Vector3d p(0.3, -0.7, 2.0);
    // In a product the right-hand frame acts on the point first.
    ExpectNear((f * g).transformPoint(p), f.transformPoint(g.transformPoint(p)));

    const FrameType round = f.inverse() * f;
    EXPECT_NEAR(round.rotation().w(), 1.0, 1e-15);
    ExpectNear(round.rotation().vec(), Vector3d(0, 0, 0), 1e-15);
    ExpectNear(round.translation(), Vector3d(0, 0, 0), 1e-15);

    // A rotation about the parent's axis turns the translation too.
    FrameType h(QuaternionType(1, 0, 0, 0), Vector3d(1, 0, 0));
    // The translation (1, 0, 0) becomes (0, 1, 0). The point (1, 0, 0) is turned to (0, 1, 0) and
    // then moved by it, giving (0, 2, 0). This is why the tests rotate first and set the
    // translation afterwards.
    h.rotateZ(90);
    ExpectNear(h.translation(), Vector3d(0, 1, 0));
    ExpectNear(h.transformPoint(Vector3d(1, 0, 0)), Vector3d(0, 2, 0));

    FrameType broken = f;
    broken.invalidate();
    // An invalidated frame is unequal even to the frame it was copied from.
    EXPECT_FALSE(broken == f);
    EXPECT_FALSE(broken == FrameType::identity());
}

TEST(FrameType, FromMatrixTakesEveryBranch) {
    struct Case {
        const char* what;
        double angle;
        double axis[3];
        double expectW, expectX, expectY, expectZ;  // NaN: not checked
    };
    const double n = std::nan("");
    // The trace is 1 + 2 cos(angle): about 0.83 at 95 degrees, but -0.97 at 170 and -1 for a half
    // turn. At a half turn w is 0, so dividing by it is impossible and the quaternion must be
    // built from the largest diagonal entry, a different one for each axis.
    const Case cases[] = {
        {"identity: trace branch", 0, {0, 0, 1}, 1, 0, 0, 0},
        {"half turn about x", 180, {1, 0, 0}, 0, 1, 0, 0},
        {"half turn about y", 180, {0, 1, 0}, 0, 0, 1, 0},
        {"half turn about z", 180, {0, 0, 1}, 0, 0, 0, 1},
        {"trace branch at 95 degrees", 95, {0.2, 0.3, 0.9}, n, n, n, n},
        {"largest diagonal at 170 degrees", 170, {1, 1, 0}, n, n, n, n},
    };
    for (const Case& c : cases) {
        vtkNew<vtkTransform> t;
        t->RotateWXYZ(c.angle, c.axis[0], c.axis[1], c.axis[2]);
        // The fourth column therefore holds the rotated (1, 2, 3), not the numbers passed in.
        t->Translate(1, 2, 3);  // after the rotation in pre-multiply order: column 3 differs
        t->Update();
        FrameType f;
        f.setFromMatrix(t->GetMatrix());
        ExpectSameRotation(f.rotation(), t->GetMatrix(), 1e-12);
        const double parts[4] = {c.expectW, c.expectX, c.expectY, c.expectZ};
        const double got[4] = {f.rotation().w(), f.rotation().vec().x, f.rotation().vec().y, f.rotation().vec().z};
        for (int k = 0; k < 4; ++k)
            if (!std::isnan(parts[k])) {
                EXPECT_NEAR(got[k], parts[k], 1e-12) << c.what << " part " << k;
            }
        const double* e = t->GetMatrix()->GetData();
        // Elements 3, 7 and 11 of the row-major data are the translation. The tolerance of 0
        // demands an exact copy.
        ExpectNear(f.translation(), Vector3d(e[3], e[7], e[11]), 0);
    }

    // Random rotations agree with VTK's matrices.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int i = 0; i < 200; ++i) {
        vtkNew<vtkTransform> t;
        // The angle runs over the full turn, so positive and negative traces both occur. The small
        // offset keeps an all-zero draw from becoming a zero axis.
        t->RotateWXYZ(180 * u(rng) + 180, u(rng), u(rng), u(rng) + 1e-3);
        FrameType f;
        f.setFromMatrix(t->GetMatrix());
        EXPECT_NEAR(f.rotation().norm2(), 1.0, 1e-12);
        ExpectSameRotation(f.rotation(), t->GetMatrix(), 1e-9);
    }
}

TEST(FrameType, InterpolateBlendsRotationAndTranslation) {
    FrameType from(QuaternionType(1, 0, 0, 0), Vector3d(0, 0, 0));
    FrameType to = FrameType::identity();
    to.rotateZ(90);
    to.setTranslation(Vector3d(4, 0, -2));

    // Rotation and translation have separate weights: half of 90 degrees is 45, and a quarter of
    // (4, 0, -2) is (1, 0, -0.5). Subtracting the translation below leaves only the rotated
    // direction.
    const FrameType half = FrameType::interpolate(from, to, 0.5, 0.25);
    ExpectNear(half.transformPoint(Vector3d(1, 0, 0)) - half.translation(),
               Vector3d(std::sqrt(0.5), std::sqrt(0.5), 0));
    ExpectNear(half.translation(), Vector3d(1, 0, -0.5));

    // Equal ends have no angle between them, where weights built from sines would divide by zero.
    // The rotation must come back unchanged.
    const FrameType same = FrameType::interpolate(to, to, 0.3, 1.0);
    EXPECT_EQ(same.rotation(), to.rotation());
    ExpectNear(same.translation(), to.translation());
}

TEST(TriangleType, NormalIsTheUnnormalisedCross) {
    TriangleType t;
    t.SetVertices(Vector3d(0, 0, 0), Vector3d(2, 0, 0), Vector3d(0, 3, 0));
    // (2, 0, 0) x (0, 3, 0) is (0, 0, 6), twice the triangle's area, so callers who need a unit
    // normal must scale it. Setting the vertices leaves the triangle's box empty.
    EXPECT_EQ(t.getNormal(), Vector3d(0, 0, 6));
    EXPECT_TRUE(t.d_bbox.isDirty());
}

TEST(BBoxType, XmlFormWritesMemberAndReadsItBack) {
    BBoxType box;
    box.setMin(-1.5f, 0.25f, 3);
    box.setMax(2, 4.125f, 1e6f);
    box.clearDirty();
    Markup m;
    m.SetDocument("<Root/>");
    m.FindElement("Root");
    // Writer and reader both work inside Root, so each has to enter it before the Member element
    // is added or looked for.
    m.EnterElement();
    box.writeXml(m);
    EXPECT_NE(m.GetDocument().find("<Member d_minPtX=\"-1.500000\" d_minPtY=\"0.250000\" d_minPtZ=\"3.000000\" "
                                   "d_maxPtX=\"2.000000\" d_maxPtY=\"4.125000\" d_maxPtZ=\"1000000.000000\" "
                                   "d_dirtyFlag=\"false\"> </Member>"),
              std::string::npos)
        << m.GetDocument();

    Markup in;
    in.SetDocument(m.GetDocument());
    in.FindElement("Root");
    in.EnterElement();
    BBoxType back;
    back.readXml(in);
    // Exact equality is possible because each corner value is exact both as a float and with six
    // decimals.
    EXPECT_EQ(back.corner(false), box.corner(false));
    EXPECT_EQ(back.corner(true), box.corner(true));
    EXPECT_FALSE(back.isDirty());

    Markup empty;
    empty.SetDocument("<Root><Member d_dirtyFlag=\"true\" d_minPtX=\"x\"/></Root>");
    empty.FindElement("Root");
    empty.EnterElement();
    // The box still holds the earlier corners, so this shows that reading replaces them: the
    // unreadable "x" turns the minimum x from -1.5 into 0.
    back.readXml(empty);
    EXPECT_TRUE(back.isDirty());
    EXPECT_EQ(back.corner(false).x, 0.0);
}

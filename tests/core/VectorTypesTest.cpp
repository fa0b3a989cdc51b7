/*
 * Pins down the arithmetic of the double and float vectors, including results that are
 * deliberately left as NaN or infinity, and the tag rules of the tagged point.
 */
#include "core/VectorTypes.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(VectorTypes, ArithmeticAndCross) {
    const Vector3d a(1, 0, 0), b(0, 1, 0);
    EXPECT_EQ(Vector3d::Cross(a, b), Vector3d(0, 0, 1));
    EXPECT_EQ(Vector3d::Cross(b, a), Vector3d(0, 0, -1));
    EXPECT_EQ(Vector3d::Add(a, b), Vector3d(1, 1, 0));
    EXPECT_EQ(Vector3d::Subtract(a, b), Vector3d(1, -1, 0));
    EXPECT_EQ(Vector3d::ScalarTimes(2, a), Vector3d(2, 0, 0));
    EXPECT_DOUBLE_EQ(Vector3d(3, 4, 0).Length(), 5.0);
    // The z component is 0*0 - 1*1 = -1; swapping the operands would flip the sign.
    EXPECT_EQ(Vector3f::Cross(Vector3f(0, 1, 0), Vector3f(1, 0, 0)).z, -1.0f);
    EXPECT_FLOAT_EQ(Vector3f(3, 4, 0).Length(), 5.0f);
    EXPECT_EQ(Vector3d::AddVector3f(Vector3d(1, 1, 1), Vector3f(0.5f, 0, 0)), Vector3d(1.5, 1, 1));
}

TEST(VectorTypes, ExactnessAndUnreportedDegenerateCases) {
    // Equality has no tolerance.
    EXPECT_FALSE(Vector3d(1, 2, 3) == Vector3d(1, 2, 3.0000000001));
    // Zero vectors normalise to NaN without a report; callers test first.
    Vector3d z(0, 0, 0);
    z.Normalize();
    EXPECT_TRUE(std::isnan(z.x) && std::isnan(z.y) && std::isnan(z.z));
    Vector3f zf(0, 0, 0);
    zf.Normalize();
    EXPECT_TRUE(std::isnan(zf.x));
    Vector3d d(1, -1, 0);
    // IEEE division gives +inf for 1/0, -inf for -1/0 and NaN for 0/0.
    d.DivideBy(0);
    EXPECT_TRUE(std::isinf(d.x) && std::isinf(d.y) && std::isnan(d.z));
    // Narrowing keeps the float rounding.
    const Vector3d back(Vector3f(Vector3d(0.1, 0.2, 0.3)));
    // 0.1f widened to double is about 0.1000000015, not 0.1.
    EXPECT_NE(back.x, 0.1);
    EXPECT_EQ(back.x, static_cast<double>(0.1f));
}

TEST(VectorTypes, TaggedPointTagsAndEmptiness) {
    TaggedPoint3f p;
    p.Set(1, 2, 3, 7);
    p.SetFromVector3d(Vector3d(4, 5, 6));
    // The untagged setter resets the earlier tag 7 to -1.
    EXPECT_EQ(p.tag, -1);
    EXPECT_EQ(p.x, 4.0f);
    p.SetFromVector3dTagged(Vector3d(1, 1, 1), 3);
    EXPECT_EQ(p.tag, 3);
    // Coordinates of -1e9 mark a point as empty, and copying keeps that mark.
    p.SetUntagged(-1e9f, -1e9f, -1e9f);
    EXPECT_TRUE(p.IsEmpty());
    TaggedPoint3f copy(p);
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(copy.tag, -1);
}

TEST(VectorTypes, HalfPiConstants) {
    EXPECT_EQ(kHalfPi, 1.5707963267948966);
    // The float constant lies about 4.4e-8 above the double one.
    EXPECT_EQ(static_cast<double>(kHalfPiF), 1.5707963705062866);
}

/*
 * Covers a tolerant float comparison and the two fixed-capacity arrays behind a NURBS curve, its
 * knots and its points. The comparison treats near values as equal, and the knot searches show the
 * same leniency. When full, the arrays answer an insertion with false and keep their contents; the
 * point list also measures the distances between neighbours.
 */
#include "core/FloatCompare.h"
#include "core/NurbsArrays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

TEST(FloatCompare, ToleranceAndSign) {
    struct Case {
        float a, b;
        int expected;
    };
    // Brackets the tolerance from both sides: a difference of 0.00004 counts as equal, 0.00006
    // does not, and the sign then tells which argument is larger.
    const Case cases[] = {
        {0.5f, 0.5f, 0},     {0.5f, 0.50004f, 0}, {0.50004f, 0.5f, 0}, {0.5f, 0.50006f, -1},
        {0.50006f, 0.5f, 1}, {1.0f, 0.0f, 1},     {-1.0f, 0.0f, -1},   {999999.0f, 999999.0f, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(FloatCompare(c.a, c.b), c.expected) << c.a << " " << c.b;
}

namespace {

std::unique_ptr<NurbsKnotVector> Knots(const std::vector<float>& values) {
    auto v = std::make_unique<NurbsKnotVector>();
    for (float k : values) v->Append(k);
    return v;
}

std::vector<float> Values(const NurbsKnotVector& v) {
    return std::vector<float>(v.Data(), v.Data() + v.GetCount());
}

}  // namespace

TEST(NurbsKnotVector, SpanMultiplicityAndSortedInsertion) {
    auto u = Knots({0, 0, 0, 0, 0.25f, 0.5f, 0.5f, 1, 1, 1, 1});
    struct Case {
        float t;
        int span;
        int multiplicityAtSpan;
    };
    // The span is the last index whose knot is not above t, so 0.5 gives 6, the second of its two
    // knots, and 1.0 gives 10, the very end. A t below the first knot gives -1. Multiplicity
    // counts the knots equal to t at that index and before it, hence 0 for 0.3.
    const Case cases[] = {
        {0.0f, 3, 4},   {0.1f, 3, 0},        {0.25f, 4, 1}, {0.25002f, 4, 1},
        {0.3f, 4, 0},   {0.5f, 6, 2},        {0.9f, 6, 0},  {1.0f, 10, 4},
        {-0.5f, -1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(u->FindSpan(c.t, 0), c.span) << c.t;
        EXPECT_EQ(u->Multiplicity(c.span, c.t), c.multiplicityAtSpan) << c.t;
    }
    EXPECT_EQ(u->FindSpan(0.3f, 5), 4);  // a start above the span: the index before it

    EXPECT_TRUE(u->InsertValue(0.75f));
    EXPECT_TRUE(u->InsertValue(0.5f));
    EXPECT_EQ(Values(*u), (std::vector<float>{0, 0, 0, 0, 0.25f, 0.5f, 0.5f, 0.5f, 0.75f, 1, 1, 1, 1}));
}

TEST(NurbsKnotVector, SumAndAverageOfVectors) {
    NurbsKnotVector sum;
    auto a = Knots({0, 0.2f, 1});
    auto b = Knots({0, 0.4f, 1});
    sum.AddVector(*a);  // empty: takes the values
    sum.AddVector(*b);
    sum.DivideBy(2);
    EXPECT_EQ(sum.GetCount(), 3);
    EXPECT_FLOAT_EQ(sum.GetKnot(1), 0.3f);
    EXPECT_EQ(sum.GetKnot(2), 1.0f);
    // A longer vector adds only where both have values.
    auto longer = Knots({1, 1, 1, 1, 1});
    sum.AddVector(*longer);
    EXPECT_EQ(sum.GetCount(), 3);
    // Copy hands back a new object that the caller must delete, so the unique_ptr takes it.
    std::unique_ptr<NurbsKnotVector> copy(sum.Copy());
    EXPECT_EQ(Values(*copy), Values(sum));
}

TEST(NurbsContainers, HoldAtMostOneHundredEntries) {
    NurbsPointList points;
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(points.AddPoint(static_cast<float>(i), 0, 0));
    EXPECT_FALSE(points.AddPoint(100, 0, 0));
    // A full list refuses insertion at the front too: point 0 keeps x = 0 and nothing is pushed
    // off the end.
    EXPECT_FALSE(points.InsertPoint(0, Vector3f(-1, 0, 0)));
    EXPECT_EQ(points.GetCount(), 100);
    EXPECT_EQ(points.GetPoint(0)->x, 0.0f);

    NurbsKnotVector knots;
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(knots.Append(0.0f));
    EXPECT_FALSE(knots.Append(1.0f));
    EXPECT_FALSE(knots.InsertAfter(10, 1.0f));
    EXPECT_EQ(knots.GetCount(), 100);
    EXPECT_EQ(knots.GetKnot(99), 0.0f);
}

TEST(NurbsPointList, InsertRemoveAndChordLengths) {
    NurbsPointList points;
    points.AddPoint(0, 0, 0);
    points.AddPoint(3, 4, 0);
    points.InsertPoint(1, Vector3f(0, 0, 2));  // becomes point 1
    points.SetParameter(1, 0.5f);
    points.SetPoint(1, Vector3f(0, 0, 1));     // coordinates only
    EXPECT_EQ(points.GetParameter(1), 0.5f);
    EXPECT_EQ(points.GetPoint(1)->z, 1.0f);

    float total = -1.0f;
    const std::vector<float> chords = points.GetChordLengths(&total);
    ASSERT_EQ(chords.size(), 2u);
    EXPECT_FLOAT_EQ(chords[0], 1.0f);
    // From (0, 0, 1) to (3, 4, 0): 9 + 16 + 1 = 26.
    EXPECT_FLOAT_EQ(chords[1], static_cast<float>(std::sqrt(26.0)));
    EXPECT_FLOAT_EQ(total, chords[0] + chords[1]);

    points.RemovePoint(0);
    EXPECT_EQ(points.GetCount(), 2);
    EXPECT_EQ(points.GetPoint(0)->z, 1.0f);
    points.RemovePoint(5);  // out of range: nothing happens
    EXPECT_EQ(points.GetCount(), 2);
    EXPECT_EQ(points.GetPoint(2), nullptr);

    points.RemoveAll();
    EXPECT_TRUE(points.GetChordLengths(&total).empty());
    // An empty list must still write the total, which held the earlier sum until this call.
    EXPECT_EQ(total, 0.0f);
}

/*
 * Checks that edits to a curve's knots and degree change its description but not its shape. The
 * shape tests share one pattern: trace the curve, edit it, trace it again and bound the largest
 * distance between matching points. Others check the counts, which must keep to knots = control
 * points + degree + 1, and that an edit which is out of range or would overflow the arrays leaves
 * the curve unchanged. A Bezier with one span is the small case whose knots can be written out in
 * full.
 */
#include "core/NurbsCurve.h"

#include "NurbsTestCurves.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace nurbs_test;

namespace {

std::vector<float> Knots(const NurbsCurve& curve) {
    const NurbsKnotVector* u = curve.GetKnotVector();
    return std::vector<float>(u->Data(), u->Data() + u->GetCount());
}

// Rebuilds the sample table first, because an edit may have changed the knots and control points
// it came from. The 201 parameters run from 0 to exactly 1 and are the same for each call, so two
// traces can be compared by index.
std::vector<Vector3f> Trace(NurbsCurve& curve) {
    curve.BuildSampleTable();
    std::vector<Vector3f> points;
    for (int i = 0; i <= 200; ++i) points.push_back(Evaluate(curve, i / 200.0f));
    return points;
}

float MaxDeviation(const std::vector<Vector3f>& a, const std::vector<Vector3f>& b) {
    float worst = 0.0f;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, Distance(a[i], b[i]));
    return worst;
}

// Four control points at degree 3 need 4 + 3 + 1 = 8 knots, four at each end, which leaves a
// single span.
std::unique_ptr<NurbsCurve> Bezier() {
    return MakeCurve({Vector3f(0, 0, 0), Vector3f(1, 3, 0), Vector3f(4, 3, 1), Vector3f(5, 0, 2)},
                     false, 50);
}

}  // namespace

TEST(NurbsCurveEditing, InsertingAKnotKeepsTheCurve) {
    auto bezier = Bezier();
    ASSERT_EQ(Knots(*bezier), (std::vector<float>{0, 0, 0, 0, 1, 1, 1, 1}));
    const auto before = Trace(*bezier);
    bezier->InsertKnotAt(0.5f);
    EXPECT_EQ(bezier->GetControlPointCount(), 5);
    EXPECT_EQ(Knots(*bezier), (std::vector<float>{0, 0, 0, 0, 0.5f, 1, 1, 1, 1}));
    EXPECT_LT(MaxDeviation(before, Trace(*bezier)), 1e-5f);

    // An existing knot raises its multiplicity; the shape still stays.
    auto curve = MakeCurve(RandomPoints(9, 31), true, 90);
    const auto original = Trace(*curve);
    const float existing = curve->GetKnotVector()->GetKnot(5);
    const int span = curve->GetKnotVector()->FindSpan(existing, 0);
    ASSERT_TRUE(curve->InsertKnot(existing, span));
    // The new knot goes in after span, so counting back from span + 1 finds the pair.
    EXPECT_EQ(curve->GetKnotVector()->Multiplicity(span + 1, existing), 2);
    EXPECT_EQ(curve->GetControlPointCount(), 10);
    for (float t : {0.05f, 0.33f, 0.61f, 0.9f}) curve->InsertKnotAt(t);
    EXPECT_EQ(curve->GetControlPointCount(), 14);
    EXPECT_LT(MaxDeviation(original, Trace(*curve)), 1e-4f);
}

TEST(NurbsCurveEditing, InsertionOutsideTheInnerSpansIsRefused) {
    auto bezier = Bezier();
    // At degree 3 with four points the only inner span is 3, the last index holding 0.
    EXPECT_FALSE(bezier->InsertKnot(0.5f, 0));
    EXPECT_FALSE(bezier->InsertKnot(0.0f, 3));   // already at full multiplicity
    EXPECT_FALSE(bezier->InsertKnot(1.0f, 7));   // beyond the last inner span
    EXPECT_FALSE(bezier->InsertKnot(-0.5f, -1));
    bezier->InsertKnotAt(1.0f);
    bezier->InsertKnotAt(-3.0f);
    EXPECT_EQ(bezier->GetControlPointCount(), 4);
    EXPECT_EQ(bezier->GetKnotVector()->GetCount(), 8);
    NurbsCurve empty;
    EXPECT_FALSE(empty.InsertKnot(0.5f, 3));

    // No room for another point: refused rather than written past the arrays.
    auto full = MakeCurve(RandomPoints(96, 2), false, 20);
    ASSERT_EQ(full->GetKnotVector()->GetCount(), 100);
    // 96 + 3 + 1 = 100 knots already fill the vector, although the point list could still take
    // more than 96 points.
    EXPECT_FALSE(full->InsertKnot(0.5f, full->GetKnotVector()->FindSpan(0.5f, 0)));
}

TEST(NurbsCurveEditing, MergingKnotsOfAnotherCurveKeepsTheShape) {
    auto bezier = Bezier();
    const auto before = Trace(*bezier);
    auto other = MakeCurve(RandomPoints(8, 40), true, 30);
    bezier->MergeKnots(*other);
    // The other curve's four inner knots, each once.
    EXPECT_EQ(bezier->GetKnotVector()->GetCount(), 12);
    for (int i = 4; i < 8; ++i)
        EXPECT_FLOAT_EQ(bezier->GetKnotVector()->GetKnot(i), other->GetKnotVector()->GetKnot(i));
    EXPECT_LT(MaxDeviation(before, Trace(*bezier)), 1e-5f);
    bezier->MergeKnots(*other);  // nothing new to insert
    EXPECT_EQ(bezier->GetKnotVector()->GetCount(), 12);
}

TEST(NurbsCurveEditing, DistinctKnotsWithMultiplicities) {
    auto curve = Bezier();
    curve->InsertKnotAt(0.5f);
    curve->InsertKnotAt(0.5f);
    // Layout: the number of distinct knots, then each value followed by its multiplicity.
    EXPECT_EQ(curve->GetDistinctKnots(), (std::vector<float>{3, 0, 4, 0.5f, 2, 1, 4}));
}

TEST(NurbsCurveEditing, ElevatingTheDegreeKeepsTheCurve) {
    auto bezier = Bezier();
    const auto before = Trace(*bezier);
    bezier->ElevateDegree(1);
    EXPECT_EQ(bezier->GetDegree(), 4);
    EXPECT_EQ(Knots(*bezier), (std::vector<float>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1}));
    EXPECT_EQ(bezier->GetControlPointCount(), 5);
    EXPECT_LT(MaxDeviation(before, Trace(*bezier)), 1e-5f);

    for (int e : {1, 2}) {
        auto curve = MakeCurve(RandomPoints(8, 50u + e), true, 40);
        const auto original = Trace(*curve);
        curve->ElevateDegree(e);
        EXPECT_EQ(curve->GetDegree(), 3 + e);
        // Every distinct knot gains e in multiplicity: 8 + 4 inner knots + e per knot.
        EXPECT_EQ(curve->GetKnotVector()->GetCount(), 12 + 6 * e);
        // Points are knots - degree - 1: for e = 2 that is 24 - 5 - 1 = 18, the same as 8 + 5 * 2.
        EXPECT_EQ(curve->GetControlPointCount(), 8 + 5 * e);
        EXPECT_LT(MaxDeviation(original, Trace(*curve)), 1e-4f) << e;
    }

    // A result that would not fit in the arrays leaves the curve as it was.
    auto big = MakeCurve(RandomPoints(60, 8), true, 40);
    // 60 points need 64 knots. With the 56 inner ones at distinct values there are 58 values, and
    // one more of each gives 122, above the limit of 100.
    big->ElevateDegree(1);
    EXPECT_EQ(big->GetDegree(), 3);
    EXPECT_EQ(big->GetControlPointCount(), 60);
}

TEST(NurbsCurveEditing, DerivativePointsOfABezier) {
    auto bezier = Bezier();
    // First derivative points without the degree factor: differences / 1.
    const Vector3f d0 = bezier->GetDerivativePoint(0, 1);
    EXPECT_EQ(Distance(d0, Vector3f(1, 3, 0)), 0.0f);
    // The second difference P2 - 2 * P1 + P0 = (4 - 2, 3 - 6, 1).
    const Vector3f second = bezier->GetDerivativePoint(0, 2);
    EXPECT_EQ(Distance(second, Vector3f(2, -3, 1)), 0.0f);
    EXPECT_EQ(Distance(bezier->GetDerivativePoint(7, 1), Vector3f(0, 0, 0)), 0.0f);
}

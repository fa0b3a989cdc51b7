/*
 * Exercises a clamped cubic curve through its knots, control points, sample table, direct
 * evaluation and lookups by parameter. Most tests get their curve from MakeCurve, which adds the
 * points, builds the knots and fills the table in that order, then compare the table with points
 * worked out independently or with direct evaluation. The table depends on the sample count, so a
 * test that changes the count builds the table again before reading it. Curves without knots are
 * checked too: they keep their points but give no table, no samples and no polyline.
 */
#include "core/NurbsCurve.h"

#include "NurbsTestCurves.h"

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace nurbs_test;

namespace {

// Neighbouring points lie sqrt(1 + 4) apart, so all chords are equal and the parameter of point k
// comes out as k / (n - 1).
std::vector<Vector3f> Line(int n) {
    std::vector<Vector3f> points;
    for (int i = 0; i < n; ++i) points.emplace_back(static_cast<float>(i), 2.0f * i, 0.0f);
    return points;
}

// Copies the knots out of the curve's raw array, so the result no longer depends on the curve.
std::vector<float> Knots(const NurbsCurve& curve) {
    const NurbsKnotVector* u = curve.GetKnotVector();
    return std::vector<float>(u->Data(), u->Data() + u->GetCount());
}

// The table stores three consecutive floats per sample, so sample i starts at float 3 * i. The
// curve must have a table and i must be below the sample count, since neither is checked here.
Vector3f Sample(NurbsCurve& curve, int i) { return Vector3f(curve.GetSampleTable() + 3 * i); }

}  // namespace

TEST(NurbsCurve, SevenCollinearPointsGiveAveragedKnotsAndPassThroughEveryPoint) {
    const auto points = Line(7);
    auto curve = MakeCurve(points, true, 100);
    // Seven points need 7 + 4 = 11 knots: four zeros, three inner knots and four ones. Each inner
    // knot averages three successive parameters, so the first is (1/6 + 2/6 + 3/6) / 3 = 2/6.
    const std::vector<float> expected{0, 0, 0, 0, 2.0f / 6, 3.0f / 6, 4.0f / 6, 1, 1, 1, 1};
    const std::vector<float> knots = Knots(*curve);
    ASSERT_EQ(knots.size(), expected.size());
    for (size_t i = 0; i < knots.size(); ++i) EXPECT_FLOAT_EQ(knots[i], expected[i]) << i;

    for (int k = 0; k < 7; ++k) {
        EXPECT_FLOAT_EQ(curve->GetPointParameter(k), k / 6.0f);
        EXPECT_LT(Distance(Evaluate(*curve, k / 6.0f), points[k]), 1e-5f) << k;
    }
    // Every sample lies on the line y = 2x, z = 0.
    for (int i = 0; i < curve->GetSampleCount(); ++i) {
        const Vector3f s = Sample(*curve, i);
        EXPECT_NEAR(s.y, 2.0f * s.x, 1e-4f) << i;
        EXPECT_EQ(s.z, 0.0f);
    }
    // The length is the sum of the six chords, each sqrt(5) long.
    EXPECT_FLOAT_EQ(curve->GetTotalLength(), 6.0f * std::sqrt(5.0f));
}

TEST(NurbsCurve, WithoutInterpolationOrWithTooFewPointsTheControlPointsStay) {
    struct Case {
        int count;
        bool interpolating;
    };
    // Six points stay unsolved even with interpolation on, while seven are solved in the test
    // above. Seven points with interpolation off cover the other way to skip the solve.
    for (const Case c : {Case{7, false}, Case{6, true}, Case{5, true}, Case{4, false}}) {
        std::vector<Vector3f> points = Line(c.count);
        points[2].z = 3.0f;  // off the line, so a solve would move the control points
        auto curve = MakeCurve(points, c.interpolating, 50);
        EXPECT_FALSE(curve->KnotsInvalid());
        // Knots are built even when nothing is solved. Four points give 8 knots, all of them end
        // knots.
        EXPECT_EQ(curve->GetKnotVector()->GetCount(), c.count + 4);
        for (int k = 0; k < c.count; ++k) {
            float x, y, z;
            curve->GetControlPointXYZ(k, &x, &y, &z);
            // Exact equality is intended: without a solve the stored values are the ones passed
            // in, not merely close to them.
            EXPECT_EQ(Vector3f(x, y, z).z, points[k].z) << c.count << " " << k;
            EXPECT_EQ(x, points[k].x);
        }
        // A clamped curve starts and ends exactly at its end control points.
        EXPECT_EQ(Distance(Sample(*curve, 0), points.front()), 0.0f);
        EXPECT_EQ(Distance(Sample(*curve, 49), points.back()), 0.0f);
    }
}

TEST(NurbsCurve, InterpolatesRandomPointSetsAtTheirParameters) {
    // 96 points need 96 + 4 = 100 knots, the largest set that is accepted; the next test starts at
    // 97. Seeding by n gives each size its own point set, the same on every run.
    for (int n = 7; n <= 96; ++n) {
        const auto points = RandomPoints(n, 100u + n);
        auto curve = MakeCurve(points, true, 130);
        ASSERT_FALSE(curve->KnotsInvalid()) << n;
        float worst = 0.0f;
        for (int k = 0; k < n; ++k)
            worst = std::max(worst, Distance(Evaluate(*curve, curve->GetPointParameter(k)), points[k]));
        EXPECT_LT(worst, 1e-4f) << n << " points";
        EXPECT_LT(Distance(Sample(*curve, 129), points.back()), 1e-4f) << n;
    }
}

TEST(NurbsCurve, CurvesWhoseKnotsCannotFitAreRefused) {
    // 97 points would need 101 knots. The points themselves are still stored, but the knot vector
    // stays empty and everything that depends on it refuses or yields zero.
    for (int n = 97; n <= 100; ++n) {
        auto curve = MakeCurve(RandomPoints(n, 5u + n), true, 140);
        EXPECT_EQ(curve->GetControlPointCount(), n);
        EXPECT_TRUE(curve->KnotsInvalid()) << n;
        EXPECT_EQ(curve->GetKnotVector()->GetCount(), 0);
        EXPECT_EQ(curve->GetSampleTable(), nullptr);
        EXPECT_FALSE(curve->BuildSampleTable());
        float out[3];
        EXPECT_FALSE(curve->GetSampledPoint(0.5f, out));
        EXPECT_EQ(Evaluate(*curve, 0.5f).x, 0.0f);
        EXPECT_EQ(curve->GetSamplePolyLine(), nullptr);
    }
    // The 101st point is not taken.
    auto full = MakeCurve(RandomPoints(100, 1), false, 10);
    // The limit on points is separate from the limit on knots: 100 points can be held although
    // only 96 can get knots.
    EXPECT_FALSE(full->AddControlPoint(0, 0, 0));
    EXPECT_EQ(full->GetControlPointCount(), 100);
}

TEST(NurbsCurve, DegenerateInputBuildsNoKnots) {
    // The first three inputs have fewer than the four points a cubic needs. The last has enough,
    // but its chord lengths sum to zero, so they cannot be scaled to parameters between 0 and 1.
    const std::vector<std::vector<Vector3f>> inputs = {
        {},
        {Vector3f(1, 1, 1)},
        {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0)},
        std::vector<Vector3f>(8, Vector3f(3, 3, 3)),  // all coincident: no chord length
    };
    for (const auto& points : inputs) {
        auto curve = MakeCurve(points, true, 20);
        EXPECT_TRUE(curve->KnotsInvalid()) << points.size();
        EXPECT_EQ(curve->GetSampleTable(), nullptr);
        EXPECT_FALSE(curve->GetCurvePointOfControlPoint(0).has_value());
        EXPECT_EQ(Evaluate(*curve, 1.0f).y, 0.0f);
    }
}

TEST(NurbsCurve, SingularSystemKeepsThePointsAsControlPoints) {
    // A repeated point gives two equal parameters: two equal matrix rows.
    std::vector<Vector3f> points = Line(8);
    // The chord between points 2 and 3 becomes zero, so both get the same parameter, while the
    // total length stays positive and the knots can still be built.
    points[3] = points[2];
    auto curve = MakeCurve(points, true, 60);
    EXPECT_FALSE(curve->KnotsInvalid());
    for (int k = 0; k < 8; ++k) {
        const NurbsPoint* p = curve->GetControlPoint(k);
        EXPECT_EQ(Vector3f(p->x, p->y, p->z).x, points[k].x) << k;
        // Going on with the solve would divide by a zero pivot and spread infinities or NaN
        // through the control points and then the samples.
        EXPECT_TRUE(std::isfinite(p->y));
    }
    for (int i = 0; i < 60; ++i) EXPECT_TRUE(std::isfinite(Sample(*curve, i).x));
}

TEST(NurbsCurve, LastSampleIsTheEndPointForEverySampleCount) {
    // i * step in float exceeds 1 for several counts (10, 20, 60, 70, 140 among
    // them); the sample must still be the curve's end, not the origin.
    const auto points = RandomPoints(15, 3);
    auto approx = MakeCurve(points, false, 2);
    auto interp = MakeCurve(points, true, 2);
    for (int count : {2, 10, 20, 50, 60, 70, 100, 130, 140, 150, 180, 1000}) {
        for (NurbsCurve* curve : {approx.get(), interp.get()}) {
            // Only the table is rebuilt for each count; knots and control points carry over from
            // MakeCurve.
            curve->SetSampleCount(count);
            ASSERT_TRUE(curve->BuildSampleTable());
            float x, y, z;
            // Control point 14 is the last of 15. A clamped curve ends on it in both modes, so one
            // check serves the approximating and the interpolating curve.
            curve->GetControlPointXYZ(14, &x, &y, &z);
            EXPECT_LT(Distance(Sample(*curve, count - 1), Vector3f(x, y, z)), 1e-6f) << count;
            EXPECT_LT(Distance(Sample(*curve, 0), Evaluate(*curve, 0.0f)), 1e-6f) << count;
        }
    }
}

TEST(NurbsCurve, ParametersOutsideTheUnitIntervalAreClamped) {
    const auto points = RandomPoints(12, 9);
    auto curve = MakeCurve(points, true, 70);
    struct Case {
        float t, clampedTo;
    };
    // 1.0000001f is stored as the first float above 1, the smallest possible overshoot. NaN fails
    // every ordered comparison, so it needs a clamp that sends it to 0 instead of letting it
    // through.
    for (const Case c : {Case{-0.5f, 0.0f}, Case{-1e-7f, 0.0f}, Case{1.0000001f, 1.0f},
                         Case{3.0f, 1.0f}, Case{NAN, 0.0f}}) {
        EXPECT_EQ(Distance(Evaluate(*curve, c.t), Evaluate(*curve, c.clampedTo)), 0.0f) << c.t;
        float got[3], expected[3];
        ASSERT_TRUE(curve->GetSampledPoint(c.t, got));
        ASSERT_TRUE(curve->GetSampledPoint(c.clampedTo, expected));
        EXPECT_EQ(Distance(Vector3f(got), Vector3f(expected)), 0.0f) << c.t;
    }
    // The comparisons above would also hold if both sides gave the origin, so this pins t = 1 to
    // the real end point.
    EXPECT_LT(Distance(Evaluate(*curve, 1.0f), points.back()), 1e-4f);
}

TEST(NurbsCurve, EvaluationAgreesWithTheSampleTableAndOtherSteps) {
    auto curve = MakeCurve(RandomPoints(20, 11), true, 100);
    const float step = curve->GetSampleStep();
    // 100 samples span 99 intervals. The division is done in double and then narrowed; dividing in
    // float could round differently and break the exact match.
    EXPECT_EQ(step, static_cast<float>(1.0 / 99));
    for (int i = 0; i < 100; ++i) {
        const float t = static_cast<float>(i) * step;
        EXPECT_LT(Distance(Evaluate(*curve, t), Sample(*curve, i)), 1e-5f) << i;
    }
    // Evaluating with a step the span table was not built for still finds the
    // right span, as does a parameter just above a knot.
    const float knot = curve->GetKnotVector()->GetKnot(6);
    for (float t : {0.123f, knot, knot + 1e-6f, knot - 1e-6f, 0.999f}) {
        Vector3f a, b;
        curve->EvaluateAt(t, &a.x, &a.y, &a.z);
        // The last argument replaces the curve's own step of 1/99, so a span looked up by step has
        // to be corrected before use.
        curve->EvaluateAt(t, &b.x, &b.y, &b.z, 0.37f);
        EXPECT_LT(Distance(a, b), 1e-6f) << t;
    }
}

TEST(NurbsCurve, SampledPointLookup) {
    auto curve = MakeCurve(RandomPoints(10, 4), false, 101);
    float out[3];
    ASSERT_TRUE(curve->GetSampledPoint(0.5f, out));
    // 101 samples make the step 0.01, which puts t = 0.5 on sample 50.
    EXPECT_EQ(Vector3f(out).x, Sample(*curve, 50).x);
    // 0.004 steps below sample 50 still rounds up to it.
    ASSERT_TRUE(curve->GetSampledPoint(0.5f - 0.004f * curve->GetSampleStep(), out));
    EXPECT_EQ(Distance(Vector3f(out), Sample(*curve, 50)), 0.0f);
    // Otherwise the sample at or below t.
    ASSERT_TRUE(curve->GetSampledPoint(0.5f + 0.5f * curve->GetSampleStep(), out));
    EXPECT_EQ(Distance(Vector3f(out), Sample(*curve, 50)), 0.0f);

    // A coarse table: t within 0.005 steps below a sample but far below it in
    // parameter gives a point between the neighbouring samples.
    curve->SetSampleCount(5);
    ASSERT_TRUE(curve->BuildSampleTable());
    // Five samples make the step 0.25, so 0.499 lies 1.996 steps in, or 0.004 steps short of
    // sample 2. The result must be within 1% of the gap from that sample, yet not equal to it.
    ASSERT_TRUE(curve->GetSampledPoint(0.5f - 0.001f, out));
    const Vector3f lo = Sample(*curve, 1), hi = Sample(*curve, 2);
    EXPECT_LT(Distance(Vector3f(out), hi), 0.01f * Distance(lo, hi));
    EXPECT_GT(Distance(Vector3f(out), hi), 0.0f);

    NurbsCurve empty;
    EXPECT_FALSE(empty.GetSampledPoint(0.5f, out));
}

TEST(NurbsCurve, CurvePointOfControlPoint) {
    const auto points = RandomPoints(9, 21);
    auto approx = MakeCurve(points, false, 180);
    const std::optional<Vector3f> first = approx->GetCurvePointOfControlPoint(0);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(Distance(*first, points[0]), 0.0f);
    const std::optional<Vector3f> third = approx->GetCurvePointOfControlPoint(3);
    ASSERT_TRUE(third.has_value());
    float expected[3];
    // The point for a control point is the sampled point at that control point's parameter, so
    // both routes must agree exactly.
    approx->GetSampledPoint(approx->GetPointParameter(3), expected);
    EXPECT_EQ(Distance(*third, Vector3f(expected)), 0.0f);
    EXPECT_FALSE(approx->GetCurvePointOfControlPoint(9).has_value());

    auto interp = MakeCurve(points, true, 180);
    const std::optional<Vector3f> on = interp->GetCurvePointOfControlPoint(4);
    ASSERT_TRUE(on.has_value());
    EXPECT_LT(Distance(*on, points[4]), 1e-5f);

    // Reset drops the points and the table but keeps the sample count and the interpolation mode,
    // so the curve can be refilled with the same settings.
    interp->Reset();
    EXPECT_FALSE(interp->GetCurvePointOfControlPoint(0).has_value());
    EXPECT_EQ(interp->GetControlPointCount(), 0);
    EXPECT_EQ(interp->GetSampleTable(), nullptr);
    float out[3];
    EXPECT_FALSE(interp->GetSampledPoint(0.2f, out));
    EXPECT_EQ(Evaluate(*interp, 0.2f).x, 0.0f);  // stale span table, no points: no read
    EXPECT_EQ(interp->GetSampleCount(), 180);   // kept by Reset
    EXPECT_TRUE(interp->IsInterpolating());
}

TEST(NurbsCurve, PolylinesAndLength) {
    const auto points = Line(7);
    auto curve = MakeCurve(points, true, 30);
    vtkSmartPointer<vtkPolyData> samples = curve->GetSamplePolyLine();
    ASSERT_NE(samples, nullptr);
    EXPECT_EQ(samples->GetNumberOfPoints(), 30);
    EXPECT_EQ(samples->GetNumberOfLines(), 29);

    vtkSmartPointer<vtkPolyData> polygon = curve->GetControlPolygon();
    EXPECT_EQ(polygon->GetNumberOfPoints(), 7);
    EXPECT_EQ(polygon->GetNumberOfLines(), 6);
    EXPECT_EQ(polygon->GetNumberOfVerts(), 7);
    // The smart pointer must be the only owner; one more reference would keep the mesh alive after
    // the test.
    EXPECT_EQ(polygon->GetReferenceCount(), 1);

    // On a straight line the distances between successive samples add up to the true length, so
    // only rounding separates the two.
    EXPECT_NEAR(curve->ApproximateLength(), 6.0f * std::sqrt(5.0f), 1e-3f);

    NurbsCurve empty;
    EXPECT_EQ(empty.GetSamplePolyLine(), nullptr);
}

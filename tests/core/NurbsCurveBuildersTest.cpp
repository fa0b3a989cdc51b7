/*
 * Tests the functions that construct NURBS curves or their control points from simple input: a gum
 * section between two points, a bulged segment, a piece cut from a curve and a bridge between two
 * curves. Expected control points are worked out by hand or by evaluating the source curves at
 * matching parameters. The curves built here get ten samples per control point. An unknown mode,
 * too few points or a null curve gives an empty result.
 */
#include "core/NurbsCurve.h"

#include "NurbsTestCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace nurbs_test;

namespace {

// Takes the arguments in another order than the builder and turns its 12 packed floats into four
// points. An empty vector stands for a refused mode.
std::vector<Vector3f> SectionPoints(bool flag, int mode, Vector3d d1, Vector3d d2, float t,
                                    float u, float v, const float* a, const float* b) {
    const auto out = NurbsCurve::BuildGumSectionPoints(flag, mode, a, b, d1, d2, t, u, v);
    if (!out) return {};
    std::vector<Vector3f> points;
    for (int i = 0; i < 4; ++i) points.emplace_back(out->data() + 3 * i);
    return points;
}

Vector3f ControlPoint(const NurbsCurve& curve, int i) {
    Vector3f p;
    curve.GetControlPointXYZ(i, &p.x, &p.y, &p.z);
    return p;
}

}  // namespace

TEST(NurbsCurveBuilders, GumSectionPointsPerMode) {
    const float a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
    const Vector3d up(0, 1, 0), side(1, 0, 0);
    struct Case {
        bool flag;
        int mode;
        Vector3d d1;
        float t, u, v;
        std::vector<Vector3f> expected;
    };
    // All six cases use d2 = up. v lifts one point along d2: the last in mode 0, the first in mode
    // 2, none in mode 1. With d1 = side, v = 7 raises (9, 0, 0) to (9, 7, 0); with d1 equal to d2
    // it stays down.
    const Case cases[] = {
        {false, 1, up, 1, 1, 5, {{1.5f, 1, 0}, {5, 2, 0}, {8.5f, 1, 0}, {9, 0, 0}}},
        {true, 1, side, 1, 1, 5, {{1.5f, 1, 0}, {5, 2, 0}, {8.5f, 1, 0}, {9, 0, 0}}},
        // d1 == d2: the point next to the end stays on the segment whatever v is.
        {true, 0, up, 1, 3, 7, {{2.5f, 1, 0}, {4.5f, 2, 0}, {8, 3, 0}, {9, 0, 0}}},
        {false, 0, side, 1, 3, 7, {{2.5f, 1, 0}, {4.5f, 2, 0}, {8, 3, 0}, {9, 7, 0}}},
        {false, 2, up, 3, 1, 9, {{1, 0, 0}, {2.5f, 1, 0}, {5.5f, 8.0f / 3, 0}, {8, 3, 0}}},
        {false, 2, side, 3, 1, 9, {{1, 9, 0}, {2.5f, 1, 0}, {5.5f, 8.0f / 3, 0}, {8, 3, 0}}},
    };
    for (const Case& c : cases) {
        const auto got = SectionPoints(c.flag, c.mode, c.d1, up, c.t, c.u, c.v, a, b);
        ASSERT_EQ(got.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_LT(Distance(got[i], c.expected[i]), 1e-5f) << "mode " << c.mode << " point " << i;
    }
    EXPECT_TRUE(SectionPoints(false, 3, up, up, 1, 1, 1, a, b).empty());
    EXPECT_TRUE(SectionPoints(false, -1, up, up, 1, 1, 1, a, b).empty());
}

TEST(NurbsCurveBuilders, GumSectionBisectorPoints) {
    const float a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
    const Vector3d d1(0, 0, 2), d2(0, 1, 0);  // d1 is normalised before the bisector
    // Adding the unit directions gives (0, 1, 1), so the point lies 4 / sqrt(2) = 2.83 along both
    // y and z. With d1 left at length 2 the sum would lean towards z: (0, 1.79, 3.58).
    const float inv = static_cast<float>(1.0 / std::sqrt(2.0));
    const auto mode2 = SectionPoints(true, 2, d1, d2, 1, 1, 4, a, b);
    EXPECT_LT(Distance(mode2[0], Vector3f(0, 4 * inv, 4 * inv)), 1e-5f);
    EXPECT_NEAR(Distance(mode2[0], Vector3f(a)), 4.0f, 1e-5f);
    const auto mode0 = SectionPoints(true, 0, d1, d2, 1, 1, 4, a, b);
    EXPECT_LT(Distance(mode0[3], Vector3f(10, 4 * inv, 4 * inv)), 1e-5f);

    // Opposite directions or coincident ends give finite points.
    const auto opposite = SectionPoints(true, 0, Vector3d(0, -1, 0), d2, 1, 1, 4, a, b);
    const auto coincident = SectionPoints(false, 1, d1, d2, 1, 1, 4, a, a);
    for (const auto& points : {opposite, coincident})
        for (const Vector3f& p : points) EXPECT_TRUE(std::isfinite(p.x + p.y + p.z));
    EXPECT_LT(Distance(coincident[0], Vector3f(0, 1, 0)), 1e-6f);
}

TEST(NurbsCurveBuilders, BulgedSegment) {
    const float p0[3] = {0, 0, 0}, p1[3] = {8, 4, 0};
    NurbsCurve curve;
    curve.AddControlPoint(9, 9, 9);  // replaced by the build
    curve.BuildBulgedSegment(p0, p1, Vector3d(0, 0, 1), 0, 0);
    ASSERT_EQ(curve.GetControlPointCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_LT(Distance(ControlPoint(curve, i), Vector3f(2.0f * i, 1.0f * i, 0)), 1e-6f) << i;
    EXPECT_EQ(curve.GetSampleCount(), 50);
    ASSERT_NE(curve.GetSampleTable(), nullptr);

    curve.BuildBulgedSegment(p0, p1, Vector3d(0, 0, 1), 1, 3);
    // Points 1 and 3 take the two bulge amounts and the middle one lies halfway, (1 + 3) / 2 = 2;
    // the end stays at 0.
    EXPECT_EQ(ControlPoint(curve, 1).z, 1.0f);
    EXPECT_EQ(ControlPoint(curve, 2).z, 2.0f);
    EXPECT_EQ(ControlPoint(curve, 3).z, 3.0f);
    EXPECT_EQ(ControlPoint(curve, 4).z, 0.0f);
}

TEST(NurbsCurveBuilders, ExtractedSegmentEndsOnTheCurve) {
    auto source = MakeCurve(RandomPoints(15, 77), true, 130);
    // (c - 1) * step + a rounds above 1 for a = 0.2 and c = 7: still the end.
    std::unique_ptr<NurbsCurve> segment = source->ExtractSegment(0.2f, 1.0f, 7);
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(segment->GetControlPointCount(), 7);
    // The points taken from the source serve as control points and are not interpolated, so
    // between its two ends the segment only approximates the source.
    EXPECT_FALSE(segment->IsInterpolating());
    EXPECT_EQ(segment->GetSampleCount(), 70);
    EXPECT_EQ(Distance(ControlPoint(*segment, 6), Evaluate(*source, 1.0f)), 0.0f);
    EXPECT_EQ(Distance(ControlPoint(*segment, 0), Evaluate(*source, 0.2f)), 0.0f);
    // The middle of seven points: 0.2 + 3 * 0.8 / 6 = 0.6.
    EXPECT_LT(Distance(ControlPoint(*segment, 3), Evaluate(*source, 0.6f)), 1e-5f);
    const float* samples = segment->GetSampleTable();
    ASSERT_NE(samples, nullptr);
    EXPECT_LT(Distance(Vector3f(samples + 3 * 69), Evaluate(*source, 1.0f)), 1e-6f);
    EXPECT_EQ(source->ExtractSegment(0.0f, 1.0f, 1), nullptr);
}

TEST(NurbsCurveBuilders, BridgeCurveJoinsTwoCurves) {
    auto a = MakeCurve(RandomPoints(10, 12), true, 100);
    auto b = MakeCurve(RandomPoints(10, 13), true, 100);
    for (bool fromStart : {true, false}) {
        std::unique_ptr<NurbsCurve> bridge = NurbsCurve::BuildBridgeCurve(a.get(), 0.4f, b.get(), 0.7f, fromStart);
        ASSERT_NE(bridge, nullptr);
        EXPECT_EQ(bridge->GetControlPointCount(), 7);
        EXPECT_EQ(bridge->GetSampleCount(), 70);
        const float end = fromStart ? 0.0f : 1.0f;
        // The bridge starts on a at 0.4, has its middle control point at the chosen end of a, and
        // finishes on b at 0.7.
        EXPECT_EQ(Distance(ControlPoint(*bridge, 0), Evaluate(*a, 0.4f)), 0.0f);
        EXPECT_EQ(Distance(ControlPoint(*bridge, 3), Evaluate(*a, end)), 0.0f);
        EXPECT_EQ(Distance(ControlPoint(*bridge, 6), Evaluate(*b, 0.7f)), 0.0f);
        // Point 4 is one third of the way from the chosen end of b to 0.7: 0.7 / 3 = 0.233 coming
        // from the start, 0.7 + 2 * 0.3 / 3 = 0.9 coming from the end.
        const float t4 = fromStart ? 0.7f / 3 : 0.7f + 2 * 0.3f / 3;
        EXPECT_LT(Distance(ControlPoint(*bridge, 4), Evaluate(*b, t4)), 1e-5f);
    }
    EXPECT_EQ(NurbsCurve::BuildBridgeCurve(nullptr, 0, b.get(), 0, true), nullptr);
}

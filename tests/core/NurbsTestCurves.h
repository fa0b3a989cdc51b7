// Curve fixtures shared by the NURBS tests.
#pragma once

#include "core/NurbsCurve.h"

#include <memory>
#include <random>
#include <vector>

namespace nurbs_test {

inline std::unique_ptr<NurbsCurve> MakeCurve(const std::vector<Vector3f>& points,
                                             bool interpolating, int samples) {
    auto curve = std::make_unique<NurbsCurve>();
    for (const Vector3f& p : points) curve->AddControlPoint(p.x, p.y, p.z);
    // The mode must be set before Interpolate and the sample count before BuildSampleTable, as
    // each step uses the setting. Results are ignored on purpose, so tests can inspect curves that
    // were refused.
    curve->SetInterpolating(interpolating);
    curve->Interpolate();
    curve->SetSampleCount(samples);
    curve->BuildSampleTable();
    return curve;
}

// n points wandering through a jaw-sized box, never closer than 0.5 mm.
inline std::vector<Vector3f> RandomPoints(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> step(0.5f, 4.0f), turn(-1.0f, 1.0f);
    std::vector<Vector3f> points;
    Vector3f p(-30.0f, 0.0f, 5.0f);
    for (int i = 0; i < n; ++i) {
        points.push_back(p);
        // The x part stays positive after normalising, at least 1 / sqrt(1 + 1 + 0.25) = 0.67, so
        // x grows by 0.33 or more per step and no point repeats.
        Vector3f d(1.0f, turn(rng), 0.5f * turn(rng));
        d.Normalize();
        p = p + d * step(rng);
    }
    return points;
}

inline Vector3f Evaluate(const NurbsCurve& curve, float t) {
    Vector3f v;
    curve.EvaluateAt(t, &v.x, &v.y, &v.z);
    return v;
}

inline float Distance(const Vector3f& a, const Vector3f& b) { return (a - b).Length(); }

}  // namespace nurbs_test

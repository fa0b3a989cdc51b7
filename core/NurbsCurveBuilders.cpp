// Ready-made constructions on NurbsCurve: the inner points of a gum section,
// a resampled stretch of a curve, a bulged five-point segment and a seven-point
// bridge between two curves.
#include "core/NurbsCurve.h"

#include <cmath>

namespace {

bool SameDirection(const Vector3d& a, const Vector3d& b) {
    // Exact comparison: directions that differ only by rounding count as different and bring the v
    // offset into play.
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// EvaluateAt writes all three outputs even without valid knots, so the uninitialised floats are
// never read.
Vector3d Evaluate(const NurbsCurve* curve, float t) {
    float x, y, z;
    curve->EvaluateAt(t, &x, &y, &z);
    return Vector3d(x, y, z);
}

}  // namespace

// Places q[1] to q[4] on the chord from A to B, then pushes them along d2 by amounts derived from
// t, u and v. These amounts are distances only if d2 has unit length, as it is never normalised
// here.
std::optional<NurbsCurve::SectionPoints> NurbsCurve::BuildGumSectionPoints(bool useBisector, int mode,
                                                                           const float* a, const float* b,
                                                                           Vector3d d1, Vector3d d2, float t,
                                                                           float u, float v) {
    static const double kFractions[3][4] = {
        {0.25, 0.45, 0.8, 0.9},   // mode 0
        {0.15, 0.5, 0.85, 0.9},   // mode 1
        {0.1, 0.25, 0.55, 0.8}};  // mode 2
    if (mode < 0 || mode > 2 || a == nullptr || b == nullptr) return std::nullopt;

    Vector3d q[6];
    q[0] = Vector3d(a[0], a[1], a[2]);
    q[5] = Vector3d(b[0], b[1], b[2]);
    const double dx = q[5].x - q[0].x, dy = q[5].y - q[0].y, dz = q[5].z - q[0].z;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    Vector3d w = q[5] - q[0];
    // Coincident ends leave every point at A instead of turning them into NaN.
    if (length > 0.0) w.Normalize();
    // For mode 0 and a chord from (0, 0, 0) to (10, 0, 0), the inner points start at x = 2.5, 4.5,
    // 8 and 9.
    for (int i = 1; i <= 4; ++i) q[i] = q[0] + w * (kFractions[mode][i - 1] * length);

    const bool differ = !SameDirection(d1, d2);
    auto bisector = [&]() {
        // Only d1 is normalised; the sum halves the angle between the two directions when d2
        // already has unit length.
        Vector3d n1 = d1;
        n1.Normalize();
        Vector3d bis = n1 + d2;
        // Opposite directions have no bisector: push along d2 instead.
        if (!(bis.Length() > 0.0)) return d2;
        bis.Normalize();
        return bis;
    };
    switch (mode) {
        case 0:
            q[1] = q[1] + d2 * t;
            // The middle point gets the mean offset: t = 2 and u = 4 push the three points by 2, 3
            // and 4.
            q[2] = q[2] + d2 * ((t + u) / 2.0f);
            q[3] = q[3] + d2 * u;
            // With equal directions q[4] stays on the chord and v has no effect. The bisector
            // variant starts from B itself and discards the chord position.
            if (differ) q[4] = useBisector ? q[5] + bisector() * v : q[4] + d2 * v;
            break;
        case 1:
            q[1] = q[1] + d2 * t;
            // The middle point takes the full sum, 6 for t = 2 and u = 4. This mode ignores v, d1
            // and useBisector.
            q[2] = q[2] + d2 * (t + u);
            q[3] = q[3] + d2 * u;
            break;
        default:
            // Works from the B end: t applies next to B, u to q[2], and v to q[1] beside A. For t
            // = 2 and u = 4, q[3] moves by 6 * 2 / 3 = 4.
            q[4] = q[4] + d2 * t;
            q[3] = q[3] + d2 * ((t + u) * 2.0f / 3.0f);
            q[2] = q[2] + d2 * u;
            if (differ) q[1] = useBisector ? q[0] + bisector() * v : q[1] + d2 * v;
            break;
    }
    SectionPoints out;
    for (int i = 0; i < 4; ++i) {
        out[3 * i] = static_cast<float>(q[i + 1].x);
        out[3 * i + 1] = static_cast<float>(q[i + 1].y);
        out[3 * i + 2] = static_cast<float>(q[i + 1].z);
    }
    return out;
}

std::unique_ptr<NurbsCurve> NurbsCurve::ExtractSegment(float a, float b, int c) const {
    if (c < 2) return nullptr;
    auto segment = std::make_unique<NurbsCurve>();
    // Both ends are included: a = 0.2, b = 0.6 and c = 5 give a step of 0.1 and parameters 0.2,
    // 0.3, 0.4, 0.5 and 0.6. With a above b the stretch runs backwards.
    const float step = (b - a) / static_cast<float>(c - 1);
    for (int i = 0; i < c; ++i) {
        const float t = static_cast<float>(i) * step + a;
        float x, y, z;
        EvaluateAt(t, &x, &y, &z);
        segment->AddControlPoint(x, y, z);
    }
    // The new curve's interpolating flag is off, so the samples themselves serve as control
    // points. For c of 2 or 3 no knots can be built, and the segment is returned with points but
    // no sample table.
    segment->Interpolate();
    segment->SetSampleCount(10 * c);
    segment->BuildSampleTable(nullptr);
    return segment;
}

void NurbsCurve::BuildBulgedSegment(const float* p0, const float* p1, Vector3d direction, float s1,
                                    float s2) {
    // The ends are copied before Reset, so p0 and p1 may point into this curve's own sample table.
    const Vector3d start(p0[0], p0[1], p0[2]);
    const Vector3d end(p1[0], p1[1], p1[2]);
    const Vector3d w = end - start;
    Vector3d r[5] = {start, start + w * 0.25, start + w * 0.5, start + w * 0.75, end};
    r[1] = r[1] + direction * s1;
    r[3] = r[3] + direction * s2;
    // The midpoint bulges by the mean: s1 = 2 and s2 = 4 move the inner points by 2, 3 and 4,
    // while both ends stay in place.
    r[2] = r[2] + direction * ((s1 + s2) / 2.0f);
    Reset();
    for (const Vector3d& p : r)
        AddControlPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    // Five points are below the seven needed for the solve, so they remain control points whatever
    // the interpolating flag says.
    Interpolate();
    SetSampleCount(50);
    BuildSampleTable(nullptr);
}

std::unique_ptr<NurbsCurve> NurbsCurve::BuildBridgeCurve(const NurbsCurve* a, float ta, const NurbsCurve* b,
                                                         float tb, bool fromStart) {
    if (a == nullptr || b == nullptr) return nullptr;
    Vector3d p[7];
    p[0] = Evaluate(a, ta);
    p[6] = Evaluate(b, tb);
    // The points run along a from ta to its end, then along b back to tb. From the start, ta = 0.6
    // and tb = 0.3 read a at 0.6, 0.4, 0.2 and 0, then b at 0.1, 0.2 and 0.3. The turning point
    // p[3] comes from a alone.
    if (fromStart) {
        p[1] = Evaluate(a, 2.0f * ta / 3.0f);
        p[2] = Evaluate(a, ta / 3.0f);
        p[3] = Evaluate(a, 0.0f);
        p[4] = Evaluate(b, tb / 3.0f);
        p[5] = Evaluate(b, 2.0f * tb / 3.0f);
    } else {
        // Towards the far ends, ta = 0.4 and tb = 0.7 read a at 0.4, 0.6, 0.8 and 1, then b at
        // 0.9, 0.8 and 0.7.
        p[1] = Evaluate(a, ta + (1.0f - ta) / 3.0f);
        p[2] = Evaluate(a, ta + 2.0f * (1.0f - ta) / 3.0f);
        p[3] = Evaluate(a, 1.0f);
        p[4] = Evaluate(b, tb + 2.0f * (1.0f - tb) / 3.0f);
        p[5] = Evaluate(b, tb + (1.0f - tb) / 3.0f);
    }
    auto bridge = std::make_unique<NurbsCurve>();
    for (const Vector3d& q : p)
        bridge->AddControlPoint(static_cast<float>(q.x), static_cast<float>(q.y),
                                static_cast<float>(q.z));
    // The interpolating flag is off here too, so the seven points act as control points: the
    // bridge meets p[0] and p[6] and is only drawn towards the others.
    bridge->Interpolate();
    bridge->SetSampleCount(70);
    bridge->BuildSampleTable(nullptr);
    return bridge;
}

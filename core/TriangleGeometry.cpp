// Geometric queries on a triangle: height above a point of the XY plane,
// nearest vertex, ray intersection. The collision height buffers are filled
// with HeightAt.
#include "core/CollisionTypes.h"

#include <cmath>

// Clears the box along with the corners, so that bounds of the former corners do not answer for
// the new ones.
void TriangleType::SetVertices(const Vector3d& first, const Vector3d& second, const Vector3d& third) {
    d_vertex[0] = first;
    d_vertex[1] = second;
    d_vertex[2] = third;
    d_bbox.clear();
}

void TriangleType::SetVertices(const double first[3], const double second[3], const double third[3]) {
    SetVertices(Vector3d(first[0], first[1], first[2]), Vector3d(second[0], second[1], second[2]),
                Vector3d(third[0], third[1], third[2]));
}

// Bounds are built when a height query first needs them. Extending can enlarge a box but not
// shrink it, so the box must be cleared whenever the corners change.
void TriangleType::UpdateBounds() {
    if (!d_bbox.isDirty()) return;
    for (const Vector3d& v : d_vertex) d_bbox.extend(v);
}

bool TriangleType::EdgeCrossingAtY(const Vector3d& p, const Vector3d& q, float level, Vector3d& out) {
    if ((level > p.y && level > q.y) || (level < p.y && level < q.y)) return false;
    if (q.y - p.y == 0.0) return false;
    // t is the weight of p: with p.y = 0, q.y = 4 and level = 1 it is 0.75, so out = 0.75p +
    // 0.25q, at y = 1. At an end of the edge the weights are exactly 1 and 0, so two edges sharing
    // a vertex yield equal points there.
    const float t = static_cast<float>((q.y - level) / (q.y - p.y));
    out = p.Scale(t) + q.Scale(1.0 - static_cast<double>(t));
    return true;
}

bool TriangleType::HeightAt(float x, float y, float& z) {
    UpdateBounds();
    const bool xOutside = x < d_bbox.d_minPt.x || x > d_bbox.d_maxPt.x;
    const bool yOutside = y < d_bbox.d_minPt.y || y > d_bbox.d_maxPt.y;
    // A point outside in y alone finds no crossing below, and one outside in x alone fails the
    // span test.
    if (xOutside && yOutside) return false;

    // A scan line through a vertex meets both edges of that vertex at the
    // same point; keeping the point twice would leave no span to interpolate.
    Vector3d crossings[3];
    int count = 0;
    int edgesCrossed = 0;
    for (int e = 0; e < 3; ++e) {
        Vector3d point;
        if (!EdgeCrossingAtY(d_vertex[e], d_vertex[(e + 1) % 3], y, point)) continue;
        ++edgesCrossed;
        bool seen = false;
        for (int k = 0; k < count; ++k) seen = seen || crossings[k] == point;
        if (!seen) crossings[count++] = point;
    }
    if (edgesCrossed == 3 && count == 3) {
        int kept = 0;
        for (int k = 0; k < count; ++k)
            if (d_bbox.contains(crossings[k])) crossings[kept++] = crossings[k];
        count = kept;
    }
    // A scan line touching just the lowest or highest vertex leaves one point and so no height.
    // Along a level edge the other two edges supply its ends, so that edge still works.
    if (count < 2) return false;
    const Vector3d& p0 = crossings[0];
    const Vector3d& p1 = crossings[1];
    if ((x - p0.x) * (x - p1.x) > 0.0) return false;
    // Both crossings at the same x (a triangle standing on the XY plane): no
    // single height.
    if (p1.x == p0.x) return false;
    // Weight of p0: for p0.x = 2, p1.x = 6 and x = 3 it is 0.75, so z is three quarters of p0.z
    // plus a quarter of p1.z.
    const float t = static_cast<float>((p1.x - x) / (p1.x - p0.x));
    const Vector3d q = p0.Scale(t) + p1.Scale(1.0 - static_cast<double>(t));
    z = static_cast<float>(q.z);
    return true;
}

namespace {

// Drops z to project the corners onto the XY plane; the absolute value makes the result
// independent of their winding.
float ShadowArea(const Vector3d& a, const Vector3d& b, const Vector3d& c) {
    TriangleType flat;
    flat.d_vertex[0] = Vector3d(a.x, a.y, 0.0);
    flat.d_vertex[1] = Vector3d(b.x, b.y, 0.0);
    flat.d_vertex[2] = Vector3d(c.x, c.y, 0.0);
    return static_cast<float>(std::fabs(flat.getNormal().z));
}

}  // namespace

bool TriangleType::InterpolateAt(float x, float y, float& z) {
    UpdateBounds();
    const bool xOutside = x < d_bbox.d_minPt.x || x > d_bbox.d_maxPt.x;
    const bool yOutside = y < d_bbox.d_minPt.y || y > d_bbox.d_maxPt.y;
    if (xOutside && yOutside) return false;

    const float area = ShadowArea(d_vertex[0], d_vertex[1], d_vertex[2]);
    // A triangle standing on the XY plane has almost no shadow, and dividing by it would give a
    // meaningless height.
    if (area < 1e-10f) return false;
    const Vector3d p(x, y, 0.0);
    z = 0.0f;
    float sum = 0.0f;
    // Each corner is weighted by the shadow left when the point replaces it. Weights 2, 2 and 4 of
    // an area of 8 with heights 0, 4 and 8 give 40 / 8 = 5.
    for (int k = 0; k < 3; ++k) {
        Vector3d corners[3] = {d_vertex[0], d_vertex[1], d_vertex[2]};
        corners[k] = p;
        const float weight = ShadowArea(corners[0], corners[1], corners[2]);
        z += weight * static_cast<float>(d_vertex[k].z);
        sum += weight;
    }
    // Inside, the three weights add up to the whole area; outside they exceed it. The tolerance is
    // relative, one part in ten thousand, to absorb float rounding. By now z has been overwritten,
    // even when this returns false.
    if (std::fabs(area - sum) > 0.0001f * area) return false;
    z = z / area;
    return true;
}

bool TriangleType::IntersectRay(const Vector3d& start, const Vector3d& through, Vector3d& hit,
                                double eps) const {
    // The Möller-Trumbore method. The two points must differ, because the direction between equal
    // points has no length to divide by.
    Vector3d d = through - start;
    d.Normalize();
    const Vector3d e1 = d_vertex[1] - d_vertex[0];
    const Vector3d e2 = d_vertex[2] - d_vertex[0];
    const Vector3d p = Vector3d::Cross(d, e2);
    const double det = p.Dot(e1);
    if (std::fabs(det) < eps || det == 0.0) return false;
    const double inv = 1.0 / det;
    const Vector3d s = start - d_vertex[0];
    const double u = s.Dot(p) * inv;
    if (u < -eps || u > 1.0 + eps) return false;
    const Vector3d q = Vector3d::Cross(s, e1);
    const double v = d.Dot(q) * inv;
    if (v < -eps || v > 1.0 + eps || u + v > 1.0 + eps) return false;
    const double t = e2.Dot(q) * inv;
    // t is a signed distance from start, as d has unit length. Its sign is not tested, so a
    // crossing behind start counts as well.
    hit = start + d.Scale(t);
    return true;
}

int TriangleType::NearestVertex(const Vector3d& p) const {
    double best = 9999999999999.0;
    int index = 0;
    for (int k = 0; k < 3; ++k) {
        const double d2 = (d_vertex[k] - p).SquaredLength();
        // On a tie the later vertex wins: squared distances 4, 4 and 9 give index 1.
        if (d2 <= best) {
            best = d2;
            index = k;
        }
    }
    return index;
}

#include "gum/GumLineFit.h"
#include "gum/GumFitPasses.h"

#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace gum {

void CrownUnderside::Build(vtkPolyData* crown, const Vector3d& origin, const Vector3d& x, const Vector3d& y,
                           const Vector3d& z, const std::vector<Vector3d>& gumLine, double rise) {
    crown_ = crown;
    low_.clear();
    reach_ = 0.0;
    meshPoints_.clear();
    {
        std::lock_guard<std::mutex> lock(outlineMutex_);
        hasOutline_ = false;
    }
    vtkPoints* points = crown ? crown->GetPoints() : nullptr;
    if (!points || points->GetNumberOfPoints() == 0) return;
    origin_ = origin;
    axes_[0] = x;
    axes_[1] = y;
    axes_[2] = z;
    mirrored_ = Vector3d::Cross(x, y).Dot(z) < 0.0;
    const vtkIdType count = points->GetNumberOfPoints();
    std::vector<Vector3d> local(static_cast<std::size_t>(count));
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (vtkIdType i = 0; i < count; ++i) {
        double p[3];
        points->GetPoint(i, p);
        meshPoints_.emplace_back(p[0], p[1], p[2]);
        const Vector3d d = Vector3d(p[0], p[1], p[2]) - origin;
        local[i] = Vector3d(d.Dot(x), d.Dot(y), d.Dot(z));
        for (int a = 0; a < 2; ++a) {
            lo[a] = std::min(lo[a], local[i][a]);
            hi[a] = std::max(hi[a], local[i][a]);
        }
        reach_ = std::max(reach_, std::hypot(local[i].x, local[i].y));
    }
    // A point's cells reach a cell and a half beyond its own.
    reach_ += 3.0 * kCellMm;
    // Cells stand on the frame's own grid, so that a crown and its mirror
    // image get mirrored maps.
    x0_ = (std::floor(lo[0] / kCellMm + 0.5) - 0.5) * kCellMm;
    y0_ = (std::floor(lo[1] / kCellMm + 0.5) - 0.5) * kCellMm;
    nx_ = static_cast<int>((hi[0] - x0_) / kCellMm) + 1;
    ny_ = static_cast<int>((hi[1] - y0_) / kCellMm) + 1;
    low_.assign(static_cast<std::size_t>(nx_) * ny_, std::numeric_limits<float>::max());
    // The gum line in the same frame: the crown's foot up to `rise` above it
    // is where the gum meets the crown, not what overhangs the gum.
    std::vector<Vector3d> line;
    for (const Vector3d& g : gumLine) {
        const Vector3d d = g - origin;
        line.emplace_back(d.Dot(x), d.Dot(y), d.Dot(z));
    }
    std::vector<char> kept(local.size(), 1);
    std::vector<float> heights(local.size(), std::numeric_limits<float>::max());
    for (std::size_t k = 0; k < local.size(); ++k) {
        const Vector3d& q = local[k];
        if (!line.empty()) {
            double best = 1e300, height = 0.0;
            for (const Vector3d& g : line) {
                const double a = (q.x - g.x) * (q.x - g.x) + (q.y - g.y) * (q.y - g.y);
                if (a < best) {
                    best = a;
                    height = q.z - g.z;
                }
            }
            heights[k] = static_cast<float>(height);
            if (height < rise) {
                kept[k] = 0;
                continue;
            }
        }
        const int i = static_cast<int>((q.x - x0_) / kCellMm), j = static_cast<int>((q.y - y0_) / kCellMm);
        float& cell = low_[static_cast<std::size_t>(j) * nx_ + i];
        cell = std::min(cell, static_cast<float>(q.z));
    }
    // The points over the foot, sorted into their cells.
    pointStart_.assign(low_.size() + 1, 0);
    auto cellOf = [&](const Vector3d& q) {
        return static_cast<std::size_t>(static_cast<int>((q.y - y0_) / kCellMm)) * nx_ + static_cast<int>((q.x - x0_) / kCellMm);
    };
    for (std::size_t k = 0; k < local.size(); ++k)
        if (kept[k]) ++pointStart_[cellOf(local[k]) + 1];
    for (std::size_t k = 1; k < pointStart_.size(); ++k) pointStart_[k] += pointStart_[k - 1];
    points_.assign(static_cast<std::size_t>(pointStart_.back()), {});
    {
        std::vector<int> next(pointStart_.begin(), pointStart_.end() - 1);
        lowest_ = std::numeric_limits<double>::max();
        for (std::size_t k = 0; k < local.size(); ++k)
            if (kept[k]) {
                lowest_ = std::min(lowest_, local[k].z);
                const int at = next[cellOf(local[k])]++;
                points_[static_cast<std::size_t>(at)] = {static_cast<float>(local[k].x),
                                                         static_cast<float>(local[k].y),
                                                         static_cast<float>(local[k].z), heights[k], at};
            }
    }
    // From the lowest up: a search for what a face hides stops at the
    // first point above the face.
    for (std::size_t c = 0; c + 1 < pointStart_.size(); ++c)
        std::stable_sort(points_.begin() + pointStart_[c], points_.begin() + pointStart_[c + 1],
                         [](const CrownPoint& a, const CrownPoint& b) { return a.z < b.z; });
    // A steep foot's faces span cells that hold none of their corners: the
    // faces whose corners are all kept are sampled finer than the cells.
    vtkCellArray* polys = crown->GetPolys();
    if (polys) SampleFootFaces(polys, local, kept);
    // The lowest of the cells: a box above it meets none.
    leastLow_ = *std::min_element(low_.begin(), low_.end());
}

void CrownUnderside::SampleFootFaces(vtkCellArray* polys, const std::vector<Vector3d>& local,
                                     const std::vector<char>& kept) {
    const vtkIdType count = static_cast<vtkIdType>(local.size());
    vtkIdType n = 0;
    const vtkIdType* ids = nullptr;
    for (polys->InitTraversal(); polys->GetNextCell(n, ids);) {
        bool all = n >= 3;
        for (vtkIdType k = 0; k < n && all; ++k)
            all = ids[k] >= 0 && ids[k] < count && kept[static_cast<std::size_t>(ids[k])];
        if (!all) continue;
        const Vector3d& a = local[static_cast<std::size_t>(ids[0])];
        for (vtkIdType k = 1; k + 1 < n; ++k) {
            const Vector3d& b = local[static_cast<std::size_t>(ids[k])];
            const Vector3d& c = local[static_cast<std::size_t>(ids[k + 1])];
            const double longest = std::max({std::hypot(b.x - a.x, b.y - a.y), std::hypot(c.x - b.x, c.y - b.y),
                                              std::hypot(a.x - c.x, a.y - c.y)});
            const int steps = static_cast<int>(std::ceil(longest / (0.5 * kCellMm)));
            if (steps < 2) continue;
            for (int u = 0; u <= steps; ++u)
                for (int v = 0; u + v <= steps; ++v) {
                    const Vector3d q = a + (b - a) * (double(u) / steps) + (c - a) * (double(v) / steps);
                    const int i = std::clamp(static_cast<int>((q.x - x0_) / kCellMm), 0, nx_ - 1);
                    const int j = std::clamp(static_cast<int>((q.y - y0_) / kCellMm), 0, ny_ - 1);
                    float& cell = low_[static_cast<std::size_t>(j) * nx_ + i];
                    cell = std::min(cell, static_cast<float>(q.z));
                }
        }
    }
}

bool CrownUnderside::KeepBeneath(Vector3d& p, double clearance, bool around) const {
    if (low_.empty()) return false;
    const Vector3d d = p - origin_;
    const double lx = d.Dot(axes_[0]), ly = d.Dot(axes_[1]), lz = d.Dot(axes_[2]);
    const int i = static_cast<int>(std::floor((lx - x0_) / kCellMm)), j = static_cast<int>(std::floor((ly - y0_) / kCellMm));
    const int a0 = std::max(0, around ? i - 1 : i), a1 = std::min(nx_ - 1, around ? i + 1 : i);
    const int b0 = std::max(0, around ? j - 1 : j), b1 = std::min(ny_ - 1, around ? j + 1 : j);
    // Most points lie well beneath every cell in reach.
    float least = std::numeric_limits<float>::max();
    for (int b = b0; b <= b1; ++b)
        for (int a = a0; a <= a1; ++a) least = std::min(least, low_[static_cast<std::size_t>(b) * nx_ + a]);
    if (least == std::numeric_limits<float>::max() || lz <= least - clearance) return false;
    // The height over p's cell and, around it, over the cells beside it,
    // those rising with the distance from p: the gum's edges run on from p
    // towards them, and the height has no step where p, less than a cell's
    // width times the slope inside the crown, crosses from one cell into
    // the next.
    double low = least;
    if (around) {
        low = std::numeric_limits<double>::max();
        for (int b = b0; b <= b1; ++b)
            for (int a = a0; a <= a1; ++a) {
                const float cell = low_[static_cast<std::size_t>(b) * nx_ + a];
                if (cell >= low) continue;
                const double gx = std::max({x0_ + a * kCellMm - lx, lx - (x0_ + (a + 1) * kCellMm), 0.0});
                const double gy = std::max({y0_ + b * kCellMm - ly, ly - (y0_ + (b + 1) * kCellMm), 0.0});
                low = std::min(low, cell + kSlopeRatio * std::sqrt(gx * gx + gy * gy));
            }
    }
    if (lz <= low - clearance) return false;
    p = p - axes_[2] * (lz - (low - clearance));
    return true;
}

bool CrownUnderside::DeepestHidden(const Vector3d (&triangle)[3], double above, double within, double* depth,
                                   Vector3d* point, double (&weights)[3], bool alongAxis, int inward) const {
    static constexpr int kCorners[1][3] = {{0, 1, 2}};
    Hidden hidden;
    DeepestHiddenOfEach(triangle, 3, kCorners, 1, above, within, alongAxis, &hidden, inward);
    if (!hidden.found) return false;
    *depth = hidden.depth;
    *point = hidden.point;
    for (int k = 0; k < 3; ++k) weights[k] = hidden.weights[k];
    return true;
}

namespace {

// A triangle in the crown's frame, as the search for the points it hides
// takes it: its corners, edges and normal, its box, twice its area seen along
// the axis (signed), and the cells it looks at.
struct SeenTriangle {
    Vector3d t[3], e1, e2, n;
    double lo[3], hi[3], area2, length, flatSigned, flat;
    double rise = 0.0;  // how far above hi[2] a point it hides may stand
    int i0, i1, j0, j1;
    // Across each edge (corner k to k + 1), the far corner of the face
    // beside it, where there is one.
    Vector3d beyond[3];
    bool hasBeyond[3] = {false, false, false};
};

// The triangle's corners, edges and box; false for one too small to hide
// anything.
bool SeeTriangle(const Vector3d* local, const int (&corners)[3], SeenTriangle& s) {
    for (int a = 0; a < 3; ++a) {
        s.lo[a] = 1e300;
        s.hi[a] = -1e300;
    }
    for (int c = 0; c < 3; ++c) {
        s.t[c] = local[corners[c]];
        for (int a = 0; a < 3; ++a) {
            s.lo[a] = std::min(s.lo[a], s.t[c][a]);
            s.hi[a] = std::max(s.hi[a], s.t[c][a]);
        }
    }
    s.e1 = s.t[1] - s.t[0];
    s.e2 = s.t[2] - s.t[0];
    s.n = Vector3d::Cross(s.e1, s.e2);
    s.area2 = s.n.Dot(s.n);
    if (s.area2 < 1e-12) return false;
    s.length = std::sqrt(s.area2);
    s.flatSigned = s.e1.x * s.e2.y - s.e1.y * s.e2.x;
    s.flat = std::abs(s.flatSigned);
    return true;
}

// The deepest point a triangle hides so far: of two hidden alike the one
// first in the crown's own order, seen along the axis before seen level (as
// they are looked at one by one).
struct DeepestSoFar {
    bool found = false;
    double depth = 0.0;
    long first = 0;
    Vector3d point;  // in the crown's frame
    double weights[3] = {0.0, 0.0, 0.0};

    bool Deeper(double d, long key) const { return d > depth || (d == depth && found && key < first); }
    void Keep(double d, long key, const Vector3d& v, double b1, double b2) {
        found = true;
        depth = d;
        first = key;
        weights[0] = 1.0 - b1 - b2;
        weights[1] = b1;
        weights[2] = b2;
        point = v;
    }
};

// A point on the triangle's inner side whose foot on its plane falls off it
// (weights w) may lie under a crease: nearest an edge, on the inner side of
// the face across it too, and off that face beyond the same edge. It lies
// inside the gum as deep as it lies from the edge. Where the faces bend
// outwards instead, no point on both inner sides falls off both.
void LookUnderCrease(const SeenTriangle& s, const Vector3d& v, int order, double within, int inward,
                     const std::array<double, 3>& w, DeepestSoFar& so) {
    // Edge k runs from corner k to k + 1, across from corner k + 2.
    int edge = -1;
    for (int k = 0; k < 3; ++k)
        if (w[static_cast<std::size_t>((k + 2) % 3)] < 0.0) {
            if (edge >= 0) return;  // off beyond a corner
            edge = k;
        }
    if (edge < 0 || !s.hasBeyond[edge]) return;
    const Vector3d &a = s.t[edge], &b = s.t[(edge + 1) % 3], &o = s.beyond[edge];
    const Vector3d ab = b - a;
    const double length2 = ab.Dot(ab);
    if (!(length2 > 0.0)) return;
    const double along = (v - a).Dot(ab) / length2;
    if (along < 0.0 || along > 1.0) return;
    const Vector3d onEdge = a + ab * along;
    // The face across runs along the edge the other way: b a o.
    const Vector3d m = Vector3d::Cross(a - b, o - b);
    if (!((v - b).Dot(m) * inward > 0.0)) return;
    const Vector3d towardsO = (o - a) - ab * ((o - a).Dot(ab) / length2);
    if (!((v - onEdge).Dot(towardsO) < 0.0)) return;
    const double depth = (v - onEdge).Length();
    if (depth > within || !so.Deeper(depth, 2L * order + 1)) return;
    double weights[3] = {0.0, 0.0, 0.0};
    weights[edge] = 1.0 - along;
    weights[(edge + 1) % 3] = along;
    so.Keep(depth, 2L * order + 1, v, weights[1], weights[2]);
}

// Whether triangle s hides crown point v (frame coordinates, at `order` in the
// crown's own order) deeper than what it hid so far, no deeper than `within`:
// kept in `so`.
void LookBehind(const SeenTriangle& s, const Vector3d& v, int order, bool alongAxis, double within,
                DeepestSoFar& so, int inward = 0) {
    const Vector3d(&t)[3] = s.t;
    const Vector3d &e1 = s.e1, &e2 = s.e2, &n = s.n;
    const double flatSigned = s.flatSigned;
    // Below zero beyond doubt: against the divisor's sign and too large to
    // round to a zero.
    auto outside = [&](double w) {
        return std::abs(flatSigned) < 1e100 && (flatSigned > 0.0 ? w < -1e-200 : w > 1e-200);
    };
    // Seen along the axis: a triangle lying over the point, the gum sloping
    // along the sight line, hides it from above. A weight whose quotient is
    // sure to come out below zero leaves the point outside: its divisions are
    // spared.
    const double w1 = (v.x - t[0].x) * e2.y - (v.y - t[0].y) * e2.x;
    const double w2 = e1.x * (v.y - t[0].y) - e1.y * (v.x - t[0].x);
    if (alongAxis && s.flat > 1e-12 && !(outside(w1) || outside(w2))) {
        const double b1 = w1 / flatSigned;
        const double b2 = w2 / flatSigned;
        const double over = t[0].z + b1 * e1.z + b2 * e2.z - v.z;
        const double d = over * std::abs(n.z) / s.length;
        if (b1 >= 0.0 && b2 >= 0.0 && b1 + b2 <= 1.0 && over > 0.0 && d <= within && so.Deeper(d, 2L * order))
            so.Keep(d, 2L * order, v, b1, b2);
    }
    // Inside the gum: on the triangle's inner side, over it along its normal.
    if (inward != 0) {
        const double off = (v - t[0]).Dot(n) * inward;
        const double d = off / s.length;
        if (!(off > 0.0) || d > within) return;
        const Vector3d x = v - n * ((v - t[0]).Dot(n) / s.area2) - t[0];
        const double b1 = Vector3d::Cross(x, e2).Dot(n) / s.area2, b2 = Vector3d::Cross(e1, x).Dot(n) / s.area2;
        if (b1 >= 0.0 && b2 >= 0.0 && b1 + b2 <= 1.0) {
            if (so.Deeper(d, 2L * order + 1)) so.Keep(d, 2L * order + 1, v, b1, b2);
            return;
        }
        LookUnderCrease(s, v, order, within, inward, {1.0 - b1 - b2, b1, b2}, so);
        return;
    }
    // The sight line runs level: only points at the triangle's heights can
    // be hidden by it.
    if (v.z < s.lo[2]) return;
    const Vector3d from(0.0, 0.0, v.z);
    // The sight line from the axis to the point crosses the triangle's
    // plane, the point beyond it.
    const double sFrom = (from - t[0]).Dot(n), sTo = (v - t[0]).Dot(n);
    if ((sFrom < 0.0) == (sTo < 0.0) || sTo == 0.0) return;
    const double d = std::abs(sTo) / s.length;
    if (d > within || !so.Deeper(d, 2L * order + 1)) return;
    const Vector3d x = from + (v - from) * (sFrom / (sFrom - sTo)) - t[0];
    // Where it crosses, in the triangle's weights.
    const double b1 = Vector3d::Cross(x, e2).Dot(n) / s.area2, b2 = Vector3d::Cross(e1, x).Dot(n) / s.area2;
    if (b1 < 0.0 || b2 < 0.0 || b1 + b2 > 1.0) return;
    so.Keep(d, 2L * order + 1, v, b1, b2);
}

// Takes in the far corners across the triangle's edges (frame coordinates,
// x NaN where there is none), and how high a point under the crease there
// may stand.
void SeeAcrossEdges(const Vector3d (&beyond)[3], double within, int inward, SeenTriangle& s) {
    for (int k = 0; k < 3; ++k) {
        const Vector3d& o = beyond[k];
        if (std::isnan(o.x)) continue;
        const Vector3d &a = s.t[k], &b = s.t[(k + 1) % 3];
        Vector3d m = Vector3d::Cross(a - b, o - b);
        const double length = m.Length();
        if (!(length > 0.0)) continue;
        m = m * (1.0 / length);
        s.beyond[k] = o;
        s.hasBeyond[k] = true;
        // A point under the crease lies along a way between the two faces'
        // inner normals: rising no more than the higher of them over the
        // cosine of half the angle between them.
        const Vector3d n = s.n * (1.0 / s.length);
        const double highest = std::max(inward * n.z, inward * m.z);
        const double halfCos = std::sqrt(std::max(0.0, 0.5 * (1.0 + n.Dot(m))));
        const double rise = highest <= 0.0 ? 0.0 : halfCos <= highest ? 1.0 : highest / halfCos;
        s.rise = std::max(s.rise, within * rise);
    }
}

}  // namespace

bool CrownUnderside::AnyCellAsLow(const double (&lowest)[3], const double (&highest)[3], double within) const {
    if (leastLow_ > highest[2]) return false;
    const int i0 = std::max(0, static_cast<int>(std::floor((lowest[0] - within - x0_) / kCellMm)));
    const int i1 = std::min(nx_ - 1, static_cast<int>(std::floor((highest[0] + within - x0_) / kCellMm)));
    const int j0 = std::max(0, static_cast<int>(std::floor((lowest[1] - within - y0_) / kCellMm)));
    const int j1 = std::min(ny_ - 1, static_cast<int>(std::floor((highest[1] + within - y0_) / kCellMm)));
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i)
            if (!(low_[static_cast<std::size_t>(j) * nx_ + i] > highest[2])) return true;
    return false;
}

bool CrownUnderside::InFrameMayHide(const Vector3d* corners, int cornerCount, double within, int inward,
                                    Vector3d* local) const {
    if (low_.empty() || cornerCount > kMostCorners) return false;
    // The corners in the crown's frame, once for every triangle they share.
    double lowest[3] = {1e300, 1e300, 1e300}, highest[3] = {-1e300, -1e300, -1e300};
    for (int c = 0; c < cornerCount; ++c) {
        const Vector3d d = corners[c] - origin_;
        local[c] = Vector3d(d.Dot(axes_[0]), d.Dot(axes_[1]), d.Dot(axes_[2]));
        for (int a = 0; a < 3; ++a) {
            lowest[a] = std::min(lowest[a], local[c][a]);
            highest[a] = std::max(highest[a], local[c][a]);
        }
    }
    // No cell within reach of the corners holds a point as low as the
    // highest of them (seen along a triangle's normal, as `within` above
    // it): none of the triangles hides any.
    const double rise = inward != 0 ? within : 0.0;
    const double raised[3] = {highest[0], highest[1], highest[2] + rise};
    return AnyCellAsLow(lowest, raised, within);
}

bool CrownUnderside::MayHide(const Vector3d* corners, int cornerCount, double within, int inward) const {
    Vector3d local[kMostCorners];
    return InFrameMayHide(corners, cornerCount, within, inward, local);
}

void CrownUnderside::DeepestHiddenOfEach(const Vector3d* corners, int cornerCount, const int (*triangles)[3],
                                         int count, double above, double within, bool alongAxis, Hidden* out,
                                         int inward, const Vector3d (*beyond)[3]) const {
    for (int k = 0; k < count; ++k) out[k] = Hidden();
    Vector3d local[kMostCorners];
    if (!InFrameMayHide(corners, cornerCount, within, inward, local)) return;
    // The frame turned over mirrors the triangles' normals.
    if (mirrored_) inward = -inward;
    for (int at = 0; at < count; at += kMostAtOnce) {
        const int some = std::min(kMostAtOnce, count - at);
        SeenTriangle seen[kMostAtOnce];
        int live[kMostAtOnce], lives = 0;
        // The cells any of them looks at, and the highest of them.
        int i0 = nx_, i1 = -1, j0 = ny_, j1 = -1;
        double top = -1e300;
        for (int k = 0; k < some; ++k) {
            SeenTriangle& s = seen[k];
            if (!SeeTriangle(local, triangles[at + k], s)) continue;
            // Seen along its normal, a point over it on an inner side that
            // faces up stands higher than its corners.
            s.rise = inward != 0 ? within * std::max(0.0, inward * s.n.z / s.length) : 0.0;
            if (inward != 0 && beyond) {
                Vector3d far[3];
                for (int e = 0; e < 3; ++e) {
                    const Vector3d d = beyond[at + k][e] - origin_;
                    far[e] = Vector3d(d.Dot(axes_[0]), d.Dot(axes_[1]), d.Dot(axes_[2]));
                }
                SeeAcrossEdges(far, within, inward, s);
            }
            // A point hidden no deeper than `within` lies that close to the
            // triangle's side.
            s.i0 = std::max(0, static_cast<int>(std::floor((s.lo[0] - within - x0_) / kCellMm)));
            s.i1 = std::min(nx_ - 1, static_cast<int>(std::floor((s.hi[0] + within - x0_) / kCellMm)));
            s.j0 = std::max(0, static_cast<int>(std::floor((s.lo[1] - within - y0_) / kCellMm)));
            s.j1 = std::min(ny_ - 1, static_cast<int>(std::floor((s.hi[1] + within - y0_) / kCellMm)));
            if (s.i0 > s.i1 || s.j0 > s.j1) continue;
            live[lives++] = k;
            i0 = std::min(i0, s.i0);
            i1 = std::max(i1, s.i1);
            j0 = std::min(j0, s.j0);
            j1 = std::max(j1, s.j1);
            top = std::max(top, s.hi[2] + s.rise);
        }
        if (lives == 0) continue;
        DeepestSoFar deepest[kMostAtOnce];
        // Each triangle meets the cells in the order DeepestHidden takes
        // them, row by row.
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                const std::size_t cell = static_cast<std::size_t>(j) * nx_ + i;
                // A cell whose lowest point stands above a triangle holds
                // none at its heights: most of the gum lies well beneath the
                // crown.
                if (low_[cell] > top) continue;
                int here[kMostAtOnce], heres = 0;
                double highestHere = -1e300;
                for (int l = 0; l < lives; ++l) {
                    const SeenTriangle& s = seen[live[l]];
                    if (i >= s.i0 && i <= s.i1 && j >= s.j0 && j <= s.j1 && !(low_[cell] > s.hi[2] + s.rise)) {
                        here[heres++] = live[l];
                        highestHere = std::max(highestHere, s.hi[2] + s.rise);
                    }
                }
                if (heres == 0) continue;
                for (int p = pointStart_[cell]; p < pointStart_[cell + 1]; ++p) {
                    const CrownPoint& q = points_[static_cast<std::size_t>(p)];
                    // The rest of the cell's points stand higher still.
                    if (q.z > highestHere) break;
                    if (q.height < above) continue;
                    const Vector3d v(q.x, q.y, q.z);
                    for (int h = 0; h < heres; ++h)
                        if (!(q.z > seen[here[h]].hi[2] + seen[here[h]].rise))
                            LookBehind(seen[here[h]], v, q.order, alongAxis, within, deepest[here[h]], inward);
                }
            }
        for (int l = 0; l < lives; ++l) {
            const DeepestSoFar& d = deepest[live[l]];
            if (!d.found) continue;
            Hidden& o = out[at + live[l]];
            o.found = true;
            o.depth = d.depth;
            o.point = origin_ + axes_[0] * d.point.x + axes_[1] * d.point.y + axes_[2] * d.point.z;
            for (int k = 0; k < 3; ++k) o.weights[k] = d.weights[k];
        }
    }
}

repair::CrownOutline CrownUnderside::OutlineAlong(const Vector3d& up, const double (&toScene)[12]) const {
    std::array<double, 15> from;
    std::copy(toScene, toScene + 12, from.begin());
    from[12] = up.x;
    from[13] = up.y;
    from[14] = up.z;
    std::lock_guard<std::mutex> lock(outlineMutex_);
    if (hasOutline_ && from == outlineSeenFrom_) return outline_;
    std::vector<Vector3d> placed;
    placed.reserve(meshPoints_.size());
    for (const Vector3d& p : meshPoints_) placed.push_back(fit::Apply(toScene, p));
    outline_ = repair::OutlineOf(placed, up);
    outlineSeenFrom_ = from;
    hasOutline_ = true;
    return outline_;
}

}  // namespace gum

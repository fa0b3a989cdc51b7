#include "gum/GumLineFit.h"

#include "app/IGumLineInfo.h"
#include "core/ToothLocalFrame.h"
#include "gum/GumArchView.h"
#include "gum/GumSurfaceCommon.h"
#include "model/ToothActor.h"

#include <vtkCellArray.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace gum {

namespace {

// A column crossing a gum line runs this close to it before it is bent.
constexpr double kColumnReach = 6.0;
// A tooth's columns stand this share of its length in from either end of its
// gum line: nearer the tips a plane only grazes the line, both crossings lie
// close together, and the column would be pulled in sideways.
constexpr double kShoulder = 0.15;
// Points per row of a column taken along the curve through the rows.
constexpr int kDensity = 4;
// Gum lines farther than this from the middle row of the skin are not its.
constexpr double kLineReach = 8.0;
// A plane cuts the skin's rows within this many columns of where it stands.
constexpr int kCutWindow = 20;
// Shares of the columns: each tooth, each space between two teeth, each end.
constexpr double kToothParts = 3.0;
constexpr double kGapParts = 3.0;
constexpr double kEndParts = 2.0;
// The share of a column's rows on either flank.
constexpr double kFrontShare = 0.38;
// Steps in which a shoulder's plane that misses its gum line moves in.
constexpr int kShoulderSteps = 5;
// How far down a flank the pull towards the rim fades out.
constexpr double kFlankFade = 6.0;
// The gum keeps this far beneath a crown's underside, looked for on the
// crowns whose gum lines' middles lie this close to the column's crest.
constexpr double kUndersideClearance = 0.2;
constexpr double kUndersideReach = 12.0;
// A rim standing higher than this above the crest's end next to it is laid
// on that end, where the rims lie closer together than kNarrowRims.
constexpr double kRimAboveCrest = 0.1;
constexpr double kNarrowRims = 3.0;
// A gum line straying farther than this between two columns from the edge
// joining the points where they carry it moves a tooth column's rim along the
// line onto its bend, at most kRimShift from where its plane crosses it.
constexpr double kLineStray = 0.25;
constexpr double kRimShift = 0.75;

struct Column {
    std::vector<Vector3d> points;
    std::vector<double> along;  // length from the front base line to each point
};

Vector3d GridPoint(const float* grid, int columns, int r, int c) {
    const float* p = grid + 3 * (static_cast<long>(r) * columns + c);
    return Vector3d(p[0], p[1], p[2]);
}

// The length along the polyline of its point nearest q, looked for between
// lengths from and to, and that distance.
double NearestAlong(const Column& col, const Vector3d& q, double* distance, double from = 0.0, double to = 1e300) {
    double best = 1e300, at = from;
    for (std::size_t i = 1; i < col.points.size(); ++i) {
        const double s0 = col.along[i - 1], s1 = col.along[i];
        if (s1 < from || s0 > to) continue;
        const Vector3d a = col.points[i - 1], e = col.points[i] - a;
        const double ee = e.Dot(e);
        // Only a piece reaching past from or to is clipped.
        const double lo = s1 > s0 && s0 < from ? std::max(0.0, (from - s0) / (s1 - s0)) : 0.0;
        const double hi = s1 > s0 && s1 > to ? std::min(1.0, (to - s0) / (s1 - s0)) : 1.0;
        const double t = ee > 0.0 ? std::clamp((q - a).Dot(e) / ee, lo, hi) : lo;
        const Vector3d off = a + e * t - q;
        const double d = off.Dot(off);  // squared: one root at the end
        if (d < best) {
            best = d;
            at = col.along[i - 1] + t * (col.along[i] - col.along[i - 1]);
        }
    }
    if (distance) *distance = std::sqrt(best);
    return at;
}

// The point at length s along the polyline.
Vector3d PointAlong(const Column& col, double s) {
    if (s <= 0.0) return col.points.front();
    const auto it = std::lower_bound(col.along.begin() + 1, col.along.end(), s);
    if (it == col.along.end()) return col.points.back();
    const std::size_t i = static_cast<std::size_t>(it - col.along.begin());
    const double len = col.along[i] - col.along[i - 1];
    const double t = len > 0.0 ? (s - col.along[i - 1]) / len : 0.0;
    return col.points[i - 1] + (col.points[i] - col.points[i - 1]) * t;
}

// count points evenly along the part of the column between lengths s and e
// (s > e runs backwards), each moved by move(length).
template <class Move>
void SamplePart(const Column& col, double s, double e, int count, Move move, std::vector<Vector3d>& out) {
    for (int i = 0; i < count; ++i) {
        const double at = count > 1 ? s + (e - s) * i / (count - 1) : s;
        out.push_back(PointAlong(col, at) + move(at));
    }
}

// The point of the polyline farthest from the line joining its ends, and
// that distance.
std::size_t FarthestFromEnds(const std::vector<Vector3d>& p, double* distance) {
    const Vector3d a = p.front(), u = UnitVector(p.back() - a);
    double far = 0.0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vector3d d = p[i] - a, across = d - u * d.Dot(u);
        const double off = across.Dot(across);  // squared: one root at the end
        if (off > far) {
            far = off;
            at = i;
        }
    }
    *distance = std::sqrt(far);
    return at;
}

// The plane of a column: through its ends and the point farthest from the
// line joining them.
Vector3d ColumnNormal(const std::vector<Vector3d>& p) {
    const Vector3d a = p.front(), e = p.back() - a;
    if (e.Length() < 1e-6) return Vector3d(0, 0, 0);
    double far = 0.0;
    const Vector3d top = p[FarthestFromEnds(p, &far)];
    if (far < 1e-3) return Vector3d(0, 0, 0);
    return UnitVector(Vector3d::Cross(e, top - a));
}

// Where the plane (through o, normal n) crosses the closed line: the two
// crossings farthest apart along `across`, side 0 first, and how far apart
// they lie as a share of the line's width (0 when it crosses fewer than
// twice). places, when given, gets where along the line each crossing lies:
// the index of its piece plus the share of the way along it.
double CrossLine(const SceneGumLine& line, const Vector3d& o, const Vector3d& n, Vector3d out[2],
                 double places[2] = nullptr) {
    const std::vector<Vector3d>& q = line.points;
    const std::size_t count = q.size();
    double lo = 1e300, hi = -1e300;
    int found = 0;
    double da = (q[count - 1] - o).Dot(n);
    for (std::size_t i = 0; i < count; ++i) {
        const Vector3d& a = q[i == 0 ? count - 1 : i - 1];
        const Vector3d& b = q[i];
        const double db = (b - o).Dot(n);
        if ((da < 0.0) != (db < 0.0)) {
            const double t = da / (da - db);
            const Vector3d x = a + (b - a) * t;
            const double s = x.Dot(line.across);
            const double place = (i == 0 ? static_cast<double>(count - 1) : i - 1.0) + t;
            if (s < lo) {
                lo = s;
                out[0] = x;
                if (places) places[0] = place;
            }
            if (s > hi) {
                hi = s;
                out[1] = x;
                if (places) places[1] = place;
            }
            ++found;
        }
        da = db;
    }
    return found >= 2 && line.width > 0.0 ? (hi - lo) / line.width : 0.0;
}

}  // namespace

void CrownUnderside::Build(vtkPolyData* crown, const Vector3d& origin, const Vector3d& x, const Vector3d& y,
                           const Vector3d& z, const std::vector<Vector3d>& gumLine, double rise) {
    crown_ = crown;
    low_.clear();
    reach_ = 0.0;
    vtkPoints* points = crown ? crown->GetPoints() : nullptr;
    if (!points || points->GetNumberOfPoints() == 0) return;
    origin_ = origin;
    axes_[0] = x;
    axes_[1] = y;
    axes_[2] = z;
    const vtkIdType count = points->GetNumberOfPoints();
    std::vector<Vector3d> local(static_cast<std::size_t>(count));
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (vtkIdType i = 0; i < count; ++i) {
        double p[3];
        points->GetPoint(i, p);
        const Vector3d d = Vector3d(p[0], p[1], p[2]) - origin;
        local[i] = Vector3d(d.Dot(x), d.Dot(y), d.Dot(z));
        for (int a = 0; a < 2; ++a) {
            lo[a] = std::min(lo[a], local[i][a]);
            hi[a] = std::max(hi[a], local[i][a]);
        }
        reach_ = std::max(reach_, std::hypot(local[i].x, local[i].y));
    }
    // A point's cells reach a cell and a half beyond its own.
    reach_ += 3.0 * kCell;
    // Cells stand on the frame's own grid, so that a crown and its mirror
    // image get mirrored maps.
    x0_ = (std::floor(lo[0] / kCell + 0.5) - 0.5) * kCell;
    y0_ = (std::floor(lo[1] / kCell + 0.5) - 0.5) * kCell;
    nx_ = static_cast<int>((hi[0] - x0_) / kCell) + 1;
    ny_ = static_cast<int>((hi[1] - y0_) / kCell) + 1;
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
        const int i = static_cast<int>((q.x - x0_) / kCell), j = static_cast<int>((q.y - y0_) / kCell);
        float& cell = low_[static_cast<std::size_t>(j) * nx_ + i];
        cell = std::min(cell, static_cast<float>(q.z));
    }
    // The points over the foot, sorted into their cells.
    pointStart_.assign(low_.size() + 1, 0);
    auto cellOf = [&](const Vector3d& q) {
        return static_cast<std::size_t>(static_cast<int>((q.y - y0_) / kCell)) * nx_ + static_cast<int>((q.x - x0_) / kCell);
    };
    for (std::size_t k = 0; k < local.size(); ++k)
        if (kept[k]) ++pointStart_[cellOf(local[k]) + 1];
    for (std::size_t k = 1; k < pointStart_.size(); ++k) pointStart_[k] += pointStart_[k - 1];
    points_.assign(static_cast<std::size_t>(pointStart_.back()), {});
    {
        std::vector<int> next(pointStart_.begin(), pointStart_.end() - 1);
        for (std::size_t k = 0; k < local.size(); ++k)
            if (kept[k])
                points_[static_cast<std::size_t>(next[cellOf(local[k])]++)] = {
                    static_cast<float>(local[k].x), static_cast<float>(local[k].y), static_cast<float>(local[k].z),
                    heights[k]};
    }
    // A steep foot's faces span cells that hold none of their corners: the
    // faces whose corners are all kept are sampled finer than the cells.
    vtkCellArray* polys = crown->GetPolys();
    if (!polys) return;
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
            const int steps = static_cast<int>(std::ceil(longest / (0.5 * kCell)));
            if (steps < 2) continue;
            for (int u = 0; u <= steps; ++u)
                for (int v = 0; u + v <= steps; ++v) {
                    const Vector3d q = a + (b - a) * (double(u) / steps) + (c - a) * (double(v) / steps);
                    const int i = std::clamp(static_cast<int>((q.x - x0_) / kCell), 0, nx_ - 1);
                    const int j = std::clamp(static_cast<int>((q.y - y0_) / kCell), 0, ny_ - 1);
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
    const int i = static_cast<int>(std::floor((lx - x0_) / kCell)), j = static_cast<int>(std::floor((ly - y0_) / kCell));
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
                const double gx = std::max({x0_ + a * kCell - lx, lx - (x0_ + (a + 1) * kCell), 0.0});
                const double gy = std::max({y0_ + b * kCell - ly, ly - (y0_ + (b + 1) * kCell), 0.0});
                low = std::min(low, cell + kSlope * std::sqrt(gx * gx + gy * gy));
            }
    }
    if (lz <= low - clearance) return false;
    p = p - axes_[2] * (lz - (low - clearance));
    return true;
}

bool CrownUnderside::DeepestHidden(const Vector3d (&triangle)[3], double above, double within, double* depth,
                                   Vector3d* point, double (&weights)[3]) const {
    if (low_.empty()) return false;
    Vector3d t[3];
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (int k = 0; k < 3; ++k) {
        const Vector3d d = triangle[k] - origin_;
        t[k] = Vector3d(d.Dot(axes_[0]), d.Dot(axes_[1]), d.Dot(axes_[2]));
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], t[k][a]);
            hi[a] = std::max(hi[a], t[k][a]);
        }
    }
    const Vector3d e1 = t[1] - t[0], e2 = t[2] - t[0], n = Vector3d::Cross(e1, e2);
    const double area2 = n.Dot(n);
    if (area2 < 1e-12) return false;
    const double length = std::sqrt(area2);
    // A point hidden no deeper than `within` lies that close to the
    // triangle's side.
    const int i0 = std::max(0, static_cast<int>(std::floor((lo[0] - within - x0_) / kCell)));
    const int i1 = std::min(nx_ - 1, static_cast<int>(std::floor((hi[0] + within - x0_) / kCell)));
    const int j0 = std::max(0, static_cast<int>(std::floor((lo[1] - within - y0_) / kCell)));
    const int j1 = std::min(ny_ - 1, static_cast<int>(std::floor((hi[1] + within - y0_) / kCell)));
    bool found = false;
    double deepest = 0.0;
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            const std::size_t cell = static_cast<std::size_t>(j) * nx_ + i;
            for (int k = pointStart_[cell]; k < pointStart_[cell + 1]; ++k) {
                const std::array<float, 4>& q = points_[static_cast<std::size_t>(k)];
                // The sight line runs level: only points at the triangle's
                // heights can be hidden by it.
                if (q[2] < lo[2] || q[2] > hi[2] || q[3] < above) continue;
                const Vector3d v(q[0], q[1], q[2]), from(0.0, 0.0, q[2]);
                // The sight line from the axis to the point crosses the
                // triangle's plane, the point beyond it.
                const double sFrom = (from - t[0]).Dot(n), sTo = (v - t[0]).Dot(n);
                if ((sFrom < 0.0) == (sTo < 0.0) || sTo == 0.0) continue;
                const double d = std::abs(sTo) / length;
                if (d > within || d <= deepest) continue;
                const Vector3d x = from + (v - from) * (sFrom / (sFrom - sTo)) - t[0];
                // Where it crosses, in the triangle's weights.
                const double b1 = Vector3d::Cross(x, e2).Dot(n) / area2, b2 = Vector3d::Cross(e1, x).Dot(n) / area2;
                if (b1 < 0.0 || b2 < 0.0 || b1 + b2 > 1.0) continue;
                found = true;
                deepest = d;
                weights[0] = 1.0 - b1 - b2;
                weights[1] = b1;
                weights[2] = b2;
                *point = origin_ + axes_[0] * v.x + axes_[1] * v.y + axes_[2] * v.z;
            }
        }
    if (found) *depth = deepest;
    return found;
}

std::vector<SceneGumLine> JawGumLines(DentalArchView& arch, IGumLineInfo* lines, int jaw) {
    std::vector<SceneGumLine> out;
    if (!lines) return out;
    for (int s = jaw == 0 ? 0 : 17; s <= (jaw == 0 ? 16 : 39); ++s) {
        ToothActor* tooth = arch.GetTooth(s);
        if (!tooth || tooth->IsExtracted() || LacksGumLine(lines, tooth, s)) continue;
        vtkPolyData* line = lines->GetToothGumLine(s);
        vtkPoints* points = line ? line->GetPoints() : nullptr;
        if (!points || points->GetNumberOfPoints() < 3) continue;
        vtkTransform* world = tooth->GetWorldTransformRef(false);
        SceneGumLine scene;
        for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) {
            double p[3], q[3];
            points->GetPoint(i, p);
            world->TransformPoint(p, q);
            scene.points.emplace_back(q[0], q[1], q[2]);
        }
        const Vector3d y = tooth->GetFrame(1)->GetYAxis(), x = tooth->GetFrame(1)->GetXAxis();
        double a[3];
        world->TransformVector(&y.x, a);
        scene.across = UnitVector(Vector3d(a[0], a[1], a[2]));
        world->TransformVector(&x.x, a);
        scene.along = UnitVector(Vector3d(a[0], a[1], a[2]));
        double least = 1e300, most = -1e300;
        for (const Vector3d& p : scene.points) {
            least = std::min(least, p.Dot(scene.across));
            most = std::max(most, p.Dot(scene.across));
        }
        scene.width = most - least;
        scene.slot = s;
        vtkMatrix4x4* m = world->GetMatrix();
        vtkNew<vtkMatrix4x4> inverse;
        vtkMatrix4x4::Invert(m, inverse);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 4; ++k) {
                scene.toScene[4 * r + k] = m->GetElement(r, k);
                scene.toMesh[4 * r + k] = inverse->GetElement(r, k);
            }
        out.push_back(std::move(scene));
    }
    return out;
}

namespace {

// Where one column of the fitted grid stands and what it runs through.
struct Station {
    Vector3d origin, normal;  // its plane
    Vector3d rim[2];          // sides 0 and 1
    double fade = 1.0;        // how much of the fit it takes
    int near = 0;             // the skin's column nearest it
    bool valid = false;
    int line = -1;  // the gum line it crosses
    bool rimOnLine[2] = {false, false};  // whether each rim lies on that line
    bool end = false;  // between an end tooth and its cap
    // Where along its line the rims lie on a tooth, or the crest's ends
    // between two teeth (see CrossLine), or the ends of the tip it carries.
    double place[2] = {-1.0, -1.0};
    // A rim moved along its gum line off the plane, onto a bend of the line
    // between this column and the next.
    Vector3d shift[2] = {Vector3d(0, 0, 0), Vector3d(0, 0, 0)};
    // Between two teeth: where the plane crosses the ends of their gum
    // lines, or the papilla between their tips, from side 0 to side 1.
    std::vector<Vector3d> papilla;
};

// Calls f with each of the closed line's point indices strictly between
// places a and b, going the short way round.
template <class F>
void ForEachBetween(int count, double a, double b, F f) {
    double ahead = std::fmod(b - a, static_cast<double>(count));
    if (ahead < 0.0) ahead += count;
    if (ahead <= 0.5 * count)
        for (int m = static_cast<int>(std::floor(a)) + 1; m < a + ahead; ++m) f(m % count);
    else
        for (int m = static_cast<int>(std::ceil(a)) - 1; m > a - (count - ahead); --m) f(((m % count) + count) % count);
}

double SquaredDistanceToSegment(const Vector3d& p, const Vector3d& a, const Vector3d& b) {
    const Vector3d e = b - a;
    const double ee = e.Dot(e);
    const double t = ee > 0.0 ? std::clamp((p - a).Dot(e) / ee, 0.0, 1.0) : 0.0;
    const Vector3d d = a + e * t - p;
    return d.Dot(d);
}

// How far the line strays between two of its places from the straight edge
// joining the mesh's points there.
double Stray(const std::vector<Vector3d>& q, const Vector3d& a, double placeA, const Vector3d& b, double placeB) {
    double most = 0.0;
    ForEachBetween(static_cast<int>(q.size()), placeA, placeB,
                   [&](int k) { most = std::max(most, SquaredDistanceToSegment(q[k], a, b)); });
    return std::sqrt(most);
}

// A column laid evenly along the smooth curve through the points.
Column SmoothColumn(const std::vector<Vector3d>& raw) {
    Column col;
    const int rows = static_cast<int>(raw.size());
    col.points.reserve(static_cast<std::size_t>(std::max(rows - 1, 0)) * kDensity + 1);
    col.along.reserve(col.points.capacity());
    for (int r = 0; r + 1 < rows; ++r) {
        const Vector3d &p0 = raw[r > 0 ? r - 1 : 0], &p1 = raw[r], &p2 = raw[r + 1],
                       &p3 = raw[r + 2 < rows ? r + 2 : rows - 1];
        for (int k = 0; k < kDensity; ++k) {
            const double t = static_cast<double>(k) / kDensity, t2 = t * t, t3 = t2 * t;
            col.points.push_back(
                (p1 * 2.0 + (p2 - p0) * t + (p0 * 2.0 - p1 * 5.0 + p2 * 4.0 - p3) * t2 + (p1 * 3.0 - p0 - p2 * 3.0 + p3) * t3) *
                0.5);
        }
    }
    col.points.push_back(raw.back());
    double walked = 0.0;
    for (std::size_t i = 0; i < col.points.size(); ++i) {
        if (i > 0) walked += (col.points[i] - col.points[i - 1]).Length();
        col.along.push_back(walked);
    }
    return col;
}

// The length along the column of its crest's top: the point farthest from
// the line joining its two base points.
double CrestTop(const Column& col) {
    double far = 0.0;
    return col.along[FarthestFromEnds(col.points, &far)];
}

// The skin cut by a plane: per row, where the row crosses it nearest the
// plane's origin, looked for near column `near`. A row that misses it gives
// false, or, when `toEnd`, its point nearest the plane: near an end cap the
// base lines end at the end tooth while the cap reaches beyond it, and the
// rows that end before the plane close onto the cap's own points.
bool CutSkin(const float* grid, int rows, int columns, const Vector3d& o, const Vector3d& n, int near, bool toEnd,
             std::vector<Vector3d>& out) {
    out.clear();
    const int from = std::max(0, near - kCutWindow), to = std::min(columns - 1, near + kCutWindow);
    double side[2 * kCutWindow + 1];  // each point's distance from the plane, in a plain loop of its own
    for (int r = 0; r < rows; ++r) {
        const float* row = grid + 3 * static_cast<long>(r) * columns;
        for (int c = from; c <= to; ++c) {
            const float* p = row + 3 * c;
            side[c - from] = (p[0] - o.x) * n.x + (p[1] - o.y) * n.y + (p[2] - o.z) * n.z;
        }
        double best = 1e300;
        Vector3d at;
        for (int c = from + 1; c <= to; ++c) {
            const double da = side[c - 1 - from], db = side[c - from];
            if ((da < 0.0) == (db < 0.0)) continue;
            const Vector3d a = GridPoint(grid, columns, r, c - 1);
            const Vector3d x = a + (GridPoint(grid, columns, r, c) - a) * (da / (da - db));
            const Vector3d off = x - o;
            const double d = off.Dot(off);
            if (d < best) {
                best = d;
                at = x;
            }
        }
        if (best == 1e300) {
            if (!toEnd) return false;
            double closest = 1e300;
            for (int c = from; c <= to; ++c)
                if (std::abs(side[c - from]) < closest) {
                    closest = std::abs(side[c - from]);
                    at = GridPoint(grid, columns, r, c);
                }
        }
        out.push_back(at);
    }
    return true;
}

Vector3d Mix(const Vector3d& a, const Vector3d& b, double t) { return a + (b - a) * t; }

// steps + 1 points along the polyline, each of its corners on one of them,
// the steps shared out by the lengths of its pieces.
void PlaceAlong(const std::vector<Vector3d>& line, int steps, std::vector<Vector3d>& out) {
    const int pieces = static_cast<int>(line.size()) - 1;
    std::vector<double> upTo{0.0};
    for (int i = 0; i < pieces; ++i) upTo.push_back(upTo.back() + (line[i + 1] - line[i]).Length());
    std::vector<int> at{0};
    for (int i = 1; i < pieces; ++i) {
        const int k = upTo.back() > 0.0 ? static_cast<int>(std::lround(steps * upTo[i] / upTo.back())) : i;
        at.push_back(std::clamp(k, at.back() + 1, steps - (pieces - i)));
    }
    at.push_back(steps);
    out.push_back(line.front());
    for (int i = 0; i < pieces; ++i)
        for (int k = at[i] + 1; k <= at[i + 1]; ++k)
            out.push_back(Mix(line[i], line[i + 1], static_cast<double>(k - at[i]) / (at[i + 1] - at[i])));
}

Vector3d OntoPlane(const Vector3d& p, const Vector3d& o, const Vector3d& n) { return p - n * (p - o).Dot(n); }

// p through a 3 x 4 matrix stored row by row.
Vector3d Apply(const double (&m)[12], const Vector3d& p) {
    return Vector3d(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                    m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]);
}

// The points of the line on the side of the plane (o, n) that sign picks,
// in order across the tooth; ends gets the indices of the first and last.
std::vector<Vector3d> LineBeyond(const SceneGumLine& line, const Vector3d& o, const Vector3d& n, double sign,
                                 double ends[2]) {
    std::vector<Vector3d> beyond;
    double lo = 1e300, hi = -1e300;
    for (std::size_t i = 0; i < line.points.size(); ++i) {
        const Vector3d& p = line.points[i];
        if ((p - o).Dot(n) * sign <= 0.0) continue;
        beyond.push_back(p);
        const double s = p.Dot(line.across);
        if (s < lo) {
            lo = s;
            ends[0] = static_cast<double>(i);
        }
        if (s > hi) {
            hi = s;
            ends[1] = static_cast<double>(i);
        }
    }
    std::sort(beyond.begin(), beyond.end(),
              [&](const Vector3d& a, const Vector3d& b) { return a.Dot(line.across) < b.Dot(line.across); });
    return beyond;
}

// A point where a column carries one side of a gum line: a tooth column's
// rim, which may move along the line, or a crest's end between two teeth.
struct Carried {
    int column;
    Vector3d at;   // the mesh's point
    double place;  // along the line (see CrossLine)
    bool movable;
};

// A scanned gum line turns sharp corners and zigzags between two columns of
// a run carrying it. Where it strays from the edge joining two columns'
// points by more than kLineStray, a tooth column's rim moves along the line
// onto the bend, wherever that leaves the line nearest the edges on either
// side.
void SettleRimsOnBends(const std::vector<Vector3d>& q, int side, std::vector<Carried>& run,
                       std::vector<Station>& stations) {
    const std::size_t count = run.size();
    if (count < 3) return;
    std::vector<double> strays(count - 1);
    for (std::size_t j = 0; j + 1 < count; ++j)
        strays[j] = Stray(q, run[j].at, run[j].place, run[j + 1].at, run[j + 1].place);
    for (int pass = 0; pass < 2; ++pass) {
        bool moved = false;
        for (std::size_t j = 1; j + 1 < count; ++j) {
            Carried& v = run[j];
            double least = std::max(strays[j - 1], strays[j]);
            if (!v.movable || least <= kLineStray) continue;
            const Carried &before = run[j - 1], &after = run[j + 1];
            // The rim stays in the middle half of the way from its plane to
            // either neighbour's point, and close to the plane: farther the
            // column would be drawn across to its neighbour or bent along
            // its flank.
            Station& st = stations[v.column];
            const double back = (before.at - st.origin).Dot(st.normal), ahead = (after.at - st.origin).Dot(st.normal);
            if (!(back < 0.0 && ahead > 0.0)) continue;
            int best = -1;
            double bestStrays[2];
            ForEachBetween(static_cast<int>(q.size()), before.place, after.place, [&](int k) {
                const double off = (q[k] - st.origin).Dot(st.normal);
                if (off < 0.5 * back || off > 0.5 * ahead || (q[k] - st.rim[side]).Length() > kRimShift) return;
                const double a = Stray(q, before.at, before.place, q[k], k), b = Stray(q, q[k], k, after.at, after.place);
                if (std::max(a, b) < least - 1e-3) {
                    least = std::max(a, b);
                    best = k;
                    bestStrays[0] = a;
                    bestStrays[1] = b;
                }
            });
            if (best < 0) continue;
            v.at = q[best];
            v.place = best;
            st.shift[side] = v.at - st.rim[side];
            strays[j - 1] = bestStrays[0];
            strays[j] = bestStrays[1];
            moved = true;
        }
        if (!moved) break;
    }
}

// A crown's axis in the scene, taken once for the whole grid: points farther
// from it than its underside reaches are left alone at once.
struct CrownAxis {
    const SceneGumLine* line;
    Vector3d at, axis;
};

CrownAxis CrownAxisOf(const SceneGumLine& line) {
    const Vector3d axisAt = Apply(line.toScene, line.underside->GetOrigin());
    return {&line, axisAt, Apply(line.toScene, line.underside->GetOrigin() + line.underside->GetAxis()) - axisAt};
}

std::vector<CrownAxis> CrownAxes(const std::vector<SceneGumLine>& lines) {
    std::vector<CrownAxis> crowns;
    for (const SceneGumLine& line : lines)
        if (line.underside) crowns.push_back(CrownAxisOf(line));
    return crowns;
}

bool WithinReach(const CrownAxis& crown, const Vector3d& p) {
    const Vector3d off = p - crown.at;
    const double along = off.Dot(crown.axis), reach = crown.line->underside->GetReach();
    return off.Dot(off) - along * along <= reach * reach;
}

}  // namespace

void FitGridToGumLines(float* grid, int rows, int columns, const std::vector<SceneGumLine>& all, bool tipArcs,
                       bool endRimsOnTip, bool beneathAround) {
    if (!grid || rows < 8 || columns < 8 || all.empty()) return;
    // Most rows for the flanks, which show; the crest lies beneath the crowns.
    const int rimRow0 = static_cast<int>(std::lround(kFrontShare * (rows - 1)));
    const int rimRow1 = rows - 1 - rimRow0;

    // The gum lines this skin crosses, in order along it.
    std::vector<const SceneGumLine*> lines;
    std::vector<Vector3d> centres;
    for (const SceneGumLine& line : all) {
        Vector3d sum(0, 0, 0);
        for (const Vector3d& p : line.points) sum = sum + p;
        const Vector3d centre = sum * (1.0 / static_cast<double>(line.points.size()));
        // A line beyond the skin's end caps belongs to the gum on the far
        // side of a tooth without a gum line.
        double nearest = 1e300;
        int at = 0;
        for (int c = 0; c < columns; ++c) {
            const double d = (GridPoint(grid, columns, rows / 2, c) - centre).Length();
            if (d < nearest) {
                nearest = d;
                at = c;
            }
        }
        if (nearest > kLineReach || at < 1 || at > columns - 2 || line.width <= 0.0) continue;
        lines.push_back(&line);
        centres.push_back(centre);
    }
    const int n = static_cast<int>(lines.size());
    if (n == 0) return;

    // Each tooth's planes run across its gum line between its shoulders, along
    // its own mesio-distal axis turned the way the skin runs.
    const Vector3d way = n > 1 ? centres.back() - centres.front()
                               : GridPoint(grid, columns, rows / 2, columns - 1) - GridPoint(grid, columns, rows / 2, 0);
    std::vector<Vector3d> axes(n);
    std::vector<double> lo(n), hi(n);
    std::vector<std::array<Vector3d, 2>> tips(n);  // the line's ends along its axis
    for (int i = 0; i < n; ++i) {
        const Vector3d towards = n > 1 ? centres[std::min(i + 1, n - 1)] - centres[std::max(i - 1, 0)] : way;
        Vector3d a = lines[i]->along;
        if (a.Dot(towards) < 0.0) a = a * -1.0;
        axes[i] = a;
        lo[i] = 1e300;
        hi[i] = -1e300;
        for (const Vector3d& p : lines[i]->points) {
            const double x = (p - centres[i]).Dot(a);
            if (x < lo[i]) tips[i][0] = p;
            if (x > hi[i]) tips[i][1] = p;
            lo[i] = std::min(lo[i], x);
            hi[i] = std::max(hi[i], x);
        }
    }
    // The planes lean as the skin's own columns lean there: planes square to
    // the teeth would cross one another under the palate, where the arch
    // curves and the columns draw together.
    std::vector<Vector3d> skinNormals(columns), skinMiddles(columns);
    for (int c = 0; c < columns; ++c) {
        std::vector<Vector3d> raw;
        for (int r = 0; r < rows; ++r) raw.push_back(GridPoint(grid, columns, r, c));
        Vector3d normal = ColumnNormal(raw);
        if (normal.Dot(way) < 0.0) normal = normal * -1.0;
        skinNormals[c] = normal;
        skinMiddles[c] = raw[rows / 2];
    }
    // The skin's column nearest a point, and its lean there.
    auto skinNormalAt = [&](const Vector3d& o, int* near) {
        double best = 1e300;
        Vector3d normal = skinNormals[0];
        *near = 0;
        for (int c = 0; c + 1 < columns; ++c) {
            const double a = (o - skinMiddles[c]).Dot(skinNormals[c]), b = (o - skinMiddles[c + 1]).Dot(skinNormals[c + 1]);
            if (a >= 0.0 && b < 0.0) {
                const double d = (o - skinMiddles[c]).Length();
                if (d < best) {
                    best = d;
                    normal = UnitVector(Mix(skinNormals[c], skinNormals[c + 1], a / (a - b)));
                    *near = c;
                }
            }
        }
        return normal;
    };
    auto toothStation = [&](int i, double f) {
        Station st;
        const double x = lo[i] + (kShoulder + f * (1.0 - 2.0 * kShoulder)) * (hi[i] - lo[i]);
        st.origin = centres[i] + axes[i] * x;
        st.normal = skinNormalAt(st.origin, &st.near);
        st.valid = CrossLine(*lines[i], st.origin, st.normal, st.rim, st.place) > 0.0;
        st.line = i;
        st.rimOnLine[0] = st.rimOnLine[1] = true;
        return st;
    };
    // Where a cap's column stands.
    auto capStation = [&](int column) {
        Station st;
        st.origin = GridPoint(grid, columns, rows / 2, column);
        st.near = column;
        st.valid = true;
        return st;
    };
    const Station frontCap = capStation(0), backCap = capStation(columns - 1);
    std::vector<Station> firsts(n), lasts(n);
    // A shoulder's plane that misses its line (the plane leaning along a
    // line that ends in a narrow tip) moves in towards the line's middle:
    // one tooth left without its shoulders would leave the whole jaw's skin
    // unfitted.
    auto shoulderStation = [&](int i, double end) {
        Station st;
        for (int step = 0; step <= kShoulderSteps && !st.valid; ++step)
            st = toothStation(i, end + (0.5 - end) * step / kShoulderSteps);
        return st;
    };
    for (int i = 0; i < n; ++i) {
        firsts[i] = shoulderStation(i, 0.0);
        lasts[i] = shoulderStation(i, 1.0);
        if (!firsts[i].valid || !lasts[i].valid) return;
    }

    // The inner columns share out among the teeth, the spaces between them
    // and the ends by their count alone, so that moving one tooth moves no
    // column elsewhere.
    const double parts = kToothParts * n + kGapParts * (n - 1) + 2.0 * kEndParts;
    std::vector<Station> stations(columns);
    for (int c = 1; c + 1 < columns; ++c) {
        const double u = (c - 0.5) / (columns - 2) * parts;
        Station& st = stations[c];
        if (u < kEndParts || u >= parts - kEndParts) {
            const bool front = u < kEndParts;
            const double f = (front ? u : parts - u) / kEndParts;  // 0 at the cap, 1 at the tooth
            const Station& cap = front ? frontCap : backCap;
            const Station& tooth = front ? firsts.front() : lasts.back();
            // The planes keep the end tooth's lean out to the cap: a cap's own
            // plane turns with every rebuild (and a cap whose section barely
            // rises has none to speak of).
            // The planes turn about the line joining the ends of the base
            // lines at the cap, from the cap's column to the tooth's: the
            // base lines end there, and planes through that line reach
            // every row and meet one another beneath the gum only.
            st.origin = Mix(cap.origin, tooth.origin, f);
            const int capColumn = front ? 0 : columns - 1;
            const Vector3d footA = GridPoint(grid, columns, 0, capColumn), footB = GridPoint(grid, columns, rows - 1, capColumn);
            st.normal = UnitVector(Vector3d::Cross(footB - footA, st.origin - footA));
            if (st.normal.Length() == 0.0) st.normal = tooth.normal;
            if (st.normal.Dot(tooth.normal) < 0.0) st.normal = st.normal * -1.0;
            st.rim[0] = tooth.rim[0];
            st.rim[1] = tooth.rim[1];
            st.fade = f;
            st.end = true;
            st.near = static_cast<int>(std::lround(cap.near + (tooth.near - cap.near) * f));
            st.valid = true;
            // Up to the end of the last tooth's gum line the crest runs
            // through it; beyond, the fit fades out towards the cap.
            Vector3d ends[2];
            if (CrossLine(*lines[front ? 0 : n - 1], st.origin, st.normal, ends, st.place) > 0.0) {
                st.papilla = {ends[0], ends[1]};
                st.fade = 1.0;
                st.line = front ? 0 : n - 1;
            } else {
                // Past the tip the fit fades out towards the cap, smoothly at
                // both ends: the cap may stand a millimetre or two above the
                // gum line only a millimetre beyond the tip, and a column
                // there taking a share of the fit drops the crest next to
                // the cap into a ridge folded against the cap's lid.
                const Vector3d& tip = tips[front ? 0 : n - 1][front ? 0 : 1];
                const double reach = (tooth.origin - cap.origin).Dot(st.normal);
                const double at = std::abs(reach) > 1e-9 ? (tip - cap.origin).Dot(st.normal) / reach : 0.0;
                const double t = at > 1e-9 ? std::clamp(f / at, 0.0, 1.0) : 0.0;
                st.fade = t * t * (3.0 - 2.0 * t);
            }
            continue;
        }
        const int i = std::min(static_cast<int>((u - kEndParts) / (kToothParts + kGapParts)), n - 1);
        const double within = u - kEndParts - (kToothParts + kGapParts) * i;
        if (within < kToothParts || i + 1 >= n) {
            st = toothStation(i, std::min(within / kToothParts, 1.0));
            if (!st.valid) st = within < 0.5 * kToothParts ? firsts[i] : lasts[i];
            continue;
        }
        const double f = (within - kToothParts) / kGapParts;
        st.origin = Mix(lasts[i].origin, firsts[i + 1].origin, f);
        st.normal = UnitVector(Mix(lasts[i].normal, firsts[i + 1].normal, f));
        st.rim[0] = Mix(lasts[i].rim[0], firsts[i + 1].rim[0], f);
        st.rim[1] = Mix(lasts[i].rim[1], firsts[i + 1].rim[1], f);
        Vector3d a[2], b[2];
        double placesA[2], placesB[2];
        const double spanA = CrossLine(*lines[i], st.origin, st.normal, a, placesA);
        const double spanB = CrossLine(*lines[i + 1], st.origin, st.normal, b, placesB);
        if (spanA > 0.0 || spanB > 0.0) {
            const Vector3d* ends = spanA >= spanB ? a : b;
            st.papilla = {ends[0], ends[1]};
            st.place[0] = spanA >= spanB ? placesA[0] : placesB[0];
            st.place[1] = spanA >= spanB ? placesA[1] : placesB[1];
            st.line = spanA >= spanB ? i : i + 1;
        } else {
            const double da = (tips[i][1] - st.origin).Dot(st.normal), db = (tips[i + 1][0] - st.origin).Dot(st.normal);
            if (da < 0.0 && db > 0.0) st.papilla = {Mix(tips[i][1], tips[i + 1][0], -da / (db - da))};
        }
        st.near = static_cast<int>(std::lround(lasts[i].near + (firsts[i + 1].near - lasts[i].near) * f));
        st.valid = true;
    }

    // The first column past a gum line's tip runs its crest along the part
    // of the line beyond its neighbour's plane: the tip, rounded or flat,
    // lies between the two columns and is not crossed by either.
    const int lineSteps = rimRow1 - rimRow0 - 2;
    std::vector<std::vector<Vector3d>> arcs(columns);
    std::vector<int> arcLines(columns, -1);  // whose line each arc is
    for (int c = 1; c + 1 < columns; ++c) {
        if (stations[c].line >= 0 || !stations[c].valid) continue;
        for (const int nb : {c - 1, c + 1}) {
            const Station& other = stations[nb];
            if (nb < 1 || nb + 1 >= columns || other.line < 0 || other.fade < 1.0) continue;
            double ends[2];
            std::vector<Vector3d> beyond =
                LineBeyond(*lines[other.line], other.origin, other.normal, nb < c ? 1.0 : -1.0, ends);
            if (beyond.size() > arcs[c].size()) {
                arcs[c] = std::move(beyond);
                arcLines[c] = other.line;
                stations[c].place[0] = ends[0];
                stations[c].place[1] = ends[1];
            }
        }
    }
    // Between two teeth whose tips fall between the same two columns, each
    // column crosses only its own tooth's line: it carries that line's tip
    // beyond its plane as well, which its neighbour does not cross.
    for (int c = 1; tipArcs && c + 1 < columns; ++c) {
        const Station& st = stations[c];
        if (st.line < 0 || st.end || st.papilla.size() != 2 || !arcs[c].empty()) continue;
        for (const int nb : {c - 1, c + 1}) {
            if (nb < 1 || nb + 1 >= columns || stations[nb].line == st.line) continue;
            double ends[2];
            std::vector<Vector3d> beyond = LineBeyond(*lines[st.line], st.origin, st.normal, nb < c ? -1.0 : 1.0, ends);
            if (beyond.empty()) continue;
            beyond.insert(beyond.begin(), st.papilla.front());
            beyond.push_back(st.papilla.back());
            arcs[c] = std::move(beyond);
            arcLines[c] = st.line;
            break;
        }
    }
    // A tip's arc laid onto a column's plane may land beneath the
    // neighbouring crown where the line itself does not lie beneath it:
    // there it keeps beneath that crown, as the flanks do. Each point is
    // judged by the cell beneath it alone: lowered by the cells beside it
    // too, the arc drops off the crown's wall and the gum between it and
    // the next column rises onto that crown.
    for (int c = 1; tipArcs && c + 1 < columns; ++c) {
        if (arcs[c].size() < 2) continue;
        const Station& st = stations[c];
        for (Vector3d& p : arcs[c]) {
            Vector3d onto = OntoPlane(p, st.origin, st.normal);
            for (int i = 0; i < n; ++i) {
                const SceneGumLine& line = *lines[i];
                if (i == arcLines[c] || !line.underside || (centres[i] - onto).Length() > kUndersideReach) continue;
                Vector3d at = Apply(line.toMesh, p), q = Apply(line.toMesh, onto);
                if (!line.underside->KeepBeneath(at, kUndersideClearance, false) &&
                    line.underside->KeepBeneath(q, kUndersideClearance, false))
                    onto = Apply(line.toScene, q);
            }
            p = onto;
        }
    }
    for (int c = 1; c + 1 < columns; ++c) {
        const std::vector<Vector3d>& arc = arcs[c];
        if (arc.size() < 2) continue;
        // At most one point a row.
        const int count = std::min<int>(static_cast<int>(arc.size()), lineSteps + 1);
        Station& st = stations[c];
        // Past an end tooth there is no neighbour to bridge to: the rims
        // close on the tip's own ends. Or they stay the tooth's own and close
        // on the tip's ends only where those stand beyond them (below): a tip
        // curling in well inside them leaves the flank to run across the
        // crest's flat top, on rows the skin beside it spends on the crest.
        if (st.end && endRimsOnTip) {
            st.rim[0] = arc.front();
            st.rim[1] = arc.back();
            st.rimOnLine[0] = st.rimOnLine[1] = true;
        }
        st.papilla.clear();
        for (int k = 0; k < count; ++k)
            st.papilla.push_back(arc[static_cast<std::size_t>(
                std::lround(static_cast<double>(k) * (static_cast<double>(arc.size()) - 1.0) / (count - 1)))]);
        st.fade = 1.0;
    }

    // Between two columns the mesh joins the points where they carry a gum
    // line by a straight edge, which the line may stray from by more than
    // the gum may lie off it: tooth columns' rims move onto its bends. Each
    // run of columns carrying one side of a line takes part on its own, so a
    // tooth moving changes nothing along its neighbours' lines.
    std::vector<Carried> run;
    for (int i = 0; i < n; ++i)
        for (int side = 0; side < 2; ++side) {
            // The last column, a cap's, carries no line and closes the run.
            for (int c = 1; c < columns; ++c) {
                const Station* st = c + 1 < columns ? &stations[c] : nullptr;
                const bool tooth = st && st->valid && st->fade == 1.0 && st->line == i && st->papilla.empty() &&
                                   st->rimOnLine[side];
                const bool crest = st && st->valid && st->fade == 1.0 && st->papilla.size() >= 2 &&
                                   (arcLines[c] == i || (arcLines[c] < 0 && st->line == i));
                if (tooth)
                    run.push_back({c, st->rim[side], st->place[side], true});
                else if (crest)
                    run.push_back({c, OntoPlane(side == 0 ? st->papilla.front() : st->papilla.back(), st->origin, st->normal),
                                   st->place[side], false});
                else {
                    SettleRimsOnBends(lines[i]->points, side, run, stations);
                    run.clear();
                }
            }
        }

    // Each inner column afresh: the skin cut by its plane, bent through its
    // rims, laid evenly along its length.
    std::vector<std::vector<Vector3d>> placedColumns(columns);
    std::vector<Vector3d> raw;
    // The pull fades out down a flank, and is gone at its base line however
    // short the flank.
    auto fading = [](double from, double flank) {
        const double reach = std::min(kFlankFade, flank);
        return from < reach ? 0.5 * (1.0 + std::cos(M_PI * from / reach)) : 0.0;
    };
    for (int c = 1; c + 1 < columns; ++c) {
        Station& st = stations[c];
        // Past the end tooth's gum line the skin stays as it was: the caps
        // are rebuilt with every change, and a plane cut there would shift
        // with them.
        if (st.fade <= 0.0) continue;
        if (!st.valid || !CutSkin(grid, rows, columns, st.origin, st.normal, st.near, st.end, raw)) {
            raw.clear();
            for (int r = 0; r < rows; ++r) raw.push_back(GridPoint(grid, columns, r, c));
            st.fade = 0.0;
        }
        const Column col = SmoothColumn(raw);
        double s[2], d[2];
        const Vector3d rims[2] = {OntoPlane(st.rim[0], st.origin, st.normal), OntoPlane(st.rim[1], st.origin, st.normal)};
        for (int side = 0; side < 2; ++side) s[side] = NearestAlong(col, rims[side], &d[side]);
        if (s[0] < s[1]) {
            // Where the skin bulges out above a narrow neck between two
            // teeth, the rim of one side may lie nearest the other side's
            // flank: the whole bulge would then hang from that rim as its
            // flank. Each rim is met on its own side of the crest's top,
            // when it lies within reach there.
            const double top = CrestTop(col);
            if (s[1] < top || s[0] > top) {
                double e[2];
                const double t0 = NearestAlong(col, rims[0], &e[0], 0.0, top);
                const double t1 = NearestAlong(col, rims[1], &e[1], top);
                if (t0 < t1 && std::max(e[0], e[1]) <= kColumnReach) {
                    s[0] = t0;
                    s[1] = t1;
                    d[0] = e[0];
                    d[1] = e[1];
                }
            }
        }
        if (!(s[0] < s[1])) {
            // The skin passes over a small gum line to one side of it (a
            // crown opened only at a corner), and both rims lie nearest the
            // same flank: each rim is met on its own side of the point
            // nearest their middle, at least as far apart as the rims.
            const double middle = NearestAlong(col, (rims[0] + rims[1]) * 0.5, nullptr);
            const double half = 0.5 * (rims[1] - rims[0]).Length();
            s[0] = std::max(0.0, std::min(NearestAlong(col, rims[0], nullptr, 0.0, middle), middle - half));
            s[1] = std::min(col.along.back(), std::max(NearestAlong(col, rims[1], nullptr, middle), middle + half));
            for (int side = 0; side < 2; ++side) d[side] = (rims[side] - PointAlong(col, s[side])).Length();
        }
        for (int side = 0; side < 2; ++side)
            st.rim[side] = PointAlong(col, s[side]) + (rims[side] + st.shift[side] - PointAlong(col, s[side])) * st.fade;
        std::vector<Vector3d>& placed = placedColumns[c];
        if (!(s[0] < s[1]) || std::max(d[0], d[1]) > kColumnReach) {
            // Nothing to meet: the column as cut, laid out as the others.
            s[0] = kFrontShare * col.along.back();
            s[1] = (1.0 - kFrontShare) * col.along.back();
            st.rim[0] = PointAlong(col, s[0]);
            st.rim[1] = PointAlong(col, s[1]);
            st.fade = 0.0;
        }
        // A rim standing beyond the crest's first or last point would fold
        // the column back on itself there: it moves onto that point, and the
        // flank below is pulled up to it.
        if (st.fade == 1.0 && lineSteps >= 1 && !st.papilla.empty()) {
            const Vector3d first = OntoPlane(st.papilla.front(), st.origin, st.normal);
            const Vector3d last = OntoPlane(st.papilla.back(), st.origin, st.normal);
            const Vector3d way = st.rim[1] - st.rim[0];
            if ((first - st.rim[0]).Dot(way) < 0.0) {
                st.rim[0] = first;
                st.rimOnLine[0] = true;
            }
            if ((st.rim[1] - last).Dot(way) < 0.0) {
                st.rim[1] = last;
                st.rimOnLine[1] = true;
            }
            // Nor may a rim stand above the crest's end where the rims lie
            // close together (beside a small corner line): mixed from the
            // rims of the teeth on either side, it may lie nearer the crowns
            // than the line it meets, and the flank would rise past the
            // crest and fold back onto it. Between wider rims the papilla
            // rises gently enough from them.
            if (!st.end && (st.rim[1] - st.rim[0]).Length() < kNarrowRims) {
                const Vector3d w = UnitVector(way);
                Vector3d up = PointAlong(col, CrestTop(col)) - (col.points.front() + col.points.back()) * 0.5;
                up = UnitVector(up - w * up.Dot(w));
                if ((st.rim[0] - first).Dot(up) > kRimAboveCrest) {
                    st.rim[0] = first;
                    st.rimOnLine[0] = true;
                }
                if ((st.rim[1] - last).Dot(up) > kRimAboveCrest) {
                    st.rim[1] = last;
                    st.rimOnLine[1] = true;
                }
            }
        }
        const double s0 = s[0], s1 = s[1];
        const Vector3d d0 = st.rim[0] - PointAlong(col, s0), d1 = st.rim[1] - PointAlong(col, s1);
        SamplePart(col, 0.0, s0, rimRow0 + 1, [&](double at) { return d0 * fading(s0 - at, s0); }, placed);
        placed.pop_back();
        // The crest runs straight across beneath the crown, or keeps its
        // shape where the fit fades out; between two teeth it rises through
        // their gum lines' ends (or the papilla between their tips), each
        // on a row of its own.
        // The rows next to the rims carry the gum line wherever the column
        // crosses it (on a tooth the rims themselves), so the line runs
        // along the mesh's edges from column to column.
        if (st.fade == 1.0 && lineSteps >= 1) {
            std::vector<Vector3d> inner;
            if (st.papilla.empty()) inner = {st.rim[0], st.rim[1]};
            for (const Vector3d& p : st.papilla) inner.push_back(OntoPlane(p, st.origin, st.normal));
            if (inner.size() == 1) inner.push_back(inner.front());
            placed.push_back(st.rim[0]);
            PlaceAlong(inner, lineSteps, placed);
            placed.push_back(st.rim[1]);
        } else
        SamplePart(col, s0, s1, rimRow1 - rimRow0 + 1,
                   [&](double at) {
                       const double t = (at - s0) / (s1 - s0);
                       const Vector3d kept = PointAlong(col, at) + d0 + (d1 - d0) * t;
                       const Vector3d straight = st.rim[0] + (st.rim[1] - st.rim[0]) * t;
                       return (straight - kept) * st.fade + d0 + (d1 - d0) * t;
                   },
                   placed);
        placed.pop_back();
        SamplePart(col, s1, col.along.back(), rows - rimRow1, [&](double at) { return d1 * fading(at - s1, col.along.back() - s1); }, placed);
    }
    // The flanks' lower rows are eased along the arch towards their
    // neighbours: planes standing on neighbouring teeth may meet before the
    // base on the inside of a tight curve, and their columns would cross.
    {
        const int passes = 12;
        std::vector<std::vector<Vector3d>> eased;  // kept across passes: its columns are copied into, not made anew
        for (int pass = 0; pass < passes; ++pass) {
            eased = placedColumns;
            for (int c = 2; c + 2 < columns; ++c) {
                if (placedColumns[c].size() != static_cast<std::size_t>(rows) ||
                    placedColumns[c - 1].size() != static_cast<std::size_t>(rows) ||
                    placedColumns[c + 1].size() != static_cast<std::size_t>(rows))
                    continue;
                for (int r = 0; r < rows; ++r) {
                    const double w = r <= rimRow0 ? 1.0 - static_cast<double>(r) / rimRow0
                                     : r >= rimRow1 ? static_cast<double>(r - rimRow1) / (rows - 1 - rimRow1)
                                                    : 0.0;
                    if (w <= 0.0) continue;
                    const Vector3d mid = (placedColumns[c - 1][r] + placedColumns[c + 1][r]) * 0.5;
                    eased[c][r] = placedColumns[c][r] + (mid - placedColumns[c][r]) * (0.5 * w);
                }
            }
            placedColumns.swap(eased);
        }
    }
    // Beneath a crown that hangs over the gum the flanks keep clear of its
    // lowest surface: a scanned crown opened only at a corner is closed
    // over the rest of its foot, and a leaning crown overhangs its own gum
    // and its neighbour's.
    // Columns left as skinned (past the end teeth, and the caps' own),
    // columns only partly fitted and columns between two teeth whose crest
    // runs on no gum line (it rises through a papilla mixed from the two
    // tips, or none) keep beneath the crowns along their whole length.
    std::vector<CrownAxis> crownAxes(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        if (lines[i]->underside) crownAxes[i] = CrownAxisOf(*lines[i]);
    for (int c = 0; c < columns; ++c) {
        std::vector<Vector3d>& placed = placedColumns[c];
        const bool fitted = placed.size() == static_cast<std::size_t>(rows);
        if (!fitted) {
            placed.clear();
            for (int r = 0; r < rows; ++r) placed.push_back(GridPoint(grid, columns, r, c));
        }
        // A crest running between two tips, on neither gum line, keeps
        // beneath the crowns as well, and so do rims standing between the
        // rims of two teeth.
        const Station& st = stations[c];
        const bool onLine = fitted && st.fade == 1.0 && (st.line >= 0 || arcs[c].size() >= 2);
        for (int i = 0; i < n; ++i) {
            const SceneGumLine& line = *lines[i];
            if (!line.underside || (centres[i] - placed[rows / 2]).Length() > kUndersideReach) continue;
            for (int r = 0; r < rows; ++r) {
                if (onLine && r >= rimRow0 && r <= rimRow1 && (r != rimRow0 || st.rimOnLine[0]) &&
                    (r != rimRow1 || st.rimOnLine[1]))
                    continue;
                if (!WithinReach(crownAxes[i], placed[r])) continue;
                Vector3d q = Apply(line.toMesh, placed[r]);
                if (line.underside->KeepBeneath(q, kUndersideClearance, beneathAround)) placed[r] = Apply(line.toScene, q);
            }
        }
    }
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows && r < static_cast<int>(placedColumns[c].size()); ++r) {
            float* p = grid + 3 * (static_cast<long>(r) * columns + c);
            p[0] = static_cast<float>(placedColumns[c][r].x);
            p[1] = static_cast<float>(placedColumns[c][r].y);
            p[2] = static_cast<float>(placedColumns[c][r].z);
        }
}

namespace {

// An edge along the grid's rows climbing farther than this along a crown's
// axis steps from one gum line onto a much higher one beside it.
constexpr double kGridStep = 1.5;
// The crown above its gum line by this much stays clear of the gum's steps,
// by kStepClearance; only what a step hides to this depth is its own.
constexpr double kStepAbove = 0.5;
constexpr double kStepClearance = 0.05;
constexpr double kStepDepth = 0.5;
// The triangles of a quad (corners r c, r+1 c, r+1 c+1, r c+1) cut along
// either diagonal: the skin picks the diagonal later.
constexpr int kQuadCuts[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 1, 3}, {1, 2, 3}};

}  // namespace

void KeepGridStepsOffCrowns(float* grid, int rows, int columns, const std::vector<SceneGumLine>& lines, double most) {
    const std::vector<CrownAxis> crowns = CrownAxes(lines);
    auto point = [&](int r, int c) { return GridPoint(grid, columns, r, c); };
    // Per grid point the largest move asked of it.
    struct Move {
        int r, c;
        Vector3d by;
    };
    std::vector<Move> moves;
    auto ask = [&](int r, int c, const Vector3d& by) {
        for (Move& m : moves)
            if (m.r == r && m.c == c) {
                if (by.Dot(by) > m.by.Dot(m.by)) m.by = by;
                return;
            }
        moves.push_back({r, c, by});
    };
    // Which edges along the rows are long enough to climb a step: few are.
    std::vector<char> climbs(static_cast<std::size_t>(rows) * columns, 0);
    for (int r = 1; r + 1 < rows; ++r)
        for (int c = 2; c + 3 < columns; ++c) {
            const float* a = grid + 3 * (static_cast<long>(r) * columns + c);
            const float dx = a[3] - a[0], dy = a[4] - a[1], dz = a[5] - a[2];
            climbs[static_cast<std::size_t>(r) * columns + c] = dx * dx + dy * dy + dz * dz >= kGridStep * kGridStep;
        }
    for (int r = 1; r + 2 < rows; ++r)
        for (int c = 2; c + 3 < columns; ++c) {
            if (!climbs[static_cast<std::size_t>(r) * columns + c] && !climbs[static_cast<std::size_t>(r + 1) * columns + c])
                continue;
            const int rs[4] = {r, r + 1, r + 1, r}, cs[4] = {c, c, c + 1, c + 1};
            Vector3d q[4];
            for (int k = 0; k < 4; ++k) q[k] = point(rs[k], cs[k]);
            const Vector3d middle = (q[0] + q[1] + q[2] + q[3]) * 0.25;
            for (const CrownAxis& crown : crowns) {
                if (std::fabs((q[0] - q[3]).Dot(crown.axis)) < kGridStep &&
                    std::fabs((q[1] - q[2]).Dot(crown.axis)) < kGridStep)
                    continue;
                if (!WithinReach(crown, middle)) continue;
                const SceneGumLine& line = *crown.line;
                for (const auto& cut : kQuadCuts) {
                    const Vector3d corners[3] = {q[cut[0]], q[cut[1]], q[cut[2]]};
                    const Vector3d mesh[3] = {Apply(line.toMesh, corners[0]), Apply(line.toMesh, corners[1]),
                                              Apply(line.toMesh, corners[2])};
                    double depth = 0.0, w[3];
                    Vector3d hidden;
                    if (!line.underside->DeepestHidden(mesh, kStepAbove, kStepDepth, &depth, &hidden, w)) continue;
                    // Away from the crown, across the triangle: the least
                    // moves of its corners that carry the triangle beyond
                    // the hidden point.
                    Vector3d away = UnitVector(Vector3d::Cross(corners[1] - corners[0], corners[2] - corners[0]));
                    if ((Apply(line.toScene, hidden) - corners[0]).Dot(away) < 0.0) away = away * -1.0;
                    const double push = depth + kStepClearance, weight = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
                    for (int k = 0; k < 3; ++k)
                        if (w[k] > 0.0) ask(rs[cut[k]], cs[cut[k]], away * (push * w[k] / weight));
                }
            }
        }
    if (moves.empty()) return;
    // A move is halved, or left out, where a triangle of the quads around
    // the point would turn over.
    auto turnsOver = [&](int r, int c, const Vector3d& to) {
        for (int dr = -1; dr <= 0; ++dr)
            for (int dc = -1; dc <= 0; ++dc) {
                const int r0 = r + dr, c0 = c + dc;
                if (r0 < 0 || c0 < 0 || r0 + 1 >= rows || c0 + 1 >= columns) continue;
                const int rs[4] = {r0, r0 + 1, r0 + 1, r0}, cs[4] = {c0, c0, c0 + 1, c0 + 1};
                Vector3d before[4], after[4];
                for (int k = 0; k < 4; ++k) {
                    before[k] = point(rs[k], cs[k]);
                    after[k] = rs[k] == r && cs[k] == c ? to : before[k];
                }
                for (const auto& cut : kQuadCuts) {
                    const Vector3d n0 = Vector3d::Cross(before[cut[1]] - before[cut[0]], before[cut[2]] - before[cut[0]]);
                    const Vector3d n1 = Vector3d::Cross(after[cut[1]] - after[cut[0]], after[cut[2]] - after[cut[0]]);
                    if (n0.Dot(n1) < 0.5 * n0.Length() * n1.Length()) return true;
                }
            }
        return false;
    };
    for (const Move& m : moves) {
        const double length = m.by.Length();
        Vector3d by = length > most ? m.by * (most / length) : m.by;
        const Vector3d from = point(m.r, m.c);
        for (int tries = 0; tries < 3 && turnsOver(m.r, m.c, from + by); ++tries) by = by * 0.5;
        if (turnsOver(m.r, m.c, from + by)) continue;
        float* p = grid + 3 * (static_cast<long>(m.r) * columns + m.c);
        p[0] = static_cast<float>(from.x + by.x);
        p[1] = static_cast<float>(from.y + by.y);
        p[2] = static_cast<float>(from.z + by.z);
    }
}

void KeepGridEdgesBeneathCrowns(float* grid, int rows, int columns, const std::vector<SceneGumLine>& lines,
                                double most) {
    auto at = [&](int r, int c) { return grid + 3 * (static_cast<long>(r) * columns + c); };
    const std::vector<CrownAxis> crowns = CrownAxes(lines);
    // The end caps' columns and the base rows stay where they are.
    for (int r = 1; r + 1 < rows; ++r)
        for (int c = 2; c + 3 < columns; ++c) {
            float* ends[2] = {at(r, c), at(r, c + 1)};
            const Vector3d p0(ends[0][0], ends[0][1], ends[0][2]), p1(ends[1][0], ends[1][1], ends[1][2]);
            if ((p0 - p1).Dot(p0 - p1) < kGridStep * kGridStep) continue;
            const Vector3d mid = (p0 + p1) * 0.5;
            for (const CrownAxis& crown : crowns) {
                const SceneGumLine& line = *crown.line;
                const Vector3d& axisAt = crown.at;
                const Vector3d& axis = crown.axis;
                // Only an edge climbing a step from one gum line to a much
                // higher one beside it.
                if (std::fabs((p0 - p1).Dot(axis)) < kGridStep || !WithinReach(crown, mid)) continue;
                Vector3d q = Apply(line.toMesh, mid);
                if (!line.underside->KeepBeneath(q, kUndersideClearance, false)) continue;
                // The edge's middle dips into the crown: its lower end goes
                // down twice as far, so the middle comes out beneath.
                const double drop = std::min(2.0 * (mid - Apply(line.toScene, q)).Length(), most);
                float* low = (p0 - axisAt).Dot(axis) < (p1 - axisAt).Dot(axis) ? ends[0] : ends[1];
                low[0] -= static_cast<float>(axis.x * drop);
                low[1] -= static_cast<float>(axis.y * drop);
                low[2] -= static_cast<float>(axis.z * drop);
            }
        }
}

}  // namespace gum

#include "gum/GumGridFaults.h"

#include "gum/GumFitPasses.h"
#include "gum/GumQuadCut.h"

#include <vtkTriangle.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <tuple>
#include <utility>

namespace gum::repair {

namespace {

// Faces are paired for crossings through cubes this wide (mm).
constexpr double kCrossCellMm = 1.5;
// Amounts below this are no change: a move is neither worse nor better by them.
constexpr double kAmountSlackMm = 1e-4;
// Faces of no more area than this (mm², doubled) are no faces.
constexpr double kLeastAreaMm2 = 1e-12;
// Fewer edges than the grid's points over this are sorted by comparison.
constexpr long long kFewEdgesPerPoint = 8;
// A gum-line point is measured against the faces around the grid points
// this close to it.
constexpr double kNearestReachMm = 2.5;
// A face is lifted off a crown by one corner at most this far (mm), and by
// no corner that moves it less than this share of its own move where the
// crown point it covers lies.
constexpr double kMostLiftMm = kHiddenWithinMm;
constexpr double kLeastLiftWeight = 0.15;

std::vector<const std::vector<Vector3d>*> PointsOf(const std::vector<SceneGumLine>& lines) {
    std::vector<const std::vector<Vector3d>*> out;
    for (const SceneGumLine& line : lines) out.push_back(&line.points);
    return out;
}

bool BoxesMeet(const std::array<Vector3d, 2>& a, const std::array<Vector3d, 2>& b) {
    return !(a[1].x < b[0].x || b[1].x < a[0].x || a[1].y < b[0].y || b[1].y < a[0].y || a[1].z < b[0].z ||
             b[1].z < a[0].z);
}

template <class Face>
std::array<Vector3d, 2> BoxOf(const Face& f) {
    std::array<Vector3d, 2> box{f.p[0], f.p[0]};
    for (const Vector3d& q : f.p) Enclose(box, q);
    return box;
}

template <class Face>
bool ShareId(const Face& a, const Face& b) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (a.ids[i] == b.ids[j]) return true;
    return false;
}

// Whether a corner of one stands on a corner of the other.
template <class Face>
bool CornersMeet(const Face& a, const Face& b) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if ((a.p[i] - b.p[j]).Dot(a.p[i] - b.p[j]) <= kSameMm * kSameMm) return true;
    return false;
}

template <class Face>
bool ShareCorner(const Face& a, const Face& b) {
    return ShareId(a, b) || CornersMeet(a, b);
}

template <class Face>
bool Cross(const Face& a, const Face& b) {
    double a0[3] = {a.p[0].x, a.p[0].y, a.p[0].z}, a1[3] = {a.p[1].x, a.p[1].y, a.p[1].z},
           a2[3] = {a.p[2].x, a.p[2].y, a.p[2].z}, b0[3] = {b.p[0].x, b.p[0].y, b.p[0].z},
           b1[3] = {b.p[1].x, b.p[1].y, b.p[1].z}, b2[3] = {b.p[2].x, b.p[2].y, b.p[2].z};
    return vtkTriangle::TrianglesIntersect(a0, a1, a2, b0, b1, b2) == 1;
}

// A closed gum line seen along its crown's axis: a ring in the plane
// across the axis, and how far from its middle along the axis a point
// may lie and still be seen inside it.
struct Ring {
    Vector3d middle, axis, u, v;
    PlaneLoop loop;

    Ring(const std::vector<Vector3d>& line, Vector3d along) : middle(0, 0, 0), axis(along) {
        if (line.size() < 3 || axis.Length() <= 0.0) return;
        axis.Normalize();
        for (const Vector3d& p : line) middle = middle + p;
        middle = middle * (1.0 / static_cast<double>(line.size()));
        u = Vector3d::Cross(axis, std::abs(axis.x) < 0.9 ? Vector3d(1, 0, 0) : Vector3d(0, 1, 0));
        u.Normalize();
        v = Vector3d::Cross(axis, u);
        for (const Vector3d& p : line) loop.Add((p - middle).Dot(u), (p - middle).Dot(v));
    }
    // Whether q lies inside, no farther than kOverlapHeightMm from the
    // middle along the axis (crossings counted along a ray).
    bool Holds(const Vector3d& q) const {
        if (loop.points.size() < 3 || std::abs((q - middle).Dot(axis)) > kOverlapHeightMm) return false;
        return loop.Surrounds((q - middle).Dot(u), (q - middle).Dot(v));
    }
};

// Calls f(key, a, b) for every two entries of a list sorted by key that
// share their key.
template <class F>
void ForEachPairSharingKey(const std::vector<std::pair<long long, int>>& sorted, F&& f) {
    for (std::size_t s = 0; s < sorted.size();) {
        std::size_t e = s;
        while (e < sorted.size() && sorted[e].first == sorted[s].first) ++e;
        for (std::size_t a = s; a < e; ++a)
            for (std::size_t b = a + 1; b < e; ++b) f(sorted[s].first, sorted[a].second, sorted[b].second);
        s = e;
    }
}

// Sorts entries by counting on keyOf(entry), below `keys`, those of one key
// in the order given; the start of each key's entries (keys + 1 of them).
template <class KeyOf>
std::vector<int> CountOut(std::vector<std::pair<long long, int>>& entries, long long keys, KeyOf keyOf) {
    std::vector<int> start(static_cast<std::size_t>(keys) + 1, 0);
    for (const auto& e : entries) ++start[keyOf(e) + 1];
    for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
    std::vector<std::pair<long long, int>> sorted(entries.size());
    std::vector<int> next(start.begin(), start.end() - 1);
    for (const auto& e : entries) sorted[static_cast<std::size_t>(next[keyOf(e)]++)] = e;
    entries.swap(sorted);
    return start;
}

// Edges keyed by their ends (the lower times 2^32 plus the higher, each
// below `points`) in the order a sort of the pairs gives: counted out by
// their lower end, then the few of each end put in order by the higher,
// keeping the faces' order within one edge. A few edges (the faces around a
// move) are sorted as they stand: counting them out would walk every point.
void SortEdges(std::vector<std::pair<long long, int>>& edges, long long points) {
    if (static_cast<long long>(edges.size()) * kFewEdgesPerPoint < points) {
        std::stable_sort(edges.begin(), edges.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return;
    }
    const std::vector<int> start =
        CountOut(edges, points, [](const auto& e) { return static_cast<std::size_t>(e.first >> 32); });
    for (std::size_t k = 0; k + 1 < start.size(); ++k)
        for (int i = start[k] + 1; i < start[k + 1]; ++i)
            for (int j = i; j > start[k] && edges[static_cast<std::size_t>(j)].first <
                                               edges[static_cast<std::size_t>(j) - 1].first;
                 --j)
                std::swap(edges[static_cast<std::size_t>(j)], edges[static_cast<std::size_t>(j) - 1]);
}

long long EdgeKey(long long a, long long b) { return std::min(a, b) * (1LL << 32) + std::max(a, b); }

// Cubes of a given width over a box, numbered densely in the order of
// their integer place (x first, then y, then z): entries keyed by them sort
// by counting.
class DenseCubes {
public:
    DenseCubes(const Vector3d& lo, const Vector3d& hi, double width) : width_(width) {
        for (int a = 0; a < 3; ++a) {
            first_[a] = Cell(lo[a]);
            count_[a] = std::max(1LL, Cell(hi[a]) - first_[a] + 1);
        }
    }
    long long Cell(double v) const { return static_cast<long long>(std::floor(v / width_)); }
    // The dense number of cube (i, j, k), -1 outside the box.
    long long Key(long long i, long long j, long long k) const {
        i -= first_[0];
        j -= first_[1];
        k -= first_[2];
        if (i < 0 || j < 0 || k < 0 || i >= count_[0] || j >= count_[1] || k >= count_[2]) return -1;
        return (i * count_[1] + j) * count_[2] + k;
    }
    long long KeyOf(const Vector3d& p) const { return Key(Cell(p.x), Cell(p.y), Cell(p.z)); }
    long long Keys() const { return count_[0] * count_[1] * count_[2]; }
    // Sorts entries by key, those of one key in the order given (as a sort
    // of the pairs would, their second members rising); starts, when few
    // enough cubes, gets where each key's entries begin (Keys() + 1 of them).
    void Sort(std::vector<std::pair<long long, int>>& entries, std::vector<int>* starts = nullptr) const {
        if (Keys() > kMostDenseKeys) {
            std::sort(entries.begin(), entries.end());
            if (starts) starts->clear();
            return;
        }
        std::vector<int> start =
            CountOut(entries, Keys(), [](const auto& e) { return static_cast<std::size_t>(e.first); });
        if (starts) starts->swap(start);
    }

private:
    // More cubes than this (a stray point far off) sort by comparison.
    static constexpr long long kMostDenseKeys = 1LL << 22;
    double width_;
    long long first_[3], count_[3];
};

}  // namespace

bool Faults::WorseThan(const Faults& before) const {
    return covering > before.covering || folds > before.folds || crossings > before.crossings ||
           linePointsOff > before.linePointsOff || coverDepth > before.coverDepth + kAmountSlackMm ||
           lineExcess > before.lineExcess + kAmountSlackMm || risen > before.risen ||
           riseExcess > before.riseExcess + kAmountSlackMm || flanged > before.flanged ||
           flangeExcess > before.flangeExcess + kAmountSlackMm || lobed > before.lobed ||
           lobeExcess > before.lobeExcess + kAmountSlackMm;
}

bool Faults::MendsOn(const Faults& before) const { return !WorseThan(before) && before.WorseThan(*this); }

std::string Faults::Describe() const {
    char text[480];
    std::snprintf(text, sizeof text,
                  "faces covering a crown %d (%.2f mm deep in all), folds %d, crossings %d, gum-line points off %d "
                  "(%.2f mm beyond in all), points above the gum lines %d (%.2f mm beyond in all), points out as "
                  "a flange %d (%.2f mm beyond in all), points in a lingual lobe %d (%.2f mm beyond in all)",
                  covering, coverDepth, folds, crossings, linePointsOff, lineExcess, risen, riseExcess, flanged,
                  flangeExcess, lobed, lobeExcess);
    return text;
}

std::vector<Vector3d> CrownOverlapPoints(const std::vector<SceneGumLine>& lines) {
    // Each line against the next.
    std::vector<Vector3d> overlaps;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        for (std::size_t a = 0; a < 2; ++a) {
            const SceneGumLine& own = lines[i + a];
            const SceneGumLine& other = lines[i + 1 - a];
            const Ring ring(other.points, Vector3d::Cross(other.across, other.along));
            for (const Vector3d& p : own.points)
                if (ring.Holds(p)) overlaps.push_back(p);
        }
    return overlaps;
}

GridFaults::GridFaults(float* grid, int rows, int columns, const std::vector<SceneGumLine>& lines, int outSide)
    : grid_(grid), rows_(rows), columns_(columns), outSide_(outSide), crowns_(fit::CrownAxes(lines)),
      papillae_(PointsOf(lines)) {
    for (const SceneGumLine& line : lines)
        for (const Vector3d& p : line.points) {
            linePoints_.push_back(p);
            lineSlots_.push_back(line.slot);
        }
    overlaps_ = CrownOverlapPoints(lines);
    // The biting direction, and the gum lines seen along it.
    for (const fit::CrownAxis& crown : crowns_) up_ = up_ + crown.axis;
    if (up_.Length() > 0.0) {
        up_.Normalize();
        u_ = Vector3d::Cross(up_, std::abs(up_.x) < 0.9 ? Vector3d(1, 0, 0) : Vector3d(0, 1, 0));
        u_.Normalize();
        v_ = Vector3d::Cross(up_, u_);
        double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
        for (const Vector3d& p : linePoints_) {
            const double uv[2] = {p.Dot(u_), p.Dot(v_)};
            for (int a = 0; a < 2; ++a) {
                lo[a] = std::min(lo[a], uv[a]);
                hi[a] = std::max(hi[a], uv[a]);
            }
        }
        if (!linePoints_.empty()) {
            riseU0_ = lo[0] - kRiseCellMm * (kRiseCellsOut + 1);
            riseV0_ = lo[1] - kRiseCellMm * (kRiseCellsOut + 1);
            riseNu_ = static_cast<int>((hi[0] - riseU0_) / kRiseCellMm) + kRiseCellsOut + 2;
            riseNv_ = static_cast<int>((hi[1] - riseV0_) / kRiseCellMm) + kRiseCellsOut + 2;
            const std::size_t squares = static_cast<std::size_t>(riseNu_) * riseNv_;
            std::vector<int> squareOf;
            squareStart_.assign(squares + 1, 0);
            std::vector<double> lowest(squares, 1e300);
            for (const Vector3d& p : linePoints_) {
                const int i = static_cast<int>((p.Dot(u_) - riseU0_) / kRiseCellMm),
                          j = static_cast<int>((p.Dot(v_) - riseV0_) / kRiseCellMm);
                squareOf.push_back(j * riseNu_ + i);
                ++squareStart_[static_cast<std::size_t>(j * riseNu_ + i) + 1];
                lowest[static_cast<std::size_t>(j * riseNu_ + i)] =
                    std::min(lowest[static_cast<std::size_t>(j * riseNu_ + i)], p.Dot(up_));
            }
            for (std::size_t k = 1; k < squareStart_.size(); ++k) squareStart_[k] += squareStart_[k - 1];
            // Each line's way out across the arch: across its tooth's
            // mesio-distal axis, seen along up_.
            std::vector<std::array<double, 2>> outward;
            for (const SceneGumLine& line : lines) {
                Vector3d along = line.along - up_ * line.along.Dot(up_);
                Vector3d out = Vector3d::Cross(up_, along);
                if (out.Length() > 0.0) out.Normalize();
                outward.insert(outward.end(), line.points.size(), {out.Dot(u_), out.Dot(v_)});
                PlaneLoop seen;
                for (const Vector3d& p : line.points) seen.Add(p.Dot(u_), p.Dot(v_));
                if (seen.points.size() >= 3) linesAcross_.push_back(std::move(seen));
            }
            squarePoints_.resize(linePoints_.size());
            lowestLine_ = 1e300;
            std::vector<int> next(squareStart_.begin(), squareStart_.end() - 1);
            for (std::size_t k = 0; k < linePoints_.size(); ++k) {
                const Vector3d& p = linePoints_[k];
                squarePoints_[static_cast<std::size_t>(next[static_cast<std::size_t>(squareOf[k])]++)] = {
                    p.Dot(u_), p.Dot(v_), p.Dot(up_), outward[k][0], outward[k][1]};
                lowestLine_ = std::min(lowestLine_, p.Dot(up_));
            }
            // The lowest within kRiseCellsOut squares: along u, then along v.
            std::vector<double> alongU(squares, 1e300);
            for (int j = 0; j < riseNv_; ++j)
                for (int i = 0; i < riseNu_; ++i) {
                    double& least = alongU[static_cast<std::size_t>(j) * riseNu_ + i];
                    for (int ii = std::max(0, i - kRiseCellsOut); ii <= std::min(riseNu_ - 1, i + kRiseCellsOut); ++ii)
                        least = std::min(least, lowest[static_cast<std::size_t>(j) * riseNu_ + ii]);
                }
            lowestAround_.assign(squares, 1e300);
            for (int j = 0; j < riseNv_; ++j)
                for (int i = 0; i < riseNu_; ++i) {
                    double& least = lowestAround_[static_cast<std::size_t>(j) * riseNu_ + i];
                    for (int jj = std::max(0, j - kRiseCellsOut); jj <= std::min(riseNv_ - 1, j + kRiseCellsOut); ++jj)
                        least = std::min(least, alongU[static_cast<std::size_t>(jj) * riseNu_ + i]);
                }
        }
    }
    columnBoxes_.assign(static_cast<std::size_t>(columns_),
                        {Vector3d(1e300, 1e300, 1e300), Vector3d(-1e300, -1e300, -1e300)});
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) Widen(r, c);
    // Each crown's outline across the arch, for the lingual flanks.
    std::vector<FlankTooth> teeth;
    for (const SceneGumLine& line : lines) {
        teeth.push_back({line.slot, CrownOutline(), line.along});
        if (line.underside && up_.Length() > 0.0)
            teeth.back().outline = line.underside->OutlineAlong(up_, line.toScene);
    }
    if (up_.Length() > 0.0) flanks_ = LingualFlanks(up_, teeth);
    // The gum's inner side: its faces along the crest face the crowns.
    std::vector<Face> crest;
    FacesOf(rows_ / 2 - 1, rows_ / 2, 0, columns_ - 2, crest);
    double facing = 0.0;
    for (const Face& f : crest) facing += Vector3d::Cross(f.p[1] - f.p[0], f.p[2] - f.p[0]).Dot(up_);
    const int inward = facing > 0.0 ? -1 : facing < 0.0 ? 1 : 0;
    // Per crown: a mirroring move into the crown's mesh turns the faces'
    // normals over.
    for (const fit::CrownAxis& crown : crowns_) {
        const double* m = crown.line->toMesh;
        const Vector3d x(m[0], m[1], m[2]), y(m[4], m[5], m[6]), z(m[8], m[9], m[10]);
        inwardOf_.push_back(Vector3d::Cross(x, y).Dot(z) < 0.0 ? -inward : inward);
    }
}

void GridFaults::Set(int r, int c, const Vector3d& p) {
    float* g = grid_ + 3 * (static_cast<long>(r) * columns_ + c);
    g[0] = static_cast<float>(p.x);
    g[1] = static_cast<float>(p.y);
    g[2] = static_cast<float>(p.z);
    Widen(r, c);
}

void GridFaults::Widen(int r, int c) {
    Enclose(columnBoxes_[static_cast<std::size_t>(c)], At(r, c));
}

int GridFaults::Canonical(int r, int c) const {
    const Vector3d p = At(r, c);
    while (r > 0 && (At(r - 1, c) - p).Dot(At(r - 1, c) - p) < kSameMm * kSameMm) --r;
    return r * columns_ + c;
}

int GridFaults::NearestSlot(const Vector3d& p) const {
    int slot = -1;
    double best = 1e300;
    for (std::size_t k = 0; k < linePoints_.size(); ++k) {
        const double d = (linePoints_[k] - p).Dot(linePoints_[k] - p);
        if (d < best) {
            best = d;
            slot = lineSlots_[k];
        }
    }
    return slot;
}

template <class F>
void GridFaults::ForEachInRing(int i0, int j0, int ring, double u, double v, F&& f) const {
    for (int j = std::max(0, j0 - ring); j <= std::min(riseNv_ - 1, j0 + ring); ++j) {
        const int step = ring == 0 || j == j0 - ring || j == j0 + ring ? 1 : 2 * ring;
        for (int i = i0 - ring; i <= i0 + ring; i += step) {
            if (i < 0 || i >= riseNu_) continue;
            const std::size_t square = static_cast<std::size_t>(j) * riseNu_ + i;
            for (int k = squareStart_[square]; k < squareStart_[square + 1]; ++k) {
                const std::array<double, 5>& q = squarePoints_[static_cast<std::size_t>(k)];
                f((q[0] - u) * (q[0] - u) + (q[1] - v) * (q[1] - v), q);
            }
        }
    }
}

namespace {
// Whether the squares `ring` out from a point lie farther than the squared
// distance reach2 from it: a point in a square `ring` squares out lies at
// least ring - 1 squares' width away.
bool RingBeyond(int ring, double reach2) {
    const double least = std::max(0, ring - 1) * kRiseCellMm;
    return least * least > reach2;
}
}  // namespace

double GridFaults::RiseAt(const Vector3d& p) const {
    if (squarePoints_.empty()) return 0.0;
    const double u = p.Dot(u_), v = p.Dot(v_), h = p.Dot(up_);
    const int i0 = static_cast<int>(std::floor((u - riseU0_) / kRiseCellMm)),
              j0 = static_cast<int>(std::floor((v - riseV0_) / kRiseCellMm));
    // Beyond every line's squares it stands over none; no higher than the
    // lowest line around it above that line, it rises above none.
    if (i0 < 0 || j0 < 0 || i0 >= riseNu_ || j0 >= riseNv_) return 0.0;
    if (h <= lowestAround_[static_cast<std::size_t>(j0) * riseNu_ + i0] + kRiseAboveLinesMm) return 0.0;
    // The squares around it ring by ring, out to kRiseCellsOut, twice: the
    // nearest line point across, then the highest of those within
    // kRiseWindowMm beyond the nearest. Rings farther than what is sought
    // are passed over.
    double nearest2 = 1e300;
    for (int ring = 0; ring <= kRiseCellsOut && !RingBeyond(ring, nearest2); ++ring)
        ForEachInRing(i0, j0, ring, u, v, [&](double d2, const auto&) { nearest2 = std::min(nearest2, d2); });
    // A point with no gum line this near stands over none: beyond the arch.
    const double nearest = std::sqrt(nearest2);
    if (nearest > (kRiseCellsOut - 1) * kRiseCellMm - kRiseWindowMm) return 0.0;
    const double window2 = (nearest + kRiseWindowMm) * (nearest + kRiseWindowMm);
    double highest = -1e300;
    for (int ring = 0; ring <= kRiseCellsOut && !RingBeyond(ring, window2); ++ring)
        ForEachInRing(i0, j0, ring, u, v, [&](double d2, const auto& q) {
            if (d2 <= window2) highest = std::max(highest, q[2]);
        });
    return h - highest - kRiseAboveLinesMm;
}

bool GridFaults::WithinAnyLine(double u, double v) const {
    for (const PlaneLoop& line : linesAcross_)
        if (line.Surrounds(u, v)) return true;
    return false;
}

GridFaults::PointFaults GridFaults::CountPointFaults(const Vector3d& p, Faults& faults, bool lobes) const {
    const PointFaults at{RiseAt(p), FlangeAt(p), lobes ? LobeAt(p) : 0.0};
    if (at.rise > 0.0) {
        ++faults.risen;
        faults.riseExcess += at.rise;
    }
    if (at.flange > 0.0) {
        ++faults.flanged;
        faults.flangeExcess += at.flange;
    }
    if (at.lobe > 0.0) {
        ++faults.lobed;
        faults.lobeExcess += at.lobe;
    }
    return at;
}

double GridFaults::LobeAt(const Vector3d& p, Vector3d* in) const { return flanks_.BeyondAt(p, lobeBases_, in); }

double GridFaults::NearestAcross(double u, double v, int i0, int j0, const std::array<double, 5>** closest) const {
    // Ring by ring until no nearer can lie farther out; a point beyond
    // every line's squares looks at them all.
    const int rings = riseNu_ + riseNv_ + std::abs(i0) + std::abs(j0);
    double nearest2 = 1e300;
    for (int ring = 0; ring <= rings && !RingBeyond(ring, nearest2); ++ring)
        ForEachInRing(i0, j0, ring, u, v, [&](double d2, const auto& q) {
            if (d2 < nearest2) {
                nearest2 = d2;
                *closest = &q;
            }
        });
    return nearest2;
}

double GridFaults::FlangeAt(const Vector3d& p, Vector3d* in) const {
    if (squarePoints_.empty()) return 0.0;
    const double u = p.Dot(u_), v = p.Dot(v_), h = p.Dot(up_);
    // Deeper than the flanks are read below every line point.
    if (h < lowestLine_ - kFlangeDepthMm) return 0.0;
    const int i0 = static_cast<int>(std::floor((u - riseU0_) / kRiseCellMm)),
              j0 = static_cast<int>(std::floor((v - riseV0_) / kRiseCellMm));
    const std::array<double, 5>* closest = nullptr;
    if (i0 >= 0 && j0 >= 0 && i0 < riseNu_ && j0 < riseNv_) {
        // Most points are settled by their square: within the flange's
        // reach of a line point across, or, with their nearest line point
        // among the squares that the lowest around was taken over, deeper
        // than the flanks are read below it.
        const std::size_t square = static_cast<std::size_t>(j0) * riseNu_ + i0;
        if (nearestWithin_.empty()) nearestWithin_.assign(lowestAround_.size(), -1.0);
        double& within = nearestWithin_[square];
        if (within < 0.0) {
            const double cu = riseU0_ + (i0 + 0.5) * kRiseCellMm, cv = riseV0_ + (j0 + 0.5) * kRiseCellMm;
            within = std::sqrt(NearestAcross(cu, cv, i0, j0, &closest)) + kRiseCellMm * std::sqrt(0.5);
        }
        if (within <= kFlangeReachMm) return 0.0;
        if (within < kRiseCellsOut * kRiseCellMm && h < lowestAround_[square] - kFlangeDepthMm) return 0.0;
    }
    closest = nullptr;
    NearestAcross(u, v, i0, j0, &closest);
    if (!closest) return 0.0;
    const double depth = (*closest)[2] - h;
    const double along = (u - (*closest)[0]) * (*closest)[3] + (v - (*closest)[1]) * (*closest)[4];
    const double out = FlangeBeyondMm(along, depth);
    if (depth > kFlangeDepthMm || out <= 0.0 || WithinAnyLine(u, v)) return 0.0;
    if (in) *in = (u_ * (*closest)[3] + v_ * (*closest)[4]) * (along > 0.0 ? -1.0 : 1.0);
    return out;
}

bool NearOverlap(const std::vector<Vector3d>& overlaps, const Vector3d& p) {
    for (const Vector3d& q : overlaps)
        if ((q - p).Dot(q - p) < kOverlapReachMm * kOverlapReachMm) return true;
    return false;
}

bool GridFaults::NearOverlap(const Vector3d& p) const { return repair::NearOverlap(overlaps_, p); }

void GridFaults::FacesOf(int r0, int r1, int c0, int c1, std::vector<Face>& out,
                         std::vector<std::array<int, 3>>* collapsed) const {
    // A quad's corners a b d g (see SkinCutAlongAD) and its two cuts.
    static constexpr int kCuts[2][2][3] = {{{0, 1, 2}, {0, 2, 3}}, {{0, 1, 3}, {1, 2, 3}}};
    const int quads = std::max(0, std::min(rows_ - 2, r1) - std::max(0, r0) + 1) *
                      std::max(0, std::min(columns_ - 2, c1) - std::max(0, c0) + 1);
    const std::size_t need = out.size() + 2 * static_cast<std::size_t>(quads);
    if (out.capacity() < need) out.reserve(std::max(need, 2 * out.capacity()));
    for (int r = std::max(0, r0); r <= std::min(rows_ - 2, r1); ++r)
        for (int c = std::max(0, c0); c <= std::min(columns_ - 2, c1); ++c) {
            const int rs[4] = {r, r + 1, r + 1, r}, cs[4] = {c, c, c + 1, c + 1};
            Vector3d q[4];
            std::array<double, 3> d[4];
            for (int k = 0; k < 4; ++k) {
                q[k] = At(rs[k], cs[k]);
                d[k] = {q[k].x, q[k].y, q[k].z};
            }
            const int cut = SkinCutAlongAD(d[0], d[1], d[2], d[3], outSide_) ? 0 : 1;
            for (const auto& t : kCuts[cut]) {
                Face f;
                f.quad = r * columns_ + c;
                for (int k = 0; k < 3; ++k) {
                    f.ids[k] = Canonical(rs[t[k]], cs[t[k]]);
                    f.p[k] = q[t[k]];
                }
                if (f.ids[0] == f.ids[1] || f.ids[1] == f.ids[2] || f.ids[0] == f.ids[2]) continue;
                const Vector3d n = Vector3d::Cross(f.p[1] - f.p[0], f.p[2] - f.p[0]);
                if (n.Dot(n) < kLeastAreaMm2) {
                    if (collapsed) collapsed->push_back({f.ids[0], f.ids[1], f.ids[2]});
                    continue;
                }
                out.push_back(f);
            }
        }
}

bool GridFaults::HiddenBehind(const Face& f, std::size_t k, double* depth, Vector3d* hidden,
                              double (&weights)[3]) const {
    const SceneGumLine& line = *crowns_[k].line;
    const Vector3d mesh[3] = {fit::Apply(line.toMesh, f.p[0]), fit::Apply(line.toMesh, f.p[1]),
                              fit::Apply(line.toMesh, f.p[2])};
    return line.underside->DeepestHidden(mesh, kCoveredAboveMm, kHiddenWithinMm, depth, hidden, weights, false,
                                         inwardOf_[k]) &&
           *depth > kCoveredDeeperThanMm;
}

std::vector<std::vector<std::size_t>> GridFaults::CrownsNearColumns() const {
    std::vector<std::vector<std::size_t>> near(static_cast<std::size_t>(std::max(0, columns_ - 1)));
    for (std::size_t c = 0; c < near.size(); ++c) {
        // The two columns' bounds, round which a ball holds every point of
        // the quads between them: a point lies no farther from a crown's
        // axis than the ball's middle and radius do.
        const std::array<Vector3d, 2>&a = columnBoxes_[c], &b = columnBoxes_[c + 1];
        Vector3d lo, hi;
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(a[0][k], b[0][k]);
            hi[k] = std::max(a[1][k], b[1][k]);
        }
        if (lo.x > hi.x) continue;
        const Vector3d middle = (lo + hi) * 0.5;
        const double radius = (hi - lo).Length() * 0.5 + kSameMm;
        for (std::size_t k = 0; k < crowns_.size(); ++k) {
            const Vector3d off = middle - crowns_[k].at;
            const double along = off.Dot(crowns_[k].axis);
            const double reach = crowns_[k].reach + radius;
            if (off.Dot(off) - along * along <= reach * reach) near[c].push_back(k);
        }
    }
    return near;
}

void GridFaults::CoverDepths(const std::vector<Face>& faces, const std::vector<std::array<Vector3d, 3>>& beyond,
                             std::vector<double>& depths,
                             const std::vector<std::vector<std::size_t>>* crownsNear) const {
    depths.assign(faces.size(), 0.0);
    // A quad's faces at once (they come quad by quad): the crown's cells
    // are looked at once for both, each face seeing the points it would see
    // alone, in the same order.
    for (std::size_t first = 0, end = 0; first < faces.size(); first = end) {
        end = first + 1;
        while (end < faces.size() && end - first < CrownUnderside::kMostAtOnce && faces[end].quad == faces[first].quad)
            ++end;
        const int count = static_cast<int>(end - first);
        int corners = 0;
        int triangles[CrownUnderside::kMostAtOnce][3];
        Vector3d at[CrownUnderside::kMostCorners], middles[CrownUnderside::kMostAtOnce];
        for (int t = 0; t < count; ++t) {
            const Face& f = faces[first + static_cast<std::size_t>(t)];
            middles[t] = (f.p[0] + f.p[1] + f.p[2]) * (1.0 / 3.0);
            for (int k = 0; k < 3; ++k) {
                int c = 0;
                while (c < corners && !(at[c].x == f.p[k].x && at[c].y == f.p[k].y && at[c].z == f.p[k].z)) ++c;
                if (c == corners) at[corners++] = f.p[k];
                triangles[t][k] = c;
            }
        }
        const std::vector<std::size_t>* candidates =
            crownsNear ? &(*crownsNear)[static_cast<std::size_t>(faces[first].quad % columns_)] : nullptr;
        const std::size_t looked = candidates ? candidates->size() : crowns_.size();
        for (std::size_t n = 0; n < looked; ++n) {
            const std::size_t k = candidates ? (*candidates)[n] : n;
            bool near[CrownUnderside::kMostAtOnce], any = false;
            for (int t = 0; t < count; ++t) any = (near[t] = fit::WithinReach(crowns_[k], middles[t])) || any;
            if (!any) continue;
            const SceneGumLine& line = *crowns_[k].line;
            Vector3d mesh[CrownUnderside::kMostCorners], far[CrownUnderside::kMostAtOnce][3];
            for (int c = 0; c < corners; ++c) mesh[c] = fit::Apply(line.toMesh, at[c]);
            // Most quads stand well below every crown: the faces across
            // their edges are not placed for nothing.
            if (!line.underside->MayHide(mesh, corners, kHiddenWithinMm, inwardOf_[k])) continue;
            for (int t = 0; t < count; ++t)
                for (int e = 0; e < 3; ++e)
                    far[t][e] = fit::Apply(line.toMesh, beyond[first + static_cast<std::size_t>(t)][e]);
            CrownUnderside::Hidden hidden[CrownUnderside::kMostAtOnce];
            line.underside->DeepestHiddenOfEach(mesh, corners, triangles, count, kCoveredAboveMm, kHiddenWithinMm,
                                                false, hidden, inwardOf_[k], far);
            for (int t = 0; t < count; ++t)
                if (near[t] && hidden[t].found && hidden[t].depth > kCoveredDeeperThanMm) {
                    double& depth = depths[first + static_cast<std::size_t>(t)];
                    depth = std::max(depth, std::max(hidden[t].depth, kAmountSlackMm));
                }
        }
    }
}

std::vector<std::pair<long long, int>> GridFaults::EdgesOf(const std::vector<Face>& faces) const {
    std::vector<std::pair<long long, int>> edges;
    edges.reserve(3 * faces.size());
    for (std::size_t i = 0; i < faces.size(); ++i)
        for (int k = 0; k < 3; ++k)
            edges.emplace_back(EdgeKey(faces[i].ids[k], faces[i].ids[(k + 1) % 3]), static_cast<int>(i));
    SortEdges(edges, static_cast<long long>(rows_) * columns_);
    return edges;
}

std::vector<std::array<Vector3d, 3>> GridFaults::FarCornersAcross(
    const std::vector<Face>& faces, const std::vector<Face>& pool,
    const std::vector<std::pair<long long, int>>& poolEdges) const {
    const double none = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::array<Vector3d, 3>> out(faces.size());
    for (std::array<Vector3d, 3>& far : out) far.fill(Vector3d(none, none, none));
    // The corner of g off the edge `key`, into f's entry for that edge.
    const auto take = [&](const Face& f, std::array<Vector3d, 3>& far, const Face& g, long long key) {
        for (int k = 0; k < 3; ++k) {
            if (EdgeKey(f.ids[k], f.ids[(k + 1) % 3]) != key) continue;
            for (int j = 0; j < 3; ++j)
                if (g.ids[j] != f.ids[k] && g.ids[j] != f.ids[(k + 1) % 3]) far[static_cast<std::size_t>(k)] = g.p[j];
        }
    };
    // The faces themselves: each edge two of them share (none where rows
    // standing on one place give it more).
    if (&faces == &pool) {
        for (std::size_t s = 0; s < poolEdges.size();) {
            std::size_t e = s;
            while (e < poolEdges.size() && poolEdges[e].first == poolEdges[s].first) ++e;
            if (e - s == 2) {
                const std::size_t a = static_cast<std::size_t>(poolEdges[s].second),
                                  b = static_cast<std::size_t>(poolEdges[s + 1].second);
                take(faces[a], out[a], faces[b], poolEdges[s].first);
                take(faces[b], out[b], faces[a], poolEdges[s].first);
            }
            s = e;
        }
        return out;
    }
    for (std::size_t n = 0; n < faces.size(); ++n) {
        const Face& f = faces[n];
        for (int k = 0; k < 3; ++k) {
            const long long key = EdgeKey(f.ids[k], f.ids[(k + 1) % 3]);
            const auto range = std::equal_range(poolEdges.begin(), poolEdges.end(), std::make_pair(key, 0),
                                                [](const auto& x, const auto& y) { return x.first < y.first; });
            // The one other face of the pool on the edge.
            const Face* other = nullptr;
            int others = 0;
            for (auto it = range.first; it != range.second; ++it) {
                const Face& g = pool[static_cast<std::size_t>(it->second)];
                if (g.ids[0] == f.ids[0] && g.ids[1] == f.ids[1] && g.ids[2] == f.ids[2]) continue;
                other = &g;
                ++others;
            }
            if (others == 1) take(f, out[n], *other, key);
        }
    }
    return out;
}

std::vector<Vector3d> GridFaults::LiftsOffCrowns(int r, int c, bool whole) const {
    std::vector<Vector3d> out;
    const int id = Canonical(r, c);
    const Vector3d p = At(r, c);
    std::vector<Face> own;
    FacesOf(r - 1, r, c - 1, c, own);
    for (const Face& f : own) {
        const int corner = f.ids[0] == id ? 0 : f.ids[1] == id ? 1 : f.ids[2] == id ? 2 : -1;
        Vector3d n = Vector3d::Cross(f.p[1] - f.p[0], f.p[2] - f.p[0]);
        if (corner < 0 || n.Length() <= 0.0) continue;
        n.Normalize();
        const Vector3d middle = (f.p[0] + f.p[1] + f.p[2]) * (1.0 / 3.0);
        for (std::size_t k = 0; k < crowns_.size(); ++k) {
            double depth = 0.0, w[3];
            Vector3d hidden;
            if (!fit::WithinReach(crowns_[k], middle) || !HiddenBehind(f, k, &depth, &hidden, w) ||
                (!whole && w[corner] < kLeastLiftWeight))
                continue;
            // The point lies inside the gum: the face goes past it, into
            // the gum, moving there by its weight of what the corner moves.
            const Vector3d in = (fit::Apply(crowns_[k].line->toScene, hidden) - p).Dot(n) >= 0.0 ? n : n * -1.0;
            for (double left : {0.5 * kCoveredDeeperThanMm, 0.0}) {
                const double lift = (depth - left) / (whole ? 1.0 : w[corner]);
                if (lift <= kMostLiftMm) out.push_back(p + in * lift);
            }
        }
    }
    return out;
}

int GridFaults::CountCollapsed(const std::vector<std::array<int, 3>>& collapsed, std::vector<int>* where) const {
    int count = 0;
    for (const std::array<int, 3>& ids : collapsed) {
        // The end caps' corners close on one point as built.
        if (std::none_of(ids.begin(), ids.end(), [&](int id) { return Movable(id / columns_, id % columns_); }))
            continue;
        ++count;
        if (where) where->insert(where->end(), ids.begin(), ids.end());
    }
    return count;
}

int GridFaults::CountFolds(const std::vector<Face>& faces, std::vector<int>* where,
                           const std::vector<std::pair<long long, int>>* sorted) const {
    std::vector<std::pair<long long, int>> own;
    if (!sorted) own = EdgesOf(faces);
    const std::vector<std::pair<long long, int>>& edges = sorted ? *sorted : own;
    // Each face's normal and its length, once for the edges it shares.
    std::vector<Vector3d> normals;
    std::vector<double> lengths;
    normals.reserve(faces.size());
    lengths.reserve(faces.size());
    for (const Face& f : faces) {
        normals.push_back(Vector3d::Cross(f.p[1] - f.p[0], f.p[2] - f.p[0]));
        lengths.push_back(normals.back().Length());
    }
    int folds = 0;
    ForEachPairSharingKey(edges, [&](long long key, int i, int j) {
        const std::size_t fi = static_cast<std::size_t>(i), gi = static_cast<std::size_t>(j);
        const Face &f = faces[fi], &g = faces[gi];
        if (!FacesFold(normals[fi], lengths[fi], normals[gi], lengths[gi])) return;
        const int a = static_cast<int>(key >> 32), b = static_cast<int>(key & 0xffffffffLL);
        const Vector3d mid = (At(a / columns_, a % columns_) + At(b / columns_, b % columns_)) * 0.5;
        if (papillae_.Near(mid)) return;
        ++folds;
        if (where)
            for (const Face* h : {&f, &g})
                for (int id : h->ids) where->push_back(id);
    });
    return folds;
}

int GridFaults::CountCrossings(const std::vector<Face>& faces, std::vector<int>* where) const {
    // The faces by quad (they come quad by quad, in the quads' order). Two
    // quads side by side or corner to corner in the grid are looked at
    // directly; any others through the cubes their boxes meet, once, in the
    // cube holding the low corner of where their boxes meet. The crossings
    // are counted in the order of that cube, then of the quads and faces.
    struct Group {
        std::size_t first, count;
        std::array<Vector3d, 2> box;
        int row, column;
    };
    std::vector<Group> groups;
    std::vector<std::array<Vector3d, 2>> boxes;
    boxes.reserve(faces.size());
    for (std::size_t n = 0; n < faces.size(); ++n) {
        const std::array<Vector3d, 2> b = BoxOf(faces[n]);
        boxes.push_back(b);
        if (groups.empty() || faces[groups.back().first].quad != faces[n].quad) {
            groups.push_back({n, 1, b, faces[n].quad / columns_, faces[n].quad % columns_});
            continue;
        }
        Group& g = groups.back();
        ++g.count;
        for (int k = 0; k < 3; ++k) {
            g.box[0][k] = std::min(g.box[0][k], b[0][k]);
            g.box[1][k] = std::max(g.box[1][k], b[1][k]);
        }
    }
    if (groups.empty()) return 0;
    std::array<Vector3d, 2> all = groups.front().box;
    for (const Group& g : groups)
        for (int k = 0; k < 3; ++k) {
            all[0][k] = std::min(all[0][k], g.box[0][k]);
            all[1][k] = std::max(all[1][k], g.box[1][k]);
        }
    const DenseCubes cubes(all[0], all[1], kCrossCellMm);
    auto cell = [&cubes](double v) { return cubes.Cell(v); };
    // Each quad's lowest cube: the cube of the low corner where two boxes
    // meet is the higher of theirs on each axis.
    std::vector<std::array<long long, 3>> lowest(groups.size());
    std::vector<int> groupOf(static_cast<std::size_t>(rows_) * columns_, -1);
    for (std::size_t n = 0; n < groups.size(); ++n) {
        const std::array<Vector3d, 2>& b = groups[n].box;
        lowest[n] = {cell(b[0].x), cell(b[0].y), cell(b[0].z)};
        groupOf[static_cast<std::size_t>(groups[n].row) * columns_ + groups[n].column] = static_cast<int>(n);
    }
    struct Crossing {
        long long key;
        int a, b;
        std::size_t i, j;
        bool operator<(const Crossing& o) const {
            return std::tie(key, a, b, i, j) < std::tie(o.key, o.a, o.b, o.i, o.j);
        }
    };
    std::vector<Crossing> found;
    // Quads a < b whose boxes meet, the cube where they meet given (below 0:
    // worked out here): their faces that cross.
    const auto meet = [&](int a, int b, long long key) {
        const Group &gi = groups[static_cast<std::size_t>(a)], &gj = groups[static_cast<std::size_t>(b)];
        if (!BoxesMeet(gi.box, gj.box)) return;
        const auto lowCube = [&] {
            const std::array<long long, 3>& li = lowest[static_cast<std::size_t>(a)];
            const std::array<long long, 3>& lj = lowest[static_cast<std::size_t>(b)];
            return cubes.Key(std::max(li[0], lj[0]), std::max(li[1], lj[1]), std::max(li[2], lj[2]));
        };
        if (key >= 0 && lowCube() != key) return;
        for (std::size_t i = gi.first; i < gi.first + gi.count; ++i)
            for (std::size_t j = gj.first; j < gj.first + gj.count; ++j) {
                const Face &f = faces[i], &g = faces[j];
                // Faces sharing a corner meet there: most of the grid's
                // neighbours do.
                if (ShareId(f, g) || !BoxesMeet(boxes[i], boxes[j]) || CornersMeet(f, g) || !Cross(f, g)) continue;
                found.push_back({key >= 0 ? key : lowCube(), a, b, i, j});
            }
    };
    // Neighbours in the grid, whose boxes always meet (they share corners).
    static constexpr int kAfter[4][2] = {{0, 1}, {1, -1}, {1, 0}, {1, 1}};
    for (std::size_t n = 0; n < groups.size(); ++n)
        for (const auto& d : kAfter) {
            const int r = groups[n].row + d[0], c = groups[n].column + d[1];
            if (r < 0 || r >= rows_ || c < 0 || c >= columns_) continue;
            const int m = groupOf[static_cast<std::size_t>(r) * columns_ + c];
            if (m >= 0) meet(std::min(static_cast<int>(n), m), std::max(static_cast<int>(n), m), -1);
        }
    std::vector<std::pair<long long, int>> cells;
    cells.reserve(4 * groups.size());
    for (std::size_t n = 0; n < groups.size(); ++n) {
        const std::array<Vector3d, 2>& b = groups[n].box;
        for (long long i = lowest[n][0]; i <= cell(b[1].x); ++i)
            for (long long j = lowest[n][1]; j <= cell(b[1].y); ++j)
                for (long long k = lowest[n][2]; k <= cell(b[1].z); ++k)
                    cells.emplace_back(cubes.Key(i, j, k), static_cast<int>(n));
    }
    cubes.Sort(cells);
    ForEachPairSharingKey(cells, [&](long long key, int a, int b) {
        const Group &gi = groups[static_cast<std::size_t>(a)], &gj = groups[static_cast<std::size_t>(b)];
        if (std::abs(gi.row - gj.row) <= 1 && std::abs(gi.column - gj.column) <= 1) return;
        meet(a, b, key);
    });
    std::sort(found.begin(), found.end());
    if (where)
        for (const Crossing& x : found)
            for (const Face* h : {&faces[x.i], &faces[x.j]})
                for (int id : h->ids) where->push_back(id);
    return static_cast<int>(found.size());
}

double GridFaults::DistanceToFaces(const Vector3d& q, const std::vector<Face>& faces) {
    double best = 1e300;
    for (const Face& f : faces) best = std::min(best, fit::SquaredDistanceToTriangle(q, f.p[0], f.p[1], f.p[2]));
    return std::sqrt(best);
}

int GridFaults::WalkTowards(int from, const Vector3d& q) const {
    int r = from / columns_, c = from % columns_;
    double best = (At(r, c) - q).Dot(At(r, c) - q);
    for (int steps = 0; steps < rows_ + columns_; ++steps) {
        int nr = r, nc = c;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                const int rr = r + dr, cc = c + dc;
                if (rr < 0 || rr >= rows_ || cc < 0 || cc >= columns_) continue;
                const double d = (At(rr, cc) - q).Dot(At(rr, cc) - q);
                if (d < best) {
                    best = d;
                    nr = rr;
                    nc = cc;
                }
            }
        if (nr == r && nc == c) break;
        r = nr;
        c = nc;
    }
    return r * columns_ + c;
}

double GridFaults::DistanceToEdgesFrom(int r, int c, const Vector3d& q) const {
    double best = 1e300;
    for (const auto& [dr, dc] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
        const int rr = r + dr, cc = c + dc;
        if (rr < 0 || rr >= rows_ || cc < 0 || cc >= columns_) continue;
        best = std::min(best, (q - fit::NearestOnSegment(q, At(r, c), At(rr, cc))).Length());
    }
    return best;
}

bool GridFaults::OnGumBeside(int id, const Vector3d& q) const {
    const int r = id / columns_, c = id % columns_;
    const Vector3d p = At(r, c);
    if ((p - q).Dot(p - q) >= kNearestReachMm * kNearestReachMm) return false;
    if ((p - q).Length() <= kLineReachMm || DistanceToEdgesFrom(r, c, q) <= kLineReachMm) return true;
    std::vector<Face> around;
    FacesOf(r - 1, r, c - 1, c, around);
    return DistanceToFaces(q, around) <= kLineReachMm;
}

void GridFaults::LinePointsOff(Faults& faults, std::vector<std::pair<int, int>>& offPoints) const {
    // Each gum-line point's distance from the gum: its nearest grid point,
    // found through cubes, then the edges from that point, then the faces
    // of the quads around it. A point farther than kNearestReachMm from
    // every grid point lies farther than the reach from every face.
    Vector3d lo = At(0, 0), hi = lo;
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            const Vector3d p = At(r, c);
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        }
    const DenseCubes cubes(lo, hi, kNearestReachMm);
    std::vector<std::pair<long long, int>> pointCubes;
    pointCubes.reserve(static_cast<std::size_t>(rows_) * columns_);
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) pointCubes.emplace_back(cubes.KeyOf(At(r, c)), r * columns_ + c);
    std::vector<int> starts;
    cubes.Sort(pointCubes, &starts);
    // The grid points in cube (i, j, l): a run of pointCubes.
    auto inCube = [&](long long i, long long j, long long l) -> std::pair<std::size_t, std::size_t> {
        const long long key = cubes.Key(i, j, l);
        if (key < 0) return {0, 0};
        if (!starts.empty())
            return {static_cast<std::size_t>(starts[static_cast<std::size_t>(key)]),
                    static_cast<std::size_t>(starts[static_cast<std::size_t>(key) + 1])};
        const auto range = std::equal_range(pointCubes.begin(), pointCubes.end(), std::make_pair(key, 0),
                                            [](const auto& a, const auto& b) { return a.first < b.first; });
        return {static_cast<std::size_t>(range.first - pointCubes.begin()),
                static_cast<std::size_t>(range.second - pointCubes.begin())};
    };
    std::vector<std::pair<double, int>> near;
    // Most line points lie on the gum beside the grid point that the one
    // before along its line lay beside: walked to from there, it settles
    // them without the search below, whose answer it cannot change (the
    // search looks at that point too, and at no fewer faces).
    int walked = -1;
    for (std::size_t k = 0; k < linePoints_.size(); ++k) {
        const Vector3d& q = linePoints_[k];
        if (k > 0 && lineSlots_[k] != lineSlots_[k - 1]) walked = -1;
        if (walked >= 0) walked = WalkTowards(walked, q);
        if (walked >= 0 && OnGumBeside(walked, q)) continue;
        // Every grid point within reach, the nearest first.
        near.clear();
        const long long qi = cubes.Cell(q.x), qj = cubes.Cell(q.y), ql = cubes.Cell(q.z);
        for (long long i = qi - 1; i <= qi + 1; ++i)
            for (long long j = qj - 1; j <= qj + 1; ++j)
                for (long long l = ql - 1; l <= ql + 1; ++l) {
                    const auto [from, to] = inCube(i, j, l);
                    for (std::size_t e = from; e < to; ++e) {
                        const int id = pointCubes[e].second;
                        const Vector3d p = At(id / columns_, id % columns_);
                        const double d = (p - q).Dot(p - q);
                        if (d < kNearestReachMm * kNearestReachMm) near.emplace_back(d, id);
                    }
                }
        // The nearest first: most line points lie on an edge from it.
        if (!near.empty()) std::swap(near.front(), *std::min_element(near.begin(), near.end()));
        const int nearest = near.empty() ? -1 : near.front().second;
        double distance = near.empty() ? kNearestReachMm : std::sqrt(near.front().first);
        // The edges along its row and column from each (a quad's diagonals
        // are not all edges: the skin cuts it along one, and where it bends
        // the other stands off the faces), then the faces of the quads
        // around each.
        for (std::size_t n = 0; n < near.size() && distance > kLineReachMm; ++n) {
            if (n == 1) std::sort(near.begin() + 1, near.end());
            distance = std::min(distance, DistanceToEdgesFrom(near[n].second / columns_, near[n].second % columns_, q));
        }
        for (std::size_t n = 0; n < near.size() && distance > kLineReachMm; ++n) {
            const int r = near[n].second / columns_, c = near[n].second % columns_;
            std::vector<Face> around;
            FacesOf(r - 1, r, c - 1, c, around);
            distance = std::min(distance, DistanceToFaces(q, around));
        }
        if (!near.empty()) walked = near.front().second;
        if (distance <= kLineReachMm) continue;
        ++faults.linePointsOff;
        faults.lineExcess += std::min(distance, kNearestReachMm) - kLineReachMm;
        offPoints.emplace_back(static_cast<int>(k), nearest);
    }
}

Faults GridFaults::All(std::vector<FaultPlace>* places) const {
    Faults faults;
    std::vector<Face> faces;
    std::vector<std::array<int, 3>> collapsed;
    FacesOf(0, rows_ - 2, 0, columns_ - 2, faces, &collapsed);
    FaultIds at;
    // The lingual flanks first: what each tooth's flank stands out from
    // depends on the whole grid, and no point stands out as a lobe where no
    // tooth's flank does.
    std::vector<Vector3d> points;
    points.reserve(static_cast<std::size_t>(rows_) * columns_);
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) points.push_back(At(r, c));
    const std::vector<double> reaches = flanks_.Reaches(points);
    lobeBases_ = flanks_.Bases(reaches);
    anyLobe_ = false;
    for (std::size_t i = 0; i < reaches.size(); ++i)
        if (lobeBases_[i] != LingualFlanks::kNoBase && (reaches[i] - lobeBases_[i]) - kLobeExcessMm > 0.0)
            anyLobe_ = true;
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            const std::size_t id = static_cast<std::size_t>(r) * columns_ + c;
            const PointFaults point = CountPointFaults(points[id], faults, anyLobe_);
            at.AddPoint(static_cast<int>(id), point.rise, point.flange, point.lobe);
        }
    std::vector<double> depths;
    const std::vector<std::vector<std::size_t>> crownsNear = CrownsNearColumns();
    const std::vector<std::pair<long long, int>> edges = EdgesOf(faces);
    CoverDepths(faces, FarCornersAcross(faces, faces, edges), depths, &crownsNear);
    for (std::size_t n = 0; n < faces.size(); ++n) {
        if (depths[n] <= 0.0) continue;
        ++faults.covering;
        faults.coverDepth += depths[n];
        for (int id : faces[n].ids) at.covered.push_back(id);
    }
    faults.folds = CountFolds(faces, &at.folded, &edges) + CountCollapsed(collapsed, &at.folded);
    faults.crossings = CountCrossings(faces, &at.crossed);
    LinePointsOff(faults, at.offPoints);
    if (places) PlacesOf(at, *places);
    return faults;
}

void GridFaults::FaultIds::AddPoint(int id, double rise, double flange, double lobe) {
    if (rise > 0.0) {
        risen.push_back(id);
        rises.push_back(rise);
    }
    if (flange > 0.0) {
        flanged.push_back(id);
        flanges.push_back(flange);
    }
    if (lobe > 0.0) {
        lobed.push_back(id);
        lobes.push_back(lobe);
    }
}

void GridFaults::PlacesOf(const FaultIds& at, std::vector<FaultPlace>& out) const {
    std::vector<FaultPlace>* places = &out;
    places->clear();
    // Every movable corner of a faulty face, and the grid points nearest each
    // line point off the gum, once each.
    std::vector<int> slotOf(static_cast<std::size_t>(rows_) * columns_, -1);
    auto place = [&](int id) -> FaultPlace* {
        const int r = id / columns_, c = id % columns_;
        if (!Movable(r, c)) return nullptr;
        int& at = slotOf[static_cast<std::size_t>(id)];
        if (at < 0) {
            at = static_cast<int>(places->size());
            places->push_back(FaultPlace{r, c});
        }
        return &(*places)[static_cast<std::size_t>(at)];
    };
    for (int id : at.covered)
        if (FaultPlace* p = place(id)) p->covering = true;
    for (int id : at.folded)
        if (FaultPlace* p = place(id)) p->folded = true;
    for (int id : at.crossed)
        if (FaultPlace* p = place(id)) p->crossed = true;
    for (std::size_t k = 0; k < at.risen.size(); ++k)
        if (FaultPlace* p = place(at.risen[k])) p->rise = at.rises[k];
    for (std::size_t k = 0; k < at.flanged.size(); ++k)
        if (FaultPlace* p = place(at.flanged[k])) p->flange = at.flanges[k];
    for (std::size_t k = 0; k < at.lobed.size(); ++k)
        if (FaultPlace* p = place(at.lobed[k])) p->lobe = at.lobes[k];
    // A line point off the gum: the grid point nearest it, then those
    // around that, whose faces may reach it where the nearest cannot move.
    for (const auto& [k, nearest] : at.offPoints)
        if (nearest >= 0)
            if (FaultPlace* p = place(nearest)) p->linePoint = k;
    for (const auto& [k, nearest] : at.offPoints) {
        if (nearest < 0) continue;
        const int r = nearest / columns_, c = nearest % columns_;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                const int rr = r + dr, cc = c + dc;
                if ((dr == 0 && dc == 0) || rr < 0 || rr >= rows_ || cc < 0 || cc >= columns_) continue;
                if (FaultPlace* p = place(rr * columns_ + cc); p && p->linePoint < 0) p->linePoint = k;
            }
    }
}

Faults GridFaults::AroundMove(int r0, int r1, int c0, int c1, const Vector3d& shift) const {
    std::array<Vector3d, 2> elsewhere{At(r0, c0) + shift, At(r0, c0) + shift};
    for (int rr = r0; rr <= r1; ++rr)
        for (int cc = c0; cc <= c1; ++cc) Enclose(elsewhere, At(rr, cc) + shift);
    return AroundBlock(r0, r1, c0, c1, elsewhere);
}

Faults GridFaults::AroundBlock(int r0, int r1, int c0, int c1, const std::array<Vector3d, 2>& elsewhere,
                               std::vector<FaultPlace>* places) const {
    Faults faults;
    FaultIds at;
    // The faces the move changes, and those around them.
    std::vector<Face> own, near, wide;
    FacesOf(r0 - 1, r1, c0 - 1, c1, own);
    std::vector<std::array<int, 3>> collapsed;
    FacesOf(r0 - 2, r1 + 1, c0 - 2, c1 + 1, near, &collapsed);
    FacesOf(r0 - kCrossReachQuads, r1 + kCrossReachQuads - 1, c0 - kCrossReachQuads, c1 + kCrossReachQuads - 1,
            wide);
    // A crease between one of the move's faces and one beside it hides
    // crown points from both.
    std::vector<long long> ownEdges;
    for (const Face& f : own)
        for (int k = 0; k < 3; ++k) ownEdges.push_back(EdgeKey(f.ids[k], f.ids[(k + 1) % 3]));
    std::sort(ownEdges.begin(), ownEdges.end());
    std::vector<Face> covering = own;
    for (const Face& f : near) {
        const int r = f.quad / columns_, cc = f.quad % columns_;
        if (r >= r0 - 1 && r <= r1 && cc >= c0 - 1 && cc <= c1) continue;
        for (int k = 0; k < 3; ++k)
            if (std::binary_search(ownEdges.begin(), ownEdges.end(), EdgeKey(f.ids[k], f.ids[(k + 1) % 3]))) {
                covering.push_back(f);
                break;
            }
    }
    std::vector<double> depths;
    CoverDepths(covering, FarCornersAcross(covering, wide, EdgesOf(wide)), depths);
    for (std::size_t n = 0; n < covering.size(); ++n) {
        if (depths[n] <= 0.0) continue;
        ++faults.covering;
        faults.coverDepth += depths[n];
        if (places)
            for (int id : covering[n].ids) at.covered.push_back(id);
    }
    std::vector<int>* folded = places ? &at.folded : nullptr;
    faults.folds = CountFolds(near, folded) + CountCollapsed(collapsed, folded);
    // Crossings of the faces the move changes with every face near them:
    // the box of the points' neighbours, where they stand and where the
    // move takes them, met against each column's box (never narrowed:
    // still a box of the column after a move is taken back), then quad by
    // quad.
    std::array<Vector3d, 2> box = elsewhere;
    for (int rr = std::max(0, r0 - 1); rr <= std::min(rows_ - 1, r1 + 1); ++rr)
        for (int cc = std::max(0, c0 - 1); cc <= std::min(columns_ - 1, c1 + 1); ++cc) Enclose(box, At(rr, cc));
    std::vector<Face> around;
    for (int cc = 0; cc + 1 < columns_; ++cc) {
        if (!BoxesMeet(columnBoxes_[static_cast<std::size_t>(cc)], box) &&
            !BoxesMeet(columnBoxes_[static_cast<std::size_t>(cc + 1)], box))
            continue;
        for (int rr = 0; rr + 1 < rows_; ++rr) {
            std::array<Vector3d, 2> quad{At(rr, cc), At(rr, cc)};
            for (const Vector3d& q : {At(rr + 1, cc), At(rr + 1, cc + 1), At(rr, cc + 1)}) Enclose(quad, q);
            if (BoxesMeet(quad, box)) FacesOf(rr, rr, cc, cc, around);
        }
    }
    // A pair of the move's own faces is met from both: counted once.
    const auto isOwn = [&](const Face& f) {
        const int r = f.quad / columns_, cc = f.quad % columns_;
        return r >= r0 - 1 && r <= r1 && cc >= c0 - 1 && cc <= c1;
    };
    std::vector<std::array<Vector3d, 2>> aroundBoxes;
    aroundBoxes.reserve(around.size());
    for (const Face& g : around) aroundBoxes.push_back(BoxOf(g));
    for (const Face& f : own) {
        const std::array<Vector3d, 2> fBox = BoxOf(f);
        for (std::size_t j = 0; j < around.size(); ++j) {
            const Face& g = around[j];
            if (!BoxesMeet(fBox, aroundBoxes[j]) || (g.quad < f.quad && isOwn(g))) continue;
            bool same = true;
            for (int k = 0; k < 3; ++k) same = same && (f.p[k] - g.p[k]).Dot(f.p[k] - g.p[k]) == 0.0;
            if (same || ShareCorner(f, g) || !Cross(f, g)) continue;
            ++faults.crossings;
            if (places)
                for (const Face* h : {&f, &g})
                    for (int id : h->ids) at.crossed.push_back(id);
        }
    }
    // Only the moved points themselves rise or fall, or stand out (a lobe
    // against the flanks the whole-grid scan last found).
    for (int rr = r0; rr <= r1; ++rr)
        for (int cc = c0; cc <= c1; ++cc) {
            const PointFaults point = CountPointFaults(At(rr, cc), faults, true);
            at.AddPoint(rr * columns_ + cc, point.rise, point.flange, point.lobe);
        }
    // The gum-line points a face the move changes can meet, wherever the
    // points stand: those within reach of the box above.
    const Vector3d lineReach(kLineReachMm, kLineReachMm, kLineReachMm);
    const std::array<Vector3d, 2> lineBox{box[0] - lineReach, box[1] + lineReach};
    for (const Vector3d& q : linePoints_) {
        if (!BoxesMeet({q, q}, lineBox)) continue;
        const double distance = DistanceToFaces(q, wide);
        if (distance <= kLineReachMm) continue;
        ++faults.linePointsOff;
        faults.lineExcess += std::min(distance, kNearestReachMm) - kLineReachMm;
        if (!places) continue;
        // The corner of the faces around nearest it.
        int nearest = -1;
        double best = kNearestReachMm * kNearestReachMm;
        for (const Face& f : wide)
            for (int k = 0; k < 3; ++k)
                if ((f.p[k] - q).Dot(f.p[k] - q) < best) {
                    best = (f.p[k] - q).Dot(f.p[k] - q);
                    nearest = f.ids[k];
                }
        at.offPoints.emplace_back(static_cast<int>(&q - linePoints_.data()), nearest);
    }
    if (places) PlacesOf(at, *places);
    return faults;
}

}  // namespace gum::repair

// The skin's points pulled onto gum-line points that lie off the gum between
// its columns: a ragged crown border notches its line with spikes narrower
// than the columns stand apart, which neither column's rims reach, nor the
// crest laid along a tip a row a point.
#include "gum/GumFitPasses.h"
#include "gum/GumFoldRule.h"
#include "gum/GumLineFit.h"
#include "gum/GumQuadCut.h"
#include "gum/GumSurfaceCommon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace gum {

using fit::GridPoint;
using fit::kPullReachMm;
using fit::kSameMm;

namespace {

// A gum-line point this close to the gum is met.
constexpr double kLineMetMm = 0.25;
// Rows of the crest that follow a pulled point along the line.
constexpr int kCrestFollows = 3;
// A grid point this close to a gum line carries it.
constexpr double kCarriesWithinMm = 0.05;
// Grid points tried for each line point, nearest first.
constexpr int kPullTries = 4;
// A pull that turns a face around the point by more than about 100 degrees
// (cosine) folds it over its neighbours.
constexpr double kMostTurnCos = -0.17;
// The crown this far above its gum line stays uncovered, looked for this
// deep behind a face.
constexpr double kCrownAboveMm = 0.5;
// Quads around a moved point looked at for faces crossing its own.
constexpr int kCrossReach = 3;
// The triangles of a quad (corners r c, r+1 c, r+1 c+1, r c+1) cut along
// either diagonal: the skin picks the diagonal later.
constexpr int kCuts[2][2][3] = {{{0, 1, 2}, {0, 2, 3}}, {{0, 1, 3}, {1, 2, 3}}};

// The gum lines' points, in the lines' order.
std::vector<const std::vector<Vector3d>*> LinesOf(const std::vector<SceneGumLine>& lines) {
    std::vector<const std::vector<Vector3d>*> out;
    for (const SceneGumLine& line : lines) out.push_back(&line.points);
    return out;
}

class LinePointPull {
public:
    LinePointPull(const fit::Grid& grid, int outSide, const std::vector<SceneGumLine>& lines)
        : grid_(grid), outSide_(outSide), lines_(lines), papillae_(LinesOf(lines)) {
        constexpr float kNone = std::numeric_limits<float>::infinity();
        bounds_.assign(static_cast<std::size_t>(grid.columns), {kNone, kNone, kNone, -kNone, -kNone, -kNone});
        for (int r = 1; r + 1 < grid.rows; ++r)
            for (int c = 0; c < grid.columns; ++c) Widen(r * grid.columns + c);
    }

    // The cut (of kCuts) the skin takes for the quad at (r0, c0): with an
    // outer side the diagonal lying deeper in the gum, the shorter where the
    // quad is flat; else the one from (r0 + 1, c0) to (r0, c0 + 1).
    int SkinCut(int r0, int c0) const {
        const Vector3d corners[4] = {GridPoint(grid_, r0, c0), GridPoint(grid_, r0 + 1, c0),
                                     GridPoint(grid_, r0 + 1, c0 + 1), GridPoint(grid_, r0, c0 + 1)};
        return SkinCut(corners);
    }
    // The same for a quad's corners, in kCuts' order.
    int SkinCut(const Vector3d* corners) const {
        const Vector3d &a = corners[0], &b = corners[1], &d = corners[2], &g = corners[3];
        const std::array<double, 3> p[4] = {{a.x, a.y, a.z}, {b.x, b.y, b.z}, {d.x, d.y, d.z}, {g.x, g.y, g.z}};
        return SkinCutAlongAD(p[0], p[1], p[2], p[3], outSide_) ? 0 : 1;
    }

    // The grid point nearest q among those of the columns given (rows past
    // the base rows), -1 where none lies within kPullReachMm.
    int Nearest(const Vector3d& q, const std::vector<int>& columns) const {
        int nearest = -1;
        double best = kPullReachMm * kPullReachMm;
        for (int c : columns) {
            // A column whose bounds lie no nearer than the best so far holds
            // no nearer point.
            if (SquaredToColumn(q, c) >= best) continue;
            for (int r = 1; r + 1 < grid_.rows; ++r) {
                const Vector3d d = GridPoint(grid_, r, c) - q;
                if (d.Dot(d) < best) {
                    best = d.Dot(d);
                    nearest = r * grid_.columns + c;
                }
            }
        }
        return nearest;
    }
    // The squared distance from q to column c's bounds: never more than to
    // any of its points, reckoned alike.
    double SquaredToColumn(const Vector3d& q, int c) const {
        const std::array<float, 6>& b = bounds_[static_cast<std::size_t>(c)];
        double gap[3];
        for (int a = 0; a < 3; ++a) {
            const double below = b[a] - q[a], above = q[a] - b[3 + a];
            gap[a] = below > 0.0 ? below : above > 0.0 ? above : 0.0;
        }
        return gap[0] * gap[0] + gap[1] * gap[1] + gap[2] * gap[2];
    }

    // From grid point `from` on to its neighbours while they lie nearer q.
    int Climb(const Vector3d& q, int from) const {
        int at = from;
        double best = (At(at) - q).Dot(At(at) - q);
        for (bool moved = true; moved;) {
            moved = false;
            const int r0 = at / grid_.columns, c0 = at % grid_.columns;
            for (int r = std::max(1, r0 - 1); r <= std::min(grid_.rows - 2, r0 + 1); ++r)
                for (int c = std::max(2, c0 - 1); c <= std::min(grid_.columns - 3, c0 + 1); ++c) {
                    const Vector3d d = GridPoint(grid_, r, c) - q;
                    if (d.Dot(d) < best) {
                        best = d.Dot(d);
                        at = r * grid_.columns + c;
                        moved = true;
                    }
                }
        }
        return at;
    }

    // The distance from q to the quads around grid point `nearest`, each
    // taken by whichever diagonal lies farther from q; 1e300 without one.
    double DistanceAt(const Vector3d& q, int nearest) const {
        if (nearest < 0) return 1e300;
        const double best = (At(nearest) - q).Dot(At(nearest) - q);
        if (best > kPullReachMm * kPullReachMm) return 1e300;
        if (best <= kLineMetMm * kLineMetMm) return std::sqrt(best);
        const int r0 = nearest / grid_.columns, c0 = nearest % grid_.columns;
        // The quads around that point first; those a row and a column
        // farther only where the nearer miss.
        const double near = QuadsDistance(q, r0, c0, 1, best);
        return std::sqrt(near <= kLineMetMm * kLineMetMm ? near : QuadsDistance(q, r0, c0, 2, near));
    }
    double DistanceAt(const Vector3d& q, const std::vector<int>& columns) const {
        return DistanceAt(q, Nearest(q, columns));
    }

    // The least squared distance from q, at most `least`, to the quads
    // within `ring` rows and columns of grid point (r0, c0).
    double QuadsDistance(const Vector3d& q, int r0, int c0, int ring, double least) const {
        for (int r = std::max(0, r0 - ring); r <= std::min(grid_.rows - 2, r0 + ring - 1); ++r)
            for (int c = std::max(0, c0 - ring); c <= std::min(grid_.columns - 2, c0 + ring - 1); ++c) {
                const Vector3d q4[4] = {GridPoint(grid_, r, c), GridPoint(grid_, r + 1, c),
                                        GridPoint(grid_, r + 1, c + 1), GridPoint(grid_, r, c + 1)};
                double worst = 0.0;
                for (const auto& cut : kCuts) {
                    double d = 1e300;
                    for (const auto& t : cut)
                        d = std::min(d, fit::SquaredDistanceToTriangle(q, q4[t[0]], q4[t[1]], q4[t[2]]));
                    worst = std::max(worst, d);
                }
                least = std::min(least, worst);
            }
        return least;
    }

    // Whether moving grid point (r, c) to `to` turns a face around it too far.
    bool TurnsOver(int r, int c, const Vector3d& to) const {
        for (int r0 = r - 1; r0 <= r; ++r0)
            for (int c0 = c - 1; c0 <= c; ++c0) {
                if (r0 < 0 || c0 < 0 || r0 + 1 >= grid_.rows || c0 + 1 >= grid_.columns) continue;
                const int rs[4] = {r0, r0 + 1, r0 + 1, r0}, cs[4] = {c0, c0, c0 + 1, c0 + 1};
                Vector3d before[4], after[4];
                for (int k = 0; k < 4; ++k) {
                    before[k] = GridPoint(grid_, rs[k], cs[k]);
                    after[k] = rs[k] == r && cs[k] == c ? to : before[k];
                }
                // The triangles the skin cuts the moved quad into.
                for (const auto& t : kCuts[SkinCut(after)]) {
                    const Vector3d n0 = Vector3d::Cross(before[t[1]] - before[t[0]], before[t[2]] - before[t[0]]);
                    const Vector3d n1 = Vector3d::Cross(after[t[1]] - after[t[0]], after[t[2]] - after[t[0]]);
                    if (n0.Dot(n1) < kMostTurnCos * n0.Length() * n1.Length()) return true;
                }
            }
        return false;
    }

    // Calls f(rows, columns, moved) with the corners of each triangle the
    // skin cuts the quads at rows qr0..qr1 and columns qc0..qc1 (within the
    // grid) into; moved when a corner is one of rows m0..m1 of column c.
    template <class F>
    void ForEachFace(int qr0, int qr1, int qc0, int qc1, int c, int m0, int m1, F&& f) const {
        for (int qr = std::max(0, qr0); qr <= std::min(grid_.rows - 2, qr1); ++qr)
            for (int qc = std::max(0, qc0); qc <= std::min(grid_.columns - 2, qc1); ++qc) {
                const int rs[4] = {qr, qr + 1, qr + 1, qr}, cs[4] = {qc, qc, qc + 1, qc + 1};
                for (const auto& t : kCuts[SkinCut(qr, qc)]) {
                    const int r3[3] = {rs[t[0]], rs[t[1]], rs[t[2]]}, c3[3] = {cs[t[0]], cs[t[1]], cs[t[2]]};
                    bool moved = false;
                    for (int k = 0; k < 3; ++k) moved = moved || (c3[k] == c && r3[k] >= m0 && r3[k] <= m1);
                    f(r3, c3, moved);
                }
            }
    }

    // Neighbouring faces that fold (FacesFold) away from a papilla, one of them touching grid point (r, c) or the rows `follows`
    // beyond it in its column (towards `way`), each quad cut as the skin
    // cuts it, points standing on one place as one point: the gum is
    // measured so.
    int FoldsAround(int r, int c, int way, int follows) const {
        const int m0 = std::min(r, r + way * follows), m1 = std::max(r, r + way * follows);
        auto canonical = [&](int rr, int cc) {
            while (rr > 0) {
                const Vector3d d = GridPoint(grid_, rr - 1, cc) - GridPoint(grid_, rr, cc);
                if (d.Dot(d) >= kSameMm * kSameMm) break;
                --rr;
            }
            return rr * grid_.columns + cc;
        };
        struct Face {
            int ids[3];
            Vector3d normal;
            bool moved;
        };
        std::vector<Face> faces;
        ForEachFace(m0 - 2, m1 + 1, c - 2, c + 1, c, m0, m1, [&](const int* rs, const int* cs, bool moved) {
            Face f;
            f.moved = moved;
            for (int k = 0; k < 3; ++k) f.ids[k] = canonical(rs[k], cs[k]);
            if (f.ids[0] == f.ids[1] || f.ids[1] == f.ids[2] || f.ids[0] == f.ids[2]) return;
            const Vector3d a = At(f.ids[0]);
            f.normal = Vector3d::Cross(At(f.ids[1]) - a, At(f.ids[2]) - a);
            if (f.normal.Dot(f.normal) < 1e-16) return;
            faces.push_back(f);
        });
        int folds = 0;
        for (std::size_t i = 0; i < faces.size(); ++i)
            for (std::size_t j = i + 1; j < faces.size(); ++j) {
                if (!faces[i].moved && !faces[j].moved) continue;
                int shared = 0;
                for (int a : faces[i].ids)
                    for (int b : faces[j].ids) shared += a == b;
                const Vector3d &m = faces[i].normal, &n = faces[j].normal;
                if (shared != 2 || !FacesFold(m, n)) continue;
                Vector3d edge(0, 0, 0);
                for (int a : faces[i].ids)
                    for (int b : faces[j].ids)
                        if (a == b) edge = edge + At(a) * 0.5;
                if (!papillae_.Near(edge)) ++folds;
            }
        return folds;
    }

    // Pairs of faces sharing no corner that cross, one of them touching
    // grid point (r, c) or the rows `follows` beyond it in its column
    // (towards `way`), each quad cut as the skin cuts it.
    int CrossingsAround(int r, int c, int way, int follows) const {
        const int r0 = std::min(r, r + way * follows), r1 = std::max(r, r + way * follows);
        std::vector<fit::SkinFace> faces;
        ForEachFace(r0 - kCrossReach, r1 + kCrossReach - 1, c - kCrossReach, c + kCrossReach - 1, c, r0, r1,
                    [&](const int* rs, const int* cs, bool moved) {
                        fit::AddSkinFace(faces, GridPoint(grid_, rs[0], cs[0]), GridPoint(grid_, rs[1], cs[1]),
                                         GridPoint(grid_, rs[2], cs[2]), moved);
                    });
        return fit::CrossingFacePairs(faces, kSameMm);
    }

    // Faces touching grid point (r, c) or the rows `follows` beyond it in
    // its column (towards `way`), each quad cut as the skin cuts it, that
    // hide a crown above its gum line: the gum would cover it there.
    int HidingAround(int r, int c, int way, int follows, const std::vector<fit::CrownAxis>& crowns) const {
        const int m0 = std::min(r, r + way * follows), m1 = std::max(r, r + way * follows);
        int hiding = 0;
        ForEachFace(m0 - 1, m1, c - 1, c, c, m0, m1, [&](const int* rs, const int* cs, bool moved) {
            if (!moved) return;
            const Vector3d p[3] = {GridPoint(grid_, rs[0], cs[0]), GridPoint(grid_, rs[1], cs[1]),
                                   GridPoint(grid_, rs[2], cs[2])};
            const Vector3d middle = (p[0] + p[1] + p[2]) * (1.0 / 3.0);
            for (const fit::CrownAxis& crown : crowns) {
                if (!fit::WithinReach(crown, middle)) continue;
                const SceneGumLine& line = *crown.line;
                const Vector3d mesh[3] = {fit::Apply(line.toMesh, p[0]), fit::Apply(line.toMesh, p[1]),
                                          fit::Apply(line.toMesh, p[2])};
                double depth = 0.0, w[3];
                Vector3d hidden;
                if (line.underside->DeepestHidden(mesh, kCrownAboveMm, kCrownAboveMm, &depth, &hidden, w)) ++hiding;
            }
        });
        return hiding;
    }

    // Whether grid point (r, c) lies on a neighbour along its column: the
    // rows next to a column's rims carry the line where the rims do, and
    // spend no length of the column there. The row of that neighbour (the
    // rim), -1 where none.
    int Spare(int r, int c) const {
        const Vector3d p = GridPoint(grid_, r, c);
        for (const int n : {r - 1, r + 1}) {
            if (n < 0 || n >= grid_.rows) continue;
            // The one of the two nearer the column's middle is spare.
            const Vector3d d = GridPoint(grid_, n, c) - p;
            if (d.Dot(d) < kSameMm * kSameMm && std::abs(2 * r - grid_.rows + 1) < std::abs(2 * n - grid_.rows + 1)) return n;
        }
        return -1;
    }

    // How far q stands beyond row r's edges on either side of column c,
    // along `up`.
    double Beyond(int r, int c, const Vector3d& q, const Vector3d& up) const {
        const Vector3d a = GridPoint(grid_, r, c);
        double best = 1e300, height = (q - a).Dot(up);
        for (const int n : {c - 1, c + 1}) {
            if (n < 0 || n >= grid_.columns) continue;
            const Vector3d at = fit::NearestOnSegment(q, a, GridPoint(grid_, r, n));
            if ((q - at).Dot(q - at) < best) {
                best = (q - at).Dot(q - at);
                height = (q - at).Dot(up);
            }
        }
        return height;
    }

    Vector3d At(int id) const { return GridPoint(grid_, id / grid_.columns, id % grid_.columns); }
    void Set(int id, const Vector3d& p) {
        float* g = grid_.points + 3 * static_cast<long>(id);
        g[0] = static_cast<float>(p.x);
        g[1] = static_cast<float>(p.y);
        g[2] = static_cast<float>(p.z);
        const int r = id / grid_.columns;
        if (r >= 1 && r + 1 < grid_.rows) Widen(id);
    }

private:
    // Column bounds over the rows Nearest looks at, widened by every move
    // and never narrowed: still bounds after a move is undone.
    void Widen(int id) {
        const float* g = grid_.points + 3 * static_cast<long>(id);
        std::array<float, 6>& b = bounds_[static_cast<std::size_t>(id % grid_.columns)];
        for (int a = 0; a < 3; ++a) {
            b[a] = std::min(b[a], g[a]);
            b[3 + a] = std::max(b[3 + a], g[a]);
        }
    }

    fit::Grid grid_;
    int outSide_;
    const std::vector<SceneGumLine>& lines_;
    std::vector<std::array<float, 6>> bounds_;
    mutable Papillae papillae_;
};

// The squared distance from p to the closed line.
double SquaredToLine(const std::vector<Vector3d>& line, const Vector3d& p) {
    double best = 1e300;
    for (std::size_t k = 0; k < line.size(); ++k) {
        const Vector3d at = fit::NearestOnSegment(p, line[k], line[(k + 1) % line.size()]);
        best = std::min(best, (p - at).Dot(p - at));
    }
    return best;
}

// Whether grid point `moved` at `to` leaves off the gum (beyond kLineMetMm) a
// line point among `around` (index, nearest grid point) that it met before.
bool TakesOffMetPoints(LinePointPull& pull, const std::vector<Vector3d>& line,
                       const std::vector<std::pair<int, int>>& around, const std::vector<int>& near, int moved,
                       const Vector3d& to) {
    std::vector<char> met(around.size(), 0);
    for (std::size_t i = 0; i < around.size(); ++i)
        met[i] = pull.DistanceAt(line[static_cast<std::size_t>(around[i].first)], around[i].second) <= kLineMetMm;
    const Vector3d from = pull.At(moved);
    pull.Set(moved, to);
    bool off = false;
    for (std::size_t i = 0; i < around.size() && !off; ++i) {
        if (!met[i]) continue;
        const Vector3d& p = line[static_cast<std::size_t>(around[i].first)];
        int at = around[i].second < 0 ? pull.Nearest(p, near) : pull.Climb(p, around[i].second);
        const Vector3d d = pull.At(moved) - p;
        if (at < 0 || d.Dot(d) < (pull.At(at) - p).Dot(pull.At(at) - p)) at = pull.Climb(p, moved);
        off = pull.DistanceAt(p, at) > kLineMetMm;
    }
    pull.Set(moved, from);
    return off;
}

// One gum line pulled at: the grid, the columns near the line, the rims, the
// crown's top and the grid points already pulled onto a line point (each
// meets the point it was pulled onto, and a spike beside it pulling it away
// would leave that one as far off as this one was).
struct StrayLinePull {
    LinePointPull& pull;
    const SceneGumLine& line;
    const std::vector<int>& near;
    const fit::RimRows& rims;
    Vector3d up;
    const std::vector<fit::CrownAxis>& crowns;
    std::vector<char>& taken;
    int rows, columns;
};

// Which grid point a try at grid point `id` for line point q moves, in pass
// `pass`: false where the pass passes it by.
struct PullTry {
    int r = 0, moved = 0, inward = 0, follows = 0;
};
bool ChoosePull(const StrayLinePull& s, int pass, int id, const Vector3d& q, PullTry& t) {
    const Vector3d from = s.pull.At(id);
    const int next = id / s.columns, c = id % s.columns;
    const bool carries = SquaredToLine(s.line.points, from) <= kCarriesWithinMm * kCarriesWithinMm;
    const int spared = s.pull.Spare(next, c);
    // A rim with no row on it moves itself, onto a spike beside its edges
    // only.
    const bool alone = spared < 0 && (next == s.rims.front || next == s.rims.back);
    // A column between two teeth carries the line on its crest's ends, the
    // rows next to its rims, which stand off the line (mixed from the teeth's
    // on either side): there the crest's end is pulled, onto a spike rising
    // from its own row's edges.
    const bool crestEnd = spared < 0 && !alone && carries && (next == s.rims.front + 1 || next == s.rims.back - 1);
    const int rim = crestEnd ? (next == s.rims.front + 1 ? s.rims.front : s.rims.back) : alone ? next : spared;
    // First the rows next to the rims, onto a spike rising towards the crown
    // from the rims' edges: a point below them lies over the flank hanging
    // from them. A spike beside their edges rather than above them takes the
    // rim itself: the row next to it would leave a sliver standing on edge,
    // while the rim going out to the spike leaves that row where the rim was,
    // carrying the line there. Then, at the tips, where the crest carries the
    // line and no row stands spare, any point carrying none.
    const double height = pass == 0 && rim >= 0 ? s.pull.Beyond(crestEnd ? next : rim, c, q, s.up) : 0.0;
    if (pass == 0 ? rim < 0 || !carries || height <= -fit::kLineStrayMm || (alone && height > fit::kLineStrayMm) ||
                        (crestEnd && height <= fit::kLineStrayMm)
                  : spared >= 0 || (carries && (pass == 1 || !crestEnd)))
        return false;
    const bool beside = pass == 0 && !crestEnd && height <= fit::kLineStrayMm;
    t.r = beside ? rim : next;
    t.moved = t.r * s.columns + c;
    // The rows beyond the one moved follow it part of the way: the crest's
    // inward, the flank's outward beneath a rim.
    t.inward = alone ? (rim == s.rims.back ? 1 : -1) : (rim < next) != beside ? 1 : -1;
    t.follows = pass == 0 ? kCrestFollows : 0;
    return true;
}

// The line's points within reach of the move from `from` onto q, each with
// its nearest grid point, and how far beyond kLineMetMm they lie together.
double LinePointsAround(const StrayLinePull& s, const Vector3d& from, const Vector3d& q,
                        std::vector<std::pair<int, int>>& around) {
    double beyond = 0.0;
    for (int j = 0; j < static_cast<int>(s.line.points.size()); ++j) {
        const Vector3d& p = s.line.points[static_cast<std::size_t>(j)];
        if ((p - from).Length() > 2.0 * kPullReachMm && (p - q).Length() > 2.0 * kPullReachMm) continue;
        around.push_back({j, s.pull.Nearest(p, s.near)});
        beyond += std::max(0.0, s.pull.DistanceAt(p, around.back().second) - kLineMetMm);
    }
    return beyond;
}

// The same after the move: each point's nearest grid point is climbed to
// from where it was before, or from the moved point where that lies nearer
// (a point climbing from its old place can stop short of it on the way).
double BeyondAfterMove(const StrayLinePull& s, const std::vector<std::pair<int, int>>& around, int moved) {
    double after = 0.0;
    for (const auto& [j, seed] : around) {
        const Vector3d& p = s.line.points[static_cast<std::size_t>(j)];
        int at = seed < 0 ? s.pull.Nearest(p, s.near) : s.pull.Climb(p, seed);
        const Vector3d d = s.pull.At(moved) - p;
        if (at < 0 || d.Dot(d) < (s.pull.At(at) - p).Dot(s.pull.At(at) - p)) at = s.pull.Climb(p, moved);
        after += std::max(0.0, s.pull.DistanceAt(p, at) - kLineMetMm);
    }
    return after;
}

// Moves grid point t.moved onto q (or as far as meets it), the rows beyond
// following, and keeps the move only where the line's points around come
// nearer the gum, what lies beyond kLineMetMm taken together, and no face
// folds, crosses or hides a crown that did not: whether it kept it.
bool TryPull(StrayLinePull& s, int pass, int id, const Vector3d& q, const PullTry& t) {
    LinePointPull& pull = s.pull;
    const Vector3d from = pull.At(id);
    const int c = id % s.columns;
    // Last, a point the whole way folds or leaves the line around: only as
    // far as meets q. A crest's end carries the line, yet may go this short
    // way too, where the whole way folds its gap column.
    const Vector3d meeting = q + (from - q) * (kLineMetMm / std::max(kLineMetMm, (from - q).Length()));
    Vector3d to = pass < 2 ? q : meeting;
    if (pull.TurnsOver(t.r, c, to)) return false;
    const int folds = pull.FoldsAround(t.r, c, t.inward, t.follows);
    std::vector<std::pair<int, int>> around;
    const double before = LinePointsAround(s, from, q, around);
    // A ragged border's step, one point straight above the other: the whole
    // way onto the one takes the gum off the other, which it met; only as
    // far as meets q, the gum passes between the two and meets both.
    if (pass < 2 && TakesOffMetPoints(pull, s.line.points, around, s.near, t.moved, q)) to = meeting;
    // The next rows follow part of the way, so that their faces do not fold
    // over the new ones.
    const Vector3d slide = to - from;
    struct Followed {
        int id;
        Vector3d was, now;
    };
    std::vector<Followed> followed;
    for (int k = 1; k <= t.follows; ++k) {
        const int rr = t.r + t.inward * k;
        if (rr <= 0 || rr + 1 >= s.rows) break;
        const int fid = rr * s.columns + c;
        if (SquaredToLine(s.line.points, pull.At(fid)) < kCarriesWithinMm * kCarriesWithinMm) break;
        const Vector3d was = pull.At(fid);
        followed.push_back({fid, was, was + slide * (1.0 - static_cast<double>(k) / (kCrestFollows + 1))});
        pull.Set(fid, followed.back().now);
    }
    pull.Set(t.moved, to);
    const double after = BeyondAfterMove(s, around, t.moved);
    auto undo = [&] {
        pull.Set(t.moved, from);
        for (const Followed& f : followed) pull.Set(f.id, f.was);
    };
    if (!(after < before - 1e-3 && pull.FoldsAround(t.r, c, t.inward, t.follows) <= folds)) {
        undo();
        return false;
    }
    // Nor may it make faces cross, or hide a crown, that did not.
    const int crossings = pull.CrossingsAround(t.r, c, t.inward, t.follows);
    const int hiding = pull.HidingAround(t.r, c, t.inward, t.follows, s.crowns);
    undo();
    if (crossings > pull.CrossingsAround(t.r, c, t.inward, t.follows) ||
        hiding > pull.HidingAround(t.r, c, t.inward, t.follows, s.crowns))
        return false;
    for (const Followed& f : followed) pull.Set(f.id, f.now);
    pull.Set(t.moved, to);
    s.taken[static_cast<std::size_t>(t.moved)] = 1;
    return true;
}

// Pulls a grid point onto line point q, off the gum: the nearest first, none
// that carries the line already, in three passes of at most kPullTries each.
void PullOnto(StrayLinePull& s, const Vector3d& q) {
    std::vector<std::pair<double, int>> tries;
    for (int c : s.near)
        for (int r = 1; r + 1 < s.rows; ++r) {
            const Vector3d d = s.pull.At(r * s.columns + c) - q;
            if (d.Dot(d) < kPullReachMm * kPullReachMm) tries.push_back({d.Dot(d), r * s.columns + c});
        }
    std::sort(tries.begin(), tries.end());
    for (int pass = 0; pass < 3; ++pass) {
        int tried = 0;
        for (const auto& [squared, id] : tries) {
            if (tried == kPullTries) break;
            if (s.taken[static_cast<std::size_t>(id)]) continue;
            PullTry t;
            if (!ChoosePull(s, pass, id, q, t)) continue;
            ++tried;
            if (TryPull(s, pass, id, q, t)) return;
        }
    }
}

// The line's points off the gum, farthest first. Each point's nearest grid
// point is climbed to from the last's, and looked for among all only where
// that leaves it off.
std::vector<std::pair<double, int>> LinePointsOff(const StrayLinePull& s) {
    std::vector<std::pair<double, int>> off;
    int seed = -1;
    for (int k = 0; k < static_cast<int>(s.line.points.size()); ++k) {
        const Vector3d& q = s.line.points[static_cast<std::size_t>(k)];
        double d = seed < 0 ? 1e300 : s.pull.DistanceAt(q, seed = s.pull.Climb(q, seed));
        if (d > kLineMetMm) {
            const int nearest = s.pull.Nearest(q, s.near);
            if (nearest >= 0) seed = nearest;
            d = s.pull.DistanceAt(q, nearest);
        }
        if (d > kLineMetMm && d < 1e300) off.push_back({-d, k});
    }
    std::sort(off.begin(), off.end());
    return off;
}

}  // namespace

void PullGridOntoStrayLinePoints(float* points, int rows, int columns, const std::vector<SceneGumLine>& lines,
                                 int outSide) {
    if (!points || rows < 4 || columns < 6) return;
    const fit::Grid grid{points, rows, columns};
    LinePointPull pull(grid, outSide, lines);
    // Each column's extent, to find those near a line.
    std::vector<Vector3d> least(columns, Vector3d(1e300, 1e300, 1e300)), most(columns, Vector3d(-1e300, -1e300, -1e300));
    for (int r = 1; r + 1 < rows; ++r)
        for (int c = 2; c + 2 < columns; ++c) {
            const Vector3d g = GridPoint(grid, r, c);
            for (int a = 0; a < 3; ++a) {
                least[c][a] = std::min(least[c][a], g[a]);
                most[c][a] = std::max(most[c][a], g[a]);
            }
        }
    const std::vector<fit::CrownAxis> crowns = fit::CrownAxes(lines);
    const fit::RimRows rims = fit::RimRowsFor(rows);
    std::vector<int> near;
    std::vector<char> taken(static_cast<std::size_t>(rows) * columns, 0);
    for (const SceneGumLine& line : lines) {
        if (line.points.size() < 3) continue;
        // The grid's columns around the line, the end caps' left out.
        Vector3d lo = line.points.front(), hi = lo;
        for (const Vector3d& p : line.points)
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], p[a] - kPullReachMm);
                hi[a] = std::max(hi[a], p[a] + kPullReachMm);
            }
        near.clear();
        for (int c = 2; c + 2 < columns; ++c)
            if (least[c].x <= hi.x && most[c].x >= lo.x && least[c].y <= hi.y && most[c].y >= lo.y &&
                least[c].z <= hi.z && most[c].z >= lo.z)
                near.push_back(c);
        if (near.empty()) continue;
        // Towards the crown's top: its biting axis, or its frame's.
        const Vector3d up = UnitVector(line.underside ? fit::CrownAxisOf(line).axis
                                                      : Vector3d::Cross(line.along, line.across));
        StrayLinePull s{pull, line, near, rims, up, crowns, taken, rows, columns};
        for (const auto& [negative, k] : LinePointsOff(s)) {
            const Vector3d& q = line.points[static_cast<std::size_t>(k)];
            if (pull.DistanceAt(q, near) <= kLineMetMm) continue;
            PullOnto(s, q);
        }
    }
}

}  // namespace gum

#include "gum/GumLineFit.h"

#include "gum/GumFitPasses.h"
#include "gum/GumFoldRule.h"
#include "gum/GumQuadCut.h"
#include "gum/GumSurfaceCommon.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace gum {

using fit::Apply;
using fit::CrownAxes;
using fit::CrownAxis;
using fit::GridPoint;
using fit::kUndersideClearanceMm;
using fit::WithinReach;

namespace {

// An edge along the grid's rows climbing farther than this along a crown's
// axis steps from one gum line onto a much higher one beside it.
constexpr double kGridStepMm = 1.5;
// The crown above its gum line by this much stays clear of the gum's steps,
// by kStepClearanceMm; only what a step hides to this depth is its own.
constexpr double kStepAboveMm = 0.5;
// Rows outside each rim whose quads are kept off the crowns' bands as well.
constexpr int kRowsOutsideRims = 1;
// A face hiding a crown this much deeper than before hides more of it.
constexpr double kHiddenDeeperMm = 0.01;
// The gum-line points within kLineNearMm of a point moved off a crown's band,
// that the faces around it came within kLineServedMm of, stay within
// kLineKeptMm of them, or as near as they were.
constexpr double kLineKeptMm = 0.25;
constexpr double kLineServedMm = 0.3;
constexpr double kLineNearMm = 2.0;
constexpr double kStepClearanceMm = 0.05;
constexpr double kStepDepthMm = 0.5;
// Rounds of moving the steps off the crowns, at most. The first may turn a
// triangle by up to 60 degrees; the later ones only finish what it left,
// each triangle turning by less than 14 degrees (cosines), so that repeated
// rounds do not bend neighbouring triangles back onto one another.
constexpr int kStepRounds = 3;
// Rounds of moving every face off the crowns, at most: each turns a triangle
// by a little only, and a face skewed across the corner of a crown beside a
// tip carried off its column's plane, or sloping up over a crown's wall from
// a low tip gathered on a column's rows (which move along their line only),
// needs several more to clear it.
constexpr int kFaceRounds = 8;
constexpr double kFirstTurnCos = 0.5, kLaterTurnCos = 0.97;
// A step's corner this close to a gum line carries it (a tip laid along a
// column's crest beside the step, onto the column's plane), and moves off it
// no farther than kLineHoldMm or than it already lies.
constexpr double kLineCarriedMm = 0.3;
constexpr double kLineHoldMm = 0.2;
// Grid points this close are one point.
constexpr double kSamePointMm = 0.01;
// Rows either side of a moved point looked at for faces crossing its own,
// and how a move that makes them cross is shortened, at most how often.
constexpr int kCrossRows = 3;
constexpr double kCrossShortenShare = 0.8;
constexpr int kCrossTries = 6;
// The triangles of a quad (corners r c, r+1 c, r+1 c+1, r c+1) cut along
// either diagonal: the skin picks the diagonal later.
constexpr int kQuadCuts[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 1, 3}, {1, 2, 3}};

// Which diagonal the skin cuts a quad along (corners in kQuadCuts' order):
// 0 for the first two triangles of kQuadCuts, 1 for the last two. With an
// outward side (GingivaArchSurface::SetDeepDiagonals) the diagonal lying
// deeper in the gum, else the second, unless that one folds the quad.
int SkinCutOf(const Vector3d (&q)[4], int outSide) {
    const std::array<double, 3> p[4] = {{q[0].x, q[0].y, q[0].z}, {q[1].x, q[1].y, q[1].z}, {q[2].x, q[2].y, q[2].z},
                                        {q[3].x, q[3].y, q[3].z}};
    return SkinCutAlongAD(p[0], p[1], p[2], p[3], outSide) ? 0 : 1;
}

}  // namespace

namespace {

// The move `by` of a corner at `from`, kept along the gum line the corner
// carries: the gum meets a low line's tip right beside the step up onto the
// higher crown, and a corner moved straight off the tip takes the gum off
// the line there. Along the line it moves freely, off it hardly at all.
Vector3d AlongCarriedLine(const Vector3d& from, const Vector3d& by, const std::vector<CrownAxis>& crowns) {
    double best = kLineCarriedMm * kLineCarriedMm;
    Vector3d foot, tangent;
    bool found = false;
    for (const CrownAxis& crown : crowns) {
        if (!WithinReach(crown, from)) continue;
        const std::vector<Vector3d>& q = crown.line->points;
        for (std::size_t k = 0; k < q.size(); ++k) {
            const Vector3d &a = q[k], &b = q[(k + 1) % q.size()], e = b - a;
            const double ee = e.Dot(e);
            if (ee <= 0.0) continue;
            const Vector3d at = a + e * std::clamp((from - a).Dot(e) / ee, 0.0, 1.0);
            const double d2 = (from - at).Dot(from - at);
            if (d2 < best) {
                best = d2;
                foot = at;
                tangent = e * (1.0 / std::sqrt(ee));
                found = true;
            }
        }
    }
    if (!found) return by;
    const Vector3d off = from + by - foot, along = tangent * off.Dot(tangent), across = off - along;
    const double length = across.Length(), hold = std::max(kLineHoldMm, std::sqrt(best));
    if (length <= hold) return by;
    return foot + along + across * (hold / length) - from;
}

// One round of KeepGridStepsOffCrowns, held as the grid and what it asks of
// it: with stepsOnly, only the quads climbing a step; else every quad. Crown
// points at least `above` over their gum line are kept clear. With
// hideNoMore, a move that folds faces (the skin's cuts: outSide; a papilla's
// edge aside), hides a crown more or takes the gum off a gum line is
// shortened or left out.
class StepsOffCrowns {
public:
    struct Settings {
        double most, leastTurnCos;
        bool stepsOnly;
        double above;
        bool hideNoMore;
        int outSide;
    };
    StepsOffCrowns(float* grid, int rows, int columns, const std::vector<CrownAxis>& crowns, const Settings& settings,
                   Papillae& papillae)
        : grid_(grid), rows_(rows), columns_(columns), crowns_(crowns), s_(settings), papillae_(papillae) {}

    // near, when given, marks the grid points a round before moved: a quad
    // none of whose corners lies beside one asks what it asked then, and is
    // passed by. moved gets the points this round moves. Whether it moved any.
    bool Round(const std::vector<char>* near, std::vector<char>& moved);

private:
    // Per grid point the largest move asked of it.
    struct Move {
        int r, c;
        Vector3d by;
    };
    // A gum-line point near a moved point that the faces serve as they
    // stand, with its distance from them.
    struct ServedPoint {
        Vector3d p;
        double before;
    };
    // A face as the skin cuts its quad, its corners named by the first of
    // the rows of their column lying on one place with them.
    struct Face {
        int ids[3];
        Vector3d corners[3], normal;
        bool moved;
    };
    // Rows first..last of column c, standing at `to` when `after`.
    struct Rows {
        int first, last, c;
        bool after;
        Vector3d to;
    };
    using Triangles = std::vector<std::array<Vector3d, 3>>;

    Vector3d Point(int r, int c) const { return GridPoint(grid_, columns_, r, c); }
    Vector3d At(const Rows& m, int r, int c) const {
        return m.after && c == m.c && r >= m.first && r <= m.last ? m.to : Point(r, c);
    }
    void Ask(int r, int c, const Vector3d& by);
    void FindClimbs();
    Vector3d MiddleOf(int r, int c) const {
        return (Point(r, c) + Point(r + 1, c) + Point(r + 1, c + 1) + Point(r, c + 1)) * 0.25;
    }
    const std::vector<std::size_t>& CrownsNear(int r, int c);
    void AskOfQuad(int r, int c);
    bool TurnsOver(int r, int c, const Vector3d& to) const;
    int Crossings(const Rows& m) const;
    std::vector<double> DeepestHidden(const Rows& m) const;
    bool HidesMore(const Rows& m, const std::vector<double>& was) const;
    std::vector<Face> FoldFaces(const Rows& m) const;
    int CountFolds(const std::vector<Face>& faces);
    bool FoldsMore(const Rows& m, int* before);
    Triangles LineFaces(const Rows& m) const;
    std::vector<ServedPoint> ServedPoints(const Rows& m) const;
    bool LeavesLine(const Rows& m, const std::vector<ServedPoint>& served) const;
    void SameRows(int r, int c, int& first, int& last) const;
    // The move tried at shorter lengths while `worse` says it makes things
    // worse: whether a length was found.
    template <class Worse>
    static bool Shorten(Vector3d& by, const Worse& worse);
    bool Take(const Move& m, std::vector<char>& moved, std::vector<char>& done);

    float* grid_;
    const int rows_, columns_;
    const std::vector<CrownAxis>& crowns_;
    const Settings s_;
    Papillae& papillae_;
    std::vector<Move> moves_;
    std::vector<char> climbs_;
    std::vector<std::vector<std::size_t>> blockCrowns_;
    std::vector<char> blockFound_;
    int blockColumns_ = 0;
};

// The grid stands still until every quad has asked: the quads are taken in
// square blocks, and a crown whose reach no quad's middle in a block can come
// within is passed over for all of them, found on the block's first asking.
// The ball round the block's middles keeps a hair's slack for rounding; a
// crown whose axis is not of unit length is always asked.
constexpr int kBlock = 4;
constexpr double kBlockSlackMm = 1e-3;

void StepsOffCrowns::Ask(int r, int c, const Vector3d& by) {
    for (Move& m : moves_)
        if (m.r == r && m.c == c) {
            if (by.Dot(by) > m.by.Dot(m.by)) m.by = by;
            return;
        }
    moves_.push_back({r, c, by});
}

// Which edges along the rows are long enough to climb a step: few are.
void StepsOffCrowns::FindClimbs() {
    climbs_.assign(static_cast<std::size_t>(rows_) * columns_, 0);
    for (int r = 1; r + 1 < rows_; ++r)
        for (int c = 2; c + 3 < columns_; ++c) {
            const float* a = grid_ + 3 * (static_cast<long>(r) * columns_ + c);
            const float dx = a[3] - a[0], dy = a[4] - a[1], dz = a[5] - a[2];
            climbs_[static_cast<std::size_t>(r) * columns_ + c] = dx * dx + dy * dy + dz * dz >= kGridStepMm * kGridStepMm;
        }
}

const std::vector<std::size_t>& StepsOffCrowns::CrownsNear(int r, int c) {
    const std::size_t b = static_cast<std::size_t>(r / kBlock) * blockColumns_ + c / kBlock;
    if (blockFound_[b]) return blockCrowns_[b];
    blockFound_[b] = 1;
    const int r0 = r / kBlock * kBlock, c0 = c / kBlock * kBlock;
    Vector3d lo = MiddleOf(r, c), hi = lo;
    for (int br = r0; br < std::min(r0 + kBlock, rows_ - 1); ++br)
        for (int bc = c0; bc < std::min(c0 + kBlock, columns_ - 1); ++bc) {
            const Vector3d m = MiddleOf(br, bc);
            lo = Vector3d(std::min(lo.x, m.x), std::min(lo.y, m.y), std::min(lo.z, m.z));
            hi = Vector3d(std::max(hi.x, m.x), std::max(hi.y, m.y), std::max(hi.z, m.z));
        }
    const Vector3d centre = (lo + hi) * 0.5;
    const double radius = (hi - lo).Length() * 0.5;
    for (std::size_t i = 0; i < crowns_.size(); ++i) {
        const CrownAxis& crown = crowns_[i];
        const Vector3d off = centre - crown.at;
        const double along = off.Dot(crown.axis);
        const double apart = std::sqrt(std::max(0.0, off.Dot(off) - along * along));
        if (std::fabs(crown.axis.Dot(crown.axis) - 1.0) > 1e-9 || apart - radius <= crown.reach + kBlockSlackMm)
            blockCrowns_[b].push_back(i);
    }
    return blockCrowns_[b];
}

// The moves quad (r, c) asks of its corners: for each of its triangles
// hiding a crown, the least moves that carry it beyond the hidden point.
void StepsOffCrowns::AskOfQuad(int r, int c) {
    const int rs[4] = {r, r + 1, r + 1, r}, cs[4] = {c, c, c + 1, c + 1};
    Vector3d q[4];
    for (int k = 0; k < 4; ++k) q[k] = Point(rs[k], cs[k]);
    const Vector3d middle = (q[0] + q[1] + q[2] + q[3]) * 0.25;
    for (const std::size_t i : CrownsNear(r, c)) {
        const CrownAxis& crown = crowns_[i];
        if (s_.stepsOnly && std::fabs((q[0] - q[3]).Dot(crown.axis)) < kGridStepMm &&
            std::fabs((q[1] - q[2]).Dot(crown.axis)) < kGridStepMm)
            continue;
        if (!WithinReach(crown, middle)) continue;
        // A quad wholly beneath the crown's lowest point hides none.
        double top = -1e300;
        for (const Vector3d& corner : q) top = std::max(top, (corner - crown.at).Dot(crown.axis));
        if (top < crown.line->underside->GetLowestPoint()) continue;
        const SceneGumLine& line = *crown.line;
        // The quad's corners in the crown's mesh, once for its four
        // triangles, looked for at once: they share the crown's points
        // they look at.
        Vector3d inMesh[4];
        for (int k = 0; k < 4; ++k) inMesh[k] = Apply(line.toMesh, q[k]);
        CrownUnderside::Hidden found[4];
        line.underside->DeepestHiddenOfEach(inMesh, 4, kQuadCuts, 4, s_.above, kStepDepthMm, !s_.stepsOnly, found);
        for (int t = 0; t < 4; ++t) {
            if (!found[t].found) continue;
            const auto& cut = kQuadCuts[t];
            const Vector3d corners[3] = {q[cut[0]], q[cut[1]], q[cut[2]]};
            const double(&w)[3] = found[t].weights;
            // Away from the crown, across the triangle.
            Vector3d away = UnitVector(Vector3d::Cross(corners[1] - corners[0], corners[2] - corners[0]));
            if ((Apply(line.toScene, found[t].point) - corners[0]).Dot(away) < 0.0) away = away * -1.0;
            const double push = found[t].depth + kStepClearanceMm;
            double weight = 0.0;
            for (int k = 0; k < 3; ++k) weight += w[k] * w[k];
            for (int k = 0; k < 3; ++k)
                if (w[k] > 0.0) Ask(rs[cut[k]], cs[cut[k]], away * (push * w[k] / weight));
        }
    }
}

// Whether a triangle of the quads around (r, c) turns by more than the
// round allows with the point at `to`.
bool StepsOffCrowns::TurnsOver(int r, int c, const Vector3d& to) const {
    for (int dr = -1; dr <= 0; ++dr)
        for (int dc = -1; dc <= 0; ++dc) {
            const int r0 = r + dr, c0 = c + dc;
            if (r0 < 0 || c0 < 0 || r0 + 1 >= rows_ || c0 + 1 >= columns_) continue;
            const int rs[4] = {r0, r0 + 1, r0 + 1, r0}, cs[4] = {c0, c0, c0 + 1, c0 + 1};
            Vector3d before[4], after[4];
            for (int k = 0; k < 4; ++k) {
                before[k] = Point(rs[k], cs[k]);
                after[k] = rs[k] == r && cs[k] == c ? to : before[k];
            }
            for (const auto& cut : kQuadCuts) {
                const Vector3d n0 = Vector3d::Cross(before[cut[1]] - before[cut[0]], before[cut[2]] - before[cut[0]]);
                const Vector3d n1 = Vector3d::Cross(after[cut[1]] - after[cut[0]], after[cut[2]] - after[cut[0]]);
                if (n0.Dot(n1) < s_.leastTurnCos * n0.Length() * n1.Length()) return true;
            }
        }
    return false;
}

// Pairs of faces sharing no corner that cross, one of them touching the
// rows; both diagonals of each quad are taken, points lying on one another as
// one. A corner carried along a gum line can slide onto the place where the
// neighbouring column carries the same piece of line, and the fan around a
// point shared by gathered rows then overlaps without any one face turning
// over.
int StepsOffCrowns::Crossings(const Rows& m) const {
    std::vector<fit::SkinFace> faces;
    const int around = kCrossRows, aside = 2;
    for (int qr = std::max(0, m.first - around); qr <= std::min(rows_ - 2, m.last + around - 1); ++qr)
        for (int qc = std::max(0, m.c - aside); qc <= std::min(columns_ - 2, m.c + aside - 1); ++qc) {
            const int rs[4] = {qr, qr + 1, qr + 1, qr}, cs[4] = {qc, qc, qc + 1, qc + 1};
            for (const auto& cut : kQuadCuts) {
                bool touches = false;
                for (int k = 0; k < 3; ++k)
                    touches = touches || (cs[cut[k]] == m.c && rs[cut[k]] >= m.first && rs[cut[k]] <= m.last);
                fit::AddSkinFace(faces, At(m, rs[cut[0]], cs[cut[0]]), At(m, rs[cut[1]], cs[cut[1]]),
                                 At(m, rs[cut[2]], cs[cut[2]]), touches);
            }
        }
    return fit::CrossingFacePairs(faces, kSamePointMm);
}

// Per crown the deepest any face touching the rows hides it (anywhere above
// `above`; negative: hidden by none).
std::vector<double> StepsOffCrowns::DeepestHidden(const Rows& m) const {
    std::vector<double> deepest(crowns_.size(), -1.0);
    for (int qr = std::max(0, m.first - 1); qr <= std::min(rows_ - 2, m.last); ++qr)
        for (int qc = std::max(0, m.c - 1); qc <= std::min(columns_ - 2, m.c); ++qc) {
            const int rs[4] = {qr, qr + 1, qr + 1, qr}, cs[4] = {qc, qc, qc + 1, qc + 1};
            Vector3d q[4], middles[4];
            for (int k = 0; k < 4; ++k) q[k] = At(m, rs[k], cs[k]);
            for (int u = 0; u < 4; ++u)
                middles[u] = (q[kQuadCuts[u][0]] + q[kQuadCuts[u][1]] + q[kQuadCuts[u][2]]) * (1.0 / 3.0);
            // Per crown, the cuts within its reach looked for at once.
            for (std::size_t i = 0; i < crowns_.size(); ++i) {
                const CrownAxis& crown = crowns_[i];
                const SceneGumLine& line = *crown.line;
                int cuts[4][3], count = 0;
                for (int u = 0; u < 4; ++u) {
                    if (!WithinReach(crown, middles[u])) continue;
                    for (int k = 0; k < 3; ++k) cuts[count][k] = kQuadCuts[u][k];
                    ++count;
                }
                if (count == 0) continue;
                Vector3d inMesh[4];
                for (int k = 0; k < 4; ++k) inMesh[k] = Apply(line.toMesh, q[k]);
                CrownUnderside::Hidden found[4];
                line.underside->DeepestHiddenOfEach(inMesh, 4, cuts, count, s_.above, kStepDepthMm, true, found);
                for (int u = 0; u < count; ++u)
                    if (found[u].found) deepest[i] = std::max(deepest[i], found[u].depth);
            }
        }
    return deepest;
}

// Whether the faces touching the rows, moved, hide a crown that none of them
// hid where they stand (`was`), or hide it deeper than the deepest of them
// did: moved off one crown's foot, the gum must not come to lie over another
// crown, or higher up the same one. Beside a leaning crown a point moved off
// one face tips the face beside it a little further in; the move is still
// taken where it leaves the crown less hidden overall.
bool StepsOffCrowns::HidesMore(const Rows& m, const std::vector<double>& was) const {
    const std::vector<double> now = DeepestHidden(m);
    for (std::size_t i = 0; i < crowns_.size(); ++i)
        if (now[i] >= 0.0 && (was[i] < 0.0 || now[i] > was[i] + kHiddenDeeperMm)) return true;
    return false;
}

std::vector<StepsOffCrowns::Face> StepsOffCrowns::FoldFaces(const Rows& m) const {
    // The first of the rows of its column lying on one place with it.
    auto canonical = [&](int r, int c) {
        while (r > 0 && (At(m, r - 1, c) - At(m, r, c)).Length() < kSamePointMm) --r;
        return r * columns_ + c;
    };
    std::vector<Face> out;
    for (int qr = std::max(0, m.first - 2); qr <= std::min(rows_ - 2, m.last + 1); ++qr)
        for (int qc = std::max(0, m.c - 2); qc <= std::min(columns_ - 2, m.c + 1); ++qc) {
            const int rs[4] = {qr, qr + 1, qr + 1, qr}, cs[4] = {qc, qc, qc + 1, qc + 1};
            Vector3d q[4];
            for (int k = 0; k < 4; ++k) q[k] = At(m, rs[k], cs[k]);
            for (int t = 0; t < 2; ++t) {
                const int* cut = kQuadCuts[2 * SkinCutOf(q, s_.outSide) + t];
                Face f;
                f.moved = false;
                for (int k = 0; k < 3; ++k) {
                    f.ids[k] = canonical(rs[cut[k]], cs[cut[k]]);
                    f.corners[k] = q[cut[k]];
                    f.moved = f.moved || (cs[cut[k]] == m.c && rs[cut[k]] >= m.first && rs[cut[k]] <= m.last);
                }
                if (f.ids[0] == f.ids[1] || f.ids[1] == f.ids[2] || f.ids[0] == f.ids[2]) continue;
                f.normal = Vector3d::Cross(q[cut[1]] - q[cut[0]], q[cut[2]] - q[cut[0]]);
                if (f.normal.Dot(f.normal) < 1e-16) continue;
                out.push_back(f);
            }
        }
    return out;
}

// Neighbouring faces, one of them touching the rows, that face apart.
int StepsOffCrowns::CountFolds(const std::vector<Face>& fs) {
    int folds = 0;
    for (std::size_t i = 0; i < fs.size(); ++i)
        for (std::size_t j = i + 1; j < fs.size(); ++j) {
            if (!fs[i].moved && !fs[j].moved) continue;
            int shared = 0;
            Vector3d edge(0, 0, 0);
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b)
                    if (fs[i].ids[a] == fs[j].ids[b]) {
                        ++shared;
                        edge = edge + fs[i].corners[a] * 0.5;
                    }
            if (shared != 2 || !FacesFold(fs[i].normal, fs[j].normal)) continue;
            // A papilla rises to an edge between two teeth, folded as that
            // edge may be.
            if (!papillae_.Near(edge)) ++folds;
        }
    return folds;
}

// Whether neighbouring faces touching the rows come to face apart, moved,
// where they did not: a fold. *before: the folds as the rows stand, counted
// on first asking (when negative) and kept for the other lengths of the same
// move.
bool StepsOffCrowns::FoldsMore(const Rows& m, int* before) {
    if (*before < 0) {
        Rows still = m;
        still.after = false;
        const int now = CountFolds(FoldFaces(m));
        *before = CountFolds(FoldFaces(still));
        return now > *before;
    }
    return CountFolds(FoldFaces(m)) > *before;
}

// The faces touching the rows, cut as the skin cuts them.
StepsOffCrowns::Triangles StepsOffCrowns::LineFaces(const Rows& m) const {
    Triangles out;
    for (int qr = std::max(0, m.first - 1); qr <= std::min(rows_ - 2, m.last); ++qr)
        for (int qc = std::max(0, m.c - 1); qc <= std::min(columns_ - 2, m.c); ++qc) {
            const int rs[4] = {qr, qr + 1, qr + 1, qr}, cs[4] = {qc, qc, qc + 1, qc + 1};
            Vector3d q[4];
            for (int k = 0; k < 4; ++k) q[k] = At(m, rs[k], cs[k]);
            for (int t = 0; t < 2; ++t) {
                const int* cut = kQuadCuts[2 * SkinCutOf(q, s_.outSide) + t];
                out.push_back({q[cut[0]], q[cut[1]], q[cut[2]]});
            }
        }
    return out;
}

double NearestOf(const std::vector<std::array<Vector3d, 3>>& faces, const Vector3d& p) {
    double best = 1e300;
    for (const auto& f : faces) best = std::min(best, fit::SquaredDistanceToTriangle(p, f[0], f[1], f[2]));
    return std::sqrt(best);
}

// The gum-line points near the rows that the faces serve as they stand: the
// same for every length of one move tried.
std::vector<StepsOffCrowns::ServedPoint> StepsOffCrowns::ServedPoints(const Rows& m) const {
    std::vector<ServedPoint> out;
    Triangles was;
    const Vector3d from = Point(m.first, m.c);
    for (const CrownAxis& crown : crowns_) {
        if (!WithinReach(crown, from)) continue;
        for (const Vector3d& p : crown.line->points) {
            if ((p - from).Length() > kLineNearMm) continue;
            if (was.empty()) {
                Rows still = m;
                still.after = false;
                was = LineFaces(still);
            }
            const double before = NearestOf(was, p);
            if (before <= kLineServedMm) out.push_back({p, before});
        }
    }
    return out;
}

// Whether the gum comes away from a gum line, the rows moved (see kLineKeptMm).
bool StepsOffCrowns::LeavesLine(const Rows& m, const std::vector<ServedPoint>& served) const {
    if (served.empty()) return false;
    const Triangles now = LineFaces(m);
    for (const ServedPoint& p : served)
        if (NearestOf(now, p.p) > std::max(p.before, kLineKeptMm)) return true;
    return false;
}

// Rows of a column lying on one point move as one, by the largest move asked
// of any of them: moved apart by their own moves, the hair between them turns
// its sliver quads over.
void StepsOffCrowns::SameRows(int r, int c, int& first, int& last) const {
    const Vector3d at = Point(r, c);
    first = last = r;
    while (first > 0 && (Point(first - 1, c) - at).Length() <= kSamePointMm) --first;
    while (last + 1 < rows_ && (Point(last + 1, c) - at).Length() <= kSamePointMm) ++last;
}

template <class Worse>
bool StepsOffCrowns::Shorten(Vector3d& by, const Worse& worse) {
    bool bad = worse(by);
    for (int tries = 0; tries < kCrossTries && bad; ++tries) {
        by = by * kCrossShortenShare;
        bad = worse(by);
    }
    return !bad;
}

// Moves the rows of m's point, shortened until it makes nothing worse, or
// leaves them: whether it moved them.
bool StepsOffCrowns::Take(const Move& m, std::vector<char>& moved, std::vector<char>& done) {
    int first, last;
    SameRows(m.r, m.c, first, last);
    Vector3d asked = m.by;
    for (const Move& other : moves_)
        if (other.c == m.c && other.r >= first && other.r <= last && other.by.Dot(other.by) > asked.Dot(asked))
            asked = other.by;
    const double length = asked.Length();
    const Vector3d from = Point(m.r, m.c);
    const Vector3d capped = length > s_.most ? asked * (s_.most / length) : asked;
    Vector3d by = AlongCarriedLine(from, capped, crowns_);
    // The grid stands still while one move is tried at shorter lengths: an
    // answer holds until the length changes, and what the rows cover as they
    // stand is reckoned once. A move is halved, or left out, where a
    // triangle of the quads around the point would turn over.
    bool over = TurnsOver(m.r, m.c, from + by);
    for (int tries = 0; tries < 3 && over; ++tries) {
        by = by * 0.5;
        over = TurnsOver(m.r, m.c, from + by);
    }
    if (over) return false;
    auto rowsAt = [&](const Vector3d& d) { return Rows{first, last, m.c, true, from + d}; };
    // Nor may it make faces cross that did not: it is shortened a little at
    // a time, so that it still clears as much of the crown as it can.
    int crossed = -1;
    const bool uncrossed = Shorten(by, [&](const Vector3d& d) {
        const int after = Crossings(rowsAt(d));
        if (after == 0) return false;
        if (crossed < 0) crossed = Crossings(rowsAt(Vector3d(0, 0, 0)));
        return after > crossed;
    });
    if (!uncrossed) return false;
    // Nor may a step moved off a crown fold the faces around it: the later
    // rounds that move the faces off the crowns never unfold them.
    if (s_.stepsOnly) {
        int folds = -1;
        if (!Shorten(by, [&](const Vector3d& d) { return FoldsMore(rowsAt(d), &folds); })) return false;
    }
    if (s_.hideNoMore) {
        int folds = -1;
        const Rows still{first, last, m.c, false, from};
        const std::vector<double> was = DeepestHidden(still);
        const std::vector<ServedPoint> served = ServedPoints(still);
        if (!Shorten(by, [&](const Vector3d& d) {
                const Rows to = rowsAt(d);
                return FoldsMore(to, &folds) || HidesMore(to, was) || LeavesLine(to, served);
            }))
            return false;
    }
    for (int r = first; r <= last; ++r) {
        float* p = grid_ + 3 * (static_cast<long>(r) * columns_ + m.c);
        p[0] = static_cast<float>(from.x + by.x);
        p[1] = static_cast<float>(from.y + by.y);
        p[2] = static_cast<float>(from.z + by.z);
        moved[static_cast<std::size_t>(r) * columns_ + m.c] = 1;
        done[static_cast<std::size_t>(r) * columns_ + m.c] = 1;
    }
    return true;
}

bool StepsOffCrowns::Round(const std::vector<char>* near, std::vector<char>& moved) {
    // Only the steps' own rounds ask which edges climb.
    if (s_.stepsOnly) FindClimbs();
    // With hideNoMore, only the quads from a row outside the rims inwards:
    // the gum's edge runs along the rims, and the flanks below keep beneath
    // the crowns as they are laid.
    const fit::RimRows rims = fit::RimRowsFor(rows_);
    const int fromRow = s_.hideNoMore ? std::max(1, rims.front - kRowsOutsideRims) : 1;
    const int toRow = s_.hideNoMore ? std::min(rows_ - 3, rims.back + kRowsOutsideRims - 1) : rows_ - 3;
    blockColumns_ = (columns_ + kBlock - 1) / kBlock;
    blockCrowns_.assign(static_cast<std::size_t>((rows_ + kBlock - 1) / kBlock) * blockColumns_, {});
    blockFound_.assign(blockCrowns_.size(), 0);
    for (int r = fromRow; r <= toRow; ++r)
        for (int c = 2; c + 3 < columns_; ++c) {
            if (s_.stepsOnly && !climbs_[static_cast<std::size_t>(r) * columns_ + c] &&
                !climbs_[static_cast<std::size_t>(r + 1) * columns_ + c])
                continue;
            if (near && !(*near)[static_cast<std::size_t>(r) * columns_ + c]) continue;
            AskOfQuad(r, c);
        }
    std::fill(moved.begin(), moved.end(), 0);
    if (moves_.empty()) return false;
    std::vector<char> done(static_cast<std::size_t>(rows_) * columns_, 0);
    bool any = false;
    for (const Move& m : moves_) {
        if (done[static_cast<std::size_t>(m.r) * columns_ + m.c]) continue;
        any = Take(m, moved, done) || any;
    }
    return any;
}

bool MoveStepsOffCrowns(float* grid, int rows, int columns, const std::vector<CrownAxis>& crowns, double most,
                        double leastTurnCos, bool stepsOnly, double above, bool hideNoMore, int outSide,
                        Papillae& papillae, const std::vector<char>* near, std::vector<char>& moved) {
    StepsOffCrowns round(grid, rows, columns, crowns, {most, leastTurnCos, stepsOnly, above, hideNoMore, outSide},
                         papillae);
    return round.Round(near, moved);
}

// Rounds of MoveStepsOffCrowns, at most `rounds`, while they move anything,
// each after the first looking only at the quads with a corner beside a
// point the round before moved: the rest are as they were.
// Quad (r, c) has corners r..r+1, c..c+1; beside a moved point means within
// one point of it.
void MarkQuadsBesideMoved(int rows, int columns, const std::vector<char>& moved, std::vector<char>& near) {
    std::fill(near.begin(), near.end(), 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            if (!moved[static_cast<std::size_t>(r) * columns + c]) continue;
            for (int qr = std::max(0, r - 2); qr <= std::min(rows - 1, r + 1); ++qr)
                for (int qc = std::max(0, c - 2); qc <= std::min(columns - 1, c + 1); ++qc)
                    near[static_cast<std::size_t>(qr) * columns + qc] = 1;
        }
}

void MoveStepsOffCrownsInRounds(float* grid, int rows, int columns, const std::vector<CrownAxis>& crowns, double most,
                                double firstTurnCos, bool stepsOnly, int rounds, double above = kStepAboveMm,
                                bool hideNoMore = false, int outSide = 0) {
    const std::size_t count = static_cast<std::size_t>(rows) * columns;
    std::vector<char> moved(count, 0), near(count, 0);
    // Where two neighbouring teeth's gum lines come near each other: looked
    // for once, when the first fold is.
    std::vector<const std::vector<Vector3d>*> lines;
    for (const CrownAxis& crown : crowns) lines.push_back(&crown.line->points);
    Papillae papillae(std::move(lines));
    for (int round = 0; round < rounds; ++round) {
        if (!MoveStepsOffCrowns(grid, rows, columns, crowns, most, round == 0 ? firstTurnCos : kLaterTurnCos,
                                stepsOnly, above, hideNoMore, outSide, papillae, round == 0 ? nullptr : &near,
                                moved))
            break;
        MarkQuadsBesideMoved(rows, columns, moved, near);
    }
}

}  // namespace

void KeepGridStepsOffCrowns(float* grid, int rows, int columns, const std::vector<SceneGumLine>& lines, double most,
                            int outSide) {
    // Each corner takes the largest move one of the quad's triangles asks of
    // it, not their sum, and moves that would turn a triangle over are
    // halved: a step can still hide the crown after one round, so the steps
    // are looked at again while they move.
    MoveStepsOffCrownsInRounds(grid, rows, columns, CrownAxes(lines), most, kFirstTurnCos, true, kStepRounds,
                               kStepAboveMm, false, outSide);
}

void KeepGridFacesOffCrowns(float* grid, int rows, int columns, const std::vector<SceneGumLine>& lines, double most) {
    MoveStepsOffCrownsInRounds(grid, rows, columns, CrownAxes(lines), most, kLaterTurnCos, false, kFaceRounds);
}

void KeepGridStepsOffCrownsUnfolded(float* grid, int rows, int columns, const std::vector<SceneGumLine>& lines,
                                    double most, int outSide) {
    MoveStepsOffCrownsInRounds(grid, rows, columns, CrownAxes(lines), most, kFirstTurnCos, true, kStepRounds,
                               kStepAboveMm, true, outSide);
}

}  // namespace gum

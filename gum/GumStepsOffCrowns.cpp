#include "gum/GumLineFit.h"

#include "gum/GumFitPasses.h"
#include "gum/GumGridFaults.h"
#include "gum/GumSurfaceCommon.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace gum {

using fit::Apply;
using fit::CrownAxis;
using fit::GridPoint;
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
// A move hides the crowns more where the faces around it hide them this much
// deeper in all.
constexpr double kHiddenDeeperMm = 0.01;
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
// How a move that makes the gum worse is shortened, at most how often.
constexpr double kShortenShare = 0.8;
constexpr int kShortenTries = 6;
// The triangles of a quad (corners r c, r+1 c, r+1 c+1, r c+1) cut along
// either diagonal: the skin picks the diagonal later.
constexpr int kQuadCuts[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 1, 3}, {1, 2, 3}};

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
// points at least `above` over their gum line are kept clear. A step's move
// is shortened, or left out, where the gum around it comes out folded or
// crossing itself where it did not, measured as the repair measures it
// (the quads cut as the skin cuts them: outSide; a papilla's edge aside);
// with hideNoMore, also where the faces around it hide the crowns deeper in
// all, or more gum-line points come off the gum.
class StepsOffCrowns {
public:
    struct Settings {
        double most, leastTurnCos;
        bool stepsOnly;
        double above;
        bool hideNoMore;
    };
    StepsOffCrowns(repair::GridFaults& faults, float* grid, int rows, int columns, const Settings& settings)
        : faults_(faults), grid_(grid), rows_(rows), columns_(columns), crowns_(faults.Crowns()), s_(settings) {}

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

    Vector3d Point(int r, int c) const { return GridPoint(grid_, columns_, r, c); }
    void Ask(int r, int c, const Vector3d& by);
    void FindClimbs();
    Vector3d MiddleOf(int r, int c) const {
        return (Point(r, c) + Point(r + 1, c) + Point(r + 1, c + 1) + Point(r, c + 1)) * 0.25;
    }
    const std::vector<std::size_t>& CrownsNear(int r, int c);
    void AskOfQuad(int r, int c);
    bool TurnsOver(int r, int c, const Vector3d& to) const;
    bool MakesWorse(int first, int last, int c, const Vector3d& from, const Vector3d& by);
    void SameRows(int r, int c, int& first, int& last) const;
    // The move tried at shorter lengths while `worse` says it makes things
    // worse: whether a length was found.
    template <class Worse>
    static bool Shorten(Vector3d& by, const Worse& worse);
    bool Take(const Move& m, std::vector<char>& moved, std::vector<char>& done);

    repair::GridFaults& faults_;
    float* grid_;
    const int rows_, columns_;
    const std::vector<CrownAxis>& crowns_;
    const Settings s_;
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
            climbs_[static_cast<std::size_t>(r) * columns_ + c] =
                dx * dx + dy * dy + dz * dz >= kGridStepMm * kGridStepMm;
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

// Whether rows first..last of column c, moved together from `from` by `by`,
// leave the gum around them worse (see the class): measured before the move
// and after, each row then put back where it stood.
bool StepsOffCrowns::MakesWorse(int first, int last, int c, const Vector3d& from, const Vector3d& by) {
    std::vector<Vector3d> was;
    for (int r = first; r <= last; ++r) was.push_back(Point(r, c));
    const repair::Faults before = faults_.AroundMove(first, last, c, c, by);
    for (int r = first; r <= last; ++r) faults_.Set(r, c, from + by);
    const repair::Faults after = faults_.AroundMove(first, last, c, c, by * -1.0);
    for (int r = first; r <= last; ++r) faults_.Set(r, c, was[static_cast<std::size_t>(r - first)]);
    if (after.folds > before.folds || after.crossings > before.crossings) return true;
    return s_.hideNoMore &&
           (after.coverDepth > before.coverDepth + kHiddenDeeperMm || after.linePointsOff > before.linePointsOff);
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
    for (int tries = 0; tries < kShortenTries && bad; ++tries) {
        by = by * kShortenShare;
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
    // Nor may a step's move leave the gum around it worse: it is shortened a
    // little at a time, so that it still clears as much of the crown as it
    // can. The faces' own moves turn each triangle by a little only.
    if (s_.stepsOnly && !Shorten(by, [&](const Vector3d& d) { return MakesWorse(first, last, m.c, from, d); }))
        return false;
    for (int r = first; r <= last; ++r) {
        faults_.Set(r, m.c, from + by);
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

// Rounds of StepsOffCrowns, at most `rounds`, while they move anything,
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

void MoveStepsOffCrownsInRounds(float* grid, int rows, int columns, const std::vector<SceneGumLine>& lines,
                                const StepsOffCrowns::Settings& settings, int rounds, int outSide = 0) {
    const std::size_t count = static_cast<std::size_t>(rows) * columns;
    std::vector<char> moved(count, 0), near(count, 0);
    repair::GridFaults faults(grid, rows, columns, lines, outSide);
    for (int round = 0; round < rounds; ++round) {
        StepsOffCrowns::Settings s = settings;
        if (round > 0) s.leastTurnCos = kLaterTurnCos;  // the later rounds only finish what the first left
        if (!StepsOffCrowns(faults, grid, rows, columns, s).Round(round == 0 ? nullptr : &near, moved)) break;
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
    MoveStepsOffCrownsInRounds(grid, rows, columns, lines, {most, kFirstTurnCos, true, kStepAboveMm, false},
                               kStepRounds, outSide);
}

void KeepGridFacesOffCrowns(float* grid, int rows, int columns, const std::vector<SceneGumLine>& lines, double most) {
    MoveStepsOffCrownsInRounds(grid, rows, columns, lines, {most, kLaterTurnCos, false, kStepAboveMm, false},
                               kFaceRounds);
}

void KeepGridStepsOffCrownsUnfolded(float* grid, int rows, int columns, const std::vector<SceneGumLine>& lines,
                                    double most, int outSide) {
    MoveStepsOffCrownsInRounds(grid, rows, columns, lines, {most, kFirstTurnCos, true, kStepAboveMm, true},
                               kStepRounds, outSide);
}

}  // namespace gum

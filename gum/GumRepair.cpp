#include "gum/GumRepair.h"

#include "controls/DebugLogStream.h"
#include "platform/fs.h"
#include "gum/GumFitPasses.h"

#include <algorithm>
#include <fstream>
#include <array>
#include <iterator>
#include <map>

namespace gum {

namespace {

using repair::Faults;
using repair::FaultPlace;
using repair::GridFaults;

// Steps a point is tried at, down off a crown along its axis (mm).
constexpr double kOffCrownStepsMm[] = {0.05, 0.1, 0.3};
// Shares of the way towards its neighbours' middle.
constexpr double kTowardsShares[] = {0.1, 0.25, 0.5, 1.0};
// Shares of the way onto a gum-line point off the gum: a point off by a hair
// is met by a short move where a longer one would cover the crown it lies on.
constexpr double kOntoLineShares[] = {0.02, 0.05, 0.1, 0.25, 0.5, 1.0};
// The most of the way to the next row a point slides along its column, and
// the shares of that slide tried.
constexpr double kMostSlideShare = 0.5;
constexpr double kSlideShares[] = {0.5, 1.0};
// A risen point goes this far below where it would rise no more.
constexpr double kRiseMarginMm = 0.05;

// A move spread over more grid points than this is measured over the whole
// grid, which meets far faces through cubes rather than each with each.
constexpr int kMostPointsMeasuredAround = 400;
// Around a move that makes a fault worse, the repair's own moves mend what it
// broke where they have no more places than this to mend.
constexpr std::size_t kMostPlacesAroundAMove = 100;

// Rows of a column this close to a point of a face covering a crown move
// with it once the repair is stuck (mm).
constexpr double kBunchedWithinMm = 0.5;
// Once stuck, a point bringing the gum to a gum-line point, or of a folded
// face, moves with this many rows of its column on either side: a notch in a
// ragged crown border narrower than the columns stand apart takes a crest's
// rows with it.
constexpr int kLineRunHalves[] = {1, 2};
// Once stuck, a point of a face covering a crown, or folded, moves with this
// many rows and columns around it on every side (MendAcross).
constexpr int kAcrossHalf = 1;

// How much a move mends, summed over the measures, less kMovePenaltyPerMm for
// each millimetre it moves the point: the best of the moves tried is kept,
// the shortest of those that mend alike, so that a fault found by a hair
// is mended by a hair. Until a round keeps no move, a move must mend more
// than its length weighs; after that, the best that mends at all is kept: a
// face deep on a crown's wall between two crowns comes off a little at a
// time, each move long for what it mends.
constexpr double kMovePenaltyPerMm = 0.5;
double Weight(const Faults& f) {
    return f.covering + 2.0 * f.coverDepth + f.folds + 2.0 * f.crossings + f.linePointsOff + 2.0 * f.lineExcess +
           f.risen + 2.0 * f.riseExcess + f.flanged + 2.0 * f.flangeExcess + f.lobed + 2.0 * f.lobeExcess;
}

// The gum-line point nearest p within kPullReachMm that lies below it
// (against the jaw's biting direction), or none.
const Vector3d* NearestLinePointBelow(const GridFaults& g, const Vector3d& p) {
    const Vector3d* nearest = nullptr;
    double best = fit::kPullReachMm;
    for (const Vector3d& q : g.LinePoints())
        if ((p - q).Dot(g.Up()) > 0.0 && (q - p).Length() < best) {
            best = (q - p).Length();
            nearest = &q;
        }
    return nearest;
}

// Where a grid point may go: towards its neighbours' middle (a fold or a
// crossing smoothed out), along its column towards the rows beside it, down
// along a crown's axis (off a crown it covers: never far out from the crown,
// which would flare the gum into a flange), just off the crown point a face
// around it covers, along the face's normal, down the jaw's biting direction
// (where it stands above the gum lines), back across the arch or down (out
// as a flange), back from the middle of the arch (in a lingual lobe), onto
// the gum-line point off the gum it or a point beside it is nearest; once
// stuck (a round kept none of these), a corner of a covering face also
// towards the gum line below it.
std::vector<Vector3d> Candidates(const GridFaults& g, const FaultPlace& place, bool stuck) {
    const int r = place.row, c = place.column;
    const Vector3d p = g.At(r, c);
    std::vector<Vector3d> out;
    const Vector3d middle = (g.At(r - 1, c) + g.At(r + 1, c) + g.At(r, c - 1) + g.At(r, c + 1)) * 0.25;
    for (double t : kTowardsShares) out.push_back(fit::Mix(p, middle, t));
    // Along its own column, towards where the rows beside it lie: the
    // column keeps its section while a face stretched to a neighbouring
    // column whose rows slid elsewhere shortens.
    const Vector3d beside = (g.At(r, c - 1) + g.At(r, c + 1)) * 0.5;
    for (const Vector3d& q : {g.At(r - 1, c), g.At(r + 1, c)}) {
        const Vector3d d = q - p;
        const double length2 = d.Dot(d);
        if (length2 < fit::kSameMm * fit::kSameMm) continue;
        const double s = std::clamp((beside - p).Dot(d) / length2, 0.0, kMostSlideShare);
        if (s <= 0.0) continue;
        for (double t : kSlideShares) out.push_back(fit::Mix(p, q, s * t));
    }
    for (const fit::CrownAxis& crown : g.Crowns()) {
        if (!fit::WithinReach(crown, p)) continue;
        Vector3d axis = crown.axis;
        axis.Normalize();
        for (double s : kOffCrownStepsMm) out.push_back(p - axis * s);
    }
    if (place.covering)
        for (const Vector3d& q : g.LiftsOffCrowns(r, c)) out.push_back(q);
    // Once nothing else mends: a corner of a face covering a crown towards
    // the nearest gum-line point below it, where the gum meets the crown,
    // no farther than the covering measure looks behind a face (a longer
    // move could carry the face past a crown point out of its sight).
    if (place.covering && stuck)
        if (const Vector3d* q = NearestLinePointBelow(g, p))
            for (double t : kOntoLineShares)
                if (t * (*q - p).Length() <= repair::kHiddenWithinMm) out.push_back(fit::Mix(p, *q, t));
    // Down to where it rises no more, and half of that.
    if (place.rise > 0.0 && g.Up().Length() > 0.0)
        for (double t : {0.5, 1.0}) out.push_back(p - g.Up() * (t * (place.rise + kRiseMarginMm)));
    // Back across the arch towards its gum line, or down, below where the
    // flank's slope takes it out no more, and half of each.
    if (place.flange > 0.0) {
        Vector3d in;
        if (g.FlangeAt(p, &in) > 0.0)
            for (double t : {0.5, 1.0}) {
                out.push_back(p + in * (t * (place.flange + kRiseMarginMm)));
                out.push_back(p - g.Up() * (t * (place.flange / repair::kFlankSlopeMmPerMm + kRiseMarginMm)));
            }
    }
    // Back from the middle of the arch towards the crowns, to where the
    // flank beside its tooth stands out no more, and half of that.
    if (place.lobe > 0.0) {
        Vector3d in;
        if (g.LobeAt(p, &in) > 0.0)
            for (double t : {0.5, 1.0}) out.push_back(p - in * (t * (place.lobe + kRiseMarginMm)));
    }
    if (place.linePoint >= 0) {
        const Vector3d& q = g.LinePoints()[static_cast<std::size_t>(place.linePoint)];
        if ((q - p).Length() <= fit::kPullReachMm)
            for (double t : kOntoLineShares) out.push_back(fit::Mix(p, q, t));
    }
    return out;
}

// Moves rows r0..r1 of columns c0..c1 together by whichever of the place's
// candidates mends most without making anything around them worse (once
// stuck, however little for its length); a block across columns also by
// the lifts that carry the faces around the place, whole, off the crown
// they cover. Whether they moved.
bool MendBlock(GridFaults& g, const FaultPlace& place, int r0, int r1, int c0, int c1, bool stuck) {
    const Vector3d from = g.At(place.row, place.column);
    std::vector<Vector3d> block;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) block.push_back(g.At(r, c));
    const auto shiftTo = [&](const Vector3d& shift) {
        std::size_t k = 0;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) g.Set(r, c, block[k++] + shift);
    };
    Vector3d best(0, 0, 0);
    double gain = 0.0;
    bool mends = false;
    std::vector<Vector3d> tos = Candidates(g, place, stuck);
    if (c0 < c1)
        for (const Vector3d& q : g.LiftsOffCrowns(place.row, place.column, true)) tos.push_back(q);
    for (const Vector3d& to : tos) {
        const Vector3d shift = to - from;
        const Faults before = g.AroundMove(r0, r1, c0, c1, shift);
        shiftTo(shift);
        const Faults after = g.AroundMove(r0, r1, c0, c1, shift * -1.0);
        shiftTo(Vector3d(0, 0, 0));
        if (!after.MendsOn(before)) continue;
        const double worth = Weight(before) - Weight(after) - kMovePenaltyPerMm * shift.Length();
        if (!mends || worth > gain) {
            gain = worth;
            best = shift;
            mends = true;
        }
    }
    if (!mends || (gain <= 0.0 && !stuck)) return false;
    shiftTo(best);
    return true;
}

// Rows r0..r1 of the place's column, as MendBlock moves them.
bool MendRun(GridFaults& g, const FaultPlace& place, int r0, int r1, bool stuck) {
    return MendBlock(g, place, r0, r1, place.column, place.column, stuck);
}

// Once stuck at a point of a face covering a crown (or folded) that neither
// it nor its column's rows mend: the points around it, kAcrossHalf rows and
// columns either side (fewer at the grid's edge), move together. Between two
// crowns standing out of line, the faces across neighbouring columns lie on
// a crown's wall together, and a column moved alone tips the faces beside it
// onto the wall. Whether they moved.
bool MendAcross(GridFaults& g, const FaultPlace& place, bool stuck) {
    const int r = place.row, c = place.column;
    int r0 = r, r1 = r, c0 = c, c1 = c;
    while (r0 > r - kAcrossHalf && g.Movable(r0 - 1, c)) --r0;
    while (r1 < r + kAcrossHalf && g.Movable(r1 + 1, c)) ++r1;
    while (c0 > c - kAcrossHalf && g.Movable(r, c0 - 1)) --c0;
    while (c1 < c + kAcrossHalf && g.Movable(r, c1 + 1)) ++c1;
    if (c0 == c1) return false;
    for (int rr = r0; rr <= r1; ++rr)
        for (int cc = c0; cc <= c1; ++cc)
            if (!g.Movable(rr, cc)) return false;
    return MendBlock(g, place, r0, r1, c0, c1, stuck);
}

// The place's point with the rows beside it in its column, 1 then 2 either
// side (kLineRunHalves, fewer at the grid's edge), as MendRun moves them.
bool MendColumnRuns(GridFaults& g, const FaultPlace& place, bool stuck) {
    const int r = place.row, c = place.column;
    for (int half : kLineRunHalves) {
        int r0 = r, r1 = r;
        while (r0 > r - half && g.Movable(r0 - 1, c)) --r0;
        while (r1 < r + half && g.Movable(r1 + 1, c)) ++r1;
        if (r0 < r1 && MendRun(g, place, r0, r1, stuck)) return true;
    }
    return false;
}

// Moves the point where a candidate mends most without making anything
// around it worse; once stuck, a point beside a gum-line point off the gum
// that no move of its own mends moves with the rows beside it in its column
// (MendColumnRuns), and a point of a face covering a crown with the rows of
// its column bunched about it (a papilla's tip squeezed between two crowns,
// where one point alone drags its faces onto a crown), and with `blocks`,
// then with the points around it (MendAcross). With `blocks`, a point of a
// folded face covering none moves with its column's rows, then with the
// points around it: a crease running across a few points stands however
// any one of them moves. Whether anything moved.
bool MendAt(GridFaults& g, const FaultPlace& place, bool stuck, bool blocks) {
    const int r = place.row, c = place.column;
    if (MendRun(g, place, r, r, stuck)) return true;
    if (!stuck) return false;
    if (place.linePoint >= 0 && MendColumnRuns(g, place, stuck)) return true;
    if (blocks && place.folded && !place.covering)
        return (place.linePoint < 0 && MendColumnRuns(g, place, stuck)) || MendAcross(g, place, stuck);
    if (!place.covering) return false;
    const Vector3d p = g.At(r, c);
    int r0 = r, r1 = r;
    while (g.Movable(r0 - 1, c) && (g.At(r0 - 1, c) - p).Length() <= kBunchedWithinMm) --r0;
    while (g.Movable(r1 + 1, c) && (g.At(r1 + 1, c) - p).Length() <= kBunchedWithinMm) ++r1;
    if (r0 < r1 && MendRun(g, place, r0, r1, stuck)) return true;
    return blocks && MendAcross(g, place, stuck);
}

// Rounds of moves at the places, found again by `find` after each round
// that moved a point: once a round moves none, rounds in which a move is
// kept however little it mends for its length, until one moves none either
// or `most` rounds in all.
template <class Find>
void MendRounds(GridFaults& g, std::vector<FaultPlace>& places, Find&& find, int most, int& rounds, int& moves,
                bool blocks) {
    bool stuck = false;
    while (!places.empty() && rounds < most) {
        ++rounds;
        int moved = 0;
        for (const FaultPlace& place : places)
            if (!g.NearOverlap(g.At(place.row, place.column))) moved += MendAt(g, place, stuck, blocks) ? 1 : 0;
        moves += moved;
        if (moved == 0) {
            if (stuck) break;
            stuck = true;  // the grid is as it was: the same places again
            continue;
        }
        find(places);
    }
}

// What is said of the points left at each fault, in the order Unmended
// counts them.
constexpr const char* kUnmendedNames[] = {"covering",
                                          "folded",
                                          "crossing",
                                          "beside a gum-line point off the gum",
                                          "left where crowns overlap",
                                          "above the gum lines",
                                          "out as a flange",
                                          "in a lingual lobe"};
constexpr std::size_t kUnmendedKinds = std::size(kUnmendedNames);

// "tooth 5: 2 points covering, 1 points folded" for each tooth near what is left.
std::vector<std::string> Unmended(const GridFaults& g, const std::vector<FaultPlace>& places) {
    std::map<int, std::array<int, kUnmendedKinds>> byTooth;
    for (const FaultPlace& p : places) {
        std::array<int, kUnmendedKinds>& n = byTooth[g.NearestSlot(g.At(p.row, p.column))];
        n[0] += p.covering;
        n[1] += p.folded;
        n[2] += p.crossed;
        n[3] += p.linePoint >= 0;
        n[4] += g.NearOverlap(g.At(p.row, p.column));
        n[5] += p.rise > 0.0;
        n[6] += p.flange > 0.0;
        n[7] += p.lobe > 0.0;
    }
    std::vector<std::string> out;
    for (const auto& [slot, n] : byTooth) {
        std::string text = "tooth " + std::to_string(slot) + ":";
        bool first = true;
        for (std::size_t k = 0; k < kUnmendedKinds; ++k)
            if (n[k] > 0) {
                text += (first ? " " : ", ") + std::to_string(n[k]) + " points " + kUnmendedNames[k];
                first = false;
            }
        out.push_back(text);
    }
    return out;
}

// The most a pass moves a point off a crown in one round (mm).
constexpr double kMostMendMm = 0.3;

// The passes that propose where both surfaces' grid points go, in order,
// before the repair, each on what the one before proposed. Beside a
// crown moved out of the arch or turned, or a gum line cut low between two
// crowns, a neighbour's gum line stands well up the crown's wall a column
// away: the step the skin climbs there moves off the crown; the faces between
// the columns still lying on the crown's wall between their corners move off
// it; what the faces' moves leave of a step moves off once more, folding no
// faces now. Its rounds, a few at most, can end while a step still moves:
// the repair's moves across columns finish it.
constexpr MendStep kMendSteps[] = {
    MendStep::StepsOffCrowns,
    MendStep::FacesOffCrowns,
    MendStep::StepsOffCrownsUnfolded,
};

}  // namespace

std::string GumRepairReport::Describe() const {
    std::string text = "found " + before.Describe() + "; after " + std::to_string(rounds) + " rounds and " +
                       std::to_string(moves) + " moves: " + after.Describe();
    for (const std::string& line : unmended) text += "; " + line;
    return text;
}

namespace {

// RepairGumGrid on the grid g scans; left, where given, gets the movable grid
// points at each fault it leaves.
GumRepairReport Repair(GridFaults& g, std::vector<FaultPlace>* left = nullptr) {
    GumRepairReport report;
    std::vector<FaultPlace> places;
    report.before = g.All(&places);
    report.after = report.before;
    if (places.size() > kMostFaultPlaces) {
        report.unmended = Unmended(g, places);
    } else {
        MendRounds(g, places, [&](std::vector<FaultPlace>& found) { report.after = g.All(&found); },
                   kMostRepairRounds, report.rounds, report.moves, true);
        if (!places.empty()) report.unmended = Unmended(g, places);
    }
    if (left) *left = std::move(places);
    return report;
}

}  // namespace

GumRepairReport RepairGumGrid(float* grid, int rows, int columns, const std::vector<SceneGumLine>& lines,
                              int outSide) {
    if (!grid || rows < 4 || columns < 6) return GumRepairReport();
    GridFaults g(grid, rows, columns, lines, outSide);
    return Repair(g);
}

void WriteGumRepairReport(const GumRepairReport& report, const char* surface, int jaw, const std::string& debugFile) {
    if (report.before.None()) return;
    const std::string text = std::string(surface) + (jaw == 0 ? ", upper jaw: " : ", lower jaw: ") +
                             report.Describe() + "\n";
    DebugLog() << text.c_str();
    if (report.Mended() || debugFile.empty()) return;
    const std::string path = files::ResolveCase(debugFile);
    if (!std::ifstream(path).is_open()) return;
    std::ofstream(path, std::ios::app | std::ios::binary) << text.substr(0, text.size() - 1) << "\r\n";
}

namespace {

// One pass over the grid. The grid points near where two crowns overlap,
// where no gum keeps off both, stay as the pass found them: moved there, a
// point only trades one crown for the other, and by steps that a few
// hundredths of a millimetre in the fit decide.
void ApplyStep(MendStep step, float* grid, int rows, int columns, const std::vector<SceneGumLine>& lines,
               int outSide, const std::vector<int>& held) {
    std::vector<float> kept;
    for (const int id : held) kept.insert(kept.end(), grid + 3 * id, grid + 3 * id + 3);
    switch (step) {
    case MendStep::StepsOffCrowns:
        KeepGridStepsOffCrowns(grid, rows, columns, lines, kMostMendMm, outSide);
        break;
    case MendStep::FacesOffCrowns:
        KeepGridFacesOffCrowns(grid, rows, columns, lines, kMostMendMm);
        break;
    case MendStep::StepsOffCrownsUnfolded:
        KeepGridStepsOffCrownsUnfolded(grid, rows, columns, lines, kMostMendMm, outSide);
        break;
    }
    for (std::size_t k = 0; k < held.size(); ++k) std::copy_n(kept.data() + 3 * k, 3, grid + 3 * held[k]);
}

// Whether no fault of the grid as it stands is worse than as `was` held
// it, around every grid point that differs; `box` holds where the points
// moved first stood and stand.
bool NoWorseThan(const GridFaults& g, float* grid, std::vector<float>& was, int columns,
                 std::array<Vector3d, 2> box) {
    int r0 = 1 << 30, r1 = -1, c0 = 1 << 30, c1 = -1;
    for (std::size_t i = 0; i < was.size(); i += 3) {
        if (grid[i] == was[i] && grid[i + 1] == was[i + 1] && grid[i + 2] == was[i + 2]) continue;
        const int id = static_cast<int>(i / 3);
        r0 = std::min(r0, id / columns);
        r1 = std::max(r1, id / columns);
        c0 = std::min(c0, id % columns);
        c1 = std::max(c1, id % columns);
        for (const float* p : {grid + i, was.data() + i}) repair::Enclose(box, Vector3d(p[0], p[1], p[2]));
    }
    if (r1 < 0) return true;
    const bool whole = (r1 - r0 + 1) * (c1 - c0 + 1) > kMostPointsMeasuredAround;
    const Faults after = whole ? g.All() : g.AroundBlock(r0, r1, c0, c1, box);
    std::swap_ranges(grid, grid + was.size(), was.begin());
    const Faults before = whole ? g.All() : g.AroundBlock(r0, r1, c0, c1, box);
    std::swap_ranges(grid, grid + was.size(), was.begin());
    return !after.WorseThan(before);
}

// Moves the grid points `ids` (indices, row by row) to where `to` holds
// them, kept where no fault around them gets worse; else, with what that
// breaks around them mended by the repair's own moves, kept where no fault
// around them then comes out worse. Whether kept.
bool KeepGroupMove(GridFaults& g, float* grid, int rows, int columns, const std::vector<int>& ids, const float* to) {
    int r0 = rows, r1 = -1, c0 = columns, c1 = -1;
    const Vector3d first = g.At(ids[0] / columns, ids[0] % columns);
    std::array<Vector3d, 2> box{first, first};
    for (const int id : ids) {
        r0 = std::min(r0, id / columns);
        r1 = std::max(r1, id / columns);
        c0 = std::min(c0, id % columns);
        c1 = std::max(c1, id % columns);
        repair::Enclose(box, g.At(id / columns, id % columns));
        repair::Enclose(box, Vector3d(to[3 * id], to[3 * id + 1], to[3 * id + 2]));
    }
    // Measured as NoWorseThan measures it, before the move and after.
    const bool whole = (r1 - r0 + 1) * (c1 - c0 + 1) > kMostPointsMeasuredAround;
    const Faults before = whole ? g.All() : g.AroundBlock(r0, r1, c0, c1, box);
    std::vector<Vector3d> from;
    for (const int id : ids) {
        from.push_back(g.At(id / columns, id % columns));
        g.Set(id / columns, id % columns, Vector3d(to[3 * id], to[3 * id + 1], to[3 * id + 2]));
    }
    if (!(whole ? g.All() : g.AroundBlock(r0, r1, c0, c1, box)).WorseThan(before)) return true;
    std::vector<float> was(grid, grid + 3 * static_cast<std::size_t>(rows) * columns);
    for (std::size_t k = 0; k < ids.size(); ++k)
        for (int a = 0; a < 3; ++a) was[3 * static_cast<std::size_t>(ids[k]) + a] = static_cast<float>(from[k][a]);
    const auto find = [&](std::vector<FaultPlace>& found) {
        if (whole)
            g.All(&found);
        else
            g.AroundBlock(r0, r1, c0, c1, box, &found);
        if (found.size() > kMostPlacesAroundAMove) found.clear();
    };
    std::vector<FaultPlace> places;
    find(places);
    int rounds = 0, moves = 0;
    // Point by point and column by column: a block moved here would carry
    // the proposed points off where the proposal put them.
    MendRounds(g, places, find, kMostRepairRounds, rounds, moves, false);
    if (moves > 0 && NoWorseThan(g, grid, was, columns, box)) return true;
    std::copy(was.begin(), was.end(), grid);
    return false;
}

// KeepProposedMoves on the grid g scans; with `at`, only the groups that move
// a point of a fault found there.
int KeepProposed(GridFaults& g, float* grid, const float* proposed, int rows, int columns,
                 const std::vector<FaultPlace>* at = nullptr) {
    const auto movedAt = [&](int id) {
        return proposed[3 * id] != grid[3 * id] || proposed[3 * id + 1] != grid[3 * id + 1] ||
               proposed[3 * id + 2] != grid[3 * id + 2];
    };
    // Groups of neighbouring points the proposal moves, found row by row. The
    // repair's moves around one group may move points of the next: those
    // then move from where they stand.
    std::vector<char> seen(static_cast<std::size_t>(rows) * columns, 0), atFault;
    if (at) {
        atFault.assign(seen.size(), 0);
        for (const FaultPlace& place : *at) atFault[static_cast<std::size_t>(place.row) * columns + place.column] = 1;
    }
    std::vector<int> group, stack;
    int kept = 0;
    for (int start = 0; start < rows * columns; ++start) {
        if (seen[start] || !movedAt(start)) continue;
        group.clear();
        stack.assign(1, start);
        seen[start] = 1;
        while (!stack.empty()) {
            const int id = stack.back();
            stack.pop_back();
            group.push_back(id);
            const int r = id / columns, c = id % columns;
            for (int rr = std::max(0, r - 1); rr <= std::min(rows - 1, r + 1); ++rr)
                for (int cc = std::max(0, c - 1); cc <= std::min(columns - 1, c + 1); ++cc) {
                    const int n = rr * columns + cc;
                    if (!seen[n] && movedAt(n)) {
                        seen[n] = 1;
                        stack.push_back(n);
                    }
                }
        }
        if (at && std::none_of(group.begin(), group.end(), [&](int id) { return atFault[id] != 0; })) continue;
        if (KeepGroupMove(g, grid, rows, columns, group, proposed)) ++kept;
    }
    return kept;
}

}  // namespace

int KeepProposedMoves(float* grid, const float* proposed, int rows, int columns, const std::vector<SceneGumLine>& lines,
                      int outSide) {
    if (!grid || !proposed || rows < 4 || columns < 6) return 0;
    GridFaults g(grid, rows, columns, lines, outSide);
    return KeepProposed(g, grid, proposed, rows, columns);
}

namespace {

// The grid points within kOverlapReachMm of where two crowns overlap, as the
// repair leaves them.
std::vector<int> PointsNearOverlaps(const float* grid, int rows, int columns, const std::vector<SceneGumLine>& lines) {
    const std::vector<Vector3d> overlaps = repair::CrownOverlapPoints(lines);
    std::vector<int> near;
    if (overlaps.empty()) return near;
    for (int id = 0; id < rows * columns; ++id)
        if (repair::NearOverlap(overlaps, Vector3d(grid[3 * id], grid[3 * id + 1], grid[3 * id + 2])))
            near.push_back(id);
    return near;
}

// Cycles of the mending: the passes propose where the grid's points go, the
// grid points near where two crowns overlap left as they are; of the groups
// that move a point at a fault the last cycle left (`places`), those passing
// the accept test are kept; the repair mends what is left. Again while a
// cycle leaves the grid's faults fewer with none worse, kMostMendCycles in
// all; the cycle that does not is undone. report: the faults as built and
// what the cycles leave.
void MendInCycles(GridFaults& g, float* grid, int rows, int columns, const std::vector<SceneGumLine>& lines,
                  int outSide, std::vector<FaultPlace>& places, GumRepairReport& report) {
    const std::size_t size = 3 * static_cast<std::size_t>(rows) * columns;
    const std::vector<int> held = PointsNearOverlaps(grid, rows, columns, lines);
    const Faults built = report.before;
    for (int cycle = 0; cycle < kMostMendCycles && !report.after.None(); ++cycle) {
        const std::vector<float> was(grid, grid + size);
        const GumRepairReport last = report;
        std::vector<float> proposed = was;
        for (const MendStep step : kMendSteps) ApplyStep(step, proposed.data(), rows, columns, lines, outSide, held);
        KeepProposed(g, grid, proposed.data(), rows, columns, &places);
        report = Repair(g, &places);
        report.rounds += last.rounds;
        report.moves += last.moves;
        if (cycle > 0 && !report.after.MendsOn(last.after)) {
            std::copy(was.begin(), was.end(), grid);
            report = last;
            break;
        }
    }
    report.before = built;
}

}  // namespace

void MendBuiltGum(float* grid, int rows, int columns, const std::vector<SceneGumLine>& lines, int outSide,
                  MendedSurface surface, int jaw, const std::string& debugFile) {
    if (!grid) return;
    const auto name = surface == MendedSurface::First ? "first gum surface" : "second gum surface";
    if (rows < 4 || columns < 6) {
        WriteGumRepairReport(GumRepairReport(), name, jaw, debugFile);
        return;
    }
    // One scan of the grid for all: what it finds of the crowns and lines the
    // moves do not change. A gum built without a fault stays as built; of
    // what the passes propose, only the moves of a fault's points are tried.
    GridFaults g(grid, rows, columns, lines, outSide);
    GumRepairReport report;
    std::vector<FaultPlace> places;
    report.before = report.after = g.All(&places);
    if (!report.before.None()) MendInCycles(g, grid, rows, columns, lines, outSide, places, report);
    WriteGumRepairReport(report, name, jaw, debugFile);
}

}  // namespace gum

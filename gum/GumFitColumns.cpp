// The grid fit's passes that lay each column: the skin cut by the column's
// plane and bent through its rims and crest, the flanks eased along the
// arch, kept beneath the crowns, and written back into the grid.
#include "gum/GumFitPasses.h"
#include "gum/GumSurfaceCommon.h"

#include <cmath>

namespace gum::fit {

namespace {

// The share of a column's rows on either flank.
constexpr double kFrontShare = 0.38;
// How far down a flank the pull towards the rim fades out.
constexpr double kFlankFadeMm = 6.0;
// A rim standing higher than this above the crest's end next to it is laid
// on that end, where the rims lie closer together than kNarrowRimsMm, or
// closer than kFairlyNarrowRimsMm and the rim stands more than kSteepRimRatio
// times as high above the end as it stands out beyond it: a narrow tip
// carried between rims 4-5 mm apart folds beneath a rim straight above it.
constexpr double kRimAboveCrestMm = 0.1;
constexpr double kNarrowRimsMm = 3.0;
constexpr double kFairlyNarrowRimsMm = 5.0;
constexpr double kSteepRimRatio = 3.0;
// A flank meets its rim where it first comes this much farther from it than
// its nearest.
constexpr double kMeetSlackMm = 0.25;
// A column turns back under a rim where, on its way in, it strays this much
// farther from the rim than where it first came near.
constexpr double kTurnAwayMm = 0.5;
// A crest's end this close to its rim lies on it.
constexpr double kCrestEndOnRimMm = 0.1;
// Passes of easing the flanks' lower rows.
constexpr int kEasePasses = 12;
// Neighbouring columns' flank points keep at least this far apart along the
// arch, row by row, in at most this many passes; the rows this close to a
// rim are left as laid.
constexpr double kFlankOrderGapMm = 0.05;
// A flank tucked in beneath the crest by less than this below its first row
// is left as it lies.
constexpr double kTuckedDeepMm = 0.5;
constexpr int kFlankOrderPasses = 24;
constexpr int kFlankOrderRimRows = 2;

// count points evenly along the part of the column between lengths s and e
// (s > e runs backwards), each moved by move(length).
template <class Move>
void SamplePart(const Column& col, double s, double e, int count, Move move, std::vector<Vector3d>& out) {
    for (int i = 0; i < count; ++i) {
        const double at = count > 1 ? s + (e - s) * i / (count - 1) : s;
        out.push_back(PointAlong(col, at) + move(at));
    }
}

// The pull fades out down a flank, and is gone at its base line however
// short the flank.
double Fading(double from, double flank) {
    const double reach = std::min(kFlankFadeMm, flank);
    return from < reach ? 0.5 * (1.0 + std::cos(M_PI * from / reach)) : 0.0;
}

// The length along the column of the first place, from its front end or
// from its back end, that comes within reach of q, and its distance from q;
// false when none does.
bool FirstWithin(const Column& col, const Vector3d& q, double reach, bool fromFront, double* s, double* distance) {
    const std::size_t n = col.points.size();
    // Past this squared distance the root is sure to come out beyond reach:
    // most pieces are passed over without one.
    const double beyond = reach * reach * (1.0 + 1e-9);
    for (std::size_t k = 1; k < n; ++k) {
        const std::size_t i = fromFront ? k : n - k;
        const Vector3d a = col.points[i - 1], e = col.points[i] - a;
        const double ee = e.Dot(e);
        const double t = ee > 0.0 ? std::clamp((q - a).Dot(e) / ee, 0.0, 1.0) : 0.0;
        const double squared = (a + e * t - q).SquaredLength();
        if (!(squared <= beyond)) continue;
        const double d = std::sqrt(squared);
        if (d <= reach) {
            *s = col.along[i - 1] + t * (col.along[i] - col.along[i - 1]);
            *distance = d;
            return true;
        }
    }
    return false;
}

// Where along the column each rim (on the column's plane) is met, s, and
// how far off the column it lies, d.
void MeetRims(const Column& col, const Vector3d (&rims)[2], double (&s)[2], double (&d)[2]) {
    for (int side = 0; side < 2; ++side) {
        s[side] = NearestAlong(col, rims[side], &d[side]);
        // Where the skin crumples beside a moved tooth, its column turns
        // back under the rim and comes nearest it past the turn: the flank
        // would run in beneath the crest and out again. It meets the rim
        // where it first comes about as near, from its own base line.
        double outer = 0.0, e = 0.0;
        if (!FirstWithin(col, rims[side], d[side] + kMeetSlackMm, side == 0, &outer, &e) ||
            !(side == 0 ? outer < s[side] : outer > s[side]))
            continue;
        // Only where it turns back: in between it strays from the rim.
        double away = 0.0;
        for (std::size_t i = 0; i < col.points.size(); ++i)
            if ((col.along[i] - outer) * (col.along[i] - s[side]) < 0.0)
                away = std::max(away, (col.points[i] - rims[side]).Length());
        if (away < e + kTurnAwayMm) continue;
        s[side] = outer;
        d[side] = e;
    }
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
            if (t0 < t1 && std::max(e[0], e[1]) <= kColumnReachMm) {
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
}

// A rim standing beyond the crest's first or last point would fold the
// column back on itself there: it moves onto that point, and the flank
// below is pulled up to it.
void KeepRimsOffCrest(const Column& col, Station& st) {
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
    // rises gently enough from them, unless the rim stands almost
    // straight above the crest's end (mixed from a much higher
    // neighbour's rim over the end of a flat line, a crown opened
    // level): the column would drop straight down onto the crest.
    const double width = (st.rim[1] - st.rim[0]).Length();
    if (!st.end && width < kFairlyNarrowRimsMm) {
        const Vector3d w = UnitVector(way);
        Vector3d up = PointAlong(col, CrestTop(col)) - (col.points.front() + col.points.back()) * 0.5;
        up = UnitVector(up - w * up.Dot(w));
        auto standsAbove = [&](const Vector3d& rim, const Vector3d& end, double out) {
            const double rise = (rim - end).Dot(up);
            return rise > kRimAboveCrestMm && (width < kNarrowRimsMm || rise > kSteepRimRatio * out);
        };
        if (standsAbove(st.rim[0], first, (first - st.rim[0]).Dot(w))) {
            st.rim[0] = first;
            st.rimOnLine[0] = true;
        }
        if (standsAbove(st.rim[1], last, (st.rim[1] - last).Dot(w))) {
            st.rim[1] = last;
            st.rimOnLine[1] = true;
        }
    }
}

// A crest laid shorter than this, each of its ends this much farther from
// its rim than the crest is long, is gathered about one point.
constexpr double kShortCrestMm = 0.3;
constexpr double kShortCrestRiseRatio = 4.0;

Vector3d CrestPoint(const Station& st, const Vector3d& p) {
    return st.crestOffPlane ? p : OntoPlane(p, st.origin, st.normal);
}

bool ShortCrestAboveRims(const Station& st, double span) {
    if (st.papilla.empty() || span >= kShortCrestMm) return false;
    return (CrestPoint(st, st.papilla.front()) - st.rim[0]).Length() > kShortCrestRiseRatio * span &&
           (CrestPoint(st, st.papilla.back()) - st.rim[1]).Length() > kShortCrestRiseRatio * span;
}

// The column's points: its flanks down from the rims at s0 and s1, the pull
// towards each rim fading down the flank, and its crest between them.
void LayColumn(const Column& col, const Station& st, double s0, double s1, int rows, RimRows rimRows,
               std::vector<Vector3d>& placed) {
    const int rimRow0 = rimRows.front, rimRow1 = rimRows.back, lineSteps = rimRows.LineSteps();
    const Vector3d d0 = st.rim[0] - PointAlong(col, s0), d1 = st.rim[1] - PointAlong(col, s1);
    SamplePart(col, 0.0, s0, rimRow0 + 1, [&](double at) { return d0 * Fading(s0 - at, s0); }, placed);
    placed.pop_back();
    // The crest runs straight across beneath the crown, or keeps its
    // shape where the fit fades out; between two teeth it rises through
    // their gum lines' ends (or the papilla between their tips), each
    // on a row of its own.
    // The rows next to the rims carry the gum line wherever the column
    // crosses it (on a tooth the rims themselves), so the line runs
    // along the mesh's edges from column to column.
    // A tip that comes to a point (a crown opened at a corner carries its
    // line's tip in a few points lying together) is a papilla of one point.
    double span = 0.0;
    for (std::size_t k = 1; k < st.papilla.size(); ++k) span += (st.papilla[k] - st.papilla[k - 1]).Length();
    if (st.fade == 1.0 && lineSteps >= 1 && !st.papilla.empty() && span < kCrestEndOnRimMm) {
        // A papilla mixed from two tips is one point: the crest's rows share
        // out from halfway up to it to halfway down again, none left
        // standing on another (the quads between would shrink to slivers
        // and fold); nearer the rims they would rise onto an overhanging
        // crown beside the space.
        Vector3d middle(0, 0, 0);
        for (const Vector3d& p : st.papilla) middle = middle + p * (1.0 / static_cast<double>(st.papilla.size()));
        const Vector3d top = OntoPlane(middle, st.origin, st.normal);
        placed.push_back(st.rim[0]);
        PlaceAlong({Mix(st.rim[0], top, 0.5), top, Mix(top, st.rim[1], 0.5)}, lineSteps, placed);
        placed.push_back(st.rim[1]);
    } else if (st.fade == 1.0 && lineSteps >= 1 && ShortCrestAboveRims(st, span)) {
        // A crest barely longer than a point, standing well above both
        // rims, spreads its rows half-way down to them as well: gathered on
        // it, the faces to the next column fan out from one point over the
        // crown beside it.
        std::vector<Vector3d> inner{Mix(st.rim[0], CrestPoint(st, st.papilla.front()), 0.5)};
        for (const Vector3d& p : st.papilla) inner.push_back(CrestPoint(st, p));
        inner.push_back(Mix(CrestPoint(st, st.papilla.back()), st.rim[1], 0.5));
        placed.push_back(st.rim[0]);
        PlaceAlong(inner, lineSteps, placed);
        placed.push_back(st.rim[1]);
    } else if (st.fade == 1.0 && lineSteps >= 1) {
        std::vector<Vector3d> inner;
        if (st.papilla.empty()) inner = {st.rim[0], st.rim[1]};
        for (const Vector3d& p : st.papilla) inner.push_back(st.crestOffPlane ? p : OntoPlane(p, st.origin, st.normal));
        // A crest's end next to its rim is laid on it, as a tooth column's
        // rows next to its rims are: a row standing a hair off the rim's
        // would leave slivers between this column and the next, which fold.
        if ((inner.front() - st.rim[0]).Length() < kCrestEndOnRimMm)
            inner.front() = st.rim[0];
        if ((inner.back() - st.rim[1]).Length() < kCrestEndOnRimMm)
            inner.back() = st.rim[1];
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
    SamplePart(col, s1, col.along.back(), rows - rimRow1,
               [&](double at) { return d1 * Fading(at - s1, col.along.back() - s1); }, placed);
}

// A skin looping back over itself (its section curves loop beside a ragged
// crown border) gives a flank that climbs back towards its base before it
// reaches the rim: the points it climbs back over are left out, and the
// flank runs on from where it turned once it passes that height again.
void CutFlankLoops(const Vector3d (&rims)[2], std::vector<Vector3d>& raw) {
    const int count = static_cast<int>(raw.size());
    std::vector<char> keep(static_cast<std::size_t>(count), 1);
    // Each flank up to the skin's point nearest its rim at most: the crest
    // beyond runs across and down the other flank.
    // The row from..to (both included) nearest p; of rows as near, `first`
    // or else the first reached.
    auto nearestOf = [&](const Vector3d& p, int from, int to, int first) {
        int at = first;
        double nearest = (raw[at] - p).Length();
        for (int r = from; r <= to; ++r) {
            const double d = (raw[r] - p).Length();
            if (d < nearest) {
                at = r;
                nearest = d;
            }
        }
        return at;
    };
    int nearest[2] = {nearestOf(rims[0], 0, count - 1, 0), nearestOf(rims[1], 0, count - 1, count - 1)};
    if (nearest[0] > nearest[1]) {
        // A rim lying nearest the other side's flank, where the skin bulges
        // out above a narrow neck: each is met on its own side of the
        // skin's top, as MeetRims meets them.
        double far = 0.0;
        const int peak = static_cast<int>(FarthestFromEnds(raw, &far));
        nearest[0] = nearestOf(rims[0], 0, peak, 0);
        nearest[1] = nearestOf(rims[1], peak, count - 1, count - 1);
        if (nearest[0] > nearest[1]) return;
    }
    for (int side = 0; side < 2; ++side) {
        const int from = side == 0 ? 0 : count - 1, step = side == 0 ? 1 : -1;
        const Vector3d base = raw[from], up = rims[side] - base;
        const double rim = up.Dot(up);
        // Nor may it climb above the rim's height over the base line short
        // of the rim and come back out and down onto it: the crest leaving
        // the rim would pass beneath that bulge, through the flank.
        const Vector3d across = UnitVector(raw.back() - raw.front()) * (side == 0 ? 1.0 : -1.0);
        const Vector3d rise = up - across * up.Dot(across);
        const double top = rise.Dot(rise);
        auto bulges = [&](const Vector3d& p) {
            return (p - base).Dot(rise) > top && (p - rims[side]).Dot(across) > 0.0;
        };
        double reached = 0.0;
        for (int r = from + step; r != nearest[side] + step; r += step) {
            const double h = (raw[r] - base).Dot(up);
            if (h >= rim) break;
            if (h <= reached || bulges(raw[r]))
                keep[r] = 0;
            else
                reached = h;
        }
    }
    int kept = 0;
    for (int r = 0; r < count; ++r)
        if (keep[r]) raw[kept++] = raw[r];
    raw.resize(kept);
}

// Column c afresh, or nothing where the skin stays as it was. raw is kept
// between calls for its room.
void PlaceColumn(const Grid& grid, const GridAxes& axes, RimRows rimRows, int c, Station& st,
                 std::vector<Vector3d>& raw, std::vector<Vector3d>& placed) {
    // Past the end tooth's gum line the skin stays as it was: the caps
    // are rebuilt with every change, and a plane cut there would shift
    // with them.
    if (st.fade <= 0.0) return;
    const Vector3d rims[2] = {OntoPlane(st.rim[0], st.origin, st.normal), OntoPlane(st.rim[1], st.origin, st.normal)};
    // A tooth's column beside an end cap (the end tooth tipped or turned
    // towards it) may pass beyond where the skin's rows end: its rows close
    // onto the cap's points, as the columns between the tooth and the cap do.
    bool cut = st.valid && CutSkin(grid, axes, st.origin, st.normal, st.near, st.end, raw);
    if (!cut && st.valid && !st.end) cut = CutSkin(grid, axes, st.origin, st.normal, st.near, true, raw);
    if (!cut) {
        raw.clear();
        for (int r = 0; r < grid.rows; ++r) raw.push_back(GridPoint(grid, r, c));
        st.fade = 0.0;
    } else
        CutFlankLoops(rims, raw);
    const Column col = SmoothColumn(raw);
    double s[2], d[2];
    MeetRims(col, rims, s, d);
    for (int side = 0; side < 2; ++side)
        st.rim[side] = PointAlong(col, s[side]) + (rims[side] + st.shift[side] - PointAlong(col, s[side])) * st.fade;
    if (!(s[0] < s[1]) || std::max(d[0], d[1]) > kColumnReachMm + st.rimsLowered) {
        // Nothing to meet: the column as cut, laid out as the others.
        s[0] = kFrontShare * col.along.back();
        s[1] = (1.0 - kFrontShare) * col.along.back();
        st.rim[0] = PointAlong(col, s[0]);
        st.rim[1] = PointAlong(col, s[1]);
        st.fade = 0.0;
    }
    if (st.fade == 1.0 && rimRows.LineSteps() >= 1 && !st.papilla.empty()) KeepRimsOffCrest(col, st);
    LayColumn(col, st, s[0], s[1], grid.rows, rimRows, placed);
}

}  // namespace

RimRows RimRowsFor(int rows) {
    const int front = static_cast<int>(std::lround(kFrontShare * (rows - 1)));
    return {front, rows - 1 - front};
}

std::vector<std::vector<Vector3d>> PlaceColumns(const Grid& grid, RimRows rims, std::vector<Station>& stations) {
    std::vector<std::vector<Vector3d>> placed(grid.columns);
    std::vector<Vector3d> raw;
    const GridAxes axes(grid);
    for (int c = 1; c + 1 < grid.columns; ++c) PlaceColumn(grid, axes, rims, c, stations[c], raw, placed[c]);
    return placed;
}

void EaseFlanks(int rows, RimRows rims, std::vector<std::vector<Vector3d>>& placedColumns) {
    const int columns = static_cast<int>(placedColumns.size()), rimRow0 = rims.front, rimRow1 = rims.back;
    // Planes standing on neighbouring teeth may meet before the base on the
    // inside of a tight curve.
    // Copied once: every pass writes the same points afresh, and the rest
    // are the same in both.
    std::vector<std::vector<Vector3d>> eased = placedColumns;
    for (int pass = 0; pass < kEasePasses; ++pass) {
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

void KeepFlanksInOrder(RimRows rims, const std::vector<Station>& stations,
                       std::vector<std::vector<Vector3d>>& placedColumns) {
    const int columns = static_cast<int>(placedColumns.size());
    if (columns < 2 || static_cast<int>(stations.size()) < columns) return;
    const std::size_t rows = placedColumns[columns / 2].size();
    auto fitted = [&](int c) {
        return placedColumns[c].size() == rows && stations[c].valid && stations[c].fade == 1.0 && !stations[c].end;
    };
    // The way along the arch between each column and the next.
    std::vector<Vector3d> way(columns, Vector3d(0, 0, 0));
    for (int c = 0; c + 1 < columns; ++c)
        if (fitted(c) && fitted(c + 1)) way[c] = UnitVector(stations[c].normal + stations[c + 1].normal);
    for (int r = 0; r < static_cast<int>(rows); ++r) {
        if (r > rims.front - kFlankOrderRimRows && r < rims.back + kFlankOrderRimRows) continue;
        for (int pass = 0; pass < kFlankOrderPasses; ++pass) {
            bool moved = false;
            for (int c = 0; c + 1 < columns; ++c) {
                if (way[c].Length() == 0.0) continue;
                Vector3d &a = placedColumns[c][r], &b = placedColumns[c + 1][r];
                const double apart = (b - a).Dot(way[c]);
                if (apart >= kFlankOrderGapMm) continue;
                const Vector3d half = way[c] * (0.5 * (kFlankOrderGapMm - apart));
                a = a - half;
                b = b + half;
                moved = true;
            }
            if (!moved) break;
        }
    }
}

void KeepMixedRimsBeneathCrowns(const std::vector<FitLine>& lines, std::vector<Station>& stations) {
    // Only a rim deep inside a crown moves here (no clearance kept): one
    // just touching it is kept clear when its column is.
    std::vector<CrownAxis> crownAxes(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].line->underside) crownAxes[i] = CrownAxisOf(*lines[i].line);
    for (Station& st : stations) {
        if (!st.valid || st.end || st.fade != 1.0) continue;
        for (int side = 0; side < 2; ++side) {
            if (st.rimOnLine[side]) continue;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const SceneGumLine& line = *lines[i].line;
                if (!line.underside || !WithinReach(crownAxes[i], st.rim[side])) continue;
                Vector3d q = Apply(line.toMesh, st.rim[side]);
                if (line.underside->KeepBeneath(q, 0.0, false))
                    st.rim[side] = OntoPlane(Apply(line.toScene, q), st.origin, st.normal);
            }
        }
    }
}

void KeepColumnsBeneathCrowns(const Grid& grid, RimRows rims, const std::vector<FitLine>& lines,
                              const std::vector<Station>& stations, const TipArcs& tips, bool beneathAround,
                              std::vector<std::vector<Vector3d>>& placedColumns) {
    const int rows = grid.rows, columns = grid.columns, n = static_cast<int>(lines.size());
    const int rimRow0 = rims.front, rimRow1 = rims.back;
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
        if (lines[i].line->underside) crownAxes[i] = CrownAxisOf(*lines[i].line);
    for (int c = 0; c < columns; ++c) {
        std::vector<Vector3d>& placed = placedColumns[c];
        const bool fitted = placed.size() == static_cast<std::size_t>(rows);
        if (!fitted) {
            placed.clear();
            for (int r = 0; r < rows; ++r) placed.push_back(GridPoint(grid, r, c));
        }
        // A crest running between two tips, on neither gum line, keeps
        // beneath the crowns as well, and so do rims standing between the
        // rims of two teeth.
        const Station& st = stations[c];
        const bool onLine = fitted && st.fade == 1.0 && (st.line >= 0 || tips.arcs[c].size() >= 2);
        for (int i = 0; i < n; ++i) {
            const SceneGumLine& line = *lines[i].line;
            if (!line.underside || (lines[i].centre - placed[rows / 2]).Length() > kUndersideReachMm) continue;
            for (int r = 0; r < rows; ++r) {
                if (onLine && r >= rimRow0 && r <= rimRow1 && (r != rimRow0 || st.rimOnLine[0]) &&
                    (r != rimRow1 || st.rimOnLine[1]))
                    continue;
                if (!WithinReach(crownAxes[i], placed[r])) continue;
                Vector3d q = Apply(line.toMesh, placed[r]);
                if (line.underside->KeepBeneath(q, kUndersideClearanceMm, beneathAround)) placed[r] = Apply(line.toScene, q);
            }
        }
    }
}

void LayNotchesOnRimRows(RimRows rims, const std::vector<Station>& stations,
                         std::vector<std::vector<Vector3d>>& placedColumns) {
    // The rim then keeps the line on the crest's row, and the edge between
    // the two runs along the line out to the notch: the row keeps the gum
    // line's height along the arch, where a flank's row carrying it would
    // dip beneath its neighbours'. Laid last: eased or kept beneath the
    // crown it lies on, the row would leave the notch again.
    for (std::size_t c = 0; c < placedColumns.size() && c < stations.size(); ++c) {
        const Station& st = stations[c];
        std::vector<Vector3d>& placed = placedColumns[c];
        if (st.fade != 1.0 || placed.size() <= static_cast<std::size_t>(rims.back)) continue;
        for (int side = 0; side < 2; ++side) {
            const int row = side == 0 ? rims.front : rims.back, inner = side == 0 ? row + 1 : row - 1;
            const int outer = side == 0 ? row - 1 : row + 1;
            if (!st.hasNotch[side] || (placed[inner] - placed[row]).Length() >= 1e-6) continue;
            // Out to the notch and on down the flank: the flank's first row,
            // where it stands short of the notch, moves out as far, else the
            // column would fold back there.
            const Vector3d out = UnitVector(st.notch[side] - placed[row]);
            placed[row] = st.notch[side];
            const double shortBy = (st.notch[side] - placed[outer]).Dot(out);
            if (shortBy > 0.0) placed[outer] = placed[outer] + out * shortBy;
        }
    }
}

void StandFlanksBeneathRims(RimRows rims, const std::vector<Station>& stations,
                            std::vector<std::vector<Vector3d>>& placedColumns) {
    for (std::size_t c = 0; c < placedColumns.size() && c < stations.size(); ++c) {
        std::vector<Vector3d>& placed = placedColumns[c];
        if (stations[c].fade != 1.0 || placed.size() <= static_cast<std::size_t>(rims.back + 1) || rims.front < 1)
            continue;
        // A column across a tooth, beneath the crown's ring: a papilla's
        // flank between two teeth bends in beside a turned crown and is left.
        const bool onTooth = stations[c].line >= 0 && stations[c].papilla.empty();
        for (int side = 0; side < 2; ++side) {
            const int row = side == 0 ? rims.front : rims.back, step = side == 0 ? 1 : -1;
            // The way in along the crest: to its first row off the rim.
            int in = row + step;
            while (in != (side == 0 ? rims.back : rims.front) && (placed[in] - placed[row]).Length() < 1e-6) in += step;
            const Vector3d inward = UnitVector(placed[in] - placed[row]);
            Vector3d& first = placed[row - step];
            const double back = (first - placed[row]).Dot(inward);
            if (back > 0.0) first = first - inward * back;
            // Rows below that lie back in as well, across the tooth from rim
            // to rim (a flat-cut crown's foot leaves the flank tucked in
            // beneath its ring for a few rows): the column would crease back
            // over the rim there. The flank runs straight from the rim down
            // to its first row out beyond it instead, its rows shared along.
            const Vector3d across = UnitVector(placed[side == 0 ? rims.back : rims.front] - placed[row]);
            auto tucked = [&](int r) { return (placed[r] - placed[row]).Dot(across); };
            int out = row - 2 * step;
            double deepest = 0.0;
            for (; out >= 0 && out < static_cast<int>(placed.size()) && tucked(out) > 0.0; out -= step)
                deepest = std::max(deepest, tucked(out));
            if (!onTooth || deepest < kTuckedDeepMm || out < 0 || out >= static_cast<int>(placed.size())) continue;
            const int count = (row - out) * step;
            for (int k = 1; k < count; ++k)
                placed[row - k * step] = Mix(placed[row], placed[out], static_cast<double>(k) / count);
        }
    }
}

void WriteColumns(const std::vector<std::vector<Vector3d>>& placedColumns, const Grid& grid) {
    for (int c = 0; c < grid.columns; ++c)
        for (int r = 0; r < grid.rows && r < static_cast<int>(placedColumns[c].size()); ++r) {
            float* p = grid.points + 3 * (static_cast<long>(r) * grid.columns + c);
            p[0] = static_cast<float>(placedColumns[c][r].x);
            p[1] = static_cast<float>(placedColumns[c][r].y);
            p[2] = static_cast<float>(placedColumns[c][r].z);
        }
}

}  // namespace gum::fit

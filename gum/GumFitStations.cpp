// The grid fit's passes that decide where each inner column stands and what
// it carries: the gum lines along the skin, the teeth's shoulders, the
// columns shared out among teeth, spaces and ends, the tips carried past a
// line's end, and the rims settled on the lines' bends.
#include "gum/GumFitPasses.h"
#include "gum/GumSurfaceCommon.h"

#include <algorithm>
#include <cmath>

namespace gum::fit {

namespace {

// A tooth's columns stand this share of its length in from either end of its
// gum line: nearer the tips a plane only grazes the line, both crossings lie
// close together, and the column would be pulled in sideways.
constexpr double kShoulderShare = 0.15;
// Gum lines farther than this from the middle row of the skin are not its.
constexpr double kLineReachMm = 8.0;
// Shares of the columns: each tooth, each space between two teeth, each end.
constexpr double kToothParts = 3.0;
constexpr double kGapParts = 3.0;
constexpr double kEndParts = 2.0;
// Places a rim may settle on along each piece of a gum line.
constexpr int kRimPlaces = 4;
// Steps in which a shoulder's plane that misses its gum line moves in.
constexpr int kShoulderSteps = 5;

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

// How far along the way to a neighbouring column's point a rim may settle:
// a zigzag's corner just past halfway between two columns lies out of the
// middle half of either, and a neighbour that has settled towards this one
// is measured where it stands, so the two never cross.
constexpr double kRimReachShare = 0.6;
// A notch of the line that an edge between two columns' rims passes farther
// than kLineStrayMm is carried by a column whose rim lies within this of it.
constexpr double kNotchReachMm = 1.2;
// A crest point reached from the last and left for the next by walls rising
// or falling more than this many times as far as they move across the column
// lies in a notch.
constexpr double kCrestCliffRatio = 8.0;

// The closed line's point at a place (see CrossLine).
Vector3d PointAtPlace(const std::vector<Vector3d>& q, double place) {
    const int count = static_cast<int>(q.size());
    const double whole = std::floor(place), t = place - whole;
    const int i = ((static_cast<int>(whole) % count) + count) % count;
    return q[static_cast<std::size_t>(i)] + (q[static_cast<std::size_t>((i + 1) % count)] - q[static_cast<std::size_t>(i)]) * t;
}

// Calls f with the places strictly between places a and b, the short way
// round, at every point of the closed line and `parts` - 1 more along each
// of its pieces.
template <class F>
void ForEachPlaceBetween(int count, double a, double b, int parts, F f) {
    double ahead = std::fmod(b - a, static_cast<double>(count));
    if (ahead < 0.0) ahead += count;
    const double step = 1.0 / parts;
    if (ahead <= 0.5 * count)
        for (double m = (std::floor(a * parts) + 1) * step; m < a + ahead; m += step) f(std::fmod(m, count));
    else
        for (double m = (std::ceil(a * parts) - 1) * step; m > a - (count - ahead); m -= step)
            f(std::fmod(std::fmod(m, count) + count, count));
}

// How far p strays from the edge a b, less what it lies beneath the edge
// along `up` (towards the crown's top): the line dipping below the edge runs
// down the flank hanging from it, which meets it there.
double SquaredStrayFromEdge(const Vector3d& p, const Vector3d& a, const Vector3d& b, const Vector3d& up) {
    Vector3d d = p - NearestOnSegment(p, a, b);
    d = d - up * std::min(0.0, d.Dot(up));
    return d.Dot(d);
}

// A spike of the line one point wide rising more than kSpikeRiseMm towards
// the crown, its neighbours within kSpikeShoulderMm of the edge, is left to
// the row next to a rim, which the grid spends on nothing else there (the
// repair brings the gum onto the spike): a rim settled on its tip would leave
// the points on either side of it, straight above the rim, off the flank
// hanging from it.
constexpr double kSpikeRiseMm = kLineStrayMm, kSpikeShoulderMm = 0.5 * kLineStrayMm;
// A tip arc's point rising above both its neighbours by more than
// kArcSpikeLeastMm (less is the line's own unevenness) and standing out from
// the edge joining them by no more than kArcSpikeOutMm is a ragged border's
// spike, which the arc leaves out (LeaveSpikesOffArcs).
constexpr double kArcSpikeLeastMm = 0.05, kArcSpikeOutMm = 0.35;
// A spike rises steeply from its neighbours, at least this much of the way
// to the nearer one: a scan's own unevenness between points far apart
// rises gently, and on an end tooth's tip the cap closes on it.
constexpr double kArcSpikeSteepRatio = 0.4;

// How far the line strays between two of its places from the straight edge
// joining the mesh's points there, a spike left out.
double Stray(const std::vector<Vector3d>& q, const Vector3d& up, const Vector3d& a, double placeA, const Vector3d& b,
             double placeB) {
    const int count = static_cast<int>(q.size());
    double most = 0.0, next = 0.0;
    bool spike = false;
    ForEachBetween(count, placeA, placeB, [&](int k) {
        const double stray = SquaredStrayFromEdge(q[k], a, b, up);
        if (stray <= next) return;
        if (stray <= most) {
            next = stray;
            return;
        }
        next = most;
        most = stray;
        const Vector3d foot = NearestOnSegment(q[k], a, b);
        spike = (q[k] - foot).Dot(up) > kSpikeRiseMm &&
                SquaredStrayFromEdge(q[(k + 1) % count], a, b, up) <= kSpikeShoulderMm * kSpikeShoulderMm &&
                SquaredStrayFromEdge(q[(k + count - 1) % count], a, b, up) <= kSpikeShoulderMm * kSpikeShoulderMm;
    });
    return std::sqrt(spike ? next : most);
}

// The line's point between two of its places that strays farthest from the
// straight edge joining the mesh's points there, -1 where none does.
int FarthestStray(const std::vector<Vector3d>& q, const Vector3d& up, const Vector3d& a, double placeA,
                  const Vector3d& b, double placeB, double* stray) {
    int at = -1;
    double most = 0.0;
    ForEachBetween(static_cast<int>(q.size()), placeA, placeB, [&](int k) {
        const double d = SquaredStrayFromEdge(q[k], a, b, up);
        if (d > most) {
            most = d;
            at = k;
        }
    });
    *stray = std::sqrt(most);
    return at;
}

// How far two strays reach past what the gum may lie off the line.
double Excess(double a, double b) { return std::max(0.0, a - kLineStrayMm) + std::max(0.0, b - kLineStrayMm); }

// A point where a column carries one side of a gum line: a tooth column's
// rim, which may move along the line, or a crest's end between two teeth.
struct Carried {
    int column;
    Vector3d at;   // the mesh's point
    double place;  // along the line (see CrossLine)
    bool movable;
};

// A scanned gum line turns sharp corners and zigzags between two columns of
// a run carrying it, and a ragged border notches it. Where it strays from
// the edge joining two columns' points by more than kLineStrayMm, a tooth
// column's rim moves along the line onto the bend, wherever that leaves the
// least of the line past kLineStrayMm from the edges on either side; on a
// coarse line, whose staircase corners no point of it settles, onto a
// piece of the line between two points.
void SettleRimsOnBends(const std::vector<Vector3d>& q, const Vector3d& up, int side, std::vector<Carried>& run,
                       std::vector<Station>& stations) {
    const std::size_t count = run.size();
    if (count < 3) return;
    std::vector<double> strays(count - 1);
    for (std::size_t j = 0; j + 1 < count; ++j)
        strays[j] = Stray(q, up, run[j].at, run[j].place, run[j + 1].at, run[j + 1].place);
    for (int pass = 0; pass < 2; ++pass) {
        bool moved = false;
        for (std::size_t j = 1; j + 1 < count; ++j) {
            Carried& v = run[j];
            // What both edges beside the rim stray past the limit, together:
            // a rim between two notches settles on one of them even though
            // the other stays as far off.
            double least = Excess(strays[j - 1], strays[j]);
            if (!v.movable || least <= 0.0) continue;
            const Carried &before = run[j - 1], &after = run[j + 1];
            // The rim stays within kRimReachShare of the way from its plane to
            // either neighbour's point as it stands, and close to the plane:
            // farther the column would be drawn across to its neighbour or
            // bent along its flank.
            Station& st = stations[v.column];
            const double back = (before.at - st.origin).Dot(st.normal), ahead = (after.at - st.origin).Dot(st.normal);
            if (!(back < 0.0 && ahead > 0.0)) continue;
            double best = -1.0;
            double bestStrays[2];
            // On a point of the line. Where none helps, as on a coarse line
            // whose corners are steps about as long as the line may stray,
            // a rim still on its plane moves along one of the line's pieces,
            // to the nearest place that brings the line within kLineStrayMm on
            // both sides; a rim settled on a bend keeps it.
            double nearest = 1e300;
            for (const int parts : {1, kRimPlaces}) {
                if (parts > 1 && (best >= 0.0 || st.shift[side].Length() > 0.0)) break;
                ForEachPlaceBetween(static_cast<int>(q.size()), before.place, after.place, parts, [&](double k) {
                    const Vector3d p = PointAtPlace(q, k);
                    const double off = (p - st.origin).Dot(st.normal), shift = (p - st.rim[side]).Length();
                    if (off < kRimReachShare * back || off > kRimReachShare * ahead || shift > kRimShiftMm) return;
                    const double a = Stray(q, up, before.at, before.place, p, k),
                                 b = Stray(q, up, p, k, after.at, after.place);
                    const double excess = Excess(a, b);
                    if (parts > 1 ? excess > 0.0 || shift >= nearest : excess >= least - 1e-3) return;
                    if (parts > 1) nearest = shift;
                    least = excess;
                    best = k;
                    bestStrays[0] = a;
                    bestStrays[1] = b;
                });
            }
            if (best < 0.0) continue;
            v.at = PointAtPlace(q, best);
            v.place = best;
            st.shift[side] = v.at - st.rim[side];
            strays[j - 1] = bestStrays[0];
            strays[j] = bestStrays[1];
            moved = true;
        }
        if (!moved) break;
    }
    // A ragged border's notches lie closer together than the columns: where
    // an edge still strays farther than kLineStrayMm, the notch it passes goes
    // to the nearer of its two columns, or else the other, when it lies
    // within kNotchReachMm out beyond where that column carries the line, more
    // out than along the arch: a rim row stepping sideways along the line
    // would zigzag the column.
    for (std::size_t j = 0; j + 1 < count; ++j) {
        double stray = 0.0;
        const int k = FarthestStray(q, up, run[j].at, run[j].place, run[j + 1].at, run[j + 1].place, &stray);
        if (k < 0 || stray <= kLineStrayMm) continue;
        const Vector3d& notch = q[static_cast<std::size_t>(k)];
        const bool nearer = (notch - run[j].at).Length() <= (notch - run[j + 1].at).Length();
        for (const std::size_t i : {nearer ? j : j + 1, nearer ? j + 1 : j}) {
            Station& st = stations[run[i].column];
            const Vector3d out = UnitVector(st.rim[side] - st.rim[1 - side]), beyond = notch - run[i].at;
            if (st.hasNotch[side] || beyond.Length() > kNotchReachMm || beyond.Dot(out) <= M_SQRT1_2 * beyond.Length())
                continue;
            st.notch[side] = notch;
            st.hasNotch[side] = true;
            break;
        }
    }
}

// Where a cap's column stands.
Station CapStation(const Grid& grid, int column) {
    Station st;
    st.origin = GridPoint(grid, grid.rows / 2, column);
    st.near = column;
    st.valid = true;
    return st;
}

// A column between an end tooth and its cap, at share f of the way from
// the cap (0) to the tooth's shoulder (1).
Station EndStation(const Grid& grid, const std::vector<FitLine>& lines, const Station& cap, const Station& tooth,
                   bool front, double f) {
    const int rows = grid.rows, columns = grid.columns, n = static_cast<int>(lines.size());
    Station st;
    // The planes keep the end tooth's lean out to the cap: a cap's own
    // plane turns with every rebuild (and a cap whose section barely
    // rises has none to speak of).
    // The planes turn about the line joining the ends of the base
    // lines at the cap, from the cap's column to the tooth's: the
    // base lines end there, and planes through that line reach
    // every row and meet one another beneath the gum only.
    st.origin = Mix(cap.origin, tooth.origin, f);
    const int capColumn = front ? 0 : columns - 1;
    const Vector3d footA = GridPoint(grid, 0, capColumn), footB = GridPoint(grid, rows - 1, capColumn);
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
    if (CrossLine(*lines[front ? 0 : n - 1].line, st.origin, st.normal, ends, st.place) > 0.0) {
        st.papilla = {ends[0], ends[1]};
        st.fade = 1.0;
        st.line = front ? 0 : n - 1;
    } else {
        // Past the tip the fit fades out towards the cap, smoothly at
        // both ends: the cap may stand a millimetre or two above the
        // gum line only a millimetre beyond the tip, and a column
        // there taking a share of the fit drops the crest next to
        // the cap into a ridge folded against the cap's lid.
        const Vector3d& tip = lines[front ? 0 : n - 1].tips[front ? 0 : 1];
        const double reach = (tooth.origin - cap.origin).Dot(st.normal);
        const double at = std::abs(reach) > 1e-9 ? (tip - cap.origin).Dot(st.normal) / reach : 0.0;
        const double t = at > 1e-9 ? std::clamp(f / at, 0.0, 1.0) : 0.0;
        st.fade = t * t * (3.0 - 2.0 * t);
    }
    return st;
}

// A space between two teeth this wide along the arch, between their gum
// lines' tips, lacks a tooth: wider than any space crowns leave.
constexpr double kWideSpaceMm = 6.0;

// The crest's point at share t of the way from tip a to tip b, across a
// space that neither gum line reaches, a tooth wide (taken out): the ridge there
// runs no higher than the nearer tip and rises to the other only over the
// half nearer it; mixed straight across, it would stand well above the
// gum line of a long crown beside a short one.
Vector3d LowInSpace(const Vector3d& a, const Vector3d& b, double t, const Station& st, bool wide) {
    const Vector3d mixed = Mix(a, b, t);
    if (!wide) return mixed;
    Vector3d up = UnitVector(Vector3d::Cross(st.normal, st.rim[1] - st.rim[0]));
    if ((mixed - (st.rim[0] + st.rim[1]) * 0.5).Dot(up) < 0.0) up = up * -1.0;
    const double ha = a.Dot(up), hb = b.Dot(up);
    const double fromLower = ha <= hb ? t : 1.0 - t;
    const double u = std::clamp(2.0 * fromLower - 1.0, 0.0, 1.0);
    const double height = std::min(ha, hb) + std::abs(hb - ha) * u * u * (3.0 - 2.0 * u);
    const double over = mixed.Dot(up) - height;
    return over > 0.0 ? mixed - up * over : mixed;
}

// The rims of a column across a space a tooth wide, mixed from the rims of
// the teeth on either side, follow the crest's course: no higher than the
// nearer lower rim, rising to the other only over the half nearer it. Mixed
// straight across, beside a long crown they stand well above its gum line
// while the crest between them lies low, a trough between two ridges.
// `crest` is the crest mixed straight across, before it was kept low: the
// gum lines rise from the rims to their tips, towards the crowns.
void LowerRimsInSpace(const Station& last, const Station& first, double f, const Vector3d& crest, Station& st) {
    Vector3d up = UnitVector(Vector3d::Cross(st.normal, st.rim[1] - st.rim[0]));
    if ((crest - (st.rim[0] + st.rim[1]) * 0.5).Dot(up) < 0.0) up = up * -1.0;
    for (int k = 0; k < 2; ++k) {
        const double ha = last.rim[k].Dot(up), hb = first.rim[k].Dot(up);
        const double fromLower = ha <= hb ? f : 1.0 - f;
        const double u = std::clamp(2.0 * fromLower - 1.0, 0.0, 1.0);
        const double height = std::min(ha, hb) + std::abs(hb - ha) * u * u * (3.0 - 2.0 * u);
        const double over = st.rim[k].Dot(up) - height;
        if (over > 0.0) st.rim[k] = st.rim[k] - up * over;
        st.rimsLowered = std::max(st.rimsLowered, over);
    }
}

// A column in the space between teeth i and i + 1, at share f of the way
// from the one's last column to the other's first.
Station GapStation(const std::vector<FitLine>& lines, const Shoulders& shoulders, int i, double f) {
    const Station &last = shoulders.last[i], &first = shoulders.first[i + 1];
    Station st;
    st.origin = Mix(last.origin, first.origin, f);
    st.normal = UnitVector(Mix(last.normal, first.normal, f));
    st.rim[0] = Mix(last.rim[0], first.rim[0], f);
    st.rim[1] = Mix(last.rim[1], first.rim[1], f);
    Vector3d a[2], b[2];
    double placesA[2], placesB[2];
    const double spanA = CrossLine(*lines[i].line, st.origin, st.normal, a, placesA);
    const double spanB = CrossLine(*lines[i + 1].line, st.origin, st.normal, b, placesB);
    if (spanA > 0.0 || spanB > 0.0) {
        const Vector3d* ends = spanA >= spanB ? a : b;
        st.papilla = {ends[0], ends[1]};
        st.place[0] = spanA >= spanB ? placesA[0] : placesB[0];
        st.place[1] = spanA >= spanB ? placesA[1] : placesB[1];
        st.line = spanA >= spanB ? i : i + 1;
        // Teeth standing side by side across the plane (a line reaching
        // past its neighbour's tip): the plane crosses the other line too,
        // beyond the crest's end and out past the rim there, and the rim on
        // that side moves out onto it.
        if (spanA > 0.0 && spanB > 0.0) {
            const Vector3d* other = spanA >= spanB ? b : a;
            const Vector3d way = st.rim[1] - st.rim[0];
            if ((st.papilla.front() - other[1]).Dot(way) > 0.0 && (st.rim[0] - other[0]).Dot(way) > 0.0) {
                st.rim[0] = other[0];
                st.rimOnLine[0] = true;
            }
            if ((other[0] - st.papilla.back()).Dot(way) > 0.0 && (other[1] - st.rim[1]).Dot(way) > 0.0) {
                st.rim[1] = other[1];
                st.rimOnLine[1] = true;
            }
        }
    } else {
        const Vector3d &tipA = lines[i].tips[1], &tipB = lines[i + 1].tips[0];
        const double da = (tipA - st.origin).Dot(st.normal), db = (tipB - st.origin).Dot(st.normal);
        if (da < 0.0 && db > 0.0) {
            const double t = -da / (db - da);
            // Whether the space is a tooth wide is asked once for the whole
            // space, across its middle: asked column by column, along planes
            // that turn as the arch does, a space just that wide is so for
            // some columns and not for others, and its crest drops and rises
            // again between them.
            const Vector3d across = UnitVector(Mix(last.normal, first.normal, 0.5));
            const bool wide = (tipB - tipA).Dot(across) >= kWideSpaceMm;
            st.papilla = {LowInSpace(tipA, tipB, t, st, wide)};
            if (wide) LowerRimsInSpace(last, first, f, Mix(tipA, tipB, t), st);
        }
    }
    st.near = static_cast<int>(std::lround(last.near + (first.near - last.near) * f));
    st.valid = true;
    return st;
}

}  // namespace

std::vector<FitLine> LinesAcrossSkin(const Grid& grid, const std::vector<SceneGumLine>& all) {
    const int rows = grid.rows, columns = grid.columns;
    std::vector<FitLine> lines;
    for (const SceneGumLine& line : all) {
        Vector3d sum(0, 0, 0);
        for (const Vector3d& p : line.points) sum = sum + p;
        const Vector3d centre = sum * (1.0 / static_cast<double>(line.points.size()));
        // A line beyond the skin's end caps belongs to the gum on the far
        // side of a tooth without a gum line.
        double nearest = 1e300;
        int at = 0;
        for (int c = 0; c < columns; ++c) {
            const double d = (GridPoint(grid, rows / 2, c) - centre).Length();
            if (d < nearest) {
                nearest = d;
                at = c;
            }
        }
        if (nearest > kLineReachMm || at < 1 || at > columns - 2 || line.width <= 0.0) continue;
        FitLine fit;
        fit.line = &line;
        fit.centre = centre;
        lines.push_back(fit);
    }
    return lines;
}

Vector3d WayAlongSkin(const Grid& grid, const std::vector<FitLine>& lines) {
    return lines.size() > 1 ? lines.back().centre - lines.front().centre
                            : GridPoint(grid, grid.rows / 2, grid.columns - 1) - GridPoint(grid, grid.rows / 2, 0);
}

void SpanLinesAlongSkin(std::vector<FitLine>& lines, const Vector3d& way) {
    const int n = static_cast<int>(lines.size());
    for (int i = 0; i < n; ++i) {
        FitLine& fit = lines[i];
        const Vector3d towards = n > 1 ? lines[std::min(i + 1, n - 1)].centre - lines[std::max(i - 1, 0)].centre : way;
        Vector3d a = fit.line->along;
        if (a.Dot(towards) < 0.0) a = a * -1.0;
        fit.axis = a;
        fit.lo = 1e300;
        fit.hi = -1e300;
        for (const Vector3d& p : fit.line->points) {
            const double x = (p - fit.centre).Dot(a);
            if (x < fit.lo) fit.tips[0] = p;
            if (x > fit.hi) fit.tips[1] = p;
            fit.lo = std::min(fit.lo, x);
            fit.hi = std::max(fit.hi, x);
        }
    }
}

SkinLean LeanOfSkin(const Grid& grid, const Vector3d& way, const std::vector<FitLine>& lines) {
    SkinLean lean;
    lean.normals.resize(grid.columns);
    lean.middles.resize(grid.columns);
    for (int c = 0; c < grid.columns; ++c) {
        std::vector<Vector3d> raw;
        for (int r = 0; r < grid.rows; ++r) raw.push_back(GridPoint(grid, r, c));
        Vector3d normal = ColumnNormal(raw);
        // Each normal turns the way the arch runs at the nearest tooth, along
        // its mesio-distal axis: beside the last molars the arch runs square
        // to the way from the first line to the last, and a plane tipped a
        // little by a turned crown would flip against it.
        Vector3d towards = way;
        double nearest = 1e300;
        for (const FitLine& fit : lines)
            if ((fit.centre - raw[grid.rows / 2]).Length() < nearest) {
                nearest = (fit.centre - raw[grid.rows / 2]).Length();
                towards = fit.axis;
            }
        if (normal.Dot(towards) < 0.0) normal = normal * -1.0;
        lean.normals[c] = normal;
        lean.middles[c] = raw[grid.rows / 2];
    }
    return lean;
}

Vector3d SkinLean::NormalAt(const Vector3d& o, int* near) const {
    const int columns = static_cast<int>(normals.size());
    double best = 1e300;
    Vector3d normal = normals[0];
    *near = 0;
    for (int c = 0; c + 1 < columns; ++c) {
        const double a = (o - middles[c]).Dot(normals[c]), b = (o - middles[c + 1]).Dot(normals[c + 1]);
        if (a >= 0.0 && b < 0.0) {
            const double d = (o - middles[c]).Length();
            if (d < best) {
                best = d;
                normal = UnitVector(Mix(normals[c], normals[c + 1], a / (a - b)));
                *near = c;
            }
        }
    }
    return normal;
}

Station ToothStation(const std::vector<FitLine>& lines, int i, const SkinLean& lean, double f) {
    const FitLine& fit = lines[i];
    Station st;
    const double x = fit.lo + (kShoulderShare + f * (1.0 - 2.0 * kShoulderShare)) * (fit.hi - fit.lo);
    st.origin = fit.centre + fit.axis * x;
    st.normal = lean.NormalAt(st.origin, &st.near);
    st.valid = CrossLine(*fit.line, st.origin, st.normal, st.rim, st.place) > 0.0;
    st.line = i;
    st.rimOnLine[0] = st.rimOnLine[1] = true;
    return st;
}

bool PlaceShoulders(const std::vector<FitLine>& lines, const SkinLean& lean, Shoulders& shoulders) {
    const int n = static_cast<int>(lines.size());
    shoulders.first.assign(n, Station());
    shoulders.last.assign(n, Station());
    // A shoulder's plane that misses its line (the plane leaning along a
    // line that ends in a narrow tip) moves in towards the line's middle:
    // one tooth left without its shoulders would leave the whole jaw's skin
    // unfitted.
    auto shoulder = [&](int i, double end) {
        Station st;
        for (int step = 0; step <= kShoulderSteps && !st.valid; ++step)
            st = ToothStation(lines, i, lean, end + (0.5 - end) * step / kShoulderSteps);
        return st;
    };
    for (int i = 0; i < n; ++i) {
        shoulders.first[i] = shoulder(i, 0.0);
        shoulders.last[i] = shoulder(i, 1.0);
        if (!shoulders.first[i].valid || !shoulders.last[i].valid) return false;
    }
    return true;
}

std::vector<Station> ShareColumns(const Grid& grid, const std::vector<FitLine>& lines, const SkinLean& lean,
                                  const Shoulders& shoulders) {
    const int columns = grid.columns, n = static_cast<int>(lines.size());
    const Station frontCap = CapStation(grid, 0), backCap = CapStation(grid, columns - 1);
    // By their count alone, so that moving one tooth moves no column
    // elsewhere.
    const double parts = kToothParts * n + kGapParts * (n - 1) + 2.0 * kEndParts;
    std::vector<Station> stations(columns);
    for (int c = 1; c + 1 < columns; ++c) {
        const double u = (c - 0.5) / (columns - 2) * parts;
        Station& st = stations[c];
        if (u < kEndParts || u >= parts - kEndParts) {
            const bool front = u < kEndParts;
            const double f = (front ? u : parts - u) / kEndParts;  // 0 at the cap, 1 at the tooth
            st = EndStation(grid, lines, front ? frontCap : backCap,
                            front ? shoulders.first.front() : shoulders.last.back(), front, f);
            continue;
        }
        const int i = std::min(static_cast<int>((u - kEndParts) / (kToothParts + kGapParts)), n - 1);
        const double within = u - kEndParts - (kToothParts + kGapParts) * i;
        if (within < kToothParts || i + 1 >= n) {
            st = ToothStation(lines, i, lean, std::min(within / kToothParts, 1.0));
            if (!st.valid) st = within < 0.5 * kToothParts ? shoulders.first[i] : shoulders.last[i];
            continue;
        }
        st = GapStation(lines, shoulders, i, (within - kToothParts) / kGapParts);
    }
    return stations;
}

TipArcs ArcsPastTips(const std::vector<FitLine>& lines, std::vector<Station>& stations) {
    const int columns = static_cast<int>(stations.size());
    TipArcs tips;
    tips.arcs.resize(columns);
    tips.lines.assign(columns, -1);
    // The tip, rounded or flat, lies between the two columns and is not
    // crossed by either.
    for (int c = 1; c + 1 < columns; ++c) {
        if (stations[c].line >= 0 || !stations[c].valid) continue;
        for (const int nb : {c - 1, c + 1}) {
            const Station& other = stations[nb];
            if (nb < 1 || nb + 1 >= columns || other.line < 0 || other.fade < 1.0) continue;
            double ends[2];
            std::vector<Vector3d> beyond =
                LineBeyond(*lines[other.line].line, other.origin, other.normal, nb < c ? 1.0 : -1.0, ends);
            if (beyond.size() > tips.arcs[c].size()) {
                tips.arcs[c] = std::move(beyond);
                tips.lines[c] = other.line;
                stations[c].place[0] = ends[0];
                stations[c].place[1] = ends[1];
            }
        }
    }
    return tips;
}

void ArcsBetweenTips(const std::vector<FitLine>& lines, const std::vector<Station>& stations, TipArcs& tips) {
    const int columns = static_cast<int>(stations.size());
    // The neighbour does not cross this column's line.
    for (int c = 1; c + 1 < columns; ++c) {
        const Station& st = stations[c];
        if (st.line < 0 || st.end || st.papilla.size() != 2 || !tips.arcs[c].empty()) continue;
        for (const int nb : {c - 1, c + 1}) {
            if (nb < 1 || nb + 1 >= columns || stations[nb].line == st.line) continue;
            double ends[2];
            std::vector<Vector3d> beyond =
                LineBeyond(*lines[st.line].line, st.origin, st.normal, nb < c ? -1.0 : 1.0, ends);
            if (beyond.empty()) continue;
            beyond.insert(beyond.begin(), st.papilla.front());
            beyond.push_back(st.papilla.back());
            tips.arcs[c] = std::move(beyond);
            tips.lines[c] = st.line;
            break;
        }
    }
}

void LeaveSpikesOffArcs(const std::vector<FitLine>& lines, TipArcs& tips) {
    // Carried on a crest, such a spike stands up from the crest by as much:
    // where the neighbouring column's crest runs on the same way, the sliver
    // faces between the two stand on edge over it and fold. Left out, the
    // gum still meets it within what it may lie off the line.
    for (std::size_t c = 0; c < tips.arcs.size(); ++c) {
        std::vector<Vector3d>& arc = tips.arcs[c];
        if (tips.lines[c] < 0 || arc.size() < 3) continue;
        const SceneGumLine& line = *lines[tips.lines[c]].line;
        if (!line.underside) continue;
        const Vector3d up = UnitVector(CrownAxisOf(line).axis);
        const std::vector<Vector3d>& q = line.points;
        const std::size_t count = q.size();
        std::vector<Vector3d> kept;
        for (const Vector3d& p : arc) {
            const auto at = std::find(q.begin(), q.end(), p);
            if (at != q.end()) {
                const std::size_t k = static_cast<std::size_t>(at - q.begin());
                const Vector3d &before = q[(k + count - 1) % count], &after = q[(k + 1) % count];
                const double rise = std::min((p - before).Dot(up), (p - after).Dot(up));
                const double nearer = std::min((p - before).Length(), (p - after).Length());
                if (rise > kArcSpikeLeastMm && rise <= kSpikeRiseMm && rise >= kArcSpikeSteepRatio * nearer &&
                    (p - NearestOnSegment(p, before, after)).Length() <= kArcSpikeOutMm)
                    continue;
            }
            kept.push_back(p);
        }
        if (kept.size() >= 2) arc = std::move(kept);
    }
}

// A tip is sunk beneath a neighbour's crown by at most this much: beneath
// an opened crown's flat-cut foot, overhanging the tip further, sunk all the
// way the gum between it and its own column slopes off the tooth's line.
// What little of such a crown stays above it, the faces move off later.
constexpr double kArcSinkMostMm = 0.6;
// A tip point this close to its column's plane whose place on the plane lies
// deeper inside a neighbour's crown than a sink clears (the neighbour's side
// stands right beside the tip: crowns in contact above a low, flat-cut line)
// stops short of the plane at the crown's side instead: sunk, it would leave
// its line by more than the gum may. Farther off the plane, the crest would
// lean across to the next column and its faces pass through the crown.
constexpr double kTipNearPlaneMm = 0.5;
// Halvings of the way to the plane in finding where a tip point meets the
// crown's side.
constexpr int kSideSteps = 8;
// A point of a tip left to its tooth's column, beyond that column's plane,
// is laid at most this far from its line towards the plane.
constexpr double kLeftTipOffLineMm = 0.2;

void LayArcsOntoPlanes(const std::vector<FitLine>& lines, const std::vector<Station>& stations, TipArcs& tips,
                       bool beneathNeighbours) {
    const int columns = static_cast<int>(stations.size()), n = static_cast<int>(lines.size());
    // Each point is judged by the cell beneath it alone: lowered by the
    // cells beside it too, the arc drops off the crown's wall and the gum
    // between it and the next column rises onto that crown.
    tips.offPlane.assign(columns, 0);
    std::vector<int> over;  // the crowns a point on the plane lies beneath
    auto clearOf = [&](const Vector3d& x) {
        for (const int i : over) {
            Vector3d q = Apply(lines[i].line->toMesh, x);
            if (lines[i].line->underside->KeepBeneath(q, kUndersideClearanceMm, false)) return false;
        }
        return true;
    };
    for (int c = 1; c + 1 < columns; ++c) {
        if (tips.arcs[c].size() < 2) continue;
        const Station& st = stations[c];
        const int left = c < static_cast<int>(tips.leftBeside.size()) ? tips.leftBeside[c] : -1;
        const bool keepLeftTip = left >= 0 && tips.lines[c] == st.line;
        for (Vector3d& p : tips.arcs[c]) {
            const Vector3d plane = OntoPlane(p, st.origin, st.normal);
            if (keepLeftTip && (p - plane).Dot(stations[left].origin - plane) > 0.0 &&
                (p - plane).Length() > kLeftTipOffLineMm) {
                // Beyond the plane towards the column that left the tip: no
                // other column carries it, so the crest bends out to it.
                p = p + UnitVector(plane - p) * kLeftTipOffLineMm;
                tips.offPlane[c] = 1;
                continue;
            }
            Vector3d onto = plane;
            over.clear();
            for (int i = 0; i < n && beneathNeighbours; ++i) {
                const SceneGumLine& line = *lines[i].line;
                if (i == tips.lines[c] || !line.underside || (lines[i].centre - onto).Length() > kUndersideReachMm)
                    continue;
                Vector3d at = Apply(line.toMesh, p), q = Apply(line.toMesh, onto);
                if (!line.underside->KeepBeneath(at, kUndersideClearanceMm, false) &&
                    line.underside->KeepBeneath(q, kUndersideClearanceMm, false)) {
                    onto = Apply(line.toScene, q);
                    over.push_back(i);
                }
            }
            if (!over.empty() && (onto - plane).Length() > kArcSinkMostMm && (plane - p).Length() <= kTipNearPlaneMm) {
                double clear = 0.0, inside = 1.0;
                for (int k = 0; k < kSideSteps; ++k) {
                    const double t = 0.5 * (clear + inside);
                    (clearOf(Mix(p, plane, t)) ? clear : inside) = t;
                }
                p = Mix(p, plane, clear);
                tips.offPlane[c] = 1;
                continue;
            }
            const Vector3d sunk = onto - plane;
            if (sunk.Length() > kArcSinkMostMm) onto = plane + sunk * (kArcSinkMostMm / sunk.Length());
            p = onto;
        }
    }
}

void LeaveTipsAboveNeighbourCrowns(const std::vector<FitLine>& lines, std::vector<Station>& stations, TipArcs& tips) {
    const int columns = static_cast<int>(stations.size()), n = static_cast<int>(lines.size());
    for (int c = 1; c + 1 < columns; ++c) {
        const int own = tips.lines[c];
        if (tips.arcs[c].size() < 2 || stations[c].line >= 0 || own < 0) continue;
        // Laid onto this column's plane, farther over the bulge, the tip
        // would stand above the crown and the gum between it and the column
        // before would cover the crown; the tooth's own column, beyond the
        // bulge, passes the tip close by, and the gum drops from there to
        // beneath the bulge. Counted: the tip's points standing above a
        // neighbouring crown, higher over its underside than a sink clears.
        int above = 0;
        for (const Vector3d& p : tips.arcs[c])
            for (int i = 0; i < n; ++i) {
                const SceneGumLine& line = *lines[i].line;
                if (i == own || !line.underside || (lines[i].centre - p).Length() > kUndersideReachMm) continue;
                Vector3d q = Apply(line.toMesh, p);
                if (line.underside->KeepBeneath(q, kUndersideClearanceMm, false) &&
                    (Apply(line.toScene, q) - p).Length() > kArcSinkMostMm) {
                    ++above;
                    break;
                }
            }
        if (2 * above < static_cast<int>(tips.arcs[c].size())) continue;
        tips.arcs[c].clear();
        tips.lines[c] = -1;
        stations[c].place[0] = stations[c].place[1] = -1.0;
        for (const int nb : {c - 1, c + 1})
            if (stations[nb].line == own) {
                tips.leftBeside.resize(columns, -1);
                tips.leftBeside[nb] = c;
            }
    }
}

void RunCrestsAlongArcs(const TipArcs& tips, int lineSteps, bool endRimsOnTip, std::vector<Station>& stations) {
    const int columns = static_cast<int>(stations.size());
    for (int c = 1; c + 1 < columns; ++c) {
        if (tips.arcs[c].size() < 2) continue;
        // A crest runs across from one end of its arc to the other, onwards
        // at every point: a point laid onto the plane beyond either end, or
        // back behind one before it (a turned crown's tip curls back past
        // where the plane crosses its line), would fold the column back over
        // itself.
        const std::vector<Vector3d>& whole = tips.arcs[c];
        const Vector3d span = whole.back() - whole.front();
        const double width = span.Dot(span);
        // A notch the crest would drop into and climb out of while barely
        // moving across is left out too: the column's faces there would
        // stand on edge.
        std::vector<Vector3d> arc;
        double last = 0.0;
        for (std::size_t k = 0; k < whole.size(); ++k) {
            const double at = (whole[k] - whole.front()).Dot(span);
            const bool onwards = at > last && at < width;
            // Steep from the last point kept and to the next one.
            auto steep = [&](const Vector3d& from, const Vector3d& to) {
                const Vector3d step = to - from;
                const double advance = std::abs(step.Dot(span)) / std::sqrt(width);
                return std::sqrt(std::max(0.0, step.Dot(step) - advance * advance)) > kCrestCliffRatio * advance;
            };
            const bool cliff = onwards && !arc.empty() && width > 0.0 && k + 1 < whole.size() &&
                               steep(arc.back(), whole[k]) && steep(whole[k], whole[k + 1]);
            if (k == 0 || k + 1 == whole.size() || (onwards && !cliff)) {
                arc.push_back(whole[k]);
                last = std::max(last, at);
            }
        }
        // At most one point a row.
        const int count = std::min<int>(static_cast<int>(arc.size()), lineSteps + 1);
        Station& st = stations[c];
        // Past an end tooth there is no neighbour to bridge to: the rims
        // close on the tip's own ends. Or they stay the tooth's own and close
        // on the tip's ends only where those stand beyond them (as a column
        // is placed): a tip curling in well inside them leaves the flank to
        // run across the crest's flat top, on rows the skin beside it spends
        // on the crest.
        if (st.end && endRimsOnTip) {
            st.rim[0] = arc.front();
            st.rim[1] = arc.back();
            st.rimOnLine[0] = st.rimOnLine[1] = true;
        }
        st.papilla.clear();
        st.crestOffPlane = !tips.offPlane.empty() && tips.offPlane[c];
        for (int k = 0; k < count; ++k)
            st.papilla.push_back(arc[static_cast<std::size_t>(
                std::lround(static_cast<double>(k) * (static_cast<double>(arc.size()) - 1.0) / (count - 1)))]);
        st.fade = 1.0;
    }
}

void SettleRimsOnLineBends(const std::vector<FitLine>& lines, const TipArcs& tips, std::vector<Station>& stations) {
    const int columns = static_cast<int>(stations.size()), n = static_cast<int>(lines.size());
    // Between two columns the mesh joins the points where they carry a gum
    // line by a straight edge, which the line may stray from by more than
    // the gum may lie off it. Each run of columns carrying one side of a
    // line takes part on its own, so a tooth moving changes nothing along
    // its neighbours' lines.
    std::vector<Carried> run;
    for (int i = 0; i < n; ++i) {
        // Towards the crown's top, along its biting axis; without an
        // underside the stray is the plain distance.
        const SceneGumLine& line = *lines[i].line;
        Vector3d up(0, 0, 0);
        if (line.underside) up = UnitVector(CrownAxisOf(line).axis);
        for (int side = 0; side < 2; ++side) {
            // The last column, a cap's, carries no line and closes the run.
            for (int c = 1; c < columns; ++c) {
                const Station* st = c + 1 < columns ? &stations[c] : nullptr;
                const bool tooth = st && st->valid && st->fade == 1.0 && st->line == i && st->papilla.empty() &&
                                   st->rimOnLine[side];
                const bool crest = st && st->valid && st->fade == 1.0 && st->papilla.size() >= 2 &&
                                   (tips.lines[c] == i || (tips.lines[c] < 0 && st->line == i));
                if (tooth)
                    run.push_back({c, st->rim[side], st->place[side], true});
                else if (crest)
                    run.push_back({c, OntoPlane(side == 0 ? st->papilla.front() : st->papilla.back(), st->origin, st->normal),
                                   st->place[side], false});
                else {
                    SettleRimsOnBends(lines[i].line->points, up, side, run, stations);
                    run.clear();
                }
            }
        }
    }
}

// A line running beside a column's plane this far is a tooth's side standing
// along it, not a tip's rounded end grazing it.
constexpr double kBesideRunMm = 3.0;

void RunCrestsOnToLinesBeside(const std::vector<FitLine>& lines, int lineSteps, std::vector<Station>& stations) {
    const int n = static_cast<int>(lines.size());
    for (Station& st : stations) {
        if (!st.valid || st.end || st.fade != 1.0 || st.line < 0 || st.papilla.size() < 2) continue;
        const Vector3d way = st.rim[1] - st.rim[0];
        for (int side = 0; side < 2; ++side) {
            const Vector3d& end = side == 0 ? st.papilla.front() : st.papilla.back();
            const double sign = side == 0 ? -1.0 : 1.0;
            // Whether p lies out past the crest's end, short of the rim.
            auto between = [&](const Vector3d& p) {
                return (p - end).Dot(way) * sign > 0.0 && (st.rim[side] - p).Dot(way) * sign > 0.0;
            };
            for (const int j : {st.line - 1, st.line + 1}) {
                if (j < 0 || j >= n) continue;
                std::vector<Vector3d> run;
                Vector3d out[2];
                const bool crosses = CrossLine(*lines[j].line, st.origin, st.normal, out) > 0.0;
                const bool rimOnOther = crosses && st.rimOnLine[side] && (out[side] - st.rim[side]).Length() <= 1e-6;
                if (crosses && !rimOnOther) continue;
                if (rimOnOther) {
                    // The rim stands on the other line's far crossing: on to
                    // the near one.
                    if (!between(out[1 - side])) break;
                    run = {out[1 - side]};
                } else {
                    // The other line running along the plane, no farther off
                    // it than the gum may lie off a line, and not crossing
                    // it: on to the first and the last of its points there,
                    // where they lie (laid onto the plane, the crest would
                    // run beneath a crown overhanging the line).
                    double first = 1e300, last = -1e300;
                    Vector3d from, to;
                    for (const Vector3d& p : lines[j].line->points) {
                        const double along = (p - end).Dot(way) * sign;
                        if (std::abs((p - st.origin).Dot(st.normal)) > kLineStrayMm || !between(p)) continue;
                        if (along < first) {
                            first = along;
                            from = p;
                        }
                        if (along > last) {
                            last = along;
                            to = p;
                        }
                    }
                    if (last < first) continue;
                    if ((to - from).Length() < kBesideRunMm) continue;
                    run = {from, to};
                    if (side == 0) std::reverse(run.begin(), run.end());
                }
                // One point a row: a crest using every row gives up the inner
                // points nearest the lines joining their neighbours.
                const std::size_t rows = static_cast<std::size_t>(lineSteps + 1);
                ThinInnerPoints(st.papilla, rows > run.size() ? rows - run.size() : 0);
                if (st.papilla.size() + run.size() > rows) break;
                if (!rimOnOther && !st.crestOffPlane) {
                    for (Vector3d& p : st.papilla) p = OntoPlane(p, st.origin, st.normal);
                    st.crestOffPlane = true;
                }
                st.papilla.insert(side == 0 ? st.papilla.begin() : st.papilla.end(), run.begin(), run.end());
                break;
            }
        }
    }
}

}  // namespace gum::fit

// The passes FitGridToGumLines runs, in its order, each on its own so that it
// can be tried alone: which gum lines the skin crosses and how each tooth
// lies along it, where each inner column's plane stands and what it carries
// (its rims, a crest through a papilla or along a tip, a notch of its line),
// then each column cut from the skin and bent through what it carries, its
// flanks eased, kept beneath the crowns, its notches laid, its flanks stood
// beneath its rims and written back into the grid. Internal to gum/.
#pragma once

#include "gum/GumLineFit.h"

#include <algorithm>
#include <array>
#include <vector>

namespace gum::fit {

// A column crossing a gum line runs this close to it before it is bent.
constexpr double kColumnReachMm = 6.0;
// The gum keeps this far beneath a crown's underside, looked for on the
// crowns whose gum lines' middles lie this close to the column's crest.
constexpr double kUndersideClearanceMm = 0.2;
constexpr double kUndersideReachMm = 12.0;
// A gum line straying farther than this between two columns from the edge
// joining the points where they carry it moves a tooth column's rim along the
// line onto its bend, at most kRimShiftMm from where its plane crosses it.
constexpr double kLineStrayMm = 0.25;
constexpr double kRimShiftMm = 0.75;
// Grid points this close together stand on one place.
constexpr double kSameMm = 1e-4;
// Grid points this close to a gum-line point may be pulled onto it.
constexpr double kPullReachMm = 1.5;

// The skin's grid: rows x columns points (x, y, z each) stored row by row.
struct Grid {
    float* points;
    int rows, columns;
};

inline Vector3d GridPoint(const float* grid, int columns, int r, int c) {
    const float* p = grid + 3 * (static_cast<long>(r) * columns + c);
    return Vector3d(p[0], p[1], p[2]);
}
inline Vector3d GridPoint(const Grid& grid, int r, int c) { return GridPoint(grid.points, grid.columns, r, c); }

inline Vector3d Mix(const Vector3d& a, const Vector3d& b, double t) { return a + (b - a) * t; }
inline Vector3d OntoPlane(const Vector3d& p, const Vector3d& o, const Vector3d& n) { return p - n * (p - o).Dot(n); }
// The point of the segment a b nearest p; a for a segment of no length.
inline Vector3d NearestOnSegment(const Vector3d& p, const Vector3d& a, const Vector3d& b) {
    const Vector3d e = b - a;
    const double ee = e.Dot(e);
    return ee > 0.0 ? a + e * std::clamp((p - a).Dot(e) / ee, 0.0, 1.0) : a;
}
// The polyline's inner points dropped, the one nearest the line joining its
// neighbours first, until it holds at most `most` points or only its ends:
// the corners that carry a gum line stay longest.
inline void ThinInnerPoints(std::vector<Vector3d>& line, std::size_t most) {
    while (line.size() > most && line.size() > 2) {
        std::size_t least = 1;
        double best = 1e300;
        for (std::size_t k = 1; k + 1 < line.size(); ++k) {
            const double off = (line[k] - NearestOnSegment(line[k], line[k - 1], line[k + 1])).Length();
            if (off < best) {
                best = off;
                least = k;
            }
        }
        line.erase(line.begin() + static_cast<long>(least));
    }
}
// p through a 3 x 4 matrix stored row by row.
inline Vector3d Apply(const double (&m)[12], const Vector3d& p) {
    return Vector3d(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                    m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]);
}

// The rows every fitted column puts its rims on, the most of them for the
// flanks, which show: the crest lies beneath the crowns.
struct RimRows {
    int front, back;
    // Rows strictly between the rims less one: the steps of a crest laid
    // along a gum line.
    int LineSteps() const { return back - front - 2; }
};
RimRows RimRowsFor(int rows);

// A polyline with the length along it to each point.
struct Column {
    std::vector<Vector3d> points;
    std::vector<double> along;  // length from the front base line to each point
};

// The point at length s along the polyline.
inline Vector3d PointAlong(const Column& col, double s) {
    if (s <= 0.0) return col.points.front();
    const auto it = std::lower_bound(col.along.begin() + 1, col.along.end(), s);
    if (it == col.along.end()) return col.points.back();
    const std::size_t i = static_cast<std::size_t>(it - col.along.begin());
    const double len = col.along[i] - col.along[i - 1];
    const double t = len > 0.0 ? (s - col.along[i - 1]) / len : 0.0;
    return col.points[i - 1] + (col.points[i] - col.points[i - 1]) * t;
}
// The length along the polyline of its point nearest q, looked for between
// lengths from and to, and that distance.
double NearestAlong(const Column& col, const Vector3d& q, double* distance, double from = 0.0, double to = 1e300);
// A column laid evenly along the smooth curve through the points.
Column SmoothColumn(const std::vector<Vector3d>& raw);
// The index of the point farthest from the line joining the first and the
// last, and that distance.
std::size_t FarthestFromEnds(const std::vector<Vector3d>& p, double* distance);
// The length along the column of its crest's top: the point farthest from
// the line joining its two base points.
double CrestTop(const Column& col);
// The plane of a column: through its ends and the point farthest from the
// line joining them; zero when they lie on one line.
Vector3d ColumnNormal(const std::vector<Vector3d>& p);
// The squared distance from p to the triangle a b c.
double SquaredDistanceToTriangle(const Vector3d& p, const Vector3d& a, const Vector3d& b, const Vector3d& c);
// steps + 1 points along the polyline, each of its corners on one of them,
// the steps shared out by the lengths of its pieces.
void PlaceAlong(const std::vector<Vector3d>& line, int steps, std::vector<Vector3d>& out);

// Where the plane (through o, normal n) crosses the closed line: the two
// crossings farthest apart along `across`, side 0 first, and how far apart
// they lie as a share of the line's width (0 when it crosses fewer than
// twice). places, when given, gets where along the line each crossing lies:
// the index of its piece plus the share of the way along it.
double CrossLine(const SceneGumLine& line, const Vector3d& o, const Vector3d& n, Vector3d out[2],
                 double places[2] = nullptr);
// The points of the line on the side of the plane (o, n) that sign picks,
// in order across the tooth; ends gets the indices of the first and last.
std::vector<Vector3d> LineBeyond(const SceneGumLine& line, const Vector3d& o, const Vector3d& n, double sign,
                                 double ends[2]);
// The skin cut by a plane: per row, where the row crosses it nearest the
// plane's origin, looked for near column `near`. A row that misses it gives
// false, or, when `toEnd`, its point nearest the plane: near an end cap the
// base lines end at the end tooth while the cap reaches beyond it, and the
// rows that end before the plane close onto the cap's own points.
// The skin's grid in doubles, an array per axis: every column's plane is
// measured against the same points.
struct GridAxes {
    std::vector<double> x, y, z;
    explicit GridAxes(const Grid& grid);
};
bool CutSkin(const Grid& grid, const GridAxes& axes, const Vector3d& o, const Vector3d& n, int near, bool toEnd,
             std::vector<Vector3d>& out);

// A crown's axis in the scene, taken once for the whole grid: points farther
// from it than its underside reaches are left alone at once.
struct CrownAxis {
    const SceneGumLine* line;
    Vector3d at, axis;
    double reach;  // the underside's, kept here: looked at for every quad
};
CrownAxis CrownAxisOf(const SceneGumLine& line);
std::vector<CrownAxis> CrownAxes(const std::vector<SceneGumLine>& lines);
// Asked for every quad against every crown: inline.
inline bool WithinReach(const CrownAxis& crown, const Vector3d& p) {
    const Vector3d off = p - crown.at;
    const double along = off.Dot(crown.axis);
    return off.Dot(off) - along * along <= crown.reach * crown.reach;
}

// A gum line the skin crosses, and how its tooth lies along the skin.
struct FitLine {
    const SceneGumLine* line = nullptr;
    Vector3d centre;
    Vector3d axis;  // the tooth's mesio-distal axis, turned the way the skin runs
    double lo = 0.0, hi = 0.0;  // the line's extent along the axis from its centre
    std::array<Vector3d, 2> tips;  // the line's points at lo and hi
};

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
    // A notch of its gum line between this column and a neighbour, out
    // beyond the rim, which the edge joining their rims passes too far from.
    Vector3d notch[2];
    bool hasNotch[2] = {false, false};
    // Between two teeth: where the plane crosses the ends of their gum
    // lines, or the papilla between their tips, from side 0 to side 1.
    std::vector<Vector3d> papilla;
    // The crest's points stand where its arc was laid, some off the plane
    // (stopped at a neighbouring crown's side).
    bool crestOffPlane = false;
    // Across a space a tooth wide, how far its rims were lowered beneath
    // their course mixed straight across: the skin there may lie that much
    // farther from them.
    double rimsLowered = 0.0;
};

// The skin's columns' lean: each column's plane and its middle row's point.
struct SkinLean {
    std::vector<Vector3d> normals, middles;
    // The lean at o, mixed from the two columns o lies between, and the
    // skin's column nearest o.
    Vector3d NormalAt(const Vector3d& o, int* near) const;
};

// Each tooth's first and last column, standing in from its gum line's tips.
struct Shoulders {
    std::vector<Station> first, last;
};

// A gum line's tip carried along a column's crest.
struct TipArcs {
    std::vector<std::vector<Vector3d>> arcs;  // per column, empty where none
    std::vector<int> lines;                   // whose line each arc is, -1 where none
    std::vector<char> offPlane;               // per column, whether its arc stands off its plane
    // Per column, the column beside it that left it its line's tip (see
    // LeaveTipsAboveNeighbourCrowns), -1 or empty where none.
    std::vector<int> leftBeside;
};

// --- The passes, in the order FitGridToGumLines runs them. ---

// The gum lines whose middles lie near the skin's middle row, away from its
// end caps, in order along the skin; lines beyond the caps belong to gum on
// the far side of a tooth without a gum line.
std::vector<FitLine> LinesAcrossSkin(const Grid& grid, const std::vector<SceneGumLine>& all);
// The way the skin runs: from the first line's middle to the last's.
Vector3d WayAlongSkin(const Grid& grid, const std::vector<FitLine>& lines);
// Each tooth's axis turned the way the skin runs there, its line's extent
// along it and the tips at either end.
void SpanLinesAlongSkin(std::vector<FitLine>& lines, const Vector3d& way);
// The lean of every column of the skin, each normal turned along the axis
// of the line (spanned along the skin) nearest it, or along `way`.
SkinLean LeanOfSkin(const Grid& grid, const Vector3d& way, const std::vector<FitLine>& lines = {});
// A column across tooth i's gum line, at share f of the way between its
// shoulders, leaning as the skin does there; valid when it crosses the line.
Station ToothStation(const std::vector<FitLine>& lines, int i, const SkinLean& lean, double f);
// Each tooth's first and last column; false when a tooth's planes all miss
// its line, as the jaw's skin is then left unfitted.
bool PlaceShoulders(const std::vector<FitLine>& lines, const SkinLean& lean, Shoulders& shoulders);
// Every inner column's plane and what it runs through: the columns share out
// among the teeth, the spaces between them and the ends by their count alone.
std::vector<Station> ShareColumns(const Grid& grid, const std::vector<FitLine>& lines, const SkinLean& lean,
                                  const Shoulders& shoulders);
// The first column past a gum line's tip carries the part of the line
// beyond its neighbour's plane.
TipArcs ArcsPastTips(const std::vector<FitLine>& lines, std::vector<Station>& stations);
// A tip past which half the line or more stands above a neighbouring crown
// (a raised line right over the neighbour's bulge) is left to its own
// tooth's column: the column past it carries none and keeps beneath the
// crowns.
void LeaveTipsAboveNeighbourCrowns(const std::vector<FitLine>& lines, std::vector<Station>& stations, TipArcs& tips);
// Between two teeth whose tips fall between the same two columns, each
// column carries its own line's tip beyond its plane.
void ArcsBetweenTips(const std::vector<FitLine>& lines, const std::vector<Station>& stations, TipArcs& arcs);
// A point of an arc rising towards the crown above both its neighbours along
// its line, a little but no more than the gum may lie off the line (a ragged
// border's one-point spike), is left out of the arc.
void LeaveSpikesOffArcs(const std::vector<FitLine>& lines, TipArcs& arcs);
// Each arc laid onto its column's plane (the part of a tip left to its
// tooth's column that lies beyond the plane stays near its line, which no
// other column carries); with beneathNeighbours, kept beneath
// a neighbouring crown where the line itself does not lie beneath it, or,
// where the neighbour's side stands right beside a tip near the plane,
// stopped short of the plane at that side.
void LayArcsOntoPlanes(const std::vector<FitLine>& lines, const std::vector<Station>& stations, TipArcs& arcs,
                       bool beneathNeighbours = true);
// A column carrying an arc runs its crest along it, a point a row at most.
void RunCrestsAlongArcs(const TipArcs& arcs, int lineSteps, bool endRimsOnTip, std::vector<Station>& stations);
// A tooth column's rim moves along its gum line onto a bend the line takes
// between it and its neighbour, run by run of columns carrying one side.
void SettleRimsOnLineBends(const std::vector<FitLine>& lines, const TipArcs& arcs, std::vector<Station>& stations);
// A column between two teeth standing side by side runs its crest on from
// its own line's end along the other tooth's line, out towards the rim: to
// where it first crosses the line its rim stands on, or along that line
// where it runs beside the plane without crossing it. The edge from the
// crest's end straight to the rim would pass high above the line.
void RunCrestsOnToLinesBeside(const std::vector<FitLine>& lines, int lineSteps, std::vector<Station>& stations);
// A rim mixed from the rims of the teeth on either side, on no gum line, that
// lies inside a crown goes beneath it before its column is laid, so that the
// column's rows share out through it rather than have it pulled past them.
void KeepMixedRimsBeneathCrowns(const std::vector<FitLine>& lines, std::vector<Station>& stations);
// A crest climbing a cliff (from one gum line onto a much higher one beside
// it) has the climb between the two rows about its place across the column,
// rim to rim, its points on either side thinned or added to, one a row;
// neighbouring columns climb it a few rows apart at most, and a column
// beside them on one side of the cliff counts as climbing it at its far end;
// a crest's end out beyond its rim becomes the rim. Else the climb falls on
// rows far apart in neighbouring columns across the same cliff, and the
// quads between them run diagonally down it and fold.
void PlaceCliffsByTheirPlace(RimRows rims, std::vector<Station>& stations);
// A crest whose end stands high on a neighbour's crown (a tip resting on
// it), the edge from that end to the rim passing over the neighbour's gum
// line well above it, comes down to that line on its way to the rim: run
// straight across, it and the faces beside it pass through the crown's foot.
void DropCrestsOntoLinesBeneath(const std::vector<FitLine>& lines, const TipArcs& tips, int lineSteps,
                                std::vector<Station>& stations);
// Each inner column afresh: the skin cut by its plane, bent through its
// rims and crest, laid evenly along its length; empty where the skin stays.
std::vector<std::vector<Vector3d>> PlaceColumns(const Grid& grid, RimRows rims, std::vector<Station>& stations);
// The flanks' lower rows eased along the arch towards their neighbours, so
// that the columns of a tight curve do not cross near the base.
void EaseFlanks(int rows, RimRows rims, std::vector<std::vector<Vector3d>>& columns);
// Where planes turning sharply between two teeth (a crown turned across the
// arch) meet within a flank, the flanks' rows out from the rims keep their
// columns in order along the arch, a little apart: else they cross there.
void KeepFlanksInOrder(RimRows rims, const std::vector<Station>& stations,
                       std::vector<std::vector<Vector3d>>& columns);
// Columns left empty take the skin's own; every column then keeps beneath
// the crowns near it, save the rows of a fitted column that carry its gum
// line.
void KeepColumnsBeneathCrowns(const Grid& grid, RimRows rims, const std::vector<FitLine>& lines,
                              const std::vector<Station>& stations, const TipArcs& arcs, bool beneathAround,
                              std::vector<std::vector<Vector3d>>& columns);
// Each notch a column carries goes on its rim's row where the rim stands on
// the crest's row next to it as well.
void LayNotchesOnRimRows(RimRows rims, const std::vector<Station>& stations,
                         std::vector<std::vector<Vector3d>>& columns);
// A flank's first row that lies back in beneath the crest moves out to stand
// beneath its rim: a rim settled out on a bend of its line beyond the skin
// would else stand as a ridge the column turns sharply back over. Across a
// tooth, a flank tucked in beneath a flat-cut crown's foot for rows below
// the first runs straight from its rim to its first row out beyond them.
void StandFlanksBeneathRims(RimRows rims, const std::vector<Station>& stations,
                            std::vector<std::vector<Vector3d>>& columns);
// A crest's row right beneath its rim, the rim standing on top of a step of
// a ragged gum line, goes up onto the rim: else the quad between this column
// and the next, the step climbing one way and the neighbour's edge falling
// the other, turns over on itself.
void GatherCrestEndsBeneathRims(const std::vector<FitLine>& lines, RimRows rims, const std::vector<Station>& stations,
                                std::vector<std::vector<Vector3d>>& columns);
// The columns back into the grid.
void WriteColumns(const std::vector<std::vector<Vector3d>>& columns, const Grid& grid);

}  // namespace gum::fit

// Where a jaw's gum grid does not fit its teeth, measured on the faces the
// mesh will have (each quad cut as the skin cuts it, rows standing on one
// place as one point): a face with a crown above its gum line inside the
// gum behind it, two neighbouring faces folded back on each other away from
// a papilla, two faces passing through each other, a gum-line point farther
// from the gum than the gum may lie off it, a grid point standing up above
// the gum lines around it or out across the arch as a flange, a lingual flank
// bulging towards the middle of the arch as a lobe. Measured over
// the whole grid, or over the faces and points a move of grid points can
// change. Internal to gum/.
#pragma once

#include "gum/GumFoldRule.h"
#include "gum/GumFitPasses.h"
#include "gum/GumLineFit.h"
#include "gum/GumLingualFlanks.h"
#include "gum/GumPlaneLoop.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace gum::repair {

// Crown this far above its gum line stays uncovered: the cervical band's
// foot. A face covers it where it lies on the face's inner side, over the
// face along its normal, no deeper than kHiddenWithinMm.
constexpr double kCoveredAboveMm = 0.25;
constexpr double kHiddenWithinMm = 0.5;
// A crown point no deeper than this behind the gum is not covered: the gum
// touches it.
constexpr double kCoveredDeeperThanMm = 0.05;
// A gum-line point lies this close to the gum.
constexpr double kLineReachMm = 0.3;
using fit::kSameMm;
// Quads around a moved grid point looked at for faces crossing its own.
constexpr int kCrossReachQuads = 3;
// Gum more than kRiseAboveLinesMm above the highest gum line around it
// (the lines within kRiseWindowMm beyond the nearest, seen along the jaw's
// biting direction) stands up as a sheet or a flap.
constexpr double kRiseAboveLinesMm = 1.0;
constexpr double kRiseWindowMm = 2.0;
// Gum standing out across the arch from the gum line nearest it (seen
// along the jaw's biting direction, across its tooth's mesio-distal axis)
// farther than kFlangeReachMm, and kFlankSlopeMmPerMm farther for each
// millimetre it lies below that line point, flares out as a flange: read
// down to kFlangeDepthMm below the line point, outside every gum line.
constexpr double kFlangeReachMm = 4.0;
constexpr double kFlankSlopeMmPerMm = 1.5;
constexpr double kFlangeDepthMm = 4.0;
// How far gum standing `across` mm out across the arch from its nearest
// gum-line point and `depth` mm below it stands beyond the flange's
// allowance (0 or less: within it), read no deeper than kFlangeDepthMm.
inline double FlangeBeyondMm(double across, double depth) {
    return std::abs(across) - kFlangeReachMm - kFlankSlopeMmPerMm * std::max(0.0, depth);
}
// Gum-line points are found around a grid point through squares this wide,
// this many squares out at most.
constexpr double kRiseCellMm = 2.0;
constexpr int kRiseCellsOut = 5;
// Where two crowns overlap (a gum-line point inside its neighbour's line,
// seen along the neighbour's axis, within kOverlapHeightMm of it) no gum
// fits them both: the grid points this close to there are left as built.
constexpr double kOverlapReachMm = 2.0;
constexpr double kOverlapHeightMm = 3.0;
// The gum-line points of the lines, in order, that lie inside the next or
// the previous line so seen: where two neighbouring crowns overlap.
std::vector<Vector3d> CrownOverlapPoints(const std::vector<SceneGumLine>& lines);
// Whether p lies within kOverlapReachMm of one of those points.
bool NearOverlap(const std::vector<Vector3d>& overlaps, const Vector3d& p);

// Widens an axis-aligned box (least corner, greatest corner) to hold p.
inline void Enclose(std::array<Vector3d, 2>& box, const Vector3d& p) {
    for (int k = 0; k < 3; ++k) {
        box[0][k] = std::min(box[0][k], p[k]);
        box[1][k] = std::max(box[1][k], p[k]);
    }
}

// Counts and amounts of each fault; compared measure by measure.
struct Faults {
    int covering = 0;         // faces with a crown above its gum line inside the gum behind them
    double coverDepth = 0.0;  // how deep they hide it, summed (mm)
    int folds = 0;            // neighbouring faces folded back, away from a papilla
    int crossings = 0;        // faces passing through each other
    int linePointsOff = 0;    // gum-line points beyond kLineReachMm
    double lineExcess = 0.0;  // how far beyond, summed (mm)
    int risen = 0;            // grid points higher than kRiseAboveLinesMm above the lines around them
    double riseExcess = 0.0;  // how much higher, summed (mm)
    int flanged = 0;            // grid points out across the arch beyond kFlangeReachMm and the flank's slope
    double flangeExcess = 0.0;  // how much farther, summed (mm)
    int lobed = 0;              // grid points of a lingual flank beyond its base and kLobeExcessMm
    double lobeExcess = 0.0;    // how much farther, summed (mm)

    bool None() const {
        return covering == 0 && folds == 0 && crossings == 0 && linePointsOff == 0 && risen == 0 && flanged == 0 &&
               lobed == 0;
    }
    // Whether any measure is worse than in `before`.
    bool WorseThan(const Faults& before) const;
    // Whether no measure is worse and one is better.
    bool MendsOn(const Faults& before) const;
    std::string Describe() const;
};

// A grid point to move, and what is broken about it.
struct FaultPlace {
    int row = 0, column = 0;
    bool covering = false, folded = false, crossed = false;
    double rise = 0.0;  // how far above kRiseAboveLinesMm it stands
    double flange = 0.0;  // how far out beyond the flange's allowance
    double lobe = 0.0;    // how far towards the middle beyond its tooth's flank's allowance
    // A line point off the gum it is nearest or next to nearest, as an index
    // into the grid's line points.
    int linePoint = -1;
};

class GridFaults {
public:
    // grid: rows x columns points stored row by row (see FitGridToGumLines);
    // outSide as GingivaArchSurface::SetDeepDiagonals takes it, 0 where the
    // skin cuts each quad along the diagonal b g. The lines are kept by
    // reference: they outlive the scan.
    GridFaults(float* grid, int rows, int columns, const std::vector<SceneGumLine>& lines, int outSide);

    // The grid points a repair may move: the base rows and the end caps'
    // columns stay.
    bool Movable(int r, int c) const { return r >= 1 && r + 1 < rows_ && c >= 2 && c + 2 < columns_; }
    Vector3d At(int r, int c) const { return fit::GridPoint(grid_, columns_, r, c); }
    void Set(int r, int c, const Vector3d& p);

    // The faults of the whole grid, and the movable grid points at each.
    Faults All(std::vector<FaultPlace>* places = nullptr) const;
    // The faults a move of rows r0..r1 of columns c0..c1 together (one row
    // of one column: a grid point) can change, with the gum-line points near
    // where they stand and where `shift` takes them (where they stood or
    // will stand, given back to front after the move): measured alike before
    // and after it.
    Faults AroundMove(int r0, int r1, int c0, int c1, const Vector3d& shift) const;
    // The faults a move of the grid points of rows r0..r1 and columns c0..c1
    // can change, `elsewhere` the box of where they stood or will stand; with
    // places, the movable grid points at each, as All gives them.
    Faults AroundBlock(int r0, int r1, int c0, int c1, const std::array<Vector3d, 2>& elsewhere,
                       std::vector<FaultPlace>* places = nullptr) const;

    // What a repair moves towards: the gum-line points and the crowns.
    const std::vector<Vector3d>& LinePoints() const { return linePoints_; }
    const std::vector<fit::CrownAxis>& Crowns() const { return crowns_; }
    // The slot of the gum line nearest p, -1 without lines.
    int NearestSlot(const Vector3d& p) const;
    // Whether p lies within kOverlapReachMm of where two crowns overlap.
    bool NearOverlap(const Vector3d& p) const;
    // The jaw's biting direction (towards the crowns), zero without crowns.
    const Vector3d& Up() const { return up_; }
    // Where grid point (r, c) lifts each face around it off the crown point
    // the face covers: along the face's normal, into the gum, so far that
    // the point lies kCoveredDeeperThanMm / 2 deep or on the face: the least
    // move off a crown whose wall bulges between the face's corners. With
    // `whole`, the lifts that carry each such face that far with all its
    // corners moving alike (a block of points moved together).
    std::vector<Vector3d> LiftsOffCrowns(int r, int c, bool whole = false) const;
    // How far p stands above the highest gum line around it, less
    // kRiseAboveLinesMm; 0 or less where it stands no higher.
    double RiseAt(const Vector3d& p) const;
    // How far p stands out across the arch beyond the flange's allowance; 0
    // or less where it does not. in, where given and p stands out: the way
    // across the arch back towards the gum line (unit).
    double FlangeAt(const Vector3d& p, Vector3d* in = nullptr) const;
    // How far p reaches towards the middle of the arch beyond the lingual
    // flank's allowance beside its tooth (the flanks beside the tooth's
    // neighbours and mirror as the whole-grid scan last found them, and
    // kLobeExcessMm); 0 or less where it does not. in, where given and p
    // reaches beyond: the way towards the middle (unit).
    double LobeAt(const Vector3d& p, Vector3d* in = nullptr) const;

private:
    struct Face {
        int ids[3];  // grid point indices, rows standing on one place as one
        Vector3d p[3];
        int quad;    // the index of its quad's first corner
    };
    // The faces of the quads at rows r0..r1 and columns c0..c1 (clipped to
    // the grid), each cut as the skin cuts it, without those of no area:
    // those of three grid points, each standing apart, in collapsed.
    void FacesOf(int r0, int r1, int c0, int c1, std::vector<Face>& out,
                 std::vector<std::array<int, 3>>* collapsed = nullptr) const;
    // The grid points (indices) at each fault a scan found.
    struct FaultIds {
        std::vector<int> covered, folded, crossed, risen, flanged, lobed;
        std::vector<double> rises, flanges, lobes;
        std::vector<std::pair<int, int>> offPoints;  // line point, the grid point nearest it (-1: none near)
        void AddPoint(int id, double rise, double flange, double lobe);
    };
    // The movable grid points of the faults, once each.
    void PlacesOf(const FaultIds& at, std::vector<FaultPlace>& places) const;
    int Canonical(int r, int c) const;
    void Widen(int r, int c);
    // Per face, how deep a crown point above its gum line lies inside the
    // gum behind it (on its inner side, over it along its normal); 0 where
    // none lies deeper than kCoveredDeeperThanMm. Faces as FacesOf gives
    // them, quad by quad. With crownsNear, per quad column, the crowns whose
    // reach its faces may lie within (CrownsNearColumns): the rest are not
    // looked at.
    // beyond: per face, the far corners across its edges (FarCornersAcross).
    void CoverDepths(const std::vector<Face>& faces, const std::vector<std::array<Vector3d, 3>>& beyond,
                     std::vector<double>& depths,
                     const std::vector<std::vector<std::size_t>>* crownsNear = nullptr) const;
    // Each edge of the faces by its two ends (the lower times 2^32 plus the
    // higher) and the face it belongs to, sorted by the ends.
    std::vector<std::pair<long long, int>> EdgesOf(const std::vector<Face>& faces) const;
    // Per face, per edge from corner k to k + 1, the far corner of the one
    // other face of `pool` (its edges: EdgesOf) on that edge; x NaN where
    // there is none or more than one.
    std::vector<std::array<Vector3d, 3>> FarCornersAcross(
        const std::vector<Face>& faces, const std::vector<Face>& pool,
        const std::vector<std::pair<long long, int>>& poolEdges) const;
    // Per quad column, the crowns within whose reach a point of the column's
    // quads may lie, by the columns' bounds.
    std::vector<std::vector<std::size_t>> CrownsNearColumns() const;
    // Whether the face covers crown k over it along its normal (as
    // CoverDepths counts it, a crease aside): how deep, the crown point (mesh
    // coordinates) and the face's weights beside it.
    bool HiddenBehind(const Face& f, std::size_t k, double* depth, Vector3d* hidden, double (&weights)[3]) const;
    // Faces of a movable corner collapsed onto a line or a point: the faces
    // beside them fold onto each other, and no other measure sees them.
    // where gets their corners.
    int CountCollapsed(const std::vector<std::array<int, 3>>& collapsed, std::vector<int>* where) const;
    // Folded and crossing pairs among the faces; where gets their corners.
    // sorted, where given: the faces' edges (EdgesOf).
    int CountFolds(const std::vector<Face>& faces, std::vector<int>* where,
                   const std::vector<std::pair<long long, int>>* sorted = nullptr) const;
    int CountCrossings(const std::vector<Face>& faces, std::vector<int>* where) const;
    // The grid point reached from grid point `from` (an index, row by row)
    // by steps to whichever of its eight neighbours lies nearer q, until
    // none does.
    int WalkTowards(int from, const Vector3d& q) const;
    // Whether q lies within kLineReachMm of grid point `id` (an index), of
    // its row and column edges or of the faces around it, the point lying
    // within the reach the whole-grid scan searches.
    bool OnGumBeside(int id, const Vector3d& q) const;
    // The distance from q to the edges along the row and the column from
    // grid point (r, c) (a quad's diagonals are not all edges: the skin cuts
    // it along one).
    double DistanceToEdgesFrom(int r, int c, const Vector3d& q) const;
    // Counts in faults the gum-line points farther than kLineReachMm from
    // the gum, each with the grid point nearest it (-1 where none lies
    // within kNearestReachMm) in offPoints.
    void LinePointsOff(Faults& faults, std::vector<std::pair<int, int>>& offPoints) const;
    // The distance from q to the nearest of the faces.
    static double DistanceToFaces(const Vector3d& q, const std::vector<Face>& faces);

    float* grid_;
    int rows_, columns_, outSide_;
    // Per crown, the gum's inner side against its faces' own normals as
    // the crown's mesh sees them (+1 or -1), 0 unknown.
    std::vector<int> inwardOf_;
    std::vector<Vector3d> linePoints_;
    std::vector<int> lineSlots_;
    std::vector<fit::CrownAxis> crowns_;
    std::vector<Vector3d> overlaps_;  // gum-line points inside a neighbour's line
    Vector3d up_{0, 0, 0}, u_{0, 0, 0}, v_{0, 0, 0};  // the biting direction and two across it
    // The gum lines seen along up_, in squares of kRiseCellMm from (u0, v0):
    // each square's points (u, v, height, and their tooth's way out across
    // the arch along u and v) from squareStart_ on, and the lowest line
    // point within kRiseCellsOut squares of it.
    double riseU0_ = 0.0, riseV0_ = 0.0;
    int riseNu_ = 0, riseNv_ = 0;
    std::vector<int> squareStart_;
    std::vector<std::array<double, 5>> squarePoints_;
    std::vector<double> lowestAround_;
    double lowestLine_ = 0.0;  // the lowest line point's height along up_
    // Per square, found when first asked (below 0 until then): no point of
    // it lies farther across from its nearest line point than this.
    mutable std::vector<double> nearestWithin_;
    std::vector<PlaneLoop> linesAcross_;  // each line of three points or more seen along up_, in (u, v)
    // Calls f(squared distance across, square point) for each line point in
    // the squares `ring` squares out from square (i0, j0).
    template <class F>
    void ForEachInRing(int i0, int j0, int ring, double u, double v, F&& f) const;
    // Counts in faults whether p stands above the gum lines, whether out as
    // a flange and, with lobes, whether in a lingual lobe; how far each
    // (RiseAt, FlangeAt, LobeAt).
    struct PointFaults {
        double rise, flange, lobe;
    };
    PointFaults CountPointFaults(const Vector3d& p, Faults& faults, bool lobes) const;
    // The squared distance across from (u, v), in square (i0, j0), to the
    // nearest line point, and that point.
    double NearestAcross(double u, double v, int i0, int j0, const std::array<double, 5>** closest) const;
    // Whether (u, v) lies inside one of the lines seen along up_.
    bool WithinAnyLine(double u, double v) const;
    // The jaw's lingual flanks about its crowns; per tooth, the reach its
    // flank stands out from, as the whole-grid scan last found it, and
    // whether one stood out as a lobe.
    LingualFlanks flanks_;
    mutable std::vector<double> lobeBases_;
    mutable bool anyLobe_ = false;
    std::vector<std::array<Vector3d, 2>> columnBoxes_;  // each column's points' bounds, widened by every move
    mutable Papillae papillae_;
};

}  // namespace gum::repair

// Brings a jaw's skinned gum onto the teeth's gum lines. The skin only meets
// each crown at the few gum points its sections run through and bulges its
// crest over the crown's foot in between; the gum must meet the crown along
// the whole gum line and cover nothing above it. The grid's inner columns are
// laid afresh on planes that stand still relative to the teeth (the skin's
// own columns slide along the arch whenever any tooth moves): a share of them
// across each tooth's gum line, a share across each space between two teeth,
// a share towards each end cap. Each new column is the skin cut by its plane,
// bent to run through the gum line where the plane crosses it and straight
// across beneath the crown; between two teeth it rises through the ends of
// their gum lines (or the papilla between their tips), and the first column
// past a line's tip runs along the tip. The rows next to the rims carry the
// gum line, so that it runs along the mesh's edges. The flanks follow the
// rims, fading back to the skin a few millimetres down; past the end teeth's
// gum lines the skin stays as it was.
#pragma once

#include "core/VectorTypes.h"
#include "gum/GumLingualFlanks.h"

#include <array>
#include <limits>
#include <mutex>
#include <vector>

class IGumLineInfo;
class vtkCellArray;
class vtkPolyData;

namespace gum {

class DentalArchView;

// The lowest surface of a crown seen along its biting axis, as heights over
// square cells of its own frame (in the crown's mesh coordinates): the gum
// keeps beneath it where the crown hangs over the gum, as a crown opened
// only at a corner does over its closed underside. It keeps the crown's
// points over its foot as well, for what a steep piece of gum hides.
class CrownUnderside {
public:
    static constexpr double kCellMm = 0.5;
    // How steeply the underside may rise from a cell to the points beside it.
    static constexpr double kSlopeRatio = 4.0;
    // origin and unit axes x, y, z (z towards the biting side) in the mesh's
    // coordinates.
    // With a gum line (mesh coordinates), only the crown above `rise` over
    // the line is kept beneath.
    void Build(vtkPolyData* crown, const Vector3d& origin, const Vector3d& x, const Vector3d& y, const Vector3d& z,
               const std::vector<Vector3d>& gumLine = {}, double rise = 0.0);
    bool IsEmpty() const { return low_.empty(); }
    const vtkPolyData* GetCrown() const { return crown_; }
    // The frame's origin and biting axis, and how far from that axis a point
    // may stand and still be kept beneath the crown.
    const Vector3d& GetOrigin() const { return origin_; }
    const Vector3d& GetAxis() const { return axes_[2]; }
    double GetReach() const { return reach_; }
    // The height along the axis of its lowest point over the foot.
    double GetLowestPoint() const { return lowest_; }
    // Keeps p (mesh coordinates) clear beneath the crown; whether it moved.
    // Around, beneath the cells beside p's as well, less the further they
    // lie (kSlopeRatio); else beneath p's own cell alone.
    bool KeepBeneath(Vector3d& p, double clearance, bool around = true) const;
    // The crown point at least `above` over the gum line that lies deepest
    // behind the triangle (mesh coordinates), seen from the crown's axis at
    // the point's height, and no deeper than `within`: its depth behind the
    // triangle's plane, the point itself and the triangle's weights where the
    // sight line crosses it. With alongAxis, also a point the triangle lies
    // over seen along the axis: a face sloping along the level sight line
    // covers a point it never crosses in front of. With inward (+1 or -1:
    // the side of the triangle's own normal, its corners taken in order, on
    // which the gum lies), in place of both: a point inside the gum, on that
    // side of the triangle and over it along its normal, the depth its
    // distance from the triangle's plane. False when the triangle hides no
    // crown point.
    bool DeepestHidden(const Vector3d (&triangle)[3], double above, double within, double* depth, Vector3d* point,
                       double (&weights)[3], bool alongAxis = false, int inward = 0) const;
    // DeepestHidden for each of `count` triangles (a quad's cuts), each the
    // three of `corners` (mesh coordinates) its indices name, the crown's
    // points read once for all of them: what each finds is what
    // DeepestHidden finds for it alone.
    struct Hidden {
        bool found = false;
        double depth = 0.0;
        Vector3d point;
        double weights[3] = {0.0, 0.0, 0.0};
    };
    static constexpr int kMostAtOnce = 4;
    static constexpr int kMostCorners = 4;
    // With inward and beyond (per triangle, per edge from corner k to k + 1:
    // the far corner of the face across it, mesh coordinates, x NaN where
    // there is none), also a point inside the gum under a crease: on the
    // inner side of both faces and off both beyond their edge, the depth its
    // distance from the edge.
    void DeepestHiddenOfEach(const Vector3d* corners, int cornerCount, const int (*triangles)[3], int count,
                             double above, double within, bool alongAxis, Hidden* out, int inward = 0,
                             const Vector3d (*beyond)[3] = nullptr) const;
    // False where DeepestHiddenOfEach, given these corners, surely finds
    // nothing: no part of the crown within reach stands as low as they do.
    // Cheap: a caller skips working out the rest of what it would pass.
    bool MayHide(const Vector3d* corners, int cornerCount, double within, int inward = 0) const;

    // The crown as it was built from, placed by toScene (mesh to scene, row
    // by row) and seen along up (unit): repair::OutlineOf its points so
    // placed, worked out again only where either changes (most teeth stay
    // where they were from one rebuild to the next).
    repair::CrownOutline OutlineAlong(const Vector3d& up, const double (&toScene)[12]) const;

private:
    // Whether a cell within `within` of the box lowest..highest (frame
    // coordinates) holds a point no higher than its top.
    bool AnyCellAsLow(const double (&lowest)[3], const double (&highest)[3], double within) const;
    // MayHide, the corners (at most kMostCorners) put into the crown's frame
    // in local.
    bool InFrameMayHide(const Vector3d* corners, int cornerCount, double within, int inward, Vector3d* local) const;
    // Lowers the cells under the kept crown faces sampled finer than the cells.
    void SampleFootFaces(vtkCellArray* polys, const std::vector<Vector3d>& local, const std::vector<char>& kept);

    const vtkPolyData* crown_ = nullptr;  // what it was built from; not owned, compared only
    Vector3d origin_, axes_[3];
    bool mirrored_ = false;  // whether the frame's axes are turned over (left-handed)
    double x0_ = 0.0, y0_ = 0.0, reach_ = 0.0, lowest_ = 0.0;
    int nx_ = 0, ny_ = 0;
    std::vector<float> low_;  // per cell; above every crown point where there is none
    double leastLow_ = -std::numeric_limits<double>::infinity();  // the lowest cell's
    // The crown's points over its foot (frame coordinates and height over the
    // gum line), cell by cell: those of cell k from pointStart_[k] on, each
    // cell's from the lowest up. `order` is where the point stood among them
    // all before each cell's were sorted: of two points hidden alike the one
    // first there is the deepest.
    struct CrownPoint {
        float x, y, z, height;
        int order;
    };
    std::vector<CrownPoint> points_;
    std::vector<int> pointStart_;
    std::vector<Vector3d> meshPoints_;  // every point of the crown, as built from
    // The last outline asked for, and the placement and direction it was
    // seen from.
    mutable std::mutex outlineMutex_;
    mutable repair::CrownOutline outline_;
    mutable std::array<double, 15> outlineSeenFrom_{};
    mutable bool hasOutline_ = false;
};

// A tooth's gum line in the scene and the tooth's bucco-lingual direction
// (towards side 1, the back base line).
struct SceneGumLine {
    std::vector<Vector3d> points;  // a closed line, in order
    Vector3d across{0.0, 0.0, 0.0};
    Vector3d along{0.0, 0.0, 0.0};  // the tooth's mesio-distal axis
    double width = 0.0;  // of the line along `across`
    int slot = -1;
    // The crown's underside, when the gum is to keep beneath it, and the
    // tooth's placement (mesh to scene, row by row) and its inverse.
    const CrownUnderside* underside = nullptr;
    double toScene[12] = {};
    double toMesh[12] = {};
};

// The gum lines of the jaw's teeth that are there, not extracted and have one.
std::vector<SceneGumLine> JawGumLines(DentalArchView& arch, IGumLineInfo* lines, int jaw);

// grid: rows x columns points (x, y, z each) stored row by row, row 0 on the
// front base line, column 0 and the last column on the end caps. The rims
// go to the same two rows of every column and the rest of each column is
// laid evenly along its length: the skin's own rows slide along its columns
// with every rebuild. With tipArcs, a column crossing a tooth's gum line
// next to one that does not also carries the line's tip beyond its plane,
// and a tip laid onto a column's plane keeps beneath the neighbouring crowns
// where the line itself does not lie beneath them. With endRimsOnTip, the
// columns along an end tooth's tip close their rims on the tip's ends;
// without, they keep the tooth's rims where the tip's ends lie inside them.
// With beneathAround, the points kept beneath a crown keep beneath the
// cells around them as well (CrownUnderside::KeepBeneath), so that the
// gum's edges between them pass beneath a steep or closed crown foot too.
// Without arcsBeneathNeighbours, a tip laid onto a column's plane stays at
// the line's height even where that lies inside a neighbouring crown, for a
// gum whose steps are moved off the crowns afterwards.
void FitGridToGumLines(float* grid, int rows, int columns, const std::vector<SceneGumLine>& lines,
                       bool tipArcs = false, bool endRimsOnTip = true, bool beneathAround = true,
                       bool arcsBeneathNeighbours = true);

// Where a quad of the grid climbs more than 1.5 mm along its rows (from a
// low gum line onto a much higher one a column away) beside a crown and
// hides some of the crown above its gum line, seen from the crown's axis, the
// quad's corners move away from the crown, each the less the farther it lies
// from where the crown is hidden, by at most `most` a round; a corner
// carrying a gum line moves along it, and off it hardly at all. A move that
// would turn a neighbouring triangle over is left out, and one that would
// leave the gum around it more folded or crossed, as the repair measures it
// (the quads cut as the skin cuts them: outSide), is shortened or left out.
// The steps are looked at again, a few rounds at most, while what still
// hides the crown moves. The end caps' columns and the base rows are left
// alone.
void KeepGridStepsOffCrowns(float* grid, int rows, int columns, const std::vector<SceneGumLine>& lines, double most,
                            int outSide = 0);
// The same, between the rims only, each move also shortened or left out
// where the faces around it would hide the crowns deeper in all, or more
// gum-line points would lie off the gum, as the repair measures them.
void KeepGridStepsOffCrownsUnfolded(float* grid, int rows, int columns, const std::vector<SceneGumLine>& lines,
                                    double most, int outSide);
// The same for every quad of the grid, climbing or not, each move turning a
// triangle by a little only: between two columns a face can pass over a crown
// point that none of its corners lies near, where keeping the points beneath
// the crowns leaves it. A face lying over a crown point seen along the
// crown's axis hides it too. Nothing else holds a move back: the repair keeps
// only the moves that leave no fault around them worse.
void KeepGridFacesOffCrowns(float* grid, int rows, int columns, const std::vector<SceneGumLine>& lines, double most);

}  // namespace gum

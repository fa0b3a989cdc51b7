#include "gum/GumLineFit.h"

#include "app/IGumLineInfo.h"
#include "core/ToothLocalFrame.h"
#include "gum/GumArchView.h"
#include "gum/GumFitPasses.h"
#include "gum/GumSurfaceCommon.h"
#include "model/ToothActor.h"

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>

#include <algorithm>

namespace gum {

std::vector<SceneGumLine> JawGumLines(DentalArchView& arch, IGumLineInfo* lines, int jaw) {
    std::vector<SceneGumLine> out;
    if (!lines) return out;
    for (int s = jaw == 0 ? 0 : 17; s <= (jaw == 0 ? 16 : 39); ++s) {
        ToothActor* tooth = arch.GetTooth(s);
        if (!tooth || tooth->IsExtracted() || LacksGumLine(lines, tooth, s)) continue;
        vtkPolyData* line = lines->GetToothGumLine(s);
        vtkPoints* points = line ? line->GetPoints() : nullptr;
        if (!points || points->GetNumberOfPoints() < 3) continue;
        vtkTransform* world = tooth->GetWorldTransformRef(false);
        SceneGumLine scene;
        // The matrix taken once: the transform's own point call checks the
        // whole chain of transforms for changes at every point. The same sums
        // in the same order as the transform's.
        const double(*w)[4] = world->GetMatrix()->Element;
        const vtkIdType count = points->GetNumberOfPoints();
        scene.points.reserve(static_cast<std::size_t>(count));
        for (vtkIdType i = 0; i < count; ++i) {
            double p[3];
            points->GetPoint(i, p);
            scene.points.emplace_back(w[0][0] * p[0] + w[0][1] * p[1] + w[0][2] * p[2] + w[0][3],
                                      w[1][0] * p[0] + w[1][1] * p[1] + w[1][2] * p[2] + w[1][3],
                                      w[2][0] * p[0] + w[2][1] * p[1] + w[2][2] * p[2] + w[2][3]);
        }
        const Vector3d y = tooth->GetFrame(1)->GetYAxis(), x = tooth->GetFrame(1)->GetXAxis();
        double a[3];
        world->TransformVector(&y.x, a);
        scene.across = UnitVector(Vector3d(a[0], a[1], a[2]));
        world->TransformVector(&x.x, a);
        scene.along = UnitVector(Vector3d(a[0], a[1], a[2]));
        double least = 1e300, most = -1e300;
        for (const Vector3d& p : scene.points) {
            least = std::min(least, p.Dot(scene.across));
            most = std::max(most, p.Dot(scene.across));
        }
        scene.width = most - least;
        scene.slot = s;
        vtkMatrix4x4* m = world->GetMatrix();
        vtkNew<vtkMatrix4x4> inverse;
        vtkMatrix4x4::Invert(m, inverse);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 4; ++k) {
                scene.toScene[4 * r + k] = m->GetElement(r, k);
                scene.toMesh[4 * r + k] = inverse->GetElement(r, k);
            }
        out.push_back(std::move(scene));
    }
    return out;
}

void FitGridToGumLines(float* points, int rows, int columns, const std::vector<SceneGumLine>& all, bool tipArcs,
                       bool endRimsOnTip, bool beneathAround, bool arcsBeneathNeighbours) {
    using namespace fit;
    if (!points || rows < 8 || columns < 8 || all.empty()) return;
    const Grid grid{points, rows, columns};
    const RimRows rims = RimRowsFor(rows);
    std::vector<FitLine> lines = LinesAcrossSkin(grid, all);
    if (lines.empty()) return;
    const Vector3d way = WayAlongSkin(grid, lines);
    SpanLinesAlongSkin(lines, way);
    // The planes lean as the skin's own columns lean there: planes square to
    // the teeth would cross one another under the palate, where the arch
    // curves and the columns draw together.
    const SkinLean lean = LeanOfSkin(grid, way, lines);
    Shoulders shoulders;
    if (!PlaceShoulders(lines, lean, shoulders)) return;
    std::vector<Station> stations = ShareColumns(grid, lines, lean, shoulders);
    TipArcs tips = ArcsPastTips(lines, stations);
    LeaveTipsAboveNeighbourCrowns(lines, stations, tips);
    if (tipArcs) {
        ArcsBetweenTips(lines, stations, tips);
        LeaveSpikesOffArcs(lines, tips);
        LayArcsOntoPlanes(lines, stations, tips, arcsBeneathNeighbours);
    }
    RunCrestsAlongArcs(tips, rims.LineSteps(), endRimsOnTip, stations);
    SettleRimsOnLineBends(lines, tips, stations);
    RunCrestsOnToLinesBeside(lines, rims.LineSteps(), stations);
    // A gum whose steps are moved off the crowns afterwards needs its columns
    // laid through the mixed rims' places beneath the crowns; the other keeps
    // its columns beneath them as a whole.
    if (!arcsBeneathNeighbours) {
        DropCrestsOntoLinesBeneath(lines, tips, rims.LineSteps(), stations);
        KeepMixedRimsBeneathCrowns(lines, stations);
    }
    // Once the rims are where the columns are laid through: a mixed rim
    // gone beneath a crown may stand at the foot of a climb.
    PlaceCliffsByTheirPlace(rims, stations);
    std::vector<std::vector<Vector3d>> columnsPlaced = PlaceColumns(grid, rims, stations);
    EaseFlanks(rows, rims, columnsPlaced);
    KeepFlanksInOrder(rims, stations, columnsPlaced);
    KeepColumnsBeneathCrowns(grid, rims, lines, stations, tips, beneathAround, columnsPlaced);
    LayNotchesOnRimRows(rims, stations, columnsPlaced);
    StandFlanksBeneathRims(rims, stations, columnsPlaced);
    GatherCrestEndsBeneathRims(lines, rims, stations, columnsPlaced);
    WriteColumns(columnsPlaced, grid);
}

}  // namespace gum

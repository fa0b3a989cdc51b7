/*
 * Builds each jaw's gum curve and its front and back base lines, then carries samples of them into
 * the stations. The steps depend on each other: the curves must be fitted before SampleStations
 * reads them, and BuildEndStation works from the samples that leaves in the end tooth's station.
 * BuildBaseLines fits the curves its caller passes in, while sampling, snapping and dumping read
 * the surface's own baseLines_, so only a build into those reaches the later steps. Levels are
 * measured from one base plane per jaw, which several of the methods share.
 */
#include "gum/GingivaSurface2.h"

#include "core/MotionTransform.h"
#include "core/NurbsCurve.h"
#include "gum/GingivaSurface.h"
#include "gum/GumSurfaceCommon.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"

#include <vtkPolyData.h>

namespace gum {

vtkPolyData* GingivaSurface2::GetBaseLinePolygon(int jaw, int line) const {
    return baseLinePolygons_[jaw == 0 ? 0 : 1][line ? 1 : 0];
}

// Creates only what is missing, so repeated calls keep fitted curves, and pointers handed out by
// the getters stay valid.
void GingivaSurface2::MakeCurves() {
    for (int jaw = 0; jaw < 2; ++jaw) {
        for (auto& line : baseLines_[jaw])
            if (!line) {
                line = std::make_unique<NurbsCurve>();
                line->SetInterpolating(true);
            }
        if (!jawGumCurves_[jaw]) {
            jawGumCurves_[jaw] = std::make_unique<NurbsCurve>();
            jawGumCurves_[jaw]->SetInterpolating(true);
        }
    }
}

// The jaw indexes the array directly, so callers must pass 0 or 1. Without an occlusal plane the
// result comes back untaken, which is why callers test IsTaken before using it.
GumBasePlane& GingivaSurface2::BasePlaneOf(int jaw) {
    GumBasePlane& plane = basePlanes_[jaw];
    if (plane.IsTaken() || !occlusalPlane_) return plane;
    // The jaw's own reference point, where the jaw has been placed.
    DentalArchAssembly* arch = arch_.GetDentalArch();
    JawAssembly* own = arch ? (jaw == 0 ? arch->UpperJaw : arch->LowerJaw) : nullptr;
    // A jaw that is absent or has no composite transform yet falls back to the arch's rear
    // midpoint. Once the plane is taken, the early return above keeps later changes of this point
    // from reaching it.
    const Vector3d reference = own && own->CompositeTransform ? Vector3d(own->GetReferencePoint()) : arch_.GetRearMidpoint();
    plane.TakeOnce(occlusalPlane_, jaw, reference);
    return plane;
}

void GingivaSurface2::BuildJawGumCurve(int jaw) {
    jaw = jaw == 0 ? 0 : 1;
    MakeCurves();
    FitCurve(jawGumCurves_[jaw].get(), GetJawGumPoints(jaw, 1), 150);
}

void GingivaSurface2::BuildBaseLines(int jaw, NurbsCurve* front, NurbsCurve* back) {
    jaw = jaw == 0 ? 0 : 1;
    if (!front || !back) return;
    GumBasePlane& plane = BasePlaneOf(jaw);
    if (!plane.IsTaken()) return;
    DentalArchAssembly* arch = arch_.GetDentalArch();
    JawAssembly* own = arch ? (jaw == 0 ? arch->UpperJaw : arch->LowerJaw) : nullptr;
    // A jaw without teeth leaves the lines, and their polygons, as they were.
    if (!own || own->GetNumberOfTeeth() == 0) return;
    BuildJawBaseLines(jaw, front, back, kBaseLines, plane, plane.Rear());
    baseLinePolygons_[jaw][0] = front->GetControlPolygon();
    baseLinePolygons_[jaw][1] = back->GetControlPolygon();
}

void GingivaSurface2::SampleStations(int jaw) {
    jaw = jaw == 0 ? 0 : 1;
    MakeCurves();
    int i = 0;
    for (int s = jaw == 0 ? 1 : 17; s <= (jaw == 0 ? 16 : 32); ++s) {
        if (slotLinks_[s].gapClass < 0) continue;
        // Counted before the station check, so the control point number stays in step with the
        // classified slots. If slot 1 is unclassified, slots 2 and 3 use control points 1 and 2.
        ++i;
        GumStation* station = GetStationOfSlot(s);
        if (!station) continue;
        SampleArchLine(s, i, baseLines_[jaw][0].get(), station->frontPoints);
        SampleArchLine(s, i, baseLines_[jaw][1].get(), station->backPoints);
        SampleArchLine(s, i, jawGumCurves_[jaw].get(), station->gumCurvePoints);
    }
}

void GingivaSurface2::PointsBetween(int mode, const Vector3d& p, const Vector3d& q, float f1, float f2,
                                    Vector3d out[2]) {
    GingivaSurface::PointsBetween(mode, p, q, f1, f2, out);
}

void GingivaSurface2::BuildEndStation(int jaw, int end, float depth) {
    jaw = jaw == 0 ? 0 : 1;
    const int slot = end == 0 ? arch_.GetFirstTooth(jaw, false) : arch_.GetLastTooth(jaw, false);
    GumStation* s = GetStationOfSlot(slot);
    if (!s) return;
    GumStation& e = *stations_[jaw][end == 0 ? 0 : kStations - 1];
    // The cap's outer entry o stands twice 2 mm beyond the tooth's outer
    // base-line samples; its other two entries both start a tenth of the way
    // from the cap back towards the tooth's gum points and differ only by
    // how far they are drawn in towards the middle of the gum.
    const int o = end == 0 ? 0 : 2;
    const Vector3d front = ToVector(s->frontPoints[o]), back = ToVector(s->backPoints[o]);
    // From the tooth's middle sample to its outer one, so it points away from the arch at either
    // end.
    const Vector3d out = UnitVector(front - ToVector(s->frontPoints[1]));
    const Vector3d across = UnitVector(back - front);
    const Vector3d frontOut = front + out * 2.0, backOut = back + out * 2.0;
    // 2 mm is already in frontOut, so the outer entries end 4 mm beyond the tooth's samples, each
    // 0.5 mm in from its line.
    e.side0Points[o].SetFromVector3d(frontOut + across * 0.5 + out * 2.0);
    e.side1Points[o].SetFromVector3d(backOut - across * 0.5 + out * 2.0);
    for (int k = 0; k < 3; ++k) {
        e.frontPoints[k].SetFromVector3d(frontOut);
        e.backPoints[k].SetFromVector3d(backOut);
    }
    for (int side = 0; side < 2; ++side) {
        TaggedPoint3f* cap = side == 0 ? e.side0Points : e.side1Points;
        const TaggedPoint3f* tooth = side == 0 ? s->side0Points : s->side1Points;
        const double inwards = side == 0 ? -1.0 : 1.0;
        Vector3d between[2];
        // The two points are passed in slot order, cap first at the front end and tooth first at
        // the back.
        if (end == 0)
            PointsBetween(0, ToVector(cap[0]), ToVector(tooth[0]), 0.1f, 0.1f, between);
        else
            PointsBetween(1, ToVector(tooth[2]), ToVector(cap[2]), 0.1f, 0.1f, between);
        for (int i = 0; i < 2; ++i) {
            // The entry beside the outer one is drawn in a quarter less.
            const int entry = end == 0 ? 1 + i : i;
            // With depth 2, end 0 gives entries 1 and 2 pulls of 1.75 and 2; end 1 gives entries 0
            // and 1 pulls of 2 and 1.75.
            const double pull = end == 0 ? depth - 0.25 * (1 - i) : depth - 0.25 * i;
            cap[entry].SetFromVector3d(between[i] + across * (inwards * pull));
        }
    }
}

// The point comes back unchanged without a tooth or a taken plane.
Vector3d GingivaSurface2::LiftToBaseLevel(const Vector3d& point, ToothActor* tooth) {
    const int jaw = tooth && tooth->GetToothNumber() >= 17 ? 1 : 0;
    GumBasePlane& plane = BasePlaneOf(jaw);
    if (!tooth || !plane.IsTaken()) return point;
    return DownToBaseLevel(point, jaw, plane, kBaseLines.depth);
}

std::vector<float> GingivaSurface2::SnapGumPointsToLine(int jaw, int side, bool keep, int& count) {
    jaw = jaw == 0 ? 0 : 1;
    count = 0;
    MakeCurves();
    GumBasePlane& plane = BasePlaneOf(jaw);
    if (!plane.IsTaken()) return {};
    return SnapJawGumPoints(jaw, side, keep, baseLines_[jaw][side == 0 ? 0 : 1].get(), plane, kBaseLines.depth, count);
}

bool GingivaSurface2::DumpBaseLines(const std::string& path) {
    MakeCurves();
    // Upper front, upper back, lower front, lower back; MakeCurves above ensures none is null.
    NurbsCurve* const lines[4] = {baseLines_[0][0].get(), baseLines_[0][1].get(), baseLines_[1][0].get(),
                                  baseLines_[1][1].get()};
    return WriteBaseLines(path, lines);
}

}  // namespace gum

#include "gum/GingivaSurface2.h"

#include "core/MotionTransform.h"
#include "core/NurbsCurve.h"
#include "gum/GingivaSurface.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"

#include <vtkPolyData.h>

namespace gum {

vtkPolyData* GingivaSurface2::GetBaseLinePolygon(int jaw, int line) const {
    return baseLinePolygons_[jaw == 0 ? 0 : 1][line ? 1 : 0];
}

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

GumBasePlane& GingivaSurface2::BasePlaneOf(int jaw) {
    GumBasePlane& plane = basePlanes_[jaw];
    if (plane.IsTaken() || !occlusalPlane_) return plane;
    // The jaw's own reference point, where the jaw has been placed.
    DentalArchAssembly* arch = arch_.GetDentalArch();
    JawAssembly* own = arch ? (jaw == 0 ? arch->UpperJaw : arch->LowerJaw) : nullptr;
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
    NurbsCurve* const lines[4] = {baseLines_[0][0].get(), baseLines_[0][1].get(), baseLines_[1][0].get(),
                                  baseLines_[1][1].get()};
    return WriteBaseLines(path, lines);
}

}  // namespace gum

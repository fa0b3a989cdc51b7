/*
 * Carries points to base level and snaps a jaw's gum points to its front or back line, both
 * against that jaw's base plane, and writes the four lines out.
 */
#include "gum/GingivaSurface.h"

#include "core/NurbsCurve.h"
#include "model/ToothActor.h"

namespace gum {

Vector3d GingivaSurface::LiftToBaseLevel(const Vector3d& point, ToothActor* tooth) {
    // Tooth 16 gives jaw 0 and 17 gives jaw 1; a null tooth falls to jaw 0 and gets its point back
    // unchanged.
    const int jaw = tooth && tooth->GetToothNumber() >= 17 ? 1 : 0;
    basePlanes_[jaw].TakeOnce(occlusalPlane_, jaw, arch_.GetRearMidpoint());
    if (!tooth || !basePlanes_[jaw].IsTaken()) return point;
    return DownToBaseLevel(point, jaw, basePlanes_[jaw], baseDepth_);
}

std::vector<float> GingivaSurface::SnapGumPointsToLine(int jaw, int side, bool keep, int& count) {
    jaw = jaw == 0 ? 0 : 1;
    basePlanes_[jaw].TakeOnce(occlusalPlane_, jaw, arch_.GetRearMidpoint());
    // Zeroed before the early return, so a jaw without a plane reports none.
    count = 0;
    if (!basePlanes_[jaw].IsTaken()) return {};
    NurbsCurve* line = side == 0 ? frontLines_[jaw].get() : backLines_[jaw].get();
    return SnapJawGumPoints(jaw, side, keep, line, basePlanes_[jaw], baseDepth_, count);
}

bool GingivaSurface::DumpBaseLines(const std::string& path) {
    // Front before back within each jaw; the surface keeps ownership.
    NurbsCurve* const lines[4] = {frontLines_[0].get(), backLines_[0].get(), frontLines_[1].get(), backLines_[1].get()};
    return WriteBaseLines(path, lines);
}

}  // namespace gum

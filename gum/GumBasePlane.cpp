/*
 * Keeps a copy of one jaw's occlusal frame and normal, and projects points and vectors onto that
 * copy rather than the live plane.
 */
#include "gum/GumBasePlane.h"

#include "core/ToothLocalFrame.h"
#include "model/OcclusalPlane.h"

namespace gum {

GumBasePlane::GumBasePlane() = default;

GumBasePlane::~GumBasePlane() = default;

void GumBasePlane::TakeOnce(OcclusalPlane* plane, int jaw, const Vector3d& rearMidpoint) {
    if (taken_ || !plane) return;
    frame_->Copy(jaw == 0 ? plane->GetUpperFrame() : plane->GetLowerFrame());
    normal_ = jaw == 0 ? plane->GetUpperNormal() : plane->GetLowerNormal();
    // ProjectPoint works through frame_, so the frame must be copied before this.
    rear_ = ProjectPoint(rearMidpoint);
    taken_ = true;
}

Vector3d GumBasePlane::ProjectPoint(const Vector3d& p) { return frame_->ProjectPointOntoXY(p); }

Vector3d GumBasePlane::ProjectVector(const Vector3d& v) { return frame_->ProjectVectorOntoXY(v); }

}  // namespace gum

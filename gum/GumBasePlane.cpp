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
    rear_ = ProjectPoint(rearMidpoint);
    taken_ = true;
}

// As OcclusalPlane projects: through the plane frame, its local z dropped.
Vector3d GumBasePlane::ProjectPoint(const Vector3d& p) {
    Vector3d q = frame_->WorldToLocalPoint(p);
    q.z = 0.0;
    return frame_->LocalToWorldPoint(q);
}

Vector3d GumBasePlane::ProjectVector(const Vector3d& v) {
    Vector3d q = frame_->WorldToLocalVector(v);
    q.z = 0.0;
    return frame_->LocalToWorldVector(q);
}

}  // namespace gum

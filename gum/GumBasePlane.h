// The plane a jaw's gum stands on: the jaw's occlusal plane and the arch's
// rear midpoint as they were when the gum was first built for the case. The
// plane follows its reference teeth and the rear midpoint the last teeth; the
// gum's base is the jaw's own and follows neither, so a tooth moved up or
// down (a reference tooth among them) changes the gum near it only.
#pragma once

#include "core/VectorTypes.h"

#include <vtkNew.h>

class OcclusalPlane;
class ToothLocalFrame;

namespace gum {

class GumBasePlane {
public:
    GumBasePlane();
    ~GumBasePlane();
    GumBasePlane(const GumBasePlane&) = delete;
    GumBasePlane& operator=(const GumBasePlane&) = delete;

    // Takes the jaw's occlusal plane and the arch's rear midpoint on it,
    // unless they were taken already.
    void TakeOnce(OcclusalPlane* plane, int jaw, const Vector3d& rearMidpoint);
    // The next TakeOnce takes the plane again, and its base depth with it.
    void Forget() { taken_ = depthTaken_ = false; }
    bool IsTaken() const { return taken_; }
    // How far below the plane the base lines lie: set once with the plane,
    // so that a tooth moved later moves no base.
    bool HasBaseDepth() const { return depthTaken_; }
    double BaseDepth() const { return depth_; }
    void SetBaseDepth(double depth) {
        depth_ = depth;
        depthTaken_ = true;
    }

    Vector3d ProjectPoint(const Vector3d& p);
    Vector3d ProjectVector(const Vector3d& v);
    // The plane's unit normal, as the occlusal plane gave it.
    const Vector3d& Normal() const { return normal_; }
    // The rear midpoint on the plane: the point the front teeth's base
    // lines face.
    const Vector3d& Rear() const { return rear_; }

private:
    vtkNew<ToothLocalFrame> frame_;
    Vector3d normal_;
    Vector3d rear_;
    bool taken_ = false;
    double depth_ = 0.0;
    bool depthTaken_ = false;
};

}  // namespace gum

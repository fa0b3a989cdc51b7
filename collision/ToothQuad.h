// A planar four-cornered face kept as two triangles (p0, p1, p2) and
// (p0, p2, p3), with a ray test, a normal and a rigid move. The top face of a
// height buffer's box is one; the collision code moves it with the tooth and
// shoots rays at it.
#pragma once

#include "core/CollisionTypes.h"
#include "core/VectorTypes.h"

class ToothQuad {
public:
    ToothQuad() = default;
    ToothQuad(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2, const Vector3d& p3) {
        Set(p0, p1, p2, p3);
    }
    ToothQuad(const ToothQuad&) = default;
    ToothQuad& operator=(const ToothQuad&) = default;
    virtual ~ToothQuad() = default;

    // Keeps the corners and rebuilds both triangles; the diagonal is p0-p2.
    void Set(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2, const Vector3d& p3);
    // Moves every corner through the frame and rebuilds the triangles.
    void Transform(const FrameType& frame);
    // The line through origin along direction against triangle 0, then
    // triangle 1; points behind the origin count. The hit is written on success.
    bool IntersectRay(const Vector3d& origin, const Vector3d& direction, Vector3d& hit,
                      double epsilon) const;
    // (p1 - p0) x (p2 - p0), not normalised.
    Vector3d GetNormal() const;

    const Vector3d& GetCorner(int i) const { return corners_[i]; }

private:
    Vector3d corners_[4];
    TriangleType triangles_[2];
};

/*
 * Keeps four corners and two triangles in step: each change goes through Set, and the ray test and
 * normal read only the triangles.
 */
#include "collision/ToothQuad.h"

void ToothQuad::Set(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2,
                    const Vector3d& p3) {
    corners_[0] = p0;
    corners_[1] = p1;
    corners_[2] = p2;
    corners_[3] = p3;
    triangles_[0].SetVertices(p0, p1, p2);
    triangles_[1].SetVertices(p0, p2, p3);
}

void ToothQuad::Transform(const FrameType& frame) {
    Set(frame.transformPoint(corners_[0]), frame.transformPoint(corners_[1]),
        frame.transformPoint(corners_[2]), frame.transformPoint(corners_[3]));
}

bool ToothQuad::IntersectRay(const Vector3d& origin, const Vector3d& direction, Vector3d& hit,
                             double epsilon) const {
    // The triangle test takes a second point on the line.
    const Vector3d through = origin + direction;
    // Triangle 1 is tried only after a miss on triangle 0.
    return triangles_[0].IntersectRay(origin, through, hit, epsilon) ||
           triangles_[1].IntersectRay(origin, through, hit, epsilon);
}

// Triangle 0 speaks for the whole face, which holds while the corners are coplanar.
Vector3d ToothQuad::GetNormal() const { return triangles_[0].getNormal(); }

// Where benchmarks put an attachment: the largest crown triangle half way up
// the tooth's outer face (2-5 mm up its axis, facing +y of its frame).
#pragma once

#include "collision/CollidableMesh.h"
#include "core/ToothLocalFrame.h"
#include "core/VectorTypes.h"
#include "model/ToothActor.h"

#include <vtkLinearTransform.h>

namespace fixtures {

// The triangle's cell, its centroid in the world in `world`; -1 when none faces out.
inline int FacingTriangle(ToothActor* tooth, Vector3d& world) {
    CollidableMesh* mesh = tooth->GetCollidable();
    double best = -1;
    int cell = -1;
    Vector3d centre(0, 0, 0);
    for (int c = 0; c < mesh->GetNumberOfTriangles(); ++c) {
        Vector3d a, b, d;
        mesh->GetTrianglePoints(c, a, b, d);
        const Vector3d n = Vector3d::Cross(b - a, d - a);
        const Vector3d m = (a + b + d) * (1.0 / 3);
        const Vector3d local = tooth->GetFrame(0)->WorldToLocalPoint(m);
        if (local.z < 2.0 || local.z > 5.0 || tooth->GetFrame(0)->WorldToLocalVector(n).y <= 0) continue;
        if (n.Length() > best) best = n.Length(), cell = c, centre = m;
    }
    double p[3] = {centre.x, centre.y, centre.z};
    tooth->GetWorldTransformRef(false)->TransformPoint(p, p);
    world.Set(p[0], p[1], p[2]);
    return cell;
}

}  // namespace fixtures

#include "core/vtkPolyDataMethod.h"

#include "core/CommonMethod.h"
#include "core/ObbTreeHolder.h"
#include "core/ViewConversion.h"

#include <vtkCamera.h>
#include <vtkIdList.h>
#include <vtkLine.h>
#include <vtkNew.h>
#include <vtkOBBTree.h>
#include <vtkObjectFactory.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>
#include <vtkTriangle.h>

vtkStandardNewMacro(vtkPolyDataMethod);

namespace {

// The hit moved onto its triangle when the intersection fell just outside:
// the nearest of the closest points on the three edges.
void KeepOnTriangle(vtkPolyData* mesh, vtkIdType cellId, float hit[3]) {
    Vector3f a, b, c;
    if (mesh == nullptr || cellId < 0 || cellId >= mesh->GetNumberOfCells() ||
        !CommonGetTriangle(mesh, static_cast<int>(cellId), a, b, c, nullptr))
        return;
    const double x[3] = {hit[0], hit[1], hit[2]};
    const double p[3][3] = {{a.x, a.y, a.z}, {b.x, b.y, b.z}, {c.x, c.y, c.z}};
    if (vtkTriangle::PointInTriangle(x, p[0], p[1], p[2], 1e-6)) return;
    const int edges[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    float best = 9999999.0f;
    float chosen[3] = {hit[0], hit[1], hit[2]};
    for (const auto& e : edges) {
        double t, closest[3];
        vtkLine::DistanceToLine(x, p[e[0]], p[e[1]], t, closest);
        const float candidate[3] = {static_cast<float>(closest[0]), static_cast<float>(closest[1]),
                                    static_cast<float>(closest[2])};
        const float d = CommonPointDistance(hit, candidate);
        if (d < best) {
            best = d;
            for (int k = 0; k < 3; ++k) chosen[k] = candidate[k];
        }
    }
    for (int k = 0; k < 3; ++k) hit[k] = chosen[k];
}

Vector3f CameraDirection(vtkRenderer* renderer) {
    double dop[3] = {0.0, 0.0, -1.0};
    if (renderer != nullptr && renderer->GetActiveCamera() != nullptr)
        renderer->GetActiveCamera()->GetDirectionOfProjection(dop);
    return Vector3f(static_cast<float>(dop[0]), static_cast<float>(dop[1]), static_cast<float>(dop[2]));
}

}  // namespace

int vtkPolyDataMethod::ProjectPointOnSurface(const double point[3], const Vector3f& direction, float result[3],
                                             ObbTreeHolder* surface, bool keepLocal) {
    if (surface == nullptr || surface->GetTree() == nullptr) return -1;
    const Vector3f reach = direction.Scale(5000.0f);
    double farPoint[3], nearPoint[3];
    for (int k = 0; k < 3; ++k) {
        farPoint[k] = point[k] + reach[k];
        nearPoint[k] = point[k] - reach[k];
    }

    // World to mesh coordinates.
    vtkNew<vtkTransform> toMesh;
    surface->CopyWorldTransform(toMesh);
    toMesh->Inverse();
    toMesh->Update();
    double a[3], b[3];
    toMesh->TransformPoint(farPoint, a);
    toMesh->TransformPoint(nearPoint, b);
    float nearF[3];
    for (int k = 0; k < 3; ++k) {
        a[k] = static_cast<float>(a[k]);
        b[k] = static_cast<float>(b[k]);
        nearF[k] = static_cast<float>(b[k]);
    }

    vtkNew<vtkPoints> hits;
    vtkNew<vtkIdList> cells;
    surface->GetTree()->IntersectWithLine(a, b, hits, cells);
    int hitCell = -1;
    float bestDistance = 0.0f;
    float hit[3] = {0, 0, 0};
    for (vtkIdType i = 0; i < hits->GetNumberOfPoints(); ++i) {
        double p[3];
        hits->GetPoint(i, p);
        float candidate[3] = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
        const float d = CommonPointDistance(candidate, nearF);
        if (hitCell >= 0 && !(d < bestDistance)) continue;
        bestDistance = d;
        hitCell = static_cast<int>(cells->GetId(i));
        KeepOnTriangle(surface->GetMesh(), hitCell, candidate);
        for (int k = 0; k < 3; ++k) hit[k] = candidate[k];
    }
    if (hitCell < 0) return -1;

    if (!keepLocal) {
        vtkNew<vtkTransform> toWorld;
        surface->CopyWorldTransform(toWorld);
        toWorld->Update();
        float moved[3];
        toWorld->TransformPoint(hit, moved);
        for (int k = 0; k < 3; ++k) hit[k] = moved[k];
    }
    for (int k = 0; k < 3; ++k) result[k] = hit[k];
    return hitCell;
}

int vtkPolyDataMethod::ProjectScreenPointOnSurface(int x, int y, double point[3], ObbTreeHolder* surface,
                                                   vtkRenderer* renderer, bool keepLocal) {
    if (renderer == nullptr) return -1;
    double world[4];
    ViewDisplayToWorldAtFocus(renderer, x, y, world);
    for (int k = 0; k < 3; ++k) point[k] = world[k];
    return ProjectPointAlongDirection(point, point, surface, renderer, nullptr, keepLocal);
}

int vtkPolyDataMethod::ProjectPointAlongDirection(const double point[3], double out[3], ObbTreeHolder* surface,
                                                  vtkRenderer* renderer, const Vector3d* direction,
                                                  bool keepLocal) {
    Vector3f d = direction != nullptr ? Vector3f(*direction) : CameraDirection(renderer);
    d.Normalize();
    float result[3];
    const int cell = ProjectPointOnSurface(point, d, result, surface, keepLocal);
    if (cell >= 0)
        for (int k = 0; k < 3; ++k) out[k] = result[k];
    return cell;
}

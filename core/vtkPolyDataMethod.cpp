/*
 * Finds where a line through a given point meets a surface mesh and gives back the cell id and the
 * hit. A screen point first becomes a world point and then takes the same path as a point with a
 * direction: the line's ends are moved into mesh coordinates and intersected with the surface's
 * OBB tree, and the hit nearest the near end wins. The mesh variant replaces the tree search by a
 * loop over the polygons. Both searches end in one finishing step that corrects the hit and picks
 * its coordinate system.
 */
#include "core/vtkPolyDataMethod.h"

#include "core/CommonMethod.h"
#include "core/ObbTreeHolder.h"
#include "core/ViewConversion.h"

#include <vtkCamera.h>
#include <vtkIdList.h>
#include <vtkCellArray.h>
#include <vtkLine.h>
#include <vtkMath.h>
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
    // Without a mesh, with an id out of range or with a cell that gives no triangle, the hit stays
    // as it is.
    if (mesh == nullptr || cellId < 0 || cellId >= mesh->GetNumberOfCells() ||
        !CommonGetTriangle(mesh, static_cast<int>(cellId), a, b, c, nullptr))
        return;
    const double x[3] = {hit[0], hit[1], hit[2]};
    const double p[3][3] = {{a.x, a.y, a.z}, {b.x, b.y, b.z}, {c.x, c.y, c.z}};
    // The tolerance is a squared length: 1e-6 stands for 0.001.
    if (vtkTriangle::PointInTriangle(x, p[0], p[1], p[2], 1e-6)) return;
    const int edges[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    float best = 9999999.0f;
    float chosen[3] = {hit[0], hit[1], hit[2]};
    for (const auto& e : edges) {
        double t, closest[3];
        // The closest point is clamped to the edge's ends, so a candidate does not land on an
        // edge's extension.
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

// Without a renderer the direction is -Z.
Vector3f CameraDirection(vtkRenderer* renderer) {
    double dop[3] = {0.0, 0.0, -1.0};
    if (renderer != nullptr && renderer->GetActiveCamera() != nullptr)
        renderer->GetActiveCamera()->GetDirectionOfProjection(dop);
    return Vector3f(static_cast<float>(dop[0]), static_cast<float>(dop[1]), static_cast<float>(dop[2]));
}

}  // namespace

void vtkPolyDataMethod::LineInMesh(const double point[3], const Vector3f& direction, ObbTreeHolder* surface,
                                   double far[3], double near[3]) {
    // The reach is 5000 only for a unit direction. Point (0, 0, 10) with direction (0, 0, -1)
    // gives a far end at z = -4990 and a near end at z = 5010.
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
    toMesh->TransformPoint(farPoint, far);
    toMesh->TransformPoint(nearPoint, near);
    for (int k = 0; k < 3; ++k) {
        // Both ends are rounded to float here, so the tree search and the mesh search start from
        // the same numbers.
        far[k] = static_cast<float>(far[k]);
        near[k] = static_cast<float>(near[k]);
    }
}

// The hit is corrected before it is moved, because the triangle's corners are in mesh coordinates.
// hit serves as working storage and is changed; the cell id is passed through as the return value.
int vtkPolyDataMethod::FinishHit(ObbTreeHolder* surface, int cell, float hit[3], bool keepLocal, float result[3]) {
    KeepOnTriangle(surface->GetMesh(), cell, hit);
    if (!keepLocal) {
        vtkNew<vtkTransform> toWorld;
        surface->CopyWorldTransform(toWorld);
        toWorld->Update();
        float moved[3];
        toWorld->TransformPoint(hit, moved);
        for (int k = 0; k < 3; ++k) hit[k] = moved[k];
    }
    for (int k = 0; k < 3; ++k) result[k] = hit[k];
    return cell;
}

int vtkPolyDataMethod::ProjectPointOnSurface(const double point[3], const Vector3f& direction, float result[3],
                                             ObbTreeHolder* surface, bool keepLocal) {
    if (surface == nullptr || surface->GetTree() == nullptr) return -1;
    double a[3], b[3];
    LineInMesh(point, direction, surface, a, b);
    const float nearF[3] = {static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2])};

    vtkNew<vtkPoints> hits;
    vtkNew<vtkIdList> cells;
    // Points and cell ids come back as parallel lists, so index i below names the same hit in
    // both.
    surface->GetTree()->IntersectWithLine(a, b, hits, cells);
    int hitCell = -1;
    float bestDistance = 0.0f;
    float hit[3] = {0, 0, 0};
    for (vtkIdType i = 0; i < hits->GetNumberOfPoints(); ++i) {
        double p[3];
        hits->GetPoint(i, p);
        const float candidate[3] = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
        const float d = CommonPointDistance(candidate, nearF);
        // The first hit is taken whatever its distance; a later one must be strictly closer, so
        // the earlier one stays on a tie.
        if (hitCell >= 0 && !(d < bestDistance)) continue;
        bestDistance = d;
        hitCell = static_cast<int>(cells->GetId(i));
        for (int k = 0; k < 3; ++k) hit[k] = candidate[k];
    }
    if (hitCell < 0) return -1;
    return FinishHit(surface, hitCell, hit, keepLocal, result);
}

int vtkPolyDataMethod::ProjectPointOnSurfaceMesh(const double point[3], const Vector3f& direction, float result[3],
                                                 ObbTreeHolder* surface, bool keepLocal) {
    vtkPolyData* mesh = surface != nullptr ? surface->GetMesh() : nullptr;
    vtkPoints* points = mesh != nullptr ? mesh->GetPoints() : nullptr;
    if (points == nullptr || mesh->GetNumberOfPolys() == 0) return -1;
    double far[3], near[3];
    LineInMesh(point, direction, surface, far, near);
    // From the near end towards the far one: the smallest parameter wins.
    const double d[3] = {far[0] - near[0], far[1] - near[1], far[2] - near[2]};
    // The polygons' cell ids follow the vertices' and lines'.
    vtkIdType cellId = mesh->GetNumberOfVerts() + mesh->GetNumberOfLines();
    int hitCell = -1;
    // Accepted parameters lie in 0..1, so 2 loses to the first hit. The given point itself is at
    // 0.5, halfway between the ends.
    double bestT = 2.0;
    vtkIdType n = 0;
    const vtkIdType* ids = nullptr;
    vtkCellArray* polys = mesh->GetPolys();
    for (polys->InitTraversal(); polys->GetNextCell(n, ids); ++cellId) {
        double v0[3];
        // A polygon with fewer than three points leaves v0 unset, but the fan loop does not run
        // for it; its cell id is still counted.
        if (n >= 3) points->GetPoint(ids[0], v0);
        // A polygon as the fan of triangles from its first point.
        for (vtkIdType j = 1; j + 1 < n; ++j) {
            double v1[3], v2[3];
            points->GetPoint(ids[j], v1);
            points->GetPoint(ids[j + 1], v2);
            const double e1[3] = {v1[0] - v0[0], v1[1] - v0[1], v1[2] - v0[2]};
            const double e2[3] = {v2[0] - v0[0], v2[1] - v0[1], v2[2] - v0[2]};
            double p[3];
            vtkMath::Cross(d, e2, p);
            // The Möller-Trumbore test: u and v are the hit's weights on v1 and v2, and t is its
            // place along the line. The sign of det is not checked, so triangles facing either way
            // are hit.
            const double det = vtkMath::Dot(e1, p);
            if (det == 0.0) continue;  // the line runs in the triangle's plane
            const double s[3] = {near[0] - v0[0], near[1] - v0[1], near[2] - v0[2]};
            const double u = vtkMath::Dot(s, p) / det;
            if (u < 0.0 || u > 1.0) continue;
            double q[3];
            vtkMath::Cross(s, e1, q);
            const double v = vtkMath::Dot(d, q) / det;
            if (v < 0.0 || u + v > 1.0) continue;
            const double t = vtkMath::Dot(e2, q) / det;
            if (t < 0.0 || t > 1.0 || !(t < bestT)) continue;
            bestT = t;
            hitCell = static_cast<int>(cellId);
        }
    }
    if (hitCell < 0) return -1;
    float hit[3];
    for (int k = 0; k < 3; ++k) hit[k] = static_cast<float>(near[k] + bestT * d[k]);
    return FinishHit(surface, hitCell, hit, keepLocal, result);
}

int vtkPolyDataMethod::ProjectScreenPointOnSurface(int x, int y, double point[3], ObbTreeHolder* surface,
                                                   vtkRenderer* renderer, bool keepLocal) {
    if (renderer == nullptr) return -1;
    double world[4];
    ViewDisplayToWorldAtFocus(renderer, x, y, world);
    // point already holds the unprojected world point when the search starts, and keeps it when
    // nothing is hit.
    for (int k = 0; k < 3; ++k) point[k] = world[k];
    return ProjectPointAlongDirection(point, point, surface, renderer, nullptr, keepLocal);
}

int vtkPolyDataMethod::ProjectPointAlongDirection(const double point[3], double out[3], ObbTreeHolder* surface,
                                                  vtkRenderer* renderer, const Vector3d* direction,
                                                  bool keepLocal) {
    Vector3f d = direction != nullptr ? Vector3f(*direction) : CameraDirection(renderer);
    // LineInMesh scales the direction as it is, so its length must be 1 here.
    d.Normalize();
    // A separate buffer lets point and out be the same array, as ProjectScreenPointOnSurface
    // passes them.
    float result[3];
    const int cell = ProjectPointOnSurface(point, d, result, surface, keepLocal);
    if (cell >= 0)
        for (int k = 0; k < 3; ++k) out[k] = result[k];
    return cell;
}

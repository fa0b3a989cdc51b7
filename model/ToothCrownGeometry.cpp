// Crown points, widths, extremes, occlusal height and frontmost point of a
// tooth. Mesh coordinates throughout unless said otherwise.
#include "model/ToothActor.h"

#include "collision/CollidableMesh.h"
#include "core/CollisionTypes.h"
#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/OcclusalPlane.h"
#include "model/ToothPointMarkers.h"

#include <vtkMatrix4x4.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>

#include <cmath>

namespace {

// Rounds each coordinate to float precision and widens it again: 0.1 becomes about 0.1000000015.
// Comparisons on the result therefore work with float-rounded input.
Vector3d NarrowedToFloat(const Vector3d& p) {
    return Vector3d(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

// The mesh points as the collision adaptor lists them; a tooth without an
// adaptor (or before its list is built) reads them off its mesh.
std::vector<Vector3d> MeshPointList(CollidableMesh* collidable, vtkPolyData* mesh) {
    if (collidable != nullptr && !collidable->GetPointList().empty()) return collidable->GetPointList();
    std::vector<Vector3d> points;
    // With neither a list nor a mesh the result is empty, and the callers' loops do nothing.
    if (mesh == nullptr) return points;
    points.reserve(static_cast<std::size_t>(mesh->GetNumberOfPoints()));
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
        double p[3];
        mesh->GetPoint(i, p);
        points.emplace_back(p[0], p[1], p[2]);
    }
    return points;
}

// A point through the upper jaw's optional placement matrix, when it has one.
Vector3d ThroughUpperPlacement(DentalArchAssembly* arch, const Vector3d& p) {
    JawAssembly* upper = arch != nullptr ? arch->UpperJaw : nullptr;
    vtkMatrix4x4* placement = upper != nullptr ? upper->GetMatrix() : nullptr;
    if (placement == nullptr) return p;
    // The fourth component of 1 makes the matrix's translation apply to the point.
    const double in[4] = {p.x, p.y, p.z, 1.0};
    double out[4];
    placement->MultiplyPoint(in, out);
    return Vector3d(out[0], out[1], out[2]);
}

}  // namespace

// Keeps the mesh points above z = 0 of the collision frame; a point exactly at 0 is dropped. The
// kept points are converted back, so CrownPoints is in mesh coordinates. Run it again after the
// mesh or that frame changes.
void ToothActor::BuildCrownPoints() {
    CrownPoints.clear();
    ToothLocalFrame* collisionFrame = Frames[0];
    for (const Vector3d& p : MeshPointList(Collidable, Mesh)) {
        const Vector3d f = NarrowedToFloat(p);
        Vector3d local = collisionFrame->WorldToLocalPoint(f);
        if (local.z > 0.0) CrownPoints.push_back(collisionFrame->LocalToWorldPoint(local));
    }
}

// The results are in pose frame coordinates, unlike CrownPoints. Every extreme starts at the
// origin, so a maximum is never below 0 and a minimum never above it, and with no crown points all
// stay at zero.
void ToothActor::ComputeExtremePoints() {
    const Vector3d origin(0, 0, 0);
    MaxXPoint = MinXPoint = MaxYPoint = MinYPoint = AxisPoint = origin;
    double bestAxisDistance = 100.0;
    ToothLocalFrame* pose = Frames[1];
    for (const Vector3d& p : CrownPoints) {
        const Vector3d q = pose->WorldToLocalPoint(NarrowedToFloat(p));
        if (q.x > MaxXPoint.x) MaxXPoint = q;
        if (q.x < MinXPoint.x) MinXPoint = q;
        if (q.y > MaxYPoint.y) MaxYPoint = q;
        if (q.y < MinYPoint.y) MinYPoint = q;
        // AxisPoint is the crown point nearest the pose frame's z axis within 0.05 in x and y.
        // Distances here stay below about 0.071, so the starting 100 always gives way to the first
        // candidate; without one, AxisPoint stays at the origin.
        if (q.x > -0.05 && q.x < 0.05 && q.y > -0.05 && q.y < 0.05) {
            const double d = std::sqrt(q.x * q.x + q.y * q.y);
            if (d < bestAxisDistance) {
                AxisPoint = q;
                bestAxisDistance = d;
            }
        }
    }
}

void ToothActor::ComputeWidths() {
    ComputeExtremePoints();
    WidthX = static_cast<float>(MaxXPoint.x - MinXPoint.x);
    WidthY = static_cast<float>(MaxYPoint.y - MinYPoint.y);
}

// Kind 0 rebuilds the crown points before measuring them. Kind 1 measures the stored points again,
// so it needs an earlier kind 0, and suits a change of the pose frame alone. Kind 2 refreshes the
// markers; other values do nothing.
void ToothActor::UpdateCrownGeometry(int kind, ToothPointMarkers* markers) {
    if (kind == 0) {
        BuildCrownPoints();
        ComputeWidths();
    } else if (kind == 1) {
        ComputeWidths();
    } else if (kind == 2 && markers != nullptr) {
        markers->UpdateTooth(this);
    }
}

// This is the middle of the mesh's bounding box, not the mean of its points: bounds of 2 to 6 in x
// give 4 before the world transform. Without a mesh it is the origin.
Vector3f ToothActor::GetWorldCenter() {
    Vector3f centre(0.0f, 0.0f, 0.0f);
    if (Mesh == nullptr) return centre;
    double b[6];
    Mesh->GetBounds(b);
    const double c[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2};
    double out[3];
    GetWorldTransformRef(false)->TransformPoint(c, out);
    for (int i = 0; i < 3; ++i) centre[i] = static_cast<float>(out[i]);
    return centre;
}

float ToothActor::ComputeOcclusalHeight() {
    // Without a plane the last computed height is returned unchanged.
    if (Plane == nullptr) return OcclusalHeight;
    Vector3d h = GetHighestPoint();
    Vector3d q;
    if (GetToothNumber() < 17) {
        q = Plane->GetUpperFrame()->WorldToLocalPoint(ThroughUpperPlacement(DentalArch, h));
    } else {
        q = Plane->GetLowerFrame()->WorldToLocalPoint(h);
    }
    // The sign is turned, so a point at z = -1.5 in the plane's frame has a height of 1.5.
    OcclusalHeight = static_cast<float>(-q.z);
    return OcclusalHeight;
}

// Frontmost means the largest y in the lower plane's frame, for teeth of either jaw. The winner is
// converted back out of that frame before it is returned.
Vector3d ToothActor::FindFrontmostPoint() {
    if (Plane == nullptr) return Vector3d(0, 0, 0);
    ToothLocalFrame* lower = Plane->GetLowerFrame();
    vtkTransform* world = GetWorldTransformRef(false);
    // InternalTransformPoint skips the update that TransformPoint does, so the transform is
    // brought up to date once before the loop.
    world->Update();
    Vector3d best(0.0, -999999.0, 0.0);
    for (const Vector3d& p : MeshPointList(Collidable, Mesh)) {
        double out[3];
        world->InternalTransformPoint(&p.x, out);
        const Vector3d q = lower->WorldToLocalPoint(Vector3d(out[0], out[1], out[2]));
        if (q.y > best.y) best = q;
    }
    return lower->LocalToWorldPoint(best);
}

// Tests the bounding box, not the surface, so a point in an empty corner of the box counts as
// inside. GetBounds gives min and max in pairs per axis, hence the even and odd indices.
bool ToothActor::ContainsPoint(const float point[3]) {
    double b[6];
    GetBounds(b);
    BBoxType box;
    box.setMin(static_cast<float>(b[0]), static_cast<float>(b[2]), static_cast<float>(b[4]));
    box.setMax(static_cast<float>(b[1]), static_cast<float>(b[3]), static_cast<float>(b[5]));
    box.clearDirty();
    return box.contains(Vector3d(point[0], point[1], point[2]));
}

void ToothActor::MarkWidthPoints(ToothPointMarkers* markers) {
    if (markers == nullptr) return;
    // The extremes are stored in pose coordinates and need converting back first. They must come
    // from a current ComputeExtremePoints; the largest x is passed first, the smallest second.
    Vector3d ends[2] = {Frames[1]->LocalToWorldPoint(MaxXPoint), Frames[1]->LocalToWorldPoint(MinXPoint)};
    if (GetToothNumber() < 17)
        for (Vector3d& p : ends) p = ThroughUpperPlacement(DentalArch, p);
    markers->SetPoints9And10(GetToothNumber(), ends[0], ends[1]);
    markers->SetShowPoints(true);
}

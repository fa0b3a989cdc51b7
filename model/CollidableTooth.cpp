/*
 * Gives collision code one tooth's geometry, poses and arch neighbours, drawn from a VTK mesh and
 * a tooth actor held as plain pointers. The actor and SetMesh come first, then BuildLocalMesh,
 * which copies the points as they are and in the actor's frame 0. The triangle getters share
 * TriangleIds as their check on cell and point numbers; one reads the live mesh, the other the
 * local copy, so a mesh change needs BuildLocalMesh again before the two agree.
 */
#include "model/CollidableTooth.h"

#include "collision/CollidableArch.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/ToothActor.h"

#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include <algorithm>

void CollidableTooth::SetMesh(vtkPolyData* mesh) {
    if (!mesh) return;
    Mesh = mesh;
    // This pointer is taken once, so a polygon array later swapped into the same mesh is not seen
    // until SetMesh runs again.
    Triangles = mesh->GetPolys();
}

void CollidableTooth::BuildLocalMesh() {
    // Cleared before the mesh test, so a call without a mesh leaves empty lists rather than the
    // last mesh's data.
    PointList.clear();
    LocalPoints.clear();
    TriangleIdList.clear();
    if (!Mesh) return;
    const vtkIdType points = Mesh->GetNumberOfPoints();
    PointList.reserve(static_cast<std::size_t>(points));
    LocalPoints.resize(3 * static_cast<std::size_t>(points));
    ToothLocalFrame* frame = Actor ? Actor->GetFrame(0) : nullptr;
    for (vtkIdType i = 0; i < points; ++i) {
        double p[3];
        Mesh->GetPoint(i, p);
        PointList.emplace_back(p[0], p[1], p[2]);
        // Without an actor or frame the local copy equals the mesh coordinates. Point i fills
        // entries 3i to 3i + 2, so point 2 lands in 6, 7 and 8.
        double local[3] = {p[0], p[1], p[2]};
        if (frame) frame->TransformPoint(p, local);
        for (int k = 0; k < 3; ++k) LocalPoints[3 * i + k] = local[k];
    }
    const int triangles = GetNumberOfTriangles();
    TriangleIdList.resize(3 * static_cast<std::size_t>(triangles));
    for (int t = 0; t < triangles; ++t) {
        int ids[3] = {0, 0, 0};
        TriangleIds(t, ids);
        for (int k = 0; k < 3; ++k) TriangleIdList[3 * t + k] = ids[k];
    }
}

void CollidableTooth::UpdatePoses() {
    if (!Actor) return;
    SetFramePoseFromMatrix(Actor->GetFrame(0)->GetMatrix());
    SetMotionPoseFromMatrix(Actor->GetMotionTransform()->GetMatrix());
}

void CollidableTooth::SetMotionPoseFromMatrix(vtkMatrix4x4* m) {
    if (!m) return;
    FrameType pose;
    pose.setFromMatrix(m);
    SetMotionPose(pose);
}

void CollidableTooth::SetFramePoseFromMatrix(vtkMatrix4x4* m) {
    if (!m) return;
    FrameType pose;
    pose.setFromMatrix(m);
    SetFramePose(pose);
}

int CollidableTooth::GetNumberOfPoints() const {
    return Mesh ? static_cast<int>(Mesh->GetNumberOfPoints()) : 0;
}

int CollidableTooth::GetNumberOfTriangles() const {
    return Triangles ? static_cast<int>(Triangles->GetNumberOfCells()) : 0;
}

// The ids count only with a true result; after false some may already be set while the rest stay
// -1.
bool CollidableTooth::TriangleIds(int triangle, int ids[3]) const {
    ids[0] = ids[1] = ids[2] = -1;
    if (!Triangles || triangle < 0 || triangle >= Triangles->GetNumberOfCells()) return false;
    vtkIdType count = 0;
    const vtkIdType* pts = nullptr;
    // Buffers of different teeth are built on different threads: a cell
    // array whose storage cannot be handed out directly is read through a
    // list of this thread's own.
    if (Triangles->IsStorageShareable()) {
        Triangles->GetCellAtId(triangle, count, pts);
    } else {
        thread_local vtkNew<vtkIdList> list;
        Triangles->GetCellAtId(triangle, list);
        count = list->GetNumberOfIds();
        pts = list->GetPointer(0);
    }
    // Tested before pts is read. A cell of more than three points passes and yields its first
    // three.
    if (count < 3) return false;
    const vtkIdType points = Mesh ? Mesh->GetNumberOfPoints() : 0;
    for (int k = 0; k < 3; ++k) {
        if (pts[k] < 0 || pts[k] >= points) return false;
        ids[k] = static_cast<int>(pts[k]);
    }
    return true;
}

void CollidableTooth::GetTrianglePoints(int triangle, Vector3d& p0, Vector3d& p1, Vector3d& p2,
                                        int* ids) const {
    int local[3];
    const bool ok = TriangleIds(triangle, local);
    if (ids) {
        ids[0] = local[0];
        ids[1] = local[1];
        ids[2] = local[2];
    }
    Vector3d* out[3] = {&p0, &p1, &p2};
    for (int k = 0; k < 3; ++k) {
        double p[3] = {0, 0, 0};
        // Mesh exists here, as TriangleIds fails when there are no points to refer to. A failed
        // lookup gives three points at the origin.
        if (ok) Mesh->GetPoint(local[k], p);
        out[k]->Set(p[0], p[1], p[2]);
    }
}

void CollidableTooth::GetTrianglePointsLocal(int triangle, Vector3d& p0, Vector3d& p1,
                                             Vector3d& p2) const {
    int ids[3];
    // TriangleIds runs first, so the ids are not negative when cast to an unsigned size. The size
    // tests catch a mesh with more points than the last BuildLocalMesh copied.
    const bool ok = TriangleIds(triangle, ids) && LocalPoints.size() >= 3 * PointList.size() &&
                    static_cast<std::size_t>(std::max({ids[0], ids[1], ids[2]})) < PointList.size();
    Vector3d* out[3] = {&p0, &p1, &p2};
    for (int k = 0; k < 3; ++k) {
        if (ok)
            out[k]->SetFromArray(&LocalPoints[3 * static_cast<std::size_t>(ids[k])]);
        else
            out[k]->Set(0, 0, 0);
    }
}

// Neighbours are found by tooth number, not by address. With numbers 3, 4, 5 and this tooth 5, the
// walk starts at index 2, matches and returns index 1. It stops after index 1, because index 0 has
// no predecessor and is ruled out beforehand.
CollidableMesh* CollidableTooth::GetPreviousInArch() const {
    if (!Arch || Arch->getTeeth().empty()) return nullptr;
    const auto& teeth = Arch->getTeeth();
    if (teeth.front()->GetToothId() == ToothId) return nullptr;
    // Walking from the end, the tooth met right after this one.
    for (std::size_t i = teeth.size(); i-- > 1;)
        if (teeth[i]->GetToothId() == ToothId) return teeth[i - 1];
    return nullptr;
}

CollidableMesh* CollidableTooth::GetNextInArch() const {
    if (!Arch || Arch->getTeeth().empty()) return nullptr;
    const auto& teeth = Arch->getTeeth();
    if (teeth.back()->GetToothId() == ToothId) return nullptr;
    for (std::size_t i = 0; i + 1 < teeth.size(); ++i)
        if (teeth[i]->GetToothId() == ToothId) return teeth[i + 1];
    return nullptr;
}

Vector3f CollidableTooth::GetRotateCenter() const {
    if (!Actor) return Vector3f(0, 0, 0);
    return Vector3f(Actor->GetRotateCenter());
}

vtkActor* CollidableTooth::GetToothActor() const { return Actor; }

void CollidableTooth::GetToothColor(double rgb[3]) const {
    if (!Actor) {
        rgb[0] = rgb[1] = rgb[2] = 255.0;
        return;
    }
    const double* c = Actor->GetColor();
    rgb[0] = c[0];
    rgb[1] = c[1];
    rgb[2] = c[2];
}

void CollidableTooth::BindCollisionState(CollToothType* state) {
    if (Actor) Actor->SetCollToothType(state);
}

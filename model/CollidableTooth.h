// The collision engine's view of one tooth: its crown mesh as points and
// triangles, its collision-frame and motion poses read from the tooth actor,
// and its neighbours in the jaw. Owned by the tooth's CollidableArch.
#pragma once

#include "collision/CollidableMesh.h"

#include <vector>

class ToothActor;
class vtkActor;
class vtkCellArray;
class vtkMatrix4x4;
class vtkPolyData;

class CollidableTooth : public CollidableMesh {
public:
    CollidableTooth() = default;
    ~CollidableTooth() override = default;

    // The tooth actor (not owned); set by the creator right after construction.
    void SetActor(ToothActor* actor) { Actor = actor; }
    ToothActor* GetActor() const { return Actor; }
    // Keeps the mesh and its polygons (not owned); a null mesh is ignored.
    void SetMesh(vtkPolyData* mesh);
    vtkPolyData* GetMesh() const { return Mesh; }
    // Copies the mesh points, and the same points in the tooth's collision
    // frame, and the triangles' point numbers.
    void BuildLocalMesh();

    // Frame pose from the actor's collision frame, motion pose from its motion.
    void UpdatePoses() override;
    int GetToothId() const override { return ToothId; }
    void SetToothId(int id) override { ToothId = id; }
    int GetNumberOfPoints() const override;
    int GetNumberOfTriangles() const override;
    void GetTrianglePoints(int triangle, Vector3d& p0, Vector3d& p1, Vector3d& p2,
                           int* ids = nullptr) const override;
    void GetTrianglePointsLocal(int triangle, Vector3d& p0, Vector3d& p1, Vector3d& p2) const override;
    const std::vector<Vector3d>& GetPointList() const override { return PointList; }
    CollidableMesh* GetPreviousInArch() const override;
    CollidableMesh* GetNextInArch() const override;

    Vector3f GetRotateCenter() const override;
    vtkPolyData* GetColorMesh() const override { return Mesh; }
    void GetToothColor(double rgb[3]) const override;
    vtkActor* GetToothActor() const override;
    void BindCollisionState(CollToothType* state) override;

    // A 4x4 rigid matrix as the motion or frame pose.
    virtual void SetMotionPoseFromMatrix(vtkMatrix4x4* m);
    virtual void SetFramePoseFromMatrix(vtkMatrix4x4* m);

private:
    // The point numbers of a triangle; false when the cell is not one.
    bool TriangleIds(int triangle, int ids[3]) const;

    ToothActor* Actor = nullptr;        // not owned
    vtkPolyData* Mesh = nullptr;        // not owned: the tooth data file's
    std::vector<Vector3d> PointList;    // the mesh points
    vtkCellArray* Triangles = nullptr;  // not owned: the mesh's polygons
    int ToothId = -1;
    std::vector<double> LocalPoints;  // 3 per point, in the collision frame
    std::vector<double> TriangleIdList;  // 3 per triangle
};

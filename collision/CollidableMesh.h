// The collision engine's view of one mesh: points, triangles and three rigid
// poses. The engine never sees tooth actors or VTK poly data; the dental model
// implements this for its teeth (CollidableTooth).
#pragma once

#include "core/CollisionTypes.h"
#include "core/VectorTypes.h"

#include <vector>

class CollidableArch;
class CollToothType;
class vtkActor;
class vtkPolyData;

class CollidableMesh {
public:
    CollidableMesh() = default;
    virtual ~CollidableMesh() = default;
    CollidableMesh(const CollidableMesh&) = delete;
    CollidableMesh& operator=(const CollidableMesh&) = delete;

    // Refreshes the poses from the source object.
    virtual void UpdatePoses() {}
    virtual int GetToothId() const { return 0; }
    virtual void SetToothId(int) {}
    virtual int GetNumberOfPoints() const { return 0; }
    virtual int GetNumberOfTriangles() const { return 0; }
    // The three points of a triangle in mesh coordinates; ids, when given,
    // receive their point numbers.
    virtual void GetTrianglePoints(int /*triangle*/, Vector3d& /*p0*/, Vector3d& /*p1*/,
                                   Vector3d& /*p2*/, int* /*ids*/ = nullptr) const {}
    // The same points in the tooth's collision frame.
    virtual void GetTrianglePointsLocal(int /*triangle*/, Vector3d& /*p0*/, Vector3d& /*p1*/,
                                        Vector3d& /*p2*/) const {}
    // Every mesh point in mesh coordinates, in point order.
    virtual const std::vector<Vector3d>& GetPointList() const;
    virtual CollidableMesh* GetPreviousInArch() const { return nullptr; }
    virtual CollidableMesh* GetNextInArch() const { return nullptr; }

    // What the tooth's collision state needs of the tooth behind the mesh.
    // Rotation centre in mesh coordinates.
    virtual Vector3f GetRotateCenter() const { return Vector3f(0, 0, 0); }
    // The crown mesh whose "RGB" point colours carry the contact marks.
    virtual vtkPolyData* GetColorMesh() const { return nullptr; }
    // The tooth's own colour (0-255), given back to unmarked points.
    virtual void GetToothColor(double rgb[3]) const { rgb[0] = rgb[1] = rgb[2] = 255.0; }
    // The actor that draws the tooth, for those above that follow it.
    virtual vtkActor* GetToothActor() const { return nullptr; }
    // Lets the tooth keep its collision state (not owned by the tooth).
    virtual void BindCollisionState(CollToothType*) {}

    void SetArch(CollidableArch* arch) { Arch = arch; }
    CollidableArch* GetArch() const { return Arch; }

    // World (jaw) to tooth-local: the pose of the tooth's collision frame.
    const FrameType& GetFramePose() const { return FramePose; }
    void SetFramePose(const FrameType& pose) {
        if (pose == FramePose) return;
        FramePose = pose;
        PosesChanged = true;
    }
    // The tooth's accumulated motion, in tooth-local coordinates.
    const FrameType& GetMotionPose() const { return MotionPose; }
    void SetMotionPose(const FrameType& pose) {
        if (pose == MotionPose) return;
        MotionPose = pose;
        PosesChanged = true;
    }
    // Tooth-local to posed jaw coordinates: the motion, then the way back
    // out of the collision frame. Recomputed after a pose changed, so that
    // the poses read on every detection cost nothing while a tooth rests.
    const FrameType& GetCombinedPose();
    // Moves the tooth so that its combined pose becomes the one given. The
    // dental model's teeth follow their actors instead and ignore it.
    virtual void SetCombinedPose(const FrameType& /*pose*/) {}

protected:
    FrameType FramePose;
    FrameType MotionPose;
    FrameType CombinedPose;
    bool PosesChanged = true;
    CollidableArch* Arch = nullptr;
};

// The collision view of one jaw: its collidable teeth in tooth-number order
// and the jaw's three poses.
#pragma once

#include "core/CollisionTypes.h"

#include <memory>
#include <vector>

class CollidableMesh;
class MotionTransform;
class vtkAssembly;
class vtkMatrix4x4;

class CollidableArch {
public:
    CollidableArch() = default;
    virtual ~CollidableArch();
    CollidableArch(const CollidableArch&) = delete;
    CollidableArch& operator=(const CollidableArch&) = delete;

    // The teeth in ascending tooth number; the arch owns them.
    const std::vector<CollidableMesh*>& getTeeth() const { return Teeth; }
    // Appends a tooth (the arch keeps it) and tells it its arch.
    void addTooth(std::unique_ptr<CollidableMesh> tooth);

    // Base frame: the pose of the jaw's coordinate frame.
    const FrameType& getBaseFrame() const { return FramePose; }
    void setBaseFrame(const FrameType& pose) { FramePose = pose; }
    void setBaseFrameFromMatrix(vtkMatrix4x4* m);

    // Motion frame: the jaw's whole-jaw motion, refreshed from its motion
    // transform (identity while none is set).
    const FrameType& getMotionFrame() const { return MotionPose; }
    const FrameType& updateMotionFrame();
    void setJawMotion(MotionTransform* motion) { JawMotion = motion; }

    // Jaw frame: the frame in which pair results are reported for display.
    const FrameType& getJawFrame() const { return JawPose; }
    void setJawFrame(const FrameType& pose) { JawPose = pose; }
    void setJawFrameFromMatrix(vtkMatrix4x4* m);

    // The jaw's own assembly in the scene.
    void setJaw(vtkAssembly* jaw) { Jaw = jaw; }
    vtkAssembly* getJaw() const { return Jaw; }

private:
    std::vector<std::unique_ptr<CollidableMesh>> OwnedTeeth;
    std::vector<CollidableMesh*> Teeth;  // the same teeth, as handed out
    FrameType FramePose;
    FrameType MotionPose;
    FrameType JawPose;
    vtkAssembly* Jaw = nullptr;              // not owned
    MotionTransform* JawMotion = nullptr;    // not owned: the jaw's motion transform
};

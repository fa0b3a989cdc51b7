// The six green operation handles around the selected attachment: four
// arrows slide it over the crown, two turn it about the surface normal.
// The assembly follows the attachment's frame in the world.
//
// Handle i, its mesh and its offset in the handle frame: 0 "TBOPUp" (0, 5, 5),
// 1 "TBOPDown" (0, -5, 5), 2 "TBOPLeft" (-5, 0, 5), 3 "TBOPRight" (5, 0, 5),
// 4 "TBOPRL" (-3.5, 3.5, 5), 5 "TBOPRR" (3.5, 3.5, 5). Each handle is scaled
// by 0.05 before it is placed.
#pragma once

#include "core/VectorTypes.h"

#include <vtkAssembly.h>
#include <vtkOpenGLActor.h>

class ToothButtonActor;
class vtkTransform;

class ToothButtonHandleActor : public vtkOpenGLActor {
public:
    static ToothButtonHandleActor* New();
    vtkTypeMacro(ToothButtonHandleActor, vtkOpenGLActor);

    void SetHandleIndex(int index) { HandleIndex = index; }
    int GetHandleIndex() const { return HandleIndex; }

protected:
    ToothButtonHandleActor() = default;
    ~ToothButtonHandleActor() override = default;

private:
    ToothButtonHandleActor(const ToothButtonHandleActor&) = delete;
    void operator=(const ToothButtonHandleActor&) = delete;

    int HandleIndex = 0;
};

class ToothButtonHandleAssembly : public vtkAssembly {
public:
    static ToothButtonHandleAssembly* New();
    vtkTypeMacro(ToothButtonHandleAssembly, vtkAssembly);

    static constexpr int kHandles = 6;
    static constexpr const char* kMeshNames[kHandles] = {"TBOPUp", "TBOPDown", "TBOPLeft", "TBOPRight", "TBOPRL", "TBOPRR"};
    static constexpr double kOffsets[kHandles][3] = {{0, 5, 5},  {0, -5, 5},    {-5, 0, 5},
                                                     {5, 0, 5},  {-3.5, 3.5, 5}, {3.5, 3.5, 5}};
    // How far below the attachment's standing point the handle frame stands.
    static constexpr float kFrameOffset = 3.0f;

    // The attachment's standing point and frame axes in the world.
    void FollowAttachment(ToothButtonActor* attachment);
    // Each handle at its offset in the frame T.
    void PlaceHandles(vtkTransform* frame);
    void PlaceAt(ToothButtonActor* attachment, float ax, float ay, float az);
    // Turns the followed frame about its Z axis (degrees).
    void RotateAboutNormal(float angle);

    Vector3d GetBasePoint() const { return BasePoint; }
    Vector3d GetAxisX() const { return AxisX; }
    Vector3d GetAxisY() const { return AxisY; }
    Vector3d GetAxisZ() const { return AxisZ; }

protected:
    ToothButtonHandleAssembly() = default;
    ~ToothButtonHandleAssembly() override = default;

private:
    ToothButtonHandleAssembly(const ToothButtonHandleAssembly&) = delete;
    void operator=(const ToothButtonHandleAssembly&) = delete;

    Vector3d BasePoint{0, 0, 0};
    Vector3d AxisX{1, 0, 0};
    Vector3d AxisY{0, 1, 0};
    Vector3d AxisZ{0, 0, 1};
};

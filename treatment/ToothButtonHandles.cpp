/*
 * Keeps a world-space copy of an attachment's frame and hangs the operation handles on it. Placing
 * reads the attachment afresh, while rotating works only on the stored axes, so an attachment has
 * to be followed before a turn means anything. Both routes end in PlaceHandles, which overwrites
 * the handles' user transforms.
 */
#include "treatment/ToothButtonHandles.h"

#include "core/ToothLocalFrame.h"
#include "model/ToothActor.h"
#include "treatment/ToothButtonActor.h"

#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkProp3DCollection.h>
#include <vtkTransform.h>

vtkStandardNewMacro(ToothButtonHandleActor);
vtkStandardNewMacro(ToothButtonHandleAssembly);

void ToothButtonHandleAssembly::FollowAttachment(ToothButtonActor* a) {
    if (!a) return;
    BasePoint = a->GetPosition();
    AxisX = a->GetAxisU();
    AxisY = a->GetAxisV();
    AxisZ = a->GetNormal();
    ToothActor* tooth = a->GetTooth();
    // Without a tooth the point and axes stay as the attachment gave them.
    if (!tooth) return;
    vtkTransform* world = tooth->GetWorldTransformRef(false);
    double p[3] = {BasePoint.x, BasePoint.y, BasePoint.z};
    world->TransformPoint(p, p);
    BasePoint.Set(p[0], p[1], p[2]);
    // TransformVector leaves out the translation, which must not shift a direction.
    for (Vector3d* axis : {&AxisX, &AxisY, &AxisZ}) {
        double v[3] = {axis->x, axis->y, axis->z};
        world->TransformVector(v, v);
        axis->Set(v[0], v[1], v[2]);
    }
}

void ToothButtonHandleAssembly::PlaceHandles(vtkTransform* frame) {
    vtkProp3DCollection* parts = GetParts();
    parts->InitTraversal();
    while (vtkProp3D* part = parts->GetNextProp3D()) {
        auto* handle = ToothButtonHandleActor::SafeDownCast(part);
        if (!handle) continue;
        const double* offset = kOffsets[handle->GetHandleIndex()];
        vtkNew<vtkTransform> placed;
        // PostMultiply applies the offset first and the frame after it, so handle 0 lands where
        // the frame maps (0, 5, 5).
        placed->PostMultiply();
        placed->Translate(offset[0], offset[1], offset[2]);
        placed->Concatenate(frame);
        placed->Update();
        handle->SetUserTransform(placed);
    }
}

void ToothButtonHandleAssembly::PlaceAt(ToothButtonActor* a, float ax, float ay, float az) {
    if (!a) return;
    FollowAttachment(a);
    vtkNew<vtkTransform> frame;
    a->ComputeOrientation(ax, ay, az, frame, kFrameOffset);
    PlaceHandles(frame);
}

void ToothButtonHandleAssembly::RotateAboutNormal(float angle) {
    vtkNew<vtkTransform> turn;
    turn->RotateWXYZ(angle, AxisZ.x, AxisZ.y, AxisZ.z);
    // The turned axes are stored, so turns add up: 10 and then 10 gives 20 degrees, until
    // FollowAttachment reads the axes again.
    for (Vector3d* axis : {&AxisX, &AxisY}) {
        double v[3] = {axis->x, axis->y, axis->z};
        turn->TransformVector(v, v);
        axis->Set(v[0], v[1], v[2]);
    }
    vtkNew<ToothLocalFrame> local;
    local->SetFrame(BasePoint + static_cast<double>(kFrameOffset) * AxisZ, AxisX, AxisY, AxisZ);
    vtkNew<vtkTransform> frame;
    frame->SetMatrix(local->GetInverseMatrix());
    PlaceHandles(frame);
}

#include "collision/CollidableArch.h"

#include "collision/CollidableMesh.h"
#include "core/MotionTransform.h"

#include <vtkMatrix4x4.h>

CollidableArch::~CollidableArch() {
    for (CollidableMesh* tooth : Teeth) delete tooth;
}

void CollidableArch::addTooth(CollidableMesh* tooth) {
    if (!tooth) return;
    Teeth.push_back(tooth);
    tooth->SetArch(this);
}

void CollidableArch::setBaseFrameFromMatrix(vtkMatrix4x4* m) {
    if (m) FramePose.setFromMatrix(m);
}

const FrameType& CollidableArch::updateMotionFrame() {
    if (JawMotion) MotionPose.setFromMatrix(JawMotion->GetMatrix());
    return MotionPose;
}

void CollidableArch::setJawFrameFromMatrix(vtkMatrix4x4* m) {
    if (m) JawPose.setFromMatrix(m);
}

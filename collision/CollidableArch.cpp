/*
 * Fills a jaw's tooth list and copies matrices into its poses; the motion pose follows the
 * attached transform only when updateMotionFrame is called.
 */
#include "collision/CollidableArch.h"

#include "collision/CollidableMesh.h"
#include "core/MotionTransform.h"

#include <vtkMatrix4x4.h>

CollidableArch::~CollidableArch() = default;

void CollidableArch::addTooth(std::unique_ptr<CollidableMesh> tooth) {
    if (!tooth) return;
    tooth->SetArch(this);
    // The plain pointer is taken first, because the move below empties tooth.
    Teeth.push_back(tooth.get());
    OwnedTeeth.push_back(std::move(tooth));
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

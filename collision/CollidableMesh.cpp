#include "collision/CollidableMesh.h"

const std::vector<Vector3d>& CollidableMesh::GetPointList() const {
    static const std::vector<Vector3d> empty;
    return empty;
}

const FrameType& CollidableMesh::GetCombinedPose() {
    if (PosesChanged) {
        // a * b applies b first: move in tooth-local space, then leave the frame.
        CombinedPose = FramePose.inverse() * MotionPose;
        PosesChanged = false;
    }
    return CombinedPose;
}

// Driving the collision engine between detections: refreshing after moves,
// taking extracted teeth out of detection, the neighbour depths the tools
// read, and pose refreshes of all teeth.
#include "collision/CollMouthType.h"
#include "collision/CollToothType.h"
#include "core/MotionTransform.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "platform/ui.h"

// Without an engine DetectCollisions returns an empty list, so the labels are refreshed from no
// pairs and the result is still true. False means the arch data is not loaded.
bool DentalArchAssembly::RefreshCollisions(bool report) {
    if (!ArchDataLoaded) {
        if (report) AppMessageBox("Initail Data Missing!");
        return false;
    }
    RefreshDepthLabels(DetectCollisions());
    return true;
}

void DentalArchAssembly::SetLabelTooth(ToothActor* tooth) {
    LabelTooth = tooth;
    RefreshCollisions(false);
}

// Taking a tooth out edits the last detection's pairs in place, without a new detection: depths go
// to 0 and marks are cleared on both teeth. Putting it back sets only the mask and restores no
// depths.
void DentalArchAssembly::SetCollisionMaskForTooth(int slot, bool include) {
    if (!CollisionMouth) return;
    if (!include) {
        ToothActor* tooth = GetTooth(slot);
        LabelTooth = tooth;
        if (!tooth) return;
        const int n = tooth->GetToothNumber();
        for (CollPairType& record : CollisionMouth->getPairs()) {
            // Depths of -100 or lower and pairs already at 0 are left alone: -0.3 is handled, -100
            // is not.
            if (record.depth <= -100.0f || record.depth == 0.0f) continue;
            if (record.toothA != n && record.toothB != n) continue;
            record.depth = 0.0f;
            // Each tooth loses the marks the other one left on it.
            ToothActor* a = GetTooth(record.toothA);
            ToothActor* b = GetTooth(record.toothB);
            CollToothType* stateA = a ? a->GetCollToothType() : nullptr;
            CollToothType* stateB = b ? b->GetCollToothType() : nullptr;
            if (stateA) {
                stateA->clearNeighbourFrom(record.toothB);
                stateA->clearBiteFrom(record.toothB);
                stateA->markModified();
            }
            if (stateB) {
                stateB->clearNeighbourFrom(record.toothA);
                stateB->clearBiteFrom(record.toothA);
                stateB->markModified();
            }
        }
    }
    CollisionMouth->setMask(slot, include);
}

// A pair within one jaw is stored under its lower number: 11 and 12 go to depths[11], while 16 and
// 17 lie in different jaws and are skipped. Elements without a pair are not written, so the caller
// must fill the array first.
void DentalArchAssembly::GetNeighbourContactDepths(float* depths, const CollPairList& pairs) {
    if (!depths) return;
    for (const CollPairType& record : pairs) {
        const bool upper = record.toothA < 17 && record.toothB < 17;
        const bool lower = record.toothA > 16 && record.toothB > 16;
        if (!upper && !lower) continue;
        const int n = record.toothA < record.toothB ? record.toothA : record.toothB;
        // The callers' arrays end at element 32.
        if (n < 0 || n > 32) continue;
        depths[n] = record.depth;
    }
}

void DentalArchAssembly::UpdateAllPropPoses() {
    for (ToothActor* tooth : ToothSlots)
        if (tooth) tooth->UpdatePropPose();
    // One detection after the loop is enough, and it runs with the poses of all teeth updated.
    RefreshCollisions(false);
}

void DentalArchAssembly::ResetAllToothMotions() {
    for (ToothActor* tooth : ToothSlots) {
        if (!tooth) continue;
        tooth->GetMotionTransform()->Reset();
        tooth->UpdatePropPose();
    }
    RefreshCollisions(false);
}

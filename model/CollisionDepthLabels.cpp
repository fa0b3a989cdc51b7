// The depth labels around the selected tooth: one label per contact or
// collision with a neighbour in its jaw or a tooth of the other jaw, standing
// by the contact it measures.
#include "collision/CollDisplayAssembly.h"
#include "collision/CollMouthType.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"

#include <cstdio>
#include <string>

namespace {

bool InOrder(const ToothActor* tooth) { return tooth && !tooth->IsExtracted(); }

// The tooth next to slot in the order of present, non-extracted teeth (which
// runs through both jaws as one sequence); -1 when there is none.
int NeighbourSlot(const DentalArchAssembly* arch, int slot, int step) {
    for (int i = slot + step; i >= 0 && i < DentalArchAssembly::kSlotCount; i += step)
        if (InOrder(arch->GetTooth(i))) return i;
    return -1;
}

bool IsUpper(int toothNumber) { return toothNumber < 17; }

}  // namespace

void DentalArchAssembly::RefreshDepthLabels(const CollPairList& pairs) {
    CollisionLabels->RemoveAllParts();
    if (!LabelTooth || !CollisionMouth) return;
    const std::string labelName = LabelTooth->GetName();
    for (const CollPairType& record : pairs) {
        if (record.depth <= -10.0f) continue;  // nothing in reach
        ToothActor* a = GetToothByName(std::to_string(record.toothA));
        ToothActor* b = GetToothByName(std::to_string(record.toothB));
        if (!a || !b) continue;
        const bool sameJaw = IsUpper(record.toothA) == IsUpper(record.toothB);
        if (sameJaw && NeighbourSlot(this, record.toothA, -1) != record.toothB &&
            NeighbourSlot(this, record.toothA, +1) != record.toothB)
            continue;
        if (!a->GetVisibility() || !b->GetVisibility()) continue;
        // Only the contacts of the labelled tooth.
        if (labelName != std::to_string(record.toothA) && labelName != std::to_string(record.toothB)) continue;
        const bool shownKind = sameJaw ? CollisionMouth->getIntraArch() : CollisionMouth->getInterArch();
        if (!shownKind) continue;

        // At the contact itself: the middle of the two surface points the
        // engine found, in the scene.
        const Vector3d position((double(record.pointA[0]) + record.pointB[0]) / 2,
                                (double(record.pointA[1]) + record.pointB[1]) / 2,
                                (double(record.pointA[2]) + record.pointB[2]) / 2);
        char text[64];
        std::snprintf(text, sizeof text, "%0.2f", record.depth);
        CollisionLabels->AddDepthLabel(text, position, LabelCamera);
    }
    CollisionLabels->SpreadLabels(LabelCamera);
}

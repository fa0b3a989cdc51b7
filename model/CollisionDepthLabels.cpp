// The depth labels around the selected tooth: one label per contact or
// collision with a neighbour in its jaw or a tooth of the other jaw, placed
// beside the partner tooth's rotation centre.
#include "collision/CollDisplayAssembly.h"
#include "collision/CollMouthType.h"
#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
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
        ToothActor* labelled = nullptr;
        ToothActor* partner = nullptr;
        int partnerNumber = 0;
        if (labelName == std::to_string(record.toothA)) {
            labelled = a;
            partner = b;
            partnerNumber = record.toothB;
        } else if (labelName == std::to_string(record.toothB)) {
            labelled = b;
            partner = a;
            partnerNumber = record.toothA;
        } else {
            continue;
        }
        const bool shownKind = sameJaw ? CollisionMouth->getIntraArch() : CollisionMouth->getInterArch();
        if (!shownKind) continue;

        const Vector3f c = partner->GetRotateCenterWorld();
        Vector3d point(c.x, c.y, c.z);
        if (JawAssembly* jaw = partner->GetJawAssembly()) point = jaw->TransformPoint(point);
        ToothLocalFrame* frame = labelled->GetFrame(0);
        Vector3d x = frame->XVector;
        Vector3d y = frame->YVector;
        if (JawAssembly* jaw = labelled->GetJawAssembly()) {
            x = jaw->TransformVector(x);
            y = jaw->TransformVector(y);
        }
        // From the partner's centre 15 mm against the labelled tooth's Y and
        // 3 mm along its X: +X for two upper teeth or a lower partner of an
        // upper tooth, -X otherwise.
        const bool shiftPlusX = sameJaw == IsUpper(partnerNumber);
        const Vector3d position = point - y * 15.0 + x * (shiftPlusX ? 3.0 : -3.0);
        char text[64];
        std::snprintf(text, sizeof text, "%0.2f", record.depth);
        CollisionLabels->AddDepthLabel(text, position, LabelCamera);
    }
}

/*
 * Runs the disc arrangement on the open case's arch and attachment items, then goes through the
 * moved slots in order. All teeth have moved before the first follow step, and each tooth's
 * followers are updated before the callback sees it.
 */
#include "analysis/DiscArrangementOnCase.h"

#include "analysis/DiscArrangement.h"
#include "app/PlanningCase.h"
#include "model/DentalArchAssembly.h"

std::vector<int> ArrangeCaseOnDisc(PlanningCase& openCase, const std::function<void(ToothActor*)>& onArranged) {
    DentalArchAssembly* arch = openCase.Arch();
    IToothButtonCollection* items = openCase.GetToothItemCollection();
    if (!arch || !items) return {};
    const std::vector<int> moved = ArrangeCaseOnDisc(*arch, *items, openCase.GetBracketGroupInfo());
    for (int slot : moved) {
        ToothActor* tooth = arch->GetTooth(slot);
        // The crown axes keep their plane while the teeth go onto the disc.
        openCase.FollowMovedTeeth(slot < 17 ? 0 : 1, tooth, PlanningCase::kEveryPart & ~PlanningCase::kCrownAxes);
        if (onArranged) onArranged(tooth);
    }
    return moved;
}

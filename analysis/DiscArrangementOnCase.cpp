#include "analysis/DiscArrangementOnCase.h"

#include "analysis/DiscArrangement.h"
#include "app/ICaseView.h"
#include "app/PlanningCase.h"
#include "model/DentalArchAssembly.h"

std::vector<int> ArrangeCaseOnDisc(PlanningCase& openCase, const std::function<void(ToothActor*)>& onArranged) {
    DentalArchAssembly* arch = openCase.Arch();
    IToothButtonCollection* items = openCase.GetToothItemCollection();
    if (!arch || !items) return {};
    const std::vector<int> moved = ArrangeCaseOnDisc(*arch, *items, openCase.GetBracketGroupInfo());
    for (int slot : moved) {
        ToothActor* tooth = arch->GetTooth(slot);
        // As the panel refreshes a moved tooth; without a view only its followers.
        if (ICaseView* view = openCase.GetView())
            view->RefreshToothDisplay(tooth, true);
        else
            openCase.FollowTooth(tooth);
        int moving = slot;
        openCase.UpdateAfterToothMove(slot < 17 ? 0 : 1, &moving, 1, false);
        if (onArranged) onArranged(tooth);
    }
    return moved;
}

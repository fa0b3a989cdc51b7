#include "treatment/TreatmentParts.h"

#include "app/PanelPartFactory.h"
#include "treatment/PanelBookmarkList.h"
#include "treatment/StateMatch.h"
#include "treatment/TreatmentPlanDialogs.h"
#include "treatment/TreatmentToolFactory.h"

void RegisterTreatmentParts(PanelPartFactory& parts) {
    parts.CreateOverlayToolFactory = [] { return std::make_unique<TreatmentToolFactory>(); };
    parts.CreatePlanDialogs = [] { return std::make_unique<TreatmentPlanDialogs>(); };
    parts.CreateBookmarkList = [] { return std::make_unique<PanelBookmarkList>(); };
    parts.CreateStateMatch = [] { return std::make_unique<StateMatch>(); };
}

#include "treatment/TreatmentParts.h"

#include "app/PanelPartFactory.h"
#include "treatment/CDlgButtonSelect.h"
#include "treatment/PanelBookmarkList.h"
#include "treatment/ToothButtonCollection.h"
#include "treatment/TreatmentPlanDialogs.h"
#include "treatment/TreatmentToolFactory.h"

void RegisterTreatmentParts(PanelPartFactory& parts) {
    parts.CreateOverlayToolFactory = [] { return std::make_unique<TreatmentToolFactory>(); };
    parts.CreatePlanDialogs = [] { return std::make_unique<TreatmentPlanDialogs>(); };
    parts.CreateBookmarkList = [] { return std::make_unique<PanelBookmarkList>(); };
    // Attachments and brackets.
    parts.CreateCollection = [](PanelPartFactory::Collection kind) -> std::unique_ptr<IToothButtonCollection> {
        switch (kind) {
        case PanelPartFactory::Collection::Attachments: return std::make_unique<ToothButtonCollection>();
        case PanelPartFactory::Collection::AttachmentsA: return std::make_unique<ToothButtonCollectionA>();
        case PanelPartFactory::Collection::Brackets: return std::make_unique<ToothBracketCollection>();
        }
        return nullptr;
    };
    parts.CreateAttachmentChooser = [] { return std::make_unique<CDlgButtonSelect>(); };
}

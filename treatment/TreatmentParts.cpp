/*
 * Fills the part factory with creators, so that the panel can build the planning parts without
 * knowing their classes. Each creator makes a new object on every call and hands its ownership to
 * the caller.
 */
#include "treatment/TreatmentParts.h"

#include "app/PanelPartFactory.h"
#include "treatment/BracketGroupInfo.h"
#include "treatment/CDlgBracketAngleAdjust.h"
#include "treatment/CDlgBracketSelect.h"
#include "treatment/CDlgButtonSelect.h"
#include "treatment/PanelBookmarkList.h"
#include "treatment/StateMatch.h"
#include "treatment/ToothButtonCollection.h"
#include "treatment/TreatmentPlanDialogs.h"
#include "treatment/TreatmentToolFactory.h"

#include <memory>
#include <utility>

// Run this after the other libraries have registered their tool windows: the creator found here is
// chained, while a later plain assignment to CreateToolWindow would cut off the bracket angle
// window.
void RegisterTreatmentParts(PanelPartFactory& parts) {
    parts.CreateOverlayToolFactory = [] { return std::make_unique<TreatmentToolFactory>(); };
    parts.CreatePlanDialogs = [] { return std::make_unique<TreatmentPlanDialogs>(); };
    parts.CreateBookmarkList = [] { return std::make_unique<PanelBookmarkList>(); };
    parts.CreateStateMatch = [] { return std::make_unique<StateMatch>(); };
    // Attachments and brackets.
    parts.CreateCollection = [](PanelPartFactory::Collection kind) -> std::unique_ptr<IToothButtonCollection> {
        switch (kind) {
        case PanelPartFactory::Collection::Attachments: return std::make_unique<ToothButtonCollection>();
        case PanelPartFactory::Collection::AttachmentsA: return std::make_unique<ToothButtonCollectionA>();
        case PanelPartFactory::Collection::Brackets: return std::make_unique<ToothBracketCollection>();
        }
        // Reached only for a kind without a case above, so a new Collection value yields null
        // until it gets one.
        return nullptr;
    };
    parts.CreateAttachmentChooser = [] { return std::make_unique<CDlgButtonSelect>(); };
    parts.CreateBracketGroupInfo = [] { return std::make_unique<BracketGroupInfo>(); };
    parts.CreateBracketChooser = [] { return std::make_unique<CDlgBracketSelect>(); };
    // The tool windows of other libraries go to the creators registered before.
    auto earlier = std::move(parts.CreateToolWindow);
    // The earlier creator was moved into a local first, because this assignment replaces the
    // member it came from. The closure keeps it alive for later calls.
    parts.CreateToolWindow = [earlier = std::move(earlier)](
                                 PanelPartFactory::ToolWindow kind) -> std::unique_ptr<IToolWindow> {
        // Answered here before the earlier creator is asked, so this window wins even if that one
        // knows the same kind.
        if (kind == PanelPartFactory::ToolWindow::BracketAngle) return std::make_unique<CDlgBracketAngleAdjust>();
        // With no earlier creator, other kinds give null, which callers must expect.
        return earlier ? earlier(kind) : nullptr;
    };
}

/*
 * Turns the creators registered at start-up into new parts for the panel. Each call runs its
 * creator once and hands the result to the caller; the factory keeps no part, so repeated calls
 * ask for separate objects. The interface headers are needed because the class header only
 * forward-declares the parts, and a unique_ptr must see the complete type to delete one.
 */
#include "app/PanelPartFactory.h"

#include "app/IGingivaSurface.h"
#include "app/IGumLineInfo.h"
#include "app/IPanelCaseParts.h"
#include "app/IPanelPlanDialogs.h"
#include "app/IPanelToolWindows.h"
#include "app/IPlantingDialog.h"
#include "app/IToothNamingDialog.h"
#include "app/PanelOverlayTools.h"

namespace {

template <class T>
std::unique_ptr<T> Make(const PanelPartFactory::Creator<T>& creator) {
    // Calling an empty std::function throws std::bad_function_call, so an unregistered part is
    // caught here and becomes null. A null from the creator itself passes through the same way.
    return creator ? creator() : nullptr;
}

}  // namespace

std::unique_ptr<IGingivaSurface> PanelPartFactory::MakeGingivaSurface() const { return Make(CreateGingivaSurface); }
// Tests its creator itself because it yields a GumLineInfoHolder, while Make deduces its type from
// a unique_ptr.
GumLineInfoHolder PanelPartFactory::MakeGumLineInfo() const {
    return CreateGumLineInfo ? CreateGumLineInfo() : nullptr;
}
std::unique_ptr<IBookmarkList> PanelPartFactory::MakeBookmarkList() const { return Make(CreateBookmarkList); }
std::unique_ptr<IBracketGroupInfo> PanelPartFactory::MakeBracketGroupInfo() const {
    return Make(CreateBracketGroupInfo);
}
std::unique_ptr<IStateMatch> PanelPartFactory::MakeStateMatch() const { return Make(CreateStateMatch); }
std::unique_ptr<ICrowding> PanelPartFactory::MakeCrowding() const { return Make(CreateCrowding); }
std::unique_ptr<IBiteCheck> PanelPartFactory::MakeBiteCheck() const { return Make(CreateBiteCheck); }
std::unique_ptr<IToothButtonCollection> PanelPartFactory::MakeCollection(Collection kind) const {
    // Make takes only creators without arguments. One creator serves all kinds and must tell them
    // apart by the argument.
    return CreateCollection ? CreateCollection(kind) : nullptr;
}
std::unique_ptr<ISingleToothWindow> PanelPartFactory::MakeSingleToothWindow() const {
    return Make(CreateSingleToothWindow);
}
std::unique_ptr<IStandardArchWindow> PanelPartFactory::MakeStandardArchWindow() const {
    return Make(CreateStandardArchWindow);
}
std::unique_ptr<ICrowdingWindow> PanelPartFactory::MakeCrowdingWindow() const { return Make(CreateCrowdingWindow); }
std::unique_ptr<IAttachmentChooser> PanelPartFactory::MakeAttachmentChooser() const {
    return Make(CreateAttachmentChooser);
}
std::unique_ptr<IBracketChooser> PanelPartFactory::MakeBracketChooser() const { return Make(CreateBracketChooser); }
std::unique_ptr<IToolWindow> PanelPartFactory::MakeToolWindow(ToolWindow kind) const {
    return CreateToolWindow ? CreateToolWindow(kind) : nullptr;
}
std::unique_ptr<IPanelPlanDialogs> PanelPartFactory::MakePlanDialogs() const { return Make(CreatePlanDialogs); }
std::unique_ptr<IToothNamingDialog> PanelPartFactory::MakeToothNamingDialog() const {
    return Make(CreateToothNamingDialog);
}

std::unique_ptr<IPlantingDialog> PanelPartFactory::MakePlantingDialog() const { return Make(CreatePlantingDialog); }
std::unique_ptr<PanelOverlayTools> PanelPartFactory::MakeOverlayToolFactory() const {
    if (CreateOverlayToolFactory) {
        // A registered creator may still return null; control then falls through to the default
        // below, which keeps the result non-null.
        if (auto factory = CreateOverlayToolFactory()) return factory;
    }
    // The base class never calls Keep, so its panel-side getters stay null.
    return std::make_unique<PanelOverlayTools>();
}

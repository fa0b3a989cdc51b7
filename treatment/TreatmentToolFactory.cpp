/*
 * Makes the planning tools and links the timeline with the bookmark bar. The two may be made in
 * either order, since whichever comes second completes the link. Plain pointers to both stay here
 * while the tools themselves go to the caller.
 */
#include "treatment/TreatmentToolFactory.h"

#include "treatment/BookmarkDataManagerActors.h"
#include "treatment/MultiToothMoveButtons.h"
#include "treatment/PanelBookmarkList.h"
#include "treatment/ReferenceStateLibrary.h"
#include "treatment/ToothButtonTypeInfo.h"
#include "treatment/TreatmentTimelineTool.h"

std::unique_ptr<ITimelineTool> TreatmentToolFactory::CreateTimeline() {
    auto tool = std::make_unique<TreatmentTimelineTool>();
    // Taken before the move below, which leaves tool empty.
    timeline = tool.get();
    timeline->SetBookmarkBar(bookmarkBar);
    return Keep(std::move(tool));
}

std::unique_ptr<IBookmarkBarTool> TreatmentToolFactory::CreateBookmarkBar() {
    auto bar = std::make_unique<BookmarkDataManagerActors>();
    bookmarkBar = bar.get();
    if (timeline) timeline->SetBookmarkBar(bookmarkBar);
    return Keep(std::move(bar));
}

std::unique_ptr<IMultiToothMoveTool> TreatmentToolFactory::CreateMultiToothMove() {
    return Keep(std::make_unique<MultiToothMoveButtons>());
}

std::unique_ptr<IReferenceStateTool> TreatmentToolFactory::CreateReferenceStateTool() {
    return Keep(std::make_unique<ReferenceStateLibrary>());
}

std::unique_ptr<ITypeLibrary> TreatmentToolFactory::CreateTypeLibrary(int kind) {
    switch (kind) {
    case 0: return KeepTypeLibrary(kind, std::make_unique<ToothButtonTypeInfo>());
    case 1: return KeepTypeLibrary(kind, std::make_unique<ToothButtonTypeInfoA>());
    case 2: return KeepTypeLibrary(kind, std::make_unique<ToothBracketTypeInfo>());
    // An unknown kind gives null, so callers must check for it.
    default: return nullptr;
    }
}

// The list receives the bar as it is now, which is null if no bar was made yet.
std::unique_ptr<IBookmarkList> TreatmentToolFactory::MakeBookmarkList() {
    return std::make_unique<PanelBookmarkList>(bookmarkBar);
}

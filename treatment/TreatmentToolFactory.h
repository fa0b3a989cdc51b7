// The overlay's in-scene tools that treatment planning provides, beside those
// of the dental model: the treatment timeline, the bookmark bar, the
// multi-tooth move buttons and the reference state, each handed to the
// working panel as the panel drives it, and the three type libraries of
// attachments and brackets.
#pragma once

#include "app/PanelOverlayTools.h"

class BookmarkDataManagerActors;
class TreatmentTimelineTool;

class TreatmentToolFactory : public PanelOverlayTools {
public:
    // The timeline finds the bookmarks of the bar's buttons dropped on it
    // through the bar made beside it.
    std::unique_ptr<ITimelineTool> CreateTimeline() override;
    std::unique_ptr<IBookmarkBarTool> CreateBookmarkBar() override;
    std::unique_ptr<IMultiToothMoveTool> CreateMultiToothMove() override;
    std::unique_ptr<IReferenceStateTool> CreateReferenceStateTool() override;
    // 0 the attachment library, 1 the newer attachments', 2 the brackets'.
    std::unique_ptr<ITypeLibrary> CreateTypeLibrary(int kind) override;
    // The list shows its bookmarks on the bar made here.
    std::unique_ptr<IBookmarkList> MakeBookmarkList() override;

    // The bar made here; null before CreateBookmarkBar.
    BookmarkDataManagerActors* GetBookmarkBar() const { return bookmarkBar; }

private:
    TreatmentTimelineTool* timeline = nullptr;  // the overlay owns the tools
    BookmarkDataManagerActors* bookmarkBar = nullptr;
};

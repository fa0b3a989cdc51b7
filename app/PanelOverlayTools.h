// The factory of the overlay's in-scene tools as the working panel uses it:
// beside making each tool for the overlay, it hands the panel the panel-side
// interface (IPanelOverlayTools.h) of the tools it made. A library that makes
// a tool the panel drives derives from it and passes the new tool through
// Keep, which records every panel-side interface the tool's class has.
#pragma once

#include "app/IPanelCaseParts.h"
#include "app/IPanelOverlayTools.h"
#include "model/ModelToolFactory.h"

#include <memory>
#include <type_traits>

class PanelOverlayTools : public ModelToolFactory {
public:
    // Null where no tool with that interface was made.
    IPanelTimeline* GetPanelTimeline() const { return timeline; }
    IPanelBookmarkBar* GetPanelBookmarkBar() const { return bookmarkBar; }
    IPanelTypeLibrary* GetPanelTypeLibrary(int kind) const {
        return kind >= 0 && kind < 3 ? typeLibraries[kind] : nullptr;
    }
    IPanelMultiToothMove* GetPanelMultiToothMove() const { return multiToothMove; }
    IPanelReferenceState* GetPanelReferenceState() const { return referenceStates; }
    // A bookmark list that shows its bookmarks on the bar this factory made;
    // null where the library that makes the bar has no list.
    virtual std::unique_ptr<IBookmarkList> MakeBookmarkList() { return nullptr; }

protected:
    template <class Tool>
    std::unique_ptr<Tool> Keep(std::unique_ptr<Tool> tool) {
        if constexpr (std::is_base_of_v<IPanelTimeline, Tool>) timeline = tool.get();
        if constexpr (std::is_base_of_v<IPanelBookmarkBar, Tool>) bookmarkBar = tool.get();
        if constexpr (std::is_base_of_v<IPanelMultiToothMove, Tool>) multiToothMove = tool.get();
        if constexpr (std::is_base_of_v<IPanelReferenceState, Tool>) referenceStates = tool.get();
        return tool;
    }
    // Type libraries come one per kind (0-2).
    template <class Tool>
    std::unique_ptr<Tool> KeepTypeLibrary(int kind, std::unique_ptr<Tool> tool) {
        if constexpr (std::is_base_of_v<IPanelTypeLibrary, Tool>)
            if (kind >= 0 && kind < 3) typeLibraries[kind] = tool.get();
        return tool;
    }

private:
    // The overlay owns the tools.
    IPanelTimeline* timeline = nullptr;
    IPanelBookmarkBar* bookmarkBar = nullptr;
    IPanelTypeLibrary* typeLibraries[3] = {nullptr, nullptr, nullptr};
    IPanelMultiToothMove* multiToothMove = nullptr;
    IPanelReferenceState* referenceStates = nullptr;
};

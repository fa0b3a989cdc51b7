// The overlay's in-scene tools that treatment planning provides, beside those
// of the dental model: the treatment timeline and the bookmark bar, each
// handed to the working panel as the panel drives it.
#pragma once

#include "app/PanelOverlayTools.h"

class TreatmentToolFactory : public PanelOverlayTools {
public:
    std::unique_ptr<ITimelineTool> CreateTimeline() override;
    std::unique_ptr<IBookmarkBarTool> CreateBookmarkBar() override;
};

// The overlay's in-scene tools that treatment planning provides, beside those
// of the dental model: the treatment timeline and the bookmark bar.
#pragma once

#include "model/ModelToolFactory.h"

class TreatmentToolFactory : public ModelToolFactory {
public:
    ITimelineTool* CreateTimeline() override;
    IBookmarkBarTool* CreateBookmarkBar() override;
};

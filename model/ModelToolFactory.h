// The overlay's in-scene tools that the dental model provides: the
// arch-form chart library as the arch-form tool and the jaw-bone library as
// the jaw-bone tool.
#pragma once

#include "scene/OverlayToolInterfaces.h"

class ModelToolFactory : public OverlayToolFactory {
public:
    IArchFormTool* CreateArchFormTool() override;
    IJawBoneTool* CreateJawBoneTool() override;
};

// The overlay's in-scene tools that the dental model provides: the
// arch-form chart library as the arch-form tool and the jaw-bone library as
// the jaw-bone tool. The factory remembers what it made, so that their users
// reach them as what they are.
#pragma once

#include "scene/OverlayToolInterfaces.h"

class ArchFormChartLibrary;
class JawBoneLibrary;

class ModelToolFactory : public OverlayToolFactory {
public:
    std::unique_ptr<IArchFormTool> CreateArchFormTool() override;
    std::unique_ptr<IJawBoneTool> CreateJawBoneTool() override;
    // The last tools made (the overlay owns them); null before.
    ArchFormChartLibrary* GetChartLibrary() const { return chartLibrary; }
    JawBoneLibrary* GetJawBoneLibrary() const { return jawBoneLibrary; }

private:
    ArchFormChartLibrary* chartLibrary = nullptr;
    JawBoneLibrary* jawBoneLibrary = nullptr;
};

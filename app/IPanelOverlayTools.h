// What the working panel calls on the in-scene tools that the overlay renderer
// holds but higher libraries build (timeline, bookmark bar, type libraries,
// multi-tooth move buttons, reference states). The overlay knows these tools
// only by its own small interfaces; a tool that the panel drives also
// implements the matching interface here, which the panel looks for on it.
#pragma once

#include <string>

class CDisplayPanel;
class DentalArchAssembly;
class IBookmarkList;
class vtkRenderer;

// The treatment timeline of both arch plans.
class IPanelTimeline {
public:
    virtual ~IPanelTimeline() = default;
    // False when the file cannot be read.
    virtual bool LoadStepLimits(const std::string& path) = 0;
    virtual void ClearPlans() = 0;
    virtual void HideMoveExtents() = 0;
    virtual void SetVisible(bool visible, DentalArchAssembly* arch, bool always) = 0;
    // The upper plan's step limits show their movement extents on the arch.
    virtual void ShowUpperMoveExtents(DentalArchAssembly* arch) = 0;
};

class IPanelBookmarkBar {
public:
    virtual ~IPanelBookmarkBar() = default;
    virtual void SetBookmarks(IBookmarkList* bookmarks) = 0;
    virtual void SetVisible(bool visible) = 0;
};

// The attachment (kind 0), newer attachment and bracket (kind 1) type libraries.
class IPanelTypeLibrary {
public:
    virtual ~IPanelTypeLibrary() = default;
    virtual void SetProgramFolder(const std::string& folder) = 0;
    // A missing file leaves the library empty.
    virtual void LoadFile(const std::string& path) = 0;
    virtual int GetKind() = 0;
    virtual void SetActive(bool active) = 0;
};

class IPanelMultiToothMove {
public:
    virtual ~IPanelMultiToothMove() = default;
    virtual void Clear() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void ClearTooth() = 0;
};

class IPanelReferenceState {
public:
    virtual ~IPanelReferenceState() = default;
    virtual void SetSceneRenderer(vtkRenderer* renderer) = 0;
    virtual void Reset() = 0;
};

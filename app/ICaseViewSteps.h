// The window's own steps of opening and closing a case. The case runs its
// file and model steps in their order and calls these at their places, so
// that one list holds the order of both; the working panel implements them
// (renderers, camera, overlay, tool windows). Without a window none runs and
// every part getter answers null.
#pragma once

#include "app/IPanelCaseParts.h"

#include <memory>
#include <string>

class DentalArchAssembly;
class ICrowding;
class IGingivaSurface;
class IGumLineInfo;
class IPanelTypeLibrary;
class IStateMatch;
class IToothButtonCollection;
class ClinicalCrownMajorAxis;
class OcclusalPlane;

class ICaseViewSteps {
public:
    virtual ~ICaseViewSteps() = default;

    // ---- what the window lends the case's steps (null without one)
    // The case's bookmark list, tied to the window's bookmark bar.
    virtual std::unique_ptr<IBookmarkList> MakeBookmarkList() { return nullptr; }
    // The type library of a collection kind (0 attachments, 1 newer attachments, 2 brackets).
    virtual IPanelTypeLibrary* GetTypeLibrary(int kind) { (void)kind; return nullptr; }

    // ---- opening, in the order the case calls them
    // A refused file, or close-time writes that failed.
    virtual void ShowCaseMessage(const std::string& text) { (void)text; }
    virtual void AttachArchCamera(DentalArchAssembly* arch) { (void)arch; }
    virtual void PassCaseNumberToFrame() {}
    virtual void AddArchToScene() {}
    virtual void AddArchClones() {}
    virtual void LoadTypeLibraries() {}
    virtual void ShowCaseNumber() {}
    virtual void LoadStepLimits() {}
    virtual void WirePlane(OcclusalPlane* plane) { (void)plane; }
    virtual void WireCrownAxes(ClinicalCrownMajorAxis* axes) { (void)axes; }
    virtual void SetViewFrame() {}
    virtual void ShowGumLines(IGumLineInfo* lines) { (void)lines; }
    virtual void HandGumLinesToWindows(IGumLineInfo* lines) { (void)lines; }
    virtual void WireGumSurface(IGingivaSurface* gum) { (void)gum; }
    virtual void WireCollection(IToothButtonCollection* collection) { (void)collection; }
    virtual void AddAnnotations() {}
    virtual void WireStateMatch(IStateMatch* match) { (void)match; }
    virtual void HandSelectorPlane(OcclusalPlane* plane) { (void)plane; }
    virtual void WireChartCamera() {}
    virtual void WireCrowding(ICrowding* crowding) { (void)crowding; }
    virtual void ShowCrowdingValues(ICrowding* crowding) { (void)crowding; }
    virtual void PlaceStandardArchWindow() {}
    virtual void PrepareChoosers() {}
    virtual void ShowMoveExtents() {}
    virtual void ShowJawBones() {}
    virtual void MakeAssemblies() {}
    virtual void TellReferenceStatesRenderer() {}
    virtual void MakeScreenShot() {}
    virtual void ShowCaseDisplay() {}

    // ---- closing, in the order the case calls them
    virtual void ClearSelection() {}
    virtual void ReleaseAssembliesAndAxes() {}
    virtual void HideJawBones() {}
    virtual void DetachBookmarkBar() {}
    virtual void ResetPlanDisplay() {}
    virtual void ResetArchFormAndTypeLibraries() {}
    virtual void ClearHighlights() {}
    virtual void DetachArchFromScene() {}
    virtual void ResetModes() {}
    virtual void HideMoveTools() {}
    virtual void DropArchClones() {}
    virtual void DetachGum() {}
    virtual void RedrawAfterRelease() {}
    virtual void DetachOcclusalPlane() {}
    virtual void DetachCrowding() {}
    virtual void HideToolWindows() {}
    virtual void ResetReferenceStates() {}
    virtual void ReleaseScreenShot() {}
};

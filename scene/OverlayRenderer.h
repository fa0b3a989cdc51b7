// The top layer of the working panel: the in-scene tools. It owns every tool,
// creates and wires them once (Init), places them at fixed fractions of the
// window on each resize (Layout), finds the button under a display point
// (HitTest) and routes the panel's mouse events to the tools. The panel
// hit-tests the tools itself, so the renderer is not interactive and the
// style's look-up of the renderer under the pointer passes on to the scene.
//
// Its camera is parallel and spans 1000 world units over the window height;
// one image pixel is one world unit. Tool rectangles are left, top, right,
// bottom in that plane, top above bottom.
#pragma once

#include "scene/ToothRenderer.h"

#include <memory>
#include <string>

class ArchSelectorOverlay;
class IArchFormTool;
class IBookmarkBarTool;
class IJawBoneTool;
class IMultiToothMoveTool;
class IReferenceStateTool;
class IStepReceiver;
class ITimelineTool;
class ITypeLibrary;
class ImageButton;
class LogoActors;
class MoveInfoAssembly;
class MoveSliderOverlay;
class OverlayToolFactory;
class RotateHandleOverlay;
class SystemMenuOverlay;
class ToolbarOverlay;

class OverlayRenderer : public ToothRenderer {
public:
    static OverlayRenderer* New();
    vtkTypeMacro(OverlayRenderer, ToothRenderer);

    void SetProgramFolder(const std::string& folder) { ProgramFolder = folder; }
    const std::string& GetProgramFolder() const { return ProgramFolder; }
    // Makes the tools built outside the scene framework; not owned, and used
    // only by Init. Without one, Init makes the scene's plain tools, and no
    // bookmark bar, timeline, arch-form or jaw-bone tool.
    void SetToolFactory(OverlayToolFactory* factory) { Factory = factory; }
    void Init();
    // Nothing happens unless both are at least 1.
    void Layout(int width, int height, int unused = 0);
    ImageButton* HitTest(int x, int y);
    bool OnLeftButtonDown(int x, int y, ImageButton* hit);
    void OnLeftButtonUp(int x, int y, ImageButton* hit);
    void OnMouseMove(int x, int y, ImageButton* hovered, IStepReceiver* panel);
    void OnRightButtonDown(int, int);
    void ReadStepSliders(double* translation, double* rotation);

    // To steps of 0.05, rounding up from a remainder of 0.030 and down below it.
    static float Snap(float v);

    double GetTranslationStep() const { return TranslationStep; }
    double GetRotationStep() const { return RotationStep; }
    ArchSelectorOverlay* GetArchSelector() const { return ArchSelector.get(); }
    ToolbarOverlay* GetToolbar() const { return Toolbar.get(); }
    SystemMenuOverlay* GetSystemMenu() const { return SystemMenu.get(); }
    RotateHandleOverlay* GetRotateHandles() const { return RotateHandles.get(); }
    IBookmarkBarTool* GetBookmarkBar() const { return BookmarkBar.get(); }
    ITimelineTool* GetTimeline() const { return Timeline.get(); }
    MoveInfoAssembly* GetMoveInfo() const { return MoveInfo.get(); }
    MoveSliderOverlay* GetTranslationSlider() const { return TranslationSlider.get(); }
    MoveSliderOverlay* GetRotationSlider() const { return RotationSlider.get(); }
    IArchFormTool* GetArchFormTool() const { return ArchForm.get(); }
    // kind 0: attachments, 1: second attachments, 2: brackets.
    ITypeLibrary* GetTypeLibrary(int kind) const { return kind >= 0 && kind < 3 ? TypeLibraries[kind].get() : nullptr; }
    LogoActors* GetLogo() const { return Logo.get(); }
    IMultiToothMoveTool* GetMultiToothMove() const { return MultiTooth.get(); }
    IJawBoneTool* GetJawBoneTool() const { return JawBone.get(); }
    IReferenceStateTool* GetReferenceStateTool() const { return ReferenceState.get(); }

protected:
    OverlayRenderer();
    ~OverlayRenderer() override;

private:
    // The timeline in the middle at height y, moved left as far as its
    // buttons would otherwise reach the web link.
    void PlaceTimeline(double y);
    OverlayRenderer(const OverlayRenderer&) = delete;
    void operator=(const OverlayRenderer&) = delete;

    // The world point of a display point, truncated towards zero.
    void ToWorldPlane(int x, int y, int& X, int& Y);

    std::string ProgramFolder;
    double RotationStep = 0;
    double TranslationStep = 0;
    std::unique_ptr<ArchSelectorOverlay> ArchSelector;
    std::unique_ptr<ToolbarOverlay> Toolbar;
    std::unique_ptr<SystemMenuOverlay> SystemMenu;
    std::unique_ptr<RotateHandleOverlay> RotateHandles;
    std::unique_ptr<IBookmarkBarTool> BookmarkBar;
    std::unique_ptr<ITimelineTool> Timeline;
    std::unique_ptr<MoveInfoAssembly> MoveInfo;
    std::unique_ptr<MoveSliderOverlay> TranslationSlider;
    std::unique_ptr<MoveSliderOverlay> RotationSlider;
    std::unique_ptr<IArchFormTool> ArchForm;
    std::unique_ptr<ITypeLibrary> TypeLibraries[3];
    std::unique_ptr<LogoActors> Logo;
    std::unique_ptr<IMultiToothMoveTool> MultiTooth;
    std::unique_ptr<IJawBoneTool> JawBone;
    std::unique_ptr<IReferenceStateTool> ReferenceState;
    OverlayToolFactory* Factory = nullptr;  // not owned
};

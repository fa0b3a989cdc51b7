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
    // only by Init. Without one, Init makes the scene's stand-ins, and no
    // timeline or arch-form tool.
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
    ArchSelectorOverlay* GetArchSelector() const { return ArchSelector; }
    ToolbarOverlay* GetToolbar() const { return Toolbar; }
    SystemMenuOverlay* GetSystemMenu() const { return SystemMenu; }
    RotateHandleOverlay* GetRotateHandles() const { return RotateHandles; }
    IBookmarkBarTool* GetBookmarkBar() const { return BookmarkBar; }
    ITimelineTool* GetTimeline() const { return Timeline; }
    MoveInfoAssembly* GetMoveInfo() const { return MoveInfo; }
    MoveSliderOverlay* GetTranslationSlider() const { return TranslationSlider; }
    MoveSliderOverlay* GetRotationSlider() const { return RotationSlider; }
    IArchFormTool* GetArchFormTool() const { return ArchForm; }
    // kind 0: attachments, 1: second attachments, 2: brackets.
    ITypeLibrary* GetTypeLibrary(int kind) const { return kind >= 0 && kind < 3 ? TypeLibraries[kind] : nullptr; }
    LogoActors* GetLogo() const { return Logo; }
    IMultiToothMoveTool* GetMultiToothMove() const { return MultiTooth; }
    IJawBoneTool* GetJawBoneTool() const { return JawBone; }
    IReferenceStateTool* GetReferenceStateTool() const { return ReferenceState; }

protected:
    OverlayRenderer();
    ~OverlayRenderer() override;

private:
    OverlayRenderer(const OverlayRenderer&) = delete;
    void operator=(const OverlayRenderer&) = delete;

    // The world point of a display point, truncated towards zero.
    void ToWorldPlane(int x, int y, int& X, int& Y);

    std::string ProgramFolder;
    double RotationStep = 0;
    double TranslationStep = 0;
    ArchSelectorOverlay* ArchSelector = nullptr;
    ToolbarOverlay* Toolbar = nullptr;
    SystemMenuOverlay* SystemMenu = nullptr;
    RotateHandleOverlay* RotateHandles = nullptr;
    IBookmarkBarTool* BookmarkBar = nullptr;
    ITimelineTool* Timeline = nullptr;
    MoveInfoAssembly* MoveInfo = nullptr;
    MoveSliderOverlay* TranslationSlider = nullptr;
    MoveSliderOverlay* RotationSlider = nullptr;
    IArchFormTool* ArchForm = nullptr;
    ITypeLibrary* TypeLibraries[3] = {};
    LogoActors* Logo = nullptr;
    IMultiToothMoveTool* MultiTooth = nullptr;
    IJawBoneTool* JawBone = nullptr;
    IReferenceStateTool* ReferenceState = nullptr;
    OverlayToolFactory* Factory = nullptr;  // not owned
};

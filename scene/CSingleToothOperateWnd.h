// The window of the single-tooth dialog: its own 3-D view of one tooth of
// the case, alone, looked at from the main view's direction. It holds its
// own copy of the case's arch model, makes the selected tooth the gum-line
// set's current tooth and shows that tooth's point markers only.
#pragma once

#include "platform/window.h"

class IGumLineView;
class ISceneArch;
class ISceneTooth;
class MalvoraInteractorStyle;
class SceneRenderer;
class ViewCamera;
class vtkMyWin32OpenGLRenderWindow;
class vtkMyWin32RenderWindowInteractor;

class CSingleToothOperateWnd : public Window {
public:
    static constexpr UINT kEditGumLineCommand = 32900;

    CSingleToothOperateWnd();
    ~CSingleToothOperateWnd() override;

    // The window owns the copy (one reference on its prop) from now on.
    void SetArch(ISceneArch* arch);
    void ClearArch();
    ISceneArch* GetArch() const { return Arch; }
    void SetGumLineInfo(IGumLineView* info) { GumLines = info; }
    // A tooth of the working panel's arch (or null); the camera is not used.
    void SelectTooth(ISceneTooth* tooth, ViewCamera* unused = nullptr);
    void AlignCamera(ViewCamera* reference);
    void ClearToothGumLine();

    ISceneTooth* GetCurrentTooth() const { return CurrentTooth; }
    vtkMyWin32OpenGLRenderWindow* GetRenderWindow() const { return RenderWindow; }
    SceneRenderer* GetRenderer() const { return Renderer; }
    ViewCamera* GetCamera() const { return Camera; }
    MalvoraInteractorStyle* GetInteractorStyle() const { return Style; }
    vtkMyWin32RenderWindowInteractor* GetInteractor() const { return Interactor; }

protected:
    int OnCreate() override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDblClk(UINT, POINT) override {}
    void OnRButtonDown(UINT, POINT) override {}
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    ISceneArch* Arch = nullptr;            // owned: one reference on its prop
    ISceneTooth* CurrentTooth = nullptr;   // of the working panel's arch
    vtkMyWin32OpenGLRenderWindow* RenderWindow = nullptr;  // owned
    SceneRenderer* Renderer = nullptr;     // kept alive by the render window
    vtkMyWin32RenderWindowInteractor* Interactor = nullptr;  // owned
    MalvoraInteractorStyle* Style = nullptr;  // owned
    ViewCamera* Camera = nullptr;          // owned
    IGumLineView* GumLines = nullptr;      // not owned
};

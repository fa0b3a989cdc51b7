// The window of the single-tooth dialog: its own 3-D view of one tooth of
// the case, alone, looked at from the main view's direction. It holds its
// own copy of the case's arch model, makes the selected tooth the gum-line
// set's current tooth and shows that tooth's point markers only.
#pragma once

#include "platform/window.h"

#include <vtkSmartPointer.h>

class IGumLineView;
class ISceneArch;
class ISceneTooth;
class MalvoraInteractorStyle;
class SceneRenderer;
class ViewCamera;
class vtkMyWin32OpenGLRenderWindow;
class vtkMyWin32RenderWindowInteractor;
class vtkProp3D;

class CSingleToothOperateWnd : public Window {
public:
    // Marks the current tooth's gum line edited and edits it; nothing sends it.
    static constexpr UINT kEditGumLineCommand = 32900;

    CSingleToothOperateWnd();
    ~CSingleToothOperateWnd() override;

    // Holds one reference to the copy's prop.
    void SetArch(ISceneArch* arch);
    void ClearArch();
    ISceneArch* GetArch() const { return Arch; }
    void SetGumLineInfo(IGumLineView* info) { GumLines = info; }
    // A tooth of the working panel's arch (or null); the camera is not used.
    void SelectTooth(ISceneTooth* tooth, ViewCamera* unused = nullptr);
    void AlignCamera(ViewCamera* reference);
    // Forgets the current tooth's gum line; nothing calls it.
    void ClearToothGumLine();

    ISceneTooth* GetCurrentTooth() const { return CurrentTooth; }
    vtkMyWin32OpenGLRenderWindow* GetRenderWindow() const;
    SceneRenderer* GetRenderer() const;
    ViewCamera* GetCamera() const;
    MalvoraInteractorStyle* GetInteractorStyle() const;
    vtkMyWin32RenderWindowInteractor* GetInteractor() const;

protected:
    int OnCreate() override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDblClk(UINT, POINT) override {}
    void OnRButtonDown(UINT, POINT) override {}
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    ISceneArch* Arch = nullptr;            // alive while ArchProp holds it
    vtkSmartPointer<vtkProp3D> ArchProp;   // the arch model itself
    ISceneTooth* CurrentTooth = nullptr;   // of the working panel's arch
    vtkSmartPointer<vtkMyWin32OpenGLRenderWindow> RenderWindow;
    vtkSmartPointer<SceneRenderer> Renderer;
    vtkSmartPointer<vtkMyWin32RenderWindowInteractor> Interactor;
    vtkSmartPointer<MalvoraInteractorStyle> Style;
    vtkSmartPointer<ViewCamera> Camera;
    IGumLineView* GumLines = nullptr;      // not owned
};

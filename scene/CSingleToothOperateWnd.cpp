/*
 * Runs a small render window that shows one tooth out of an arch model. OnCreate builds the
 * renderer, camera and interactor; SetArch then adds the whole arch hidden, SelectTooth reveals
 * one tooth of it, and AlignCamera aims at that tooth and draws. The selected tooth belongs to
 * another arch than the one drawn, so the two are matched by name and number, not by pointer.
 */
#include "scene/CSingleToothOperateWnd.h"

#include "scene/IGumLineView.h"
#include "scene/ISceneArch.h"
#include "scene/ISceneTooth.h"
#include "scene/MalvoraInteractorStyle.h"
#include "scene/SceneRenderer.h"
#include "scene/ViewCamera.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"
#include "scene/vtkMyWin32RenderWindowInteractor.h"

#include <vtkProp3D.h>

#include <string>

CSingleToothOperateWnd::CSingleToothOperateWnd() { UseOpenGLSurface(); }

CSingleToothOperateWnd::~CSingleToothOperateWnd() {
    // Must come while Renderer still exists, so that the arch's prop is taken out of it.
    ClearArch();
    if (RenderWindow) RenderWindow->SetInteractor(nullptr);
    if (Interactor) {
        Interactor->SetInteractorStyle(nullptr);
        Interactor = nullptr;  // gives the window its previous procedure back
    }
    Style = nullptr;
    if (RenderWindow && Renderer) RenderWindow->RemoveRenderer(Renderer);
    Renderer = nullptr;
    RenderWindow = nullptr;
    Camera = nullptr;
}

vtkMyWin32OpenGLRenderWindow* CSingleToothOperateWnd::GetRenderWindow() const { return RenderWindow; }
SceneRenderer* CSingleToothOperateWnd::GetRenderer() const { return Renderer; }
ViewCamera* CSingleToothOperateWnd::GetCamera() const { return Camera; }
MalvoraInteractorStyle* CSingleToothOperateWnd::GetInteractorStyle() const { return Style; }
vtkMyWin32RenderWindowInteractor* CSingleToothOperateWnd::GetInteractor() const { return Interactor; }

int CSingleToothOperateWnd::OnCreate() {
    Renderer = vtkSmartPointer<SceneRenderer>::New();
    RenderWindow = vtkSmartPointer<vtkMyWin32OpenGLRenderWindow>::New();
    Interactor = vtkSmartPointer<vtkMyWin32RenderWindowInteractor>::New();
    Style = vtkSmartPointer<MalvoraInteractorStyle>::New();

    // The window handle has to be set before Initialize below, which works on the render window's
    // native window.
    RenderWindow->SetWindowId(GetSafeHwnd());
    RenderWindow->AddRenderer(Renderer);

    Camera = vtkSmartPointer<ViewCamera>::New();
    Camera->SetZoomPivot(-1, -1);
    Camera->ParallelProjectionOn();
    Camera->Zoom(0.1);
    Camera->SetRenderer(Renderer);
    Renderer->SetCamera(Camera);
    Camera->SetDefaultDistances();

    Style->SetPanel(nullptr, Camera);
    Interactor->SetRenderWindow(RenderWindow);
    Interactor->Initialize();
    Interactor->SetInteractorStyle(Style);
    Style->SetCurrentRenderer(Renderer);
    CurrentTooth = nullptr;
    return 0;
}

void CSingleToothOperateWnd::OnPaint() {
    if (RenderWindow) RenderWindow->Render();
}

void CSingleToothOperateWnd::OnSize(UINT, int, int) {
    if (!RenderWindow) return;
    RECT rc;
    GetClientRect(&rc);
    RenderWindow->SetSize(rc.right - rc.left, rc.bottom - rc.top);
    // Checking RenderWindow is enough here, since OnCreate makes the renderer before it.
    Renderer->ResetCamera();
}

BOOL CSingleToothOperateWnd::OnCommand(WPARAM wParam, LPARAM) {
    if (LOWORD(wParam) != kEditGumLineCommand) return FALSE;
    if (CurrentTooth && GumLines && Arch) {
        GumLines->MarkCurrentToothEdited();
        GumLines->EditToothGumLine(CurrentTooth->GetToothNumber(), 0, -1);
    }
    // The command counts as handled even when no tooth, gum line or arch was there to edit.
    return TRUE;
}

// Null or the arch already held changes nothing; use ClearArch to let go of one. Call it after
// OnCreate, because the prop joins the view only if the renderer exists.
void CSingleToothOperateWnd::SetArch(ISceneArch* arch) {
    if (!arch || arch == Arch) return;
    ClearArch();
    Arch = arch;
    ArchProp = Arch->GetArchProp();
    // Stays hidden until SelectTooth, otherwise the full arch would appear first.
    ArchProp->VisibilityOff();
    if (Renderer) Renderer->AddActor(ArchProp);
    Arch->PoseTeethHideRoots(true);
    if (RenderWindow) RenderWindow->Render();
}

void CSingleToothOperateWnd::ClearArch() {
    CurrentTooth = nullptr;
    if (!Arch) return;
    if (Renderer) Renderer->RemoveActor(ArchProp);
    // Cleared before ArchProp, whose release may delete the arch and would leave this pointer
    // dangling.
    Arch = nullptr;
    ArchProp = nullptr;
}

void CSingleToothOperateWnd::SelectTooth(ISceneTooth* tooth, ViewCamera*) {
    // The working panel sets the arch and the gum lines before any selection;
    // without them there is nothing to show.
    if (!Arch) return;
    Arch->GetArchProp()->VisibilityOn();
    // The tooth comes from the working panel's arch, so its counterpart in this copy is found by
    // name.
    Arch->ShowOnlyToothNamed(tooth ? tooth->GetName() : std::string());
    CurrentTooth = tooth;
    if (Camera) {
        Camera->CameraDistance = 40.0f;
        Camera->SetViewUp(0.0, 0.0, 1.0);
    }
    // With tooth 11, slot 11 shows its points and the other filled slots hide theirs; -1 matches
    // no slot, so a null tooth hides them all.
    const int n = tooth ? tooth->GetToothNumber() : -1;
    if (!GumLines) return;
    for (int slot = 1; slot <= 32; ++slot)
        if (Arch->GetSlotTooth(slot)) GumLines->ShowToothPoints(slot, slot == n);
    GumLines->SetCurrentTooth(CurrentTooth);
    GumLines->RefreshCurrentTooth();
}

// Needs a tooth chosen by SelectTooth, which does not draw by itself; the render at the end shows
// the new selection.
void CSingleToothOperateWnd::AlignCamera(ViewCamera* reference) {
    if (!CurrentTooth || !Arch || !Camera || !reference) return;
    const Vector3d c = CurrentTooth->GetCentreInScene();
    Vector3f target;
    target.SetFromDoubles(c.x, c.y, c.z);
    // Moves the target to the tooth but keeps this camera's own front and side directions; the
    // reference then supplies only the viewing direction.
    Camera->SetViewFrame(target, Camera->GetFrontDirection(), Camera->GetSideDirection2());
    Camera->SetViewDirection(reference->GetViewDirectionVector());
    // The new direction need not be square to the old up vector, so up is corrected last.
    Camera->OrthogonalizeViewUp();
    if (RenderWindow) RenderWindow->Render();
}

void CSingleToothOperateWnd::ClearToothGumLine() {
    if (GumLines) GumLines->ClearCurrentTooth();
}

#include "scene/CVtkDisplayPanel.h"

#include "controls/DebugLogStream.h"
#include "platform/fs.h"
#include "platform/window_gl.h"
#include "scene/BackgroundRenderer.h"
#include "scene/MalvoraInteractorStyle.h"
#include "scene/OverlayRenderer.h"
#include "scene/SceneRenderer.h"
#include "scene/SelectedToothRenderer.h"
#include "scene/ViewCamera.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"
#include "scene/vtkMyWin32RenderWindowInteractor.h"

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkProp3D.h>
#include <vtkTransform.h>

CVtkDisplayPanel::CVtkDisplayPanel() { UseOpenGLSurface(); }

CVtkDisplayPanel::~CVtkDisplayPanel() { ReleasePipeline(); }

vtkMyWin32OpenGLRenderWindow* CVtkDisplayPanel::GetRenderWindow() const { return RenderWindow; }
SceneRenderer* CVtkDisplayPanel::GetSceneRenderer() const { return Scene; }
BackgroundRenderer* CVtkDisplayPanel::GetBackgroundRenderer() const { return Background; }
OverlayRenderer* CVtkDisplayPanel::GetOverlayRenderer() const { return Overlay; }
SelectedToothRenderer* CVtkDisplayPanel::GetSelectedToothRenderer() const { return SelectedTooth; }
vtkMyWin32RenderWindowInteractor* CVtkDisplayPanel::GetInteractor() const { return Interactor; }
MalvoraInteractorStyle* CVtkDisplayPanel::GetInteractorStyle() const { return Style; }
ViewCamera* CVtkDisplayPanel::GetCamera() const { return Camera; }

void CVtkDisplayPanel::ReleasePipeline() {
    if (RenderWindow) RenderWindow->SetInteractor(nullptr);
    if (Interactor) {
        Interactor->SetInteractorStyle(nullptr);
        Interactor = nullptr;  // gives the window its previous procedure back
    }
    Style = nullptr;
    // The overlay goes first: its tools still take their actors out of the
    // scene renderer when they are deleted.
    auto release = [this](auto& renderer) {
        if (RenderWindow && renderer) RenderWindow->RemoveRenderer(renderer);
        renderer = nullptr;
    };
    release(Overlay);
    release(Scene);
    release(Background);
    release(SelectedTooth);
    RenderWindow = nullptr;
    if (Camera) {
        Camera->SetOwnerPanel(nullptr);
        Camera = nullptr;
    }
}

void CVtkDisplayPanel::CreatePipeline(const std::string& programFolder) {
    if (RenderWindow) return;
    Scene = vtkSmartPointer<SceneRenderer>::New();
    Background = vtkSmartPointer<BackgroundRenderer>::New();
    // The background never takes the mouse, even before its pictures are set up.
    Background->InteractiveOff();
    Overlay = vtkSmartPointer<OverlayRenderer>::New();
    SelectedTooth = vtkSmartPointer<SelectedToothRenderer>::New();

    Resources.Read(files::JoinPath(programFolder, "res\\toothres.tres"));
    for (ToothRenderer* r : {static_cast<ToothRenderer*>(Scene), static_cast<ToothRenderer*>(Background),
                             static_cast<ToothRenderer*>(Overlay), static_cast<ToothRenderer*>(SelectedTooth)}) {
        r->SetResourcePackage(&Resources);
        r->SetOwnerPanel(this);
    }

    Camera = vtkSmartPointer<ViewCamera>::New();
    Camera->SetZoomPivot(-1, -1);
    Camera->SetOwnerPanel(this);
    Camera->ParallelProjectionOn();
    Camera->Zoom(0.02);
    Camera->SetRenderer(Scene);
    Scene->SetCamera(Camera);
    Camera->SetDefaultDistances();

    RenderWindow = vtkSmartPointer<vtkMyWin32OpenGLRenderWindow>::New();
    Interactor = vtkSmartPointer<vtkMyWin32RenderWindowInteractor>::New();
    Style = vtkSmartPointer<MalvoraInteractorStyle>::New();
    Style->SetPanel(this, Camera);

    HWND hwnd = GetSafeHwnd();
    if (!platform::IsOpenGLWindow(hwnd))
        DebugLog() << "3-D panel: the window has no OpenGL surface; nothing will be drawn\n";
    RenderWindow->SetWindowId(hwnd);
    RenderWindow->SetNumberOfLayers(4);
    // Multisampling (and FXAA) cost a software rasteriser several times the
    // scene's own draw: every move draws the whole window.
    RenderWindow->SetMultiSamples(0);

    // Layer 0 is drawn first and alone clears the colour; each layer clears
    // its own depth, so the tools stay on top of the inset, the inset on top
    // of the scene.
    Overlay->SetLayer(kOverlayLayer);
    SelectedTooth->SetLayer(kSelectedToothLayer);
    Scene->SetLayer(kSceneLayer);
    Background->SetLayer(kBackgroundLayer);
    RenderWindow->AddRenderer(Overlay);
    RenderWindow->AddRenderer(SelectedTooth);
    RenderWindow->AddRenderer(Scene);
    RenderWindow->AddRenderer(Background);

    Interactor->SetRenderWindow(RenderWindow);
    Interactor->Initialize();
    Interactor->SetInteractorStyle(Style);
    Style->SetCurrentRenderer(Scene);
}

void CVtkDisplayPanel::Render() {
    if (DrawBatches > 0) {
        DrawPending = true;
        return;
    }
    if (RenderWindow) RenderWindow->Render();
}

CVtkDisplayPanel::DrawBatch::~DrawBatch() {
    if (--Panel.DrawBatches > 0) return;
    const bool draw = Panel.DrawPending && !Dropped;
    Panel.DrawPending = false;
    if (draw) Panel.Render();
}

void CVtkDisplayPanel::EnableCameraInteraction(bool enable) {
    if (Style) Style->EnableCameraInteraction(enable);
}

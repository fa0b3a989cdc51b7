// The 3-D panel base: a window whose client area is an OpenGL surface, with
// one render window on it, four renderers stacked in layers (background,
// main scene, selected-tooth inset, in-scene tools), the camera of the main
// scene, the interactor that takes over the window's messages, its style,
// and the resource package every in-scene picture and mesh is looked up in.
//
// The hooks below are how the camera and the interactor style call back into
// a panel; every hook is empty here, the working panel and the tooth display
// panel fill them. None takes a mouse position: overrides read the event
// position and the control and shift flags from the interactor.
//
// The base handles no message itself: a derived panel calls CreatePipeline
// from its OnCreate and Render from its OnPaint.
#pragma once

#include "core/ResFilesCollection.h"
#include "core/VectorTypes.h"
#include "platform/window.h"

#include <vtkSmartPointer.h>

#include <string>

class BackgroundRenderer;
class MalvoraInteractorStyle;
class OverlayRenderer;
class SceneRenderer;
class SelectedToothRenderer;
class ViewCamera;
class vtkMyWin32OpenGLRenderWindow;
class vtkMyWin32RenderWindowInteractor;
class vtkProp3D;

class CVtkDisplayPanel : public Window {
public:
    // The layers of the render window, from the bottom up.
    static constexpr int kBackgroundLayer = 0;
    static constexpr int kSceneLayer = 1;
    static constexpr int kSelectedToothLayer = 2;
    static constexpr int kOverlayLayer = 3;

    CVtkDisplayPanel();
    ~CVtkDisplayPanel() override;

    // Builds the pipeline on this panel's window (which must exist); the
    // package is "res\toothres.tres" below programFolder. Once.
    void CreatePipeline(const std::string& programFolder);
    // Draws now, unless a DrawBatch is open: then once, when the last closes.
    void Render();
    // While one lives, the panel's draws wait and the batch ends with one
    // draw when any was asked for (several steps that each draw show one
    // frame of their end state); Drop discards the draws asked for instead
    // (the caller draws itself).
    class DrawBatch {
    public:
        explicit DrawBatch(CVtkDisplayPanel& panel) : Panel(panel) { ++Panel.DrawBatches; }
        ~DrawBatch();
        void Drop() { Dropped = true; }
        DrawBatch(const DrawBatch&) = delete;
        DrawBatch& operator=(const DrawBatch&) = delete;

    private:
        CVtkDisplayPanel& Panel;
        bool Dropped = false;
    };
    // Nested: every false needs a true before the camera follows the mouse again.
    void EnableCameraInteraction(bool enable);

    // ---- hooks
    // After every change of the camera's direction.
    virtual void OnCameraChanged(ViewCamera* /*camera*/) {}
    // Called by the working panel itself on a double click and its select command.
    virtual void OnPick() {}
    virtual void OnVtkMouseMove() {}
    virtual void OnVtkLeftButtonUp() {}
    // A left press inside a renderer (every left press in left-pan mode).
    virtual void OnVtkLeftButtonDown() {}
    virtual void OnVtkReservedHook1() {}
    // A right press inside a renderer.
    virtual void OnVtkRightButtonDown() {}
    virtual void OnVtkReservedHook2() {}
    virtual void OnVtkReservedHook3() {}

    // ---- the pipeline; null until CreatePipeline
    vtkMyWin32OpenGLRenderWindow* GetRenderWindow() const;
    SceneRenderer* GetSceneRenderer() const;
    BackgroundRenderer* GetBackgroundRenderer() const;
    OverlayRenderer* GetOverlayRenderer() const;
    SelectedToothRenderer* GetSelectedToothRenderer() const;
    vtkMyWin32RenderWindowInteractor* GetInteractor() const;
    MalvoraInteractorStyle* GetInteractorStyle() const;
    ViewCamera* GetCamera() const;
    ResFilesCollection& GetResourcePackage() { return Resources; }

protected:
    vtkSmartPointer<vtkMyWin32OpenGLRenderWindow> RenderWindow;
    vtkSmartPointer<SceneRenderer> Scene;
    vtkSmartPointer<BackgroundRenderer> Background;
    vtkSmartPointer<OverlayRenderer> Overlay;
    vtkSmartPointer<SelectedToothRenderer> SelectedTooth;
    vtkSmartPointer<vtkMyWin32RenderWindowInteractor> Interactor;
    vtkSmartPointer<MalvoraInteractorStyle> Style;
    vtkSmartPointer<ViewCamera> Camera;
    ResFilesCollection Resources;

private:
    void ReleasePipeline();

    int DrawBatches = 0;
    bool DrawPending = false;
};

#include "scene/MalvoraInteractorStyle.h"

#include "platform/window.h"
#include "scene/CVtkDisplayPanel.h"
#include "scene/ToothRenderer.h"
#include "scene/ViewCamera.h"

#include <vtkActor2D.h>
#include <vtkAssembly.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkLight.h>
#include <vtkLightCollection.h>
#include <vtkMapper2D.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkProp3DCollection.h>
#include <vtkPropAssembly.h>
#include <vtkPropCollection.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>
#include <vtkSmartPointer.h>

vtkStandardNewMacro(MalvoraInteractorStyle);

namespace {

bool PropChangedSince(vtkProp* prop, vtkMTimeType since);

bool AnyPropChangedSince(vtkPropCollection* props, vtkMTimeType since) {
    vtkCollectionSimpleIterator it;
    props->InitTraversal(it);
    while (vtkProp* prop = props->GetNextProp(it))
        if (PropChangedSince(prop, since)) return true;
    return false;
}

// Whether what the prop draws may have changed after the time `since`: its
// own settings and, while shown, its mapper, input and parts.
bool PropChangedSince(vtkProp* prop, vtkMTimeType since) {
    if (prop->GetMTime() > since) return true;
    if (!prop->GetVisibility()) return false;
    if (prop->GetRedrawMTime() > since) return true;
    if (auto* flat = vtkActor2D::SafeDownCast(prop); flat && flat->GetMapper() && flat->GetMapper()->GetMTime() > since)
        return true;
    if (auto* assembly = vtkAssembly::SafeDownCast(prop)) return AnyPropChangedSince(assembly->GetParts(), since);
    if (auto* group = vtkPropAssembly::SafeDownCast(prop)) return AnyPropChangedSince(group->GetParts(), since);
    return false;
}

// Whether anything the window's renderers draw may have changed after
// `since`: their lists, cameras, lights and props. (A renderer's own time
// moves with every conversion between display and world points, which draws
// nothing.)
bool SceneChangedSince(vtkRenderWindow* window, vtkMTimeType since) {
    vtkRendererCollection* renderers = window->GetRenderers();
    if (renderers->GetMTime() > since) return true;
    vtkCollectionSimpleIterator rit;
    renderers->InitTraversal(rit);
    while (vtkRenderer* renderer = renderers->GetNextRenderer(rit)) {
        if (renderer->GetViewProps()->GetMTime() > since || renderer->GetLights()->GetMTime() > since) return true;
        if (renderer->IsActiveCameraCreated() && renderer->GetActiveCamera()->GetMTime() > since) return true;
        vtkLightCollection* lights = renderer->GetLights();
        vtkCollectionSimpleIterator lit;
        lights->InitTraversal(lit);
        while (vtkLight* light = lights->GetNextLight(lit))
            if (light->GetMTime() > since) return true;
        if (AnyPropChangedSince(renderer->GetViewProps(), since)) return true;
    }
    return false;
}

}  // namespace

MalvoraInteractorStyle::MalvoraInteractorStyle() {
    FrameShown->SetClientData(this);
    FrameShown->SetCallback([](vtkObject* caller, unsigned long, void* me, void*) {
        // A render that is not shown (a pick's) leaves the screen as it was.
        auto* window = static_cast<vtkRenderWindow*>(caller);
        if (!window->GetSwapBuffers()) return;
        auto* style = static_cast<MalvoraInteractorStyle*>(me);
        ++style->FramesInState;
        style->LastFrameEnd.Modified();
    });
}

MalvoraInteractorStyle::~MalvoraInteractorStyle() { StopWatchingFrames(); }

void MalvoraInteractorStyle::SetPanel(CVtkDisplayPanel* panel, ViewCamera* camera) {
    Panel = panel;
    Camera = camera;
}

void MalvoraInteractorStyle::EnableCameraInteraction(bool enable) {
    EnableCounter += enable ? 1 : -1;
    CameraEnabled = EnableCounter >= 0;
}

bool MalvoraInteractorStyle::FindRendererAt(int x, int y) {
    vtkRenderer* found = nullptr;
    vtkRenderWindow* window = Interactor ? Interactor->GetRenderWindow() : nullptr;
    if (window) {
        vtkRendererCollection* renderers = window->GetRenderers();
        for (int i = renderers->GetNumberOfItems() - 1; i >= 0 && !found; --i) {
            auto* r = vtkRenderer::SafeDownCast(renderers->GetItemAsObject(i));
            if (r && r->GetInteractive() && r->IsInViewport(x, y)) found = r;
        }
    }
    SetCurrentRenderer(found);
    return found != nullptr;
}

void MalvoraInteractorStyle::OnLeftButtonDown() {
    if (LeftButtonPans != 0) {
        OnMiddleButtonDown();
        if (Panel) Panel->OnVtkLeftButtonDown();
        return;
    }
    const int* pos = Interactor->GetEventPosition();
    if (!FindRendererAt(pos[0], pos[1])) return;
    if (CameraEnabled) {
        GrabFocus(EventCallbackCommand);
        if (Interactor->GetShiftKey()) {
            if (Interactor->GetControlKey())
                StartDolly();
            else
                StartPan();
        } else if (Interactor->GetControlKey()) {
            StartSpin();
        } else {
            StartRotate();
        }
    }
    if (Panel) Panel->OnVtkLeftButtonDown();
}

void MalvoraInteractorStyle::OnLeftButtonUp() {
    // The panel's release hook often draws (a button's command, a plan's
    // step): the still frame the state owes waits for the hook and is drawn
    // only when the hook showed no frame, so a click shows one frame.
    // The hook may close the panel, which lets go of this style and of its
    // interactor.
    vtkSmartPointer<MalvoraInteractorStyle> keep(this);
    StillFrameAfterHook = true;
    switch (State) {
    case VTKIS_ROTATE: EndRotate(); break;
    case VTKIS_PAN: EndPan(); break;
    case VTKIS_SPIN: EndSpin(); break;
    case VTKIS_DOLLY: EndDolly(); break;
    default: break;
    }
    StillFrameAfterHook = false;
    if (Interactor) ReleaseFocus();
    if (Panel) Panel->OnVtkLeftButtonUp();
    if (!StillFramePending) return;
    StillFramePending = false;
    const bool hookShowedFrame = FramesInState > FramesAtStateEnd;
    StopWatchingFrames();
    if (!hookShowedFrame && Interactor) Interactor->Render();
}

void MalvoraInteractorStyle::OnMiddleButtonDown() {
    SetCursor(LoadCursor(nullptr, IDC_HAND));
    const int* pos = Interactor->GetEventPosition();
    if (FindRendererAt(pos[0], pos[1])) StartPan();
}

void MalvoraInteractorStyle::OnMiddleButtonUp() {
    if (State != VTKIS_PAN) return;
    EndPan();
    SetCursor(LoadCursor(nullptr, IDC_IBEAM));
}

void MalvoraInteractorStyle::OnRightButtonDown() {
    const int* pos = Interactor->GetEventPosition();
    if (FindRendererAt(pos[0], pos[1]) && Panel) Panel->OnVtkRightButtonDown();
}

void MalvoraInteractorStyle::OnRightButtonUp() {
    if (State == VTKIS_DOLLY) EndDolly();
}

void MalvoraInteractorStyle::OnMouseMove() {
    bool moved = false;
    if (CameraEnabled && (State == VTKIS_ROTATE || State == VTKIS_PAN)) {
        const int* pos = Interactor->GetEventPosition();
        FindRendererAt(pos[0], pos[1]);
        moved = State == VTKIS_ROTATE ? TurnCamera() : PanCamera();
        InvokeEvent(vtkCommand::InteractionEvent, nullptr);
    }
    // The panel's hook draws as a rule: the camera's move is shown in the
    // same frame, and drawn apart only when the hook drew nothing.
    int drawn = 0;
    if (Panel) {
        vtkRenderWindow* window = Interactor->GetRenderWindow();
        vtkNew<vtkCallbackCommand> count;
        count->SetClientData(&drawn);
        count->SetCallback([](vtkObject*, unsigned long, void* n, void*) { ++*static_cast<int*>(n); });
        const unsigned long tag = window ? window->AddObserver(vtkCommand::EndEvent, count) : 0;
        Panel->OnVtkMouseMove();
        if (window) window->RemoveObserver(tag);
    }
    if (moved && drawn == 0) Interactor->Render();
}

void MalvoraInteractorStyle::StartState(int newstate) {
    Superclass::StartState(newstate);
    StopWatchingFrames();
    FramesInState = 0;
    CameraMovedInState = false;
    if (vtkRenderWindow* window = Interactor ? Interactor->GetRenderWindow() : nullptr) {
        WatchedWindow = window;
        FrameShownTag = window->AddObserver(vtkCommand::EndEvent, FrameShown);
    }
}

void MalvoraInteractorStyle::StopWatchingFrames() {
    if (WatchedWindow) WatchedWindow->RemoveObserver(FrameShownTag);
    WatchedWindow = nullptr;
    FrameShownTag = 0;
}

bool MalvoraInteractorStyle::StillFrameOwed() const {
    if (CameraMovedInState || FramesInState == 0 || !WatchedWindow) return true;
    return WatchedWindow != Interactor->GetRenderWindow() || SceneChangedSince(WatchedWindow, LastFrameEnd);
}

void MalvoraInteractorStyle::StopState() {
    const bool owed = !Interactor || StillFrameOwed();
    if (AnimState != VTKIS_ANIM_OFF || (owed && (!StillFrameAfterHook || !Interactor))) {
        StopWatchingFrames();
        Superclass::StopState();
        return;
    }
    // The frames the release hook shows are still watched.
    if (owed) {
        StillFramePending = true;
        FramesAtStateEnd = FramesInState;
    } else {
        StopWatchingFrames();
    }
    // As the base class ends a state, without drawing the frame on screen again.
    State = VTKIS_NONE;
    Interactor->GetRenderWindow()->SetDesiredUpdateRate(Interactor->GetStillUpdateRate());
    if (UseTimers && !Interactor->DestroyTimer(TimerId)) vtkErrorMacro(<< "Timer stop failed");
    InvokeEvent(vtkCommand::EndInteractionEvent, nullptr);
}

void MalvoraInteractorStyle::Rotate() {
    if (TurnCamera()) Interactor->Render();
}

void MalvoraInteractorStyle::Pan() {
    if (PanCamera()) Interactor->Render();
}

bool MalvoraInteractorStyle::TurnCamera() {
    // The interactor's timer calls this too: a press that a tool took after
    // the rotation began (a bookmark dragged to the timeline) keeps the camera.
    if (!CurrentRenderer || !Camera || !CameraEnabled) return false;
    // Back onto the rotation target: a pan offset is dropped here and put
    // back below through the zoom pivot.
    Camera->SetViewDirection(Camera->GetViewDirectionVector());

    const int* pos = Interactor->GetEventPosition();
    const int* last = Interactor->GetLastEventPosition();
    const int dx = pos[0] - last[0];
    const int dy = pos[1] - last[1];
    const int* size = CurrentRenderer->GetRenderWindow()->GetSize();
    const double azimuth = dx * (-20.0 / size[0]) * MotionFactor;
    const double elevation = dy * (-20.0 / size[1]) * MotionFactor;
    Camera->RotateAboutTarget(azimuth, elevation);

    int pivotX, pivotY;
    Camera->GetZoomPivot(pivotX, pivotY);
    if (pivotX != -1) Camera->MoveTargetToDisplay(pivotX, pivotY);
    Camera->OrthogonalizeViewUp();
    if (AutoAdjustCameraClippingRange) CurrentRenderer->ResetCameraClippingRange();
    if (Interactor->GetLightFollowCamera()) CurrentRenderer->UpdateLightsGeometryToFollowCamera();
    CameraMovedInState = true;
    return true;
}

bool MalvoraInteractorStyle::PanCamera() {
    if (!CurrentRenderer || !Camera || !CameraEnabled) return false;
    const int* pos = Interactor->GetEventPosition();
    const int* last = Interactor->GetLastEventPosition();
    Camera->PanByDisplayPoints(pos[0], pos[1], last[0], last[1]);
    if (ToothRenderer* renderer = Camera->GetRenderer()) {
        const Vector3f& target = Camera->GetRotationTarget();
        double display[3];
        renderer->WorldToDisplay(target.x, target.y, target.z, display);
        Camera->SetZoomPivot(display[0], display[1]);
    }
    Camera->OrthogonalizeViewUp();
    if (Interactor->GetLightFollowCamera()) CurrentRenderer->UpdateLightsGeometryToFollowCamera();
    CameraMovedInState = true;
    return true;
}

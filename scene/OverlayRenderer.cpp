/*
 * Builds the tools drawn over a 3-D panel, lays them out for a window size and passes mouse events
 * on to them. Init creates them once and leaves Toolbar set, which the layout and event methods
 * take as the sign that the tools exist; Layout has to follow, and again whenever the size
 * changes. Events arrive in display coordinates and are converted to whole units of the world
 * plane, where they are compared with the tools' rectangles. A move over a step slider ends in
 * ReadStepSliders, whose two steps go to the panel.
 */
#include "scene/OverlayRenderer.h"

#include "core/NumberText.h"
#include "scene/ArchSelectorOverlay.h"
#include "scene/LogoActors.h"
#include "scene/MoveInfoAssembly.h"
#include "scene/MoveSliderOverlay.h"
#include "scene/OverlayGeometry.h"
#include "scene/OverlayToolInterfaces.h"
#include "scene/RotateHandleOverlay.h"
#include "scene/SystemMenuOverlay.h"
#include "scene/ToolbarOverlay.h"
#include "scene/ViewCamera.h"

#include <vtkNew.h>
#include <vtkObjectFactory.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

vtkStandardNewMacro(OverlayRenderer);

namespace {

// The first of count buttons that holds (X, Y), when the point lies strictly
// inside the group's rectangle.
ImageButton* GroupHitTest(int X, int Y, const int rect[4], ImageButton* buttons, int count) {
    if (!buttons || count <= 0) return nullptr;
    if (!(rect[0] < X && X < rect[2] && rect[3] < Y && Y < rect[1])) return nullptr;
    // Where buttons overlap, the one with the lower index wins.
    for (int i = 0; i < count; ++i)
        if (buttons[i].HitTest(static_cast<float>(X), static_cast<float>(Y))) return &buttons[i];
    return nullptr;
}

// A slider takes presses a little left of its track.
bool InSliderRect(int X, int Y, const int rect[4]) {
    // A press in that margin can give a slightly negative slider value, which ReadStepSliders
    // raises to 0 for the translation.
    return rect[0] - 5 < X && X < rect[2] && rect[3] < Y && Y < rect[1];
}

}  // namespace

// The interactor style looks only for interactive renderers under the pointer, so with this one
// off the panel's 3-D renderer is found instead.
OverlayRenderer::OverlayRenderer() { InteractiveOff(); }

OverlayRenderer::~OverlayRenderer() {
    // The tools take their pictures out of this renderer as they go, while it
    // is still whole, and in the order they always went.
    Toolbar.reset();
    Logo.reset();
    SystemMenu.reset();
    RotateHandles.reset();
    BookmarkBar.reset();
    Timeline.reset();
    MoveInfo.reset();
    TranslationSlider.reset();
    RotationSlider.reset();
    for (std::unique_ptr<ITypeLibrary>& library : TypeLibraries) library.reset();
    MultiTooth.reset();
    ReferenceState.reset();
    ArchForm.reset();
    JawBone.reset();
    ArchSelector.reset();
}

void OverlayRenderer::Init() {
    // A second call does nothing. The factory, the program folder and the owner panel are read
    // below, so they have to be set before the first call.
    if (Toolbar) return;
    vtkNew<ViewCamera> camera;  // held on as the active camera
    camera->SetRenderer(this);
    camera->ParallelProjectionOn();
    camera->Zoom(0.002);
    SetCamera(camera);
    camera->SetDefaultDistances();

    // Serves when no factory was set. It is gone when Init returns, so a tool must not keep a
    // pointer to it.
    OverlayToolFactory standIns;
    OverlayToolFactory& factory = Factory ? *Factory : standIns;
    Toolbar = std::make_unique<ToolbarOverlay>();
    SystemMenu = std::make_unique<SystemMenuOverlay>();
    RotateHandles = std::make_unique<RotateHandleOverlay>();
    BookmarkBar = factory.CreateBookmarkBar();
    Timeline = factory.CreateTimeline();
    MoveInfo = std::make_unique<MoveInfoAssembly>();
    TranslationSlider = std::make_unique<MoveSliderOverlay>();
    RotationSlider = std::make_unique<MoveSliderOverlay>();
    for (int kind = 0; kind < 3; ++kind) TypeLibraries[kind] = factory.CreateTypeLibrary(kind);
    Logo = std::make_unique<LogoActors>();
    // This tool and ReferenceState are used without a null check, so the factory has to supply
    // both; the bookmark bar, timeline, arch-form and jaw-bone tools may be null.
    MultiTooth = factory.CreateMultiToothMove();

    MultiTooth->SetDisplayPanel(GetOwnerPanel());

    Logo->SetRenderer(this);
    Logo->Build();
    Logo->AddToRenderer(this);

    Toolbar->SetRenderer(this);
    Toolbar->LoadImages();
    Toolbar->AddToRenderer(this);
    Toolbar->SetVisible(false);

    SystemMenu->SetRenderer(this);
    SystemMenu->Init();
    SystemMenu->AddToRenderer(this);
    SystemMenu->SetButtonVisible(false, SystemMenuOverlay::kNotesButton);

    RotateHandles->SetRenderer(this);
    RotateHandles->LoadImages();
    RotateHandles->AddToRenderer(this);

    if (BookmarkBar) {
        BookmarkBar->SetOverlayRenderer(this);
        BookmarkBar->LoadImages();
        BookmarkBar->AddToRenderer(this);
    }

    if (Timeline) {
        Timeline->SetOverlayRenderer(this);
        Timeline->LoadImages(ProgramFolder.c_str());
        Timeline->AddToRenderer(this);
        Timeline->SetDisplayPanel(GetOwnerPanel());
    }

    MultiTooth->SetRenderer(this);
    MultiTooth->CreateButtons();
    MultiTooth->AddToRenderer(this);

    MoveInfo->Build();
    MoveInfo->AddToRenderer(this);

    for (MoveSliderOverlay* slider : {TranslationSlider.get(), RotationSlider.get()}) {
        slider->SetRenderer(this);
        slider->LoadImages();
        slider->AddToRenderer(this);
        // SetRange measures the track, so it comes after LoadImages. The labels match what
        // ReadStepSliders makes of the value 1: 0.1 + 0.1 = 0.2 mm, and (1 - 1) / 2 + 1 = 1
        // degree.
        slider->SetRange(1, 1);
        slider->SetLabel(slider == TranslationSlider.get() ? "0.2 mm" : "1 degree");
    }

    ArchForm = factory.CreateArchFormTool();
    if (ArchForm) {
        ArchForm->SetOverlay(this);
        ArchForm->CreateButtons();
        ArchForm->Show(false);
    }

    ArchSelector = std::make_unique<ArchSelectorOverlay>();
    ArchSelector->SetRenderer(this);
    ArchSelector->CreateButtons();
    ArchSelector->SetVisible(false);

    JawBone = factory.CreateJawBoneTool();
    if (JawBone) {
        JawBone->SetRenderer(this);
        JawBone->CreateButtons();
        JawBone->ReleaseButtons(0);
    }

    ReferenceState = factory.CreateReferenceStateTool();
    ReferenceState->SetRenderer(this);
    ReferenceState->CreateButtons();
    ReferenceState->SetButtonVisible(false);
}

void OverlayRenderer::Layout(int w, int h, int) {
    if (w < 1 || h < 1 || !Toolbar) return;
    double world[4];
    // Every call overwrites the one world buffer, so a result has to be used before the next call.
    auto at = [&](double x, double y) {
        DisplayToWorldAtFocus(static_cast<int>(x), static_cast<int>(y), world);
        return world;
    };
    auto fx = [](double v) { return std::trunc(v); };

    // Integer fractions of the window: 1920 by 1080 gives 5760 / 50 = 115 and 22680 / 22 = 1030,
    // near the top because display y counts from the bottom.
    at(3 * w / 50, 21 * h / 22);
    Toolbar->SetPosition(world[0], world[1], 0);
    at(w / 400, 21 * h / 22);
    SystemMenu->SetPosition(this, world[0], world[1], 0);
    at(w / 2, fx(h / 8.5));
    Logo->SetPosition(world[0], world[1], 0);
    at(14 * w / 15, 18 * h / 23);
    RotateHandles->SetPosition(world[0], world[1], 0);
    at(46 * w / 50, fx(15.5 * h / 23));
    if (BookmarkBar) BookmarkBar->SetPosition(world[0], world[1], 0);
    at(3 * w / 50, 5 * h / 41);
    // Has to come after SystemMenu->SetPosition above, because PlaceTimeline measures the link
    // button where it now stands.
    if (Timeline) PlaceTimeline(world[1]);
    at(w / 70, 19 * h / 25);
    MoveInfo->SetPosition(world[0], world[1], 0);
    at(fx(42.4 * w / 50), 22 * h / 25);
    TranslationSlider->SetPosition(world[0], world[1], 0);
    at(fx(46.3 * w / 50), 22 * h / 25);
    RotationSlider->SetPosition(world[0], world[1], 0);
    at(2 * w / 50, fx(8.5 * h / 25));
    if (ArchForm) ArchForm->LayoutButtons(world[0], world[1], 0);
    at(fx(3.35 * w / 4), fx(20.5 * h / 25));
    MultiTooth->SetPosition(world[0], world[1], 0);
    // The arch selector's jaw buttons: lower right, clear of the arch-form
    // tool's buttons on the left that show with them.
    at(44 * w / 50, 6 * h / 25);
    ArchSelector->SetPosition(world[0], world[1], 0);
    at(2 * w / 50, fx(8.5 * h / 25));
    if (JawBone) JawBone->Layout(world[0], world[1], 0);
    // Shares the jaw-bone tool's point: world still holds the result of the last at() call.
    ReferenceState->SetPosition(world[0], world[1], 0);
}

void OverlayRenderer::ToWorldPlane(int x, int y, int& X, int& Y) {
    double world[4];
    DisplayToWorldAtFocus(x, y, world);
    // The casts cut toward zero, so hit tests work on whole world units.
    X = static_cast<int>(world[0]);
    Y = static_cast<int>(world[1]);
}

void OverlayRenderer::PlaceTimeline(double y) {
    const float fy = static_cast<float>(y);
    // Placed at x = 0 first, so that the bounds read below are unshifted and the shift can serve
    // directly as the new x.
    Timeline->SetPosition(0, fy, 0);
    // On a narrow screen the right end of the timeline's lowest buttons
    // reaches the lower right corner, where the web link is.
    ImageButton& link = SystemMenu->GetButtons()[SystemMenuOverlay::kLinkButton];
    if (!overlay::HasBounds(link)) return;
    const double* l = overlay::NormalBounds(link);
    constexpr double kGap = 10;
    // Starting at the limit itself makes the shift 0 when no button reaches past it.
    double right = l[0] - kGap;
    ImageButton* buttons = Timeline->GetButtons();
    for (int i = 0; i < Timeline->GetButtonCount(); ++i) {
        if (!overlay::HasBounds(buttons[i])) continue;
        const double* b = overlay::NormalBounds(buttons[i]);
        // Only buttons level with the link, give or take the gap, can push the timeline; higher
        // ones may extend above it.
        if (b[2] < l[3] + kGap && b[3] > l[2] - kGap) right = std::max(right, b[1]);
    }
    // With the link's left edge at 400 the limit is 390; a button ending at 425 gives 390 - 425 =
    // -35, so the timeline moves to x = -35.
    const double shift = l[0] - kGap - right;
    if (shift < 0) Timeline->SetPosition(static_cast<float>(std::floor(shift)), fy, 0);
}

ImageButton* OverlayRenderer::HitTest(int x, int y) {
    if (!Toolbar) return nullptr;
    int X, Y, rect[4];
    ToWorldPlane(x, y, X, Y);

    Toolbar->GetRect(rect);
    // The groups are asked in a fixed order and the first hit is returned, so where tools overlap
    // the earlier one takes the pointer.
    if (ImageButton* b = Toolbar->HitTest(X, Y, rect, Toolbar->GetButtonCount())) return b;
    SystemMenu->GetRect(rect);
    if (ImageButton* b = GroupHitTest(X, Y, rect, SystemMenu->GetButtons(), SystemMenu->GetButtonCount())) return b;
    // The rotate handles, timeline, arch-form groups, arch selector and multi-tooth buttons are
    // asked only while shown, so that when hidden they cannot catch a press.
    if (RotateHandles->IsVisible()) {
        RotateHandles->GetRect(rect);
        if (ImageButton* b = GroupHitTest(X, Y, rect, RotateHandles->GetButtons(), RotateHandles->GetButtonCount()))
            return b;
    }
    if (BookmarkBar) {
        BookmarkBar->GetBounds(rect);
        if (ImageButton* b = GroupHitTest(X, Y, rect, BookmarkBar->GetButtons(), BookmarkBar->GetButtonCount()))
            return b;
    }
    if (Timeline && Timeline->IsVisible()) {
        Timeline->GetBounds(rect);
        if (ImageButton* b = GroupHitTest(X, Y, rect, Timeline->GetButtons(), Timeline->GetButtonCount())) return b;
    }
    TranslationSlider->GetRect(rect);
    if (ImageButton* b =
            GroupHitTest(X, Y, rect, TranslationSlider->GetButtons(), TranslationSlider->GetButtonCount()))
        return b;
    if (ArchForm && ArchForm->IsShown()) {
        for (int group = 0; group < 3; ++group) {
            ArchForm->GetGroupRect(group, rect);
            if (ImageButton* b =
                    GroupHitTest(X, Y, rect, ArchForm->GetGroupButtons(group), ArchForm->GetGroupCount(group)))
                return b;
        }
    }
    if (ArchSelector->IsVisible()) {
        ArchSelector->GetRect(rect);
        if (ImageButton* b = GroupHitTest(X, Y, rect, ArchSelector->GetButtons(), ArchSelector->GetButtonCount()))
            return b;
    }
    if (JawBone) {
        JawBone->GetBounds(rect);
        if (ImageButton* b = GroupHitTest(X, Y, rect, JawBone->GetButtons(), JawBone->GetButtonCount())) return b;
    }
    ReferenceState->GetBounds(rect);
    if (ImageButton* b = GroupHitTest(X, Y, rect, ReferenceState->GetButtons(), ReferenceState->GetButtonCount()))
        return b;
    if (MultiTooth->IsVisible()) {
        MultiTooth->GetBounds(rect);
        if (ImageButton* b = GroupHitTest(X, Y, rect, MultiTooth->GetButtons(), MultiTooth->GetButtonCount()))
            return b;
    }
    return nullptr;
}

bool OverlayRenderer::OnLeftButtonDown(int x, int y, ImageButton* hit) {
    if (!Toolbar) return false;
    // The timeline comes first, and a press it takes reaches none of the tools below.
    if (Timeline && Timeline->IsVisible() && Timeline->OnButtonDown(x, y, hit, GetOwnerPanel())) return true;
    // The rotate handles and the multi-tooth buttons see the press without using it up; after them
    // only a slider makes the result true.
    RotateHandles->OnPress(x, y);
    int X, Y, rect[4];
    ToWorldPlane(x, y, X, Y);
    if (MultiTooth->IsVisible()) MultiTooth->OnButton(hit);
    TranslationSlider->GetRect(rect);
    if (InSliderRect(X, Y, rect)) {
        // BeginDrag expects the world point, whereas Drag in OnMouseMove expects the display
        // point.
        TranslationSlider->BeginDrag(X, Y);
        return true;
    }
    RotationSlider->GetRect(rect);
    if (InSliderRect(X, Y, rect)) {
        RotationSlider->BeginDrag(X, Y);
        return true;
    }
    return false;
}

void OverlayRenderer::OnLeftButtonUp(int x, int y, ImageButton* hit) {
    if (!Toolbar) return;
    if (Timeline) Timeline->OnButtonUp(x, y);
    // Both sliders are told, since the release may come anywhere; the one not being dragged
    // ignores it.
    TranslationSlider->EndDrag(x, y);
    RotationSlider->EndDrag(x, y);
    Toolbar->OnButtonUp(hit);
}

void OverlayRenderer::OnMouseMove(int x, int y, ImageButton* hovered, IStepReceiver* panel) {
    if (!Toolbar) return;
    if (Timeline) Timeline->OnMouseMove(x, y, hovered);
    int X, Y, translationRect[4], rotationRect[4];
    ToWorldPlane(x, y, X, Y);
    // Both rectangles are read before any Drag, because moving the knob can change its slider's
    // rectangle.
    TranslationSlider->GetRect(translationRect);
    RotationSlider->GetRect(rotationRect);
    const bool inTranslation = InSliderRect(X, Y, translationRect);
    const bool inRotation = InSliderRect(X, Y, rotationRect);
    // A drag advances only while the pointer is inside the slider's rectangle; outside it the last
    // value stays until the pointer comes back or the button is released.
    if (inTranslation) TranslationSlider->Drag(x, y);
    if (inRotation) RotationSlider->Drag(x, y);
    if (inTranslation || inRotation) {
        // Runs on plain hovering too, which reads the unchanged values again and sends the panel
        // the same steps.
        ReadStepSliders(&TranslationStep, &RotationStep);
        if (panel) {
            panel->SetTranslationStep(TranslationStep);
            panel->SetRotationStep(RotationStep);
        }
    }
    Toolbar->OnHover(hovered);
    if (BookmarkBar) BookmarkBar->UpdateHover(hovered);
    if (ArchForm) ArchForm->OnButton(hovered);
    SystemMenu->OnHover(hovered);
}

void OverlayRenderer::OnRightButtonDown(int, int) {
    if (ArchForm) ArchForm->HidePointButtons();
}

float OverlayRenderer::Snap(float v) {
    // n is the multiple of 0.05 toward zero and m the rest in thousandths. 0.14 gives n = 2 and m
    // = 40, so it goes up to 0.15; 0.12 stays at 0.10. With n == 0 the result is 0, so 0.04 does
    // not go up to 0.05. Negative values mirror this, except that a rest of exactly -30 is not
    // enough to move on.
    const int n = static_cast<int>(double(v) / 0.05);
    const int m = static_cast<int>(double(v) * 1000) % 50;
    if (m >= 30) return n == 0 ? 0.0f : static_cast<float>((n + 1) * 0.05);
    if (m < -30) return n == 0 ? 0.0f : static_cast<float>((n - 1) * 0.05);
    return static_cast<float>(n * 0.05);
}

void OverlayRenderer::ReadStepSliders(double* translation, double* rotation) {
    // The method can be called before Init has made the sliders; the outputs are then left as they
    // were.
    if (!TranslationSlider || !RotationSlider) return;
    double t = TranslationSlider->GetValue();
    if (t < 0) t = 0;
    // The added 0.1 is the smallest step, reached at the track's left edge. A slider value of 5
    // gives 0.5 + 0.1 = 0.6 mm, and 9 gives 1.0 mm.
    t = Snap(static_cast<float>(t * 0.1)) + 0.1;
    // The step is read back from the label's text, so the number used is exactly the one shown.
    const std::string translationText = overlay::Fixed(t, 1);
    *translation = AtofC(translationText);

    double r = Snap(RotationSlider->GetValue());
    // Two slider units make one degree: 9 gives (9 - 1) / 2 + 1 = 5, while 4.5 gives 1.75, cut to
    // 1, and so 2 degrees. At 0 the half is cut to 0, which leaves 1 degree.
    r = (r - 1) / 2;
    const std::string rotationText = overlay::Fixed(std::abs(static_cast<int>(r)) + 1, 0);
    *rotation = AtofC(rotationText);

    TranslationSlider->SetLabel(translationText + " mm");
    RotationSlider->SetLabel(rotationText + " degree");
}

// Standard views, zoom steps, left-button panning and the display of one or
// both jaws with everything drawn for each jaw.
#include "app/CDisplayPanel.h"

#include "app/PanelOverlayTools.h"
#include "model/ArchFormChartLibrary.h"
#include "model/ClinicalCrownMajorAxis.h"
#include "model/DentalArchAssembly.h"
#include "model/JawBoneLibrary.h"
#include "model/ToothDataFile.h"
#include "model/ToothPinSet.h"
#include "model/OcclusalPlane.h"
#include "model/AndrewsPlane.h"
#include "model/ToothActor.h"
#include "model/ToothPointMarkers.h"
#include "platform/ui.h"
#include "scene/ArchSelectorOverlay.h"
#include "scene/MalvoraInteractorStyle.h"
#include "scene/OverlayRenderer.h"
#include "scene/ToolbarOverlay.h"
#include "scene/ViewCamera.h"

#include <vtkAssembly.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkTransform.h>

#include <algorithm>
#include <cmath>

// ---- views -------------------------------------------------------------------------

void CDisplayPanel::OnFrontView() {
    if (Arch()) Camera->ShowFrontView();
}

void CDisplayPanel::OnBackView() {
    if (Arch()) Camera->ShowBackView();
}

// The side and occlusal views need the extra centring step after the camera has turned, because it
// measures where the teeth fall on the screen in the new view.
void CDisplayPanel::OnSideView1() {
    if (!Arch()) return;
    Camera->ShowSideView1();
    CentreShownTeeth();
}

void CDisplayPanel::OnSideView2() {
    if (!Arch()) return;
    Camera->ShowSideView2();
    CentreShownTeeth();
}

void CDisplayPanel::OnLowerOcclusalView() {
    if (!Arch()) return;
    Camera->ShowLowerOcclusalView();
    CentreShownTeeth();
}

// The view frame's centre lies between the last molars: seen from the side
// or from the biting side the front teeth stand far off it, up to under the
// toolbar. The pan sets the zoom pivot as a user's pan does, so that turning
// the view keeps the teeth where they are put.
void CDisplayPanel::CentreShownTeeth() {
    DentalArchAssembly* arch = Arch();
    if (!arch || !Camera || !Scene) return;
    // The limits start reversed, so the first projected corner replaces all of them. If no tooth
    // counts, lo stays above hi and the method leaves the camera alone.
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (int slot = 1; slot <= 32; ++slot) {
        ToothActor* tooth = arch->GetTooth(slot);
        if (!tooth || tooth->IsExtracted() || !tooth->GetMesh()) continue;
        // Slots 1 to 16 are the upper jaw and 17 to 32 the lower. Teeth of a hidden jaw are left
        // out, or they would pull the centre away from what is seen.
        if (slot < 17 ? arch->IsUpperJawHidden() : arch->IsLowerJawHidden()) continue;
        double b[6];
        tooth->GetMesh()->GetBounds(b);
        vtkTransform* world = tooth->GetWorldTransformRef(false);
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of corner choose the low or high bound on x, y and z. Corner 5 is
            // binary 101 and gives b[1], b[2], b[5]: high x, low y, high z. All eight are
            // projected because after turning any of them can be the outermost on screen.
            const double p[3] = {b[corner & 1], b[2 + ((corner >> 1) & 1)], b[4 + ((corner >> 2) & 1)]};
            double q[3], d[3];
            world->TransformPoint(p, q);
            Scene->WorldToDisplay(q[0], q[1], q[2], d);
            for (int k = 0; k < 2; ++k) {
                lo[k] = std::min(lo[k], d[k]);
                hi[k] = std::max(hi[k], d[k]);
            }
        }
    }
    if (lo[0] > hi[0]) return;
    const int* size = Scene->GetSize();
    // Display y counts upwards from the bottom edge, so the free area runs from 0 to top. A
    // visible toolbar lowers top to its bottom edge, but only if that edge falls inside the
    // window.
    double top = size[1];
    ToolbarOverlay* toolbar = Overlay() ? Overlay()->GetToolbar() : nullptr;
    if (toolbar && toolbar->GetButtons()[ToolbarOverlay::ButtonAt(0)].GetVisibility()) {
        int rect[4];
        toolbar->GetRect(rect);
        double bottom[3];
        Overlay()->WorldToDisplay(rect[0], rect[3], 0.0, bottom);
        if (bottom[1] > 0.0 && bottom[1] < top) top = bottom[1];
    }
    // The middle of the free area is where the teeth should go. In a window of 1000 by 800 with
    // the toolbar's bottom edge at 700, that is (500, 350), not (500, 400).
    const int x = static_cast<int>(std::lround(size[0] / 2.0));
    const int y = static_cast<int>(std::lround(top / 2.0));
    // The other point is the middle of the teeth's box: limits of 300 and 500 on x give 400.
    Camera->PanByDisplayPoints(x, y, static_cast<int>(std::lround((lo[0] + hi[0]) / 2)),
                               static_cast<int>(std::lround((lo[1] + hi[1]) / 2)));
    double target[3];
    const Vector3f& t = Camera->GetRotationTarget();
    // Projected only after the pan, since the pan changes where the rotation target falls on the
    // screen and the pivot has to match the new place.
    Scene->WorldToDisplay(t.x, t.y, t.z, target);
    Camera->SetZoomPivot(target[0], target[1]);
    Camera->UpdateTargetDisplayPoint();
}

// Looks straight onto the occlusal plane of the one jaw shown. With both jaws visible it does
// nothing, as each has its own plane frame; with both hidden no frame is set and the centring
// finds no teeth.
void CDisplayPanel::OnOcclusalView() {
    if (!Arch() || !planningCase->GetOcclusalPlane()) return;
    const bool upperShown = !Arch()->IsUpperJawHidden(), lowerShown = !Arch()->IsLowerJawHidden();
    if (upperShown && lowerShown) return;
    // Builds the view frame from the plane's z and y axes for the given jaw, with its origin at
    // the arch's posterior midpoint. It must run before the camera's occlusal view call, which
    // then works from this frame.
    auto look = [this](int jaw) {
        Vector3d z, y;
        planningCase->GetOcclusalPlane()->GetFrameZAxis(z, jaw);
        planningCase->GetOcclusalPlane()->GetFrameYAxis(y, jaw);
        const Vector3d centre = Arch()->GetPosteriorMidpoint();
        Camera->SetViewFrame(Vector3f(float(centre.x), float(centre.y), float(centre.z)),
                             Vector3f(float(z.x), float(z.y), float(z.z)), Vector3f(float(y.x), float(y.y), float(y.z)));
        Camera->SaveViewAngle();
    };
    // Looking onto the lower jaw's plane from above is the upper view of the frame, and back.
    if (lowerShown) {
        look(1);
        Camera->ShowUpperOcclusalView();
    }
    if (upperShown) {
        look(0);
        Camera->ShowLowerOcclusalView();
    }
    CentreShownTeeth();
}

// ---- zoom and pan ------------------------------------------------------------------

void CDisplayPanel::OnZoomIn() {
    // zoomLevel counts the steps taken from the starting zoom and stays between kMinZoomLevel and
    // kMaxZoomLevel. The camera and the counter must change together, because ResetZoom relies on
    // the count.
    if (!Arch() || zoomLevel >= kMaxZoomLevel) return;
    Camera->ZoomIn();
    ++zoomLevel;
}

void CDisplayPanel::OnZoomOut() {
    if (!Arch() || zoomLevel <= kMinZoomLevel) return;
    Camera->ZoomOut();
    --zoomLevel;
}

// Takes back the counted steps one at a time: a level of 3 gives three ZoomOut calls, a level of
// -2 gives two ZoomIn calls. At most one of the two loops runs, and zoomLevel ends at 0.
void CDisplayPanel::ResetZoom() {
    if (!Arch()) return;
    for (; zoomLevel > 0; --zoomLevel) Camera->ZoomOut();
    for (; zoomLevel < 0; ++zoomLevel) Camera->ZoomIn();
    Render();
}

void CDisplayPanel::TogglePanMode() {
    // The panel keeps the setting itself, so it changes even when there is no interactor style to
    // tell.
    leftButtonPans = !leftButtonPans;
    if (Style) Style->SetLeftButtonPans(leftButtonPans);
}

// ---- jaws --------------------------------------------------------------------------

void CDisplayPanel::ShowJaw(int jaw, bool show) {
    if (!Arch() || demoRunning) return;
    // Any value but 0 means the lower jaw, so from here on jaw is a valid index of 0 or 1.
    jaw = jaw == 0 ? 0 : 1;
    // The data version decides which collection holds the case's items. Version 3.0 still counts
    // as older and uses the attachment collection. Above it the newer collection is used, unless
    // its kind is 1, in which case the bracket collection takes its place.
    const bool older = planningCase->GetDataVersion() <= 3.0f;
    IToothButtonCollection* items = older ? planningCase->GetAttachmentCollection()
                                          : (planningCase->GetNewerAttachmentCollection() && planningCase->GetNewerAttachmentCollection()->GetKind() == 1 ? planningCase->GetBracketCollection()
                                                                                          : planningCase->GetNewerAttachmentCollection());
    const bool usesBrackets = older ? (planningCase->GetAttachmentCollection() && planningCase->GetAttachmentCollection()->GetKind() == 1)
                                    : (planningCase->GetNewerAttachmentCollection() && planningCase->GetNewerAttachmentCollection()->GetKind() == 1);

    // Bracket placement labels go while planningCase->GetBracketCollection() are edited.
    if (bracketSelectDialog) {
        const bool editingBrackets = older ? (planningCase->GetAttachmentCollection() && planningCase->GetAttachmentCollection()->IsEditMode() && planningCase->GetAttachmentCollection()->GetKind() == 1)
                                           : (usesBrackets && planningCase->GetBracketCollection() && planningCase->GetBracketCollection()->IsEditMode());
        if (editingBrackets) bracketSelectDialog->ShowToothLabels(false, -1);
    }
    if (IPanelReferenceState* states = overlayTools->GetPanelReferenceState())
        states->SetJawVisible(jaw, show);

    if (jaw == 0) {
        Arch()->ShowUpperJaw(show);
        if (planningCase->GetPointMarkers()) planningCase->GetPointMarkers()->ShowUpperJawPoints(show);
        if (items) items->SetUpperVisible(show);
    } else {
        Arch()->ShowLowerJaw(show);
        if (planningCase->GetPointMarkers()) planningCase->GetPointMarkers()->ShowLowerJawPoints(show);
        if (items) items->SetLowerVisible(show);
    }
    // Axes are hidden in every case, shown only where the case's items use them.
    if (planningCase->CrownAxes() && (!show || older || usesBrackets)) planningCase->CrownAxes()->ShowJaw(show, jaw);

    if (planningCase->GetToothDataFile())
        if (ToothPinSet* pins = planningCase->GetToothDataFile()->GetPinSet()) pins->ShowJawPins(jaw, show);

    OcclusalPlane* plane = planningCase->GetOcclusalPlane();
    // The Andrews plane replaces the occlusal plane only when crown axes are loaded and the case's
    // items use them; just one of the two is switched here.
    if (planningCase->CrownAxes() && planningCase->CrownAxes()->IsLoaded() && (older || usesBrackets) && planningCase->GetAndrewsPlane()) plane = planningCase->GetAndrewsPlane();
    if (plane) plane->SetVisible(show, jaw);

    if (planningCase->GetGumLineInfo())
        if (vtkAssembly* lines = planningCase->GetGumLineInfo()->GetJawAssembly(jaw)) lines->SetVisibility(show);

    if (IPanelBookmarkBar* bar = overlayTools->GetPanelBookmarkBar()) bar->FollowJaw(jaw, show);

    // The bone keeps following its wish, whichever way the jaw goes.
    if (JawBoneLibrary* bones = GetJawBoneLibrary()) {
        // The wish is kept apart from what is drawn: ToggleJawBone records it, and hiding or
        // showing a jaw applies it again without changing it.
        const bool wanted = jaw == 0 ? upperJawBoneWanted : lowerJawBoneWanted;
        bones->ReleaseButton(jaw, 0);
        bones->ShowJawBone(jaw, wanted);
        bones->SetButtonPressed(jaw, wanted);
    }

    // Gum and roots take turns: a shown jaw has its roots drawn only when no enabled gum surface
    // covers them, and a hidden jaw has neither.
    const bool gumDrawn = planningCase->GetGingivaSurface() && planningCase->GetGumLineInfo() && planningCase->GetGumLineInfo()->IsLoaded();
    if (show) {
        if (gumDrawn && planningCase->GetGingivaSurface()->IsEnabled()) {
            planningCase->GetGingivaSurface()->SetJawVisible(jaw, true);
            Arch()->ShowRoots(false, jaw);
        } else {
            Arch()->ShowRoots(true, jaw);
        }
    } else {
        if (gumDrawn) planningCase->GetGingivaSurface()->SetJawVisible(jaw, false);
        Arch()->ShowRoots(false, jaw);
    }

    if (!show && selectedTooth) {
        // A tooth of the other jaw is deselected as well: its glyph, inset
        // and read-out would otherwise stay on screen without a selection.
        DeselectTooth(selectedTooth);
        selectedTooth = nullptr;
    }

    // Hiding is always passed on, but showing only while the state match is active, so that
    // showing a jaw does not bring up a comparison that is switched off.
    if (planningCase->GetStateMatch() && (!show || planningCase->GetStateMatch()->IsActive())) planningCase->GetStateMatch()->SetJawVisible(jaw, show);

    if (planManagementOn)
        if (IPanelTimeline* timeline = Timeline()) timeline->SetVisible(true, Arch(), false);
    ArchSelectorOverlay* selector = Overlay()->GetArchSelector();
    // With the arch selector open, the standard arch and plane are drawn again, since they depend
    // on which jaws are now visible.
    if (selector && selector->IsVisible() && standardArchDialog) {
        standardArchDialog->OnShowStdArch();
        standardArchDialog->OnShowOcclusalPlane();
    }
    // Crowding works on one jaw at a time, so the jaw just shown becomes its current one and the
    // view turns to that jaw's biting side.
    if (show && crowdingModeOn) {
        if (planningCase->GetCrowding()) {
            planningCase->GetCrowding()->SetCurrentJaw(jaw);
            planningCase->GetCrowding()->SetVisible(true);
        }
        OnOcclusalView();
    }
}

void CDisplayPanel::ShowBothJaws() {
    if (!Arch() || demoRunning) return;
    // Crowding mode allows a single jaw only, so the request is refused with a message before
    // anything changes.
    if (crowdingModeOn) {
        MessageBox(GetSafeHwnd(), kSingleJawOnlyText, "", MB_OK);
        return;
    }
    ShowJaw(0, true);
    ShowJaw(1, true);
    ArchSelectorOverlay* selector = Overlay()->GetArchSelector();
    // With teeth in both jaws on display, the arch charts are hidden and the dialog's controls
    // disabled; an arch with teeth in just one jaw keeps them.
    if (selector && selector->IsVisible() && Arch()->JawHasTeeth(0) && Arch()->JawHasTeeth(1)) {
        if (standardArchDialog) standardArchDialog->OnShowOcclusalPlane();
        if (ArchFormChartLibrary* charts = GetArchFormChartLibrary()) {
            charts->ShowChart(false, 0);
            charts->ShowChart(false, 1);
        }
        if (standardArchDialog) standardArchDialog->EnableControls(false);
    }
    Render();
}

void CDisplayPanel::ShowUpperJawOnly() {
    if (!Arch() || demoRunning) return;
    ShowJaw(0, true);
    ShowJaw(1, false);
    ChartFollowsJaw(0);
    Render();
}

void CDisplayPanel::ShowLowerJawOnly() {
    if (!Arch() || demoRunning) return;
    // The upper jaw is hidden first, so that when ShowJaw shows the lower one it is alone and
    // OnOcclusalView can act in crowding mode.
    ShowJaw(0, false);
    ShowJaw(1, true);
    ChartFollowsJaw(1);
    Render();
}

void CDisplayPanel::ChartFollowsJaw(int jaw) {
    ArchFormChartLibrary* charts = GetArchFormChartLibrary();
    // The chart changes jaw only if it is already on screen with an arch chosen; a negative index
    // means none is.
    if (charts && charts->IsShown() && charts->GetCurrentArch() >= 0) charts->SelectArch(planningCase.get(), jaw);
}

JawBoneLibrary* CDisplayPanel::GetJawBoneLibrary() const {
    return overlayTools ? overlayTools->GetJawBoneLibrary() : nullptr;
}

// Flips what is drawn now and keeps the button, the recorded wish and the bone in step. ShowJaw
// reads that wish later, so leaving it out would let the next jaw change undo the toggle.
void CDisplayPanel::ToggleJawBone(int jaw) {
    JawBoneLibrary* bones = GetJawBoneLibrary();
    if (!bones) return;
    jaw = jaw == 0 ? 0 : 1;
    const bool show = !bones->IsJawBoneShown(jaw);
    bones->SetButtonPressed(jaw, show);
    (jaw == 0 ? upperJawBoneWanted : lowerJawBoneWanted) = show;
    bones->ShowJawBone(jaw, show);
}

void CDisplayPanel::ToggleSelectedToothPoints() {
    if (!selectedTooth) return;
    selectedToothAsPoints = !selectedToothAsPoints;
    // Only the way VTK draws the tooth changes, as vertices or as filled faces; its mesh stays the
    // same.
    if (selectedToothAsPoints) selectedTooth->GetProperty()->SetRepresentationToPoints();
    else selectedTooth->GetProperty()->SetRepresentationToSurface();
    Render();
}

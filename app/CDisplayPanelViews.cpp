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
#include "scene/ViewCamera.h"

#include <vtkAssembly.h>
#include <vtkProperty.h>

// ---- views -------------------------------------------------------------------------

void CDisplayPanel::OnFrontView() {
    if (Arch()) Camera->ShowFrontView();
}

void CDisplayPanel::OnBackView() {
    if (Arch()) Camera->ShowBackView();
}

void CDisplayPanel::OnSideView1() {
    if (Arch()) Camera->ShowSideView1();
}

void CDisplayPanel::OnSideView2() {
    if (Arch()) Camera->ShowSideView2();
}

void CDisplayPanel::OnLowerOcclusalView() {
    if (Arch()) Camera->ShowLowerOcclusalView();
}

void CDisplayPanel::OnOcclusalView() {
    if (!Arch() || !planningCase->GetOcclusalPlane()) return;
    const bool upperShown = !Arch()->IsUpperJawHidden(), lowerShown = !Arch()->IsLowerJawHidden();
    if (upperShown && lowerShown) return;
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
}

// ---- zoom and pan ------------------------------------------------------------------

void CDisplayPanel::OnZoomIn() {
    if (!Arch() || zoomLevel >= kMaxZoomLevel) return;
    Camera->ZoomIn();
    ++zoomLevel;
}

void CDisplayPanel::OnZoomOut() {
    if (!Arch() || zoomLevel <= kMinZoomLevel) return;
    Camera->ZoomOut();
    --zoomLevel;
}

void CDisplayPanel::ResetZoom() {
    if (!Arch()) return;
    for (; zoomLevel > 0; --zoomLevel) Camera->ZoomOut();
    for (; zoomLevel < 0; ++zoomLevel) Camera->ZoomIn();
    Render();
}

void CDisplayPanel::TogglePanMode() {
    leftButtonPans = !leftButtonPans;
    if (Style) Style->SetLeftButtonPans(leftButtonPans);
}

// ---- jaws --------------------------------------------------------------------------

void CDisplayPanel::ShowJaw(int jaw, bool show) {
    if (!Arch() || demoRunning) return;
    jaw = jaw == 0 ? 0 : 1;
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
    if (planningCase->CrownAxes() && planningCase->CrownAxes()->IsLoaded() && (older || usesBrackets) && planningCase->GetAndrewsPlane()) plane = planningCase->GetAndrewsPlane();
    if (plane) plane->SetVisible(show, jaw);

    if (planningCase->GetGumLineInfo())
        if (vtkAssembly* lines = planningCase->GetGumLineInfo()->GetJawAssembly(jaw)) lines->SetVisibility(show);

    if (IPanelBookmarkBar* bar = overlayTools->GetPanelBookmarkBar()) bar->FollowJaw(jaw, show);

    // The bone keeps following its wish, whichever way the jaw goes.
    if (JawBoneLibrary* bones = GetJawBoneLibrary()) {
        const bool wanted = jaw == 0 ? upperJawBoneWanted : lowerJawBoneWanted;
        bones->ReleaseButton(jaw, 0);
        bones->ShowJawBone(jaw, wanted);
        bones->SetButtonPressed(jaw, wanted);
    }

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

    if (planningCase->GetStateMatch() && (!show || planningCase->GetStateMatch()->IsActive())) planningCase->GetStateMatch()->SetJawVisible(jaw, show);

    if (planManagementOn)
        if (IPanelTimeline* timeline = Timeline()) timeline->SetVisible(true, Arch(), false);
    ArchSelectorOverlay* selector = Overlay()->GetArchSelector();
    if (selector && selector->IsVisible() && standardArchDialog) {
        standardArchDialog->OnShowStdArch();
        standardArchDialog->OnShowOcclusalPlane();
    }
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
    if (crowdingModeOn) {
        MessageBox(GetSafeHwnd(), kSingleJawOnlyText, "", MB_OK);
        return;
    }
    ShowJaw(0, true);
    ShowJaw(1, true);
    ArchSelectorOverlay* selector = Overlay()->GetArchSelector();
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
    Render();
}

void CDisplayPanel::ShowLowerJawOnly() {
    if (!Arch() || demoRunning) return;
    ShowJaw(0, false);
    ShowJaw(1, true);
    Render();
}

JawBoneLibrary* CDisplayPanel::GetJawBoneLibrary() const {
    return overlayTools ? overlayTools->GetJawBoneLibrary() : nullptr;
}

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
    if (selectedToothAsPoints) selectedTooth->GetProperty()->SetRepresentationToPoints();
    else selectedTooth->GetProperty()->SetRepresentationToSurface();
    Render();
}

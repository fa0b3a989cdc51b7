// Standard views, zoom steps, left-button panning and the display of one or
// both jaws with everything drawn for each jaw.
#include "app/CDisplayPanel.h"

#include "app/IPanelOverlayTools.h"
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
    if (dentalArch) Camera->ShowFrontView();
}

void CDisplayPanel::OnBackView() {
    if (dentalArch) Camera->ShowBackView();
}

void CDisplayPanel::OnSideView1() {
    if (dentalArch) Camera->ShowSideView1();
}

void CDisplayPanel::OnSideView2() {
    if (dentalArch) Camera->ShowSideView2();
}

void CDisplayPanel::OnLowerOcclusalView() {
    if (dentalArch) Camera->ShowLowerOcclusalView();
}

void CDisplayPanel::OnOcclusalView() {
    if (!dentalArch || !occlusalPlane) return;
    const bool upperShown = !dentalArch->IsUpperJawHidden(), lowerShown = !dentalArch->IsLowerJawHidden();
    if (upperShown && lowerShown) return;
    auto look = [this](int jaw) {
        Vector3d z, y;
        occlusalPlane->GetFrameZAxis(z, jaw);
        occlusalPlane->GetFrameYAxis(y, jaw);
        const Vector3d centre = dentalArch->GetPosteriorMidpoint();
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
    if (!dentalArch || zoomLevel >= kMaxZoomLevel) return;
    Camera->ZoomIn();
    ++zoomLevel;
}

void CDisplayPanel::OnZoomOut() {
    if (!dentalArch || zoomLevel <= kMinZoomLevel) return;
    Camera->ZoomOut();
    --zoomLevel;
}

void CDisplayPanel::ResetZoom() {
    if (!dentalArch) return;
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
    if (!dentalArch || demoRunning) return;
    jaw = jaw == 0 ? 0 : 1;
    const bool older = dataVersion <= 3.0f;
    IToothButtonCollection* items = older ? attachments.get()
                                          : (attachmentsA && attachmentsA->GetKind() == 1 ? brackets.get()
                                                                                          : attachmentsA.get());
    const bool usesBrackets = older ? (attachments && attachments->GetKind() == 1)
                                    : (attachmentsA && attachmentsA->GetKind() == 1);

    // Bracket placement labels go while brackets are edited.
    if (bracketSelectDialog) {
        const bool editingBrackets = older ? (attachments && attachments->IsEditMode() && attachments->GetKind() == 1)
                                           : (usesBrackets && brackets && brackets->IsEditMode());
        if (editingBrackets) bracketSelectDialog->ShowToothLabels(false, -1);
    }
    if (auto* states = dynamic_cast<IPanelReferenceState*>(Overlay()->GetReferenceStateTool()))
        states->SetJawVisible(jaw, show);

    if (jaw == 0) {
        dentalArch->ShowUpperJaw(show);
        if (pointMarkers) pointMarkers->ShowUpperJawPoints(show);
        if (items) items->SetUpperVisible(show);
    } else {
        dentalArch->ShowLowerJaw(show);
        if (pointMarkers) pointMarkers->ShowLowerJawPoints(show);
        if (items) items->SetLowerVisible(show);
    }
    // Axes are hidden in every case, shown only where the case's items use them.
    if (crownAxes && (!show || older || usesBrackets)) crownAxes->ShowJaw(show, jaw);

    if (toothData)
        if (ToothPinSet* pins = toothData->GetPinSet()) pins->ShowJawPins(jaw, show);

    OcclusalPlane* plane = occlusalPlane.get();
    if (crownAxes && crownAxes->IsLoaded() && (older || usesBrackets) && andrewsPlane) plane = andrewsPlane.get();
    if (plane) plane->SetVisible(show, jaw);

    if (gumLines)
        if (vtkAssembly* lines = gumLines->GetJawAssembly(jaw)) lines->SetVisibility(show);

    // The bone keeps following its wish, whichever way the jaw goes.
    if (JawBoneLibrary* bones = GetJawBoneLibrary()) {
        const bool wanted = jaw == 0 ? upperJawBoneWanted : lowerJawBoneWanted;
        bones->ReleaseButton(jaw, 0);
        bones->ShowJawBone(jaw, wanted);
        bones->SetButtonPressed(jaw, wanted);
    }

    const bool gumDrawn = gumSurface && gumLines && gumLines->IsLoaded();
    if (show) {
        if (gumDrawn && gumSurface->IsEnabled()) {
            gumSurface->SetJawVisible(jaw, true);
            dentalArch->ShowRoots(false, jaw);
        } else {
            dentalArch->ShowRoots(true, jaw);
        }
    } else {
        if (gumDrawn) gumSurface->SetJawVisible(jaw, false);
        dentalArch->ShowRoots(false, jaw);
    }

    if (!show && selectedTooth) {
        // A tooth of the other jaw is deselected as well: its glyph, inset
        // and read-out would otherwise stay on screen without a selection.
        DeselectTooth(selectedTooth);
        selectedTooth = nullptr;
    }

    if (stateMatch && (!show || stateMatch->IsActive())) stateMatch->SetJawVisible(jaw, show);

    if (planManagementOn)
        if (IPanelTimeline* timeline = Timeline()) timeline->SetVisible(true, dentalArch, false);
    ArchSelectorOverlay* selector = Overlay()->GetArchSelector();
    if (selector && selector->IsVisible() && standardArchDialog) {
        standardArchDialog->OnShowStdArch();
        standardArchDialog->OnShowOcclusalPlane();
    }
    if (show && crowdingModeOn) {
        if (crowding) {
            crowding->SetCurrentJaw(jaw);
            crowding->SetVisible(true);
        }
        OnOcclusalView();
    }
}

void CDisplayPanel::ShowBothJaws() {
    if (!dentalArch || demoRunning) return;
    if (crowdingModeOn) {
        MessageBox(GetSafeHwnd(), kSingleJawOnlyText, "", MB_OK);
        return;
    }
    ShowJaw(0, true);
    ShowJaw(1, true);
    ArchSelectorOverlay* selector = Overlay()->GetArchSelector();
    if (selector && selector->IsVisible() && dentalArch->JawHasTeeth(0) && dentalArch->JawHasTeeth(1)) {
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
    if (!dentalArch || demoRunning) return;
    ShowJaw(0, true);
    ShowJaw(1, false);
    Render();
}

void CDisplayPanel::ShowLowerJawOnly() {
    if (!dentalArch || demoRunning) return;
    ShowJaw(0, false);
    ShowJaw(1, true);
    Render();
}

JawBoneLibrary* CDisplayPanel::GetJawBoneLibrary() const {
    return Overlay() ? dynamic_cast<JawBoneLibrary*>(Overlay()->GetJawBoneTool()) : nullptr;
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

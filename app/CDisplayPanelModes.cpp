// Tool modes that exclude one another: entering one leaves the others and
// releases their toolbar buttons.
#include "app/CDisplayPanel.h"

#include "app/PanelOverlayTools.h"

#include "app/PlanningCase.h"
#include "model/ArchFormChartLibrary.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothPointMarkers.h"
#include "scene/ArchSelectorOverlay.h"
#include "scene/OverlayRenderer.h"
#include "scene/ToolButtonIds.h"
#include "scene/ToolbarOverlay.h"

#include <vector>

// Without an overlay or a toolbar this does nothing, so the callers need no checks of their own.
void CDisplayPanel::ReleaseToolbarButton(int id) {
    if (ToolbarOverlay* toolbar = Overlay() ? Overlay()->GetToolbar() : nullptr) toolbar->SetButtonPressed(false, id);
}

void CDisplayPanel::LeavePanMode() {
    // TogglePanMode flips the state, so without this test a call made while panning is off would
    // turn it on.
    if (!leftButtonPans) return;
    TogglePanMode();
    ReleaseToolbarButton(toolbutton::kPan);
}

void CDisplayPanel::LeavePlanManagement() {
    // The same guard as for panning: TogglePlanManagement would open the plan view if it were
    // called while the mode is off.
    if (!planManagementOn) return;
    TogglePlanManagement();
    ReleaseToolbarButton(toolbutton::kPlanManagement);
}

void CDisplayPanel::LeaveDistanceTool() {
    if (!distanceTool.IsActive()) return;
    distanceTool.SetActive(false);
    // The crowding dialog goes away together with the tool when another mode takes over.
    if (crowdingDialog) crowdingDialog->Show(false);
    ReleaseToolbarButton(toolbutton::kDistanceTool);
}

void CDisplayPanel::LeavePointMarkerMode() {
    if (!pointMarkerModeOn) return;
    ReleaseToolbarButton(toolbutton::kPointMarkers);
    // The markers may be absent. The button and the flag are reset in any case, so the mode cannot
    // stay on without them.
    if (planningCase->GetPointMarkers()) {
        planningCase->GetPointMarkers()->SetShowPoints(false);
        planningCase->GetPointMarkers()->ShowPoints(false);
    }
    pointMarkerModeOn = 0;
}

void CDisplayPanel::LeaveMultiSelect() {
    if (!multiSelectModeOn) return;
    LeaveMultiSelectMode();
    ReleaseToolbarButton(toolbutton::kMultiSelect);
}

// buttonId names the mode about to be entered, and the matching step is skipped so that the mode
// does not end itself. The toggles call this before they set their own flag. With kDistanceTool,
// for example, markers, item editing and multi-select are left, while panning and plan management
// stay on. LeaveAnalysisModes gets the id and decides for itself.
void CDisplayPanel::ExitOtherModes(int buttonId) {
    // Panning and plan management are left only for the frame adjustment.
    if (buttonId == toolbutton::kFrameAdjust) {
        LeavePanMode();
        LeavePlanManagement();
    }
    if (buttonId != toolbutton::kDistanceTool) LeaveDistanceTool();
    LeaveAnalysisModes(buttonId);
    if (buttonId != toolbutton::kPointMarkers) LeavePointMarkerMode();
    // Plan management keeps the attachment editing.
    if (buttonId != toolbutton::kAttachments && buttonId != toolbutton::kPlanManagement) LeaveItemEditing();
    if (buttonId != toolbutton::kMultiSelect) LeaveMultiSelect();
}

// Unlike ExitOtherModes, this spares no mode for a button and takes panning and plan management
// along without a condition. One draw at the end shows the combined result.
void CDisplayPanel::ExitAllModes() {
    LeavePanMode();
    LeavePlanManagement();
    LeaveDistanceTool();
    LeaveItemEditing();
    LeaveStandardArch();
    LeavePointMarkerMode();
    LeaveMultiSelect();
    Render();
}

// This switches the display of the markers, while TogglePointMarkerMode switches the picking.
// Hiding them ends the picking too; showing them does not start it.
void CDisplayPanel::TogglePointMarkersShown() {
    ToothPointMarkers* markers = planningCase->GetPointMarkers();
    if (!Arch() || !markers) return;
    if (!pointMarkersShown) {
        markers->SetShowPoints(true);
        pointMarkersShown = 1;
    } else {
        markers->SetShowPoints(false);
        markers->ShowPoints(false);
        pointMarkersShown = 0;
        // Picking hidden markers would place points nobody sees.
        ReleaseToolbarButton(toolbutton::kPointMarkers);
        pointMarkerModeOn = 0;
    }
    Render();
}

void CDisplayPanel::ToggleArchFormTool() {
    ArchFormChartLibrary* charts = GetArchFormChartLibrary();
    if (!Arch() || !charts) return;
    // The chart library itself holds the shown state, so the panel keeps no flag that could differ
    // from it.
    const bool show = !charts->IsShown();
    charts->Show(show);
    if (show) {
        // Showing the charts hides the arch selector and ends item editing. Hiding them again
        // brings neither back.
        if (ArchSelectorOverlay* selector = Overlay()->GetArchSelector()) selector->SetVisible(false);
        // All three collections are visited, whichever the data version uses. A missing one, or
        // one not being edited, is passed over.
        for (IToothButtonCollection* items : {planningCase->GetAttachmentCollection(),
                                              planningCase->GetNewerAttachmentCollection(),
                                              planningCase->GetBracketCollection()}) {
            if (!items || !items->IsEditMode()) continue;
            items->SetEditMode(false);
            if (IPanelTypeLibrary* library = TypeLibraryOf(items)) library->SetActive(false);
            items->ReleaseSelection();
        }
        // Both buttons are released even when no collection was being edited.
        ReleaseToolbarButton(toolbutton::kAttachments);
        ReleaseToolbarButton(toolbutton::kStandardArch);
    }
    Render();
}

void CDisplayPanel::ToggleReferenceState() {
    // overlayTools may be null, and then the command has no effect and draws nothing.
    IPanelReferenceState* states = overlayTools ? overlayTools->GetPanelReferenceState() : nullptr;
    if (!states) return;
    if (states->IsReferenceSet())
        states->CancelReference();
    else
        states->SetReference();
    Render();
}

void CDisplayPanel::ToggleMultiSelect() {
    if (multiSelectModeOn)
        LeaveMultiSelectMode();
    else
        EnterMultiSelectMode();
    Render();
}

void CDisplayPanel::ToggleDistanceTool() {
    if (!Arch()) return;
    if (distanceTool.IsActive()) {
        distanceTool.SetActive(false);
    } else {
        // The other modes go first, then the selection, and the tool is switched on last. While it
        // is active, MoveTargetUndrawn brings its points and distance up to date after most moves.
        ExitOtherModes(toolbutton::kDistanceTool);
        if (selectedTooth) DeselectTooth(selectedTooth);
        distanceTool.SetActive(true);
    }
    Render();
}

void CDisplayPanel::TogglePointMarkerMode() {
    if (!Arch() || !planningCase->GetPointMarkers()) return;
    if (!pointMarkerModeOn) {
        ExitOtherModes(toolbutton::kPointMarkers);
        // Marker picking starts without a selected tooth, as the distance tool does.
        if (selectedTooth) DeselectTooth(selectedTooth);
        planningCase->GetPointMarkers()->SetShowPoints(true);
        pointMarkerModeOn = 1;
    } else {
        planningCase->GetPointMarkers()->SetShowPoints(false);
        planningCase->GetPointMarkers()->ShowPoints(false);
        pointMarkerModeOn = 0;
    }
    Render();
}

// One command enters and leaves the frame adjustment, and the other modes are left both times.
// Entering stores the translation step and replaces it with kFrameAdjustStep. Leaving puts the
// stored step back: with 0.2 before entering, it is 0.2 again afterwards, even if it was changed
// in between.
void CDisplayPanel::OnFrameAdjustTool() {
    if (!Arch()) return;
    ExitOtherModes(toolbutton::kFrameAdjust);
    frameAdjustModeOn = !frameAdjustModeOn;
    // The tooth is selected again after the flag has flipped, so SelectTooth runs under the new
    // mode.
    SelectTooth(selectedTooth);
    if (frameAdjustModeOn) {
        savedTranslationStep = translationStep;
        translationStep = kFrameAdjustStep;
    } else {
        translationStep = savedTranslationStep;
        // The coordinate files are written on leaving only, so an adjustment still under way is
        // not saved by this command.
        Arch()->SaveCoordinateFiles(planningCase->WorkingFile("CoorInfo\\"), true);
    }
}

// Gum and roots take turns: with a loaded gum line, switching the gum on hides the roots of each
// shown jaw, and switching it off shows them again. Without a loaded gum line only the enabled
// state changes.
void CDisplayPanel::ToggleGumSurface() {
    if (!Arch() || !planningCase->GetGingivaSurface()) return;
    const bool loaded = planningCase->GetGumLineInfo() && planningCase->GetGumLineInfo()->IsLoaded();
    const bool shown[2] = {!Arch()->IsUpperJawHidden(), !Arch()->IsLowerJawHidden()};
    if (planningCase->GetGingivaSurface()->IsEnabled()) {
        // In crowding mode the gum cannot be switched off, and nothing is drawn.
        if (crowdingModeOn) return;
        planningCase->GetGingivaSurface()->SetEnabled(false);
        if (loaded) {
            // The gum is hidden for both jaws, but roots come back only where the jaw is shown;
            // otherwise a hidden jaw would show its roots.
            planningCase->GetGingivaSurface()->SetJawVisible(0, false);
            planningCase->GetGingivaSurface()->SetJawVisible(1, false);
            for (int jaw = 0; jaw < 2; ++jaw)
                if (shown[jaw]) Arch()->ShowRoots(true, jaw);
        }
    } else {
        planningCase->GetGingivaSurface()->SetEnabled(true);
        if (loaded) {
            for (int jaw = 0; jaw < 2; ++jaw) {
                if (!shown[jaw]) continue;
                // The gum may be stale after moves made while it was off.
                std::vector<int> slots = UnextractedTeeth(jaw);
                // The teeth are marked and their moves committed before the gum becomes visible,
                // so it does not appear in its old shape.
                planningCase->GetGingivaSurface()->MarkTeethChanged(jaw, slots.data(), static_cast<int>(slots.size()));
                Arch()->CommitMovedTeeth(jaw);
                planningCase->GetGingivaSurface()->SetJawVisible(jaw, true);
                Arch()->ShowRoots(false, jaw);
            }
        }
    }
    Render();
}

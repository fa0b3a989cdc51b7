// Tool modes that exclude one another: entering one leaves the others and
// releases their toolbar buttons.
#include "app/CDisplayPanel.h"

#include "app/PanelOverlayTools.h"

#include "model/DentalArchAssembly.h"
#include "model/ToothPointMarkers.h"
#include "scene/OverlayRenderer.h"
#include "scene/ToolButtonIds.h"
#include "scene/ToolbarOverlay.h"

#include <vector>

void CDisplayPanel::ReleaseToolbarButton(int id) {
    if (ToolbarOverlay* toolbar = Overlay() ? Overlay()->GetToolbar() : nullptr) toolbar->SetButtonPressed(false, id);
}

void CDisplayPanel::ExitOtherModes(int buttonId) {
    // Panning is left only for the frame adjustment.
    if (leftButtonPans && buttonId == toolbutton::kFrameAdjust) {
        TogglePanMode();
        ReleaseToolbarButton(toolbutton::kPan);
    }
    if (planManagementOn && buttonId == toolbutton::kFrameAdjust) {
        TogglePlanManagement();
        ReleaseToolbarButton(toolbutton::kPlanManagement);
    }
    if (distanceTool.IsActive() && buttonId != toolbutton::kDistanceTool) {
        distanceTool.SetActive(false);
        if (crowdingDialog) crowdingDialog->Show(false);
        ReleaseToolbarButton(toolbutton::kDistanceTool);
    }
    LeaveAnalysisModes(buttonId);
    if (pointMarkerModeOn && buttonId != toolbutton::kPointMarkers) {
        ReleaseToolbarButton(toolbutton::kPointMarkers);
        if (planningCase->GetPointMarkers()) {
            planningCase->GetPointMarkers()->SetShowPoints(false);
            planningCase->GetPointMarkers()->ShowPoints(false);
        }
        pointMarkerModeOn = 0;
    }
    // Plan management keeps the attachment editing.
    if (buttonId != toolbutton::kAttachments && buttonId != toolbutton::kPlanManagement) LeaveItemEditing();
    if (multiSelectModeOn && buttonId != toolbutton::kMultiSelect) {
        LeaveMultiSelectMode();
        ReleaseToolbarButton(toolbutton::kMultiSelect);
    }
}

void CDisplayPanel::ToggleReferenceState() {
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

void CDisplayPanel::OnFrameAdjustTool() {
    if (!Arch()) return;
    ExitOtherModes(toolbutton::kFrameAdjust);
    frameAdjustModeOn = !frameAdjustModeOn;
    SelectTooth(selectedTooth);
    if (frameAdjustModeOn) {
        savedTranslationStep = translationStep;
        translationStep = kFrameAdjustStep;
    } else {
        translationStep = savedTranslationStep;
        Arch()->SaveCoordinateFiles(planningCase->WorkingFile("CoorInfo\\"), true);
    }
}

void CDisplayPanel::ToggleGumSurface() {
    if (!Arch() || !planningCase->GetGingivaSurface()) return;
    const bool loaded = planningCase->GetGumLineInfo() && planningCase->GetGumLineInfo()->IsLoaded();
    const bool shown[2] = {!Arch()->IsUpperJawHidden(), !Arch()->IsLowerJawHidden()};
    if (planningCase->GetGingivaSurface()->IsEnabled()) {
        if (crowdingModeOn) return;
        planningCase->GetGingivaSurface()->SetEnabled(false);
        if (loaded) {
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
                planningCase->GetGingivaSurface()->MarkTeethChanged(jaw, slots.data(), static_cast<int>(slots.size()));
                Arch()->CommitMovedTeeth(jaw);
                planningCase->GetGingivaSurface()->SetJawVisible(jaw, true);
                Arch()->ShowRoots(false, jaw);
            }
        }
    }
    Render();
}

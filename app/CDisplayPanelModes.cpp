// Tool modes that exclude one another: entering one leaves the others and
// releases their toolbar buttons.
#include "app/CDisplayPanel.h"

#include "model/DentalArchAssembly.h"
#include "model/ToothPointMarkers.h"
#include "scene/OverlayRenderer.h"
#include "scene/ToolbarOverlay.h"

#include <vector>

namespace {

constexpr int kPanButton = 7;
constexpr int kDistanceButton = 15;
constexpr int kPointMarkerButton = 17;
constexpr int kFrameAdjustButton = 20;
constexpr int kPlanManagementButton = 22;

}  // namespace

void CDisplayPanel::ReleaseToolbarButton(int id) {
    if (ToolbarOverlay* toolbar = Overlay() ? Overlay()->GetToolbar() : nullptr) toolbar->SetButtonPressed(false, id);
}

void CDisplayPanel::ExitOtherModes(int buttonId) {
    // Panning is left only for the frame adjustment.
    if (leftButtonPans && buttonId == kFrameAdjustButton) {
        TogglePanMode();
        ReleaseToolbarButton(kPanButton);
    }
    if (planManagementOn && buttonId == kFrameAdjustButton) {
        TogglePlanManagement();
        ReleaseToolbarButton(kPlanManagementButton);
    }
    if (distanceTool.IsActive() && buttonId != kDistanceButton) {
        distanceTool.SetActive(false);
        if (crowdingDialog) crowdingDialog->Show(false);
        ReleaseToolbarButton(kDistanceButton);
    }
    LeaveAnalysisModes(buttonId);
    if (pointMarkerModeOn && buttonId != kPointMarkerButton) {
        ReleaseToolbarButton(kPointMarkerButton);
        if (planningCase->GetPointMarkers()) {
            planningCase->GetPointMarkers()->SetShowPoints(false);
            planningCase->GetPointMarkers()->ShowPoints(false);
        }
        pointMarkerModeOn = 0;
    }
    // Plan management keeps the attachment editing.
    if (buttonId != 18 && buttonId != kPlanManagementButton) LeaveItemEditing();
}

void CDisplayPanel::ToggleDistanceTool() {
    if (!Arch()) return;
    if (distanceTool.IsActive()) {
        distanceTool.SetActive(false);
    } else {
        ExitOtherModes(kDistanceButton);
        if (selectedTooth) DeselectTooth(selectedTooth);
        distanceTool.SetActive(true);
    }
    Render();
}

void CDisplayPanel::TogglePointMarkerMode() {
    if (!Arch() || !planningCase->GetPointMarkers()) return;
    if (!pointMarkerModeOn) {
        ExitOtherModes(kPointMarkerButton);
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
    ExitOtherModes(kFrameAdjustButton);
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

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
    if (pointMarkerModeOn && buttonId != kPointMarkerButton) {
        ReleaseToolbarButton(kPointMarkerButton);
        if (pointMarkers) {
            pointMarkers->SetShowPoints(false);
            pointMarkers->ShowPoints(false);
        }
        pointMarkerModeOn = 0;
    }
}

void CDisplayPanel::ToggleDistanceTool() {
    if (!dentalArch) return;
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
    if (!dentalArch || !pointMarkers) return;
    if (!pointMarkerModeOn) {
        ExitOtherModes(kPointMarkerButton);
        if (selectedTooth) DeselectTooth(selectedTooth);
        pointMarkers->SetShowPoints(true);
        pointMarkerModeOn = 1;
    } else {
        pointMarkers->SetShowPoints(false);
        pointMarkers->ShowPoints(false);
        pointMarkerModeOn = 0;
    }
    Render();
}

void CDisplayPanel::OnFrameAdjustTool() {
    if (!dentalArch) return;
    ExitOtherModes(kFrameAdjustButton);
    frameAdjustModeOn = !frameAdjustModeOn;
    SelectTooth(selectedTooth);
    if (frameAdjustModeOn) {
        savedTranslationStep = translationStep;
        translationStep = kFrameAdjustStep;
    } else {
        translationStep = savedTranslationStep;
        dentalArch->SaveCoordinateFiles(WorkingFile("CoorInfo\\"), true);
    }
}

void CDisplayPanel::ToggleGumSurface() {
    if (!dentalArch || !gumSurface) return;
    const bool loaded = gumLines && gumLines->IsLoaded();
    const bool shown[2] = {!dentalArch->IsUpperJawHidden(), !dentalArch->IsLowerJawHidden()};
    if (gumSurface->IsEnabled()) {
        if (crowdingModeOn) return;
        gumSurface->SetEnabled(false);
        if (loaded) {
            gumSurface->SetJawVisible(0, false);
            gumSurface->SetJawVisible(1, false);
            for (int jaw = 0; jaw < 2; ++jaw)
                if (shown[jaw]) dentalArch->ShowRoots(true, jaw);
        }
    } else {
        gumSurface->SetEnabled(true);
        if (loaded) {
            for (int jaw = 0; jaw < 2; ++jaw) {
                if (!shown[jaw]) continue;
                // The gum may be stale after moves made while it was off.
                std::vector<int> slots = UnextractedTeeth(jaw);
                gumSurface->MarkTeethChanged(jaw, slots.data(), static_cast<int>(slots.size()));
                dentalArch->CommitMovedTeeth(jaw);
                gumSurface->SetJawVisible(jaw, true);
                dentalArch->ShowRoots(false, jaw);
            }
        }
    }
    Render();
}

// Selecting and deselecting a tooth and the left-button hooks, kept to what
// the arrow keys, the jaw display and the screenshot tool need: the tooth
// selected with its axes glyph and collision labels, and the capture's drag.
// The full picking and selection (inset, handles, read-out, tool picks)
// replaces this file.
#include "app/CDisplayPanel.h"

#include "app/ScreenShot.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "scene/OverlayRenderer.h"
#include "scene/SelectedToothRenderer.h"
#include "scene/SphereMarker.h"

void CDisplayPanel::SelectTooth(ToothActor* tooth) {
    selectedTooth = tooth;
    if (!tooth || !dentalArch) return;
    ShowAxesGlyph(false);
    if (!tooth->IsExtracted()) {
        PlaceAxesGlyph(tooth, true);
        ShowAxesGlyph(true);
    }
    dentalArch->SetLabelTooth(tooth);
    if (sphereMarker) sphereMarker->SetVisible(false);
    Render();
}

void CDisplayPanel::DeselectTooth(ToothActor*) {
    if (!dentalArch) return;
    dentalArch->RestoreColorsOfTeeth();
    ShowAxesGlyph(false);
    selectedTooth = nullptr;
    dentalArch->SetLabelTooth(nullptr);
    dentalArch->RefreshCollisions(false);
    SelectedTooth->SetVisible(false);
}

void CDisplayPanel::RestoreExtractedTooth(ToothActor* tooth) {
    if (!tooth || !dentalArch) return;
    const int number = tooth->GetToothNumber();
    tooth->SetExtracted(false);
    const int change[1][2] = {{number, 2}};
    UpdateToothExtraction(number < 17 ? 0 : 1, change, 1);
    SelectTooth(tooth);
    selectedTooth = nullptr;
    SelectedTooth->ClearMoveTarget();
    dentalArch->SetExtractionState(number, 0);
}

void CDisplayPanel::OnVtkLeftButtonDown() {
    int x = 0, y = 0;
    EventPosition(x, y);
    ScreenShotPress(x, y);
}

void CDisplayPanel::OnVtkLeftButtonUp() {
    if (ScreenShotRelease()) return;
    if (!mousePickingEnabled) return;
    int x = 0, y = 0;
    EventPosition(x, y);
    ImageButton* hit = Overlay()->HitTest(x, y);
    if (hit) OnToolButton(hit);
    Overlay()->OnLeftButtonUp(x, y, dentalArch, bookmarks ? bookmarks->GetList() : nullptr, hit);
}

void CDisplayPanel::OnVtkMouseMove() {
    if (!dentalArch) return;
    int x = 0, y = 0;
    EventPosition(x, y);
    if (ScreenShotDrag(x, y)) return;
    hoverButton = Overlay()->HitTest(x, y);
    Overlay()->OnMouseMove(x, y, hoverButton, this);
    Render();
}

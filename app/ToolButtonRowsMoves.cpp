// Dispatcher rows of selection, moves and the collision displays.
#include "app/ToolButtonTable.h"

#include "scene/ToolButtonIds.h"

#include "app/CDisplayPanel.h"
#include "scene/OverlayRenderer.h"
#include "scene/RotateHandleOverlay.h"
#include "scene/SelectedToothRenderer.h"

namespace {

RotateHandleOverlay* RotateHandles(CDisplayPanel& panel) {
    OverlayRenderer* overlay = panel.GetOverlayRenderer();
    return overlay ? overlay->GetRotateHandles() : nullptr;
}

// The selected tooth turns one rotation step about the handles' axis.
void TurnSelected(CDisplayPanel& panel, bool positive) {
    RotateHandleOverlay* handles = RotateHandles(panel);
    SelectedToothRenderer* inset = panel.GetSelectedToothRenderer();
    if (handles && inset) inset->RotateSelected(handles->GetSelectedAxis(), positive);
}

}  // namespace

void CDisplayPanel::TurnSelectedAsHeld() {
    RotateHandleOverlay* handles = RotateHandles(*this);
    SelectedToothRenderer* inset = GetSelectedToothRenderer();
    if (!handles || !inset) return;
    // The handles' held direction is the sense flag: it stays -1, which is set.
    inset->RotateSelected(handles->GetSelectedAxis(), handles->GetHeldDirection() != 0);
}

std::vector<ToolButtonRow> MoveToolButtonRows() {
    return {
        {toolbutton::kIntraArchCollisions, [](CDisplayPanel& p) { p.ToggleIntraArchCollisions(); }},
        {toolbutton::kInterArchCollisions, [](CDisplayPanel& p) { p.ToggleInterArchCollisions(); }},
        {toolbutton::kTurnBack, [](CDisplayPanel& p) { TurnSelected(p, false); }},
        {toolbutton::kTurnOn, [](CDisplayPanel& p) { TurnSelected(p, true); }},
        {toolbutton::kNextAxis, [](CDisplayPanel& p) {
             // Drawn at once: the button shows the new axis's letter.
             if (RotateHandleOverlay* handles = RotateHandles(p)) {
                 handles->SelectNextAxis();
                 p.Render();
             }
         }},
    };
}

/*
 * Supplies the base factory's tools: two small ones built here, and null for the other slots,
 * which callers must allow for. Both tools leave placing and rectangle arithmetic to the overlay
 * helpers. One sets its ids and joins a renderer in separate calls; the other does both in
 * CreateButtons.
 */
#include "scene/OverlayStandIns.h"

#include "scene/OverlayGeometry.h"
#include "scene/OverlayRenderer.h"

std::unique_ptr<IMultiToothMoveTool> OverlayToolFactory::CreateMultiToothMove() {
    return std::make_unique<MultiToothMoveStandIn>();
}
std::unique_ptr<IReferenceStateTool> OverlayToolFactory::CreateReferenceStateTool() {
    return std::make_unique<ReferenceStateStandIn>();
}
// The bookmark bar, the treatment timeline and the type libraries come from
// treatment planning's factory, the arch-form charts and the jaw bones from the dental model's;
// without them the overlay has none.
std::unique_ptr<IBookmarkBarTool> OverlayToolFactory::CreateBookmarkBar() { return nullptr; }
std::unique_ptr<ITimelineTool> OverlayToolFactory::CreateTimeline() { return nullptr; }
std::unique_ptr<ITypeLibrary> OverlayToolFactory::CreateTypeLibrary(int) { return nullptr; }
std::unique_ptr<IArchFormTool> OverlayToolFactory::CreateArchFormTool() { return nullptr; }
std::unique_ptr<IJawBoneTool> OverlayToolFactory::CreateJawBoneTool() { return nullptr; }

namespace {

void AddAll(ImageButton* buttons, int count, vtkRenderer* renderer) {
    for (int i = 0; i < count; ++i) buttons[i].AddToRenderer(renderer);
}

void SetIds(ImageButton* buttons, int count, int first) {
    for (int i = 0; i < count; ++i) buttons[i].SetId(first + i);
}

}  // namespace

// Six consecutive ids, 500 to 505.
void MultiToothMoveStandIn::CreateButtons() { SetIds(Buttons, kButtons, 500); }

void MultiToothMoveStandIn::AddToRenderer(vtkRenderer* renderer) { AddAll(Buttons, kButtons, renderer); }

void MultiToothMoveStandIn::SetPosition(float x, float y, float z) {
    overlay::PlaceMultiToothButtons(Buttons, kButtons, x, y, z);
}

// Buttons 0 and 5 are opposite corners of the grid (column 0, row 0 and column 1, row 2), so these
// two span the rest.
void MultiToothMoveStandIn::GetBounds(int rect[4]) {
    overlay::SpanUpperLeftToLowerRight(Buttons[0], Buttons[kButtons - 1], rect);
}

// SetRenderer must come first: the stored renderer starts null and is used here.
void ReferenceStateStandIn::CreateButtons() {
    overlay::SetButtonImage(Button, 0, Renderer, "SetReference");
    overlay::SetButtonImage(Button, 1, Renderer, "CancelReference");
    Button.SetId(2400);
    Button.AddToRenderer(Renderer);
}

void ReferenceStateStandIn::SetPosition(float x, float y, float z) {
    // Kept without the button's offset of 50, because GetBounds measures from the anchor itself.
    AnchorX = x;
    AnchorY = y;
    Button.SetPosition(x, y + 50, z);
}

void ReferenceStateStandIn::GetBounds(int rect[4]) { overlay::ReferenceStateBounds(AnchorX, AnchorY, rect); }

#include "scene/OverlayStandIns.h"

#include "scene/OverlayGeometry.h"
#include "scene/OverlayRenderer.h"


#include <algorithm>

IBookmarkBarTool* OverlayToolFactory::CreateBookmarkBar() { return new BookmarkBarStandIn; }
ITypeLibrary* OverlayToolFactory::CreateTypeLibrary(int) { return new TypeLibraryStandIn; }
IMultiToothMoveTool* OverlayToolFactory::CreateMultiToothMove() { return new MultiToothMoveStandIn; }
// The arch-form charts come from the dental model's factory and the treatment
// timeline from treatment planning's; without them the overlay has neither.
ITimelineTool* OverlayToolFactory::CreateTimeline() { return nullptr; }
IArchFormTool* OverlayToolFactory::CreateArchFormTool() { return nullptr; }
// The jaw bones likewise come only from the dental model's factory.
IJawBoneTool* OverlayToolFactory::CreateJawBoneTool() { return nullptr; }
IReferenceStateTool* OverlayToolFactory::CreateReferenceStateTool() { return new ReferenceStateStandIn; }

namespace {

void AddAll(ImageButton* buttons, int count, vtkRenderer* renderer) {
    for (int i = 0; i < count; ++i) buttons[i].AddToRenderer(renderer);
}

void SetIds(ImageButton* buttons, int count, int first) {
    for (int i = 0; i < count; ++i) buttons[i].SetId(first + i);
}

}  // namespace

void BookmarkBarStandIn::SetOverlayRenderer(OverlayRenderer*) {}

void BookmarkBarStandIn::LoadImages() {
    SetIds(Buttons, kButtons, 100);
    for (ImageButton& b : Buttons) b.SetVisibility(0);
}

void BookmarkBarStandIn::AddToRenderer(vtkRenderer* renderer) { AddAll(Buttons, kButtons, renderer); }

void BookmarkBarStandIn::GetBounds(int rect[4]) {
    bool any = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    for (ImageButton& b : Buttons) {
        if (!overlay::HasBounds(b)) continue;
        const double* v = overlay::NormalBounds(b);
        left = any ? std::min(left, v[0]) : v[0];
        right = any ? std::max(right, v[1]) : v[1];
        bottom = any ? std::min(bottom, v[2]) : v[2];
        top = any ? std::max(top, v[3]) : v[3];
        any = true;
    }
    rect[0] = static_cast<int>(left);
    rect[1] = static_cast<int>(top);
    rect[2] = static_cast<int>(right);
    rect[3] = static_cast<int>(bottom);
}

void MultiToothMoveStandIn::CreateButtons() { SetIds(Buttons, kButtons, 500); }

void MultiToothMoveStandIn::AddToRenderer(vtkRenderer* renderer) { AddAll(Buttons, kButtons, renderer); }

void MultiToothMoveStandIn::SetPosition(float x, float y, float z) {
    for (int i = 0; i < kButtons; ++i) Buttons[i].SetPosition(i % 2 ? x + 90 : x - 20, y - 45.0f * (i / 2), z);
}

void MultiToothMoveStandIn::GetBounds(int rect[4]) {
    overlay::SpanUpperLeftToLowerRight(Buttons[0], Buttons[kButtons - 1], rect);
}

void ReferenceStateStandIn::CreateButtons() {
    overlay::SetButtonImage(Button, 0, Renderer, "SetReference");
    overlay::SetButtonImage(Button, 1, Renderer, "CancelReference");
    Button.SetId(2400);
    Button.AddToRenderer(Renderer);
}

void ReferenceStateStandIn::SetPosition(float x, float y, float z) {
    AnchorX = x;
    AnchorY = y;
    Button.SetPosition(x, y + 50, z);
}

void ReferenceStateStandIn::GetBounds(int rect[4]) {
    rect[0] = static_cast<int>(AnchorX);
    rect[1] = static_cast<int>(AnchorY + 200);
    rect[2] = static_cast<int>(AnchorX + 200);
    rect[3] = static_cast<int>(AnchorY - 600);
}

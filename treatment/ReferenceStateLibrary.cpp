/*
 * Ties the set and cancel buttons of the reference to the ghost teeth, and remembers whether a
 * reference is set. That flag decides whether a jaw's ghosts may be shown later.
 */
#include "treatment/ReferenceStateLibrary.h"

#include "scene/OverlayGeometry.h"
#include "scene/OverlayRenderer.h"

ReferenceStateLibrary::ReferenceStateLibrary() : state(std::make_unique<ReferenceState>()) {}

void ReferenceStateLibrary::CreateButtons() {
    overlay::SetButtonImage(button, 0, overlay, "SetReference");
    overlay::SetButtonImage(button, 1, overlay, "CancelReference");
    button.SetId(kButtonId);
    if (overlay) button.AddToRenderer(overlay);
}

void ReferenceStateLibrary::SetPosition(float x, float y, float z) {
    anchor[0] = x;
    anchor[1] = y;
    anchor[2] = z;
    button.SetPosition(x, y + 50, z);
}

void ReferenceStateLibrary::GetBounds(int rect[4]) { overlay::ReferenceStateBounds(anchor[0], anchor[1], rect); }

void ReferenceStateLibrary::SetReference() {
    referenceSet = true;
    state->Capture(0);
    state->Capture(1);
}

// Only hides the ghosts: their surfaces are kept, so setting the reference again can reuse those
// whose tooth meshes are unchanged.
void ReferenceStateLibrary::CancelReference() {
    referenceSet = false;
    state->SetVisible(0, false);
    state->SetVisible(1, false);
}

// Ignored without a reference, because cancelled ghosts still hold their meshes and would reappear
// when the jaw is shown.
void ReferenceStateLibrary::SetJawVisible(int jaw, bool visible) {
    if (referenceSet) state->SetVisible(jaw, visible);
}

void ReferenceStateLibrary::Reset() {
    CancelReference();
    // The ghosts outlive the case: emptied, a slot the next case leaves empty
    // cannot show this case's tooth at its first reference.
    state->Clear();
    button.SetVisibility(0);
}

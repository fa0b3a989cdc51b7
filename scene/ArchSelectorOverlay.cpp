/*
 * Keeps two arch buttons, one tooth's annotation and the occlusal plane's two halves in step with
 * what is shown and selected. Renderer, tooth and plane are borrowed pointers. The renderer must
 * be set before CreateButtons; a null tooth or plane is skipped.
 */
#include "scene/ArchSelectorOverlay.h"

#include "scene/OverlayGeometry.h"
#include "scene/OverlayToolInterfaces.h"
#include "scene/ToothRenderer.h"

ArchSelectorOverlay::ArchSelectorOverlay() = default;

void ArchSelectorOverlay::SetVisible(bool visible) {
    for (ImageButton& b : Buttons) b.SetVisibility(visible ? 1 : 0);
    if (Tooth) Tooth->SetAnnotationVisible(visible);
    Shown = visible ? 1 : 0;
}

void ArchSelectorOverlay::CreateButtons() {
    const char* names[2] = {"afcUpArch", "afcDownArch"};
    for (int i = 0; i < 2; ++i) {
        overlay::SetButtonImage(Buttons[i], 0, Renderer, names[i]);
        Buttons[i].SetId(4000 + i);
        Buttons[i].AddToRenderer(Renderer);
    }
}

void ArchSelectorOverlay::SetPosition(float x, float y, float z) {
    AnchorX = x, AnchorY = y, AnchorZ = z;
    Buttons[0].SetPosition(x, y + 30, z);
    Buttons[1].SetPosition(x, y - 30, z);
}

// A null model, or a chosen jaw without teeth, hides both planes, yet SelectedArch still changes.
void ArchSelectorOverlay::SelectArch(int arch, ISelectorArch* model) {
    if (arch != 0 && arch != 1) return;
    if (Plane) {
        Plane->SetVisible(arch == 0 && model && model->JawHasTeeth(0), 0);
        Plane->SetVisible(arch == 1 && model && model->JawHasTeeth(1), 1);
    }
    SelectedArch = arch;
}

// Ordered x, larger y, larger x, smaller y: anchor (50, 200) gives 50, 300, 150, 100.
void ArchSelectorOverlay::GetRect(int rect[4]) {
    rect[0] = static_cast<int>(AnchorX);
    rect[1] = static_cast<int>(AnchorY + 100);
    rect[2] = static_cast<int>(AnchorX + 100);
    rect[3] = static_cast<int>(AnchorY - 100);
}

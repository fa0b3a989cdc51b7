// The reference-state button (id 2400) of the overlay renderer and the ghost
// set it owns: setting the reference captures both jaws as ghosts,
// cancelling hides them, and while a reference is set the ghosts follow the
// jaw display. The button itself stays hidden; toolbar button 27 does the same.
#pragma once

#include "app/IPanelOverlayTools.h"
#include "scene/ImageButton.h"
#include "scene/OverlayToolInterfaces.h"
#include "treatment/ReferenceState.h"

#include <memory>

class ReferenceStateLibrary : public IReferenceStateTool, public IPanelReferenceState {
public:
    static constexpr int kButtonId = 2400;

    ReferenceStateLibrary();
    ~ReferenceStateLibrary() override = default;
    ReferenceStateLibrary(const ReferenceStateLibrary&) = delete;
    ReferenceStateLibrary& operator=(const ReferenceStateLibrary&) = delete;

    // ---- what the overlay renderer calls
    void SetRenderer(OverlayRenderer* renderer) override { overlay = renderer; }
    // Pictures "SetReference" and "CancelReference", id 2400, in the overlay.
    void CreateButtons() override;
    void SetButtonVisible(bool visible) override { button.SetVisibility(visible ? 1 : 0); }
    // The button at (x, y + 50, z).
    void SetPosition(float x, float y, float z) override;
    // (x, y + 200, x + 200, y - 600) from the layout point.
    void GetBounds(int rect[4]) override;
    int GetButtonCount() override { return 1; }
    ImageButton* GetButtons() override { return &button; }

    // ---- what the working panel calls
    // At a case open: the ghost surfaces are worked out in the background.
    void SetCaseWindow(ICaseWindow* panel) override {
        state->SetCaseWindow(panel);
        state->PrepareInBackground();
    }
    void SetSceneRenderer(vtkRenderer* renderer) override { state->SetRenderer(renderer); }
    // Hides the button and lets go of every ghost.
    void Reset() override;
    // Only while a reference is set.
    void SetJawVisible(int jaw, bool visible) override;
    bool IsReferenceSet() override { return referenceSet; }
    void SetReference() override;
    void CancelReference() override;

    // The button shows its second picture while pressed.
    void ShowPressed(bool pressed) { button.ShowPressed(pressed ? 1 : 0); }
    ReferenceState* GetReferenceState() const { return state.get(); }

private:
    OverlayRenderer* overlay = nullptr;   // not owned
    ImageButton button;
    float anchor[3] = {0, 0, 0};
    std::unique_ptr<ReferenceState> state;
    bool referenceSet = false;
};

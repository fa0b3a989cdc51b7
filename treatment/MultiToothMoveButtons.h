// The multi-tooth move buttons (ids 500-505) of the overlay renderer: while
// the working panel is in multi-tooth selection, the teeth picked there are
// flagged here, and each button moves every flagged tooth one translation
// step as the panel's move command moves its selected tooth. The overlay
// creates, lays out and hit-tests the buttons; the panel flags the teeth,
// shows the buttons and clears the flags.
#pragma once

#include "app/IPanelOverlayTools.h"
#include "scene/ImageButton.h"
#include "scene/OverlayToolInterfaces.h"

class ICaseWindow;
class ToothActor;

class MultiToothMoveButtons : public IMultiToothMoveTool, public IPanelMultiToothMove {
public:
    static constexpr int kSlots = 40;
    static constexpr int kButtons = 6;
    static constexpr int kFirstId = 500;

    MultiToothMoveButtons() = default;
    ~MultiToothMoveButtons() override = default;
    MultiToothMoveButtons(const MultiToothMoveButtons&) = delete;
    MultiToothMoveButtons& operator=(const MultiToothMoveButtons&) = delete;

    // ---- what the overlay renderer calls
    // The overlay hands its owner before the panel is whole; the panel hands
    // itself through SetWorkingPanel.
    void SetDisplayPanel(CVtkDisplayPanel*) override {}
    void SetRenderer(OverlayRenderer* renderer) override { overlay = renderer; }
    // Pictures "multi0".."multi5", ids 500-505, hidden.
    void CreateButtons() override;
    void AddToRenderer(vtkRenderer* renderer) override;
    // Button i in column i % 2 (x - 20, x + 90) and row i / 2 (y, y - 45, y - 90).
    void SetPosition(float x, float y, float z) override;
    // From button 500's upper left corner to button 505's lower right corner.
    void GetBounds(int rect[4]) override;
    int GetButtonCount() override { return kButtons; }
    ImageButton* GetButtons() override { return buttons; }
    bool IsVisible() override { return visible; }
    // Ids 500-505 move every flagged tooth; anything else does nothing.
    void OnButton(ImageButton* button) override;

    // The first of count buttons under (x, y) when the point lies strictly
    // inside rect (left, top, right, bottom, as GetBounds fills it).
    ImageButton* HitTest(int x, int y, const int rect[4], int count);

    // ---- what the working panel calls
    void SetCaseWindow(ICaseWindow* panel) override { this->panel = panel; }
    void Clear() override;
    void SetVisible(bool visible) override;
    void ClearTooth() override { currentTooth = nullptr; }
    bool IsFlagged(int slot) override { return ValidSlot(slot) && flags[slot] != 0; }
    void SetFlagged(int slot, bool flagged) override {
        if (ValidSlot(slot)) flags[slot] = flagged ? slot : 0;
    }
    void SetCurrentTooth(ToothActor* tooth) override { currentTooth = tooth; }
    ToothActor* GetCurrentTooth() override { return currentTooth; }
    // Every flagged tooth translates by step along axis (0-2) of its jaw's
    // frame and is refreshed as selected.
    void MoveFlaggedTeeth(int axis, double step) override;

    // 1 for teeth 1-8, 2 for 9-16, 4 for 17-24, 3 for 25-32; 0 otherwise.
    static int GetQuadrant(int tooth);

private:
    static bool ValidSlot(int slot) { return slot >= 0 && slot < kSlots; }
    // One translation step of the panel's selected tooth: the axis, and the sign.
    void Step(int axis, bool positive);

    ICaseWindow* panel = nullptr;             // not owned
    ImageButton buttons[kButtons + 1];        // the last one is never used
    OverlayRenderer* overlay = nullptr;       // not owned
    int flags[kSlots] = {};                   // the tooth number when flagged, else 0
    ToothActor* currentTooth = nullptr;       // the case's, not owned
    bool visible = false;
};

// The row of command buttons across the top of the working panel's view.
// Each button has a normal and a second picture and a tooltip picture under
// it; toggle buttons latch on a release and stay highlighted while latched.
#pragma once

#include "scene/ImageButton.h"

class ToothRenderer;
class vtkRenderer;

class ToolbarButton : public ImageButton {
public:
    ~ToolbarButton() override = default;

    int SetPressed(bool pressed) { return Pressed = pressed ? 1 : 0; }
    int IsPressed() const { return Pressed; }
    void SetUp(bool up) { Up = up ? 1 : 0; }
    int IsUp() const { return Up; }
    void SetPushButton(bool push) { PushButton = push ? 1 : 0; }
    int IsPushButton() const { return PushButton; }

    // True: only the second picture; false: only the normal one (visible or not).
    void ShowImage(bool second) { ShowPressed(second ? 1 : 0); }
    // The following act only on a visible button.
    void ShowHover();
    void ShowState();
    void ShowReleased();

private:
    int Pressed = 0;
    int Up = 1;
    int PushButton = 0;
};

class ToolbarOverlay {
public:
    static constexpr int kButtons = 29;
    static constexpr int kColumns = 27;

    ToolbarOverlay();
    virtual ~ToolbarOverlay() = default;
    ToolbarOverlay(const ToolbarOverlay&) = delete;
    ToolbarOverlay& operator=(const ToolbarOverlay&) = delete;

    void SetRenderer(ToothRenderer* renderer) { Renderer = renderer; }
    void LoadImages();
    void AddToRenderer(vtkRenderer* renderer);
    void SetPosition(float x, float y, float z);
    void GetRect(int rect[4]);
    int GetButtonCount() const { return kButtons; }
    ToolbarButton* GetButtons() { return Buttons; }
    ImageButton* GetTooltip(int i) { return &Tooltips[i]; }
    ToolbarButton* HitTest(int x, int y, const int rect[4], int count);

    void OnButtonUp(ImageButton* button);
    void OnHover(ImageButton* button);
    void SetButtonPressed(bool pressed, int index);
    void SetVisible(bool visible);
    void ResetButtons(bool visible);
    void SetButtonVisible(bool visible, int index);
    void SetButtonState(int index, bool second);

    ToolbarButton* GetHoveredButton() const { return Hovered; }
    ToolbarButton* GetLastReleasedButton() const { return LastReleased; }

    // -1 for the two buttons without a column.
    static int ColumnOf(int button);
    static int ButtonAt(int column);

private:
    void Highlight(ToolbarButton& b);
    void Unhighlight(ToolbarButton& b);
    bool IsToggle(int i) const { return Kinds[i] == 1; }

    int Kinds[kButtons];
    float Gap = 2.0f;
    int ButtonWidth = 40;
    int ButtonHeight = 40;
    float AnchorX = 0, AnchorY = 0, AnchorZ = 0;
    ToothRenderer* Renderer = nullptr;
    ToolbarButton Buttons[kButtons];
    ImageButton Tooltips[kButtons];
    ToolbarButton* Hovered = nullptr;
    ToolbarButton* LastReleased = nullptr;
};

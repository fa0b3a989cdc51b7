// The scene's plain in-scene tools for the overlay's slots that no library
// fills with its own: each has the ids, counts, image names, offsets and
// rectangle rules the overlay relies on, and nothing else.
// OverlayToolFactory's base makes them.
#pragma once

#include "scene/ImageButton.h"
#include "scene/OverlayToolInterfaces.h"

class ToothRenderer;

class MultiToothMoveStandIn : public IMultiToothMoveTool {
public:
    static constexpr int kButtons = 6;
    void SetDisplayPanel(CVtkDisplayPanel*) override {}
    void SetRenderer(OverlayRenderer*) override {}
    void CreateButtons() override;
    void AddToRenderer(vtkRenderer* renderer) override;
    // Button i in column i % 2 (x - 20, x + 90) and row i / 2 (y, y - 45, y - 90).
    void SetPosition(float x, float y, float z) override;
    void GetBounds(int rect[4]) override;
    int GetButtonCount() override { return kButtons; }
    ImageButton* GetButtons() override { return Buttons; }
    bool IsVisible() override { return Visible; }
    void OnButton(ImageButton*) override {}

private:
    ImageButton Buttons[kButtons];
    bool Visible = false;
};

class ReferenceStateStandIn : public IReferenceStateTool {
public:
    void SetRenderer(OverlayRenderer* renderer) override { Renderer = renderer; }
    // "SetReference" and "CancelReference", id 2400.
    void CreateButtons() override;
    void SetButtonVisible(bool visible) override { Button.SetVisibility(visible ? 1 : 0); }
    // The button at (x, y + 50, z).
    void SetPosition(float x, float y, float z) override;
    void GetBounds(int rect[4]) override;
    int GetButtonCount() override { return 1; }
    ImageButton* GetButtons() override { return &Button; }

private:
    ImageButton Button;
    OverlayRenderer* Renderer = nullptr;
    float AnchorX = 0, AnchorY = 0;
};

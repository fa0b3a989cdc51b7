// A timeline tool for tests of the overlay and of the panel: the treatment
// timeline's 13 buttons with ids 200-212, hidden, and its rectangle with
// empty rows; it never takes a press.
#pragma once

#include "scene/ImageButton.h"
#include "scene/OverlayToolInterfaces.h"

class TimelineDouble : public ITimelineTool {
public:
    static constexpr int kButtons = 13;
    void SetOverlayRenderer(OverlayRenderer*) override {}
    void LoadImages(const char*) override {
        for (int i = 0; i < kButtons; ++i) {
            Buttons[i].SetId(200 + i);
            Buttons[i].SetVisibility(0);
        }
    }
    void AddToRenderer(vtkRenderer* renderer) override {
        for (ImageButton& b : Buttons) b.AddToRenderer(renderer);
    }
    void SetDisplayPanel(CVtkDisplayPanel*) override {}
    void SetPosition(float x, float y, float) override {
        AnchorX = x;
        AnchorY = y;
    }
    void GetBounds(int rect[4]) override {
        rect[0] = static_cast<int>(AnchorX - 100);
        rect[1] = static_cast<int>(AnchorY + 100);
        rect[2] = static_cast<int>(AnchorX + 500);
        rect[3] = static_cast<int>(AnchorY - 110);
    }
    int GetButtonCount() override { return kButtons; }
    ImageButton* GetButtons() override { return Buttons; }
    bool IsVisible() override { return false; }
    bool OnButtonDown(int, int, ImageButton*, CVtkDisplayPanel*) override { return false; }
    void OnButtonUp(int, int) override {}
    void OnMouseMove(int, int, ImageButton*) override {}

private:
    ImageButton Buttons[kButtons];
    float AnchorX = 0, AnchorY = 0;
};

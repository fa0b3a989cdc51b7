// A bookmark bar for tests of the overlay and of the panel: the bar's 31
// buttons with ids 100-130, hidden, and the rectangle their normal pictures
// span (all 0 while none has one).
#pragma once

#include "scene/ImageButton.h"
#include "scene/OverlayGeometry.h"
#include "scene/OverlayToolInterfaces.h"

#include <algorithm>

// Stands in for the real bar by holding plain ImageButton objects and doing nothing for position,
// hover or overlay renderer. LoadImages gives the buttons their ids and hides them, AddToRenderer
// hands each one to the renderer, and GetBounds measures whatever pictures the buttons have at
// that moment. Call LoadImages before looking a button up by id, because nothing else here assigns
// ids.
class BookmarkBarDouble : public IBookmarkBarTool {
public:
    static constexpr int kButtons = 31;
    void SetOverlayRenderer(OverlayRenderer*) override {}
    void LoadImages() override {
        for (int i = 0; i < kButtons; ++i) {
            Buttons[i].SetId(100 + i);
            Buttons[i].SetVisibility(0);
        }
    }
    void AddToRenderer(vtkRenderer* renderer) override {
        for (ImageButton& b : Buttons) b.AddToRenderer(renderer);
    }
    void SetPosition(float, float, float) override {}
    // Visibility plays no part, so hidden buttons count too. NormalBounds is read as x min, x max,
    // y min, y max, while rect is left, top, right, bottom with y growing upwards. A single button
    // at 10.7, 20.2, 5.5, 15.9 gives 10, 15, 20, 5, as the casts drop the fractions.
    void GetBounds(int rect[4]) override {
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
    int GetButtonCount() override { return kButtons; }
    ImageButton* GetButtons() override { return Buttons; }
    void UpdateHover(ImageButton*) override {}

private:
    ImageButton Buttons[kButtons];
};

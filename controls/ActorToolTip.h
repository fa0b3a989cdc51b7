// CActorToolTip: a small label naming a 3-D panel's tool button next to the
// pointer, blue text on black, and the conversion that places it beside a
// point of the scene.
#pragma once

#include "platform/window.h"

#include <array>
#include <string>

class vtkRenderer;

class CActorToolTip : public Window {
public:
    static constexpr int kTipCount = 22;
    // The text of a button index (with its blanks), empty outside 0-21.
    static std::string TipText(int index);

    // Any index outside 0-21 keeps the current text.
    void SetTipText(int index);
    std::string GetTipText() const;
    void ShowTip() { ShowWindow(SW_SHOW); }
    void HideTip() { ShowWindow(SW_HIDE); }

    // The renderer's display point of the world point, with y counted from
    // the top of the render window.
    static std::array<double, 2> WorldToWindow(const double world[3], vtkRenderer* renderer);

protected:
    QWidget* CreateWidget(QWidget* parent, bool topLevel) override;
};

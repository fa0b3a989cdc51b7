// The view of the program's frame: it fills the frame's client area and
// carries the working panel, kept over its whole client area.
#pragma once

#include "app/CDisplayPanel.h"
#include "platform/window.h"

class CMalvoraView : public Window {
public:
    // The panel's control id and its rectangle before the first size.
    static constexpr UINT kPanelId = 1;

    CMalvoraView() = default;
    ~CMalvoraView() override;

    CDisplayPanel displayPanel;

protected:
    int OnCreate() override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnSetCursor(HWND hwnd, UINT hitTest, UINT message) override;
};

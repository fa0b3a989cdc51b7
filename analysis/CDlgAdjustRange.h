// The step-range window: a window of its own with no controls; its close box
// (or Escape) closes it. No command opens it.
#pragma once

#include "app/IPanelToolWindows.h"
#include "platform/ui.h"

class CDlgAdjustRange : public Dialog, public IToolWindow {
public:
    enum { IDD = 261 };
    // The empty window's size, so that it shows as a window and not a title.
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 120;

    CDlgAdjustRange();
    ~CDlgAdjustRange() override = default;

    // ---- IToolWindow
    bool CreateHidden(Window* parent) override { return CreateModeless(parent) != FALSE; }
    void Show(bool show) override { ShowWindow(show ? SW_SHOW : SW_HIDE); }
    Window* GetWindow() override { return this; }

    BOOL OnInitDialog() override;
};

// The bite check's slider bar: positions 0-200 along the lower arch, the
// position shown beside the slider; each move places the check there.
#pragma once

#include "app/IPanelToolWindows.h"
#include "platform/ui.h"

class ICaseWindow;
class QLabel;
class QSlider;

class CDlgBiteCheckBar : public Dialog, public IToolWindow, public IBiteCheckBar {
public:
    enum { IDD = 332 };
    enum ControlId { kSlider = 1004, kValueText = 1246 };

    CDlgBiteCheckBar();
    ~CDlgBiteCheckBar() override = default;

    // ---- IToolWindow
    bool CreateHidden(Window* parent) override { return CreateModeless(parent) != FALSE; }
    void SetCaseWindow(ICaseWindow* p) override { panel = p; }
    void Show(bool show) override { ShowWindow(show ? SW_SHOW : SW_HIDE); }
    Window* GetWindow() override { return this; }
    IBiteCheckBar* GetBiteCheckBar() override { return this; }

    // ---- IBiteCheckBar
    // Range 0-200, at 0, the value text empty.
    void ResetSlider() override;
    int GetPosition() const override { return position; }

    // The slider moved to p: shown, kept and handed to the case's bite check.
    void OnSliderMoved(int p);
    int GetSliderPos() const;
    std::string GetValueText() const;
    QSlider* GetSlider() const { return slider; }

    BOOL OnInitDialog() override;

private:
    ICaseWindow* panel = nullptr;  // the owner
    int position = 0;
    QSlider* slider = nullptr;
    QLabel* valueText = nullptr;
};

// Twelve buttons that move the selected tooth's active frame, not the tooth:
// one step of the panel's move commands with the frame's target code each.
// The dialog acts on whichever tooth is selected when a button is pressed;
// without one it says so and moves nothing.
#pragma once

#include "app/IPanelToolWindows.h"
#include "platform/ui.h"

class ICaseWindow;
class IToothMoveCommands;
class IToothSelection;

class CDlgAdjustCoor : public Dialog, public IToolWindow {
public:
    enum { IDD = 207 };
    enum ControlId {
        kTranslatePlusY = 1001,
        kTranslateMinusX = 1002,
        kTranslateMinusY = 1003,
        kTranslatePlusZ = 1004,
        kRotatePlusZ = 1005,
        kRotatePlusX = 1006,
        kRotateMinusX = 1007,
        kRotatePlusY = 1008,
        kRotateMinusY = 1009,
        kTranslateMinusZ = 1010,
        kRotateMinusZ = 1011,
        kTranslatePlusX = 1043,
    };
    // The panel's move target of the selected tooth's active frame.
    static constexpr int kFrameTarget = 3;
    static constexpr const char* kNoToothText = "Please select a tooth first!";

    CDlgAdjustCoor();
    ~CDlgAdjustCoor() override = default;

    // ---- IToolWindow
    bool CreateHidden(Window* parent) override { return CreateModeless(parent) != FALSE; }
    // The panel: its selected tooth is the target, its commands move the frame.
    void SetCaseWindow(ICaseWindow* p) override;
    void Show(bool show) override { ShowWindow(show ? SW_SHOW : SW_HIDE); }
    Window* GetWindow() override { return this; }

    // Who carries out the moves and whose selected tooth they move (the
    // panel's unless a test says otherwise).
    void SetTarget(IToothMoveCommands* commands, const IToothSelection* selected) {
        moves = commands;
        selection = selected;
    }
    // One button's move; false when nothing was moved.
    bool OnMoveButton(int id);

    BOOL OnInitDialog() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    IToothMoveCommands* moves = nullptr;         // the panel's by default
    const IToothSelection* selection = nullptr;  // the panel by default
};

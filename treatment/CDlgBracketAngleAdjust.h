// The bracket angle window: corrects the bracket of the selected tooth,
// turned left or right (X) and up or down (Y) by one degree a press, or
// moved 0.1 closer to or away from the tooth surface; each press places the
// group's brackets again, and Save keeps the corrections in the case's
// AdjustBracketPosition.abp.
#pragma once

#include "app/IPanelToolWindows.h"
#include "platform/ui.h"

#include <string>

class QLabel;

class CDlgBracketAngleAdjust : public Dialog, public IToolWindow {
public:
    enum { IDD = 339 };
    enum ControlId {
        kXPlus = 1342,
        kXMinus = 1343,
        kYPlus = 1344,
        kYMinus = 1003,
        kCloser = 1192,
        kFarther = 1194,
        kSave = 1014,
        kXValue = 1345,
        kYValue = 1346,
        kOffsetValue = 1347
    };
    static constexpr const char* kTitle = "托槽角度";
    static constexpr const char* kSaveFailedText = "The bracket corrections could not be saved: ";

    CDlgBracketAngleAdjust();
    ~CDlgBracketAngleAdjust() override;

    bool CreateHidden(Window* parent) override;
    void SetCaseWindow(ICaseWindow* panel) override { DisplayPanel = panel; }
    void Show(bool show) override;
    Window* GetWindow() override { return this; }
    BOOL OnInitDialog() override;

    // One press of a correcting button (its control id).
    void Adjust(int id);
    // Writes the corrections; false (after saying so) when they were not written.
    bool Save();
    // The value text of a row (kXValue, kYValue, kOffsetValue).
    std::string GetValueText(int id) const;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    QLabel* Values[3] = {nullptr, nullptr, nullptr};  // the dialog's children
    ICaseWindow* DisplayPanel = nullptr;
};

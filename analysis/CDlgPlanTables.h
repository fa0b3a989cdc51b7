// The spacing form (contact depth between neighbours at every step of the
// plans) and the movement information (each tooth's step translation,
// rotation and marker distances), one table per jaw on two tabs. Filling
// them walks the teeth through the steps of each jaw's plan and puts them
// back where they stood.
#pragma once

#include "app/IPanelToolWindows.h"
#include "controls/ReportCtrl.h"
#include "platform/ui.h"

#include <memory>
#include <string>
#include <vector>

class ICaseWindow;
class IJawPlan;
class QPainter;
class QTabBar;

// What both tables share: the dialog with its two lists on tabs.
class CDlgPlanTable : public Dialog, public IToolWindow, public IPlanTable {
public:
    CDlgPlanTable(const char* caption, const char* note, const char* upperTab, const char* lowerTab,
                  int upperListId, int lowerListId);
    ~CDlgPlanTable() override;

    // ---- IToolWindow
    bool CreateHidden(Window* parent) override { return CreateModeless(parent) != FALSE; }
    void SetCaseWindow(ICaseWindow* p) override { panel = p; }
    void Show(bool show) override { ShowWindow(show ? SW_SHOW : SW_HIDE); }
    Window* GetWindow() override { return this; }
    IPlanTable* GetPlanTable() override { return this; }

    void ShowUpper() { ShowJaw(0); }
    void ShowLower() { ShowJaw(1); }
    int GetShownJaw() const { return shownJaw; }
    CReportCtrl& GetTable(int jaw) { return jaw == 0 ? upperTable : lowerTable; }
    // The plan of a jaw the tables were last given (null without one).
    IJawPlan* GetPlan(int jaw) const { return plans[jaw == 0 ? 0 : 1]; }
    int GetStepCount(int jaw) const { return stepCount[jaw == 0 ? 0 : 1]; }

    BOOL OnInitDialog() override;

protected:
    virtual void ShowJaw(int jaw);
    // Keeps both plans of the timeline (none when it holds none).
    void TakePlans(IPanelTimeline* timeline);
    // Clears a jaw's table and gives it the first column and one per step.
    void RebuildJawColumns(int jaw, const char* firstHeading, int firstWidth, bool spacing);
    // Puts the teeth at a step of the jaw's plan.
    void ApplyStep(int jaw, int step);

    ICaseWindow* panel = nullptr;             // the owner
    IJawPlan* plans[2] = {nullptr, nullptr};  // the timeline's
    int stepCount[2] = {-1, -1};
    int shownJaw = 0;
    CReportCtrl upperTable;
    CReportCtrl lowerTable;

private:
    std::string caption, note, tabTexts[2];
    int listIds[2];
    QTabBar* tabs = nullptr;
};

class CDlgShowCollideInfo : public CDlgPlanTable {
public:
    enum { IDD = 275 };
    enum ControlId { kTab = 1152, kUpperList = 1210, kLowerList = 1216, kNote = 1294 };
    CDlgShowCollideInfo();
    // Keeps the plans, rebuilds the columns and fills both tables.
    void SetTreatmentArches(IPanelTimeline* timeline) override;
    void RebuildColumns();
    void FillTables();

    // The quadrant labels of the shown jaw's present teeth written with the
    // painter straight onto the dialog, 17 pixels apart from (40, 62) down,
    // over a transparent background. Nothing calls it.
    void DrawToothLabels(QPainter& painter);
    // What DrawToothLabels wrote when it last ran.
    const std::vector<std::string>& GetDrawnToothLabels() const { return drawnLabels; }

    // Where the labels would stand: what a jaw change asks to be drawn again.
    static constexpr int kLabelLeft = 40, kLabelTop = 62, kLabelRight = 70, kLabelBottom = 334, kLabelStep = 17;

protected:
    void ShowJaw(int jaw) override;

private:
    std::vector<std::string> drawnLabels;
};

class CDlgShowMoveInfo : public CDlgPlanTable {
public:
    enum { IDD = 278 };
    enum ControlId { kTab = 1152, kUpperList = 1221, kLowerList = 1222 };
    CDlgShowMoveInfo();
    // Keeps the plans and rebuilds the columns; FillTable fills them.
    void SetTreatmentArches(IPanelTimeline* timeline) override;
    void FillTable() override;
    void RebuildColumns();
};

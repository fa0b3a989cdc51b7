// The standard arch form window: shows or hides the arch-form chart of the
// one jaw shown and adjusts it (move, turn, zoom, reshape by three point
// pairs), and shows or hides the reference plane of the shown jaws. Its
// commands act only while at most one jaw is shown.
#pragma once

#include "app/IPanelToolWindows.h"
#include "platform/ui.h"

#include <memory>
#include <string>

class ArchFormChartLibrary;
class ICaseWindow;
class OcclusalPlane;
class QTabBar;

// The chart operations the window uses, so that its buttons can be followed.
class IStandardArchCharts {
public:
    virtual ~IStandardArchCharts() = default;
    virtual void ShowChart(bool show, int jaw) = 0;
    virtual void ZoomIn() = 0;
    virtual void ZoomOut() = 0;
    virtual void MoveUpDown(int steps) = 0;
    virtual void MoveLeftRight(int steps) = 0;
    virtual void RotateCounterClockwise() = 0;
    virtual void RotateClockwise() = 0;
    virtual void MovePointPair(int index, float amount) = 0;
    // The shown jaw's chart as the program's files give it, the case's own
    // adjustments forgotten.
    virtual void ReloadChart(const std::string& programFolder) = 0;
};

class CDlgStandardDentalArch : public Dialog, public IStandardArchWindow {
public:
    enum { IDD = 276 };
    enum ControlId {
        kPointPairTopMinus = 1002,
        kPointPairTopPlus = 1003,
        kPointPairMiddleMinus = 1006,
        kPointPairMiddlePlus = 1007,
        kPointPairBottomMinus = 1010,
        kPointPairBottomPlus = 1011,
        kShowStdArch = 1014,
        kUp = 1015,
        kHideStdArch = 1016,
        kZoomOut = 1017,
        kZoomIn = 1018,
        kShowPlane = 1019,
        kHidePlane = 1020,
        kRight = 1031,
        kTab = 1152,
        kLeft = 1172,
        kDown = 1213,
        kCounterClockwise = 1214,
        kClockwise = 1215,
        kPicture = 1217,
        kRotationLabel = 1237,
        kPanLabel = 1238,
        kHeading = 1246,
    };

    CDlgStandardDentalArch();
    ~CDlgStandardDentalArch() override;

    // ---- IToolWindow
    bool CreateHidden(Window* parent) override { return CreateModeless(parent) != FALSE; }
    void SetCaseWindow(ICaseWindow* p) override { panel = p; }
    void Show(bool show) override { ShowWindow(show ? SW_SHOW : SW_HIDE); }
    Window* GetWindow() override { return this; }

    // ---- IStandardArchWindow
    void SetChartLibrary(ArchFormChartLibrary* library) override;
    void OnShowStdArch() override;
    void OnHideStdArch() override;
    void OnShowOcclusalPlane() override;
    void OnHideOcclusalPlane() override;
    void EnableControls(bool enable) override;

    // Where the chart operations go (the library's unless a test says otherwise).
    void SetCharts(IStandardArchCharts* charts) { chartOps = charts; }
    // A button by its id, as a click runs it.
    void OnButton(int id);
    // The current chart back to the program's; no control calls it.
    void ReloadChart();
    void ShowPositionPage();
    void ShowSizePage();
    void ShowShapePage();
    bool IsControlEnabled(int id) const;
    bool IsControlShown(int id) const;

    BOOL OnInitDialog() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnClose() override;

private:
    // At least one jaw hidden: the window's commands act.
    bool OneJawShown() const;
    // The plane of the shown jaws: the occlusal plane for attachments, the
    // Andrews plane for brackets (none without crown axes).
    OcclusalPlane* ReferencePlane() const;
    void Render();
    void EnableIds(std::initializer_list<int> ids, bool enable);
    void ShowIds(std::initializer_list<int> ids, bool show);

    ICaseWindow* panel = nullptr;  // the owner
    std::unique_ptr<IStandardArchCharts> libraryCharts;
    IStandardArchCharts* chartOps = nullptr;
    QTabBar* tabs = nullptr;
};

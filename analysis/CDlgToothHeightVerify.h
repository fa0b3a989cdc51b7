// The tooth-height check of a production model: a scanned bar code opens the
// case at its step and lists the jaw's teeth with their model heights; the
// digitizer arm records a base point and each tooth; the end code evaluates
// the heights, shows the verification word and writes the height report.
// A modeless window of the working panel, kept for the panel's life.
#pragma once

#include "analysis/HeightVerification.h"
#include "app/IPanelToolWindows.h"
#include "platform/ui.h"

#include <memory>
#include <string>

class CArmCtrl;
class ICaseWindow;
class CDlgHeightCmpCurve;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QTableWidget;
class QWidget;

class CDlgToothHeightVerify : public Dialog, public IToolWindow, private IHeightCase {
public:
    enum { IDD = 272 };
    enum ControlId {
        kBarCodeEdit = 1028,
        kBaseHeightEdit = 1175,
        kList = 1176,
        kExportReport = 1178,
        kCompare = 1179,
        kReadHeightFile = 1182,
        kHint = 1183,
        kWord = 1185,
    };
    static constexpr const char* kCaption = "测量高度";
    static constexpr const char* kArmFailedHint = "请检查设备连接是否正常";

    CDlgToothHeightVerify();
    ~CDlgToothHeightVerify() override;

    // ---- as the panel drives it
    bool CreateHidden(Window* parent) override;
    // Keeps the panel and starts afresh (a running arm is ended first).
    void SetCaseWindow(ICaseWindow* panel) override;
    void Show(bool show) override;
    Window* GetWindow() override { return this; }

    BOOL OnInitDialog() override;
    // A character as a scanner or the keyboard types it.
    void TypeBarCodeChar(char ch);
    // Return: the bar-code step, then the focus where the operator goes on.
    void OnBarCodeEntered();
    void StartArm();
    void OnArmButton2(float z);
    void OnArmButton1();
    void OnReadHeightFile();
    void OnCompare();
    // The export button: does nothing (the difference report is written by
    // nothing in the program).
    void OnExportReport();
    // The comparison window tells it closed.
    void OnChartClosed();

    const HeightVerification& GetVerification() const { return verification; }
    const PathInfo& GetPathInfo() const { return verification.GetPathInfo(); }
    // The word list: res/word.txt of the program folder.
    std::string WordListPath() const;

    QLineEdit* GetBarCodeEdit() const { return barCodeEdit; }
    QLineEdit* GetBaseHeightEdit() const { return baseHeightEdit; }
    QTableWidget* GetList() const { return list; }
    QLabel* GetHintText() const { return hintText; }
    QLabel* GetWordText() const { return wordText; }
    QPushButton* GetCompareButton() const { return compareButton; }
    CArmCtrl* GetArm() const { return arm.get(); }
    CDlgHeightCmpCurve* GetChart() const { return chart.get(); }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnClose() override;

private:
    class KeyFilter;

    // ---- the panel, as the measuring reaches it
    bool HasCase() override;
    bool CloseCase() override;
    std::string WhyNotOpenable(PathInfo& info) override;
    void OpenAtBarCodeStep(PathInfo& info) override;
    std::vector<std::pair<int, float>> ToothHeights(bool lowerJaw) override;
    void ColourTooth(int tooth, int red, int green, int blue) override;

    HeightFocus FocusNow() const;
    void Focus(HeightFocus focus);
    // The controls show the measuring's state.
    void Refresh();
    void DropArm();
    void DropChart();

    HeightVerification verification;
    ICaseWindow* panel = nullptr;  // not owned
    std::unique_ptr<CArmCtrl> arm;
    std::unique_ptr<CDlgHeightCmpCurve> chart;
    std::unique_ptr<KeyFilter> keys;
    bool newCodePending = true;
    bool typedOutside = false;

    QLineEdit* barCodeEdit = nullptr;
    QLineEdit* baseHeightEdit = nullptr;
    QTableWidget* list = nullptr;
    QLabel* wordText = nullptr;
    QLabel* hintText = nullptr;
    QPushButton* compareButton = nullptr;
};

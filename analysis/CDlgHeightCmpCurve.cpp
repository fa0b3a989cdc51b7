/*
 * Lets the user choose two height files and plots their comparison. Each choice runs through
 * ChooseHeightFile and Open, which hands back only a path whose file could be read. The second
 * choice starts LoadChartData once a first file is known. The row count given at construction
 * sizes the chart and bounds the comparison.
 */
#include "analysis/CDlgHeightCmpCurve.h"

#include "analysis/CDlgToothHeightVerify.h"
#include "analysis/HeightComparison.h"
#include "platform/DialogButtons.h"
#include "platform/LineChart.h"
#include "platform/fs.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CDlgHeightCmpCurve::CDlgHeightCmpCurve(int rows, CDlgToothHeightVerify* opener)
    : Dialog(kCaption, opener), owner(opener), rowCount(rows) {}

CDlgHeightCmpCurve::CDlgHeightCmpCurve(Window* parent) : Dialog(kCaption, parent), owner(nullptr), rowCount(0) {}

// DestroyWindow runs here while the object is still complete, so a virtual call made during it
// still reaches this class.
CDlgHeightCmpCurve::~CDlgHeightCmpCurve() { DestroyWindow(); }

BOOL CDlgHeightCmpCurve::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(kCaption);
    QDialog* d = GetDialogWidget();
    chartWidget = new LineChartWidget(d);
    chartWidget->setObjectName(QString::number(kChart));
    chartWidget->setMinimumSize(560, 360);
    QPushButton* first = CommandButton(*this, d, "选择1", kChooseFirst);
    QPushButton* second = CommandButton(*this, d, "选择2", kChooseSecond);
    QHBoxLayout* buttons = ButtonRowRight({first, second});
    auto* layout = new QVBoxLayout(d);
    layout->addWidget(chartWidget, 1);
    layout->addLayout(buttons);
    SetUpChart();
    return TRUE;
}

LineChart& CDlgHeightCmpCurve::GetChart() { return chartWidget->Chart(); }

// Needs chartWidget, so OnInitDialog calls it only after creating the widget.
void CDlgHeightCmpCurve::SetUpChart() {
    LineChart& chart = GetChart();
    chart.SetSeriesCount(2);
    chart.SetRowCount(rowCount);
    chart.SetTitle(QString::fromUtf8(kTitle));
    chart.SetXAxisTitle(QStringLiteral("牙齿号"));
    chart.SetValueScale(-1.0, 1.0, 10, 1);
    chart.SetYAxisTitle(QStringLiteral("高度差"));
    chartWidget->update();
}

BOOL CDlgHeightCmpCurve::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case kChooseFirst:
        OnChooseFile1();
        return TRUE;
    case kChooseSecond:
        OnChooseFile2();
        return TRUE;
    default:
        return Dialog::OnCommand(wParam, lParam);
    }
}

// The choice starts at "up/0.txt" under the opener's case folder; without an opener the folder
// part is empty.
std::string CDlgHeightCmpCurve::ChooseHeightFile() {
    const std::string folder = owner ? owner->GetPathInfo().GetCaseFolder() : std::string();
    FileDialog dialog(true, {}, files::JoinPath(folder, "up/0.txt"), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                      "高度文件(*.txt)|*.txt|所有文件(*.*)|*.*|");
    return dialog.DoModal() == IDOK ? dialog.GetPathName() : std::string();
}

// The bytes are read only to prove that the file can be opened. They are dropped, and the plot
// later works from the path.
std::string CDlgHeightCmpCurve::Open(const std::string& path) {
    std::string bytes;
    if (path.empty() || !files::ReadFile(path, bytes)) {
        MessageBox(GetSafeHwnd(), kFileOpenText, "", MB_OK);
        return {};
    }
    return path;
}

void CDlgHeightCmpCurve::OnChooseFile1() {
    const std::string path = Open(ChooseHeightFile());
    // A failed or cancelled choice keeps the file chosen before.
    if (!path.empty()) firstFile = path;
}

void CDlgHeightCmpCurve::OnChooseFile2() {
    const std::string path = Open(ChooseHeightFile());
    if (path.empty()) return;
    secondFile = path;
    if (!firstFile.empty()) LoadChartData();
}

void CDlgHeightCmpCurve::LoadChartData() {
    if (!LoadHeightComparison(firstFile, secondFile, rowCount, GetChart()))
        MessageBox(GetSafeHwnd(), kFileOpenText, "", MB_OK);
    // Repainted even after a failure, so the widget shows whatever the chart now holds.
    chartWidget->update();
}

// Forgets both files, so a later plot needs both chosen again, and tells the opener before the
// base class handles the close.
void CDlgHeightCmpCurve::OnClose() {
    firstFile.clear();
    secondFile.clear();
    if (owner) owner->OnChartClosed();
    Dialog::OnClose();
}

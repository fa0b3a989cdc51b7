// Two height files compared as a line chart: per tooth row the change of the
// two value columns from the first file to the second. Opened by the height
// check's "比较", which it gives back when it closes.
#pragma once

#include "platform/ui.h"

#include <string>

class CDlgToothHeightVerify;
class LineChart;
class LineChartWidget;

class CDlgHeightCmpCurve : public Dialog {
public:
    enum { IDD = 273 };
    enum ControlId { kChart = 1180, kChooseFirst = 1181, kChooseSecond = 1001 };
    static constexpr const char* kCaption = "牙齿高度比较折线图";
    static constexpr const char* kTitle = "Stage间的高度差比较";
    static constexpr const char* kFileOpenText = "高度文件打开出错";

    CDlgHeightCmpCurve(int rowCount, CDlgToothHeightVerify* owner);
    // Under any window, without an opener: no case folder to start the
    // choice in and no rows, so two files plot nothing.
    explicit CDlgHeightCmpCurve(Window* parent);
    ~CDlgHeightCmpCurve() override;

    BOOL OnInitDialog() override;
    void SetUpChart();
    void OnChooseFile1();
    void OnChooseFile2();
    // A height file chosen by the user; empty when cancelled.
    std::string ChooseHeightFile();
    // Plots both files, each read from its start.
    void LoadChartData();

    LineChart& GetChart();
    LineChartWidget* GetChartWidget() const { return chartWidget; }
    const std::string& GetFirstFile() const { return firstFile; }
    const std::string& GetSecondFile() const { return secondFile; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnClose() override;

private:
    // A chosen file that can be read, else the message and empty.
    std::string Open(const std::string& path);

    CDlgToothHeightVerify* owner;  // not owned
    std::string firstFile;
    std::string secondFile;
    int rowCount;
    LineChartWidget* chartWidget = nullptr;
};

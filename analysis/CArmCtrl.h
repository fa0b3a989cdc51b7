// The hidden window a digitizer arm reports to: it starts the arm for
// itself, keeps the latest tip point and button state of each report and
// calls a handler once per button press, however many reports come while
// the button is held. Destroying the window ends the arm.
#pragma once

#include "platform/ArmDevice.h"
#include "platform/window.h"

#include <memory>

class CDlgToothHeightVerify;

class CArmCtrl : public Window {
public:
    static constexpr const char* kRegisterFailedText = "Unable to register Microscribe window message";
    static constexpr const char* kStartFailedText = "Unable to Start ArmDll32";
    static constexpr const char* kConnectFailedText = "Unable to Connect ArmDll32";
    static constexpr const char* kUpdateTypeFailedText = "Unable to set Update type for ArmDll32";
    static constexpr const char* kConnectionLostText = "Connection Lost!";

    CArmCtrl();
    ~CArmCtrl() override;

    // The arm to start; the program's arm (MakeArmDevice) when none is set.
    void SetDevice(std::unique_ptr<ArmDevice> arm) { device = std::move(arm); }
    ArmDevice* GetDevice() const { return device.get(); }
    // The hidden window the arm reports to.
    BOOL CreateHiddenWindow();
    // Starts and connects the arm for this window; false, after saying why,
    // when it cannot report.
    bool Start();
    // Ends the arm; harmless when it has ended.
    void Stop();

    LRESULT OnArmUpdate(WPARAM wParam, LPARAM lParam);
    LRESULT OnArmDisconnected(WPARAM wParam, LPARAM lParam);

    void GetTipPoint(float tip[3]) const;
    int GetButtons() const { return buttons; }
    // The last report as the arm gave it.
    ArmRecord GetRecord() const { return record; }
    // The report's further readings; nothing is copied without a destination.
    void GetQueryDoubles(double* values) const;
    void GetQueryFloats(float* values) const;

protected:
    // The window the arm's messages are said over: this hidden one has no
    // place on the screen, so a box owned by it opens at the screen's corner.
    virtual HWND MessageOwner() { return GetSafeHwnd(); }
    virtual void OnButton1Pressed() {}
    virtual void OnButton2Pressed() {}
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnDestroy() override;

    float tipPoint[3] = {0, 0, 0};

private:
    std::unique_ptr<ArmDevice> device;
    ArmRecord record;
    double queryDoubles[3] = {0, 0, 0};
    float queryFloats[3] = {0, 0, 0};
    int buttons = 0;
    bool button2Latched = false;
    bool button1Latched = false;
};

// The arm window of the height check: button 1 steps back, button 2 records
// the tip's height.
class CMyArmCtrl : public CArmCtrl {
public:
    explicit CMyArmCtrl(CDlgToothHeightVerify* owner = nullptr) : owner(owner) {}

protected:
    HWND MessageOwner() override;
    void OnButton1Pressed() override;
    void OnButton2Pressed() override;

private:
    CDlgToothHeightVerify* owner;  // not owned
};

/*
 * Connects a digitizer arm to the program through window messages. Start needs the hidden window
 * to exist, since the arm is given its handle; from then on OnWndMsg routes the arm's messages to
 * OnArmUpdate and OnArmDisconnected. An update stores the readings and calls the button handlers,
 * which the derived class passes on to its owning height window.
 */
#include "analysis/CArmCtrl.h"

#include "analysis/CDlgToothHeightVerify.h"
#include "platform/trace.h"
#include "platform/ui.h"

namespace {

const struct {
    int code;
    const char* failure;
} kHandlers[] = {{ArmDevice::kNoHciHandler, "Unable to change NO_HCI_HANDLER"},
                 {ArmDevice::kBadPortHandler, "Unable to change BAD_PORT_HANDLER"},
                 {ArmDevice::kCantOpenHandler, "Unable to change CANT_OPEN_HANDLER"},
                 {ArmDevice::kCantBeginHandler, "Unable to change CANT_BEGIN_HANDLER"}};

}  // namespace

CArmCtrl::CArmCtrl() = default;

CArmCtrl::~CArmCtrl() {
    // Destroying the window stops the arm through OnDestroy; the Stop after it covers an arm whose
    // window is already gone.
    DestroyWindow();
    Stop();
}

BOOL CArmCtrl::CreateHiddenWindow() {
    return Create(nullptr, RECT{0, 0, 10, 10}, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, "DataWindow");
}

bool CArmCtrl::Start() {
    const HWND self = GetSafeHwnd();
    if (RegisterWindowMessage(ArmDevice::kUpdateMessage) == 0) {
        MessageBox(MessageOwner(), kRegisterFailedText, "", MB_OK);
        return false;
    }
    // A device set beforehand, or left from an earlier start, is used again.
    if (!device) device = MakeArmDevice();
    if (!device || !device->Begin(self)) {
        MessageBox(MessageOwner(), kStartFailedText, "", MB_OK);
        return false;
    }
    // A handler that would not install is said; the arm still starts.
    for (const auto& handler : kHandlers)
        if (!device->InstallErrorHandler(handler.code)) MessageBox(MessageOwner(), handler.failure, "", MB_OK);
    if (!device->Connect()) {
        MessageBox(MessageOwner(), kConnectFailedText, "", MB_OK);
        return false;
    }
    if (!device->SetUpdateType(16, 50)) {
        MessageBox(MessageOwner(), kUpdateTypeFailedText, "", MB_OK);
        return false;
    }
    return true;
}

void CArmCtrl::Stop() {
    if (device) device->Stop();
}

void CArmCtrl::OnDestroy() {
    Stop();
    Window::OnDestroy();
}

BOOL CArmCtrl::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // The system gives the same number for the same message text throughout a session, so
    // registering again is merely a lookup.
    if (msg == RegisterWindowMessage(ArmDevice::kUpdateMessage)) {
        *result = OnArmUpdate(wParam, lParam);
        return TRUE;
    }
    if (msg == RegisterWindowMessage(ArmDevice::kDisconnectMessage)) {
        *result = OnArmDisconnected(wParam, lParam);
        return TRUE;
    }
    return Window::OnWndMsg(msg, wParam, lParam, result);
}

LRESULT CArmCtrl::OnArmUpdate(WPARAM, LPARAM lParam) {
    const auto* report = reinterpret_cast<const ArmRecord*>(lParam);
    if (!report) return lParam;
    record = *report;
    // The readings are stored before the buttons are looked at, because a button handler may read
    // the tip of this very report.
    std::copy(record.queryDoubles, record.queryDoubles + 3, queryDoubles);
    std::copy(record.tip, record.tip + 3, tipPoint);
    std::copy(record.queryFloats, record.queryFloats + 3, queryFloats);
    buttons = record.buttons;
    // Button states 1, 1, 0, 1 call the handler twice: the latch holds it back until a report with
    // no button down. A state other than 0, 1 or 2 neither calls a handler nor releases a latch.
    if (buttons == 1 && !button1Latched) {
        OnButton1Pressed();
        button1Latched = true;
    }
    if (buttons == 2 && !button2Latched) {
        OnButton2Pressed();
        button2Latched = true;
    }
    if (buttons == 0) button1Latched = button2Latched = false;
    return lParam;
}

LRESULT CArmCtrl::OnArmDisconnected(WPARAM, LPARAM) {
    MessageBox(MessageOwner(), kConnectionLostText, "", MB_OK);
    Stop();
    return 0;
}

// The destination must hold three floats; unlike the query readings, it is not tested for null.
void CArmCtrl::GetTipPoint(float tip[3]) const { std::copy(tipPoint, tipPoint + 3, tip); }

HWND CMyArmCtrl::MessageOwner() {
    // The height window the arm serves.
    return owner && owner->GetSafeHwnd() ? owner->GetSafeHwnd() : CArmCtrl::MessageOwner();
}

void CArmCtrl::GetQueryDoubles(double* values) const {
    if (values) std::copy(queryDoubles, queryDoubles + 3, values);
}

void CArmCtrl::GetQueryFloats(float* values) const {
    if (values) std::copy(queryFloats, queryFloats + 3, values);
}

void CMyArmCtrl::OnButton1Pressed() {
    if (owner) owner->OnArmButton1();
}

void CMyArmCtrl::OnButton2Pressed() {
    // Only the third tip coordinate is passed on, as the height.
    if (owner) owner->OnArmButton2(tipPoint[2]);
}

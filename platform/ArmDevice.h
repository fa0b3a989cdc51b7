// A 3-D digitizer arm as the program drives it. Started for a receiving
// window, the arm posts two messages whose ids come from
// RegisterWindowMessage: kUpdateMessage for every report of the stylus
// (lParam points at an ArmRecord that the device keeps until it is
// destroyed) and kDisconnectMessage when the arm goes away; after that no
// report follows.
#pragma once

#include "platform/wintypes.h"

#include <memory>

struct ArmRecord {
    float tip[3] = {0, 0, 0};  // the stylus tip; tip[2] is the height
    int buttons = 0;           // 0 none, 1 the first button, 2 the second
    // Two further readings the arm gives with every report; the program
    // keeps them with the report and measures with neither.
    double queryDoubles[3] = {0, 0, 0};
    float queryFloats[3] = {0, 0, 0};
};

class ArmDevice {
public:
    static constexpr const char* kUpdateMessage = "MscribeUpdate";
    static constexpr const char* kDisconnectMessage = "Mscribe device disconnected";
    // The error handlers the start installs, by code.
    static constexpr int kNoHciHandler = 4;
    static constexpr int kBadPortHandler = 1;
    static constexpr int kCantOpenHandler = 2;
    static constexpr int kCantBeginHandler = 8;

    virtual ~ArmDevice() = default;

    // The steps of a start, in this order; each false when it failed.
    virtual bool Begin(HWND receiver) = 0;
    virtual bool InstallErrorHandler(int code) = 0;
    virtual bool Connect() = 0;
    virtual bool SetUpdateType(int type, int rate) = 0;
    // Ends the arm: no message is posted after it. A second call does nothing.
    virtual void Stop() = 0;
};

// The arm the program measures with. There is no driver for a real arm
// here: this is the scripted arm of MALVORA_ARM_SCRIPT (ScriptedArm.h).
std::unique_ptr<ArmDevice> MakeArmDevice();

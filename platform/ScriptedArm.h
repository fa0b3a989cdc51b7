// A digitizer arm that replays a script instead of reading a device: one
// report per line "x y z buttons [delay ms [d0 d1 d2 [f0 f1 f2]]]" (the delay
// before the line is posted, 20 ms when left out; then the report's further
// readings, 0 when left out), or "disconnect", which posts the
// disconnection and ends the script. Blank lines and lines that are neither
// are skipped. Without a script the start fails at connect.
//
// Replaying, the arm posts its lines by itself from the event loop once it
// is started; driven (for tests), it posts one line per PostNext.
#pragma once

#include "platform/ArmDevice.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QObject;

class ScriptedArm : public ArmDevice {
public:
    static constexpr const char* kScriptVariable = "MALVORA_ARM_SCRIPT";
    static constexpr int kDefaultDelayMs = 20;

    // No script: nothing to connect to.
    ScriptedArm();
    ScriptedArm(std::vector<std::string> lines, bool driven);
    ~ScriptedArm() override;

    // The script named by MALVORA_ARM_SCRIPT; an arm without a script when
    // the variable is unset or the file cannot be read.
    static std::unique_ptr<ScriptedArm> FromEnvironment();

    bool Begin(HWND receiver) override;
    bool InstallErrorHandler(int code) override;
    bool Connect() override;
    bool SetUpdateType(int type, int rate) override;
    void Stop() override;

    // Driven: posts the next line now; false when the arm is not running or
    // the script is used up.
    bool PostNext();
    bool IsRunning() const { return running; }

private:
    struct Line {
        bool disconnect = false;
        ArmRecord record;
        int delayMs = kDefaultDelayMs;
    };
    static std::optional<Line> Parse(const std::string& text);
    // Posts line `next` and moves on; false when nothing was posted.
    bool Post();
    void ScheduleNext();

    std::optional<std::vector<Line>> script;  // none: no script at all
    bool driven = false;
    HWND receiver = nullptr;
    bool begun = false;
    bool connected = false;
    bool running = false;
    std::size_t next = 0;
    // The records the posted reports point at: kept for the arm's life.
    std::deque<ArmRecord> records;
    // Owns the replay's pending timer; gone with the arm.
    std::unique_ptr<QObject> timers;
};

// The digitizer arm's window: one handler call per button press whatever the
// reports in between, the disconnection, the start's failures, and the
// scripted arm the program measures with.
#include "analysis/CArmCtrl.h"
#include "platform/ScriptedArm.h"
#include "platform/ui.h"
#include "platform/window.h"
#include "support/TempEnv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Counts the handler calls.
class RecordingArm : public CArmCtrl {
public:
    int button1 = 0, button2 = 0;
    // The tip's z at each button 2 press, in press order; tipPoint already holds the pressing
    // report when the handler runs.
    std::vector<float> heights;

protected:
    void OnButton1Pressed() override { ++button1; }
    void OnButton2Pressed() override {
        ++button2;
        heights.push_back(tipPoint[2]);
    }
};

// Each step of the start answers as told.
struct StubArm : ArmDevice {
    // All true lets the start succeed; a case turns one off to fail that step alone.
    bool begins = true, handlers = true, connects = true, updates = true;
    int stops = 0;
    bool Begin(HWND) override { return begins; }
    bool InstallErrorHandler(int) override { return handlers; }
    bool Connect() override { return connects; }
    bool SetUpdateType(int, int) override { return updates; }
    void Stop() override { ++stops; }
};

class ArmWindow : public testing::Test {
protected:
    void SetUp() override { platform::EnsureApplication(); }
    // A started window on a driven script; every line posted and handled.
    void Drive(const std::vector<std::string>& lines) { DriveWindow(window, lines, &arm); }
    static void DriveWindow(RecordingArm& driven, const std::vector<std::string>& lines,
                            ScriptedArm** driving = nullptr) {
        auto script = std::make_unique<ScriptedArm>(lines, true);
        // Taken before the move, because the window owns the device from then on; the pointer is
        // good only as long as the window keeps that device.
        ScriptedArm* device = script.get();
        if (driving) *driving = device;
        driven.SetDevice(std::move(script));
        ASSERT_TRUE(driven.CreateHiddenWindow());
        ASSERT_TRUE(driven.Start());
        while (device->PostNext()) QApplication::processEvents();
        // One more pass handles whatever is still queued when PostNext reports that nothing
        // follows.
        QApplication::processEvents();
    }
    RecordingArm window;
    // Set by Drive and owned by the window above, so it is null in a test that never calls Drive.
    ScriptedArm* arm = nullptr;
};

TEST_F(ArmWindow, EachPressCallsItsHandlerOnce) {
    struct Case {
        const char* what;
        std::vector<int> states;
        int button1, button2;
    };
    // Each button has its own latch, and only state 0 clears them. In {2, 1, 2} the last 2 finds
    // its latch still set and calls nothing; in {1, 3, 1, 0, 1} the second 1 is still latched, the
    // 0 releases it and the last 1 calls again, giving two.
    const std::vector<Case> cases = {
        {"button 2 held over five reports", {2, 2, 2, 2, 2}, 0, 1},
        {"released and pressed again", {2, 2, 0, 2}, 0, 2},
        {"button 1 after 2 without a release", {2, 1}, 1, 1},
        {"button 2 again after 1 without a release", {2, 1, 2}, 1, 1},
        {"state 3 alone", {3, 3}, 0, 0},
        {"state 3 keeps the latch", {2, 3, 2}, 0, 1},
        {"state 3 does not release", {1, 3, 1, 0, 1}, 2, 0},
    };
    for (const Case& c : cases) {
        // A new window for each case, so no latch or count carries over from the one before.
        RecordingArm fresh;
        std::vector<std::string> lines;
        for (int s : c.states) lines.push_back("1 2 3 " + std::to_string(s));
        DriveWindow(fresh, lines);
        // A failed ASSERT in DriveWindow returns from that helper only; without this check the
        // loop would go on with a window that never started.
        if (HasFatalFailure()) return;
        EXPECT_EQ(fresh.button1, c.button1) << c.what;
        EXPECT_EQ(fresh.button2, c.button2) << c.what;
    }
}

TEST_F(ArmWindow, ButtonTwoHandsOnTheTipHeight) {
    // The press at 13.5 is handed on, 14 is the same press still held, state 0 releases it, and
    // 7.75 is a new press.
    Drive({"0.5 1.5 12.25 0", "0.5 1.5 13.5 2", "0 0 14 2", "0 0 0 0", "0 0 7.75 2"});
    EXPECT_EQ(window.heights, (std::vector<float>{13.5f, 7.75f}));
    float tip[3];
    window.GetTipPoint(tip);
    EXPECT_FLOAT_EQ(tip[2], 7.75f);
    EXPECT_EQ(window.GetButtons(), 2);
}

TEST_F(ArmWindow, TheLastReportIsKeptWithItsFurtherReadings) {
    struct Case {
        const char* line;
        double doubles[3];
        float floats[3];
    };
    // After the tip and the state comes one more number, then three doubles and three floats. The
    // doubles count without the floats, so the second case keeps its 90 and reads the floats as
    // zeros.
    const Case cases[] = {
        {"1 2 3 0 5 0.5 -1.25 90 0.25 0.5 0.75", {0.5, -1.25, 90}, {0.25f, 0.5f, 0.75f}},
        {"1 2 3 0 5 0.5 -1.25 90", {0.5, -1.25, 90}, {0, 0, 0}},
        {"1 2 3 0", {0, 0, 0}, {0, 0, 0}},
        // A reading cut short counts as none.
        {"1 2 3 0 5 0.5 -1.25", {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        RecordingArm fresh;
        // The first report fills the readings with 7s, so a value left over from it would show
        // where the second report carries none.
        DriveWindow(fresh, {"9 9 9 0 5 7 7 7 7 7 7", c.line});
        if (HasFatalFailure()) return;
        // Starting from -1 tells a zero that was written from an output that was left untouched.
        double doubles[3] = {-1, -1, -1};
        float floats[3] = {-1, -1, -1};
        fresh.GetQueryDoubles(doubles);
        fresh.GetQueryFloats(floats);
        for (int i = 0; i < 3; ++i) {
            // Exact comparison holds because the readings are all binary fractions such as 0.25
            // and -1.25.
            EXPECT_EQ(doubles[i], c.doubles[i]) << c.line << " " << i;
            EXPECT_EQ(floats[i], c.floats[i]) << c.line << " " << i;
        }
        const ArmRecord record = fresh.GetRecord();
        EXPECT_EQ(record.tip[2], 3.0f) << c.line;
        EXPECT_EQ(record.queryDoubles[2], c.doubles[2]) << c.line;
        EXPECT_EQ(record.queryFloats[0], c.floats[0]) << c.line;
        // No destination: nothing to copy into, and nothing breaks.
        fresh.GetQueryDoubles(nullptr);
        fresh.GetQueryFloats(nullptr);
    }
}

TEST_F(ArmWindow, ADisconnectionIsSaidAndNoReportFollows) {
    // The answer has to be in place before Drive, because the prompt comes up while the events are
    // being processed.
    platform::Responder ok({platform::Answer::Id(IDOK)});
    // The two lines after the disconnection would release the button and press it again at 7, so a
    // lone 5 in heights shows that they did not arrive.
    Drive({"0 0 5 2", "disconnect", "0 0 6 0", "0 0 7 2"});
    ASSERT_EQ(ok.Prompts().size(), 1u);
    EXPECT_EQ(ok.Prompts()[0].text, CArmCtrl::kConnectionLostText);
    EXPECT_EQ(window.heights, std::vector<float>{5.0f});
    EXPECT_FALSE(arm->IsRunning());
    // Stopping again, and destroying the window, are harmless.
    window.Stop();
    window.Stop();
    window.DestroyWindow();
    // Still reads through the raw pointer, so the window has to keep its device through Stop and
    // DestroyWindow.
    EXPECT_FALSE(arm->PostNext());
}

TEST_F(ArmWindow, StartFailuresAreSaid) {
    struct Case {
        const char* what;
        StubArm arm;
        bool starts;
        std::vector<std::string> texts;
    };
    std::vector<Case> cases(4);
    cases[0] = {"start", {}, false, {CArmCtrl::kStartFailedText}};
    cases[0].arm.begins = false;
    // Refused error handlers do not end the start: each of the four is reported in turn and Start
    // still returns true.
    cases[1] = {"handlers", {}, true,
                {"Unable to change NO_HCI_HANDLER", "Unable to change BAD_PORT_HANDLER",
                 "Unable to change CANT_OPEN_HANDLER", "Unable to change CANT_BEGIN_HANDLER"}};
    cases[1].arm.handlers = false;
    cases[2] = {"connect", {}, false, {CArmCtrl::kConnectFailedText}};
    cases[2].arm.connects = false;
    cases[3] = {"update type", {}, false, {CArmCtrl::kUpdateTypeFailedText}};
    cases[3].arm.updates = false;
    for (const Case& c : cases) {
        // A function answers however many prompts a case raises; the handlers case alone raises
        // four.
        platform::Responder ok([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
        RecordingArm fresh;
        // A copy goes to the window, which takes ownership, and the table's own stub stays as it
        // was.
        auto stub = std::make_unique<StubArm>(c.arm);
        fresh.SetDevice(std::move(stub));
        ASSERT_TRUE(fresh.CreateHiddenWindow());
        EXPECT_EQ(fresh.Start(), c.starts) << c.what;
        std::vector<std::string> said;
        for (const auto& p : ok.Prompts()) said.push_back(p.text);
        // Comparing whole lists also catches an extra prompt or a changed order.
        EXPECT_EQ(said, c.texts) << c.what;
    }
    // Without a script there is nothing to connect to.
    testsupport::ScopedEnv env;
    env.Set(ScriptedArm::kScriptVariable, "");
    platform::Responder ok({platform::Answer::Id(IDOK)});
    // No SetDevice here, so Start has to work with the arm the window gets by default.
    RecordingArm plain;
    ASSERT_TRUE(plain.CreateHiddenWindow());
    EXPECT_FALSE(plain.Start());
    ASSERT_EQ(ok.Prompts().size(), 1u);
    EXPECT_EQ(ok.Prompts()[0].text, CArmCtrl::kConnectFailedText);
}

TEST_F(ArmWindow, TheProgramsArmReplaysItsScriptByItself) {
    testsupport::IsolatedUserFolders user;
    const std::string script = user / "arm.txt";
    // The 21 is the first press; the unreadable line and the blank one are passed over, state 0
    // releases, and 22.5 is the second press.
    std::ofstream(script) << "0 0 20 0\n0 0 21 2 5\nnot a line\n0 0 21 0 5\n\n0 0 22.5 2 5\n";
    user.env().Set(ScriptedArm::kScriptVariable, script);
    ASSERT_TRUE(window.CreateHiddenWindow());
    ASSERT_TRUE(window.Start());
    // Nothing calls PostNext here: the wait keeps the event loop running until the second press
    // has been handled, or gives up after 5000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.button2 == 2; }, 5000));
    EXPECT_EQ(window.heights, (std::vector<float>{21.0f, 22.5f}));
}

TEST_F(ArmWindow, MessagesRegisteredByNameKeepTheirIds) {
    const UINT update = RegisterWindowMessage(ArmDevice::kUpdateMessage);
    const UINT lost = RegisterWindowMessage(ArmDevice::kDisconnectMessage);
    // Registered messages have ids from 0xC000 up, clear of the system's and of a window's private
    // ones.
    EXPECT_GE(update, 0xC000u);
    EXPECT_GE(lost, 0xC000u);
    EXPECT_NE(update, lost);
    // Asking again for a registered name gives the same id, which is how sender and receiver agree
    // on a message without sharing a number.
    EXPECT_EQ(RegisterWindowMessage("MscribeUpdate"), update);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

}  // namespace

// The program as real processes: one instance runs, a second start hands its
// case over and ends, closing from outside writes the last case's folder.
#include "app/CMainFrame.h"
#include "app/CMalvoraApp.h"
#include "core/VexalinRegEditInfo.h"
#include "platform/ipc.h"
#include "platform/process.h"
#include "platform/window.h"
#include "support/TempEnv.h"
#include "tools/casetool/SampleCase.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <csignal>
#include <filesystem>

namespace {

// Runs the built program as child processes and checks how a second start behaves while another
// instance holds the mutex. The tests judge the children from outside, by window title, messages,
// exit codes and the last opened path in the settings. In two tests this process holds the
// instance mutex itself, standing in for a first instance whose window is late or never comes. The
// children are locals of each test, so they are destroyed before the fixture's user folders.
class ProgramInstance : public testing::Test {
protected:
    void SetUp() override {
        // Comes before the variables are set, because Qt reads QT_QPA_PLATFORM when the
        // application object is made.
        platform::EnsureApplication();
        // The program's windows must not be served by this test process.
        user.env().Set("MALVORA_HEADLESS", "1");
        user.env().Set("QT_QPA_PLATFORM", "xcb");
    }
    std::string WriteCase(const std::string& name) {
        std::string error;
        EXPECT_TRUE(casetool::WriteSampleCase(user / name, casetool::SampleOptions(), &error)) << error;
        return user / name;
    }
    std::unique_ptr<process::ChildProcess> Start(const std::vector<std::string>& args, const std::string& cwd = {}) {
        std::vector<std::string> argv{MALVORA_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        process::StartOptions options;
        options.workingFolder = cwd;
        std::string error;
        auto child = process::Start(argv, options, &error);
        EXPECT_NE(child, nullptr) << error;
        return child;
    }
    // Runs this process's event loop until the condition holds or the time is up.
    static bool WaitFor(const std::function<bool()>& condition, int ms) { return QTest::qWaitFor(condition, ms); }
    // Polls while events are processed, then collects the exit code with a zero timeout. On a
    // timeout the result is false and code keeps its earlier value.
    static bool Ended(process::ChildProcess& child, int* code, int ms) {
        return WaitFor([&] { return !child.Running(); }, ms) && child.Wait(0, code);
    }
    std::string LastOpen() {
        std::string last;
        VexalinRegEditInfo::GetLastOpenDataPath(last);
        return last;
    }

    testsupport::IsolatedUserFolders user;
};

}  // namespace

TEST_F(ProgramInstance, ASecondStartHandsItsCaseToTheFirstAndEnds) {
    const std::string a = WriteCase("case A"), b = WriteCase("case B");
    auto first = Start({a + "/toothdata.dat"});
    // The second start must wait for this window, since the title is how the first instance is
    // found.
    ASSERT_TRUE(WaitFor([] { return ipc::FindWindowByTitle(CMainFrame::kTitle); }, 30000));

    // Started from the cases' folder with a relative path.
    auto second = Start({"case B/toothdata.dat"}, user.temp().path());
    int code = -1;
    ASSERT_TRUE(Ended(*second, &code, 60000));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(first->Running());

    ASSERT_TRUE(ipc::SendMessageToWindow(CMainFrame::kTitle, WM_CLOSE, 0, 0));
    ASSERT_TRUE(Ended(*first, &code, 30000));
    EXPECT_EQ(code, 0);
    // The first instance was started with case A, so finding B here shows that it took over the
    // case, and that the relative path was resolved against the second process's folder.
    EXPECT_EQ(LastOpen(), b);
}

TEST_F(ProgramInstance, AWindowThatAppearsLateStillGetsTheHandOver) {
    const std::string b = WriteCase("case B");
    LONG error = 0;
    auto holder = ipc::NamedMutex::Create(CMalvoraApp::kInstanceMutex, true, &error);
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(error, ERROR_SUCCESS);
    auto second = Start({"case B/toothdata.dat"}, user.temp().path());
    // Gives the child time to meet the held mutex while no window has the title yet.
    QTest::qWait(1000);

    std::string received;
    int messages = 0;
    ipc::WindowMessageServer server([&](UINT message, WPARAM, LPARAM) -> LRESULT {
        // The message parameters are ignored: the handed-over path is read from the settings, not
        // from the message.
        if (message == CMainFrame::kOpenHandedOver) {
            ++messages;
            VexalinRegEditInfo::GetToothDataForOpen(received);
        }
        return 0;
    });
    ASSERT_TRUE(server.Listen(CMainFrame::kTitle));
    int code = -1;
    ASSERT_TRUE(Ended(*second, &code, 60000));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(messages, 1);
    // The path arrives absolute and in quotes, although the child was given a relative one with a
    // space in it.
    EXPECT_NE(received.find("\"" + b + "/toothdata.dat\""), std::string::npos) << received;
}

TEST_F(ProgramInstance, WhenTheHolderEndsFirstTheSecondStartRunsItself) {
    const std::string b = WriteCase("caseB");
    LONG error = 0;
    auto holder = ipc::NamedMutex::Create(CMalvoraApp::kInstanceMutex, true, &error);
    ASSERT_NE(holder, nullptr);
    auto second = Start({b + "/toothdata.dat"});
    QTest::qWait(1000);
    // Released only after the child has had a second to find the mutex taken; released earlier,
    // this would be an ordinary first start.
    holder.reset();
    ASSERT_TRUE(WaitFor([] { return ipc::FindWindowByTitle(CMainFrame::kTitle); }, 30000));
    EXPECT_TRUE(second->Running());

    // A termination signal closes the frame as a close from outside does.
    second->Kill(SIGTERM);
    int code = -1;
    ASSERT_TRUE(Ended(*second, &code, 30000));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(LastOpen(), b);
}

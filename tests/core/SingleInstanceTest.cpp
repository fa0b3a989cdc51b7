#include "core/VexalinRegEditInfo.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "support/TempEnv.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace {

using testsupport::IsolatedUserFolders;

class SingleInstance : public ::testing::Test {
protected:
    IsolatedUserFolders user;
    std::vector<std::unique_ptr<process::ChildProcess>> running;

    void TearDown() override {
        for (auto& p : running) {
            p->Kill(SIGKILL);
            p->Wait();
        }
    }

    // Starts an instance that is expected to become the first one.
    process::ChildProcess* StartFirst() {
        std::string error;
        auto p = process::Start({MALVORA_SINGLE_INSTANCE_HELPER, user.temp().path()}, {}, &error);
        EXPECT_TRUE(p) << error;
        if (!p) return nullptr;
        const std::string ready = user / ("ready-" + std::to_string(p->pid()));
        for (int i = 0; i < 2000 && !files::Exists(ready) && p->Running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(files::Exists(ready));
        running.push_back(std::move(p));
        return running.back().get();
    }

    // Runs a second start with a case path; returns its exit code.
    int RunSecond(const std::string& casePath) {
        return process::Run({MALVORA_SINGLE_INSTANCE_HELPER, user.temp().path(), casePath});
    }

    std::string Received() {
        std::string s;
        files::ReadFile(user / "received", s);
        return s;
    }
};

TEST_F(SingleInstance, ASecondStartHandsItsCommandLineToTheRunningOne) {
    process::ChildProcess* first = StartFirst();
    ASSERT_TRUE(first);

    const std::string casePath = "/data/case 7/toothdata.thdat";
    ASSERT_EQ(RunSecond(casePath), 10);
    const std::string expected =
        process::BuildCommandLine(MALVORA_SINGLE_INSTANCE_HELPER, {user.temp().path(), casePath});
    EXPECT_EQ(Received(), expected + "\n");  // read by the running instance before the send returned
    std::string stored;
    VexalinRegEditInfo::GetToothDataForOpen(stored);
    EXPECT_EQ(stored, expected);

    // Killed without any clean-up, the first instance leaves its socket behind;
    // the next start is the first instance again and serves later starts.
    first->Kill(SIGKILL);
    first->Wait();
    ASSERT_TRUE(StartFirst());
    ASSERT_EQ(RunSecond("/data/8/toothdata.thdat"), 10);
    EXPECT_EQ(Received(), process::BuildCommandLine(MALVORA_SINGLE_INSTANCE_HELPER,
                                                    {user.temp().path(), "/data/8/toothdata.thdat"}) +
                              "\n");
}

}  // namespace

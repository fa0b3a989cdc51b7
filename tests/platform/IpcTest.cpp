/*
 * Tests mutexes and window messages that are addressed by name across threads and real processes,
 * and the folder their files live in. A helper program plays the other side: the fixture starts it
 * in a mode and reads from a ready file which state it reached, so a test goes on only after the
 * helper has taken its mutex or title. Where the receiving window lives in this process, a second
 * thread sends while the main thread keeps the Qt event loop turning, because the answer is
 * produced there.
 */
#include "platform/ipc.h"

#include "platform/fs.h"
#include "platform/process.h"
#include "platform/window.h"
#include "support/TempEnv.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <future>
#include <sys/stat.h>
#include <thread>

namespace {

using testsupport::IsolatedUserFolders;

// Runs the Qt event loop until the future is ready.
template <typename T>
T Serve(std::future<T>& f) {
    // The zero timeout only polls, so this thread stays free to handle messages. A plain get()
    // would block the thread that has to answer, and sender and receiver would wait for each
    // other.
    while (f.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return f.get();
}

class Ipc : public ::testing::Test {
protected:
    // Declared before the helpers and so destroyed after them: the folders outlast the processes
    // that use them.
    IsolatedUserFolders user;
    std::vector<std::unique_ptr<process::ChildProcess>> helpers;  // killed at the end, whatever the outcome

    // GoogleTest calls this after a fatal assertion too. Helpers that a test has already killed or
    // waited for are still in the list, so both calls are also made on finished children.
    void TearDown() override {
        for (auto& h : helpers) {
            h->Kill(SIGKILL);
            h->Wait();
        }
    }

    // Starts the helper and waits until it has written its ready file.
    process::ChildProcess* StartHelper(const std::string& mode, const std::string& name,
                                                       const std::string& ready, std::string& state) {
        // The caller must pass a ready path that no earlier helper has used. A file left by a
        // previous one would be read at once and its old state taken for the new helper's.
        std::string error;
        auto child = process::Start({MALVORA_IPC_HELPER, mode, name, ready}, {}, &error);
        EXPECT_TRUE(child) << error;
        if (!child) return nullptr;
        // Gives up after 2000 rounds of 10 ms, about 20 seconds, or as soon as the helper has
        // ended without writing the file. The helper is returned in both cases, so callers have to
        // check the state.
        for (int i = 0; i < 2000 && !files::ReadFile(ready, state); ++i) {
            if (!child->Running()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The fixture owns the process and the caller gets a plain pointer. It stays valid when
        // the vector grows, since only the unique_ptrs move.
        helpers.push_back(std::move(child));
        return helpers.back().get();
    }
};

TEST_F(Ipc, NamedMutexHasOneOwnerAtATime) {
    // Starts at a value that is not ERROR_SUCCESS, so the check below proves that Create wrote it.
    LONG error = -1;
    auto first = ipc::NamedMutex::Create("Vexaln", true, &error);
    ASSERT_TRUE(first);
    EXPECT_EQ(error, ERROR_SUCCESS);
    EXPECT_TRUE(first->owned());
    EXPECT_TRUE(ipc::NamedMutex::IsHeld("Vexaln"));
    EXPECT_FALSE(ipc::NamedMutex::IsHeld("Other"));

    // Losing the race is no failure: Create still returns an object, which can wait later.
    // Ownership belongs to the object and not to the thread, so this wait times out although the
    // same thread holds the mutex through the first one.
    auto second = ipc::NamedMutex::Create("Vexaln", true, &error);
    ASSERT_TRUE(second);
    EXPECT_EQ(error, ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(second->owned());
    EXPECT_EQ(second->Wait(30), WAIT_TIMEOUT);

    // Create took the mutex once and this wait takes it again, so the count is 2. The first
    // Release leaves it at 1 and the second object still times out; the next one frees it, and a
    // third has nothing to give up.
    EXPECT_EQ(first->Wait(0), WAIT_OBJECT_0);  // ownership is counted
    EXPECT_TRUE(first->Release());
    EXPECT_EQ(second->Wait(0), WAIT_TIMEOUT);
    EXPECT_TRUE(first->Release());
    EXPECT_FALSE(first->Release());
    EXPECT_EQ(second->Wait(0), WAIT_OBJECT_0);
    // Destroyed while owning, without a Release: that alone must free the name.
    second.reset();
    EXPECT_FALSE(ipc::NamedMutex::IsHeld("Vexaln"));

    // The first object still exists but owns nothing, and Create reports ERROR_SUCCESS.
    // ERROR_ALREADY_EXISTS therefore tells of a current owner, not of another object with the
    // name.
    auto unowned = ipc::NamedMutex::Create("Vexaln", false, &error);
    EXPECT_EQ(error, ERROR_SUCCESS);
    EXPECT_FALSE(unowned->owned());
    EXPECT_FALSE(ipc::NamedMutex::IsHeld("Vexaln"));
    // Names that are no file names still make distinct mutexes.
    auto odd = ipc::NamedMutex::Create("../a b/\xE7\x89\x99", true, &error);
    ASSERT_TRUE(odd);
    EXPECT_EQ(error, ERROR_SUCCESS);
    EXPECT_TRUE(ipc::NamedMutex::IsHeld("../a b/\xE7\x89\x99"));
    EXPECT_FALSE(ipc::NamedMutex::IsHeld("../a b/"));
}

TEST_F(Ipc, AWaitEndsWhenTheHoldingProcessIsKilled) {
    std::string state;
    auto holder = StartHelper("hold-mutex", "Vexaln", user / "ready", state);
    ASSERT_EQ(state, "owned");
    LONG error = 0;
    auto mine = ipc::NamedMutex::Create("Vexaln", true, &error);
    ASSERT_TRUE(mine);
    EXPECT_EQ(error, ERROR_ALREADY_EXISTS);

    // Waits on a second thread, so that this one can first see it blocked for 50 ms and then kill
    // the holder.
    auto waited = std::async(std::launch::async, [&] { return mine->Wait(INFINITE); });
    EXPECT_EQ(waited.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    // SIGKILL cannot be caught, so the helper runs no cleanup. The mutex has to become free
    // through the end of the process itself.
    holder->Kill(SIGKILL);
    EXPECT_EQ(waited.get(), WAIT_OBJECT_0);
    EXPECT_TRUE(mine->owned());

    StartHelper("hold-mutex", "Vexaln", user / "ready2", state);
    EXPECT_EQ(state, "exists");
}

TEST_F(Ipc, AChildProcessDoesNotKeepTheMutex) {
    LONG error = 0;
    auto m = ipc::NamedMutex::Create("Vexaln", true, &error);
    ASSERT_TRUE(m);
    // Not in the fixture's list, so the test ends it itself. The 30 seconds only have to outlast
    // the second Create.
    auto child = process::Start({"sleep", "30"});
    ASSERT_TRUE(child);
    m.reset();
    auto again = ipc::NamedMutex::Create("Vexaln", true, &error);
    EXPECT_EQ(error, ERROR_SUCCESS);  // the child would hold it had the descriptor been inherited
    child->Kill(SIGKILL);
    child->Wait();
}

TEST_F(Ipc, MessagesReachAWindowOfAnotherProcessAndReturnItsResult) {
    const std::string title = "Vexalin V3.5";
    std::string state;
    auto window = StartHelper("serve-window", title, user / "ready", state);
    ASSERT_EQ(state, "listening");
    // Titles are compared whole and with their case, as the two failing lookups show.
    EXPECT_TRUE(ipc::FindWindowByTitle(title));
    EXPECT_FALSE(ipc::FindWindowByTitle("Vexalin V3.4"));
    EXPECT_FALSE(ipc::FindWindowByTitle("vexalin v3.5"));

    // The helper answers msg + 2 * wp + lp; the first row gives 0x401 + 10 - 3 = 1032. The last
    // row has values wider than 32 bits, so a parameter cut short on the way would change the
    // result.
    const std::tuple<UINT, WPARAM, LPARAM> cases[] = {
        {0x401, 5, -3},  // the receiver sleeps before it answers
        {WM_MALVORA_OPEN, 0, 0},
        {0x402, WPARAM(0xFFFFFFFF12345678ull), LPARAM(-0x100000000ll)},
    };
    for (const auto& [msg, wp, lp] : cases) {
        LRESULT result = 0;
        ASSERT_TRUE(ipc::SendMessageToWindow(title, msg, wp, lp, &result)) << msg;
        EXPECT_EQ(result, static_cast<LRESULT>(msg + 2 * wp) + lp) << msg;
        if (msg == 0x401) {
            EXPECT_TRUE(files::Exists(user / "ready.handled"));  // handled before the send returned
        }
    }
    EXPECT_FALSE(ipc::SendMessageToWindow("Vexalin V3.6", 0x401, 0, 0));

    // Killed: the socket stays behind, is found stale and removed.
    window->Kill(SIGKILL);
    window->Wait();
    std::vector<files::FolderEntry> entries;
    // Counts names that end in ".sock". The size test comes first because substr would throw for a
    // name shorter than five characters.
    auto sockets = [&] {
        files::ListFolder(ipc::RuntimeFolder(), entries);
        int n = 0;
        for (const auto& e : entries) n += e.name.size() > 5 && e.name.substr(e.name.size() - 5) == ".sock";
        return n;
    };
    EXPECT_EQ(sockets(), 1);
    // The send and the lookup both meet the dead socket, and the folder is counted only after the
    // two of them.
    EXPECT_FALSE(ipc::SendMessageToWindow(title, 0x401, 0, 0));
    EXPECT_FALSE(ipc::FindWindowByTitle(title));
    EXPECT_EQ(sockets(), 0);

    // A new process takes the title over (also when the stale socket is still there).
    window = StartHelper("serve-window", title, user / "ready3", state);
    ASSERT_EQ(state, "listening");
    LRESULT result = 0;
    // The helper ends because of this message, yet its answer, WM_CLOSE + 0 + 0, must arrive
    // first.
    ASSERT_TRUE(ipc::SendMessageToWindow(title, WM_CLOSE, 0, 0, &result));
    EXPECT_EQ(result, static_cast<LRESULT>(WM_CLOSE));
    int code = -1;
    EXPECT_TRUE(window->Wait(-1, &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(sockets(), 0);  // a window that ends removes its socket
}

TEST_F(Ipc, WindowsOfThisProcess) {
    platform::EnsureApplication();
    std::vector<UINT> received;
    // The handler runs on this thread for both ways of sending, so the vector needs no lock. Its
    // factor of 10 turns 4 into 40 and 7 into 70 below.
    ipc::WindowMessageServer frame([&](UINT msg, WPARAM, LPARAM lp) -> LRESULT {
        received.push_back(msg);
        return lp * 10;
    });
    std::string error;
    ASSERT_TRUE(frame.Listen("Malvora", &error)) << error;
    ASSERT_TRUE(frame.Listen("Vexalin V3.5", &error)) << error;  // the title changed
    EXPECT_EQ(frame.title(), "Vexalin V3.5");

    ipc::WindowMessageServer other([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    // A title in use is refused, and the error text names it.
    EXPECT_FALSE(other.Listen("Vexalin V3.5", &error));
    EXPECT_NE(error.find("Vexalin V3.5"), std::string::npos);

    // From another thread the message goes through the socket and the GUI thread's loop.
    auto sent = std::async(std::launch::async, [] {
        LRESULT r = 0;
        bool ok = ipc::SendMessageToWindow("Vexalin V3.5", 0x530, 0, 4, &r);
        bool oldTitle = ipc::FindWindowByTitle("Malvora");
        return std::make_tuple(ok, r, oldTitle);
    });
    auto [ok, r, oldTitle] = Serve(sent);
    EXPECT_TRUE(ok);
    EXPECT_EQ(r, 40);
    EXPECT_FALSE(oldTitle);

    // On the window's own thread the handler is called directly.
    LRESULT direct = 0;
    // Going through the socket here would wait for an event loop that this very thread is not
    // turning.
    EXPECT_TRUE(ipc::SendMessageToWindow("Vexalin V3.5", 0x531, 0, 7, &direct));
    EXPECT_EQ(direct, 70);
    EXPECT_EQ(received, (std::vector<UINT>{0x530, 0x531}));

    // Stopping frees the title at once, and the server refused earlier can listen with the same
    // object.
    frame.Stop();
    EXPECT_FALSE(ipc::FindWindowByTitle("Vexalin V3.5"));
    EXPECT_TRUE(other.Listen("Vexalin V3.5", &error)) << error;
}

// A frame window of the window layer, answering the hand-over message.
class Frame : public Window {
public:
    std::vector<std::pair<UINT, LPARAM>> seen;

protected:
    // Messages from WM_USER up are recorded and answered with w + l, so 3 and 4 give 7. The rest,
    // WM_CLOSE among them, goes to the base class, which keeps the list free of ordinary window
    // traffic.
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        if (msg >= WM_USER) {
            seen.emplace_back(msg, l);
            return static_cast<LRESULT>(w) + l;
        }
        return Window::WindowProc(msg, w, l);
    }
};

TEST_F(Ipc, TitledTopLevelWindowsAreReachedFromOtherProcesses) {
    platform::EnsureApplication();
    ipc::ServeTopLevelWindows();
    Frame frame, child;
    ASSERT_TRUE(frame.Create(nullptr, RECT{0, 0, 200, 150}, WS_OVERLAPPEDWINDOW));
    ASSERT_TRUE(child.Create(&frame, RECT{0, 0, 20, 20}, WS_CHILD, 1));
    child.SetWindowText("Child Title");
    frame.SetWindowText("Malvora");
    frame.SetWindowText("Vexalin V3.5");

    auto sent = std::async(std::launch::async, [] {
        LRESULT r = 0;
        bool ok = ipc::SendMessageToWindow("Vexalin V3.5", WM_MALVORA_OPEN, 3, 4, &r);
        return std::make_tuple(ok, r, ipc::FindWindowByTitle("Malvora"), ipc::FindWindowByTitle("Child Title"));
    });
    auto [ok, r, oldTitle, childTitle] = Serve(sent);
    EXPECT_TRUE(ok);
    EXPECT_EQ(r, 7);
    EXPECT_FALSE(oldTitle);
    EXPECT_FALSE(childTitle);  // only top-level windows are reachable
    EXPECT_EQ(frame.seen, (std::vector<std::pair<UINT, LPARAM>>{{WM_MALVORA_OPEN, 4}}));

    // WM_CLOSE destroys the window while its message is being handled.
    auto closed = std::async(std::launch::async, [] {
        bool ok = ipc::SendMessageToWindow("Vexalin V3.5", WM_CLOSE, 0, 0);
        return std::make_pair(ok, ipc::FindWindowByTitle("Vexalin V3.5"));
    });
    auto [closeOk, stillThere] = Serve(closed);
    EXPECT_TRUE(closeOk);
    EXPECT_FALSE(stillThere);
    EXPECT_FALSE(::IsWindow(frame.GetSafeHwnd()));
    // Serving was switched on without naming a window, so it is switched off here before other
    // tests run in the same process.
    ipc::StopServingTopLevelWindows();
}

TEST_F(Ipc, ARuntimeFolderOpenToOthersIsRefused) {
    const std::string open = user / "shared";
    files::MakeFolders(open);
    // Set explicitly, because the umask would take bits away from a mode given at creation.
    chmod(open.c_str(), 0777);
    user.env().Set("MALVORA_RUNTIME_DIR", open);
    std::string error;
    EXPECT_EQ(ipc::RuntimeFolder(&error), "");
    EXPECT_NE(error.find(open), std::string::npos);
    LONG code = 0;
    // Without a usable folder there is no mutex at all: Create returns null and an error code
    // instead of an object that locks nothing.
    EXPECT_FALSE(ipc::NamedMutex::Create("Vexaln", true, &code));
    EXPECT_EQ(code, ERROR_PATH_NOT_FOUND);

    // The variable is read again on the next call, so the earlier refusal does not stick. Both
    // levels of this path are missing and get created.
    user.env().Set("MALVORA_RUNTIME_DIR", user / "new/runtime");
    EXPECT_EQ(ipc::RuntimeFolder(), user / "new/runtime");  // a missing folder is made private
    struct stat st {};
    stat((user / "new/runtime").c_str(), &st);
    // The mask drops the file type bits, leaving only the permissions to compare.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace

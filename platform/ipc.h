// Between processes: named mutexes and messages sent to top-level windows of
// other processes by their title.
//
// Both live in the runtime folder: $MALVORA_RUNTIME_DIR, else
// $XDG_RUNTIME_DIR/malvora, else /tmp/malvora-<uid>. It must belong to the
// user and be closed to others; it is created (mode 0700) when missing.
//
// Named mutex: an exclusive flock on "mutex-<name>-<hash>.lock". The kernel
// drops the lock when its holder exits or is killed, so the name never
// outlives a dead process. The descriptor is close-on-exec: a started child
// does not keep the mutex.
//
// Window messages: a window that wants to be found by its title listens on a
// local socket "win-<hash of the title>.sock" through a WindowMessageServer.
// SendMessageToWindow connects, sends (message, wParam, lParam, title) and
// blocks until the receiver's handler has returned, then hands back its
// LRESULT, as SendMessage does. A socket left behind by a dead process is
// found (the connection is refused) and removed.
#pragma once

#include "platform/wintypes.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class QSocketNotifier;

namespace ipc {

// The runtime folder (created when missing); empty with *error when it is
// unusable (owned by someone else, or writable by group or others).
std::string RuntimeFolder(std::string* error = nullptr);

class NamedMutex {
public:
    // Opens the mutex of that name, as CreateMutex does: *lastError becomes
    // ERROR_ALREADY_EXISTS when another live holder has it (then this object
    // does not own it, whatever initialOwner says), else ERROR_SUCCESS, and
    // with initialOwner the caller owns it. Null when the runtime folder or
    // the lock file cannot be used (*lastError is then a Win32 error code).
    // Two objects of one name conflict even inside one process.
    static std::unique_ptr<NamedMutex> Create(const std::string& name, bool initialOwner, LONG* lastError = nullptr);

    ~NamedMutex();  // releases the mutex when owned
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Waits until this object owns the mutex: at once when free, else when the
    // holder releases it, exits or is killed. timeoutMs may be INFINITE.
    // Returns WAIT_OBJECT_0 or WAIT_TIMEOUT (WAIT_FAILED on an error).
    // Ownership is counted: each successful wait needs one Release.
    DWORD Wait(DWORD timeoutMs);
    // Gives up one count of ownership; false when not owned.
    bool Release();
    bool owned() const { return ownCount_ > 0; }

    // True when a live holder (another process or another object) has it.
    static bool IsHeld(const std::string& name);

private:
    explicit NamedMutex(int fd) : fd_(fd) {}
    int fd_;
    int ownCount_ = 0;
};

// Receives the messages sent to one titled top-level window. Create it on the
// GUI thread: the handler runs there, from the Qt event loop (a
// QCoreApplication must exist and run its loop).
class WindowMessageServer {
public:
    using Handler = std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)>;

    explicit WindowMessageServer(Handler handler);
    ~WindowMessageServer();  // stops listening
    WindowMessageServer(const WindowMessageServer&) = delete;
    WindowMessageServer& operator=(const WindowMessageServer&) = delete;

    // Starts (or moves, when the window's title changes) listening under the
    // title. Fails (false, *error) when a live window of another process
    // already has that title, or the runtime folder is unusable.
    bool Listen(const std::string& title, std::string* error = nullptr);
    // Stops listening and removes the socket (when it is still this one's).
    void Stop();

    const std::string& title() const { return title_; }
    bool listening() const { return listenFd_ >= 0; }

private:
    struct Connection;
    void Accept();
    void Read(Connection* c);
    void Drop(Connection* c);

    Handler handler_;
    std::string title_;
    std::string socketPath_;
    unsigned long long socketInode_ = 0;
    int listenFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::map<Connection*, std::unique_ptr<Connection>> connections_;
};

// True when a live window of that exact title listens (in any process).
// A stale socket of a dead process is removed on the way.
bool FindWindowByTitle(const std::string& title);

// Sends the message to the window of that exact title and waits until its
// handler has returned; *result receives the handler's LRESULT. False when no
// live window has the title, or the receiver ended (or timeoutMs, when not
// negative, passed) before it answered. A window of this process served on the
// calling thread is called directly.
bool SendMessageToWindow(const std::string& title, UINT message, WPARAM wParam, LPARAM lParam,
                         LRESULT* result = nullptr, int timeoutMs = -1);

// Makes the titled top-level windows of this process (platform/window.h)
// reachable from other processes: from this call on, each one listens under
// its title, follows title changes and stops when destroyed; a message sent
// to it is delivered with SendMessage(hwnd, ...) on the GUI thread. Call once
// on the GUI thread at start-up; later calls do nothing. A title that a live
// window of another process already has is not taken over.
void ServeTopLevelWindows();
// Stops serving them (and removes their sockets).
void StopServingTopLevelWindows();

}  // namespace ipc

// Top-level windows of the window layer found and reached by title from other
// processes: one message server per titled top-level window.
#include "platform/ipc.h"
#include "platform/window.h"

#include <map>

namespace ipc {
namespace {

struct Served {
    int observer = 0;
    std::map<HWND, std::unique_ptr<WindowMessageServer>> servers;
};

// The holder itself is never destroyed: servers left at exit must not be torn
// down after Qt is gone.
std::unique_ptr<Served>& State() {
    static auto* state = new std::unique_ptr<Served>;
    return *state;
}

void OnTitle(HWND hwnd, const std::string& title) {
    Served* s = State().get();
    if (!s) return;
    if (title.empty()) {
        // Destroyed (or untitled): the server may be the one whose handler runs
        // right now; it touches nothing of itself after the handler returns.
        s->servers.erase(hwnd);
        return;
    }
    auto& server = s->servers[hwnd];
    if (!server)
        server = std::make_unique<WindowMessageServer>(
            [hwnd](UINT msg, WPARAM wParam, LPARAM lParam) { return ::SendMessage(hwnd, msg, wParam, lParam); });
    if (!server->Listen(title)) s->servers.erase(hwnd);
}

}  // namespace

void ServeTopLevelWindows() {
    if (State()) return;
    State() = std::make_unique<Served>();
    State()->observer = platform::AddTitleObserver(OnTitle);
}

void StopServingTopLevelWindows() {
    if (!State()) return;
    platform::RemoveTitleObserver(State()->observer);
    // Emptied before the servers go: a closing window finds nothing to serve.
    std::unique_ptr<Served> served = std::move(State());
}

}  // namespace ipc

#include "app/CMalvoraApp.h"

#include "core/Registry.h"
#include "core/VexalinRegEditInfo.h"
#include "core/VtkThreadCount.h"
#include "platform/process.h"
#include "platform/ui.h"
#include "platform/window_gl.h"

#include <chrono>
#include <thread>

namespace {

// Stores the command line for the running program; false when it could not
// be written (the running program would open a stale one).
bool StoreCommandLine(const std::string& commandLine) {
    CRegistry reg(HKEY_LOCAL_MACHINE);
    if (!reg.CreateKey(HKEY_LOCAL_MACHINE, VexalinRegEditInfo::kAppInfoKey)) return false;
    const bool written = reg.WriteString("toothdataForOpen", commandLine);
    reg.Close();
    std::string stored;
    VexalinRegEditInfo::GetToothDataForOpen(stored);
    return written && stored == commandLine;
}

}  // namespace

CMalvoraApp::~CMalvoraApp() { frame_.reset(); }

std::string CMalvoraApp::AbsoluteCommandLine(const std::string& executable, const std::vector<std::string>& arguments,
                                             const std::string& currentFolder) {
    std::vector<std::string> absolute;
    for (const std::string& a : arguments) {
        if (a.empty() || a[0] == '/' || currentFolder.empty()) absolute.push_back(a);
        else absolute.push_back(currentFolder + "/" + a);
    }
    return process::BuildCommandLine(executable, absolute);
}

BOOL CMalvoraApp::InitInstance(const std::string& programFolder, const std::string& commandLine) {
    if (!CheckSingleInstance(commandLine)) return FALSE;
    // From here on a titled window is found by a second start.
    ipc::ServeTopLevelWindows();
    // The start fills hundreds of megabytes of the heap (the case's meshes,
    // the drawing's buffers); whole huge pages cost a fraction of the faults.
    process::GrowHeapOnHugePages(std::size_t(512) << 20);
    // Every draw takes bounds and ranges through VTK's parallel loops.
    SettleVtkThreadCount();
    frame_ = std::make_unique<CMainFrame>();
    frame_->GetDisplayPanel()->PutOffToolWindows();
    if (!frame_->CreateFrame(programFolder, parts_)) {
        frame_.reset();
        exitCode_ = 1;
        return FALSE;
    }
    // No window manager may be there to maximise it: the frame takes the screen.
    frame_->ShowWindow(SW_SHOWMAXIMIZED);
    frame_->MoveWindow(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), TRUE);
    frame_->UpdateWindow();
    frame_->SetWindowText(CMainFrame::kTitle);
    if (CMalvoraView* view = frame_->GetActiveView()) {
        // The window shows with its background before the case is read,
        // instead of staying black until the case is drawn; its largest
        // files are read meanwhile.
        view->displayPanel.PrefetchCommandLineCase(commandLine);
        platform::GLWaitForFirstFrame(view->displayPanel.GetSafeHwnd(), kFirstFrameWaitMs);
        view->displayPanel.CreateToolWindows();
        view->displayPanel.OpenFromCommandLine(commandLine);
    }
    return TRUE;
}

BOOL CMalvoraApp::CheckSingleInstance(const std::string& commandLine) {
    LONG error = ERROR_SUCCESS;
    instance_ = ipc::NamedMutex::Create(kInstanceMutex, true, &error);
    if (!instance_) return TRUE;
    if (error != ERROR_ALREADY_EXISTS) return TRUE;
    return HandOver(commandLine);
}

BOOL CMalvoraApp::HandOver(const std::string& commandLine) {
    // The running program may still be starting: wait for its window, or
    // become the running program when it ends meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWindowWaitMs);
    while (!ipc::FindWindowByTitle(CMainFrame::kTitle)) {
        if (instance_->Wait(100) == WAIT_OBJECT_0) return TRUE;
        if (std::chrono::steady_clock::now() >= deadline) {
            instance_.reset();
            AppMessageBox("The running Vexalin does not answer; the case was not opened.", MB_OK | MB_ICONWARNING);
            exitCode_ = 2;
            return FALSE;
        }
    }
    instance_.reset();

    // Second starts one at a time: each one's value is read before the next writes.
    LONG handOverError = ERROR_SUCCESS;
    std::unique_ptr<ipc::NamedMutex> handOver = ipc::NamedMutex::Create(kHandOverMutex, false, &handOverError);
    if (handOver) handOver->Wait(INFINITE);
    if (!StoreCommandLine(commandLine)) {
        AppMessageBox("The case could not be handed to the running Vexalin: the settings cannot be written.",
                      MB_OK | MB_ICONWARNING);
        exitCode_ = 3;
        return FALSE;
    }
    LRESULT result = 0;
    if (!ipc::SendMessageToWindow(CMainFrame::kTitle, CMainFrame::kOpenHandedOver, 0, 0, &result)) {
        AppMessageBox("The running Vexalin ended before it opened the case.", MB_OK | MB_ICONWARNING);
        exitCode_ = 4;
        return FALSE;
    }
    exitCode_ = 0;
    return FALSE;
}

void CMalvoraApp::CloseMainWindow() {
    if (frame_ && frame_->GetSafeHwnd()) frame_->SendMessage(WM_CLOSE);
}

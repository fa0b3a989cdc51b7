// The program's start-up: the single-instance check with the hand-over of a
// second start's command line, then the frame, view and working panel, shown
// maximised, with the command line's case opened.
#pragma once

#include "app/CMainFrame.h"
#include "platform/ipc.h"

#include <memory>
#include <string>

class PanelPartFactory;

class CMalvoraApp {
public:
    // The mutex whose holder is the running program.
    static constexpr const char* kInstanceMutex = "Vexaln";
    // Second starts hand over one at a time under this one.
    static constexpr const char* kHandOverMutex = "Vexaln hand-over";
    // How long a second start waits for the first one's window.
    static constexpr int kWindowWaitMs = 30000;
    // How long a start waits for its window's first frame before it opens the case.
    static constexpr int kFirstFrameWaitMs = 2000;

    // parts: what the higher libraries make for the panel (not owned; may be null).
    explicit CMalvoraApp(const PanelPartFactory* parts = nullptr) : parts_(parts) {}
    ~CMalvoraApp();

    // False ends the program before any window of its own exists; ExitCode()
    // then says whether a hand-over succeeded (0) or failed.
    BOOL InitInstance(const std::string& programFolder, const std::string& commandLine);
    // True when this process is to run; false when it handed the command
    // line to the running program (or failed to).
    BOOL CheckSingleInstance(const std::string& commandLine);
    // The command line with its case path made absolute, as the running
    // program (whose current folder differs) must read it.
    static std::string AbsoluteCommandLine(const std::string& executable, const std::vector<std::string>& arguments,
                                           const std::string& currentFolder);

    CMainFrame* GetMainWnd() const { return frame_.get(); }
    int ExitCode() const { return exitCode_; }
    // Closes the frame as a close from outside does (the case closes first).
    void CloseMainWindow();

private:
    BOOL HandOver(const std::string& commandLine);

    const PanelPartFactory* parts_;
    std::unique_ptr<ipc::NamedMutex> instance_;
    std::unique_ptr<CMainFrame> frame_;
    int exitCode_ = 0;
};

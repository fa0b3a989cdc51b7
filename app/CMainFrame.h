// The program's main frame: titled "Vexalin V3.5" (how a second start finds
// it), it holds the view and the case-ownership record, keeps its width at
// its client height times the screen's aspect while not maximised, closes the
// case before it closes, and opens what a second start hands over.
#pragma once

#include "app/CMalvoraView.h"
#include "app/UserInformation.h"
#include "platform/window.h"

#include <memory>
#include <optional>
#include <string>

class PanelPartFactory;

class CMainFrame : public Window {
public:
    static constexpr const char* kTitle = "Vexalin V3.5";
    // A second start's command line waits in the registry for this message.
    static constexpr UINT kOpenHandedOver = WM_USER + 0x130;
    // Posted when the question about unkept moves was answered (wParam: let go).
    static constexpr UINT kMovesAnswered = WM_USER + 0x131;

    CMainFrame() = default;
    ~CMainFrame() override;

    // Creates the frame, its view and the working panel on the program
    // folder, with the parts the factory makes (not owned, may be null).
    BOOL CreateFrame(const std::string& programFolder, const PanelPartFactory* parts);

    CMalvoraView* GetActiveView() { return view_.GetSafeHwnd() ? &view_ : nullptr; }
    CDisplayPanel* GetDisplayPanel() { return &view_.displayPanel; }
    UserInformation* GetUserInformation() const { return userInfo.get(); }
    // When set, the end of the frame ends the application's event loop.
    void SetQuitOnDestroy(bool quit) { quitOnDestroy_ = quit; }

    std::unique_ptr<UserInformation> userInfo;

protected:
    int OnCreate() override;
    void OnClose() override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    // The open case is closed first; a close asked for during its question
    // then ends the program instead of the open.
    void OpenHandedOver(const std::string& commandLine);
    void DropWaiting();

    CMalvoraView view_;
    bool quitOnDestroy_ = false;
    // Requests from outside that came while the question about unkept moves
    // was open: its answer answers them too.
    bool closeWaiting_ = false;
    std::optional<std::string> handOverWaiting_;
};

/*
 * Creates the frame, then the view and panel inside it, and decides when a close or a handed-over
 * command line goes ahead. While the panel asks about unkept moves, such requests are parked in
 * closeWaiting_ and handOverWaiting_. The panel's answer comes back as the posted kMovesAnswered,
 * and OnWndMsg then drops or resumes them.
 */
#include "app/CMainFrame.h"

#include "core/VexalinRegEditInfo.h"

CMainFrame::~CMainFrame() {
    // The view (and the panel on it) goes before the frame's window.
    view_.DestroyWindow();
    DestroyWindow();
}

BOOL CMainFrame::CreateFrame(const std::string& programFolder, const PanelPartFactory* parts) {
    // Set before the windows exist, because the view's OnCreate already creates the panel's
    // window.
    CDisplayPanel& panel = view_.displayPanel;
    panel.SetProgramFolder(programFolder);
    panel.SetPartFactory(parts);
    const RECT rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (!Create(nullptr, rect, WS_OVERLAPPEDWINDOW, 0, kTitle)) return FALSE;
    // userInfo is made in OnCreate, so it can be passed on only once Create has succeeded.
    panel.SetUserInformation(userInfo.get());
    RECT client;
    GetClientRect(&client);
    if (!view_.Create(this, client, WS_CHILD | WS_VISIBLE, 0)) return FALSE;
    panel.SetMovesAnswered([this](bool letGo) { PostMessage(kMovesAnswered, letGo ? 1 : 0, 0); });
    return TRUE;
}

int CMainFrame::OnCreate() {
    if (Window::OnCreate() == -1) return -1;
    // The frame has no menu bar: the menu reached only the empty document.
    userInfo = std::make_unique<UserInformation>();
    return 0;
}

void CMainFrame::OnClose() {
    if (CMalvoraView* view = GetActiveView()) {
        if (view->displayPanel.IsAskingAboutMoves()) {
            closeWaiting_ = true;
            return;
        }
        if (!view->displayPanel.CaseWindow().CloseCase()) {
            DropWaiting();
            return;
        }
    }
    Window::OnClose();
}

void CMainFrame::OpenHandedOver(const std::string& commandLine) {
    CDisplayPanel& panel = view_.displayPanel;
    if (panel.GetCase().Arch() && !panel.CaseWindow().CloseCase()) {
        DropWaiting();
        return;
    }
    // OnClose only sets this flag while the question is open, so it is tested after CloseCase has
    // returned.
    if (closeWaiting_) {
        DropWaiting();
        PostMessage(WM_CLOSE);
        return;
    }
    panel.OpenFromCommandLine(commandLine);
}

void CMainFrame::DropWaiting() {
    closeWaiting_ = false;
    handOverWaiting_.reset();
}

void CMainFrame::OnDestroy() {
    Window::OnDestroy();
    if (quitOnDestroy_) QuitApplication(0);
}

void CMainFrame::OnSize(UINT type, int cx, int cy) {
    Window::OnSize(type, cx, cy);
    // The view has no window until CreateFrame's second step, so an earlier size is skipped.
    if (view_.GetSafeHwnd()) view_.MoveWindow(0, 0, cx, cy, TRUE);
}

BOOL CMainFrame::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg == WM_SIZE && wParam != SIZE_MAXIMIZED) {
        const float h = static_cast<float>(HIWORD(lParam));
        if (h < 100.0f) return FALSE;
        // On a 1920 by 1080 screen a client height of 540 gives a width of 960; with the left edge
        // at 100 the right edge becomes 1060.
        const float aspect =
            static_cast<float>(GetSystemMetrics(SM_CXSCREEN)) / static_cast<float>(GetSystemMetrics(SM_CYSCREEN));
        const float n = h * aspect;
        lParam = MAKELPARAM(static_cast<int>(n), static_cast<int>(h));
        RECT rect;
        GetWindowRect(&rect);
        rect.right = static_cast<int>(static_cast<float>(rect.left) + n);
        MoveWindow(rect, TRUE);
    } else if (msg == kOpenHandedOver) {
        std::string commandLine;
        // Read at once: the next second start may overwrite the registry value as soon as this
        // message returns.
        VexalinRegEditInfo::GetToothDataForOpen(commandLine);
        // The second start is let go at once; its case waits for the answer.
        if (GetActiveView() && view_.displayPanel.IsAskingAboutMoves()) handOverWaiting_ = commandLine;
        else if (GetActiveView()) OpenHandedOver(commandLine);
    } else if (msg == kMovesAnswered) {
        // "No" keeps the case for what waited too; "Yes" lets it go on, a
        // close before a hand-over.
        if (wParam == 0) {
            DropWaiting();
        } else if (closeWaiting_) {
            DropWaiting();
            PostMessage(WM_CLOSE);
        } else if (handOverWaiting_) {
            // A copy, because OpenHandedOver may call DropWaiting, which would destroy the string
            // its parameter refers to.
            const std::string commandLine = *handOverWaiting_;
            handOverWaiting_.reset();
            OpenHandedOver(commandLine);
        }
    }
    return Window::OnWndMsg(msg, wParam, lParam, result);
}

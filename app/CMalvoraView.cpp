#include "app/CMalvoraView.h"

CMalvoraView::~CMalvoraView() {
    // The panel's window goes before the view's.
    displayPanel.DestroyWindow();
}

int CMalvoraView::OnCreate() {
    if (Window::OnCreate() == -1) return -1;
    displayPanel.Create(this, RECT{0, 0, 200, 150}, WS_CHILD | WS_VISIBLE, kPanelId);
    return 0;
}

void CMalvoraView::OnSize(UINT type, int cx, int cy) {
    Window::OnSize(type, cx, cy);
    if (!displayPanel.GetSafeHwnd()) return;
    RECT client;
    GetClientRect(&client);
    displayPanel.MoveWindow(client, TRUE);
    displayPanel.Invalidate(FALSE);
}

BOOL CMalvoraView::OnSetCursor(HWND hwnd, UINT hitTest, UINT message) {
    return Window::OnSetCursor(hwnd, hitTest, message);
}

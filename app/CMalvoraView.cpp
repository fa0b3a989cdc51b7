#include "app/CMalvoraView.h"

#include "app/IPanelCaseParts.h"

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
    // The modes that pick points on the teeth show a cross: the measuring
    // tool, attachments being placed, the crowding arch and the point markers.
    IToothButtonCollection* attachments = displayPanel.GetCase().GetAttachmentCollection();
    const bool picksPoints =
        displayPanel.GetDistanceTool().IsActive() ||
        (displayPanel.GetCase().GetDataVersion() <= 3.0f && attachments && attachments->IsEditMode()) ||
        displayPanel.CaseWindow().IsCrowdingMode() || displayPanel.IsPointMarkerModeOn();
    if (picksPoints) {
        ::SetCursor(::LoadCursor(nullptr, IDC_CROSS));
        return TRUE;
    }
    return Window::OnSetCursor(hwnd, hitTest, message);
}

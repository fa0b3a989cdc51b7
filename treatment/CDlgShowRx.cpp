#include "treatment/CDlgShowRx.h"

#include <QCoreApplication>
#include <QDialog>

#include <memory>

CDlgShowRx* CDlgShowRx::Open(Window* parent) {
    std::unique_ptr<CDlgShowRx> view(new CDlgShowRx(parent));
    if (!view->CreateModeless(parent)) return nullptr;
    view->GetDialogWidget()->show();
    // From here the window owns the object: PostNcDestroy frees it.
    return view.release();
}

void CDlgShowRx::OnCancel() {
    Dialog::OnCancel();
    // Destroyed once the close has been handled, not inside its own handler.
    HWND window = GetSafeHwnd();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [window] { ::DestroyWindow(window); }, Qt::QueuedConnection);
}

BOOL CDlgShowRx::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kUnusedCommand) return TRUE;
    return Dialog::OnCommand(wParam, lParam);
}

void CDlgShowRx::PostNcDestroy() {
    // The modeless pattern: the window's end is the object's end.
    std::unique_ptr<CDlgShowRx> self(this);
}

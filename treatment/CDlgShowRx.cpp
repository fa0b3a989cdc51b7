#include "treatment/CDlgShowRx.h"

#include "treatment/PlanFileNames.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QDialog>

#include <memory>

CDlgShowRx* CDlgShowRx::Open(Window* parent, const std::string& caseFolder) {
    std::unique_ptr<CDlgShowRx> view(new CDlgShowRx(parent));
    view->caseFolder_ = caseFolder;
    if (!view->CreateModeless(parent)) return nullptr;
    view->GetDialogWidget()->show();
    // From here the window owns the object: PostNcDestroy frees it.
    return view.release();
}

BOOL CDlgShowRx::OnInitDialog() {
    if (caseFolder_.empty()) return TRUE;
    QDialog* d = GetDialogWidget();
    auto* grid = new QGridLayout(d);
    const char* titles[2] = {"上颌方案", "下颌方案"};
    for (int jaw = 0; jaw < 2; ++jaw) {
        grid->addWidget(new QLabel(QString::fromUtf8(titles[jaw]), d), 0, jaw);
        lists_[jaw] = new QListWidget(d);
        // Older plans keep their Chinese jaw signs; they are the case's plans too.
        for (const std::string& name : planfiles::ListJawPlans(planfiles::JawFolder(caseFolder_, jaw), jaw, true))
            lists_[jaw]->addItem(QString::fromStdString(name));
        grid->addWidget(lists_[jaw], 1, jaw);
    }
    d->resize(460, 320);
    return TRUE;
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

/*
 * Builds a small window with three command buttons and passes new and load on to the plan commands
 * of the panel. SetCaseWindow, or a direct setter, has to supply those commands first; while the
 * pointer is null, the two buttons are accepted and do nothing. Closing also switches plan
 * management off, so the mode, its toolbar button and the window end together.
 */
#include "analysis/CDlgTpManagement.h"

#include "app/ICaseWindow.h"
#include "app/IPlanManagement.h"
#include "platform/DialogButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CDlgTpManagement::CDlgTpManagement() : Dialog("方案管理") {}

// A null panel clears the commands as well, so no pointer into a panel that is gone stays behind.
void CDlgTpManagement::SetCaseWindow(ICaseWindow* p) { plans = p ? &p->PlanManagement() : nullptr; }

BOOL CDlgTpManagement::OnInitDialog() {
    Dialog::OnInitDialog();
    QDialog* d = GetDialogWidget();
    auto* layout = new QVBoxLayout(d);
    // SetFixedSize ties the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* title = new QLabel(QString::fromUtf8("方 案 管 理"), d);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* row = new QHBoxLayout;
    row->addWidget(CommandButton(*this, d, QString::fromUtf8("新建"), kNew, ReturnKey::GoesToDialog));
    row->addWidget(CommandButton(*this, d, QString::fromUtf8("导入"), kImport, ReturnKey::GoesToDialog));
    row->addWidget(CommandButton(*this, d, QString::fromUtf8("导出"), kExport, ReturnKey::GoesToDialog));
    layout->addLayout(row);
    return TRUE;
}

BOOL CDlgTpManagement::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case kNew:
        if (plans) plans->OnNewTreatmentPlan();
        return TRUE;
    case kImport:
        if (plans) plans->OnLoadTreatmentPlan();
        return TRUE;
    case kExport:
        return TRUE;
    // Return, with no OK button, leaves the window open.
    case IDOK:
        return TRUE;
    default:
        return Dialog::OnCommand(wParam, lParam);
    }
}

void CDlgTpManagement::OnClose() {
    // The window may have been opened with plan management off: a plain
    // switch would then turn it on behind a released button.
    if (plans) {
        if (plans->IsPlanManagementOn()) plans->TogglePlanManagement();
        plans->ReleasePlanManagementButton();
    }
    Dialog::OnClose();
}

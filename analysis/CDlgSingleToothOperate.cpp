/*
 * Hosts one child view that fills the dialog and forwards the arch, the gum lines and the tooth
 * selection to it. The arch and gum lines are also kept here, so values set before the view exists
 * reach it when CreateHidden builds it. A selection is not kept: one made before then is dropped.
 */
#include "analysis/CDlgSingleToothOperate.h"

#include "app/ICaseWindow.h"
#include "app/IGumLineInfo.h"
#include "app/PlanningCase.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "scene/CSingleToothOperateWnd.h"
#include "scene/ToolButtonIds.h"

#include <QDialog>

CDlgSingleToothOperate::CDlgSingleToothOperate() : Dialog(kCaption) {}

CDlgSingleToothOperate::~CDlgSingleToothOperate() {
    if (view) view->ClearArch();
}

bool CDlgSingleToothOperate::CreateHidden(Window* parent) {
    if (!CreateModeless(parent)) return false;
    RECT client;
    GetClientRect(&client);
    view = std::make_unique<CSingleToothOperateWnd>();
    if (!view->Create(this, client, WS_CHILD | WS_VISIBLE, 1)) {
        view.reset();
        return false;
    }
    if (arch) view->SetArch(arch);
    SetGumLines(gumLines);
    return true;
}

void CDlgSingleToothOperate::SetGumLines(IGumLineInfo* lines) {
    gumLines = lines;
    if (view) view->SetGumLineInfo(lines ? lines->GetSingleToothView() : nullptr);
}

BOOL CDlgSingleToothOperate::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(kCaption);
    GetDialogWidget()->resize(300, 300);
    return TRUE;
}

// A size change before the view exists is skipped; CreateHidden gives the view the client
// rectangle itself.
void CDlgSingleToothOperate::OnSize(UINT type, int cx, int cy) {
    Dialog::OnSize(type, cx, cy);
    if (view && view->GetSafeHwnd()) view->MoveWindow(0, 0, cx, cy);
}

void CDlgSingleToothOperate::SetArch(vtkSmartPointer<DentalArchAssembly> clone) {
    arch = std::move(clone);
    if (view) view->SetArch(arch);
}

void CDlgSingleToothOperate::ClearArch() {
    if (view) view->ClearArch();
    arch = nullptr;
}

void CDlgSingleToothOperate::SelectTooth(ToothActor* tooth, ViewCamera* camera) {
    if (!view) return;
    view->SelectTooth(tooth, camera);
    if (camera) view->AlignCamera(camera);
}

void CDlgSingleToothOperate::OnClose() {
    if (panel) {
        // The toggle is called only while the panel reports the view on, so closing does not flip
        // a view that is already off.
        if (panel->IsSingleToothViewOn()) panel->ToggleSingleToothView();
        panel->ReleaseToolbarButton(toolbutton::kSingleTooth);
    }
    Show(false);
}

// The single-tooth window: a frame over the single-tooth view, which shows
// the selected tooth of the panel's arch copy from the main view's direction.
#pragma once

#include "app/IPanelToolWindows.h"
#include "platform/ui.h"

#include <memory>

class ICaseWindow;
class CSingleToothOperateWnd;

class CDlgSingleToothOperate : public Dialog, public ISingleToothWindow {
public:
    enum { IDD = 149 };
    static constexpr const char* kCaption = "Display single tooth";

    CDlgSingleToothOperate();
    ~CDlgSingleToothOperate() override;

    // ---- IToolWindow
    bool CreateHidden(Window* parent) override;
    void SetCaseWindow(ICaseWindow* p) override { panel = p; }
    void Show(bool show) override { ShowWindow(show ? SW_SHOW : SW_HIDE); }
    Window* GetWindow() override { return this; }

    // ---- ISingleToothWindow
    void SetArch(vtkSmartPointer<DentalArchAssembly> clone) override;
    void ClearArch() override;
    // Handed on to the view, which edits and clears the current tooth's line.
    void SetGumLines(IGumLineInfo* lines) override;
    void SelectTooth(ToothActor* tooth, ViewCamera* camera) override;

    CSingleToothOperateWnd* GetView() const { return view.get(); }
    BOOL OnInitDialog() override;
    // Enter keeps the window for the next showing: it only hides it.
    void OnOK() override { Show(false); }
    void OnCancel() override { Show(false); }

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void OnClose() override;

private:
    ICaseWindow* panel = nullptr;  // the owner
    std::unique_ptr<CSingleToothOperateWnd> view;
    vtkSmartPointer<DentalArchAssembly> arch;
    IGumLineInfo* gumLines = nullptr;  // the case's
};

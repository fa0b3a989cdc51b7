// Commands of the working panel that open windows: the tooth-data settings
// window, the naming dialog, the program's web page and the planting dialog;
// the plan step reports the maintenance window asks for.
#include "app/CDisplayPanel.h"

#include "app/CMenuList.h"
#include "app/IPanelToolWindows.h"
#include "app/IPanelOverlayTools.h"
#include "app/IPlantingDialog.h"
#include "app/IToothNamingDialog.h"
#include "app/PanelPartFactory.h"
#include "core/VexalinRegEditInfo.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/ui.h"
#include "scene/OverlayRenderer.h"

void CDisplayPanel::OpenToothDataSettings() {
    if (!Arch() || !partFactory) return;
    if (!toothDataSettingDialog) {
        toothDataSettingDialog = partFactory->MakeToolWindow(PanelPartFactory::ToolWindow::ToothDataSetting);
        if (!toothDataSettingDialog) return;
        toothDataSettingDialog->CreateHidden(this);
    }
    toothDataSettingDialog->SetCaseWindow(this);
    ShowToolWindowBesideTeeth(toothDataSettingDialog.get());
}

IReferencePointPicker* CDisplayPanel::ReferencePointPicker() const {
    if (!toothDataSettingDialog) return nullptr;
    Window* window = toothDataSettingDialog->GetWindow();
    if (!window || !window->IsWindowVisible()) return nullptr;
    return toothDataSettingDialog->GetReferencePointPicker();
}

void CDisplayPanel::OnToothNamingSettings() {
    std::unique_ptr<IToothNamingDialog> dialog = partFactory ? partFactory->MakeToothNamingDialog() : nullptr;
    if (!dialog) return;
    dialog->RunModal(Overlay() ? Overlay()->GetMoveInfo() : nullptr, this);
    // The selected tooth's label shows the scheme now chosen.
    if (selectedTooth) {
        ShowReadoutFor(selectedTooth);
        Render();
    }
}

void CDisplayPanel::OpenMaintenanceWindow(UINT command) {
    using Kind = PanelPartFactory::ToolWindow;
    const std::map<UINT, Kind> kinds = {{CMenuList::kAdjustCoor, Kind::AdjustCoor},
                                        {CMenuList::kPlanManagement, Kind::PlanManagement}};
    const auto kind = kinds.find(command);
    if (!Arch() || !partFactory || kind == kinds.end()) return;
    std::unique_ptr<IToolWindow>& window = maintenanceWindows[command];
    if (!window) {
        window = partFactory->MakeToolWindow(kind->second);
        if (!window) return;
        window->CreateHidden(this);
    }
    window->SetCaseWindow(this);
    ShowToolWindowBesideTeeth(window.get());
}

void CDisplayPanel::OpenWebPage() {
    // The maker's address as the program's settings give it, else the
    // product page that comes with the program; the viewer runs on its own.
    std::string address;
    VexalinRegEditInfo::GetMakerPage(address);
    if (address.empty()) address = files::JoinPath(programFolder, kProductPage);
    const bool local = address.find("://") == std::string::npos;
    std::string error;
    if (local && !files::Exists(address))
        MessageBox(GetSafeHwnd(), "The product page cannot be found:\n" + address, "", MB_OK | MB_ICONWARNING);
    else if (!process::OpenDocument(address, &error))
        MessageBox(GetSafeHwnd(), "The web page cannot be opened:\n" + address + (error.empty() ? "" : "\n" + error), "",
                   MB_OK | MB_ICONWARNING);
}

void CDisplayPanel::OpenPlantingDialog() {
    std::unique_ptr<IPlantingDialog> dialog = partFactory && Arch() ? partFactory->MakePlantingDialog() : nullptr;
    if (!dialog) return;
    dialog->SetDentalArch(Arch());
    dialog->SetCaseWindow(this);
    // The dialog draws nothing: the new teeth show in the next frame.
    if (dialog->RunModal() == IDOK) Render();
}

bool CDisplayPanel::ExportStepReports(int jaw, const std::string& folder, int firstNumber, std::string* unwritten) {
    IPanelTimeline* timeline = Arch() ? Timeline() : nullptr;
    return timeline && timeline->ExportStepReports(jaw, folder, this, firstNumber, unwritten);
}

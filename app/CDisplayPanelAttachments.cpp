// The attachment and bracket tool: its edit mode, chooser and delete command.
#include "app/CDisplayPanel.h"

#include "app/IPanelCaseParts.h"
#include "app/IPanelOverlayTools.h"
#include "app/IPanelToolWindows.h"
#include "platform/ui.h"
#include "scene/ToolButtonIds.h"

// Switches the editing of attachments and brackets on and off and finds the library and chooser
// that go with the edited collection, where kind 1 means brackets. Data up to version 3.0 uses
// library 0 for both kinds; above it brackets use 2 and the rest 1, whereas the chooser depends on
// the kind alone. OnAttachmentTool toggles the mode, while LeaveItemEditing just ends it and
// releases the toolbar button as well.
IPanelTypeLibrary* CDisplayPanel::TypeLibraryOf(IToothButtonCollection* collection) const {
    if (!collection) return nullptr;
    if (planningCase->GetDataVersion() <= 3.0f) return TypeLibrary(0);
    return TypeLibrary(collection->GetKind() == 1 ? 2 : 1);
}

IPanelTypeLibrary* CDisplayPanel::GetAttachmentTypeLibrary() const {
    if (!Arch()) return nullptr;
    return TypeLibrary(planningCase->GetDataVersion() <= 3.0f ? 0 : 1);
}

IToolWindow* CDisplayPanel::ChooserOf(IToothButtonCollection* collection) const {
    if (!collection) return nullptr;
    if (collection->GetKind() == 1) return bracketSelectDialog.get();
    return attachmentSelectDialog.get();
}

void CDisplayPanel::LeaveItemEditing() {
    IToothButtonCollection* items = ToothItemCollection();
    if (!items || !items->IsEditMode()) return;
    ReleaseToolbarButton(toolbutton::kAttachments);
    items->SetEditMode(false);
    if (IPanelTypeLibrary* library = TypeLibraryOf(items)) library->SetActive(false);
    items->ReleaseSelection();
    if (IToolWindow* chooser = ChooserOf(items)) chooser->Show(false);
}

void CDisplayPanel::OnAttachmentTool() {
    IToothButtonCollection* items = ToothItemCollection();
    if (!Arch() || !items) return;
    items->SetEditMode(!items->IsEditMode());
    items->ReleaseSelection();
    // Read back from the collection after the toggle, so library and chooser follow the state it
    // really took.
    const bool on = items->IsEditMode();
    if (IPanelTypeLibrary* library = TypeLibraryOf(items)) library->SetActive(on);
    if (on) {
        ExitOtherModes(toolbutton::kAttachments);
        if (selectedTooth) DeselectTooth(selectedTooth);
        if (items->GetKind() == 1) {
            if (bracketSelectDialog) {
                ShowToolWindowBesideTeeth(bracketSelectDialog.get());
                bracketSelectDialog->SelectFirstItem();
            }
        } else if (attachmentSelectDialog) {
            ShowToolWindowBesideTeeth(attachmentSelectDialog.get());
            attachmentSelectDialog->SelectFirstItem();
        }
    } else {
        if (IToolWindow* chooser = ChooserOf(items)) chooser->Show(false);
        if (items->GetKind() == 1 && bracketSelectDialog) bracketSelectDialog->ShowToothLabels(false, -1);
    }
    Render();
}

void CDisplayPanel::DeleteSelectedAttachment() {
    IToothButtonCollection* items = ToothItemCollection();
    // A redraw follows just when something was deleted.
    if (items && items->DeleteSelected()) Render();
}

void CDisplayPanel::OnAutoFineTune() {
    if (!Arch() || planningCase->GetDataVersion() <= 3.0f) return;
    // The bookmark is added before the bracket commands run, so it keeps the poses from before
    // them.
    if (MessageBox(GetSafeHwnd(), kAutoFineTuneNotice, "", MB_OK | MB_ICONINFORMATION) == IDOK) OnAddBookmark();
    if (!bracketSelectDialog) return;
    bracketSelectDialog->OnAdd();
    bracketSelectDialog->OnLevelBrackets();
}

// Up to version 3.0 one collection serves both kinds and must be asked for its kind; above it
// brackets have a collection of their own, so its edit mode alone answers.
bool CDisplayPanel::EditingBrackets() const {
    if (!Arch()) return false;
    if (planningCase->GetDataVersion() <= 3.0f) {
        IToothButtonCollection* items = planningCase->GetAttachmentCollection();
        return items && items->IsEditMode() && items->GetKind() == 1;
    }
    IToothButtonCollection* brackets = planningCase->GetBracketCollection();
    return brackets && brackets->IsEditMode();
}

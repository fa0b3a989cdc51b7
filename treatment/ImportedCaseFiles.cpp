/*
 * Reads the open case's attachments again from its working folder and then shows them for the jaws
 * that are not hidden.
 */
#include "treatment/ImportedCaseFiles.h"

#include "app/IPanelCaseParts.h"
#include "app/PlanningCase.h"
#include "model/DentalArchAssembly.h"
#include "platform/fs.h"

void ReloadImportedAttachments(PlanningCase* openCase, const std::string& caseFolder) {
    if (!openCase) return;
    DentalArchAssembly* arch = openCase->GetDentalArch();
    IToothButtonCollection* attachments = openCase->GetAttachmentCollection();
    if (!arch || openCase->GetDataVersion() > 3.0f || !attachments) return;
    attachments->LoadFile(files::FindPath(caseFolder, "Working Folder\\toothbutton.tb"));
    // Visibility is only switched on here; for a hidden jaw it stays as the load left it.
    if (!arch->IsUpperJawHidden()) attachments->SetUpperVisible(true);
    if (!arch->IsLowerJawHidden()) attachments->SetLowerVisible(true);
}

/*
 * Drives the bookmark list for the working panel by sending each call to the list's upper or lower
 * variant; jaw 0 is the upper one and any other value the lower. LoadAll has to come first,
 * because adding and applying bookmarks use the arch pointer it stores.
 */
#include "treatment/PanelBookmarkList.h"

#include "model/DentalArchAssembly.h"
#include "model/IArchCase.h"
#include "treatment/CDlgBookmark.h"
#include "platform/fs.h"

void PanelBookmarkList::LoadAll(const std::string& folder, DentalArchAssembly* arch) {
    dentalArch = arch;
    // Without an arch or its case the list keeps the case number it had.
    if (arch && arch->GetCase()) list.SetCaseNumber(arch->GetCase()->GetCaseNumber());
    list.LoadAll(folder, bar, arch);
}

int PanelBookmarkList::AddBookmark(int jaw, const std::string& folder, const std::string& note) {
    return jaw == 0 ? list.AddUpperBookmark(folder, dentalArch, note) : list.AddLowerBookmark(folder, dentalArch, note);
}

void PanelBookmarkList::ApplyBookmark(int jaw, int place, PlanningCase* openCase) {
    if (jaw == 0)
        list.ApplyUpperBookmark(place, dentalArch, openCase);
    else
        list.ApplyLowerBookmark(place, dentalArch, openCase);
}

bool PanelBookmarkList::DeleteBookmark(int jaw, int place, std::string& file) {
    // Worked out before the deletion and handed back whether or not that succeeds.
    file = BookmarkList::FilePath(files::FindPath(list.GetCaseFolder(), "Working Folder\\BookMark\\"), place, jaw);
    return jaw == 0 ? list.DeleteUpperBookmark(place) : list.DeleteLowerBookmark(place);
}

// False means only that the file could not be written; an unknown button, a cancelled dialog and
// the opening state return true. The path in file is set only when a write is attempted.
bool PanelBookmarkList::RenameBookmark(int buttonId, const std::string& folder, Window* parent, std::string& file) {
    BookmarkRecord* record = list.GetByButtonId(buttonId);
    if (!record) return true;
    CDlgBookmark dialog(parent);
    dialog.SetNote(record->GetName());
    if (dialog.DoModal() != IDOK || dialog.GetResult() != 1) return true;
    const std::string oldName = record->GetName();
    record->SetName(dialog.GetNote());
    // The opening state has no file.
    if (record->GetIndex() < 1) return true;
    // Button 115 is the last of the upper jaw, so 116 already counts as lower.
    const int jaw = buttonId <= 115 ? 0 : 1;
    file = BookmarkList::FilePath(folder, record->GetIndex(), jaw);
    if (list.SaveOrDeleteFile(folder, record, jaw)) return true;
    // The name stays what the file holds.
    record->SetName(oldName);
    return false;
}

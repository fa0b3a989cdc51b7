#include "treatment/PanelBookmarkList.h"

#include "model/DentalArchAssembly.h"
#include "model/IArchCase.h"
#include "treatment/BookmarkDataManagerActors.h"

void PanelBookmarkList::LoadAll(const std::string& folder, DentalArchAssembly* arch, IBookmarkBarTool* bar) {
    dentalArch = arch;
    if (arch && arch->GetDisplayPanel()) list.SetCaseNumber(arch->GetDisplayPanel()->GetCaseNumber());
    list.LoadAll(folder, dynamic_cast<BookmarkDataManagerActors*>(bar), arch);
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

#include "app/CDisplayPanel.h"
#include "treatment/PanelBracketHost.h"

void PanelBracketHost::RefreshToothDisplay(ToothActor* tooth, bool asSelected) {
    Panel->RefreshToothDisplay(tooth, asSelected);
}

void PanelBracketHost::UpdateAfterToothMove(int jaw, const int* teeth, int count, bool withCrownAxes) {
    Panel->UpdateAfterToothMove(jaw, teeth, count, withCrownAxes);
}

void PanelBracketHost::DeselectTooth(ToothActor* tooth) { Panel->DeselectTooth(tooth); }

AndrewsPlane* PanelBracketHost::GetAndrewsPlane() { return Panel->GetAndrewsPlane(); }

void PanelBracketHost::OnAddBookmark() { Panel->OnAddBookmark(); }

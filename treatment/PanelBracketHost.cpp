#include "app/ICaseWindow.h"
#include "app/PlanningCase.h"
#include "treatment/PanelBracketHost.h"

void PanelBracketHost::RefreshToothDisplay(ToothActor* tooth, bool asSelected) {
    Panel->RefreshToothDisplay(tooth, asSelected);
}

void PanelBracketHost::UpdateAfterToothMove(int jaw, const int* teeth, int count, bool withCrownAxes) {
    Panel->GetCase().UpdateAfterToothMove(jaw, teeth, count, withCrownAxes);
}

void PanelBracketHost::DeselectTooth(ToothActor* tooth) { Panel->DeselectTooth(tooth); }

AndrewsPlane* PanelBracketHost::GetAndrewsPlane() { return Panel->GetCase().GetAndrewsPlane(); }

void PanelBracketHost::OnAddBookmark() { Panel->OnAddBookmark(); }

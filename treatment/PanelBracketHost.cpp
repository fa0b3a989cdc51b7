/*
 * Passes the requests of bracket levelling on to the case window: deselection and bookmarks go to
 * the panel itself, the levelled tooth and the Andrews plane to its case.
 */
#include "app/ICaseWindow.h"
#include "app/PlanningCase.h"
#include "model/ToothActor.h"
#include "treatment/PanelBracketHost.h"

void PanelBracketHost::FollowLevelledTooth(ToothActor* tooth) {
    // The mask takes the crown axes out of what follows the tooth.
    Panel->GetCase().FollowMovedTeeth(tooth->GetToothNumber() < 17 ? 0 : 1, tooth,
                                      PlanningCase::kEveryPart & ~PlanningCase::kCrownAxes);
}

void PanelBracketHost::DeselectTooth(ToothActor* tooth) { Panel->DeselectTooth(tooth); }

AndrewsPlane* PanelBracketHost::GetAndrewsPlane() { return Panel->GetCase().GetAndrewsPlane(); }

void PanelBracketHost::OnAddBookmark() { Panel->OnAddBookmark(); }

// "圆盘排列" as an edit of the open case, without a window: the teeth set
// out on the disc, each one's followers and the case's parts brought after it.
#pragma once

#include <functional>
#include <vector>

class PlanningCase;
class ToothActor;

// Arranges the case's teeth on the disc. For each moved tooth in order: the
// case's follow step runs for it (contacts, what stands on it, the case's
// parts; the crown axes keep their plane), then onArranged (when given) is
// told of it.
// Returns the moved slots; none without an arch or the tooth items.
std::vector<int> ArrangeCaseOnDisc(PlanningCase& openCase,
                                   const std::function<void(ToothActor*)>& onArranged = {});

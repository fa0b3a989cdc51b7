// "圆盘排列" as an edit of the open case, without a window: the teeth set
// out on the disc, each one's followers and the case's parts brought after it.
#pragma once

#include <functional>
#include <vector>

class PlanningCase;
class ToothActor;

// Arranges the case's teeth on the disc. For each moved tooth in order: its
// display (through the case's view) or its followers take the new pose, the
// case's parts follow the move, then onArranged (when given) is told of it.
// Returns the moved slots; none without an arch or the tooth items.
std::vector<int> ArrangeCaseOnDisc(PlanningCase& openCase,
                                   const std::function<void(ToothActor*)>& onArranged = {});

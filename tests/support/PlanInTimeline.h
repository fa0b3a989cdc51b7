// A plan of one jaw put on the timeline as a plan file puts it: node i's
// poses made by a function, then the row shown and its steps arranged.
#pragma once

#include "model/DentalArchAssembly.h"
#include "treatment/PlanFile.h"
#include "treatment/TreatmentArchManager.h"
#include "treatment/TreatmentDataManagerActors.h"
#include "treatment/TreatmentNodePoses.h"
#include "treatment/TreatmentStepArrInfos.h"

#include <cstdio>
#include <functional>
#include <memory>

namespace fixtures {

// False when the shown plans could not be arranged.
inline bool PutPlan(TreatmentDataManagerActors* timeline, DentalArchAssembly* arch, int jaw, int nodes,
                    const std::function<void(int node, TreatmentNodePoses& poses)>& pose) {
    PlanFileContents plan;
    char version[16];
    std::snprintf(version, sizeof version, "%.2f", timeline->GetStepArrInfos()->GetStepLimitVersion());
    plan.stepLimitVersion = version;
    for (int i = 0; i < nodes; ++i) {
        plan.nodes.push_back(std::make_unique<TreatmentNodePoses>());
        pose(i, *plan.nodes.back());
    }
    timeline->GetArchManager(jaw)->ReadPlanFile(plan, TimelineImage{"TreatmentNode1", 30, 30});
    timeline->SetVisible(true, arch, false);
    return timeline->RebuildSteps(arch);
}

}  // namespace fixtures

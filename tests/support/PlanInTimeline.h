// A plan of one jaw put on the timeline as a plan file puts it: node i's
// poses made by a function, then the row shown and its steps arranged; and
// the playback benchmarks' plan of both jaws.
#pragma once

#include "core/MotionTransform.h"
#include "model/DentalArchAssembly.h"
#include "treatment/PlanFile.h"
#include "treatment/TreatmentArchManager.h"
#include "treatment/TreatmentDataManagerActors.h"
#include "treatment/TreatmentNodePoses.h"
#include "treatment/TreatmentStepArrInfos.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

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

// A two-node plan of both jaws, each moving and turning its canines and first
// premolars: the upper row of `steps` steps, the lower one shorter. False
// when a few tries do not bring the upper row to `steps`.
inline bool PutPlaybackPlan(TreatmentDataManagerActors* timeline, DentalArchAssembly* arch, int steps) {
    auto plan = [&](int jaw, double mm) {
        return PutPlan(timeline, arch, jaw, 2, [&](int i, TreatmentNodePoses& poses) {
            for (int slot : jaw == 0 ? std::vector<int>{5, 6, 11, 12} : std::vector<int>{21, 22, 27, 28}) {
                MotionTransform* motion = poses.GetTransform(slot);
                motion->vtkTransform::Translate(mm * i, 0.3 * mm * i, 0);
                motion->vtkTransform::RotateZ(2.0 * i);
                motion->Update();
            }
        });
    };
    TreatmentArchManager* upper = timeline->GetArchManager(0);
    double mm = 2.0;
    for (int tries = 0; tries < 8 && upper->GetTotalSteps() != steps; ++tries) {
        plan(0, mm);
        const int total = upper->GetTotalSteps();
        if (total <= 0) break;
        mm *= double(steps) / total;
    }
    plan(1, mm * 0.6);
    return upper->GetTotalSteps() == steps;
}

}  // namespace fixtures

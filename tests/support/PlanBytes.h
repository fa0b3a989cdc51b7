// The bytes of a real plan of one jaw, as the program's plan writer makes
// them: the teeth as they are, then each tooth of the jaw moved and turned.
#pragma once

#include "treatment/PlanFile.h"
#include "treatment/TreatmentInteractorIntervalInfo.h"
#include "treatment/TreatmentNodePoses.h"

#include <string>

namespace fixtures {

inline std::string PlanBytes(int jaw, double shift = 1.5) {
    TreatmentNodePoses start, end;
    for (int slot = PoseFirstSlot(jaw); slot <= PoseLastSlot(jaw); ++slot) {
        MotionTransform* pose = end.GetTransform(slot);
        pose->RotateWXYZ(3.0, 0, 0, 1);
        pose->vtkTransform::Translate(shift, 0, 0);
        pose->Update();
    }
    TreatmentInteractorIntervalInfo intervals[1];
    return EncodePlanFile("3.5", 3.0f, jaw, intervals, {&start, &end});
}

}  // namespace fixtures

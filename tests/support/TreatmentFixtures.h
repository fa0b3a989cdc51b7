// A sample arch shared by the plan tests, and poses made in code.
#pragma once

#include "core/MotionTransform.h"
#include "support/SampleArch.h"
#include "treatment/TreatmentNodeList.h"
#include "treatment/TreatmentNodePoses.h"
#include "treatment/TreatmentStepArrInfos.h"

#include <vtkSmartPointer.h>

#include <memory>
#include <vector>

namespace fixtures {

// The sample case, built once (no collision buffers).
inline DentalArchAssembly* SharedArch(bool thirdMolars = false) {
    static SampleArch* plain = nullptr;
    static SampleArch* molars = nullptr;
    SampleArch*& arch = thirdMolars ? molars : plain;
    if (arch == nullptr) {
        casetool::SampleOptions options;
        options.thirdMolars = thirdMolars;
        arch = new SampleArch(false, 73, options);
    }
    return arch->arch;
}

// A pose: rotation by `angle` degrees about an axis, then a translation.
inline vtkSmartPointer<MotionTransform> Pose(double tx, double ty, double tz, double angle = 0, double ax = 0,
                                             double ay = 0, double az = 1) {
    auto t = vtkSmartPointer<MotionTransform>::New();
    if (angle != 0) t->RotateWXYZ(angle, ax, ay, az);
    t->vtkTransform::Translate(tx, ty, tz);
    t->Update();
    return t;
}

// Node pose sets of one jaw built slot by slot, and the list over them.
struct Plan {
    int jaw = 0;
    std::vector<std::unique_ptr<TreatmentNodePoses>> nodes;
    TreatmentNodeList list;

    Plan(int j, int count, TreatmentStepArrInfos* steps) : jaw(j) {
        for (int i = 0; i < count; ++i) nodes.push_back(std::make_unique<TreatmentNodePoses>());
        list.SetArch(jaw);
        list.SetStepArrInfos(steps);
    }
    void Set(int node, int slot, MotionTransform* pose) { nodes[node]->GetTransform(slot)->Copy(pose); }
    int Arrange(DentalArchAssembly* arch) {
        list.Clear();
        for (auto& n : nodes) list.AddNodePoses(n.get());
        list.Arrange(arch);
        return list.GetTotalSteps();
    }
};

}  // namespace fixtures

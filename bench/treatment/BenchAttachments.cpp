// Attachments on the sample case, run on one core (taskset -c 0
// bench_attachments), medians of five runs: tooth 8 stepped with three
// attachments and every upper tooth stepped with one each, beside the same
// steps without; placing an attachment (kind 0 from its walks, kind 1 from
// the crown's point normal) and one handle step, beside one point-normal
// pass over the crown.
#include "core/CommonMethod.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "collision/CollidableMesh.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "tests/support/FacingTriangle.h"
#include "tools/casetool/ArchBuilder.h"
#include "tools/casetool/SampleCase.h"
#include "treatment/ToothButtonActor.h"
#include "treatment/ToothButtonCollection.h"

#include <benchmark/benchmark.h>

#include <vtkCubeSource.h>
#include <vtkObjectFactory.h>
#include <vtkPolyDataCollection.h>
#include <vtkPolyDataNormals.h>
#include <vtkTransform.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// An attachment whose crown axis is the tooth's frame-0 Z.
class AxisButton : public ToothButtonActor {
public:
    static AxisButton* New();
    vtkTypeMacro(AxisButton, ToothButtonActor);

protected:
    bool CrownAxis(int, Vector3d& axis) const override {
        axis = GetTooth()->GetFrame(0)->GetZAxis();
        return true;
    }
};
vtkStandardNewMacro(AxisButton);

struct Case {
    std::unique_ptr<ToothDataFile> file;
    vtkSmartPointer<DentalArchAssembly> arch;
    vtkNew<vtkPolyDataCollection> meshes;
    ToothButtonCollection attachments;
    Case() {
        std::string error;
        file = casetool::BuildSampleCase(casetool::SampleOptions(), &error);
        arch = casetool::BuildArchModel(*file);
        arch->ResetPoseAndMoveFrames();
        vtkNew<vtkCubeSource> cube;
        cube->Update();
        meshes->AddItem(cube->GetOutput());
        attachments.SetDentalArch(arch);
        attachments.CreateHandles("");
        attachments.SetTypeMeshes(meshes);
        attachments.CreateReferenceInfos(arch);
        attachments.SetCurrentType(0);
    }
    // A crown triangle half way up the tooth's outer face; its centroid in the world.
    int Facing(int slot, Vector3d& world) const { return fixtures::FacingTriangle(arch->GetTooth(slot), world); }
    ToothButtonActor* Put(int slot) {
        Vector3d w;
        const int cell = Facing(slot, w);
        const double p[3] = {w.x, w.y, w.z};
        return attachments.PutAttachment(p, cell, arch->GetTooth(slot), "", -1);
    }
};

Case& TheCase() {
    static Case* c = new Case;  // lives to the end of the program
    return *c;
}

void Step(ToothActor* tooth, double amount) {
    tooth->GetMotionTransform()->Translate(amount, 0, 0, 0, amount);
    tooth->SetMoved(true);
    tooth->UpdatePropPose();
}

// Tooth 8 stepped back and forth, its attachments following (range 0: none, 3: three).
void BM_ToothMoveWithAttachments(benchmark::State& state) {
    Case& c = TheCase();
    const int count = static_cast<int>(state.range(0));
    for (int k = 0; k < count; ++k)
        if (!c.attachments.GetAttachment(8, k) && !c.Put(8)) state.SkipWithError("no attachment placed");
    ToothActor* tooth = c.arch->GetTooth(8);
    double sign = 1;
    for (auto _ : state) {
        Step(tooth, 0.2 * sign);
        sign = -sign;
        if (count) c.attachments.RefreshTooth(8);
    }
    for (int k = 0; k < 10; ++k) {
        c.attachments.SelectAttachment(0, 0, 0, c.attachments.GetAttachment(8, k), nullptr);
        c.attachments.DeleteSelected();
    }
    state.counters["attachments"] = count;
}
BENCHMARK(BM_ToothMoveWithAttachments)->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Every upper tooth stepped, with one attachment each (range 1) or none.
void BM_UpperJawMoveWithAttachments(benchmark::State& state) {
    Case& c = TheCase();
    const bool with = state.range(0) != 0;
    std::vector<int> slots;
    for (int slot = 1; slot <= 16; ++slot)
        if (c.arch->GetTooth(slot)) {
            slots.push_back(slot);
            if (with && !c.attachments.GetAttachment(slot, 0) && !c.Put(slot)) state.SkipWithError("no attachment placed");
        }
    double sign = 1;
    for (auto _ : state) {
        for (int slot : slots) {
            Step(c.arch->GetTooth(slot), 0.2 * sign);
            if (with) c.attachments.RefreshTooth(slot);
        }
        sign = -sign;
    }
    for (int slot : slots) c.attachments.DeleteToothAttachment(slot);
    state.counters["attachments"] = with ? static_cast<double>(slots.size()) : 0;
}
BENCHMARK(BM_UpperJawMoveWithAttachments)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Placing on tooth 8: kind 0 from the walks, kind 1 from the point normal.
void BM_Place(benchmark::State& state) {
    Case& c = TheCase();
    const int kind = static_cast<int>(state.range(0));
    Vector3d w;
    const int cell = c.Facing(8, w);
    ToothActor* tooth = c.arch->GetTooth(8);
    double p[3] = {w.x, w.y, w.z};
    tooth->GetWorldTransformRef(true)->TransformPoint(p, p);
    const float local[3] = {float(p[0]), float(p[1]), float(p[2])};
    vtkNew<AxisButton> a;
    a->SetCollection(&c.attachments);
    for (auto _ : state) {
        a->Place(local, cell, tooth, nullptr);
        if (!a->Rebuild(kind == 1)) state.SkipWithError("no frame");
        a->ApplyOrientation(0, 0, 0, 0);
    }
    state.SetLabel(kind ? "surface normal" : "walks");
}
BENCHMARK(BM_Place)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One handle step: slide out and back, so the attachment stays.
void BM_HandleStep(benchmark::State& state) {
    Case& c = TheCase();
    ToothButtonActor* a = c.Put(8);
    if (!a) {
        state.SkipWithError("no attachment placed");
        return;
    }
    const float angles[3] = {0, 0, 180};
    int handle = 3;
    for (auto _ : state) {
        a->MoveByHandle(handle, angles, 0);
        handle = handle == 3 ? 2 : 3;
    }
    c.attachments.DeleteSelected();
}
BENCHMARK(BM_HandleStep)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One point-normal pass over crown 8, what the placement is measured against.
void BM_CrownNormalsPass(benchmark::State& state) {
    ToothActor* tooth = TheCase().arch->GetTooth(8);
    vtkSmartPointer<vtkPolyData> crown = CommonTransformDataSet(nullptr, tooth->GetMesh(), 3, false);
    for (auto _ : state) {
        vtkNew<vtkPolyDataNormals> normals;
        normals->SetInputData(crown);
        normals->SplittingOff();
        normals->ConsistencyOff();
        normals->Update();
        benchmark::DoNotOptimize(normals->GetOutput());
    }
}
BENCHMARK(BM_CrownNormalsPass)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

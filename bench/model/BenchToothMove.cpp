// The dental model's share of one interactive move of tooth 5 on the sample
// case (0.2 mm along its move frame's X, back and forth), with both
// collision displays on and tooth 5 selected: motion and pose, detection
// (with the colouring it repaints), the depth labels, and the whole model
// side of one move. Run on one core: taskset -c 0 bench_model.
#include "collision/CollMouthType.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "tools/casetool/ArchBuilder.h"
#include "tools/casetool/SampleCase.h"

#include <benchmark/benchmark.h>

#include <vtkCamera.h>
#include <vtkNew.h>
#include <vtkSmartPointer.h>

#include <memory>
#include <string>

namespace {

constexpr int kMovedTooth = 5;
constexpr double kStep = 0.2;

// The sample case as the panel holds it after opening and selecting tooth 5.
struct Scene {
    std::unique_ptr<ToothDataFile> file;
    vtkSmartPointer<DentalArchAssembly> arch;
    vtkNew<vtkCamera> camera;
    Scene() {
        std::string error;
        file = casetool::BuildSampleCase(casetool::SampleOptions(), &error);
        arch = casetool::BuildArchModel(*file);
        arch->ResetPoseAndMoveFrames();
        arch->RebuildCollisionState(73);
        arch->ArchDataLoaded = true;
        arch->LabelCamera = camera;
        arch->GetCollisionEngine()->setIntraArch(true);
        arch->GetCollisionEngine()->setInterArch(true);
        arch->SetLabelTooth(arch->GetTooth(kMovedTooth));
    }
};

Scene& TheScene() {
    static Scene* scene = new Scene;  // lives to the end of the program
    return *scene;
}

// One translation step along the move frame's X axis, as the move command
// applies it: the motion in collision-frame coordinates, the tooth marked
// moved, the actor's pose from its transforms.
void Step(ToothActor* tooth, double amount) {
    const Vector3d axis = tooth->GetFrame(2)->XVector;
    Vector3d local = tooth->GetFrame(0)->WorldToLocalVector(axis);
    local.Normalize();
    tooth->GetMotionTransform()->Translate(local.x * amount, local.y * amount, local.z * amount, 0, amount);
    tooth->SetMoved(true);
    tooth->UpdatePropPose();
}

// Steps of the moved tooth towards +X and back, alternating.
struct BackAndForth {
    ToothActor* tooth = TheScene().arch->GetTooth(kMovedTooth);
    double sign = 1.0;
    void operator()() {
        Step(tooth, sign * kStep);
        sign = -sign;
    }
};

void BM_MotionAndPose(benchmark::State& state) {
    BackAndForth step;
    for (auto _ : state) step();
}
BENCHMARK(BM_MotionAndPose)->Unit(benchmark::kMicrosecond);

// Whole-mouth detection after the step; only tooth 5's five pairs are
// compared again, and the colourings shown are repainted.
void BM_Detection(benchmark::State& state) {
    Scene& s = TheScene();
    BackAndForth step;
    for (auto _ : state) {
        state.PauseTiming();
        step();
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.arch->DetectCollisions().size());
    }
}
BENCHMARK(BM_Detection)->Unit(benchmark::kMicrosecond);

// The repaint of both colourings over every crown, which detection does
// after its tests.
void BM_ColourRepaint(benchmark::State& state) {
    CollMouthType* engine = TheScene().arch->GetCollisionEngine();
    for (auto _ : state) {
        engine->paintBiteMarks();
        engine->paintNeighbourMarks();
    }
}
BENCHMARK(BM_ColourRepaint)->Unit(benchmark::kMicrosecond);

void BM_DepthLabels(benchmark::State& state) {
    Scene& s = TheScene();
    const CollPairList pairs = s.arch->GetCollisionEngine()->getPairs();
    for (auto _ : state) s.arch->RefreshDepthLabels(pairs);
}
BENCHMARK(BM_DepthLabels)->Unit(benchmark::kMicrosecond);

// The model's whole share of one move: step, detection, colours, labels.
void BM_ModelSideOfOneMove(benchmark::State& state) {
    Scene& s = TheScene();
    BackAndForth step;
    for (auto _ : state) {
        step();
        s.arch->RefreshCollisions(false);
    }
}
BENCHMARK(BM_ModelSideOfOneMove)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// One step of the bite check's slider on the sample: the plane placed on the
// lower arch, both jaws' merged crowns cut there and the outlines laid flat;
// beside it vtkCutter alone cutting the same meshes with the same plane.
#include "analysis/BiteSection.h"
#include "core/NurbsCurve.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "support/SampleArch.h"

#include <benchmark/benchmark.h>

#include <vtkCutter.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkPolyData.h>

namespace {

struct Sample {
    fixtures::SampleArch sample{false};
    vtkSmartPointer<vtkPolyData> jaws[2];
    NurbsCurve curve;  // through the lower crowns, as the arch-form chart runs
    Sample() {
        sample.arch->ResetPoseAndMoveFrames();
        for (int jaw = 0; jaw < 2; ++jaw) jaws[jaw] = sample.arch->BuildJawMesh(jaw, nullptr);
        for (int slot = 17; slot <= 32; ++slot)
            if (ToothActor* t = sample.arch->GetTooth(slot)) {
                const double* c = t->GetCenter();
                curve.AddControlPoint(float(c[0]), float(c[1]), float(c[2]));
            }
        curve.SetInterpolating(true);
        curve.Interpolate();
        curve.SetSampleCount(200);
        curve.BuildSampleTable();
    }
};

Sample& TheSample() {
    static Sample s;
    return s;
}

// The middle of the arch: the front teeth.
constexpr float kPosition = 100;

void BM_BiteCheckSliderStep(benchmark::State& state) {
    Sample& s = TheSample();
    const Vector3d up(0, 0, 1);
    for (auto _ : state) {
        bitesection::Cut cut;
        bitesection::PlaceCut(s.curve, nullptr, kPosition, cut);
        benchmark::DoNotOptimize(bitesection::PlaneMeshTransform(cut, Vector3d(0, 1, 0), up));
        for (auto& jaw : s.jaws) {
            vtkSmartPointer<vtkPolyData> lines = bitesection::CutMesh(jaw, cut);
            benchmark::DoNotOptimize(bitesection::FlattenSection(lines, cut, up));
        }
    }
    state.counters["points"] = double(s.jaws[0]->GetNumberOfPoints() + s.jaws[1]->GetNumberOfPoints());
}
BENCHMARK(BM_BiteCheckSliderStep)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_VtkCutterAlone(benchmark::State& state) {
    Sample& s = TheSample();
    bitesection::Cut cut;
    bitesection::PlaceCut(s.curve, nullptr, kPosition, cut);
    for (auto _ : state) {
        for (auto& jaw : s.jaws) {
            vtkNew<vtkPlane> plane;
            plane->SetOrigin(cut.origin.x, cut.origin.y, cut.origin.z);
            plane->SetNormal(cut.normal.x, cut.normal.y, cut.normal.z);
            vtkNew<vtkCutter> cutter;
            cutter->SetCutFunction(plane);
            cutter->SetInputData(jaw);
            cutter->Update();
            benchmark::DoNotOptimize(cutter->GetOutput()->GetNumberOfLines());
        }
    }
}
BENCHMARK(BM_VtkCutterAlone)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

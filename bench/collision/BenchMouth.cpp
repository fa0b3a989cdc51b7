// Whole-mouth detection on the sample case: building every tooth's buffers,
// detection after a tooth move, after a jaw move and a forced full pass, the
// engine's memory; and VTK's collision filter on the same tooth pairs (all
// contacts, trees kept, only the moved tooth's matrix changed) for reference.
#include "collision/CollArchType.h"
#include "collision/CollMouthType.h"
#include "collision/CollToothType.h"
#include "core/MotionTransform.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "tools/casetool/ArchBuilder.h"
#include "tools/casetool/SampleCase.h"

#include <benchmark/benchmark.h>

#include <vtkCollisionDetectionFilter.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include <sys/resource.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// The sample case's model; built once, shared by the benchmarks.
struct Sample {
    std::unique_ptr<ToothDataFile> file;
    vtkSmartPointer<DentalArchAssembly> arch;
    Sample() {
        std::string error;
        file = casetool::BuildSampleCase(casetool::SampleOptions(), &error);
        arch = casetool::BuildArchModel(*file);
    }
};

Sample& TheSample() {
    static Sample* sample = new Sample;  // lives to the end of the program
    return *sample;
}

// An engine of the given mode and count with every tooth's buffers built on
// this thread, detection switched on and the colourings shown.
void PrepareEngine(DentalArchAssembly* arch, int mode, int count) {
    arch->CreateCollisionEngine(mode, count);
    CollMouthType* engine = arch->GetCollisionEngine();
    engine->setInterArch(true);
    engine->setIntraArch(true);
}

constexpr int kMovedTooth = 5;
// Pairs a move of tooth 5 retests: its neighbours and its opposing teeth.
const std::vector<std::pair<int, int>> kMovedPairs = {{4, 5}, {5, 6}, {5, 27}, {5, 28}, {5, 29}};

void BM_BuildAllBuffers(benchmark::State& state) {
    Sample& s = TheSample();
    const int mode = static_cast<int>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    const bool threaded = state.range(2) != 0;
    for (auto _ : state) {
        if (threaded) {
            s.arch->RebuildCollisionState(count);
        } else {
            s.arch->CreateCollisionEngine(mode, count);
            CollMouthType* engine = s.arch->GetCollisionEngine();
            for (CollArchType* set : {engine->getUpperSet(), engine->getLowerSet()})
                for (CollToothType* t : set->getTeeth()) t->update();
        }
    }
    // Memory the engine keeps: the cells of every buffer and the vertex marks.
    double bytes = 0;
    CollMouthType* engine = s.arch->GetCollisionEngine();
    for (CollArchType* set : {engine->getUpperSet(), engine->getLowerSet()})
        for (CollToothType* t : set->getTeeth()) {
            for (int i = 0; i < t->getNumDirections(); ++i)
                bytes += sizeof(CollBufferType) + t->getBuffer(i)->getCells().capacity() * sizeof(CollHeightCell);
            bytes += 3.0 * t->getMarkedPointCount() + sizeof(CollToothType);
        }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["engine_MB"] = bytes / 1e6;
    state.counters["peak_rss_MB"] = usage.ru_maxrss / 1e3;
}
BENCHMARK(BM_BuildAllBuffers)
    ->Args({1, 5, 0})
    ->Args({2, 73, 0})
    ->Args({2, 73, 1})
    ->ArgNames({"mode", "directions", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_DetectAfterToothMove(benchmark::State& state) {
    Sample& s = TheSample();
    PrepareEngine(s.arch, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    CollMouthType* engine = s.arch->GetCollisionEngine();
    MotionTransform* motion = s.arch->GetTooth(kMovedTooth)->GetMotionTransform();
    double step = 0.01;
    for (auto _ : state) {
        motion->vtkTransform::Translate(step, 0.0, 0.0);
        step = -step;
        benchmark::DoNotOptimize(engine->detect());
    }
}
BENCHMARK(BM_DetectAfterToothMove)->Args({2, 73})->Args({1, 5})->ArgNames({"mode", "directions"})->Unit(benchmark::kMicrosecond);

void BM_DetectAfterJawMove(benchmark::State& state) {
    Sample& s = TheSample();
    PrepareEngine(s.arch, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    CollMouthType* engine = s.arch->GetCollisionEngine();
    MotionTransform* motion = s.arch->LowerJaw->GetMotion();
    double step = 0.01;
    for (auto _ : state) {
        motion->vtkTransform::Translate(0.0, 0.0, step);
        step = -step;
        benchmark::DoNotOptimize(engine->detect());
    }
}
BENCHMARK(BM_DetectAfterJawMove)->Args({2, 73})->Args({1, 5})->ArgNames({"mode", "directions"})->Unit(benchmark::kMicrosecond);

void BM_ForcedFullDetection(benchmark::State& state) {
    Sample& s = TheSample();
    PrepareEngine(s.arch, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    CollMouthType* engine = s.arch->GetCollisionEngine();
    for (auto _ : state) engine->forceDetect();
    state.counters["pairs"] = static_cast<double>(engine->getPairs().size());
}
BENCHMARK(BM_ForcedFullDetection)->Args({2, 73})->Args({1, 5})->ArgNames({"mode", "directions"})->Unit(benchmark::kMillisecond);

// The tooth actors' side of a move: the moved tooth (or, after a jaw move,
// every tooth of the jaw) takes its new world transform onto its pose.
void BM_ToothActorMove(benchmark::State& state) {
    Sample& s = TheSample();
    ToothActor* tooth = s.arch->GetTooth(kMovedTooth);
    double step = 0.01;
    for (auto _ : state) {
        tooth->GetMotionTransform()->vtkTransform::Translate(step, 0.0, 0.0);
        step = -step;
        tooth->SetMoved(true);
        tooth->UpdatePropPose();
    }
}
BENCHMARK(BM_ToothActorMove)->Unit(benchmark::kMicrosecond);

void BM_JawActorsMove(benchmark::State& state) {
    Sample& s = TheSample();
    double step = 0.01;
    for (auto _ : state) {
        s.arch->LowerJaw->GetMotion()->vtkTransform::Translate(0.0, 0.0, step);
        step = -step;
        s.arch->LowerJaw->SyncTeeth();
    }
}
BENCHMARK(BM_JawActorsMove)->Unit(benchmark::kMicrosecond);

// ---- reference: VTK's collision filter on the same pairs

struct VtkPair {
    vtkSmartPointer<vtkCollisionDetectionFilter> filter;
    vtkSmartPointer<vtkMatrix4x4> first, second;
};

vtkSmartPointer<vtkMatrix4x4> WorldMatrix(ToothActor* tooth) {
    vtkNew<vtkTransform> t;
    tooth->GetWorldTransform(t, false);
    auto m = vtkSmartPointer<vtkMatrix4x4>::New();
    m->DeepCopy(t->GetMatrix());
    return m;
}

std::vector<VtkPair> VtkPairs(Sample& s, const std::vector<std::pair<int, int>>& pairs) {
    std::vector<VtkPair> out;
    for (const auto& [a, b] : pairs) {
        VtkPair p;
        p.filter = vtkSmartPointer<vtkCollisionDetectionFilter>::New();
        p.filter->SetInputData(0, s.arch->GetTooth(a)->GetMesh());
        p.filter->SetInputData(1, s.arch->GetTooth(b)->GetMesh());
        p.first = WorldMatrix(s.arch->GetTooth(a));
        p.second = WorldMatrix(s.arch->GetTooth(b));
        p.filter->SetMatrix(0, p.first);
        p.filter->SetMatrix(1, p.second);
        p.filter->SetCollisionModeToAllContacts();
        p.filter->GenerateScalarsOff();
        p.filter->Update();  // builds both trees once
        out.push_back(std::move(p));
    }
    return out;
}

void BM_VtkReferenceToothMove(benchmark::State& state) {
    Sample& s = TheSample();
    std::vector<VtkPair> pairs = VtkPairs(s, kMovedPairs);
    double step = 0.01;
    int contacts = 0;
    for (auto _ : state) {
        contacts = 0;
        for (VtkPair& p : pairs) {
            // Only the moved tooth's matrix changes.
            vtkMatrix4x4* m = p.filter->GetInputData(0) == s.arch->GetTooth(kMovedTooth)->GetMesh() ? p.first : p.second;
            m->SetElement(0, 3, m->GetElement(0, 3) + step);
            p.filter->Update();
            contacts += p.filter->GetNumberOfContacts();
        }
        step = -step;
    }
    state.counters["contacts"] = contacts;
}
BENCHMARK(BM_VtkReferenceToothMove)->Unit(benchmark::kMicrosecond);

void BM_VtkReferenceAllPairs(benchmark::State& state) {
    Sample& s = TheSample();
    std::vector<std::pair<int, int>> all;
    for (int first : {2, 18})
        for (int n = first; n < first + 13; ++n) all.push_back({n, n + 1});
    for (int p = 2; p <= 15; ++p)
        for (int q : {32 - p, 33 - p, 34 - p})
            if (q >= 18 && q <= 31) all.push_back({p, q});
    std::vector<VtkPair> pairs = VtkPairs(s, all);
    double step = 0.01;
    for (auto _ : state) {
        for (VtkPair& p : pairs) {
            p.first->SetElement(0, 3, p.first->GetElement(0, 3) + step);
            p.filter->Update();
        }
        step = -step;
    }
    state.counters["pairs"] = static_cast<double>(pairs.size());
}
BENCHMARK(BM_VtkReferenceAllPairs)->Unit(benchmark::kMillisecond);

}  // namespace

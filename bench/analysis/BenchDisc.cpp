// The production disc on the sample case in the working panel with the
// parts the program registers, one attachment on every tooth: "圆盘排列"
// split into its turns (boxes, arrangement, motion transforms, poses) and
// the panel's refresh calls for the moved teeth, with the draws they ask for
// counted apart; beside it "生成虚拟牙齿文件" (encoding and the file write).
// Run on one core:
//   LP_NUM_THREADS=0 taskset -c 0 xvfb-run -a -s "-screen 0 1280x1024x24" bench/analysis/bench_disc
#include "analysis/AnalysisParts.h"
#include "analysis/DiscArrangement.h"
#include "app/CDisplayPanel.h"
#include "app/PanelPartFactory.h"
#include "app/PlanningCase.h"
#include "collision/CollidableMesh.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "tests/support/FacingTriangle.h"
#include "tests/support/SamplePanelWindow.h"
#include "treatment/TreatmentParts.h"

#include <benchmark/benchmark.h>

#include <vtkRenderWindow.h>
#include <vtkTransform.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 1280, kHeight = 1024;

using testsupport::NowMs;

struct DiscScene : testsupport::SamplePanelWindow {
    int attached = 0;

    DiscScene() {
        RegisterTreatmentParts(parts);
        RegisterAnalysisParts(parts);
        Open(kWidth, kHeight, false);
        IToothButtonCollection* items = Items();
        if (!items) {
            std::fprintf(stderr, "no attachment collection\n");
            std::exit(1);
        }
        items->SetCurrentType(0);
        for (int slot = 1; slot <= 32; ++slot)
            if (Arch()->GetTooth(slot)) attached += Attach(slot);
    }
    DentalArchAssembly* Arch() { return panel.GetCase().Arch(); }
    IToothButtonCollection* Items() { return panel.GetCase().GetToothItemCollection(); }
    // One attachment half way up the tooth's outer face.
    bool Attach(int slot) {
        ToothActor* tooth = Arch()->GetTooth(slot);
        Vector3d w;
        const int cell = fixtures::FacingTriangle(tooth, w);
        if (cell < 0) return false;
        double p[3] = {w.x, w.y, w.z};
        return Items()->PlaceTypedItem(p, cell, tooth, 0);
    }
    // Every tooth back where it was opened.
    void Reset() {
        for (int slot = 0; slot < 40; ++slot)
            if (ToothActor* t = Arch()->GetTooth(slot)) {
                t->GetMotionTransform()->Reset();
                t->UpdatePropPose();
            }
    }
    std::vector<int> Arrange() { return ArrangeCaseOnDisc(*Arch(), *Items(), panel.GetCase().GetBracketGroupInfo()); }
    void Refresh(const std::vector<int>& moved) {
        for (int slot : moved) {
            ToothActor* tooth = Arch()->GetTooth(slot);
            panel.GetCase().FollowMovedTeeth(slot < 17 ? 0 : 1, tooth,
                                             PlanningCase::kEveryPart & ~PlanningCase::kCrownAxes);
            panel.CaseWindow().DeselectTooth(tooth);
        }
    }
};

DiscScene& TheScene() {
    static DiscScene* s = new DiscScene;  // lives to the end of the program
    return *s;
}

void BM_DiscTurns(benchmark::State& state) {
    DiscScene& s = TheScene();
    std::size_t moved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.Reset();
        state.ResumeTiming();
        moved = s.Arrange().size();
    }
    state.counters["teeth"] = double(moved);
    state.counters["attached"] = s.attached;
}
BENCHMARK(BM_DiscTurns)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The refresh calls with their draws timed apart: "draw_ms" per iteration is
// taken out of the reported time by the manual timing.
void BM_DiscRefreshCalls(benchmark::State& state) {
    DiscScene& s = TheScene();
    double drawn = 0;
    int draws = 0;
    for (auto _ : state) {
        s.Reset();
        const std::vector<int> moved = s.Arrange();
        s.drawMs = 0;
        s.draws = 0;
        const double start = NowMs();
        s.Refresh(moved);
        const double total = NowMs() - start;
        drawn += s.drawMs;
        draws += s.draws;
        state.SetIterationTime((total - s.drawMs) / 1000.0);
    }
    state.counters["draws"] = benchmark::Counter(draws, benchmark::Counter::kAvgIterations);
    state.counters["draw_ms"] = benchmark::Counter(drawn, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DiscRefreshCalls)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_VirtualToothFile(benchmark::State& state) {
    DiscScene& s = TheScene();
    const std::string path = s.user / "Male_1.dat";
    for (auto _ : state) {
        if (!WriteVirtualToothFile(path, *s.Arch())) state.SkipWithError("not written");
    }
}
BENCHMARK(BM_VirtualToothFile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { testsupport::RunPanelBenchmarks(argc, argv, [] { TheScene(); }); }

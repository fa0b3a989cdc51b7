// Plan arithmetic on the sample case with third molars: arranging the steps
// of a 15-node plan of one jaw (phased and uniform), and posing every tooth
// of both jaws at one step, what playback does every 200 ms.
#include "support/TreatmentFixtures.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

std::unique_ptr<float[]> Row(float v) {
    auto r = std::make_unique<float[]>(32);
    for (int i = 0; i < 32; ++i) r[i] = v;
    return r;
}

void PhasedTable(StepLimitTable* t) {
    t->Clear();
    t->version = 3.0f;
    t->startStepCount = 3;
    t->finishStepCount = 2;
    const float lin[4] = {0.1f, 0.25f, 0.1f, 0.25f}, ang[4] = {0.5f, 1.0f, 0.5f, 1.0f};
    for (int p = 0; p < 4; ++p) {
        t->SetRow(p, 0, Row(lin[p]));
        t->SetRow(p, 1, Row(ang[p]));
    }
}

// Fifteen nodes; each tooth of the jaw moves about `mm` and a few degrees per interval.
std::unique_ptr<fixtures::Plan> FifteenNodes(int jaw, TreatmentStepArrInfos* steps, double mm) {
    auto plan = std::make_unique<fixtures::Plan>(jaw, 15, steps);
    std::mt19937 rng(11 + jaw);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int n = 1; n < 15; ++n)
        for (int slot = 1; slot <= 32; ++slot) {
            const double along = mm * n;
            plan->Set(n, slot,
                      fixtures::Pose(along, 0.1 * unit(rng), 0.1 * along, 1.5 * n, 0.1 * unit(rng), 0.1 * unit(rng), 1));
        }
    return plan;
}

void BM_ArrangeSteps(benchmark::State& state) {
    DentalArchAssembly* arch = fixtures::SharedArch(true);
    TreatmentStepArrInfos steps;
    const bool phased = state.range(0) != 0;
    if (phased) PhasedTable(steps.GetStepLimits());
    auto plan = FifteenNodes(0, &steps, phased ? 1.0 : 1.4);
    int total = 0;
    for (auto _ : state) {
        total = plan->Arrange(arch);
        benchmark::DoNotOptimize(total);
    }
    state.counters["steps"] = total;
    state.SetLabel(phased ? "phased" : "uniform");
}
BENCHMARK(BM_ArrangeSteps)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_PoseBothJaws(benchmark::State& state) {
    DentalArchAssembly* arch = fixtures::SharedArch(true);
    TreatmentStepArrInfos steps;
    PhasedTable(steps.GetStepLimits());
    auto upper = FifteenNodes(0, &steps, 1.0);
    auto lower = FifteenNodes(1, &steps, 1.0);
    const int total = std::min(upper->Arrange(arch), lower->Arrange(arch));
    const int step = total / 2 + 1;  // between two nodes: the interpolated case
    int k = 0, l = 0;
    for (auto _ : state) {
        upper->list.ApplyStepPoses(arch, step, &k, &l, -1);
        lower->list.ApplyStepPoses(arch, step, &k, &l, -1);
        benchmark::DoNotOptimize(l);
    }
    state.counters["steps"] = total;
}
BENCHMARK(BM_PoseBothJaws)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

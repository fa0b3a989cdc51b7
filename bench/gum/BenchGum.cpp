// The gum of the sample case: one moved tooth rebuilding its jaw (what every
// interactive move costs), and a full rebuild of both jaws (case open).
// Counters give the split of the last jaw rebuild in milliseconds: section
// curves (classes, base lines, samples, curves), skinning, caps with grid mesh
// and normals, and the copy into the shown mesh. Run on one core:
//   taskset -c 0 build/bench/gum/bench_gum
// The second gum surface has its own moved-tooth figure beside the first one.
#include "support/Gum2Fixtures.h"

#include <benchmark/benchmark.h>

namespace {

gumfixtures::GumSample& Sample() {
    static gumfixtures::GumSample sample;
    return sample;
}

void ReportSplit(benchmark::State& state, const gum::GingivaSurface::BuildTimes& sum, int builds) {
    if (builds == 0) return;
    state.counters["curves_ms"] = sum.curves / builds;
    state.counters["skin_ms"] = sum.skin / builds;
    state.counters["caps_normals_ms"] = sum.caps / builds;
    state.counters["copies_ms"] = sum.copies / builds;
}

// Moves the tooth by step along its X and back on the next call, so the
// case stays where it was.
void Nudge(ToothActor* tooth, double& step) {
    tooth->GetMotionTransform()->Translate(step, 0.0, 0.0, 0, step);
    tooth->SetMoved(true);
    step = -step;
}

void BM_MovedToothRebuildsItsJaw(benchmark::State& state) {
    gumfixtures::GumSample& s = Sample();
    if (!s.gum) {
        state.SkipWithError("no sample gum");
        return;
    }
    ToothActor* tooth = s.tooth(5);
    const int slots[] = {5};
    double step = 0.2;
    gum::GingivaSurface::BuildTimes sum;
    int builds = 0;
    for (auto _ : state) {
        Nudge(tooth, step);
        s.gum->MarkTeethChanged(0, slots, 1);
        const auto& t = s.gum->GetLastBuildTimes();
        sum.curves += t.curves;
        sum.skin += t.skin;
        sum.caps += t.caps;
        sum.copies += t.copies;
        ++builds;
    }
    ReportSplit(state, sum, builds);
}
BENCHMARK(BM_MovedToothRebuildsItsJaw)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FullRebuild(benchmark::State& state) {
    gumfixtures::GumSample& s = Sample();
    if (!s.gum) {
        state.SkipWithError("no sample gum");
        return;
    }
    for (auto _ : state) s.gum->Rebuild();
}
BENCHMARK(BM_FullRebuild)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The second gum: the same one-tooth move rebuilding its jaw (profiles,
// section, cap and gap curves, skin of 60 x 140).
gumfixtures::Gum2Sample& Sample2() {
    static gumfixtures::Gum2Sample sample;
    return sample;
}

void BM_SecondGumMovedToothRebuildsItsJaw(benchmark::State& state) {
    gumfixtures::Gum2Sample& s = Sample2();
    if (!s.gum) {
        state.SkipWithError("no sample gum");
        return;
    }
    ToothActor* tooth = s.tooth(5);
    const int slots[] = {5};
    double step = 0.2;
    for (auto _ : state) {
        Nudge(tooth, step);
        s.gum->MarkTeethChanged(0, slots, 1);
    }
}
BENCHMARK(BM_SecondGumMovedToothRebuildsItsJaw)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

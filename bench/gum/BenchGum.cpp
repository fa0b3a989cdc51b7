// The gum of the sample case, for each kind of gum surface (the argument is
// the GumSurfaceKind setting): one moved tooth rebuilding its jaw (what every
// interactive move costs), and a full rebuild of both jaws (case open). For
// the first kind, counters give the split of the last jaw rebuild in
// milliseconds: section curves (classes, base lines, samples, curves),
// skinning, caps with grid mesh and normals, and the copy into the shown mesh.
// On the real dentition kept with the tests: the gum-line finder over
// all 28 crowns, as `casetool gen-gumlines` runs it, and one moved tooth
// rebuilding its jaw for each kind and each jaw.
// A moved jaw's mesh is built on a worker thread: each rebuild waits for it,
// and the CPU time counts every thread of the process.
// Run on one core:
//   taskset -c 0 build/bench/gum/bench_gum
#include "support/GumCaseFixtures.h"
#include "support/GumKindFixtures.h"

#include "gum/GingivaSurface.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// One sample per kind, made on first use and kept for every run.
gumfixtures::GumOfKind& Sample(int kind) {
    static std::map<int, std::unique_ptr<gumfixtures::GumOfKind>> samples;
    auto& sample = samples[kind];
    if (!sample) sample = std::make_unique<gumfixtures::GumOfKind>(gum::CreateGingivaSurfaceOfKind(kind));
    return *sample;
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
    gumfixtures::GumOfKind& s = Sample(static_cast<int>(state.range(0)));
    if (!s.gum) {
        state.SkipWithError("no sample gum");
        return;
    }
    // Only the first kind times the parts of its rebuild.
    auto* first = dynamic_cast<gum::GingivaSurface*>(s.gum);
    ToothActor* tooth = s.tooth(5);
    const int slots[] = {5};
    double step = 0.2;
    gum::GingivaSurface::BuildTimes sum;
    int builds = 0;
    for (auto _ : state) {
        Nudge(tooth, step);
        s.gum->MarkTeethChanged(0, slots, 1);
        s.gum->FinishMeshBuild();
        if (!first) continue;
        const auto& t = first->GetLastBuildTimes();
        sum.curves += t.curves;
        sum.skin += t.skin;
        sum.caps += t.caps;
        sum.copies += t.copies;
        ++builds;
    }
    ReportSplit(state, sum, builds);
}

void BM_FullRebuild(benchmark::State& state) {
    gumfixtures::GumOfKind& s = Sample(static_cast<int>(state.range(0)));
    if (!s.gum) {
        state.SkipWithError("no sample gum");
        return;
    }
    for (auto _ : state) {
        s.gum->Rebuild();
        s.gum->FinishMeshBuild();
    }
}

void GumKinds(benchmark::internal::Benchmark* b) {
    b->ArgName("kind");
    for (const gumfixtures::GumKind& kind : gumfixtures::kGumKinds) b->Arg(kind.kind);
    b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(5)->ReportAggregatesOnly(true);
}
BENCHMARK(BM_MovedToothRebuildsItsJaw)->Apply(GumKinds);
BENCHMARK(BM_FullRebuild)->Apply(GumKinds);

// The real case per kind, made on first use and kept for every run.
gumfixtures::GumCaseOfKind& RealCase(int kind) {
    static std::map<int, std::unique_ptr<gumfixtures::GumCaseOfKind>> cases;
    auto& c = cases[kind];
    if (!c) c = std::make_unique<gumfixtures::GumCaseOfKind>(gumfixtures::GumCase::Real, kind);
    return *c;
}

void BM_RealFindGumLines(benchmark::State& state) {
    gumfixtures::GumCaseOfKind& c = RealCase(0);
    if (!c.gum) {
        state.SkipWithError("no real case");
        return;
    }
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (int slot = 0; slot < 40; ++slot)
            if (ToothActor* tooth = c.tooth(slot)) found += tooth->FindGumLine() ? 1 : 0;
    }
    state.counters["teeth_found"] = found;
}
BENCHMARK(BM_RealFindGumLines)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Tooth 5 in the upper jaw, tooth 28 (its opposite) in the lower.
void BM_RealMovedToothRebuildsItsJaw(benchmark::State& state) {
    gumfixtures::GumCaseOfKind& c = RealCase(static_cast<int>(state.range(0)));
    if (!c.gum) {
        state.SkipWithError("no real case");
        return;
    }
    const int jaw = static_cast<int>(state.range(1));
    const int slots[] = {jaw == 0 ? 5 : 28};
    ToothActor* tooth = c.tooth(slots[0]);
    double step = 0.2;
    for (auto _ : state) {
        Nudge(tooth, step);
        c.surface->MarkTeethChanged(jaw, slots, 1);
        c.gum->FinishMeshBuild();
    }
}
void GumKindsAndJaws(benchmark::internal::Benchmark* b) {
    b->ArgNames({"kind", "jaw"});
    for (const gumfixtures::GumKind& kind : gumfixtures::kGumKinds)
        for (int jaw = 0; jaw < 2; ++jaw) b->Args({kind.kind, jaw});
    b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(5)->ReportAggregatesOnly(true);
}
BENCHMARK(BM_RealMovedToothRebuildsItsJaw)->Apply(GumKindsAndJaws);

}  // namespace

BENCHMARK_MAIN();

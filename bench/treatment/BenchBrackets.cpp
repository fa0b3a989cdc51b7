// Brackets in the program's working panel on the sample case with crown
// axes: one press of the bracket angle window (every bracket of the group
// deleted and placed again, 28 teeth), one pointer move over a bracketed
// tooth (the gauge: a ray through the teeth's trees, not a rendered pick),
// each without its draw and beside one draw of the same scene; and one
// levelling step. Run on one core at 1280 x 1024:
//   LP_NUM_THREADS=0 taskset -c 0 xvfb-run -a -s "-screen 0 1280x1024x24" bench/treatment/bench_brackets
#include "app/CDisplayPanel.h"
#include "app/IBracketHost.h"
#include "app/IPanelCaseParts.h"
#include "app/PanelPartFactory.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "tests/support/SamplePanelWindow.h"
#include "scene/SceneRenderer.h"
#include "treatment/CDlgBracketAngleAdjust.h"
#include "treatment/CDlgBracketSelect.h"
#include "treatment/PanelBracketHost.h"
#include "treatment/TreatmentParts.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>

#include <vtkNew.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kWidth = 1280, kHeight = 1024;

using testsupport::NowMs;

struct BracketScene : testsupport::SamplePanelWindow {
    BracketScene() {
        RegisterTreatmentParts(parts);
        Open(kWidth, kHeight, false, true);
        chooser()->OnAdd();
    }
    CDlgBracketSelect* chooser() {
        return dynamic_cast<CDlgBracketSelect*>(panel.CaseWindow().GetBracketSelectDialog());
    }
    CDlgBracketAngleAdjust* angles() {
        return dynamic_cast<CDlgBracketAngleAdjust*>(panel.CaseWindow().GetBracketAngleDialog());
    }
    int Bracketed() {
        int n = 0;
        for (int slot = 0; slot < 40; ++slot) n += panel.GetCase().GetBracketCollection()->HasToothItem(slot);
        return n;
    }
    template <class Work>
    double TimeWithoutDraws(Work work) {
        drawMs = 0;
        const double t0 = NowMs();
        work();
        return NowMs() - t0 - drawMs;
    }
    double OneDraw() {
        const double t0 = NowMs();
        panel.Render();
        return NowMs() - t0;
    }
};

BracketScene& Scene() {
    static BracketScene* scene = new BracketScene;  // lives to the end of the program
    return *scene;
}

// One press of "X+" then, untimed, one of "X-" on tooth 8.
void BM_AngleDialogPress(benchmark::State& state) {
    BracketScene& s = Scene();
    s.panel.CaseWindow().SelectTooth(s.panel.GetCase().Arch()->GetTooth(8));
    double total = 0, draw = 0;
    s.draws = 0;
    for (auto _ : state) {
        total += s.TimeWithoutDraws([&] { s.angles()->Adjust(CDlgBracketAngleAdjust::kXPlus); });
        state.PauseTiming();
        s.angles()->Adjust(CDlgBracketAngleAdjust::kXMinus);
        draw += s.OneDraw();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["all_but_draw_ms"] = total / n;
    state.counters["draw_ms"] = draw / n;
    state.counters["teeth"] = s.Bracketed();
}
BENCHMARK(BM_AngleDialogPress)->Unit(benchmark::kMillisecond)->Iterations(20);

// The pointer over tooth 8 and back over tooth 9, each move timed.
void BM_PointerMoveOverBracket(benchmark::State& state) {
    BracketScene& s = Scene();
    int at[2][2];
    for (int k = 0; k < 2; ++k) {
        const double* c = s.panel.GetCase().Arch()->GetTooth(8 + k)->GetCenter();
        double d[3];
        s.panel.CaseWindow().GetSceneRenderer()->WorldToDisplay(c[0], c[1], c[2], d);
        at[k][0] = int(d[0] + 0.5), at[k][1] = int(d[1] + 0.5);
    }
    int k = 0;
    double total = 0, draw = 0;
    for (auto _ : state) {
        k = 1 - k;
        total += s.TimeWithoutDraws([&] { s.chooser()->OnToothPicked(at[k][0], at[k][1]); });
        state.PauseTiming();
        draw += s.OneDraw();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["all_but_draw_ms"] = total / n;
    state.counters["draw_ms"] = draw / n;
}
BENCHMARK(BM_PointerMoveOverBracket)->Unit(benchmark::kMillisecond)->Iterations(100);

// The ray alone: which tooth is under the pointer.
void BM_ToothUnderRay(benchmark::State& state) {
    BracketScene& s = Scene();
    const double* c = s.panel.GetCase().Arch()->GetTooth(8)->GetCenter();
    double d[3], nearPoint[4], farPoint[4];
    s.panel.CaseWindow().GetSceneRenderer()->WorldToDisplay(c[0], c[1], c[2], d);
    s.panel.CaseWindow().GetSceneRenderer()->DisplayToWorld(d[0], d[1], 0.0, nearPoint);
    s.panel.CaseWindow().GetSceneRenderer()->DisplayToWorld(d[0], d[1], 1.0, farPoint);
    for (auto _ : state)
        benchmark::DoNotOptimize(CDlgBracketSelect::ToothUnderRay(s.panel.GetCase().Arch(), nearPoint, farPoint));
}
BENCHMARK(BM_ToothUnderRay)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// One levelling step over every bracketed tooth.
void BM_LevellingStep(benchmark::State& state) {
    BracketScene& s = Scene();
    PanelBracketHost host(&s.panel);
    double total = 0;
    for (auto _ : state)
        total += s.TimeWithoutDraws([&] { s.panel.GetCase().GetBracketCollection()->LevelBrackets(&host); });
    state.counters["all_but_draw_ms"] = total / double(state.iterations());
    state.counters["teeth"] = s.Bracketed();
}
BENCHMARK(BM_LevellingStep)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) { testsupport::RunPanelBenchmarks(argc, argv, [] { Scene(); }); }

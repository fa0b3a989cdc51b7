// The in-scene tools of treatment planning in the program's working panel on
// the sample case with a root on every tooth (built from its gum lines as the
// tooth-data window builds them, written to the case's root file and opened
// from it): setting the reference ghosts of both jaws (again, and the first
// time in a case: once the surfaces worked out at the open are ready, and
// right at the open), and one press of the multi-tooth button 500 with six
// flagged teeth, each without its draw; beside them one move of a selected
// tooth without its draw, the move the press makes six times. Run on one core:
//   LP_NUM_THREADS=0 taskset -c 0 xvfb-run -a -s "-screen 0 1280x1024x24" bench/treatment/bench_treatment_tools
#include "app/CDisplayPanel.h"
#include "app/PanelPartFactory.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothRoot.h"
#include "platform/window.h"
#include "platform/window_gl.h"
#include "scene/OverlayRenderer.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"
#include "tests/support/SamplePanelWindow.h"
#include "tools/casetool/ArchBuilder.h"
#include "tools/casetool/SampleCase.h"
#include "treatment/MultiToothMoveButtons.h"
#include "treatment/ReferenceStateLibrary.h"
#include "treatment/TreatmentParts.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkNew.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr int kWidth = 1280, kHeight = 1024;
constexpr int kFlagged[6] = {3, 5, 12, 14, 20, 28};

using testsupport::NowMs;

// The panel with the parts the program registers and the sample open; draws
// are timed by the render window's own events.
struct ToolScene : testsupport::SamplePanelWindow {
    ToolScene() {
        RegisterTreatmentParts(parts);
        Open(kWidth, kHeight, false, false, true);
    }
    ReferenceStateLibrary* references() {
        return dynamic_cast<ReferenceStateLibrary*>(panel.GetOverlayRenderer()->GetReferenceStateTool());
    }
    MultiToothMoveButtons* buttons() {
        return dynamic_cast<MultiToothMoveButtons*>(panel.GetOverlayRenderer()->GetMultiToothMove());
    }
    // Milliseconds of the work without the draws it made.
    template <class Work>
    double TimeWithoutDraws(Work work) {
        drawMs = 0;
        const double t0 = NowMs();
        work();
        return NowMs() - t0 - drawMs;
    }
};

ToolScene& Scene() {
    static ToolScene* scene = new ToolScene;  // lives to the end of the program
    return *scene;
}

int RootCount(CDisplayPanel& panel) {
    int roots = 0;
    for (int slot = 0; slot < 40; ++slot)
        roots += panel.GetCase().Arch()->GetRootAssembly() && panel.GetCase().Arch()->GetRootAssembly()->HasRoot(slot);
    return roots;
}

void BM_SetReference(benchmark::State& state) {
    ToolScene& s = Scene();
    ReferenceStateLibrary* library = s.references();
    const int roots = RootCount(s.panel);
    for (auto _ : state) {
        library->SetReference();
        state.PauseTiming();
        library->CancelReference();
        state.ResumeTiming();
    }
    state.counters["roots"] = roots;
}
BENCHMARK(BM_SetReference)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The main thread's processor time, in milliseconds.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The first reference of a case: the library let go at the close and told
// of the open by the same calls the panel makes (what that adds to the open:
// hook_ms). waited: the press comes once the program has been back in its
// event loop, which sets the surfaces' workers going (the main thread's
// processor time for it: start_cpu_ms), and they are done (background_ms
// after the open), as a press after the case has been drawn and looked at
// does; otherwise right at the open, the capture building every surface.
void SetReferenceFirstOfCase(benchmark::State& state, bool waited) {
    ToolScene& s = Scene();
    ReferenceStateLibrary* library = s.references();
    double hookMs = 0, startCpuMs = 0, backgroundMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        library->GetReferenceState()->WaitForBackground();  // the last open's workers leave the core
        library->Reset();
        const double t0 = NowMs();
        library->SetCaseWindow(&s.panel);
        hookMs += NowMs() - t0;
        if (waited) {
            const double c0 = ThreadCpuMs();
            library->GetReferenceState()->WaitForBackground();
            startCpuMs += ThreadCpuMs() - c0;
            backgroundMs += NowMs() - t0;
        }
        state.ResumeTiming();
        library->SetReference();
    }
    library->CancelReference();
    const double n = double(state.iterations());
    state.counters["roots"] = RootCount(s.panel);
    state.counters["hook_ms"] = hookMs / n;
    if (waited) {
        state.counters["start_cpu_ms"] = startCpuMs / n;
        state.counters["background_ms"] = backgroundMs / n;
    }
}
void BM_SetReferenceFirstOfCase(benchmark::State& state) { SetReferenceFirstOfCase(state, true); }
BENCHMARK(BM_SetReferenceFirstOfCase)->Unit(benchmark::kMillisecond)->MinTime(2.0);
void BM_SetReferenceRightAtTheOpen(benchmark::State& state) { SetReferenceFirstOfCase(state, false); }
BENCHMARK(BM_SetReferenceRightAtTheOpen)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One press of 500 (six teeth one step each), then 501 untimed to bring them back.
void BM_MultiToothPress(benchmark::State& state) {
    ToolScene& s = Scene();
    MultiToothMoveButtons* buttons = s.buttons();
    s.panel.ToggleMultiSelect();
    for (int n : kFlagged) buttons->SetFlagged(n, true);
    double total = 0;
    s.draws = 0;
    for (auto _ : state) {
        total += s.TimeWithoutDraws([&] { buttons->OnButton(&buttons->GetButtons()[0]); });
        state.PauseTiming();
        buttons->OnButton(&buttons->GetButtons()[1]);
        state.ResumeTiming();
    }
    s.panel.ToggleMultiSelect();
    const double n = double(state.iterations());
    state.counters["all_but_draw_ms"] = total / n;
    state.counters["draws_per_press"] = s.draws / (2 * n);
}
BENCHMARK(BM_MultiToothPress)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// One move of the selected tooth, as the move command makes it, without its draw.
void BM_SelectedToothMove(benchmark::State& state) {
    ToolScene& s = Scene();
    s.panel.CaseWindow().SelectTooth(s.panel.GetCase().Arch()->GetTooth(5));
    bool plus = false;
    double total = 0;
    for (auto _ : state) {
        plus = !plus;
        total += s.TimeWithoutDraws([&] { plus ? s.panel.TranslatePlusX(0) : s.panel.TranslateMinusX(0); });
    }
    s.panel.CaseWindow().DeselectTooth(s.panel.CaseWindow().GetSelectedTooth());
    state.counters["all_but_draw_ms"] = total / double(state.iterations());
}
BENCHMARK(BM_SelectedToothMove)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) { testsupport::RunPanelBenchmarks(argc, argv, [] { Scene(); }); }

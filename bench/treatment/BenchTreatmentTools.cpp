// The in-scene tools of treatment planning in the program's working panel on
// the sample case (roots as the case opens them): setting the reference
// ghosts of both jaws (again, and the first time in a case), and one press
// of the multi-tooth button 500 with six flagged teeth, each without its
// draw; beside them one move of a selected tooth without its draw, the move the press makes six times. Run on one core:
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
#include "tests/support/TempEnv.h"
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

namespace {

constexpr int kWidth = 1280, kHeight = 1024;
constexpr int kFlagged[6] = {3, 5, 12, 14, 20, 28};

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The panel with the parts the program registers and the sample open; draws
// are timed by the render window's own events.
struct ToolScene {
    testsupport::IsolatedUserFolders user;
    PanelPartFactory parts;
    Window top;
    CDisplayPanel panel;
    vtkNew<vtkCallbackCommand> drawStart, drawEnd;
    double drawStartedAt = 0, drawMs = 0;
    int draws = 0;

    ToolScene() {
        std::string error;
        const std::string folder = user / "case";
        if (!casetool::WriteSampleCase(folder, casetool::SampleOptions(), &error) ||
            !casetool::RebuildArchData(folder, &error)) {
            std::fprintf(stderr, "sample case: %s\n", error.c_str());
            std::exit(1);
        }
        RegisterTreatmentParts(parts);
        top.Create(nullptr, RECT{0, 0, kWidth, kHeight}, WS_OVERLAPPEDWINDOW);
        panel.SetProgramFolder(MALVORA_PROGRAM_FOLDER);
        panel.SetPartFactory(&parts);
        panel.Create(&top, RECT{0, 0, kWidth, kHeight}, WS_CHILD | WS_VISIBLE, 1);
        top.ShowWindow(SW_SHOW);
        if (!QTest::qWaitForWindowExposed(top.GetWidget()) ||
            !QTest::qWaitFor([&] { return platform::GLSurfaceReady(panel.GetSafeHwnd()); }, 5000)) {
            std::fprintf(stderr, "no OpenGL surface\n");
            std::exit(1);
        }
        panel.OpenCase(folder + "/toothdata.dat");
        drawStart->SetClientData(this);
        drawStart->SetCallback([](vtkObject*, unsigned long, void* me, void*) {
            static_cast<ToolScene*>(me)->drawStartedAt = NowMs();
        });
        drawEnd->SetClientData(this);
        drawEnd->SetCallback([](vtkObject*, unsigned long, void* me, void*) {
            auto* s = static_cast<ToolScene*>(me);
            s->drawMs += NowMs() - s->drawStartedAt;
            ++s->draws;
        });
        panel.GetRenderWindow()->AddObserver(vtkCommand::StartEvent, drawStart);
        panel.GetRenderWindow()->AddObserver(vtkCommand::EndEvent, drawEnd);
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

void BM_SetReference(benchmark::State& state) {
    ToolScene& s = Scene();
    ReferenceStateLibrary* library = s.references();
    int roots = 0;
    for (int slot = 0; slot < 40; ++slot)
        roots += s.panel.GetDentalArch()->GetRootAssembly() && s.panel.GetDentalArch()->GetRootAssembly()->HasRoot(slot);
    for (auto _ : state) {
        library->SetReference();
        state.PauseTiming();
        library->CancelReference();
        state.ResumeTiming();
    }
    state.counters["roots"] = roots;
}
BENCHMARK(BM_SetReference)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The first reference of a case: no tooth's surface worked out yet.
void BM_SetReferenceFirstOfCase(benchmark::State& state) {
    ReferenceStateLibrary* library = Scene().references();
    for (auto _ : state) {
        library->SetReference();
        state.PauseTiming();
        library->CancelReference();
        library->GetReferenceState()->Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SetReferenceFirstOfCase)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
    s.panel.SelectTooth(s.panel.GetDentalArch()->GetTooth(5));
    bool plus = false;
    double total = 0;
    for (auto _ : state) {
        plus = !plus;
        total += s.TimeWithoutDraws([&] { plus ? s.panel.TranslatePlusX(0) : s.panel.TranslateMinusX(0); });
    }
    s.panel.DeselectTooth(s.panel.GetSelectedTooth());
    state.counters["all_but_draw_ms"] = total / double(state.iterations());
}
BENCHMARK(BM_SelectedToothMove)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    setenv("MALVORA_HEADLESS", "1", 1);
    platform::EnsureApplication();
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    Scene();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::_Exit(0);  // the windows go with the process
}

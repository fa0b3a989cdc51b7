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
#include "platform/window.h"
#include "platform/window_gl.h"
#include "scene/SceneRenderer.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"
#include "tests/support/TempEnv.h"
#include "tools/casetool/ArchBuilder.h"
#include "tools/casetool/CrownAxes.h"
#include "tools/casetool/SampleCase.h"
#include "treatment/CDlgBracketAngleAdjust.h"
#include "treatment/CDlgBracketSelect.h"
#include "treatment/PanelBracketHost.h"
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

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct BracketScene {
    testsupport::IsolatedUserFolders user;
    PanelPartFactory parts;
    Window top;
    CDisplayPanel panel;
    vtkNew<vtkCallbackCommand> drawStart, drawEnd;
    double drawStartedAt = 0, drawMs = 0;
    int draws = 0;

    BracketScene() {
        std::string error;
        const std::string folder = user / "case";
        if (!casetool::WriteSampleCase(folder, casetool::SampleOptions(), &error) ||
            !casetool::RebuildArchData(folder, &error) || !casetool::GenerateCrownAxes(folder, &error)) {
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
            static_cast<BracketScene*>(me)->drawStartedAt = NowMs();
        });
        drawEnd->SetClientData(this);
        drawEnd->SetCallback([](vtkObject*, unsigned long, void* me, void*) {
            auto* s = static_cast<BracketScene*>(me);
            s->drawMs += NowMs() - s->drawStartedAt;
            ++s->draws;
        });
        panel.GetRenderWindow()->AddObserver(vtkCommand::StartEvent, drawStart);
        panel.GetRenderWindow()->AddObserver(vtkCommand::EndEvent, drawEnd);
        chooser()->OnAdd();
    }
    CDlgBracketSelect* chooser() { return dynamic_cast<CDlgBracketSelect*>(panel.GetBracketSelectDialog()); }
    CDlgBracketAngleAdjust* angles() { return dynamic_cast<CDlgBracketAngleAdjust*>(panel.GetBracketAngleDialog()); }
    int Bracketed() {
        int n = 0;
        for (int slot = 0; slot < 40; ++slot) n += panel.GetBracketCollection()->HasToothItem(slot);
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
    s.panel.SelectTooth(s.panel.GetDentalArch()->GetTooth(8));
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
BENCHMARK(BM_AngleDialogPress)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The pointer over tooth 8 and back over tooth 9, each move timed.
void BM_PointerMoveOverBracket(benchmark::State& state) {
    BracketScene& s = Scene();
    int at[2][2];
    for (int k = 0; k < 2; ++k) {
        const double* c = s.panel.GetDentalArch()->GetTooth(8 + k)->GetCenter();
        double d[3];
        s.panel.GetSceneRenderer()->WorldToDisplay(c[0], c[1], c[2], d);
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
BENCHMARK(BM_PointerMoveOverBracket)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// One levelling step over every bracketed tooth.
void BM_LevellingStep(benchmark::State& state) {
    BracketScene& s = Scene();
    PanelBracketHost host(&s.panel);
    double total = 0;
    for (auto _ : state)
        total += s.TimeWithoutDraws([&] { s.panel.GetBracketCollection()->LevelBrackets(&host); });
    state.counters["all_but_draw_ms"] = total / double(state.iterations());
    state.counters["teeth"] = s.Bracketed();
}
BENCHMARK(BM_LevellingStep)->Unit(benchmark::kMillisecond)->MinTime(3.0);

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

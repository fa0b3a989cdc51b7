// One interactive move in the working panel on the sample case (with its gum
// lines and gum pieces, and every part the program registers: the gum
// follows the moved tooth), end to end with its draws counted apart,
// and broken down: tooth 5 selected, both collision displays on, one step of
// 0.2 mm along its move frame's X, back and forth. Beside it, a bare VTK
// render of the same crowns in a window of the same size (one actor per
// crown with normals, no layers or overlays), multisampling off and at VTK's
// default. Run on one core:
//   LP_NUM_THREADS=0 taskset -c 0 xvfb-run -a -s "-screen 0 1280x1024x24" bench/app/bench_app
#include "app/CDisplayPanel.h"
#include "scene/PropMotion.h"
#include "app/PanelPartFactory.h"
#include "collision/CollMouthType.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "platform/window.h"
#include "platform/window_gl.h"
#include "scene/SceneRenderer.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"
#include "tests/support/SamplePanelWindow.h"
#include "gum/GumParts.h"
#include "tools/casetool/ArchBuilder.h"
#include "tools/casetool/GumLines.h"
#include "tools/casetool/GumPieces.h"
#include "tools/casetool/SampleCase.h"
#include "treatment/TreatmentParts.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>

#include <vtkActor.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kWidth = 1280, kHeight = 1024;
constexpr int kMovedTooth = 5;

using testsupport::NowMs;

// The program's panel with the sample case open, tooth 5 selected and both
// collision displays on; draws are timed by the render window's own events.
struct PanelScene : testsupport::SamplePanelWindow {
    PanelScene() {
        RegisterTreatmentParts(parts);
        RegisterGumParts(parts);
        Open(kWidth, kHeight, true);
        panel.ToggleIntraArchCollisions();
        panel.ToggleInterArchCollisions();
        panel.CaseWindow().SelectTooth(panel.GetCase().Arch()->GetTooth(kMovedTooth));
    }
    ToothActor* tooth() { return panel.GetCase().Arch()->GetTooth(kMovedTooth); }
};

// Each iteration: an untimed step of 0.2 towards +X or back, then the timed work.
template <class Step, class Work>
void StepThenTime(benchmark::State& state, Step step, Work work) {
    bool plus = false;
    for (auto _ : state) {
        state.PauseTiming();
        plus = !plus;
        step(plus ? 0.2 : -0.2);
        state.ResumeTiming();
        work();
    }
}

PanelScene& Scene() {
    static PanelScene* scene = new PanelScene;  // lives to the end of the program
    return *scene;
}

// Alternating steps towards +X and back.
struct Alternate {
    bool plus = true;
    bool operator()() { return plus = !plus; }
};

void BM_MoveEndToEnd(benchmark::State& state) {
    PanelScene& s = Scene();
    Alternate next;
    s.drawMs = 0;
    s.draws = 0;
    double total = 0;
    for (auto _ : state) {
        const double t0 = NowMs();
        next() ? s.panel.TranslatePlusX(0) : s.panel.TranslateMinusX(0);
        total += NowMs() - t0;
    }
    const double n = double(state.iterations());
    state.counters["draws_per_move"] = s.draws / n;
    state.counters["draw_ms"] = s.drawMs / n;
    state.counters["all_but_draw_ms"] = (total - s.drawMs) / n;
    state.counters["window"] = kWidth * 10000 + kHeight;
}
BENCHMARK(BM_MoveEndToEnd)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Step 1-3 and 6 of a tooth move: motion in collision-frame coordinates and
// the actor's pose by the same step.
void BM_MotionAndPose(benchmark::State& state) {
    PanelScene& s = Scene();
    ToothActor* tooth = s.tooth();
    Alternate next;
    for (auto _ : state) {
        const double amount = next() ? 0.2 : -0.2;
        Vector3d local = tooth->GetFrame(0)->WorldToLocalVector(tooth->GetFrame(2)->GetXAxis());
        local.Normalize();
        Vector3d scene = tooth->GetJawAssembly()->TransformVector(tooth->GetFrame(2)->GetXAxis());
        scene.Normalize();
        tooth->GetMotionTransform()->Translate(local.x * amount, local.y * amount, local.z * amount, 0, amount);
        AddPropPosition(tooth, float(amount * scene.x), float(amount * scene.y), float(amount * scene.z));
        tooth->SetMoved(true);
    }
}
BENCHMARK(BM_MotionAndPose)->Unit(benchmark::kMicrosecond);

// Detection over the whole mouth after a step, with the colours it repaints.
void BM_DetectionAndColours(benchmark::State& state) {
    PanelScene& s = Scene();
    ToothActor* tooth = s.tooth();
    StepThenTime(
        state,
        [&](double amount) {
            tooth->GetMotionTransform()->Translate(amount, 0, 0, 0, amount);
            tooth->SetMoved(true);
        },
        [&] { s.panel.GetCase().Arch()->DetectCollisions(); });
}
BENCHMARK(BM_DetectionAndColours)->Unit(benchmark::kMicrosecond);

void BM_DepthLabels(benchmark::State& state) {
    PanelScene& s = Scene();
    DentalArchAssembly* arch = s.panel.GetCase().Arch();
    CollPairList& pairs = arch->DetectCollisions();
    for (auto _ : state) arch->RefreshDepthLabels(pairs);
}
BENCHMARK(BM_DepthLabels)->Unit(benchmark::kMicrosecond);

// The panel's own refreshes of a moved tooth: glyph, read-out and what
// follows moved teeth.
void BM_PanelRefreshes(benchmark::State& state) {
    PanelScene& s = Scene();
    ToothActor* tooth = s.tooth();
    const int n = kMovedTooth;
    for (auto _ : state) {
        s.panel.CaseWindow().RefreshToothDisplay(tooth, true);
        s.panel.GetCase().UpdateAfterToothMove(0, &n, 1, true);
    }
}
BENCHMARK(BM_PanelRefreshes)->Unit(benchmark::kMicrosecond);

// The panel's draw after a step (the moved crown and its colours changed).
void BM_PanelDraw(benchmark::State& state) {
    PanelScene& s = Scene();
    ToothActor* tooth = s.tooth();
    StepThenTime(
        state,
        [&](double amount) {
            AddPropPosition(tooth, float(amount), 0, 0);
            tooth->GetMesh()->Modified();
        },
        [&] { s.panel.Render(); });
    state.counters["window"] = kWidth * 10000 + kHeight;
}
BENCHMARK(BM_PanelDraw)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The same crowns in a bare VTK window of the same size.
void BM_BareVtkRender(benchmark::State& state) {
    PanelScene& s = Scene();
    static vtkRenderWindow* window = nullptr;
    static vtkRenderer* renderer = nullptr;
    static int samples = -1;
    if (samples != state.range(0)) {
        if (window) window->Delete();
        window = vtkRenderWindow::New();
        renderer = vtkRenderer::New();
        window->AddRenderer(renderer);
        renderer->Delete();
        window->SetSize(kWidth, kHeight);
        samples = int(state.range(0));
        if (samples >= 0) window->SetMultiSamples(samples);
        for (int slot = 0; slot < DentalArchAssembly::kSlotCount; ++slot) {
            ToothActor* tooth = s.panel.GetCase().Arch()->GetTooth(slot);
            if (!tooth) continue;
            vtkNew<vtkPolyDataMapper> mapper;
            mapper->SetInputData(tooth->GetMesh());
            mapper->ScalarVisibilityOff();
            vtkNew<vtkActor> actor;
            actor->SetMapper(mapper);
            actor->SetUserMatrix(tooth->GetMatrix());
            renderer->AddActor(actor);
        }
        renderer->ResetCamera();
        window->Render();
    }
    vtkActor* moved = vtkActor::SafeDownCast(renderer->GetActors()->GetItemAsObject(0));
    StepThenTime(
        state, [&](double amount) { moved->AddPosition(amount, 0, 0); }, [&] { window->Render(); });
    state.counters["multisamples"] = window->GetMultiSamples();
    state.counters["window"] = kWidth * 10000 + kHeight;
}
BENCHMARK(BM_BareVtkRender)->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) { testsupport::RunPanelBenchmarks(argc, argv, [] { Scene(); }); }

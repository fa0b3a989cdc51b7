// Plan playback and the plan's step reports in the working panel on the
// sample case with its gum and every part the program registers: a plan of
// both jaws whose longer row has 70 steps. One playback tick (the demo
// timer's work: the largest total, every shown jaw posed at the step, the
// label), its median over the 71 steps split into posing, the arch display
// refresh, what follows moved teeth (planes, arch forms, annotations,
// overjet), the gum of each jaw and the rest, without the draw; the draw
// apart; the panel's own demonstration end to end beside 71 x 200 ms; one
// step of ExportStepReports without its render. Run on one core:
//   LP_NUM_THREADS=0 taskset -c 0 xvfb-run -a -s "-screen 0 1280x1024x24" bench/app/bench_app_playback
#include "analysis/AnalysisParts.h"
#include "app/CDisplayPanel.h"
#include "app/IGingivaSurface.h"
#include "app/PanelPartFactory.h"
#include "core/MotionTransform.h"
#include "gum/GumParts.h"
#include "model/DentalArchAssembly.h"
#include "platform/window.h"
#include "platform/window_gl.h"
#include "scene/OverlayRenderer.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"
#include "tests/support/PlanInTimeline.h"
#include "tests/support/TempEnv.h"
#include "tools/casetool/ArchBuilder.h"
#include "tools/casetool/GumLines.h"
#include "tools/casetool/GumPieces.h"
#include "tools/casetool/SampleCase.h"
#include "treatment/PlanFile.h"
#include "treatment/TreatmentArchManager.h"
#include "treatment/TreatmentNodePoses.h"
#include "treatment/TreatmentParts.h"
#include "treatment/TreatmentStepArrInfos.h"
#include "treatment/TreatmentTimelineTool.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkRenderWindow.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

constexpr int kWidth = 1280, kHeight = 1024;
constexpr int kLongerRow = 70;

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct PlaybackScene {
    testsupport::IsolatedUserFolders user;
    PanelPartFactory parts;
    Window top;
    CDisplayPanel panel;
    TreatmentTimelineTool* tool = nullptr;
    vtkNew<vtkCallbackCommand> drawStart, drawEnd;
    double drawStartedAt = 0, drawMs = 0;
    int draws = 0;

    PlaybackScene() {
        std::string error;
        const std::string folder = user / "case";
        if (!casetool::WriteSampleCase(folder, casetool::SampleOptions(), &error) ||
            !casetool::RebuildArchData(folder, &error) || !casetool::GenerateGumLines(folder, &error) ||
            !casetool::GenerateGumPieces(folder, &error)) {
            std::fprintf(stderr, "sample case: %s\n", error.c_str());
            std::exit(1);
        }
        RegisterTreatmentParts(parts);
        RegisterGumParts(parts);
        RegisterAnalysisParts(parts);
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
        tool = dynamic_cast<TreatmentTimelineTool*>(panel.GetOverlayRenderer()->GetTimeline());
        if (!tool || !panel.GetDentalArch()) {
            std::fprintf(stderr, "no case or no timeline\n");
            std::exit(1);
        }
        // The upper row to 70 steps, the lower one shorter.
        double mm = 2.0;
        for (int tries = 0; tries < 8 && Row(0)->GetTotalSteps() != kLongerRow; ++tries) {
            MakePlan(0, mm);
            const int total = Row(0)->GetTotalSteps();
            if (total <= 0) break;
            mm *= double(kLongerRow) / total;
        }
        MakePlan(1, mm * 0.6);
        std::fprintf(stderr, "plan: upper %d steps, lower %d steps\n", Row(0)->GetTotalSteps(), Row(1)->GetTotalSteps());
        drawStart->SetClientData(this);
        drawStart->SetCallback([](vtkObject*, unsigned long, void* me, void*) {
            static_cast<PlaybackScene*>(me)->drawStartedAt = NowMs();
        });
        drawEnd->SetClientData(this);
        drawEnd->SetCallback([](vtkObject*, unsigned long, void* me, void*) {
            auto* s = static_cast<PlaybackScene*>(me);
            s->drawMs += NowMs() - s->drawStartedAt;
            ++s->draws;
        });
        panel.GetRenderWindow()->AddObserver(vtkCommand::StartEvent, drawStart);
        panel.GetRenderWindow()->AddObserver(vtkCommand::EndEvent, drawEnd);
    }
    TreatmentArchManager* Row(int jaw) { return tool->GetTimeline()->GetArchManager(jaw); }
    // A two-node plan of the jaw: its canines and first premolars move mm and turn.
    void MakePlan(int jaw, double mm) {
        fixtures::PutPlan(tool->GetTimeline(), panel.GetDentalArch(), jaw, 2, [&](int i, TreatmentNodePoses& poses) {
            for (int slot : jaw == 0 ? std::vector<int>{5, 6, 11, 12} : std::vector<int>{21, 22, 27, 28}) {
                MotionTransform* pose = poses.GetTransform(slot);
                pose->vtkTransform::Translate(mm * i, 0.3 * mm * i, 0);
                pose->vtkTransform::RotateZ(2.0 * i);
                pose->Update();
            }
        });
    }
};

PlaybackScene& Scene() {
    static PlaybackScene* scene = new PlaybackScene;  // lives to the end of the program
    return *scene;
}

// The 71 ticks of a playback, each timed in its parts as the timeline runs
// them (per shown jaw: pose, display refresh, commit of the moved teeth with
// the gum held, the gum's own update, the extractions), then drawn.
void BM_PlaybackTickSplit(benchmark::State& state) {
    PlaybackScene& s = Scene();
    DentalArchAssembly* arch = s.panel.GetDentalArch();
    IGingivaSurface* gum = s.panel.GetGingivaSurface();
    std::vector<double> tick, posing, refresh, follow, gum0, gum1, rest, draw;
    for (auto _ : state) {
        const int last = s.tool->GetMaxTotalSteps(arch);
        for (int step = 0; step <= last; ++step) {
            // As the demonstration timer runs a tick: its draws wait for one frame at the end.
            std::optional<CVtkDisplayPanel::DrawBatch> batch(std::in_place, s.panel);
            const double t0 = NowMs();
            s.tool->GetMaxTotalSteps(arch);
            double pose = 0, refreshMs = 0, followMs = 0, gumMs[2] = {0, 0};
            for (int jaw = 0; jaw < 2; ++jaw) {
                double a = NowMs();
                s.Row(jaw)->ShowStep(arch, step, -1);
                double b = NowMs();
                s.panel.RefreshArchDisplay(jaw == 0 ? arch->UpperJaw : arch->LowerJaw);
                double c = NowMs();
                if (gum) gum->SetAutoUpdate(false);
                arch->CommitMovedTeeth(jaw);
                double d = NowMs();
                if (gum) gum->SetAutoUpdate(true);
                double e = NowMs();
                arch->CommitExtractions(jaw);
                pose += b - a;
                refreshMs += c - b;
                followMs += d - c;
                gumMs[jaw] += e - d;
            }
            s.tool->ShowStepNumber(step);
            s.panel.Render();
            const double t1 = NowMs();
            batch.reset();
            const double t2 = NowMs();
            tick.push_back(t1 - t0);
            posing.push_back(pose);
            refresh.push_back(refreshMs);
            follow.push_back(followMs);
            gum0.push_back(gumMs[0]);
            gum1.push_back(gumMs[1]);
            rest.push_back(t1 - t0 - pose - refreshMs - followMs - gumMs[0] - gumMs[1]);
            draw.push_back(t2 - t1);
        }
    }
    state.counters["steps"] = double(tick.size()) / double(state.iterations());
    state.counters["tick_ms"] = Median(tick);
    state.counters["posing_ms"] = Median(posing);
    state.counters["refresh_ms"] = Median(refresh);
    state.counters["follow_ms"] = Median(follow);
    state.counters["gum_upper_ms"] = Median(gum0);
    state.counters["gum_lower_ms"] = Median(gum1);
    state.counters["rest_ms"] = Median(rest);
    state.counters["draw_ms"] = Median(draw);
    state.counters["window"] = kWidth * 10000 + kHeight;
}
BENCHMARK(BM_PlaybackTickSplit)->Unit(benchmark::kMillisecond)->Iterations(3);

// One tick as the demonstration timer runs it (GetMaxTotalSteps, GoToStep, label), without the draw.
void BM_PlaybackTick(benchmark::State& state) {
    PlaybackScene& s = Scene();
    DentalArchAssembly* arch = s.panel.GetDentalArch();
    std::vector<double> ticks;
    int step = 0;
    for (auto _ : state) {
        std::optional<CVtkDisplayPanel::DrawBatch> batch(std::in_place, s.panel);
        const double t0 = NowMs();
        const int last = s.tool->GetMaxTotalSteps(arch);
        s.tool->GoToStep(arch, step, -1);
        s.tool->ShowStepNumber(step);
        ticks.push_back(NowMs() - t0);
        state.PauseTiming();
        batch->Drop();  // the draw is timed apart
        batch.reset();
        state.ResumeTiming();
        step = step >= last ? 0 : step + 1;
    }
    state.counters["median_ms"] = Median(ticks);
}
BENCHMARK(BM_PlaybackTick)->Unit(benchmark::kMillisecond)->Iterations(3 * (kLongerRow + 1));

// The panel's own demonstration, timer and draws included, against 71 x 200 ms.
void BM_DemonstrationEndToEnd(benchmark::State& state) {
    PlaybackScene& s = Scene();
    for (auto _ : state) {
        const double t0 = NowMs();
        s.panel.StartTreatmentDemo();
        QTest::qWaitFor([&] { return !s.panel.IsDemoRunning(); }, 120000);
        state.counters["wall_ms"] = NowMs() - t0;
    }
    state.counters["timer_ms"] = (kLongerRow + 1) * double(CDisplayPanel::kDemoPeriodMs);
}
BENCHMARK(BM_DemonstrationEndToEnd)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The upper plan's step reports; a step's share without the render it asks for.
void BM_StepReportsPerStep(benchmark::State& state) {
    PlaybackScene& s = Scene();
    const std::string out = s.user / "reports";
    std::filesystem::create_directories(out);
    for (auto _ : state) {
        s.drawMs = 0;
        const double t0 = NowMs();
        if (!s.panel.ExportStepReports(0, out, 1)) state.SkipWithError("export refused");
        const double all = NowMs() - t0;
        const int steps = s.Row(0)->GetTotalSteps() + 1;
        state.counters["step_ms"] = (all - s.drawMs) / steps;
        state.counters["step_render_ms"] = s.drawMs / steps;
    }
}
BENCHMARK(BM_StepReportsPerStep)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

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

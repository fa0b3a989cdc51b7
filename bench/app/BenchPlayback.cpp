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
#include "support/CaseTestAccess.h"
#include "analysis/AnalysisParts.h"
#include "app/CDisplayPanel.h"
#include "app/IGingivaSurface.h"
#include "app/PanelPartFactory.h"
#include "app/PlanningCase.h"
#include "core/MotionTransform.h"
#include "gum/GumParts.h"
#include "model/DentalArchAssembly.h"
#include "platform/window.h"
#include "platform/window_gl.h"
#include "scene/OverlayRenderer.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"
#include "tests/support/PlanInTimeline.h"
#include "tests/support/SamplePanelWindow.h"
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

using testsupport::NowMs;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct PlaybackScene : testsupport::SamplePanelWindow {
    TreatmentTimelineTool* tool = nullptr;

    PlaybackScene() {
        RegisterTreatmentParts(parts);
        RegisterGumParts(parts);
        RegisterAnalysisParts(parts);
        Open(kWidth, kHeight, true);
        tool = dynamic_cast<TreatmentTimelineTool*>(panel.GetOverlayRenderer()->GetTimeline());
        if (!tool || !panel.GetCase().Arch()) {
            std::fprintf(stderr, "no case or no timeline\n");
            std::exit(1);
        }
        // The upper row to 70 steps, the lower one shorter.
        fixtures::PutPlaybackPlan(tool->GetTimeline(), panel.GetCase().Arch(), kLongerRow);
        std::fprintf(stderr, "plan: upper %d steps, lower %d steps\n", Row(0)->GetTotalSteps(), Row(1)->GetTotalSteps());
    }
    TreatmentArchManager* Row(int jaw) { return tool->GetTimeline()->GetArchManager(jaw); }
};

PlaybackScene& Scene() {
    static PlaybackScene* scene = new PlaybackScene;  // lives to the end of the program
    return *scene;
}

// The 71 ticks of a playback, each timed in its parts as the timeline runs
// them (per shown jaw: pose, the case's follow step, commit of the moved teeth and
// of the extractions with the gum held, then the gum's rebuild; the
// extractions' commit counts to the rest), then drawn.
void BM_PlaybackTickSplit(benchmark::State& state) {
    PlaybackScene& s = Scene();
    DentalArchAssembly* arch = s.panel.GetCase().Arch();
    IGingivaSurface* gum = s.panel.GetCase().GetGingivaSurface();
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
                s.panel.GetCase().FollowMovedTeeth(jaw, nullptr, 0);
                double c = NowMs();
                // The gum held through both commits, then built once with
                // both, as the commit does it within the extractions' commit.
                if (gum) gum->SetAutoUpdate(false);
                arch->CommitMovedTeeth(jaw);
                double d = NowMs();
                arch->CommitExtractions(jaw);
                double e = NowMs();
                if (gum) {
                    gum->SetAutoUpdate(true);
                    gum->SetToothStates(jaw, nullptr, 0);
                }
                double f = NowMs();
                pose += b - a;
                refreshMs += c - b;
                followMs += d - c;
                gumMs[jaw] += f - e;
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
    DentalArchAssembly* arch = s.panel.GetCase().Arch();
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
        QTest::qWaitFor([&] { return !PanelTestAccess::IsDemoRunning(s.panel); }, 120000);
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
        if (!s.panel.CaseWindow().ExportStepReports(0, out, 1)) state.SkipWithError("export refused");
        const double all = NowMs() - t0;
        const int steps = s.Row(0)->GetTotalSteps() + 1;
        state.counters["step_ms"] = (all - s.drawMs) / steps;
        state.counters["step_render_ms"] = s.drawMs / steps;
    }
}
BENCHMARK(BM_StepReportsPerStep)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { testsupport::RunPanelBenchmarks(argc, argv, [] { Scene(); }); }

// The height check's open of the sample at step 5 of a two-node upper plan
// (the case, the plan, the step's poses and the markers) beside the plain
// open of the same case: what the bar code adds, each without its draws
// (timed by the render window's own events and taken off). Needs a display;
// run on one core:
//   taskset -c 0 xvfb-run -a -s "-screen 0 1280x1024x24" bench/app/bench_app_barcode
#include "app/CMainFrame.h"
#include "app/PanelPartFactory.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"
#include "core/PathInfo.h"
#include "platform/window_gl.h"
#include "support/TempEnv.h"
#include "support/UnkeptMovesAnswer.h"
#include "tools/casetool/ArchBuilder.h"
#include "tools/casetool/SampleCase.h"
#include "treatment/PlanFile.h"
#include "treatment/TreatmentInteractorIntervalInfo.h"
#include "treatment/TreatmentNodePoses.h"
#include "treatment/TreatmentParts.h"

#include <benchmark/benchmark.h>

#include <QTest>

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

struct Case12345 {
    testsupport::IsolatedUserFolders user;
    std::string folder;
    Case12345() {
        user.env().Set("MALVORA_DRIVES_DIR", user / "drives");
        folder = PathInfo::DefaultBaseFolder() + "12345";
        // The open refuses tooth data whose path does not hold its case number.
        casetool::SampleOptions options;
        options.caseNumber = "12345";
        std::string error;
        if (!casetool::WriteSampleCase(folder, options, &error) ||
            !casetool::RebuildArchData(folder, &error))
            std::abort();
        std::filesystem::rename(folder + "/toothdata.dat", folder + "/toothdata(12345).qzd");
        const std::string plans = folder + "/Working Folder/Treatment/UpArch/";
        std::filesystem::create_directories(plans);
        TreatmentNodePoses start, end;
        for (int slot = 0; slot <= 16; ++slot) {
            end.GetTransform(slot)->RotateWXYZ(3.0, 0, 0, 1);
            end.GetTransform(slot)->vtkTransform::Translate(1.5, 0, 0);
            end.GetTransform(slot)->Update();
        }
        TreatmentInteractorIntervalInfo intervals[1];
        if (!WritePlanBytes(plans, "12345UJ_Tp1", EncodePlanFile("3", 3.0f, 0, intervals, {&start, &end}), &error))
            std::abort();
    }
};

Case12345& TheCase() {
    static Case12345 c;
    return c;
}

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The draws' time, from the render window's start and end events.
struct DrawClock {
    vtkNew<vtkCallbackCommand> start, end;
    double startedAt = 0, ms = 0;
    void Watch(vtkRenderWindow* window) {
        start->SetClientData(this);
        start->SetCallback([](vtkObject*, unsigned long, void* me, void*) {
            static_cast<DrawClock*>(me)->startedAt = NowMs();
        });
        end->SetClientData(this);
        end->SetCallback([](vtkObject*, unsigned long, void* me, void*) {
            auto* c = static_cast<DrawClock*>(me);
            c->ms += NowMs() - c->startedAt;
        });
        window->AddObserver(vtkCommand::StartEvent, start);
        window->AddObserver(vtkCommand::EndEvent, end);
    }
};

DrawClock& Draws() {
    static DrawClock clock;
    return clock;
}

CDisplayPanel* Panel() {
    static std::unique_ptr<CMainFrame> frame = [] {
        TheCase();
        platform::EnsureApplication();
        static PanelPartFactory parts;
        RegisterTreatmentParts(parts);
        auto f = std::make_unique<CMainFrame>();
        if (!f->CreateFrame(MALVORA_PROGRAM_FOLDER, &parts)) std::abort();
        f->MoveWindow(0, 0, 1280, 1024);
        f->ShowWindow(SW_SHOW);
        if (!QTest::qWaitForWindowExposed(f->GetWidget()) ||
            !QTest::qWaitFor([&] { return platform::GLSurfaceReady(f->GetDisplayPanel()->GetSafeHwnd()); }, 5000))
            std::abort();
        Draws().Watch(f->GetDisplayPanel()->GetRenderWindow());
        return f;
    }();
    return frame->GetDisplayPanel();
}

// Times each open by hand without its draws; the case is closed untimed.
template <class Open>
void TimeOpens(benchmark::State& state, Open open) {
    CDisplayPanel* panel = Panel();
    testsupport::AnswerYesToUnkeptMoves letGo;
    for (auto _ : state) {
        Draws().ms = 0;
        const double t0 = NowMs();
        open(panel);
        state.SetIterationTime((NowMs() - t0 - Draws().ms) / 1000.0);
        if (!panel->GetCase().Arch()) state.SkipWithError("the case did not open");
        panel->CaseWindow().CloseCase();
    }
}

void BM_OpenCaseOnly(benchmark::State& state) {
    TimeOpens(state, [](CDisplayPanel* panel) { panel->OpenCase(TheCase().folder + "/toothdata(12345).qzd"); });
}

void BM_BarCodeOpenAtStep5(benchmark::State& state) {
    Panel();  // the case first: it sets where the mapped drives lie
    PathInfo info;
    info.SetBaseFolder(PathInfo::DefaultBaseFolder());
    info.SetBarCode("12345005");
    TimeOpens(state, [&](CDisplayPanel* panel) { panel->CaseWindow().OpenCaseAtBarCodeStep(info); });
}

// What the bar code adds, paired: each iteration opens the case both ways
// and is timed as the difference (noise of a shared machine cancels).
void BM_BarCodeAddsToOpenCase(benchmark::State& state) {
    CDisplayPanel* panel = Panel();
    PathInfo info;
    info.SetBaseFolder(PathInfo::DefaultBaseFolder());
    info.SetBarCode("12345005");
    testsupport::AnswerYesToUnkeptMoves letGo;
    auto timed = [&](auto open) {
        Draws().ms = 0;
        const double t0 = NowMs();
        open();
        const double ms = NowMs() - t0 - Draws().ms;
        if (!panel->GetCase().Arch()) state.SkipWithError("the case did not open");
        panel->CaseWindow().CloseCase();
        return ms;
    };
    for (auto _ : state) {
        const double plain = timed([&] { panel->OpenCase(TheCase().folder + "/toothdata(12345).qzd"); });
        const double coded = timed([&] { panel->CaseWindow().OpenCaseAtBarCodeStep(info); });
        state.SetIterationTime(std::max(0.0, coded - plain) / 1000.0);
        state.counters["open_ms"] = plain;
        state.counters["barcode_ms"] = coded;
    }
}

}  // namespace

BENCHMARK(BM_BarCodeAddsToOpenCase)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(21)->ReportAggregatesOnly();
BENCHMARK(BM_OpenCaseOnly)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(21)->ReportAggregatesOnly();
BENCHMARK(BM_BarCodeOpenAtStep5)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(21)->ReportAggregatesOnly();

BENCHMARK_MAIN();

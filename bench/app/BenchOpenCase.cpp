// Opening the sample case (with its arch data, gum lines and gum pieces) on
// the working panel with the parts the program registers (timeline, bookmark
// bar, gum), whole and by phase: reading the tooth data, building the model, the arch data with
// the first collision detection, the planes and crown axes, the arch's copy; the rest is the
// whole less these; the draws made inside the open are counted and timed
// apart. The timeline's move extents, and the first draw of the opened case
// beside it. Needs a display (xvfb-run); run on one core with taskset -c 0.
#include "app/CMainFrame.h"
#include "app/PanelPartFactory.h"
#include "scene/OverlayRenderer.h"
#include "treatment/TreatmentTimelineTool.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"
#include "collision/CollMouthType.h"
#include "model/AndrewsPlane.h"
#include "model/ClinicalCrownMajorAxis.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/OcclusalPlane.h"
#include "model/ToothDataFile.h"
#include "platform/window_gl.h"
#include "support/TempEnv.h"
#include "gum/GumParts.h"
#include "treatment/TreatmentParts.h"
#include "analysis/AnalysisParts.h"
#include "tools/casetool/GumLines.h"
#include "tools/casetool/GumPieces.h"
#include "tools/casetool/ArchBuilder.h"
#include "tools/casetool/SampleCase.h"

#include <benchmark/benchmark.h>

#include <QTest>

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

// Benchmarks of opening a case, taken whole and in steps, over two shared objects that are built
// on first use: a sample case folder on disk and one program frame. The read, model, clone,
// detection and plane benchmarks need only the folder and build their own arch, so no window is
// involved. The others drive the display panel of the shared frame. They pair every OpenCase with
// a CloseCase, so the next open starts from a closed case. Work that must not count is put between
// PauseTiming and ResumeTiming.
struct Sample {
    testsupport::IsolatedUserFolders user;
    // Members initialise in declaration order: the folder is built from the user folders and the
    // path from the folder, so these lines can't be reordered.
    std::string folder = user / "sample-case";
    std::string path = folder + "/toothdata.dat";
    Sample() {
        std::string error;
        // Each step works on the folder the one before it left, and the first failure stops the
        // chain. Aborting keeps the benchmarks from timing a case that is missing or half written.
        if (!casetool::WriteSampleCase(folder, casetool::SampleOptions(), &error) ||
            !casetool::RebuildArchData(folder, &error) || !casetool::GenerateGumLines(folder, &error) ||
            !casetool::GenerateGumPieces(folder, &error))
            std::abort();
    }
    std::string ArchData() const { return folder + "/Working Folder/bufferdata.dat"; }
};

Sample& TheSample() {
    static Sample sample;
    return sample;
}

// The program's frame and panel, made once.
CMainFrame* Frame() {
    // The lambda runs on the first call only, so later callers get the same shown window at no
    // setup cost.
    static std::unique_ptr<CMainFrame> frame = [] {
        platform::EnsureApplication();
        // Static because the frame is handed its address. It finishes construction before the
        // frame does, so at exit it is destroyed after the frame.
        static PanelPartFactory parts;
        RegisterTreatmentParts(parts);
        RegisterAnalysisParts(parts);
        RegisterGumParts(parts);
        auto f = std::make_unique<CMainFrame>();
        if (!f->CreateFrame(MALVORA_PROGRAM_FOLDER, &parts)) std::abort();
        f->MoveWindow(0, 0, 1280, 1024);
        f->ShowWindow(SW_SHOW);
        // Both waits process events; the GL surface is polled for up to 5000 ms, and only once the
        // window is exposed.
        if (!QTest::qWaitForWindowExposed(f->GetWidget()) ||
            !QTest::qWaitFor([&] { return platform::GLSurfaceReady(f->GetDisplayPanel()->GetSafeHwnd()); }, 5000))
            std::abort();
        return f;
    }();
    return frame.get();
}

void BM_Read(benchmark::State& state) {
    for (auto _ : state) {
        // A new object each time, so no read starts from data already loaded; its destruction
        // falls within the timed part.
        ToothDataFile file;
        benchmark::DoNotOptimize(file.Read(TheSample().path));
    }
}

void BM_Model(benchmark::State& state) {
    ToothDataFile file;
    file.Read(TheSample().path);
    for (auto _ : state) {
        vtkSmartPointer<DentalArchAssembly> arch = vtkSmartPointer<DentalArchAssembly>::New();
        arch->BuildFromToothData(&file);
        // The upper jaw gets the file's matrix in the timed part, the same pose
        // BM_ArchDataAndDetection sets up before it detects.
        arch->UpperJaw->SetMatrix(file.GetMatrix());
        state.PauseTiming();
        // Released by hand while the clock is stopped; left to the end of the scope, the teardown
        // would be timed.
        arch = nullptr;
        state.ResumeTiming();
    }
}

// The copy of the arch the open makes for the selected-tooth view.
void BM_CloneArch(benchmark::State& state) {
    ToothDataFile file;
    file.Read(TheSample().path);
    vtkSmartPointer<DentalArchAssembly> arch = vtkSmartPointer<DentalArchAssembly>::New();
    arch->BuildFromToothData(&file);
    for (auto _ : state) {
        vtkSmartPointer<DentalArchAssembly> copy = arch->Clone();
        state.PauseTiming();
        copy = nullptr;
        state.ResumeTiming();
    }
    arch = nullptr;
}

void BM_ArchDataAndDetection(benchmark::State& state) {
    ToothDataFile file;
    file.Read(TheSample().path);
    for (auto _ : state) {
        // The model is rebuilt for each pass with the clock stopped, so the arch file is loaded
        // into a fresh arch every time.
        state.PauseTiming();
        vtkSmartPointer<DentalArchAssembly> arch = vtkSmartPointer<DentalArchAssembly>::New();
        arch->BuildFromToothData(&file);
        arch->UpperJaw->SetMatrix(file.GetMatrix());
        state.ResumeTiming();
        arch->LoadArchFile(TheSample().ArchData());
        arch->UpdateCollisionFrames();
        // Without a collision engine the pass times only the load and the frame update.
        if (arch->GetCollisionEngine()) arch->GetCollisionEngine()->forceDetect();
        state.PauseTiming();
        arch = nullptr;
        state.ResumeTiming();
    }
}

void BM_Planes(benchmark::State& state) {
    ToothDataFile file;
    file.Read(TheSample().path);
    vtkSmartPointer<DentalArchAssembly> arch = casetool::BuildArchModel(file);
    for (auto _ : state) {
        OcclusalPlane plane;
        plane.SetDentalArch(arch);
        plane.SetCaseFolder(TheSample().folder);
        for (int jaw = 0; jaw < 2; ++jaw) plane.BuildPlane(jaw, true);
        vtkSmartPointer<ClinicalCrownMajorAxis> axes = ClinicalCrownMajorAxis::New(0.2f);
        axes->SetDentalArch(arch);
        // The crown axes must be loaded before the loop below, which derives each jaw's Andrews
        // plane from them.
        axes->LoadFile(TheSample().folder, arch);
        AndrewsPlane andrews;
        andrews.SetDentalArch(arch);
        for (int jaw = 0; jaw < 2; ++jaw) {
            andrews.UpdateFromCrownAxes(axes, jaw);
            andrews.BuildPlane(jaw, false);
        }
    }
    arch = nullptr;
}

// A monotonic clock with an arbitrary zero: only differences between two calls mean anything.
double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The draws of the panel's render window while it is watched: how many, and
// how long they took.
struct DrawWatch {
    vtkNew<vtkCallbackCommand> start, end;
    double startedAt = 0, ms = 0;
    int count = 0;
    vtkRenderWindow* window;
    unsigned long startTag, endTag;
    explicit DrawWatch(vtkRenderWindow* w) : window(w) {
        // The window's callbacks keep this raw address, so a watch must stay where it was built
        // and can't be copied or moved while it observes.
        start->SetClientData(this);
        start->SetCallback([](vtkObject*, unsigned long, void* me, void*) {
            static_cast<DrawWatch*>(me)->startedAt = NowMs();
        });
        end->SetClientData(this);
        end->SetCallback([](vtkObject*, unsigned long, void* me, void*) {
            auto* w = static_cast<DrawWatch*>(me);
            // A draw that starts at 100.0 and ends at 112.5 adds 12.5 to ms and one to count.
            w->ms += NowMs() - w->startedAt;
            ++w->count;
        });
        startTag = window->AddObserver(vtkCommand::StartEvent, start);
        endTag = window->AddObserver(vtkCommand::EndEvent, end);
    }
    // Detaches both callbacks, which would otherwise write through a dangling pointer at the
    // window's next draw. The window must therefore outlive the watch.
    ~DrawWatch() {
        window->RemoveObserver(startTag);
        window->RemoveObserver(endTag);
    }
};

void BM_OpenCase(benchmark::State& state) {
    // Fetched ahead of the loop, so creating the frame is not timed.
    CDisplayPanel* panel = Frame()->GetDisplayPanel();
    for (auto _ : state) {
        panel->OpenCase(TheSample().path);
        state.PauseTiming();
        if (!panel->GetCase().Arch()) state.SkipWithError("the sample did not open");
        panel->CaseWindow().CloseCase();
        state.ResumeTiming();
    }
}

// The open with the draws inside it timed apart (a close draws too: its draw
// is left out).
void BM_OpenCaseDraws(benchmark::State& state) {
    CDisplayPanel* panel = Frame()->GetDisplayPanel();
    int count = 0;
    double drawMs = 0, total = 0;
    for (auto _ : state) {
        DrawWatch draws(panel->GetRenderWindow());
        const double t0 = NowMs();
        panel->OpenCase(TheSample().path);
        total += NowMs() - t0;
        // The sums are taken before CloseCase. The watch is still attached during the close, but
        // what it counts then is never read.
        count += draws.count;
        drawMs += draws.ms;
        state.PauseTiming();
        panel->CaseWindow().CloseCase();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["draws_inside"] = count / n;
    state.counters["draw_ms"] = drawMs / n;
    // Both sums come from the same clock, so they can be subtracted: one open of 900 ms with three
    // draws of 40 ms gives draw_ms 120 and open_without_draws_ms 780.
    state.counters["open_without_draws_ms"] = (total - drawMs) / n;
}

// The timeline's move extents of the upper jaw on the opened sample.
void BM_ShowMoveExtents(benchmark::State& state) {
    CDisplayPanel* panel = Frame()->GetDisplayPanel();
    panel->OpenCase(TheSample().path);
    // Null when the registered timeline is of another type; the loop then does nothing and the
    // case is still closed below.
    auto* timeline = dynamic_cast<TreatmentTimelineTool*>(panel->GetOverlayRenderer()->GetTimeline());
    if (!timeline) state.SkipWithError("no timeline");
    for (auto _ : state)
        if (timeline) timeline->ShowUpperMoveExtents(panel->GetCase().Arch());
    panel->CaseWindow().CloseCase();
}

void BM_FirstDraw(benchmark::State& state) {
    CDisplayPanel* panel = Frame()->GetDisplayPanel();
    for (auto _ : state) {
        state.PauseTiming();
        // Reopened for every pass, as a second Render of the same case would no longer be its
        // first after opening.
        panel->OpenCase(TheSample().path);
        state.ResumeTiming();
        panel->Render();
        state.PauseTiming();
        panel->CaseWindow().CloseCase();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Model)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_CloneArch)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_ArchDataAndDetection)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Planes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
// One iteration per repetition, so the aggregates cover five separate opens; without the fixed
// count the library would repeat the open until its minimum time was reached.
BENCHMARK(BM_OpenCase)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_OpenCaseDraws)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_ShowMoveExtents)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_FirstDraw)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly();

BENCHMARK_MAIN();

// The height check's open of the sample at step 5 of a two-node upper plan
// (the case, the plan, the step's poses and the markers) beside the plain
// open of the same case: what the bar code adds. Needs a display (xvfb-run); run on one core
// with taskset -c 0.
#include "app/CMainFrame.h"
#include "app/PanelPartFactory.h"
#include "core/PathInfo.h"
#include "platform/window_gl.h"
#include "support/TempEnv.h"
#include "tools/casetool/ArchBuilder.h"
#include "tools/casetool/SampleCase.h"
#include "treatment/PlanFile.h"
#include "treatment/TreatmentInteractorIntervalInfo.h"
#include "treatment/TreatmentNodePoses.h"
#include "treatment/TreatmentParts.h"

#include <benchmark/benchmark.h>

#include <QTest>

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
        std::string error;
        if (!casetool::WriteSampleCase(folder, casetool::SampleOptions(), &error) ||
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
        if (!WritePlanBytes(plans, "12345UJ_Tp1", EncodePlanFile("3", 1.0f, 0, intervals, {&start, &end}), &error))
            std::abort();
    }
};

Case12345& TheCase() {
    static Case12345 c;
    return c;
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
        return f;
    }();
    return frame->GetDisplayPanel();
}

void BM_OpenCaseOnly(benchmark::State& state) {
    CDisplayPanel* panel = Panel();
    for (auto _ : state) {
        panel->OpenCase(TheCase().folder + "/toothdata(12345).qzd");
        state.PauseTiming();
        if (!panel->GetDentalArch()) state.SkipWithError("the case did not open");
        panel->CloseCase();
        state.ResumeTiming();
    }
}

void BM_BarCodeOpenAtStep5(benchmark::State& state) {
    CDisplayPanel* panel = Panel();
    PathInfo info;
    info.SetBaseFolder(PathInfo::DefaultBaseFolder());
    info.SetBarCode("12345005");
    for (auto _ : state) {
        panel->OpenCaseAtBarCodeStep(info);
        state.PauseTiming();
        if (!panel->GetDentalArch()) state.SkipWithError("the case did not open");
        panel->CloseCase();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_OpenCaseOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly();
BENCHMARK(BM_BarCodeOpenAtStep5)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly();

BENCHMARK_MAIN();

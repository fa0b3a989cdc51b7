// For benchmarks: the working panel in a top window on a sample case written
// to private user folders (with its arch data, and its gum lines and gum
// pieces, crown axes or roots built from its gum lines when asked), the parts registered by the caller; its draws timed by
// the render window's own start and end events. Exits the program when the
// case or the OpenGL surface cannot be made.
#pragma once

#include "app/CDisplayPanel.h"
#include "app/PanelPartFactory.h"
#include "platform/window.h"
#include "platform/ui.h"
#include "platform/window_gl.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"
#include "support/TempEnv.h"
#include "tools/casetool/ArchBuilder.h"
#include "tools/casetool/CrownAxes.h"
#include "tools/casetool/GumLines.h"
#include "tools/casetool/GumPieces.h"
#include "tools/casetool/Roots.h"
#include "tools/casetool/SampleCase.h"
#include "support/WindowExposed.h"

#include <QTest>

#include <benchmark/benchmark.h>

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkNew.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace testsupport {

inline double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct SamplePanelWindow {
    IsolatedUserFolders user;
    PanelPartFactory parts;
    Window top;
    CDisplayPanel panel;
    vtkNew<vtkCallbackCommand> drawStart, drawEnd;
    double drawStartedAt = 0, drawMs = 0;
    int draws = 0;

    // Register the parts first.
    void Open(int width, int height, bool gum, bool crownAxes = false, bool roots = false) {
        std::string error;
        const std::string folder = user / "case";
        if (!casetool::WriteSampleCase(folder, casetool::SampleOptions(), &error) ||
            !casetool::RebuildArchData(folder, &error) ||
            ((gum || roots) && !casetool::GenerateGumLines(folder, &error)) ||
            (gum && !casetool::GenerateGumPieces(folder, &error)) ||
            (roots && !casetool::GenerateRoots(folder, &error)) ||
            (crownAxes && !casetool::GenerateCrownAxes(folder, &error))) {
            std::fprintf(stderr, "sample case: %s\n", error.c_str());
            std::exit(1);
        }
        top.Create(nullptr, RECT{0, 0, width, height}, WS_OVERLAPPEDWINDOW);
        panel.SetProgramFolder(MALVORA_PROGRAM_FOLDER);
        panel.SetPartFactory(&parts);
        panel.Create(&top, RECT{0, 0, width, height}, WS_CHILD | WS_VISIBLE, 1);
        top.ShowWindow(SW_SHOW);
        if (!testsupport::WaitUntilExposed(top.GetWidget()) ||
            !QTest::qWaitFor([&] { return platform::GLSurfaceReady(panel.GetSafeHwnd()); }, 5000)) {
            std::fprintf(stderr, "no OpenGL surface\n");
            std::exit(1);
        }
        panel.OpenCase(folder + "/toothdata.dat");
        drawStart->SetClientData(this);
        drawStart->SetCallback([](vtkObject*, unsigned long, void* me, void*) {
            static_cast<SamplePanelWindow*>(me)->drawStartedAt = NowMs();
        });
        drawEnd->SetClientData(this);
        drawEnd->SetCallback([](vtkObject*, unsigned long, void* me, void*) {
            auto* s = static_cast<SamplePanelWindow*>(me);
            s->drawMs += NowMs() - s->drawStartedAt;
            ++s->draws;
        });
        panel.GetRenderWindow()->AddObserver(vtkCommand::StartEvent, drawStart);
        panel.GetRenderWindow()->AddObserver(vtkCommand::EndEvent, drawEnd);
    }
};

// The main of a panel benchmark: prompts answered headless, the application
// made, numbers in the C locale, the scene made before the first run.
template <class MakeScene>
[[noreturn]] void RunPanelBenchmarks(int argc, char** argv, MakeScene makeScene) {
    setenv("MALVORA_HEADLESS", "1", 1);
    platform::EnsureApplication();
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    makeScene();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::_Exit(0);  // the windows go with the process
}

}  // namespace testsupport

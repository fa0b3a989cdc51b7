// The program's real window, started as its main starts it on the sample case
// (arch data, gum lines and gum pieces, every part the program registers),
// timed from a synthetic mouse press to the end of the swap of the frame that
// shows its effect, as a user sees it:
// - the start: the window with its background, and the case's first picture;
// - a press on the move arrow "X+" (then "X-") of the selected tooth, with
//   the contacts hidden and with both contact displays on;
// - a frame of a camera turn by mouse drag;
// - a click on the timeline's step forward where it is drawn, to the frame
//   that shows the next step, with the contacts hidden and shown;
// - the playback of a plan of both jaws whose longer row has 70 steps, from
//   the press on play to its end, beside the 71 periods of its timer.
// Beside them, a bare VTK render of the same meshes (crowns and gum) with the
// same camera, in a VTK window of the same size and multisampling, in the same run; each
// window figure carries its ratio to that render ("x_bare"). Run under
// xvfb-run -a -s "-screen 0 1280x1024x24"; with --real_case the real
// dentition kept with the tests is opened instead of the sample.
#include "support/CaseTestAccess.h"
#include "app/CDisplayPanel.h"
#include "app/CMainFrame.h"
#include "app/CMalvoraApp.h"
#include "app/PanelPartFactory.h"
#include "collision/CollMouthType.h"
#include "gum/GingivaSurface.h"
#include "gum/GingivaSurface2.h"
#include "gum/GumParts.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "platform/process.h"
#include "platform/ui.h"
#include "platform/window_gl.h"
#include "scene/BitmapImageActor.h"
#include "scene/ImageButton.h"
#include "scene/OverlayRenderer.h"
#include "scene/SceneRenderer.h"
#include "scene/ToolButtonIds.h"
#include "scene/ViewCamera.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"
#include "support/MoveArrowOnScreen.h"
#include "support/PlanInTimeline.h"
#include "support/RealCase.h"
#include "support/TempEnv.h"
#include "tools/casetool/ArchBuilder.h"
#include "tools/casetool/GumLines.h"
#include "tools/casetool/GumPieces.h"
#include "tools/casetool/SampleCase.h"
#include "treatment/TreatmentParts.h"
#include "treatment/TreatmentTimelineTool.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QImage>
#include <QTest>

#include <vtkActor.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkCamera.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kMovedTooth = 5;

// The real dentition instead of the sample (--real_case).
bool realCase = false;

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Fail(const char* what) {
    std::fprintf(stderr, "bench_app_window: %s\n", what);
    std::_Exit(1);
}

// Every frame any OpenGL surface puts on the screen, with its time.
class SwapWatch {
public:
    double lastSwapAt = 0;
    int swaps = 0;
    std::function<void()> onSwap;
    SwapWatch() {
        platform::SetGLFrameShownHook([this](HWND) {
            lastSwapAt = NowMs();
            ++swaps;
            if (onSwap) onSwap();
        });
    }
};

struct Program {
    testsupport::IsolatedUserFolders user;
    PanelPartFactory parts;
    std::unique_ptr<CMalvoraApp> app;
    CDisplayPanel* panel = nullptr;
    SwapWatch swaps;
    // The start, from the call of InitInstance.
    double initMs = 0, backgroundMs = -1, casePictureMs = -1;

    // The panel's VTK draws, counted, and when the last one began.
    vtkNew<vtkCallbackCommand> drawn, drawing;
    int draws = 0;
    double drawStartedAt = 0;

    Program() {
        const std::string folder = user / "bench-case";
        std::string error;
        if (realCase) {
            std::filesystem::create_directories(folder);
            std::filesystem::copy_file(testsupport::RealCaseFile(), folder + "/toothdata.dat");
        } else if (!casetool::WriteSampleCase(folder, casetool::SampleOptions(), &error)) {
            Fail(error.c_str());
        }
        if (!casetool::RebuildArchData(folder, &error) || !casetool::GenerateGumLines(folder, &error) ||
            !casetool::GenerateGumPieces(folder, &error))
            Fail(error.c_str());
        platform::EnsureApplication();
        RegisterTreatmentParts(parts);
        RegisterGumParts(parts);
        const std::string commandLine =
            CMalvoraApp::AbsoluteCommandLine(process::ExecutablePath(), {folder + "/toothdata.dat"}, "");
        app = std::make_unique<CMalvoraApp>(&parts);
        const double t0 = NowMs();
        swaps.onSwap = [&] {
            const double at = NowMs() - t0;
            if (backgroundMs < 0) backgroundMs = at;
            if (casePictureMs < 0 && panel && panel->GetCase().Arch()) casePictureMs = at;
        };
        if (!app->InitInstance(MALVORA_PROGRAM_FOLDER, commandLine)) Fail("the program did not start");
        initMs = NowMs() - t0;
        panel = app->GetMainWnd()->GetDisplayPanel();
        drawn->SetClientData(this);
        drawn->SetCallback([](vtkObject*, unsigned long, void* me, void*) { ++static_cast<Program*>(me)->draws; });
        panel->GetRenderWindow()->AddObserver(vtkCommand::EndEvent, drawn);
        drawing->SetClientData(this);
        drawing->SetCallback(
            [](vtkObject*, unsigned long, void* me, void*) { static_cast<Program*>(me)->drawStartedAt = NowMs(); });
        panel->GetRenderWindow()->AddObserver(vtkCommand::StartEvent, drawing);
        if (!QTest::qWaitFor([&] { return casePictureMs >= 0; }, 30000)) Fail("the case was not shown");
        swaps.onSwap = nullptr;
        // The logo's run ends before anything is timed.
        if (!QTest::qWaitFor(
                [&] {
                    return PanelTestAccess::GetLogoProgress(*panel) >= 50.0f &&
                           PanelTestAccess::GetLogoTickCount(*panel) == 0;
                },
                60000))
            Fail("the logo did not end");
        QTest::qWait(200);
        std::printf("start: InitInstance %.0f ms, window with background %.0f ms, case's first picture %.0f ms\n",
                    initMs, backgroundMs, casePictureMs);
    }

    // The frame the panel shows, drawn again.
    QImage Frame() const {
        int width = 0, height = 0;
        const std::vector<unsigned char> rgb = platform::GLGrabFrame(panel->GetSafeHwnd(), &width, &height);
        if (rgb.empty()) return QImage();
        return QImage(rgb.data(), width, height, width * 3, QImage::Format_RGB888).copy();
    }

    // Runs the events until a swap newer than `after`, at most 5 s; its time.
    double WaitForSwapAfter(double after) {
        if (!QTest::qWaitFor([&] { return swaps.lastSwapAt > after; }, 5000)) Fail("no frame was shown");
        return swaps.lastSwapAt;
    }
    // Lets every event and timer of the last action run out.
    void Settle() {
        QApplication::processEvents();
        QTest::qWait(30);
    }
    // A point of the widget (rows from the top) for a display point.
    QPoint WidgetPoint(double x, double y) const {
        return QPoint(int(x + 0.5), panel->GetWidget()->height() - 1 - int(y + 0.5));
    }
    // Where the inset shows the named arrow of the selected tooth in the
    // frame on screen, and the arrow's direction in the scene.
    QPoint ArrowPoint(const char* name, Vector3d* direction) {
        QPoint at;
        double d[3];
        if (!testsupport::FindMoveArrowOnScreen(panel, Frame(), name, &at, d))
            Fail("a move arrow is not seen on screen");
        *direction = Vector3d(d[0], d[1], d[2]);
        return at;
    }
    void Press(int id) {
        ImageButton button;
        button.SetId(id);
        panel->OnToolButton(&button);
        Settle();
    }
};

Program& TheProgram() {
    static Program* program = new Program;  // lives to the end of the process
    return *program;
}

double bareMs = 0;

// The crowns and gum as the program shows them, in a bare VTK window of the
// panel's size, with the panel's camera.
void BM_BareVtkRender(benchmark::State& state) {
    Program& p = TheProgram();
    DentalArchAssembly* arch = p.panel->GetCase().Arch();
    vtkNew<vtkRenderWindow> window;
    vtkNew<vtkRenderer> renderer;
    window->AddRenderer(renderer);
    // As the panel draws: without multisampling.
    window->SetMultiSamples(p.panel->GetRenderWindow()->GetMultiSamples());
    const int* size = p.panel->GetRenderWindow()->GetSize();
    window->SetSize(size[0], size[1]);
    std::vector<vtkSmartPointer<vtkActor>> actors;
    auto add = [&](vtkPolyData* mesh, vtkMatrix4x4* matrix) {
        if (!mesh) return;
        vtkNew<vtkPolyDataMapper> mapper;
        mapper->SetInputData(mesh);
        vtkNew<vtkActor> actor;
        actor->SetMapper(mapper);
        if (matrix) actor->SetUserMatrix(matrix);
        renderer->AddActor(actor);
        actors.push_back(actor.Get());
    };
    for (int slot = 0; slot < DentalArchAssembly::kSlotCount; ++slot)
        if (ToothActor* tooth = arch->GetTooth(slot)) add(tooth->GetMesh(), tooth->GetMatrix());
    IGingivaSurface* gum = p.panel->GetCase().GetGingivaSurface();
    for (int jaw = 0; jaw < 2; ++jaw) {
        if (auto* first = dynamic_cast<gum::GingivaSurface*>(gum)) add(first->GetJawPolyData(jaw), nullptr);
        if (auto* second = dynamic_cast<gum::GingivaSurface2*>(gum)) add(second->GetJawPolyData(jaw), nullptr);
    }
    renderer->GetActiveCamera()->DeepCopy(p.panel->GetCamera());
    renderer->ResetCameraClippingRange();
    window->Render();
    bool plus = false;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        plus = !plus;
        actors.front()->AddPosition(plus ? 0.2 : -0.2, 0, 0);
        state.ResumeTiming();
        const double t0 = NowMs();
        window->Render();
        total += NowMs() - t0;
    }
    bareMs = total / double(state.iterations());
    state.counters["window"] = size[0] * 10000 + size[1];
    state.counters["actors"] = double(actors.size());
}

void SetRatio(benchmark::State& state, double meanMs) {
    if (bareMs > 0) state.counters["x_bare"] = meanMs / bareMs;
}

// Both contact displays on or off.
void ShowContacts(Program& p, bool contacts) {
    CollMouthType* engine = p.panel->GetCase().Arch()->GetCollisionEngine();
    if (!engine) Fail("no collision engine");
    if (engine->getIntraArch() != contacts) p.panel->ToggleIntraArchCollisions();
    if (engine->getInterArch() != contacts) p.panel->ToggleInterArchCollisions();
}

// Press on the move arrow to the end of the swap that shows the moved tooth.
void MoveByArrow(benchmark::State& state, bool contacts) {
    Program& p = TheProgram();
    DentalArchAssembly* arch = p.panel->GetCase().Arch();
    ShowContacts(p, contacts);
    ToothActor* tooth = arch->GetTooth(kMovedTooth);
    if (p.panel->CaseWindow().GetSelectedTooth() != tooth) p.panel->CaseWindow().SelectTooth(tooth);
    p.panel->Render();
    p.Settle();
    // X+ and X- by turns bring the tooth back: the arrows stay where they are.
    Vector3d directions[2];
    const QPoint points[2] = {p.ArrowPoint("X+", &directions[0]), p.ArrowPoint("X-", &directions[1])};
    p.Settle();
    const double step = p.panel->CaseWindow().GetTranslationStep();
    int which = 1;
    double total = 0;
    int pressDraws = 0, clickDraws = 0;
    for (auto _ : state) {
        which = 1 - which;
        const QPoint at = points[which];
        const int drawsBefore = p.draws;
        const Vector3d before(tooth->GetCenter()[0], tooth->GetCenter()[1], tooth->GetCenter()[2]);
        const double t0 = NowMs();
        QTest::mousePress(p.panel->GetWidget(), Qt::LeftButton, Qt::NoModifier, at);
        const double ms = p.WaitForSwapAfter(t0) - t0;
        state.SetIterationTime(ms / 1000.0);
        total += ms;
        pressDraws += p.draws - drawsBefore;
        QTest::mouseRelease(p.panel->GetWidget(), Qt::LeftButton, Qt::NoModifier, at);
        p.Settle();
        clickDraws += p.draws - drawsBefore;
        const Vector3d& d = directions[which];
        const double along = (tooth->GetCenter()[0] - before.x) * d.x + (tooth->GetCenter()[1] - before.y) * d.y +
                             (tooth->GetCenter()[2] - before.z) * d.z;
        if (std::abs(along - step) > 1e-3) Fail("the press did not move the tooth one step along its arrow");
    }
    state.counters["draws_press"] = pressDraws / double(state.iterations());
    state.counters["draws_click"] = clickDraws / double(state.iterations());
    SetRatio(state, total / double(state.iterations()));
}

void BM_WindowMoveContactsHidden(benchmark::State& state) { MoveByArrow(state, false); }
void BM_WindowMoveContactsShown(benchmark::State& state) { MoveByArrow(state, true); }

// One mouse move of a camera turn by left drag, to the end of its swap.
void BM_WindowTurnFrame(benchmark::State& state) {
    Program& p = TheProgram();
    if (p.panel->CaseWindow().GetSelectedTooth())
        p.panel->CaseWindow().DeselectTooth(p.panel->CaseWindow().GetSelectedTooth());
    p.panel->Render();
    p.Settle();
    QWidget* w = p.panel->GetWidget();
    const QPoint start(w->width() / 3, w->height() / 2);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, start);
    p.Settle();
    int dx = 0;
    bool right = true;
    double total = 0;
    const int drawsBefore = p.draws;
    for (auto _ : state) {
        if (dx >= 60) right = false;
        if (dx <= -60) right = true;
        dx += right ? 6 : -6;
        const double t0 = NowMs();
        // Sent as the window system sends it: with the left button held.
        QMouseEvent move(QEvent::MouseMove, start + QPoint(dx, 0), w->mapToGlobal(start + QPoint(dx, 0)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        const double ms = p.WaitForSwapAfter(t0) - t0;
        state.SetIterationTime(ms / 1000.0);
        total += ms;
        p.Settle();
    }
    state.counters["draws_move"] = (p.draws - drawsBefore) / double(state.iterations());
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, start + QPoint(dx, 0));
    p.Settle();
    SetRatio(state, total / double(state.iterations()));
}

// A plan of two nodes in the upper jaw (tooth 5 moved 12 steps), made once.
void MakePlan(Program& p, TreatmentTimelineTool* tool) {
    static bool planned = false;
    if (planned) return;
    planned = true;
    CDisplayPanel* panel = p.panel;
    // The moves timed before may leave tooth 5 a step off (an odd count
    // of presses): a warning about the plan is answered here.
    platform::Responder warnings([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
    p.Press(toolbutton::kNewPlan);
    auto bookmark = [&](int steps) {
        ToothActor* tooth = panel->GetCase().Arch()->GetTooth(kMovedTooth);
        panel->CaseWindow().SelectTooth(tooth);
        for (int i = 0; i < steps; ++i) panel->TranslatePlusX(0);
        panel->CaseWindow().DeselectTooth(tooth);
        panel->CaseWindow().ClearSelectedTooth();
        platform::Responder answers([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
        p.Press(toolbutton::kAddBookmark);
    };
    bookmark(0);
    bookmark(12);
    for (int id : {toolbutton::kFirstUpperPlace, toolbutton::kFirstUpperPlace + 1}) {
        IBookmarkBarTool* bar = panel->GetOverlayRenderer()->GetBookmarkBar();
        ImageButton* button = nullptr;
        for (int i = 0; i < bar->GetButtonCount(); ++i)
            if (bar->GetButtons()[i].GetId() == id) button = &bar->GetButtons()[i];
        if (!button) Fail("no bookmark button");
        TreatmentArchManager* row = tool->GetTimeline()->GetArchManager(0);
        const TimelineImage& blank = row->GetBlankFrame()->GetImage();
        double to[3], from[3], b[6];
        panel->GetOverlayRenderer()->WorldToDisplay((blank.XMin() + blank.XMax()) / 2,
                                                     (blank.YMin() + blank.YMax()) / 2, 0, to);
        button->GetActor(0)->GetBounds(b);
        panel->GetOverlayRenderer()->WorldToDisplay((b[0] + b[1]) / 2, (b[2] + b[3]) / 2, 0, from);
        const QPoint a = p.WidgetPoint(from[0], from[1]), z = p.WidgetPoint(to[0], to[1]);
        QTest::mousePress(panel->GetWidget(), Qt::LeftButton, Qt::NoModifier, a);
        for (int i = 1; i <= 4; ++i) QTest::mouseMove(panel->GetWidget(), a + (z - a) * i / 4);
        QTest::mouseRelease(panel->GetWidget(), Qt::LeftButton, Qt::NoModifier, z);
        p.Settle();
    }
    if (tool->GetNodeCount(0) != 2) Fail("the plan was not made");
    p.Press(toolbutton::kFirstStep);
}

// Where the timeline draws its step-forward button, as a widget point; the
// overlay must find that button there.
QPoint StepForwardPoint(Program& p, TreatmentTimelineTool* tool) {
    ImageButton* button = nullptr;
    for (int i = 0; i < tool->GetButtonCount(); ++i)
        if (tool->GetButtons()[i].GetId() == toolbutton::kStepForward) button = &tool->GetButtons()[i];
    if (!button || !button->GetActor(0)) Fail("the timeline has no step-forward button");
    double b[6], at[3];
    button->GetActor(0)->GetBounds(b);
    p.panel->GetOverlayRenderer()->WorldToDisplay((b[0] + b[1]) / 2, (b[2] + b[3]) / 2, 0, at);
    ImageButton* hit = p.panel->GetOverlayRenderer()->HitTest(int(at[0] + 0.5), int(at[1] + 0.5));
    if (!hit || hit->GetId() != toolbutton::kStepForward) Fail("the step-forward button is not where it is drawn");
    return p.WidgetPoint(at[0], at[1]);
}

// A click (press and release) on the timeline's step forward where it is
// drawn, from the press to the end of the swap of the first frame that shows
// the next step.
void StepByButton(benchmark::State& state, bool contacts) {
    Program& p = TheProgram();
    CDisplayPanel* panel = p.panel;
    auto* tool = dynamic_cast<TreatmentTimelineTool*>(panel->GetOverlayRenderer()->GetTimeline());
    if (!tool) Fail("no timeline");
    MakePlan(p, tool);
    ShowContacts(p, contacts);
    panel->Render();
    p.Settle();
    const QPoint at = StepForwardPoint(p, tool);
    // Where the time goes: the press, the release up to the start of the
    // step's draw, and that draw to its swap.
    double total = 0, pressMs = 0, untilDrawMs = 0, drawMs = 0;
    int steps = 0, draws = 0;
    for (auto _ : state) {
        // A step forward at the plan's end changes nothing and draws no frame:
        // start over from the first step, untimed.
        if (panel->CaseWindow().GetCurrentStep() >= tool->GetMaxTotalSteps(panel->GetCase().Arch())) {
            state.PauseTiming();
            p.Press(toolbutton::kFirstStep);
            state.ResumeTiming();
        }
        const int next = panel->CaseWindow().GetCurrentStep() + 1;
        double shownAt = -1, shownDrawStartedAt = -1;
        p.swaps.onSwap = [&] {
            if (shownAt >= 0 || panel->CaseWindow().GetCurrentStep() != next) return;
            shownAt = NowMs();
            shownDrawStartedAt = p.drawStartedAt;
        };
        const int drawsBefore = p.draws;
        const double t0 = NowMs();
        QTest::mousePress(panel->GetWidget(), Qt::LeftButton, Qt::NoModifier, at);
        const double released = NowMs();
        QTest::mouseRelease(panel->GetWidget(), Qt::LeftButton, Qt::NoModifier, at);
        if (!QTest::qWaitFor([&] { return shownAt >= 0; }, 5000)) Fail("the next step was not shown");
        const double ms = shownAt - t0;
        p.swaps.onSwap = nullptr;
        state.SetIterationTime(ms / 1000.0);
        total += ms;
        pressMs += released - t0;
        untilDrawMs += shownDrawStartedAt - released;
        drawMs += shownAt - shownDrawStartedAt;
        p.Settle();
        draws += p.draws - drawsBefore;
        ++steps;
    }
    state.counters["draws_click"] = draws / double(steps);
    state.counters["press_ms"] = pressMs / steps;
    state.counters["release_to_draw_ms"] = untilDrawMs / steps;
    state.counters["step_draw_ms"] = drawMs / steps;
    SetRatio(state, total / double(state.iterations()));
}

void BM_WindowPlanStepContactsHidden(benchmark::State& state) { StepByButton(state, false); }
void BM_WindowPlanStepContactsShown(benchmark::State& state) { StepByButton(state, true); }

// The plan replaced by one of both jaws, the upper row of 70 steps, and
// played by its button to the end, every step drawn.
void BM_WindowPlayback(benchmark::State& state) {
    Program& p = TheProgram();
    CDisplayPanel* panel = p.panel;
    auto* tool = dynamic_cast<TreatmentTimelineTool*>(panel->GetOverlayRenderer()->GetTimeline());
    if (!tool) Fail("no timeline");
    constexpr int kLongerRow = 70;
    if (!fixtures::PutPlaybackPlan(tool->GetTimeline(), panel->GetCase().Arch(), kLongerRow))
        Fail("the playback plan was not made");
    p.Settle();
    for (auto _ : state) {
        const int drawsBefore = p.draws;
        const double t0 = NowMs();
        ImageButton button;
        button.SetId(toolbutton::kPlayPlan);
        panel->OnToolButton(&button);
        if (!QTest::qWaitFor([&] { return !PanelTestAccess::IsDemoRunning(*panel); }, 120000))
            Fail("the playback did not end");
        const double ms = NowMs() - t0;
        state.SetIterationTime(ms / 1000.0);
        state.counters["wall_ms"] = ms;
        state.counters["draws"] = p.draws - drawsBefore;
        p.Settle();
    }
    state.counters["timer_ms"] = (kLongerRow + 1) * double(CDisplayPanel::kDemoPeriodMs);
}

}  // namespace

BENCHMARK(BM_BareVtkRender)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WindowMoveContactsHidden)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_WindowMoveContactsShown)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_WindowTurnFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_WindowPlanStepContactsHidden)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_WindowPlanStepContactsShown)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_WindowPlayback)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv) {
    std::setlocale(LC_NUMERIC, "C");
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--real_case") == 0) {
            realCase = true;
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            break;
        }
    benchmark::Initialize(&argc, argv);
    TheProgram();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::_Exit(0);  // the windows go with the process
}

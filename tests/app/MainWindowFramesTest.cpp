// The frames the program window draws for what a user does: a press on a
// move arrow, a mouse move that turns the camera and a step of a plan are
// each shown by one draw, and a start shows the window's background before
// the case is read.
#include "support/CaseTestAccess.h"
#include "MainWindowShots.h"
#include "support/MoveArrowOnScreen.h"
#include "platform/window.h"
#include "platform/window_gl.h"

#include "analysis/AnalysisParts.h"
#include "treatment/TreatmentParts.h"

#include "collision/CollDisplayAssembly.h"
#include "collision/CollMouthType.h"
#include "scene/ViewCamera.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"

#include <QMouseEvent>

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkProp3DCollection.h>
#include <vtkRenderWindow.h>
#include <vtkUnsignedCharArray.h>

#include <vector>

namespace {

// Every frame an OpenGL window put on the screen, from the window's first
// event on, and whether the case was open by then.
class SwapLog : public QObject {
public:
    SwapLog() {
        platform::SetGLFrameShownHook([this](HWND) {
            swaps.push_back(caseOpen && caseOpen());
            toolWindowsAtSwap.push_back(toolWindowsMade && toolWindowsMade());
            drawsAtSwap.push_back(drawsSoFar ? drawsSoFar() : 0);
        });
    }
    ~SwapLog() override { platform::SetGLFrameShownHook(nullptr); }
    std::function<bool()> caseOpen, toolWindowsMade;
    // Called at each event of an OpenGL window (before it can paint).
    std::function<void()> widgetEvent;
    std::function<int()> drawsSoFar;
    std::vector<bool> swaps, toolWindowsAtSwap;
    std::vector<int> drawsAtSwap;
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(object);
        if (widget && widgetEvent && platform::IsOpenGLWindow(platform::HandleOf(widget))) widgetEvent();
        return QObject::eventFilter(object, event);
    }
};

}  // namespace

class MainWindowFrames : public MainWindowShots {
protected:
    void CountDraws() {
        counter->SetClientData(&draws);
        counter->SetCallback([](vtkObject*, unsigned long, void* n, void*) { ++*static_cast<int*>(n); });
        panel->GetRenderWindow()->AddObserver(vtkCommand::EndEvent, counter);
    }
    // A point where the inset shows the named arrow of the selected tooth in
    // the frame on screen, and the arrow's direction in the scene.
    QPoint ArrowPoint(const char* name, double direction[3]) {
        QPoint at;
        if (!testsupport::FindMoveArrowOnScreen(panel, Frame(), name, &at, direction))
            ADD_FAILURE() << "arrow " << name << " is not seen on screen";
        return at;
    }

    // A click on the named arrow of the selected tooth, which must move the
    // tooth one step along it; the draws by its press and by the whole click.
    void ClickArrow(ToothActor* tooth, const char* name, int* pressDraws, int* clickDraws) {
        double direction[3];
        const QPoint at = ArrowPoint(name, direction);
        double before[3];
        std::copy(tooth->GetCenter(), tooth->GetCenter() + 3, before);
        draws = 0;
        QTest::mousePress(panel->GetWidget(), Qt::LeftButton, Qt::NoModifier, at);
        *pressDraws = draws;
        QTest::mouseRelease(panel->GetWidget(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::qWait(50);
        *clickDraws = draws;
        const double* after = tooth->GetCenter();
        const double along = (after[0] - before[0]) * direction[0] + (after[1] - before[1]) * direction[1] +
                             (after[2] - before[2]) * direction[2];
        EXPECT_NEAR(along, panel->CaseWindow().GetTranslationStep(), 1e-3);
    }

    vtkNew<vtkCallbackCommand> counter;
    int draws = 0;
};

TEST_F(MainWindowFrames, APressOnAMoveArrowMovesTheToothAlongItAndDrawsOneFrame) {
    StartProgram(true);
    if (HasFatalFailure()) return;
    ToothActor* tooth = panel->GetCase().Arch()->GetTooth(5);
    panel->CaseWindow().SelectTooth(tooth);
    panel->Render();
    QTest::qWait(50);
    CountDraws();
    for (const char* name : {"X+", "X-", "Y+", "Y-", "Z+", "Z-"}) {
        SCOPED_TRACE(name);
        int pressDraws = 0, clickDraws = 0;
        ClickArrow(tooth, name, &pressDraws, &clickDraws);
        EXPECT_EQ(pressDraws, 1);
    }
    // Beside the arrows nothing moves.
    double before[3];
    std::copy(tooth->GetCenter(), tooth->GetCenter() + 3, before);
    QTest::mouseClick(panel->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, panel->GetWidget()->height() - 6));
    EXPECT_EQ(tooth->GetCenter()[0], before[0]);
    EXPECT_EQ(tooth->GetCenter()[1], before[1]);
    EXPECT_EQ(tooth->GetCenter()[2], before[2]);
}

TEST_F(MainWindowFrames, AMouseMoveThatTurnsTheCameraDrawsOneFrame) {
    StartProgram();
    if (HasFatalFailure()) return;
    QWidget* w = panel->GetWidget();
    const QPoint start(w->width() / 3, w->height() / 2);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, start);
    CountDraws();
    for (int step = 1; step <= 3; ++step) {
        const Vector3f before = panel->GetCamera()->GetViewDirectionVector();
        draws = 0;
        const QPoint to = start + QPoint(8 * step, 4 * step);
        QMouseEvent move(QEvent::MouseMove, to, w->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        const Vector3f after = panel->GetCamera()->GetViewDirectionVector();
        EXPECT_GT(std::abs(after.x - before.x) + std::abs(after.y - before.y) + std::abs(after.z - before.z), 1e-4)
            << step;
        EXPECT_EQ(draws, 1) << step;
    }
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, start + QPoint(24, 12));
}

// The frame drawn at a press on a move arrow shows the moved tooth: the
// release after it draws nothing, with the contacts hidden and with both
// contact displays on, and the screen then shows what a new draw shows. A
// camera turn by drag still ends with its frame.
TEST_F(MainWindowFrames, AClickOnAMoveArrowDrawsOnlyAtThePressAndATurnByDragEndsWithItsFrame) {
    StartProgram(true);
    if (HasFatalFailure()) return;
    DentalArchAssembly* arch = panel->GetCase().Arch();
    CollMouthType* engine = arch->GetCollisionEngine();
    ASSERT_NE(engine, nullptr);
    ToothActor* tooth = arch->GetTooth(5);
    CountDraws();
    for (bool contacts : {false, true}) {
        SCOPED_TRACE(contacts ? "contacts shown" : "contacts hidden");
        if (engine->getIntraArch() != contacts) panel->ToggleIntraArchCollisions();
        if (engine->getInterArch() != contacts) panel->ToggleInterArchCollisions();
        if (panel->CaseWindow().GetSelectedTooth() != tooth) panel->CaseWindow().SelectTooth(tooth);
        panel->Render();
        QTest::qWait(50);
        for (const char* name : {"X+", "X-", "X+"}) {
            SCOPED_TRACE(name);
            int pressDraws = 0, clickDraws = 0;
            ClickArrow(tooth, name, &pressDraws, &clickDraws);
            EXPECT_EQ(pressDraws, 1);
            EXPECT_EQ(clickDraws, 1) << "the release drew again";
            const std::vector<unsigned char> shown = ShownPixels();
            draws = 0;
            panel->Render();
            EXPECT_TRUE(shown == ShownPixels()) << "the frame on screen is not the moved scene";
        }
        if (contacts) {
            EXPECT_GT(arch->GetCollisionLabels()->GetParts()->GetNumberOfItems(), 0);
        }
    }

    panel->CaseWindow().DeselectTooth(tooth);
    panel->Render();
    QWidget* w = panel->GetWidget();
    const QPoint start(w->width() / 3, w->height() / 2);
    const Vector3f before = panel->GetCamera()->GetViewDirectionVector();
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, start);
    const QPoint to = start + QPoint(12, 6);
    QMouseEvent move(QEvent::MouseMove, to, w->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    const Vector3f after = panel->GetCamera()->GetViewDirectionVector();
    EXPECT_GT(std::abs(after.x - before.x) + std::abs(after.y - before.y) + std::abs(after.z - before.z), 1e-4);
    draws = 0;
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(draws, 1) << "the turn did not end with its frame";
}

// Neither the case nor the hidden tool windows (the first of them loads the
// fonts) hold back the window's first frame; both are there once started.
// The first frame is drawn by one paint (the interactor and the panel each
// draw at a paint): neither the paint Qt makes while showing the window,
// before it is on the screen, nor the logo's timer draw it before.
TEST_F(MainWindowFrames, TheWindowShowsItsBackgroundBeforeTheCaseIsRead) {
    SwapLog log;
    log.caseOpen = [this] {
        return app && app->GetMainWnd() && app->GetMainWnd()->GetDisplayPanel()->GetCase().Arch();
    };
    log.toolWindowsMade = [this] {
        return app && app->GetMainWnd() && PanelTestAccess::GetCollisionTable(*app->GetMainWnd()->GetDisplayPanel());
    };
    bool counting = false;
    log.drawsSoFar = [this] { return draws; };
    log.widgetEvent = [&] {
        if (counting || !app || !app->GetMainWnd()) return;
        vtkRenderWindow* window = app->GetMainWnd()->GetDisplayPanel()->GetRenderWindow();
        if (!window) return;
        counting = true;
        counter->SetClientData(&draws);
        counter->SetCallback([](vtkObject*, unsigned long, void* n, void*) { ++*static_cast<int*>(n); });
        window->AddObserver(vtkCommand::EndEvent, counter);
    };
    // The tool windows the program registers.
    RegisterTreatmentParts(parts);
    RegisterAnalysisParts(parts);
    platform::EnsureApplication();
    qApp->installEventFilter(&log);
    StartProgram();
    qApp->removeEventFilter(&log);
    if (HasFatalFailure()) return;
    ASSERT_GE(log.swaps.size(), 2u);
    EXPECT_FALSE(log.swaps.front()) << "the first frame on screen waited for the case";
    EXPECT_FALSE(log.toolWindowsAtSwap.front()) << "the first frame on screen waited for the tool windows";
    ASSERT_TRUE(counting);
    EXPECT_LE(log.drawsAtSwap.front(), 2) << "the window was drawn more than once before its first frame was shown";
    EXPECT_TRUE(log.swaps.back());
    EXPECT_TRUE(log.toolWindowsAtSwap.back());
    CDisplayPanel* started = app->GetMainWnd()->GetDisplayPanel();
    for (IToolWindow* window :
         {PanelTestAccess::GetCollisionTable(*started), PanelTestAccess::GetMovementTable(*started),
          started->CaseWindow().GetBiteCheckBar(), started->CaseWindow().GetEmbrasureLine(),
          PanelTestAccess::GetJawMoveDialog(*started), started->CaseWindow().GetBracketAngleDialog()})
        EXPECT_NE(window, nullptr);
}

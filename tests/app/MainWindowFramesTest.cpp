// The frames the program window draws for what a user does: a press on a
// move arrow, a mouse move that turns the camera and a step of a plan are
// each shown by one draw, and a start shows the window's background before
// the case is read.
#include "MainWindowShots.h"

#include "analysis/AnalysisParts.h"
#include "treatment/TreatmentParts.h"

#include "scene/ArrowActor.h"
#include "scene/AxesGlyphAssembly.h"
#include "scene/SelectedToothRenderer.h"
#include "scene/ViewCamera.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"

#include <QMouseEvent>

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkMatrix4x4.h>
#include <vtkProp3DCollection.h>

#include <cstring>
#include <vector>

namespace {

// Every swap of every OpenGL widget, from the widget's first event on, and
// whether the case was open by then.
class SwapLog : public QObject {
public:
    std::function<bool()> caseOpen, toolWindowsMade;
    // Called at each event of an OpenGL widget (before it can paint).
    std::function<void()> widgetEvent;
    std::function<int()> drawsSoFar;
    std::vector<bool> swaps, toolWindowsAtSwap;
    std::vector<int> drawsAtSwap;
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* gl = qobject_cast<QOpenGLWidget*>(object);
        if (gl && widgetEvent) widgetEvent();
        if (gl && !gl->property("swapLogged").toBool()) {
            gl->setProperty("swapLogged", true);
            QObject::connect(gl, &QOpenGLWidget::frameSwapped, this,
                             [this] {
                                 swaps.push_back(caseOpen && caseOpen());
                                 toolWindowsAtSwap.push_back(toolWindowsMade && toolWindowsMade());
                                 drawsAtSwap.push_back(drawsSoFar ? drawsSoFar() : 0);
                             });
        }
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
    // A point where the inset shows the named arrow of the selected tooth
    // (rows from the top), and the arrow's direction in the scene. The arrows
    // cross each other on screen (a thin shaft in front of another arrow's
    // middle), so the point is one whose pixel and its neighbours have the
    // arrow's colour in the frame on screen.
    QPoint ArrowPoint(const char* name, double direction[3]) {
        SelectedToothRenderer* inset = panel->GetSelectedToothRenderer();
        AxesGlyphAssembly* glyph = inset->GetAxesGlyph();
        vtkProp3DCollection* parts = glyph->GetParts();
        vtkCollectionSimpleIterator it;
        parts->InitTraversal(it);
        while (vtkProp3D* part = parts->GetNextProp3D(it)) {
            auto* arrow = ArrowActor::SafeDownCast(part);
            if (!arrow || std::strcmp(arrow->GetName(), name) != 0) continue;
            double b[6];
            arrow->GetBounds(b);
            double p[4] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2, 1};
            glyph->GetMatrix()->MultiplyPoint(p, p);
            // The six arrows stand round the glyph's origin, the middle of them all.
            double all[6];
            glyph->GetBounds(all);
            const double o[3] = {(all[0] + all[1]) / 2, (all[2] + all[3]) / 2, (all[4] + all[5]) / 2};
            const double length = std::hypot(p[0] - o[0], p[1] - o[1], p[2] - o[2]);
            for (int i = 0; i < 3; ++i) direction[i] = (p[i] - o[i]) / length;
            // From the origin to the arrow's tip on screen, rows from the top.
            const int h = panel->GetWidget()->height();
            double from[3], to[3];
            inset->WorldToDisplay(o[0], o[1], o[2], from);
            inset->WorldToDisplay(2 * p[0] - o[0], 2 * p[1] - o[1], 2 * p[2] - o[2], to);
            from[1] = h - 1 - from[1];
            to[1] = h - 1 - to[1];
            const double dx = to[0] - from[0], dy = to[1] - from[1], span = std::hypot(dx, dy);
            if (span < 4) break;
            const QImage frame = Frame();
            const int axis = name[0] - 'X';
            for (double t : {0.5, 0.6, 0.4, 0.7, 0.3, 0.8, 0.9}) {
                for (int side : {0, 3, -3, 6, -6}) {
                    const QPoint at(int(from[0] + t * dx - side * dy / span + 0.5),
                                    int(from[1] + t * dy + side * dx / span + 0.5));
                    bool seen = true;
                    for (const QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
                        seen = seen && frame.rect().contains(at + d) && HasAxisColour(frame.pixel(at + d), axis);
                    if (seen) return at;
                }
            }
            ADD_FAILURE() << "arrow " << name << " is not seen on screen";
            return {};
        }
        ADD_FAILURE() << "no arrow " << name;
        return {};
    }
    // X arrows are red, Y green, Z yellow, each in light and shade.
    static bool HasAxisColour(QRgb c, int axis) {
        const int r = qRed(c), g = qGreen(c), b = qBlue(c);
        switch (axis) {
        case 0: return r > 60 && r > 2 * g && r > 2 * b;
        case 1: return g > 60 && g > 2 * r && g > 2 * b;
        default: return r > 60 && g > 60 && 2 * b < std::min(r, g) && std::abs(r - g) < std::max(r, g) / 3;
        }
    }

    vtkNew<vtkCallbackCommand> counter;
    int draws = 0;
};

TEST_F(MainWindowFrames, APressOnAMoveArrowMovesTheToothAlongItAndDrawsOneFrame) {
    StartProgram(true);
    if (HasFatalFailure()) return;
    ToothActor* tooth = panel->GetDentalArch()->GetTooth(5);
    panel->SelectTooth(tooth);
    panel->Render();
    QTest::qWait(50);
    CountDraws();
    for (const char* name : {"X+", "X-", "Y+", "Y-", "Z+", "Z-"}) {
        SCOPED_TRACE(name);
        double direction[3];
        const QPoint at = ArrowPoint(name, direction);
        double before[3];
        std::copy(tooth->GetCenter(), tooth->GetCenter() + 3, before);
        draws = 0;
        QTest::mousePress(panel->GetWidget(), Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(draws, 1);
        QTest::mouseRelease(panel->GetWidget(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::qWait(50);
        const double* after = tooth->GetCenter();
        // One step along the arrow pressed.
        const double along = (after[0] - before[0]) * direction[0] + (after[1] - before[1]) * direction[1] +
                             (after[2] - before[2]) * direction[2];
        EXPECT_NEAR(along, panel->GetTranslationStep(), 1e-3);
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

// Neither the case nor the hidden tool windows (the first of them loads the
// fonts) hold back the window's first frame; both are there once started.
// The first frame is drawn by one paint (the interactor and the panel each
// draw at a paint): neither the paint Qt makes while showing the window,
// before it is on the screen, nor the logo's timer draw it before.
TEST_F(MainWindowFrames, TheWindowShowsItsBackgroundBeforeTheCaseIsRead) {
    SwapLog log;
    log.caseOpen = [this] { return app && app->GetMainWnd() && app->GetMainWnd()->GetDisplayPanel()->GetDentalArch(); };
    log.toolWindowsMade = [this] {
        return app && app->GetMainWnd() && app->GetMainWnd()->GetDisplayPanel()->GetCollisionTable();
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
    for (IToolWindow* window : {started->GetCollisionTable(), started->GetMovementTable(), started->GetBiteCheckBar(),
                                started->GetEmbrasureLine(), started->GetJawMoveDialog(), started->GetBracketAngleDialog()})
        EXPECT_NE(window, nullptr);
}

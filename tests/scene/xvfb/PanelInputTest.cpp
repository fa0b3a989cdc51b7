// Real Qt input on a shown 3-D panel goes through the same routing as the
// messages of the routing table, and the render window draws into the
// panel's OpenGL surface.
#include "../RoutingFixture.h"
#include "platform/window_gl.h"
#include "support/SurfaceFrame.h"
#include "support/WindowExposed.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QPixmap>
#include <array>
#include <QImage>
#include <QTest>
#include <QWindow>
#include <QWheelEvent>

#include <vtkOpenGLFramebufferObject.h>
#include <vtkRenderer.h>

using namespace routing;

namespace {

// The expected log of a run of messages, made from the rows of the table.
Log Expected(std::initializer_list<UINT> messages) {
    Log out;
    for (UINT m : messages)
        for (const Row& row : RoutingTable())
            if (row.msg == m) {
                out.insert(out.end(), row.expected.begin(), row.expected.end());
                break;
            }
    return out;
}

struct ShownPanel : testing::Test {
    void SetUp() override {
        rig = std::make_unique<Rig>(true, 200, 150);
        rig->renderWindow->drawForReal = true;
        if (multiSamples >= 0) rig->renderWindow->SetMultiSamples(multiSamples);
        rig->renderWindow->AddRenderer(renderer);
        renderer->SetBackground(1, 0, 0);
        rig->top.ShowWindow(SW_SHOW);
        ASSERT_TRUE(testsupport::WaitUntilExposed(rig->top.GetWidget()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return platform::GLSurfaceReady(rig->panel.GetSafeHwnd()); }, 5000));
        QTest::qWait(50);
        widget = rig->panel.GetWidget();
    }
    void TearDown() override {
        rig->renderWindow->RemoveRenderer(renderer);
        rig.reset();
    }
    // Lets Qt deliver what is pending, then starts a fresh log.
    void Begin() {
        QApplication::processEvents();
        rig->Start();
    }
    QRgb Centre() {
        QImage image = testsupport::SurfaceFrame(widget);
        return image.pixel(image.width() / 2, image.height() / 2);
    }
    // What the screen shows at a point of the panel (rows from the top).
    QRgb OnScreen(int x, int y) {
        const QPoint at = widget->mapToGlobal(QPoint(x, y));
        return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixel(0, 0);
    }
    // The render window's own read of a pixel of its front or back buffer.
    std::array<int, 3> Pixel(int front, int x = 100, int y = 75) {
        unsigned char* px = rig->renderWindow->GetPixelData(x, y, x, y, front, 0);
        const std::array<int, 3> rgb = {px[0], px[1], px[2]};
        delete[] px;
        return rgb;
    }

    std::unique_ptr<Rig> rig;
    vtkNew<vtkRenderer> renderer;
    QWidget* widget = nullptr;
    int multiSamples = -1;  // VTK's default unless set
};

// As the program's 3-D panels draw: without multisampling.
struct ShownPanelWithoutMultisampling : ShownPanel {
    ShownPanelWithoutMultisampling() { multiSamples = 0; }
};

void Move(QWidget* w, QPoint p, Qt::MouseButtons buttons = Qt::NoButton) {
    QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void DoubleClick(QWidget* w, QPoint p) {
    QMouseEvent e(QEvent::MouseButtonDblClick, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void Wheel(QWidget* w, QPoint p, int delta) {
    QWheelEvent e(QPointF(p), QPointF(w->mapToGlobal(p)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

struct Case {
    const char* name;
    std::function<void()> act;
    Log expected;
};

// Each case's input, given on its own, reaches the panel as the case says.
void ExpectRouted(ShownPanel& test, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test.Begin();
        c.act();
        EXPECT_EQ(test.rig->log, c.expected);
    }
}

TEST_F(ShownPanel, RealInputFollowsTheRoutingTable) {
    const QPoint at(10, 20);
    const std::vector<Case> cases = {
        {"move", [&] { Move(widget, at); }, Expected({WM_MOUSEMOVE})},
        {"left click", [&] { QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at); },
         Expected({WM_LBUTTONDOWN, WM_LBUTTONUP})},
        {"right click", [&] { QTest::mouseClick(widget, Qt::RightButton, Qt::NoModifier, at); },
         Expected({WM_RBUTTONDOWN, WM_RBUTTONUP})},
        {"middle drag",
         [&] {
             QTest::mousePress(widget, Qt::MiddleButton, Qt::NoModifier, at);
             Move(widget, QPoint(30, 40), Qt::MiddleButton);
             QTest::mouseRelease(widget, Qt::MiddleButton, Qt::NoModifier, QPoint(30, 40));
         },
         {"vtk:MiddleButtonPressEvent", "vtk:MouseMoveEvent", "panel:WM_MOUSEMOVE",
          "vtk:MiddleButtonReleaseEvent"}},
        {"double click",
         [&] {
             QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
             DoubleClick(widget, at);
             QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
         },
         Expected({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})},
        {"wheel", [&] { Wheel(widget, at, 120); }, Expected({WM_MOUSEWHEEL})},
        {"letter key", [&] { QTest::keyClick(widget, Qt::Key_A); }, Expected({WM_KEYDOWN, WM_CHAR, WM_KEYUP})},
        {"arrow key", [&] { QTest::keyClick(widget, Qt::Key_Right); }, Expected({WM_KEYDOWN, WM_KEYUP})},
    };
    // The move's enter event belongs to the first move only.
    ExpectRouted(*this, cases);
    // The double click and the wheel reached the panel unchanged.
    Begin();
    Wheel(widget, at, -120);
    ASSERT_EQ(rig->panel.seen.size(), 1u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(rig->panel.seen[0].wParam), -120);
}

TEST_F(ShownPanel, PaintRendersWithoutAVtkEventAndDrawsTheScene) {
    Begin();
    widget->repaint();
    ASSERT_FALSE(rig->log.empty());
    for (size_t i = 0; i + 1 < rig->log.size(); i += 2) {
        EXPECT_EQ(rig->log[i], "render");
        EXPECT_EQ(rig->log[i + 1], "panel:WM_PAINT");
    }
    EXPECT_EQ(rig->log.size() % 2, 0u);
    EXPECT_EQ(qRed(Centre()), 255);
    EXPECT_EQ(qGreen(Centre()), 0);
    EXPECT_EQ(qAlpha(Centre()), 255);

    // The render window reads back what it drew (screenshots rely on it).
    for (int front : {0, 1}) {
        unsigned char* px = rig->renderWindow->GetPixelData(100, 75, 100, 75, front, 0);
        ASSERT_NE(px, nullptr);
        EXPECT_EQ(px[0], 255) << "front " << front;
        EXPECT_EQ(px[1], 0) << "front " << front;
        delete[] px;
    }

    // A render outside paint is shown without another WM_PAINT.
    renderer->SetBackground(0, 1, 0);
    Begin();
    rig->renderWindow->Render();
    QTest::qWait(30);
    EXPECT_EQ(rig->log, (Log{"render"}));
    EXPECT_EQ(qGreen(Centre()), 255);
}

// What the window system gives the native window the frames are shown in
// reaches the panel as its widget's own input, at the same points.
TEST_F(ShownPanel, InputOnTheNativeSurfaceFollowsTheRoutingTable) {
    QWindow* surface = widget->window()->windowHandle()->findChild<QWindow*>();
    ASSERT_NE(surface, nullptr);
    const QPoint at(10, 20);
    const std::vector<Case> cases = {
        {"move", [&] { QTest::mouseMove(surface, at); }, Expected({WM_MOUSEMOVE})},
        {"left click", [&] { QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, at); },
         Expected({WM_LBUTTONDOWN, WM_LBUTTONUP})},
        {"right click", [&] { QTest::mouseClick(surface, Qt::RightButton, Qt::NoModifier, at); },
         Expected({WM_RBUTTONDOWN, WM_RBUTTONUP})},
        {"letter key", [&] { QTest::keyClick(surface, Qt::Key_A); }, Expected({WM_KEYDOWN, WM_CHAR, WM_KEYUP})},
    };
    ExpectRouted(*this, cases);
    Begin();
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    ASSERT_FALSE(rig->panel.seen.empty());
    EXPECT_EQ(rig->panel.seen.back().message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(rig->panel.seen.back().lParam, MAKELPARAM(30, 40));
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
}

// The frame is on the screen when the render returns, drawn outside paint
// (no event loop turn between), at the first show and after a resize; a
// grab draws the same frame again.
TEST_F(ShownPanel, TheFrameIsOnTheScreenWhenTheRenderReturns) {
    ASSERT_TRUE(platform::GLWaitForFirstFrame(rig->panel.GetSafeHwnd(), 5000));
    EXPECT_EQ(OnScreen(100, 75), qRgb(255, 0, 0)) << "the first frame after showing";

    renderer->SetBackground(0, 1, 0);
    rig->renderWindow->Render();
    EXPECT_EQ(OnScreen(100, 75), qRgb(0, 255, 0));
    EXPECT_EQ(OnScreen(199, 149), qRgb(0, 255, 0));
    EXPECT_EQ(Centre(), qRgb(0, 255, 0));

    rig->top.MoveWindow(0, 0, 240, 180);
    rig->panel.MoveWindow(0, 0, 240, 180);
    QApplication::processEvents();
    ASSERT_EQ(widget->size(), QSize(240, 180));
    renderer->SetBackground(0, 0, 1);
    rig->renderWindow->Render();
    EXPECT_EQ(OnScreen(239, 179), qRgb(0, 0, 255)) << "the grown corner";
    EXPECT_EQ(OnScreen(10, 10), qRgb(0, 0, 255));
    const QImage grabbed = testsupport::SurfaceFrame(widget);
    EXPECT_EQ(grabbed.size(), QSize(240, 180));
    EXPECT_EQ(grabbed.pixel(239, 179), qRgb(0, 0, 255));
}

// A render that is not shown (a hardware pick's passes) draws only into the
// render framebuffer: reads of the front buffer keep the frame last shown,
// reads of the back buffer see the new drawing; the next shown render shows
// it. (A grab of the surface draws anew, so it cannot tell.)
TEST_F(ShownPanel, ARenderNotShownLeavesTheShownFrameOnTheSurfaceAndInTheFrontBuffer) {
    rig->renderWindow->Render();
    QTest::qWait(30);
    ASSERT_EQ(qRed(Centre()), 255);

    int shown = 0;
    platform::SetGLFrameShownHook([&](HWND) { ++shown; });
    renderer->SetBackground(0, 0, 1);
    rig->renderWindow->SwapBuffersOff();
    rig->renderWindow->Render();
    rig->renderWindow->SwapBuffersOn();
    QTest::qWait(30);
    EXPECT_EQ(shown, 0) << "a render not to be shown was put on the screen";
    EXPECT_EQ(OnScreen(100, 75), qRgb(255, 0, 0));
    EXPECT_EQ(Pixel(1), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(Pixel(0), (std::array<int, 3>{0, 0, 255}));

    rig->renderWindow->Render();
    QTest::qWait(30);
    EXPECT_EQ(shown, 1);
    platform::SetGLFrameShownHook(nullptr);
    EXPECT_EQ(OnScreen(100, 75), qRgb(0, 0, 255));
    EXPECT_EQ(qBlue(Centre()), 255);
    EXPECT_EQ(qRed(Centre()), 0);
    EXPECT_EQ(Pixel(1), (std::array<int, 3>{0, 0, 255}));
}

// While every frame goes from the render framebuffer to the surface, VTK's
// display framebuffer holds no buffers (each a full-window allocation at the
// first render and at every resize). The first use of the front buffer gives
// it its buffers, holding the frame shown; a write to the front buffer stays
// there.
TEST_F(ShownPanelWithoutMultisampling, TheFrontBufferGetsItsBuffersWhenFirstUsedAndHoldsWhatWasShownOrWritten) {
    vtkOpenGLFramebufferObject* display = rig->renderWindow->GetDisplayFramebuffer();
    rig->renderWindow->Render();
    rig->panel.MoveWindow(0, 0, 180, 140);
    QApplication::processEvents();
    rig->renderWindow->Render();
    QTest::qWait(30);
    ASSERT_EQ(rig->renderWindow->GetSize()[0], 180);
    EXPECT_EQ(display->GetNumberOfColorAttachments(), 0);
    EXPECT_EQ(rig->renderWindow->GetRenderFramebuffer()->GetNumberOfColorAttachments(), 1);

    EXPECT_EQ(Pixel(1), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(display->GetNumberOfColorAttachments(), 2);
    EXPECT_EQ(Pixel(1, 179, 139), (std::array<int, 3>{255, 0, 0}));

    renderer->SetBackground(0, 0, 1);
    rig->renderWindow->Render();
    QTest::qWait(30);
    unsigned char green[3] = {0, 255, 0};
    ASSERT_EQ(rig->renderWindow->SetPixelData(100, 75, 100, 75, green, 1, 0), VTK_OK);
    EXPECT_EQ(Pixel(1), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(Pixel(1, 20, 20), (std::array<int, 3>{0, 0, 255}));
}

TEST_F(ShownPanel, ResizeTimerAndCloseFollowTheTable) {
    Begin();
    rig->panel.MoveWindow(0, 0, 160, 120);
    QApplication::processEvents();
    ASSERT_GE(rig->log.size(), 2u);
    EXPECT_EQ(rig->log[0], "vtk:ConfigureEvent");
    EXPECT_EQ(rig->log[1], "panel:WM_SIZE");
    EXPECT_EQ(rig->renderWindow->GetSize()[0], 160);
    EXPECT_EQ(rig->renderWindow->GetSize()[1], 120);

    Begin();
    rig->panel.SetTimer(5, 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig->log.size() >= 2; }, 5000));
    rig->panel.KillTimer(5);
    EXPECT_EQ(rig->log[0], "vtk:TimerEvent");
    EXPECT_EQ(rig->log[1], "panel:WM_TIMER");

    // A close request to the panel quits only a running interactor loop.
    Begin();
    widget->close();
    EXPECT_EQ(rig->log, Expected({WM_CLOSE}));
    EXPECT_TRUE(IsWindow(rig->panel.GetSafeHwnd()));
    EXPECT_EQ(RunMessageLoop(), 0);
}

}  // namespace

namespace {

int OpenGLWindows() {
    int count = 0;
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->surfaceType() == QSurface::OpenGLSurface) ++count;
    return count;
}

}  // namespace

// A panel that goes while its window stays (a tool window closed, the program
// handing its case over) takes its drawing surface with it, and the surface's
// last events reach nothing of the panel that is already gone.
TEST(PanelEnd, APanelEndedBeforeItsWindowTakesItsShownSurfaceWithIt) {
    // Windows of earlier tests that are still to be deleted go first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int before = OpenGLWindows();
    auto rig = std::make_unique<Rig>(true, 200, 150);
    rig->top.ShowWindow(SW_SHOW);
    ASSERT_TRUE(testsupport::WaitUntilExposed(rig->top.GetWidget()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return platform::GLSurfaceReady(rig->panel.GetSafeHwnd()); }, 5000));
    ASSERT_EQ(OpenGLWindows(), before + 1);
    rig->panel.DestroyWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(OpenGLWindows(), before);
    EXPECT_TRUE(rig->top.IsWindowVisible());
    rig.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(OpenGLWindows(), before);
}

// A 3-D panel on the base class, shown in a top-level window, whose hooks
// write what reaches them into a log; helpers for real Qt mouse input and
// for reading back what the panel drew.
#pragma once

#include "platform/window.h"
#include "platform/window_gl.h"
#include "scene/CVtkDisplayPanel.h"
#include "scene/MalvoraInteractorStyle.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"
#include "scene/vtkMyWin32RenderWindowInteractor.h"
#include "support/SurfaceFrame.h"
#include "support/WindowExposed.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace paneltest {

class RecordingPanel : public CVtkDisplayPanel {
public:
    explicit RecordingPanel(std::string folder) : folder_(std::move(folder)) {}
    std::vector<std::string> hooks;
    // Run by the press and release hooks after they are logged.
    std::function<void()> onLeftButtonDown, onLeftButtonUp;
    int cameraChanges = 0;
    ViewCamera* changedCamera = nullptr;

    void OnCameraChanged(ViewCamera* camera) override {
        ++cameraChanges;
        changedCamera = camera;
    }
    void OnVtkMouseMove() override { hooks.push_back("move"); }
    void OnVtkLeftButtonUp() override {
        hooks.push_back("up");
        if (onLeftButtonUp) onLeftButtonUp();
    }
    void OnVtkLeftButtonDown() override {
        hooks.push_back("down");
        if (onLeftButtonDown) onLeftButtonDown();
    }
    void OnVtkRightButtonDown() override { hooks.push_back("right"); }

protected:
    int OnCreate() override {
        CreatePipeline(folder_);
        return 0;
    }
    void OnPaint() override { Render(); }

private:
    std::string folder_;
};

// The panel filling a shown top-level window, its OpenGL surface ready.
struct Shown {
    Window top;
    RecordingPanel panel;
    QWidget* widget = nullptr;

    Shown(const std::string& folder, int width, int height) : panel(folder) {
        platform::EnsureApplication();
        top.Create(nullptr, RECT{0, 0, width, height}, WS_OVERLAPPEDWINDOW);
        panel.Create(&top, RECT{0, 0, width, height}, WS_CHILD | WS_VISIBLE, 1);
        top.ShowWindow(SW_SHOW);
        widget = panel.GetWidget();
        EXPECT_TRUE(testsupport::WaitUntilExposed(top.GetWidget()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return platform::GLSurfaceReady(panel.GetSafeHwnd()); }, 5000));
        QTest::qWait(50);
        QApplication::processEvents();
    }

    // The frame just drawn; (x, y) with y counted from the bottom as VTK does.
    QRgb PixelAt(int x, int y) {
        panel.Render();
        QImage image = testsupport::SurfaceFrame(widget);
        return image.pixel(x, image.height() - 1 - y);
    }
    QImage Frame() {
        panel.Render();
        return testsupport::SurfaceFrame(widget);
    }
};

// Qt points are top-down; these take VTK's bottom-up y.
inline QPoint QtPoint(QWidget* w, int x, int y) { return QPoint(x, w->height() - 1 - y); }

inline void Press(QWidget* w, Qt::MouseButton b, int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mousePress(w, b, mods, QtPoint(w, x, y));
}
inline void Release(QWidget* w, Qt::MouseButton b, int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseRelease(w, b, mods, QtPoint(w, x, y));
}
inline void Move(QWidget* w, int x, int y, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPoint p = QtPoint(w, x, y);
    QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, buttons, mods);
    QApplication::sendEvent(w, &e);
}
inline void Drag(QWidget* w, Qt::MouseButton b, int x0, int y0, int x1, int y1,
                 Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Press(w, b, x0, y0, mods);
    Move(w, x1, y1, b, mods);
    Release(w, b, x1, y1, mods);
}

}  // namespace paneltest

// Inside the window layer: the Qt widgets behind windows turn their events
// into Win32 messages. Not for use outside platform/.
#pragma once

#include "platform/window.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QWheelEvent>
#include <QWidget>

#include <utility>

namespace platform::bridge {

enum class ButtonAction { Press, Release, DoubleClick };

void MouseButton(HWND hwnd, QWidget* widget, QMouseEvent* e, ButtonAction action);
void MouseMove(HWND hwnd, QWidget* widget, QMouseEvent* e);
void Wheel(HWND hwnd, QWidget* widget, QWheelEvent* e);
void Key(HWND hwnd, QKeyEvent* e, bool press);
void Resized(HWND hwnd, QWidget* widget);
void Moved(HWND hwnd, QWidget* widget);
void Close(HWND hwnd);
void Shown(HWND hwnd, bool shown);
void Focus(HWND hwnd, bool in);
// Sends WM_PAINT with the painter available to PaintDC.
void Paint(HWND hwnd, QWidget* widget);

// Pre-translates a queued message and, unless consumed, sends it; false when
// pre-translation consumed it.
bool DeliverInput(MSG& msg);
// The widget that last had the pointer, for SetCursor.
void NoteMouseWidget(QWidget* widget);
void SetPainter(HWND hwnd, QPainter* painter);

// Window widget on any QWidget class: every input event becomes a message of
// the window's procedure chain instead of Qt's own handling.
template <class Base>
class Bridged : public Base {
public:
    template <class... Args>
    explicit Bridged(Args&&... args) : Base(std::forward<Args>(args)...) {
        this->setMouseTracking(true);
        this->setFocusPolicy(Qt::ClickFocus);
    }
protected:
    HWND hwnd() const { return HandleOf(this); }

    void mousePressEvent(QMouseEvent* e) override { MouseButton(hwnd(), this, e, ButtonAction::Press); }
    void mouseReleaseEvent(QMouseEvent* e) override { MouseButton(hwnd(), this, e, ButtonAction::Release); }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        MouseButton(hwnd(), this, e, ButtonAction::DoubleClick);
    }
    void mouseMoveEvent(QMouseEvent* e) override { MouseMove(hwnd(), this, e); }
    void wheelEvent(QWheelEvent* e) override { Wheel(hwnd(), this, e); }
    void keyPressEvent(QKeyEvent* e) override { Key(hwnd(), e, true); }
    void keyReleaseEvent(QKeyEvent* e) override { Key(hwnd(), e, false); }
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        Close(hwnd());
    }
    void showEvent(QShowEvent* e) override {
        Base::showEvent(e);
        Shown(hwnd(), true);
    }
    void hideEvent(QHideEvent* e) override {
        Base::hideEvent(e);
        Shown(hwnd(), false);
    }
    void focusInEvent(QFocusEvent* e) override {
        Base::focusInEvent(e);
        Focus(hwnd(), true);
    }
    void focusOutEvent(QFocusEvent* e) override {
        Base::focusOutEvent(e);
        Focus(hwnd(), false);
    }
    void moveEvent(QMoveEvent* e) override {
        Base::moveEvent(e);
        Moved(hwnd(), this);
    }
    void contextMenuEvent(QContextMenuEvent* e) override { e->accept(); }
};

// The plain window widget: paints through WM_PAINT.
class PlainWidget : public Bridged<QWidget> {
public:
    using Bridged<QWidget>::Bridged;

protected:
    void paintEvent(QPaintEvent*) override { Paint(hwnd(), this); }
    void resizeEvent(QResizeEvent* e) override {
        Bridged<QWidget>::resizeEvent(e);
        Resized(hwnd(), this);
    }
};

// Makes the OpenGL widget of a window (window_gl.cpp).
QWidget* MakeGLWidget(QWidget* parent, bool topLevel);

}  // namespace platform::bridge

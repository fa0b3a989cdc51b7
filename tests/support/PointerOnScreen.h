// The pointer moved on the screen as a mouse moves it, for tests that watch
// what a hover does.
#pragma once

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <QTest>
#include <QWidget>

namespace testsupport {

// Moves the pointer to a widget point and returns once the widget has seen
// the move there (false if it never did). The window system delivers a moved
// pointer's motion some time later, and motions waiting together reach the
// widget as one, to the last point: a move back to where the pointer was
// would never arrive. Already there, the pointer goes a pixel aside first,
// so that a move to the point is always seen.
inline bool PointerTo(QWidget* widget, QPoint at) {
    struct Seen : QObject {
        QPoint last{-1, -1};
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::MouseMove) last = static_cast<QMouseEvent*>(e)->pos();
            return false;
        }
    } seen;
    widget->installEventFilter(&seen);
    auto moveTo = [&](QPoint p) {
        QTest::mouseMove(widget, p);
        return QTest::qWaitFor([&] { return seen.last == p; }, 5000);
    };
    const QPoint aside = at + QPoint(at.x() > 0 ? -1 : 1, 0);
    const bool moved = (QCursor::pos() != widget->mapToGlobal(at) || moveTo(aside)) && moveTo(at);
    widget->removeEventFilter(&seen);
    return moved;
}

}  // namespace testsupport

// Input sent through the window system as a user's arrives: the X test
// extension moves the pointer, presses buttons and keys on the display, and
// the server delivers them to whatever window is under the pointer or holds
// the keyboard. Nothing here talks to a widget: a key that never reaches the
// program does nothing, as it would for a user.
#pragma once

#include <QPoint>

class QWidget;

namespace testsupport::xinput {

// Whether the display speaks the X test extension.
bool Available();

// The pointer moved to a screen point; returns once the server has it.
void MoveTo(QPoint global);
// A press, a release, or both (a click) of button 1-3 where the pointer is.
void Press(int button = 1);
void Release(int button = 1);
void Click(QPoint global, int button = 1);
void DoubleClick(QPoint global, int button = 1);
// A press and release at a widget point (rows from the top).
void ClickOn(QWidget* widget, QPoint at, int button = 1);

// A key by its X key symbol (XK_Right, XK_Escape, XK_a, ...), pressed and
// released, with Shift or Control held around it when asked.
void Key(unsigned long keysym, bool shift = false, bool control = false);

// The close request a window manager sends when the close box of the
// top-level window holding `window` is clicked.
void RequestClose(QWidget* window);

// Lets the program take what the server delivered: runs its events for a
// while after the server has answered.
void Settle(int ms = 100);

}  // namespace testsupport::xinput

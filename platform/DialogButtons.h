// Command buttons of dialogs laid out by hand. Apart from ui.h, so only the
// dialogs that build such buttons see Qt's push button and box layout.
#pragma once

#include "platform/wintypes.h"

#include <initializer_list>

class Dialog;
class QHBoxLayout;
class QPushButton;
class QString;
class QWidget;

// What Return does while a command button holds the focus.
enum class ReturnKey {
    ClicksButton,  // Qt's way for a dialog's push buttons
    GoesToDialog,  // the dialog takes it as OK, whichever button is focused
};

// A push button showing the text as given, named by its control id (tests
// and code find the button by that name), whose click sends WM_COMMAND with
// the id to the dialog.
QPushButton* CommandButton(Dialog& dialog, QWidget* parent, const QString& text, UINT id,
                           ReturnKey returnKey = ReturnKey::ClicksButton);

// The row that ends most dialogs: the buttons in the order given, pushed to
// the right. The caller adds the row to its layout.
QHBoxLayout* ButtonRowRight(std::initializer_list<QWidget*> buttons);

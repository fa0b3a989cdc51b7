/*
 * Creates push buttons wired to a dialog's command ids and sets buttons in a row against the right
 * edge.
 */
#include "platform/DialogButtons.h"

#include "platform/ui.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QString>

QPushButton* CommandButton(Dialog& dialog, QWidget* parent, const QString& text, UINT id, ReturnKey returnKey) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    // Inside a QDialog a push button is auto-default from the start and would take Return while
    // focused.
    if (returnKey == ReturnKey::GoesToDialog) button->setAutoDefault(false);
    dialog.ConnectButton(button, id);
    return button;
}

QHBoxLayout* ButtonRowRight(std::initializer_list<QWidget*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QWidget* button : buttons) row->addWidget(button);
    return row;
}

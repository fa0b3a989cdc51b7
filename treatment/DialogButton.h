// A push button of the treatment dialogs, named by its control id so tests
// find it; Return stays with the dialog's own default.
#pragma once

#include <QPushButton>
#include <QString>

namespace treatmentdialogs {

inline QPushButton* Button(QWidget* parent, const char* text, int id) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::number(id));
    b->setAutoDefault(false);
    return b;
}

}  // namespace treatmentdialogs

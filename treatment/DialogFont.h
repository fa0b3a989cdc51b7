// A push button of the treatment dialogs, named by its control id so tests
// find it; Return stays with the dialog's own default.
#pragma once

#include <QFont>
#include <QPushButton>
#include <QString>

namespace treatmentdialogs {

inline QPushButton* Button(QWidget* parent, const char* text, int id) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::number(id));
    b->setAutoDefault(false);
    return b;
}

// The dialogs' headline font: Arial, 16 pixels, bold (fontconfig gives
// Liberation Sans Bold for it).
inline QFont HeadlineFont() {
    QFont bold(QStringLiteral("Arial"));
    bold.setPixelSize(16);
    bold.setBold(true);
    return bold;
}

}  // namespace treatmentdialogs

// The font the treatment dialogs give their headlines.
#pragma once

#include <QFont>
#include <QString>

namespace treatmentdialogs {

// Arial, 16 pixels, bold (fontconfig gives Liberation Sans Bold for it).
inline QFont HeadlineFont() {
    QFont bold(QStringLiteral("Arial"));
    bold.setPixelSize(16);
    bold.setBold(true);
    return bold;
}

}  // namespace treatmentdialogs

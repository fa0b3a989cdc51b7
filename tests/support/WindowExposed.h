// Waiting for a window to be shown on the display. A machine busy with other
// work (a whole suite under the sanitizers, say) can take far longer than
// Qt's default five seconds to map a window; the wait ends as soon as it is.
#pragma once

#include <QTest>
#include <QWidget>

namespace testsupport {

inline constexpr int kExposeWaitMs = 60000;

inline bool WaitUntilExposed(QWidget* widget) { return QTest::qWaitForWindowExposed(widget, kExposeWaitMs); }

}  // namespace testsupport

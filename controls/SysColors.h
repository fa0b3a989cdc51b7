// The system colours of the Win32 colour indices, taken from the
// application's palette.
#pragma once

#include "platform/wintypes.h"

class QColor;

COLORREF GetSysColor(int index);
QColor ToQColor(COLORREF c);
COLORREF FromQColor(const QColor& c);

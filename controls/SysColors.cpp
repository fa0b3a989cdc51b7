/*
 * Translates Win32 colour indices into the roles of the Qt palette, and converts between COLORREF
 * and QColor. The palette is read afresh on each call, so a changed palette shows in the next
 * lookup.
 */
#include "controls/SysColors.h"

#include "platform/window.h"

#include <QApplication>
#include <QColor>
#include <QPalette>

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// COLORREF carries no opacity here, so the alpha of a QColor is lost.
COLORREF FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

COLORREF GetSysColor(int index) {
    // The palette belongs to the application object, so one has to exist first.
    platform::EnsureApplication();
    const QPalette pal = QApplication::palette();
    switch (index) {
    case COLOR_ACTIVECAPTION: return FromQColor(pal.color(QPalette::Active, QPalette::Highlight));
    case COLOR_INACTIVECAPTION: return FromQColor(pal.color(QPalette::Inactive, QPalette::Mid));
    case COLOR_WINDOW: return FromQColor(pal.color(QPalette::Base));
    case COLOR_WINDOWTEXT: return FromQColor(pal.color(QPalette::Text));
    case COLOR_HIGHLIGHT: return FromQColor(pal.color(QPalette::Highlight));
    case COLOR_HIGHLIGHTTEXT: return FromQColor(pal.color(QPalette::HighlightedText));
    case COLOR_BTNFACE: return FromQColor(pal.color(QPalette::Button));
    case COLOR_BTNSHADOW: return FromQColor(pal.color(QPalette::Dark));
    case COLOR_BTNTEXT: return FromQColor(pal.color(QPalette::ButtonText));
    case COLOR_BTNHIGHLIGHT: return FromQColor(pal.color(QPalette::Light));
    case COLOR_3DDKSHADOW: return FromQColor(pal.color(QPalette::Shadow));
    case COLOR_3DLIGHT: return FromQColor(pal.color(QPalette::Midlight));
    // An index not listed gives 0, which a caller cannot tell from black.
    default: return 0;
    }
}

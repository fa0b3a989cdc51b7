// Where the selected tooth's inset shows one of its move arrows, for tests
// and benchmarks that press it in the program's window. The arrows cross each
// other on screen (a thin shaft drawn in front of another arrow's middle), so
// the point is one whose pixel and its four neighbours have the arrow's colour
// in the frame on screen, searched along the arrow from the glyph's origin.
#pragma once

#include "app/CDisplayPanel.h"
#include "scene/ArrowActor.h"
#include "scene/AxesGlyphAssembly.h"
#include "scene/SelectedToothRenderer.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <vtkMatrix4x4.h>
#include <vtkProp3DCollection.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace testsupport {

// X arrows are red, Y green, Z yellow, each in light and shade.
inline bool HasAxisColour(QRgb c, int axis) {
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    switch (axis) {
    case 0: return r > 60 && r > 2 * g && r > 2 * b;
    case 1: return g > 60 && g > 2 * r && g > 2 * b;
    default: return r > 60 && g > 60 && 2 * b < std::min(r, g) && std::abs(r - g) < std::max(r, g) / 3;
    }
}

// The point (rows from the top of `frame`, the panel's frame on screen) where
// the arrow named "X+" .. "Z-" is seen, and its direction in the scene; false
// when there is no such arrow or it is not seen.
inline bool FindMoveArrowOnScreen(CDisplayPanel* panel, const QImage& frame, const char* name, QPoint* at,
                                  double direction[3]) {
    SelectedToothRenderer* inset = panel->GetSelectedToothRenderer();
    AxesGlyphAssembly* glyph = inset->GetAxesGlyph();
    vtkProp3DCollection* parts = glyph->GetParts();
    vtkCollectionSimpleIterator it;
    parts->InitTraversal(it);
    while (vtkProp3D* part = parts->GetNextProp3D(it)) {
        auto* arrow = ArrowActor::SafeDownCast(part);
        if (!arrow || std::strcmp(arrow->GetName(), name) != 0) continue;
        double b[6];
        arrow->GetBounds(b);
        double p[4] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2, 1};
        glyph->GetMatrix()->MultiplyPoint(p, p);
        // The six arrows stand round the glyph's origin, the middle of them all.
        double all[6];
        glyph->GetBounds(all);
        const double o[3] = {(all[0] + all[1]) / 2, (all[2] + all[3]) / 2, (all[4] + all[5]) / 2};
        const double length = std::hypot(p[0] - o[0], p[1] - o[1], p[2] - o[2]);
        for (int i = 0; i < 3; ++i) direction[i] = (p[i] - o[i]) / length;
        // From the origin to the arrow's tip on screen, rows from the top.
        const int h = panel->GetWidget()->height();
        double from[3], to[3];
        inset->WorldToDisplay(o[0], o[1], o[2], from);
        inset->WorldToDisplay(2 * p[0] - o[0], 2 * p[1] - o[1], 2 * p[2] - o[2], to);
        from[1] = h - 1 - from[1];
        to[1] = h - 1 - to[1];
        const double dx = to[0] - from[0], dy = to[1] - from[1], span = std::hypot(dx, dy);
        if (span < 4) return false;
        const int axis = name[0] - 'X';
        for (double t : {0.5, 0.6, 0.4, 0.7, 0.3, 0.8, 0.9}) {
            for (int side : {0, 3, -3, 6, -6}) {
                const QPoint point(int(from[0] + t * dx - side * dy / span + 0.5),
                                   int(from[1] + t * dy + side * dx / span + 0.5));
                bool seen = true;
                for (const QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
                    seen = seen && frame.rect().contains(point + d) && HasAxisColour(frame.pixel(point + d), axis);
                if (seen) {
                    *at = point;
                    return true;
                }
            }
        }
        return false;
    }
    return false;
}

}  // namespace testsupport

/*
 * Draws an arrow icon around the pixmap's centre on a 28-unit grid, so one set of coordinates
 * serves any size: at size 56 the 17-unit shaft covers 34 pixels.
 */
#include "analysis/ButtonPictures.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

namespace buttonpictures {

QPixmap Arrow(double angle, bool turning, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(size / 2.0, size / 2.0);
    p.scale(size / 28.0, size / 28.0);
    // Painter angles grow clockwise, hence the minus: 90 points up.
    p.rotate(-angle);
    const QColor ink(40, 90, 160);
    p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
    if (turning) {
        // Arc angles are in sixteenths of a degree.
        p.drawArc(QRectF(-9, -9, 18, 18), 200 * 16, 230 * 16);
        p.translate(8, -4);
    } else {
        p.drawLine(QPointF(-9, 0), QPointF(8, 0));
        p.translate(8, 0);
    }
    p.setBrush(ink);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({QPointF(4, 0), QPointF(-4, -5), QPointF(-4, 5)}));
    return pixmap;
}

}  // namespace buttonpictures

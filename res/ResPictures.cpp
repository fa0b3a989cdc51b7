// The pictures of the resource package: buttons, tips, labels and the two
// backgrounds. Buttons are flat rounded plates, slate in their normal look
// and lit when hovered or latched, with off-white pictograms of 2-pixel
// strokes; labels are Liberation Sans Bold.
#include "res/ResCanvas.h"
#include "res/ResGenerator.h"
#include "res/MultiToothMoveLabels.h"

#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <functional>

namespace resgen {

namespace {

using namespace palette;
using Draw = std::function<void(Pen&, const QColor& ink)>;

constexpr double kPi = 3.14159265358979323846;

// Blends each channel linearly: t = 0 gives a, t = 1 gives b, and halfway from 38 to 206 is 122. t
// isn't clamped, so callers keep it within 0 to 1; a channel pushed past 0 to 255 would make the
// QColor invalid. Alpha isn't carried over and the result is opaque.
QColor Mix(const QColor& a, const QColor& b, double t) {
    return QColor(static_cast<int>(std::lround(a.red() + (b.red() - a.red()) * t)),
                  static_cast<int>(std::lround(a.green() + (b.green() - a.green()) * t)),
                  static_cast<int>(std::lround(a.blue() + (b.blue() - a.blue()) * t)));
}

// A plate filling the picture but for a 1-pixel keyed margin.
QImage PlatePicture(int w, int h, const QColor& fill, double radius, const Draw& draw, const QColor& ink = kInk) {
    QImage image = Blank(w, h);
    Pen pen(image);
    // The plate starts at 1 and is 2 smaller than the picture, so one pixel of the Blank ground
    // stays on each side. Pictograms use the full picture's coordinates, margin included: the
    // middle of a 40 x 40 button is (20, 20).
    pen.Plate(QRectF(1, 1, w - 2, h - 2), fill, radius);
    // Calling an empty std::function throws, so a plate without a pictogram needs this test. The
    // pictogram comes after the plate, which would otherwise cover it.
    if (draw) draw(pen, ink);
    return image;
}

// The radius is a third of the height, capped at 6: a plate 18 or more high gets 6, one 12 high
// would get 4. The lambda captures by reference, which holds because PlatePicture runs it before
// returning and doesn't keep it.
QImage TextPlate(int w, int h, const QString& text, double px, const QColor& fill, const QColor& ink = kInk) {
    return PlatePicture(w, h, fill, std::min(6.0, h / 3.0),
                        [&](Pen& pen, const QColor& c) { pen.Text(QRectF(0, 0, w, h), text, px, c); }, ink);
}

// ---- pictogram helpers (40 x 40 box unless told) ----

void Arrow(QPainter& p, QPointF from, QPointF to, double head = 5.0) {
    p.drawLine(from, to);
    // The two barbs run back from the tip at 0.5 radian, about 29 degrees, either side of the
    // shaft. For (20, 20) to (20, 7) with head 5 they end near (22.4, 11.4) and (17.6, 11.4). If
    // both points coincide, atan2(0, 0) is 0 and the head points right. The pen in force is used,
    // so callers set their stroke first.
    const double a = std::atan2(to.y() - from.y(), to.x() - from.x());
    const QPointF l(to.x() - head * std::cos(a - 0.5), to.y() - head * std::sin(a - 0.5));
    const QPointF r(to.x() - head * std::cos(a + 0.5), to.y() - head * std::sin(a + 0.5));
    p.drawPolyline(QPolygonF({l, to, r}));
}

// Sets its own fill colour, so a caller needn't prepare one, but it must not count on its earlier
// colour settings afterwards.
void Triangle(Pen& pen, const QColor& c, QPointF a, QPointF b, QPointF d) {
    pen.Fill(c);
    pen.p().drawPolygon(QPolygonF({a, b, d}));
}

// A dental arch seen from above, front at the bottom (a U).
void ArchU(QPainter& p, double cx, double cy, double w, double h) {
    // The box is centred on (cx, cy): the open ends lie at the top corners and the front at (cx,
    // cy + h / 2). Both halves have their last control point level with the front, so they meet
    // there in a flat tangent without a kink.
    QPainterPath path;
    path.moveTo(cx - w / 2, cy - h / 2);
    path.cubicTo(cx - w / 2, cy + h * 0.45, cx - w * 0.28, cy + h / 2, cx, cy + h / 2);
    path.cubicTo(cx + w * 0.28, cy + h / 2, cx + w / 2, cy + h * 0.45, cx + w / 2, cy - h / 2);
    p.drawPath(path);
}

// An arch as a curve opening downwards (upper jaw) or upwards (lower jaw).
void JawArc(QPainter& p, double cx, double cy, double w, double h, bool upper) {
    QPainterPath path;
    // The sign swaps ends and control points vertically. The curve covers only three quarters of
    // h, since a cubic doesn't reach its control points: for cy = 13, h = 10 and the upper jaw the
    // ends are at 18, the controls at 8 and the crest at 0.25 * 18 + 0.75 * 8 = 10.5.
    const double s = upper ? -1.0 : 1.0;
    path.moveTo(cx - w / 2, cy - s * h / 2);
    path.cubicTo(cx - w / 2, cy + s * h / 2, cx + w / 2, cy + s * h / 2, cx + w / 2, cy - s * h / 2);
    p.drawPath(path);
}

// A crown with two roots, crown up, in a box of width w and height h.
QPainterPath ToothPath(double cx, double top, double w, double h, bool roots = true) {
    QPainterPath path;
    // With roots the crown takes 45 % of the height, without them all of it. For top 7 and h 27
    // the crown is 12.15 high and the neck lies at 19.15.
    const double crown = roots ? h * 0.45 : h;
    const double l = cx - w / 2, r = cx + w / 2;
    // The outline runs clockwise on screen from the left end of the neck: up the side, over two
    // cusps with a shallow dip between them, and down the right side. The control points 8 %
    // outside the width make the crown bulge slightly past w just above the neck, so neighbours
    // need a little room.
    path.moveTo(l, top + crown);
    path.cubicTo(l - w * 0.08, top + crown * 0.2, l + w * 0.1, top, cx - w * 0.22, top);
    path.cubicTo(cx - w * 0.08, top + crown * 0.12, cx + w * 0.08, top + crown * 0.12, cx + w * 0.22, top);
    path.cubicTo(r - w * 0.1, top, r + w * 0.08, top + crown * 0.2, r, top + crown);
    if (roots) {
        const double bottom = top + h;
        path.cubicTo(r - w * 0.05, top + crown + (h - crown) * 0.5, r - w * 0.15, bottom, r - w * 0.25, bottom);
        path.cubicTo(r - w * 0.35, bottom, cx + w * 0.05, top + crown + (h - crown) * 0.35, cx, top + crown + (h - crown) * 0.3);
        path.cubicTo(cx - w * 0.05, top + crown + (h - crown) * 0.35, l + w * 0.35, bottom, l + w * 0.25, bottom);
        path.cubicTo(l + w * 0.15, bottom, l + w * 0.05, top + crown + (h - crown) * 0.5, l, top + crown);
    } else {
        // Here the neck is the bottom of the box. The controls at 1.08 h make the underside sag by
        // three quarters of the extra 8 %, or 0.06 h: about 0.7 pixel below the box for h = 12.
        path.cubicTo(r - w * 0.1, top + h * 1.08, l + w * 0.1, top + h * 1.08, l, top + crown);
    }
    // The last curve already ends on the first point; closing joins the two ends there, so the
    // stroke gets a proper corner instead of two line caps.
    path.closeSubpath();
    return path;
}

void Magnifier(Pen& pen, const QColor& ink, bool plus) {
    QPainter& p = pen.p();
    pen.Stroke(ink, 2.0);
    p.drawEllipse(QPointF(17, 17), 8, 8);
    pen.Stroke(ink, 3.5);
    // The lens rim crosses the diagonal at 17 + 8 * 0.707 = 22.7, so a handle starting at 23
    // touches it without entering the glass.
    p.drawLine(QPointF(23, 23), QPointF(31, 31));
    pen.Stroke(ink, 2.0);
    // The horizontal bar belongs to both signs and alone is the minus; the vertical one turns it
    // into a plus.
    p.drawLine(QPointF(13, 17), QPointF(21, 17));
    if (plus) p.drawLine(QPointF(17, 13), QPointF(17, 21));
}

// A turn arrow round (cx, cy): clockwise on screen or counter-clockwise.
void TurnArrow(Pen& pen, const QColor& c, double cx, double cy, double r, bool clockwise, double head = 5.0) {
    QPainter& p = pen.p();
    pen.Stroke(c, 2.0);
    // Both arcs cover 240 degrees, pass over the top and end at the bottom: 150 - 240 = -90 and 30
    // + 240 = 270. The two looks are therefore mirror images, each with a 120-degree gap on one
    // lower side.
    const double start = clockwise ? 150.0 : 30.0;       // Qt angles: counter-clockwise, y up
    const double span = clockwise ? -240.0 : 240.0;
    // drawArc takes its angles in sixteenths of a degree.
    p.drawArc(QRectF(cx - r, cy - r, 2 * r, 2 * r), static_cast<int>(start * 16), static_cast<int>(span * 16));
    const double end = (start + span) * kPi / 180.0;
    // Picture rows grow downwards while the angles count with y up, hence the minus before the
    // sine.
    const QPointF tip(cx + r * std::cos(end), cy - r * std::sin(end));
    // Tangent along the direction of travel.
    const double dir = clockwise ? -1.0 : 1.0;
    // This is the derivative of the point on the arc, negated for clockwise travel. At the end of
    // a clockwise turn, -90 degrees, it gives (-1, 0): at the bottom a clockwise arrow moves left.
    const QPointF t(-std::sin(end) * dir, -std::cos(end) * dir);
    const QPointF n(t.y(), -t.x());
    // The head reaches its full length beyond the end of the arc and 0.3 of it back over the line,
    // which hides the stroke's end. With head 5 that is 5 pixels ahead, 1.5 behind and 4 to either
    // side.
    Triangle(pen, c, tip + t * head, tip - t * head * 0.3 + n * head * 0.8, tip - t * head * 0.3 - n * head * 0.8);
}

void Floppy(Pen& pen, const QColor& ink, double x, double y, double s) {
    QPainter& p = pen.p();
    pen.Stroke(ink, 2.0);
    QPainterPath body;
    body.moveTo(x, y);
    body.lineTo(x + s * 0.78, y);
    body.lineTo(x + s, y + s * 0.22);
    body.lineTo(x + s, y + s);
    body.lineTo(x, y + s);
    body.closeSubpath();
    p.drawPath(body);
    p.drawRect(QRectF(x + s * 0.25, y, s * 0.45, s * 0.3));
    p.drawRect(QRectF(x + s * 0.18, y + s * 0.55, s * 0.64, s * 0.45));
}

// ---- toolbar ----

struct ToolbarCommand {
    const char* tip;
    Draw draw;
};

// The index of an entry becomes the number in the names toolbar_N, toolbar1_N and toolbartip_N, so
// moving an entry gives its picture to another number. The size 29 is repeated in the loop of
// Pictures(), and both must change together; an index left unassigned would have a null tip and an
// empty Draw.
std::vector<ToolbarCommand> ToolbarCommands() {
    // The returned lambda copies both points, because it runs long after this call has ended. The
    // dim arch fills 11.5 to 28.5 across and 14 to 26 down with its front at the bottom, so the
    // front view's arrow rises from below and stops at 28, two pixels short of it.
    auto viewArrow = [](QPointF from, QPointF to) {
        return [from, to](Pen& pen, const QColor& ink) {
            pen.Stroke(kDim, 2.0);
            ArchU(pen.p(), 20, 20, 17, 12);
            pen.Stroke(ink, 2.0);
            Arrow(pen.p(), from, to, 4.5);
        };
    };
    std::vector<ToolbarCommand> c(29);
    c[0] = {"Front view", viewArrow({20, 35}, {20, 28})};
    c[1] = {"Back view", viewArrow({20, 5}, {20, 15})};
    c[2] = {"Side view 1", viewArrow({5, 20}, {12, 20})};
    c[3] = {"Side view 2", viewArrow({35, 20}, {28, 20})};
    c[4] = {"Occlusal view", [](Pen& pen, const QColor& ink) {
                pen.Stroke(kDim, 2.0);
                ArchU(pen.p(), 20, 20, 22, 20);
                pen.Stroke(ink, 2.0);
                pen.p().drawEllipse(QPointF(20, 19), 5, 5);
                pen.Fill(ink);
                pen.p().drawEllipse(QPointF(20, 19), 2, 2);
            }};
    c[5] = {"Zoom in", [](Pen& pen, const QColor& ink) { Magnifier(pen, ink, true); }};
    c[6] = {"Zoom out", [](Pen& pen, const QColor& ink) { Magnifier(pen, ink, false); }};
    c[7] = {"Pan", [](Pen& pen, const QColor& ink) {
                pen.Stroke(ink, 2.0);
                Arrow(pen.p(), {20, 20}, {20, 7});
                Arrow(pen.p(), {20, 20}, {20, 33});
                Arrow(pen.p(), {20, 20}, {7, 20});
                Arrow(pen.p(), {20, 20}, {33, 20});
            }};
    // The jaw pictograms ignore the ink and use the jaw colours, which are the same on slate and
    // lit plates. In the single-jaw versions the other jaw stays in place as a thin dim line.
    c[8] = {"Both jaws", [](Pen& pen, const QColor&) {
                pen.Stroke(kUpper, 3.0);
                JawArc(pen.p(), 20, 13, 24, 10, true);
                pen.Stroke(kLower, 3.0);
                JawArc(pen.p(), 20, 27, 24, 10, false);
            }};
    c[9] = {"Upper jaw", [](Pen& pen, const QColor&) {
                pen.Stroke(kUpper, 3.0);
                JawArc(pen.p(), 20, 13, 24, 10, true);
                pen.Stroke(kDim, 1.5);
                JawArc(pen.p(), 20, 27, 24, 10, false);
            }};
    c[10] = {"Lower jaw", [](Pen& pen, const QColor&) {
                 pen.Stroke(kDim, 1.5);
                 JawArc(pen.p(), 20, 13, 24, 10, true);
                 pen.Stroke(kLower, 3.0);
                 JawArc(pen.p(), 20, 27, 24, 10, false);
             }};
    c[11] = {"Roots", [](Pen& pen, const QColor& ink) {
                 pen.Stroke(ink, 2.0);
                 pen.p().drawPath(ToothPath(20, 7, 18, 27));
                 pen.Stroke(kDim, 1.5);
                 // Marks the neck: 7 + 0.45 * 27 = 19.15, so this line must follow if the tooth's
                 // top or height changes.
                 pen.p().drawLine(QPointF(11, 19), QPointF(29, 19));
             }};
    c[12] = {"Single tooth", [](Pen& pen, const QColor& ink) {
                 pen.Stroke(kDim, 1.5);
                 pen.p().drawRoundedRect(QRectF(7.5, 7.5, 25, 25), 3, 3);
                 pen.Stroke(ink, 2.0);
                 pen.p().drawPath(ToothPath(20, 11, 14, 19));
             }};
    c[13] = {"Contacts in arch", [](Pen& pen, const QColor& ink) {
                 pen.Stroke(ink, 2.0);
                 // The crowns nominally span 6 to 19 and 21 to 34, which leaves a narrow gap round
                 // x = 20 for the contact dot. The dot is drawn last so that it lies over both
                 // outlines.
                 pen.p().drawPath(ToothPath(12.5, 12, 13, 16, false));
                 pen.p().drawPath(ToothPath(27.5, 12, 13, 16, false));
                 pen.Fill(QColor(255, 230, 60));
                 pen.p().drawEllipse(QPointF(20, 20), 3, 3);
             }};
    c[14] = {"Contacts between jaws", [](Pen& pen, const QColor& ink) {
                 pen.Stroke(ink, 2.0);
                 // Maps y to 40 - y, a mirror about the middle row. The lower crown's top at 22
                 // becomes 18 for the upper one, so the biting sides face each other 4 pixels
                 // apart and the dot of radius 3 overlaps both.
                 QTransform flip(1, 0, 0, -1, 0, 40);
                 pen.p().drawPath(flip.map(ToothPath(20, 22, 16, 12, false)));
                 pen.p().drawPath(ToothPath(20, 22, 16, 12, false));
                 pen.Fill(QColor(255, 230, 60));
                 pen.p().drawEllipse(QPointF(20, 20), 3, 3);
             }};
    c[15] = {"Distance", [](Pen& pen, const QColor& ink) {
                 pen.Stroke(ink, 2.0);
                 pen.p().drawLine(QPointF(8, 27), QPointF(32, 13));
                 pen.Fill(QColor(90, 160, 255));
                 pen.p().drawEllipse(QPointF(8, 27), 3.5, 3.5);
                 pen.p().drawEllipse(QPointF(32, 13), 3.5, 3.5);
             }};
    c[16] = {"Crowding and Bolton", [](Pen& pen, const QColor& ink) {
                 pen.Fill(ink);
                 // Each bar's top and height add up to 32, so all three stand level just above the
                 // base line at 33.
                 pen.p().drawRect(QRectF(9, 20, 5, 12));
                 pen.p().drawRect(QRectF(17.5, 12, 5, 20));
                 pen.p().drawRect(QRectF(26, 16, 5, 16));
                 pen.Stroke(kDim, 1.5);
                 pen.p().drawLine(QPointF(7, 33), QPointF(33, 33));
             }};
    c[17] = {"Point markers", [](Pen& pen, const QColor& ink) {
                 pen.Stroke(ink, 2.0);
                 pen.p().drawEllipse(QPointF(20, 20), 7, 7);
                 pen.p().drawLine(QPointF(20, 8), QPointF(20, 13));
                 pen.p().drawLine(QPointF(20, 27), QPointF(20, 32));
                 pen.p().drawLine(QPointF(8, 20), QPointF(13, 20));
                 pen.p().drawLine(QPointF(27, 20), QPointF(32, 20));
             }};
    c[18] = {"Attachments", [](Pen& pen, const QColor& ink) {
                 pen.Stroke(ink, 2.0);
                 pen.p().drawPath(ToothPath(20, 8, 20, 22, false));
                 pen.Fill(QColor(90, 160, 255));
                 pen.p().drawRect(QRectF(16, 14, 8, 7));
             }};
    c[19] = {"Multi-tooth move", [](Pen& pen, const QColor& ink) {
                 pen.Stroke(ink, 2.0);
                 for (double x : {10.0, 20.0, 30.0}) pen.p().drawPath(ToothPath(x, 19, 8, 12, false));
                 Arrow(pen.p(), {9, 12}, {31, 12});
             }};
    c[20] = {"Tooth axes", [](Pen& pen, const QColor&) {
                 pen.Stroke(kAxisX, 2.0);
                 Arrow(pen.p(), {14, 28}, {33, 28});
                 pen.Stroke(kAxisY, 2.0);
                 Arrow(pen.p(), {14, 28}, {27, 17});
                 pen.Stroke(kAxisZ, 2.0);
                 Arrow(pen.p(), {14, 28}, {14, 7});
             }};
    c[21] = {"Arch form", [](Pen& pen, const QColor& ink) {
                 pen.Stroke(kDim, 2.0);
                 ArchU(pen.p(), 20, 20, 24, 20);
                 pen.Fill(ink);
                 // The first, third and last dots sit exactly on the ends and the front of the
                 // arch drawn above; the other two are placed by eye-level coordinates close to
                 // the curve. None is computed from the arch, so a change to its box means moving
                 // the dots too.
                 for (QPointF q : {QPointF(8, 10), QPointF(10.5, 23), QPointF(20, 30), QPointF(29.5, 23), QPointF(32, 10)})
                     pen.p().drawEllipse(q, 2.5, 2.5);
             }};
    c[22] = {"Treatment plan", [](Pen& pen, const QColor& ink) {
                 pen.Stroke(kDim, 2.0);
                 pen.p().drawLine(QPointF(6, 20), QPointF(34, 20));
                 pen.Fill(ink);
                 // The nodes are 7 wide and cover 4.5 to 11.5, 16.5 to 23.5 and 28.5 to 35.5; the
                 // step ticks below fall in the two gaps between them.
                 for (double x : {8.0, 20.0, 32.0}) pen.p().drawRect(QRectF(x - 3.5, 16.5, 7, 7));
                 pen.Stroke(ink, 1.5);
                 for (double x : {12.5, 15.5, 24.5, 27.5}) pen.p().drawLine(QPointF(x, 17), QPointF(x, 23));
             }};
    c[23] = {"Jaw bones", [](Pen& pen, const QColor& ink) {
                 pen.Stroke(ink, 2.0);
                 QPainterPath jaw;
                 jaw.moveTo(7, 8);
                 jaw.lineTo(9, 22);
                 jaw.cubicTo(11, 32, 29, 32, 31, 22);
                 jaw.lineTo(33, 8);
                 pen.p().drawPath(jaw);
                 pen.Stroke(kDim, 2.0);
                 pen.p().drawLine(QPointF(13, 22), QPointF(27, 22));
             }};
    c[24] = {"Bite check", [](Pen& pen, const QColor& ink) {
                 pen.Stroke(ink, 2.0);
                 QTransform flip(1, 0, 0, -1, 0, 40);
                 pen.p().drawPath(flip.map(ToothPath(20, 21.5, 14, 12, false)));
                 pen.p().drawPath(ToothPath(20, 21.5, 14, 12, false));
                 pen.Stroke(QColor(90, 160, 255), 2.0);
                 pen.p().drawLine(QPointF(6, 6), QPointF(34, 34));
             }};
    c[25] = {"Follow tooth", [](Pen& pen, const QColor& ink) {
                 pen.Stroke(ink, 2.0);
                 pen.p().drawEllipse(QPointF(20, 20), 11, 11);
                 Triangle(pen, ink, {16, 14}, {16, 26}, {26, 20});
             }};
    c[26] = {"Auto fine-tune", [](Pen& pen, const QColor& ink) {
                 pen.Stroke(ink, 2.5);
                 pen.p().drawLine(QPointF(9, 31), QPointF(24, 16));
                 pen.Fill(QColor(255, 230, 60));
                 QPolygonF star;
                 // Eight corners at 45-degree steps, alternately 7 and 2.5 from the centre, make a
                 // star of four points. Even steps are the long ones, so the points face right,
                 // down, left and up.
                 for (int i = 0; i < 8; ++i) {
                     const double r = i % 2 ? 2.5 : 7.0, a = i * kPi / 4;
                     star << QPointF(28 + r * std::cos(a), 12 + r * std::sin(a));
                 }
                 pen.p().drawPolygon(star);
             }};
    c[27] = {"Reference state", [](Pen& pen, const QColor& ink) {
                 // The dashed pen is set directly on the painter, so the brush has to be cleared
                 // by hand as well; a brush left from earlier drawing would fill the tooth.
                 QPen dashed(kDim, 2.0, Qt::DashLine, Qt::FlatCap, Qt::RoundJoin);
                 pen.p().setPen(dashed);
                 pen.p().setBrush(Qt::NoBrush);
                 pen.p().drawPath(ToothPath(16, 8, 16, 18, false));
                 pen.Stroke(ink, 2.0);
                 pen.p().drawPath(ToothPath(24, 13, 16, 18, false));
             }};
    c[28] = {"Screenshot", [](Pen& pen, const QColor& ink) {
                 pen.Stroke(ink, 2.0);
                 pen.p().drawRoundedRect(QRectF(7, 13, 26, 18), 3, 3);
                 pen.p().drawRect(QRectF(14, 9, 8, 4));
                 pen.p().drawEllipse(QPointF(20, 22), 5, 5);
             }};
    return c;
}

// ---- backgrounds ----

// Window-height fraction (0 at the bottom) to picture row: the background
// camera shows the central 74 % of the picture's height.
double RowOf(double f) { return 446.0 - f * 380.0; }

// With forOpen the dark part ends at row 164.8 and the pale part begins at 309.2, and the emblem
// is added; without it the rows are 248.4 and 408. That makes forOpen the variant for the start
// screen.
QImage Background(bool forOpen) {
    const QColor top(22, 37, 58), dark(38, 60, 90), pale(206, 215, 227), bottom(226, 231, 238);
    // The start screen turns pale higher up, under the logo; an open case
    // keeps its dark ground down past the move read-out. The turn is a long
    // smooth step, so no horizon shows.
    const double darkEnd = RowOf(forOpen ? 0.74 : 0.52), paleStart = RowOf(forOpen ? 0.36 : 0.10);
    // A new QImage has undefined content, so the loop has to write every pixel; there is no fill
    // beforehand.
    QImage image(1024, 512, QImage::Format_RGB32);
    for (int y = 0; y < 512; ++y) {
        QColor c;
        if (y <= darkEnd) {
            c = Mix(top, dark, y / darkEnd);
        } else if (y < paleStart) {
            const double t = (y - darkEnd) / (paleStart - darkEnd);
            // The smooth step has zero slope at both ends, so the colour leaves dark and reaches
            // pale without a visible edge. A quarter of the way down, t = 0.25 gives a share of
            // only 0.156.
            c = Mix(dark, pale, t * t * (3 - 2 * t));
        } else {
            // Dividing by 511 - paleStart makes the last row, 511, exactly the bottom colour.
            c = Mix(pale, bottom, (y - paleStart) / (511 - paleStart));
        }
        for (int x = 0; x < 1024; ++x) image.setPixel(x, y, c.rgb());
    }
    if (forOpen) {
        // The painter lives only in this block, so it has finished with the image before the image
        // is returned.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        const double cy = RowOf(0.84);
        // The centre row is 446 - 0.84 * 380 = 126.8, still inside the dark part, so the Mix
        // repeats the ground colour of that very row. Made 28 % brighter, the emblem stands out
        // only faintly. Moving it below darkEnd would push the blend factor past 1.
        DrawEmblem(p, 512, cy, 130, Mix(top, dark, cy / darkEnd).lighter(128));
    }
    return image;
}

// axis indexes the colour and letter tables and must be 0, 1 or 2; it isn't checked. kind 0 is the
// clockwise arrow, 2 the letter, and other values give the counter-clockwise arrow.
QImage RotateHandle(int axis, int kind, bool) {
    const QColor colour[3] = {kAxisX, kAxisY, kAxisZ};
    const char* letter[3] = {"X", "Y", "Z"};
    return PlatePicture(32, 28, kSlate, 6, [&](Pen& pen, const QColor&) {
        if (kind == 2) {
            pen.Text(QRectF(0, 0, 32, 28), letter[axis], 19, colour[axis]);
        } else {
            TurnArrow(pen, colour[axis], 16, 14, 7.5, kind == 0, 4.5);
        }
    });
}

// The afc move-group arrow: a filled triangle pointing along (dx, dy).
QImage ArrowButton(int w, int h, double dx, double dy) {
    return PlatePicture(w, h, kSlate, 5, [&](Pen& pen, const QColor& ink) {
        const QPointF c(w / 2.0, h / 2.0), d(dx, dy), n(-dy, dx);
        // (dx, dy) is taken as a unit vector, as nothing here normalizes it. On a 26 x 26 button s
        // is 6.76: the tip lies 7.4 ahead of the centre, the base 4.7 behind it, and the base
        // reaches 6.8 to each side.
        const double s = std::min(w, h) * 0.26;
        Triangle(pen, ink, c + d * s * 1.1, c - d * s * 0.7 + n * s, c - d * s * 0.7 - n * s);
    });
}

// The jaw bones from the side: the maxilla's line above the mandible with
// its ramus; shown (lit) or hidden (dim).
QImage JawBone(bool shown) {
    return PlatePicture(40, 40, shown ? kLit : kSlate, 7, [&](Pen& pen, const QColor& ink) {
        // Hidden bones use the dim colour for both outlines, on a slate plate; shown ones get the
        // upper jaw's colour for the maxilla and the ink for the mandible, on a lit plate.
        const QColor bone = shown ? ink : kDim;
        pen.Stroke(shown ? kUpper : kDim, 2.0);
        QPainterPath maxilla;
        maxilla.moveTo(7, 17);
        maxilla.cubicTo(10, 13, 18, 12, 24, 14);
        pen.p().drawPath(maxilla);
        pen.Stroke(bone, 2.0);
        QPainterPath mandible;
        // The outline returns to this point with its last curve, so the mandible is a closed
        // shape, while the maxilla stays an open line.
        mandible.moveTo(8, 21);
        mandible.lineTo(22, 21);
        mandible.lineTo(25, 11);
        mandible.lineTo(28, 16);
        mandible.lineTo(31, 9);
        mandible.cubicTo(33, 16, 33, 24, 31, 29);
        mandible.cubicTo(24, 31, 14, 31, 9, 28);
        mandible.cubicTo(7, 26, 7, 23, 8, 21);
        pen.p().drawPath(mandible);
    });
}

// A bar across the triangle's tip (into the bone) or its base (out of it)
// marks the moves along the tooth's long axis.
QImage MoveButton(const QString& text, double dx, double dy, int bar = 0) {
    return PlatePicture(100, 36, kSlate, 7, [&](Pen& pen, const QColor& ink) {
        // With a bar the triangle moves up by one pixel to make room, as both bars end up below
        // it. For d = (0, 1) and bar 1 the tip is at 24 and the bar covers 25.5 to 27.5; for d =
        // (0, -1) and bar -1 the base is at 22 and the bar covers 23.5 to 25.5.
        const QPointF c(18, bar == 0 ? 18 : 17), d(dx, dy), n(-dy, dx);
        const QColor mark(255, 230, 60);
        Triangle(pen, mark, c + d * 7, c - d * 5 + n * 6, c - d * 5 - n * 6);
        if (bar != 0) {
            pen.Fill(mark);
            const QPointF at = c + d * (bar > 0 ? 9.5 : -7.5);
            // The bar is a fixed horizontal strip of 16 x 2, so it crosses the triangle's axis
            // only when that axis is vertical.
            pen.p().drawRect(QRectF(at.x() - 8, at.y() - 1, 16, 2));
        }
        pen.Text(QRectF(30, 0, 66, 36), text, 14, ink, Qt::AlignLeft | Qt::AlignVCenter);
    });
}

QImage NumberTile(int k, const QColor& colour) {
    return PlatePicture(34, 30, kSlate, 6, [&](Pen& pen, const QColor&) {
        pen.Text(QRectF(0, 0, 34, 30), QString::number(k), 16, colour);
    });
}

QImage Frame(const QColor& colour) {
    // A 2-pixel frame with a keyed inside: a node's thumbnail sits 3
    // pixels in.
    QImage image = Blank(40, 36);
    Pen pen(image);
    pen.Plate(QRectF(0, 0, 40, 36), colour, 0);
    // Painted second, so that it cuts the opening out of the coloured plate; in the other order
    // the colour would cover it.
    pen.Plate(QRectF(2, 2, 36, 32), kKey, 0);
    return image;
}

QImage StepBox(const QColor& colour) {
    // Step boxes stand 12 apart and the first one right against its node's
    // frame: the box keeps 3 keyed pixels on its left and 2 on its right, so
    // boxes and frames stay apart in a small window too.
    QImage image = Blank(10, 14);
    Pen pen(image);
    pen.Plate(QRectF(3, 1, 5, 12), colour, 1.5);
    return image;
}

QImage NodeTile(const QColor& colour) {
    return PlatePicture(34, 30, kSlate, 6, [&](Pen& pen, const QColor&) {
        pen.Fill(colour);
        pen.p().drawPolygon(QPolygonF({QPointF(17, 7), QPointF(25, 15), QPointF(17, 23), QPointF(9, 15)}));
    });
}

// 0 is step back, 1 step forward, and any other value plays. The step icons mirror each other
// about x = 18, each with its bar one pixel beyond the triangle's tip.
QImage PlayButton(int which) {
    return PlatePicture(36, 36, kSlate, 7, [&](Pen& pen, const QColor& ink) {
        if (which == 0) {  // step back
            pen.Fill(ink);
            pen.p().drawRect(QRectF(10, 11, 3, 14));
            Triangle(pen, ink, {14, 18}, {25, 11}, {25, 25});
        } else if (which == 1) {  // step forward
            Triangle(pen, ink, {22, 18}, {11, 11}, {11, 25});
            pen.Fill(ink);
            pen.p().drawRect(QRectF(23, 11, 3, 14));
        } else {
            Triangle(pen, ink, {27, 18}, {12, 9}, {12, 27});
        }
    });
}

QImage Tip(const QString& text, int h, double px) {
    // The plate fits its text with 8 pixels to spare on each side: a width of 100.3 gives 101 + 16
    // = 117. The cap of 170 takes effect once the rounded text width passes 154, and then the
    // margins shrink.
    const int w = std::min(170, static_cast<int>(std::ceil(TextWidth(text, px))) + 16);
    return TextPlate(w, h, text, px, kNavy);
}

}  // namespace

// size is the ring's diameter measured to the middle of its line. The line is 0.06 of size thick,
// so the ring reaches 3 % further out on each side: size 130 takes up 137.8. The painter's state
// is saved and restored, so callers keep their own pen and brush.
void DrawEmblem(QPainter& p, double cx, double cy, double size, const QColor& colour) {
    // A crown inside a ring.
    p.save();
    p.setPen(QPen(colour, size * 0.06, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(cx, cy), size / 2, size / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The tooth runs from 0.27 of size above the centre to 0.29 below it, which keeps it inside
    // the ring, roots included.
    p.drawPath(ToothPath(cx, cy - size * 0.27, size * 0.48, size * 0.56));
    p.restore();
}

// Builds the whole list anew on each call, in the order of the add calls. The names are the
// pictures' identities, so their spelling must be kept as it is, odd ones included.
std::vector<Picture> Pictures() {
    std::vector<Picture> out;
    // Takes the image by value and moves it into the list, so temporaries aren't copied. Pictures
    // count as not opaque unless told; only the two backgrounds, which fill their whole area, say
    // otherwise.
    auto add = [&](const std::string& name, QImage image, bool opaque = false) {
        out.push_back({name, std::move(image), opaque});
    };

    add("Background", Background(false), true);
    add("BackgroundForOpen", Background(true), true);

    // Toolbar: normal and hover/latched looks, and the tips (drawn at 0.8).
    const std::vector<ToolbarCommand> commands = ToolbarCommands();
    // The normal and lit buttons share one Draw and differ only in the plate's fill, so a
    // pictogram must be readable on both.
    for (int i = 0; i < 29; ++i) {
        add("toolbar_" + std::to_string(i), PlatePicture(40, 40, kSlate, 7, commands[static_cast<std::size_t>(i)].draw));
        add("toolbar1_" + std::to_string(i), PlatePicture(40, 40, kLit, 7, commands[static_cast<std::size_t>(i)].draw));
        add("toolbartip_" + std::to_string(i), Tip(commands[static_cast<std::size_t>(i)].tip, 28, 15));
    }

    // Step sliders: a 90-unit track with a tick per ninth, and the knob.
    {
        // The ticks stand at 0, 10 and so on to 90 and are one pixel wide, so the last one needs
        // column 90 and the picture is 91 wide, not 90. The two end ticks take the full height of
        // 10; the inner ones cover rows 2 to 7.
        QImage track = Blank(91, 10);
        Pen pen(track);
        pen.Plate(QRectF(0, 3, 91, 4), kSlate, 0);
        for (int k = 0; k <= 9; ++k) pen.Plate(QRectF(k * 10, k == 0 || k == 9 ? 0 : 2, 1, k == 0 || k == 9 ? 10 : 6), kDim, 0);
        add("slide", track);
        add("bar", PlatePicture(8, 26, kLit, 3, [](Pen& pen, const QColor& ink) {
                pen.Stroke(ink, 1.0);
                for (double y : {10.5, 13.5, 16.5}) pen.p().drawLine(QPointF(2.5, y), QPointF(5.5, y));
            }));
    }

    // Rotate handles: turn one way, the other, and the axis letter.
    const char* axes = "XYZ";
    // Kind 0, the clockwise arrow, goes under "turnright" and kind 1 under "turnleft"; the axis
    // letter starts the name, as in "Xturnright".
    for (int a = 0; a < 3; ++a) {
        add(std::string(1, axes[a]) + "turnright", RotateHandle(a, 0, false));
        add(std::string(1, axes[a]) + "turnleft", RotateHandle(a, 1, false));
        add(std::string(1, axes[a]) + "sel", RotateHandle(a, 2, false));
    }

    // System menu, doctor's notes, web link, logo.
    add("sys0", PlatePicture(40, 40, kSlate, 7, [](Pen& pen, const QColor& ink) {
            pen.Stroke(ink, 2.5);
            for (double y : {13.0, 20.0, 27.0}) pen.p().drawLine(QPointF(11, y), QPointF(29, y));
        }));
    add("doctorText", PlatePicture(120, 28, kSlate, 6, [](Pen& pen, const QColor& ink) {
            pen.Stroke(ink, 1.5);
            pen.p().drawRect(QRectF(8.5, 6.5, 11, 15));
            for (double y : {10.5, 14.0, 17.5}) pen.p().drawLine(QPointF(11, y), QPointF(17, y));
            pen.Text(QRectF(24, 0, 94, 28), "Doctor notes", 13, ink, Qt::AlignLeft | Qt::AlignVCenter);
        }));
    for (int lit = 0; lit < 2; ++lit)
        add(lit ? "linkB" : "linkA", PlatePicture(170, 28, lit ? kLit : kSlate, 6, [](Pen& pen, const QColor& ink) {
                pen.Stroke(ink, 1.5);
                pen.p().drawEllipse(QPointF(15, 14), 7, 7);
                pen.p().drawEllipse(QRectF(11.5, 7, 7, 14));
                pen.p().drawLine(QPointF(8, 14), QPointF(22, 14));
                pen.Text(QRectF(28, 0, 138, 28), "Malvora online", 13, ink, Qt::AlignLeft | Qt::AlignVCenter);
            }));
    add("VintrelLogo", PlatePicture(200, 60, kSlate, 10, [](Pen& pen, const QColor& ink) {
            DrawEmblem(pen.p(), 32, 30, 40, ink);
            pen.Text(QRectF(60, 0, 136, 60), "Vintrel", 30, ink, Qt::AlignLeft | Qt::AlignVCenter);
        }));

    // Arch-form tool.
    add("afcUp", ArrowButton(26, 26, 0, -1));
    add("afcDown", ArrowButton(26, 26, 0, 1));
    add("afcLeft", ArrowButton(26, 26, -1, 0));
    add("afcRight", ArrowButton(26, 26, 1, 0));
    add("afcZoomIn", PlatePicture(40, 40, kSlate, 7, [](Pen& pen, const QColor& ink) { Magnifier(pen, ink, true); }));
    add("afcZoomOut", PlatePicture(40, 40, kSlate, 7, [](Pen& pen, const QColor& ink) { Magnifier(pen, ink, false); }));
    add("afcLRotate", PlatePicture(40, 40, kSlate, 7, [](Pen& pen, const QColor& ink) { TurnArrow(pen, ink, 20, 20, 10, false); }));
    add("afcRRotate", PlatePicture(40, 40, kSlate, 7, [](Pen& pen, const QColor& ink) { TurnArrow(pen, ink, 20, 20, 10, true); }));
    add("afcUpArch", PlatePicture(90, 36, kSlate, 7, [](Pen& pen, const QColor&) {
            pen.Stroke(kUpper, 2.5);
            JawArc(pen.p(), 17, 18, 18, 10, true);
            pen.Text(QRectF(32, 0, 56, 36), "Upper", 14, kUpper, Qt::AlignLeft | Qt::AlignVCenter);
        }));
    add("afcDownArch", PlatePicture(90, 36, kSlate, 7, [](Pen& pen, const QColor&) {
            pen.Stroke(kLower, 2.5);
            JawArc(pen.p(), 17, 18, 18, 10, false);
            pen.Text(QRectF(32, 0, 56, 36), "Lower", 14, kLower, Qt::AlignLeft | Qt::AlignVCenter);
        }));
    // Widen and narrow: arrows away from or towards the arch's midline.
    for (bool widen : {true, false})
        add(widen ? "afcExpand" : "afcNarrow", PlatePicture(60, 34, kSlate, 7, [widen](Pen& pen, const QColor& ink) {
                pen.Stroke(kDim, 2.0);
                pen.p().drawLine(QPointF(30, 8), QPointF(30, 26));
                pen.Stroke(ink, 2.0);
                // Swaps the start and end of both arrows. Widening gives 25 to 9 and 35 to 51,
                // away from the midline at 30; narrowing gives 9 to 25 and 51 to 35, towards it.
                const double in = widen ? 1.0 : 0.0;
                Arrow(pen.p(), {25 - 16 * (1 - in), 17}, {9 + 16 * (1 - in), 17});
                Arrow(pen.p(), {35 + 16 * (1 - in), 17}, {51 - 16 * (1 - in), 17});
            }));
    const char* pointLetters[3] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i)
        add("afcPoint" + std::to_string(i + 1), TextPlate(40, 30, pointLetters[i], 17, kSlate));
    add("afcHideOrShow", PlatePicture(40, 40, kSlate, 7, [](Pen& pen, const QColor& ink) {
            pen.Stroke(ink, 2.0);
            // Each lid is a quadratic curve that gets halfway to its control point, so the eye
            // opens from 14 to 26 rather than 8 to 32, and the pupil of radius 4 fits with 2
            // pixels free above and below.
            QPainterPath eye;
            eye.moveTo(7, 20);
            eye.quadTo(20, 8, 33, 20);
            eye.quadTo(20, 32, 7, 20);
            pen.p().drawPath(eye);
            pen.Fill(ink);
            pen.p().drawEllipse(QPointF(20, 20), 4, 4);
        }));
    add("afcLarge", TextPlate(40, 40, "L", 18, kSlate));
    add("afcMiddle", TextPlate(40, 40, "M", 18, kSlate));
    add("afcSmall", TextPlate(40, 40, "S", 18, kSlate));
    add("afcS1", TextPlate(40, 40, "S1", 16, kSlate));
    add("adjustDentalArch", PlatePicture(40, 40, kSlate, 7, [](Pen& pen, const QColor& ink) {
            pen.Stroke(kDim, 2.0);
            ArchU(pen.p(), 20, 19, 22, 20);
            pen.Stroke(ink, 2.0);
            // The arch's front is at 19 + 10 = 29, where this arrow starts on its way outwards;
            // the next one points back into the arch.
            Arrow(pen.p(), {20, 29}, {20, 36 - 2});
            Arrow(pen.p(), {20, 24}, {20, 17});
        }));

    // Jaw bones, reference state, multi-tooth moves.
    add("JawBoneClose", JawBone(false));
    add("JawBoneOpen", JawBone(true));
    add("SetReference", TextPlate(130, 32, "Set reference", 14, kSlate));
    add("CancelReference", TextPlate(130, 32, "Cancel reference", 14, kLit));
    // Label and arrow are paired by hand here: the index picks the text, the vector the direction.
    // Reordering the label table would leave buttons whose text and arrow disagree.
    add("multi0", MoveButton(kMultiToothMoveLabels[0], -1, 0));
    add("multi1", MoveButton(kMultiToothMoveLabels[1], 1, 0));
    add("multi2", MoveButton(kMultiToothMoveLabels[2], 0, -1));
    add("multi3", MoveButton(kMultiToothMoveLabels[3], 0, 1));
    add("multi4", MoveButton(kMultiToothMoveLabels[4], 0, 1, 1));
    add("multi5", MoveButton(kMultiToothMoveLabels[5], 0, -1, -1));

    // Bookmarks: the save button, one numbered tile per place of each jaw
    // (upper white, lower red) and the label of the opening state.
    add("BookMarkSave", PlatePicture(94, 30, kSlate, 6, [](Pen& pen, const QColor& ink) {
            pen.Stroke(ink, 2.5);
            pen.p().drawLine(QPointF(16, 9), QPointF(16, 21));
            pen.p().drawLine(QPointF(10, 15), QPointF(22, 15));
            pen.Text(QRectF(28, 0, 64, 30), "Save", 14, ink, Qt::AlignLeft | Qt::AlignVCenter);
        }));
    // Only the underscore separates the jaws: bookmark_3 is the upper jaw's tile and bookmark3 the
    // lower one's. The numbers shown run from 0 to 14.
    for (int k = 0; k < 15; ++k) {
        add("bookmark_" + std::to_string(k), NumberTile(k, kUpper));
        add("bookmark" + std::to_string(k), NumberTile(k, kLower));
    }
    add("yuanshi", TextPlate(56, 20, "Original", 11, kNavy));

    // Treatment timeline rows.
    add("treatmentblank", Frame(kUpper));
    add("treatmentblankred", Frame(kLower));
    add("TreatmentNode1", NodeTile(kUpper));
    add("TreatmentNode2", NodeTile(kLower));
    add("TreatmentStepBmp", StepBox(kSlate));
    add("TreatmentSelectedStepBmp", StepBox(QColor(255, 214, 90)));
    add("UpArch", TextPlate(80, 20, "Upper", 12, kSlate, kUpper));
    add("DownArch", TextPlate(80, 20, "Lower", 12, kSlate, kLower));

    // Timeline buttons and the playback tips (drawn at 1.3).
    add("TreatmentPalyBackBmp", PlayButton(0));
    add("TreatmentPalyForwardBmp", PlayButton(1));
    add("TreatmentPalyBmp", PlayButton(2));
    add("saveDownA", PlatePicture(36, 36, kSlate, 7, [](Pen& pen, const QColor& ink) { Floppy(pen, ink, 9, 9, 18); }));
    add("saveUpA", PlatePicture(36, 36, kSlate, 7, [](Pen& pen, const QColor& ink) { Floppy(pen, ink, 9, 9, 18); }));
    add("TreatmentPalyBackBmpTip", TextPlate(80, 18, "Step back", 11, kNavy));
    add("TreatmentPalyForwardBmpTip", TextPlate(80, 18, "Step forward", 11, kNavy));
    add("TreatmentPalyBmpTip", TextPlate(80, 18, "Play", 11, kNavy));
    add("adjust", TextPlate(110, 32, "Adjust steps", 14, kSlate));
    add("collideInfo", TextPlate(110, 32, "Spacing", 14, kSlate));
    add("moveInfo", TextPlate(110, 32, "Movement", 14, kSlate));
    add("TPNew", TextPlate(100, 30, "New plan", 14, kSlate));
    add("TPOpen", TextPlate(100, 30, "Open plan", 14, kSlate));
    add("TPSaveRx", TextPlate(100, 30, "Export Rx", 14, kSlate));
    return out;
}

// Projects the facets along z, sorts them by height and paints them from the lowest up, so higher
// ones cover lower ones without a depth buffer.
QImage TypePicture(const Mesh& shape, bool bracket) {
    // The shape seen from above at a common scale (so the types compare by
    // size), lit from the upper left, on white (the type lists mask white
    // out). Drawn four times larger without anti-aliasing and reduced, so
    // no seams show between the facets.
    constexpr int kOver = 4, kW = 40, kH = 30;
    QImage big(kW * kOver, kH * kOver, QImage::Format_RGB32);
    big.fill(kPaper);
    double b[6];
    shape.Bounds(b);
    const double w = b[1] - b[0], h = b[3] - b[2];
    // Up to 6 final pixels per unit, less if the shape wouldn't fit 34 x 25 pixels. A 4 x 3 shape
    // keeps 6 and becomes 24 x 18; one 10 wide drops to 3.4. Sizes thus compare only up to about
    // 5.67 x 4.17 units. The 1e-6 floors prevent a division by zero for a shape without extent.
    const double s = kOver * std::min({6.0, 34.0 / std::max(w, 1e-6), 25.0 / std::max(h, 1e-6)});
    const double cx = (b[0] + b[1]) / 2, cy = (b[2] + b[3]) / 2;
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Without a pen the facets get no outlines, which would otherwise show the mesh's triangles.
    p.setPen(Qt::NoPen);
    const QColor base = bracket ? QColor(150, 160, 176) : QColor(86, 132, 186);
    // Its length is about 0.999, near enough to 1 that the dot product below serves as the
    // brightness without normalizing.
    const double light[3] = {-0.35, 0.45, 0.82};
    struct Facet {
        double top;
        QPolygonF poly;
        QColor colour;
    };
    std::vector<Facet> facets;
    for (std::size_t i = 0; i < shape.triangles.size(); ++i) {
        const auto& t = shape.triangles[i];
        const auto& a = shape.points[static_cast<std::size_t>(t[0])];
        const auto& c1 = shape.points[static_cast<std::size_t>(t[1])];
        const auto& c2 = shape.points[static_cast<std::size_t>(t[2])];
        double n[3];
        if (!shape.Normal(i, n) || n[2] <= 1e-6) continue;  // not seen from above
        const double lambert = std::max(0.0, n[0] * light[0] + n[1] * light[1] + n[2] * light[2]);
        QPolygonF poly;
        // The middle of the shape's bounds goes to the middle of the large picture, (80, 60). y is
        // subtracted because rows grow downwards.
        for (const auto* q : {&a, &c1, &c2}) poly << QPointF(kW * kOver / 2.0 + ((*q)[0] - cx) * s, kH * kOver / 2.0 - ((*q)[1] - cy) * s);
        // Lit by slope, and higher parts lighter, so a bracket's wings stand
        // out from its pad.
        const double top = std::max({a[2], c1[2], c2[2]});
        // 0 at the lowest point of the shape and 1 at the highest. A completely flat shape has top
        // equal to b[4], so the floor of 1e-6 gives 0 instead of a division by zero.
        const double height = (top - b[4]) / std::max(b[5] - b[4], 1e-6);
        // Slope and height count half each. A level facet with a unit normal has a lambert of
        // 0.82, so it gets 0.91 at the very top and 0.41 at the bottom.
        facets.push_back({top, poly, Mix(base.darker(170), base.lighter(130), 0.5 * lambert + 0.5 * height)});
    }
    // Ordered by each facet's highest corner. The stable sort keeps facets of equal height in mesh
    // order, so the same shape gives the same picture on each run.
    std::stable_sort(facets.begin(), facets.end(), [](const Facet& x, const Facet& y) { return x.top < y.top; });
    for (const Facet& f : facets) {
        p.setBrush(f.colour);
        p.drawPolygon(f.poly);
    }
    // The painter has to let go of the image before it is read for scaling.
    p.end();
    // Both sizes are 4 : 3, so ignoring the aspect ratio distorts nothing. The smooth reduction
    // blends the hard edges with the ground, which is where the final picture's soft outline comes
    // from.
    return big.scaled(kW, kH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace resgen

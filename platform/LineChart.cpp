/*
 * Keeps a grid of optional values in one flat vector, row after row, and draws it as a line chart
 * with whatever painter it is handed. Changing the row or series count resizes the grid and
 * empties it, so the counts have to be set before labels and values. Painting reads the state
 * without changing it, and the widget and the image renderer share the same Paint, so both follow
 * one layout. The setters ask for no repaint: whoever changes a chart on screen must update its
 * widget.
 */
#include "platform/LineChart.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

// A count below 1 becomes 1. The data goes even when the count stays the same, because a cell's
// place in the vector depends on the series count.
void LineChart::SetSeriesCount(int count) {
    seriesCount = std::max(1, count);
    ClearData();
}

void LineChart::SetRowCount(int count) {
    rowCount = std::max(0, count);
    ClearData();
}

// An empty or reversed range is ignored and the old one stays, while the divisions are still
// taken. Keeping maximum above minimum is what lets Paint divide by their difference.
void LineChart::SetValueScale(double low, double high, int major, int minor) {
    if (high > low) minimum = low, maximum = high;
    majorDivisions = std::max(1, major);
    minorDivisions = std::max(1, minor);
}

// The range checks of the accessors compare with rowCount and seriesCount, not with the vectors'
// sizes, so this has to run after each change of either count.
void LineChart::ClearData() {
    labels.assign(static_cast<std::size_t>(rowCount), QString());
    values.assign(static_cast<std::size_t>(rowCount * seriesCount), std::nullopt);
}

// Callers check the range first. With 3 series, row 2 and series 1 give (2 - 1) * 3 + 0 = 3, the
// first cell after row 1.
std::size_t LineChart::Index(int row, int series) const {
    return static_cast<std::size_t>((row - 1) * seriesCount + (series - 1));
}

void LineChart::SetRowLabel(int row, const QString& label) {
    if (row >= 1 && row <= rowCount) labels[static_cast<std::size_t>(row - 1)] = label;
}

void LineChart::SetValue(int row, int series, double value) {
    if (row >= 1 && row <= rowCount && series >= 1 && series <= seriesCount) values[Index(row, series)] = value;
}

// An empty result means either a cell without a value or a row or series out of range.
std::optional<double> LineChart::GetValue(int row, int series) const {
    if (row < 1 || row > rowCount || series < 1 || series > seriesCount) return std::nullopt;
    return values[Index(row, series)];
}

QString LineChart::GetRowLabel(int row) const {
    return row >= 1 && row <= rowCount ? labels[static_cast<std::size_t>(row - 1)] : QString();
}

int LineChart::CountValues() const {
    return static_cast<int>(std::count_if(values.begin(), values.end(), [](const auto& v) { return v.has_value(); }));
}

// The four colours repeat: series 5 gives (5 - 1) % 4 = 0 and shares the colour of series 1.
QColor LineChart::SeriesColour(int series) {
    static const QColor colours[] = {QColor(0, 70, 200), QColor(220, 40, 30), QColor(0, 150, 60), QColor(200, 130, 0)};
    return colours[(std::max(1, series) - 1) % 4];
}

void LineChart::Paint(QPainter& p, const QRect& area) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(area, Qt::white);
    const QFontMetrics fm(p.font());
    const int line = fm.height();

    // Title on top, the value axis' title turned on the left, the row axis'
    // title below its labels.
    const QRect titleBox(area.left(), area.top() + 4, area.width(), line + 4);
    QFont bold = p.font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(Qt::black);
    p.drawText(titleBox, Qt::AlignCenter, title);
    p.setFont(QFont(p.font().family(), p.font().pointSize()));

    const int valueLabelWidth = fm.horizontalAdvance(QStringLiteral("-0.00")) + 8;
    // The left margin holds the turned title and the value labels; two text lines and some spacing
    // stay free below for the row labels and the row axis' title.
    const QRect plot(area.left() + line + 8 + valueLabelWidth, titleBox.bottom() + 10,
                     area.width() - (line + 8 + valueLabelWidth) - 20, area.height() - (titleBox.height() + 14) - 2 * line - 20);
    // Too little room for a plot: the background and title stay, and the painter's state is
    // restored before leaving.
    if (plot.width() < 10 || plot.height() < 10) {
        p.restore();
        return;
    }
    // After the quarter turn the box's width runs up the screen, hence the plot's height as its
    // width. The inner save keeps the turn from affecting what follows.
    p.save();
    p.translate(area.left() + 4 + line / 2, plot.center().y());
    p.rotate(-90);
    p.drawText(QRect(-plot.height() / 2, -line / 2, plot.height(), line), Qt::AlignCenter, yTitle);
    p.restore();
    p.drawText(QRect(plot.left(), plot.bottom() + line + 8, plot.width(), line + 4), Qt::AlignCenter, xTitle);

    // On a scale of -1 to 1, the value 0.5 lies (0.5 + 1) / 2 = 0.75 of the height above the
    // bottom. Values off the scale give points outside the plot.
    auto yOf = [&](double v) { return plot.bottom() - (v - minimum) / (maximum - minimum) * plot.height(); };
    // Rows sit in the middle of equal columns.
    auto xOf = [&](int row) { return plot.left() + (row - 0.5) * plot.width() / std::max(1, rowCount); };

    // Grid and value labels: a line per major division, ticks per minor one.
    const int divisions = majorDivisions;
    // Both ends get a line, so 10 divisions draw 11 lines.
    for (int i = 0; i <= divisions; ++i) {
        const double v = minimum + (maximum - minimum) * i / divisions;
        const double y = yOf(v);
        p.setPen(QPen(QColor(215, 215, 215), 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(Qt::black);
        p.drawText(QRectF(plot.left() - valueLabelWidth - 4, y - line / 2.0, valueLabelWidth, line),
                   Qt::AlignRight | Qt::AlignVCenter, QString::number(v, 'f', 2));
        // The topmost line has no division above it, so it gets no minor ticks.
        if (i < divisions)
            for (int m = 1; m < minorDivisions; ++m) {
                const double ym = yOf(v + (maximum - minimum) / divisions * m / minorDivisions);
                p.drawLine(QPointF(plot.left() - 3, ym), QPointF(plot.left(), ym));
            }
    }
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(plot);
    if (minimum < 0 && maximum > 0) {
        p.setPen(QPen(QColor(120, 120, 120), 1));
        p.drawLine(QPointF(plot.left(), yOf(0)), QPointF(plot.right(), yOf(0)));
    }
    // One tick and one label per row.
    p.setPen(Qt::black);
    for (int row = 1; row <= rowCount; ++row) {
        const double x = xOf(row);
        p.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 4));
        p.drawText(QRectF(x - 20, plot.bottom() + 5, 40, line), Qt::AlignHCenter | Qt::AlignTop, GetRowLabel(row));
    }

    // The lines, through the rows that have a value, clipped at the frame.
    p.setClipRect(plot.adjusted(1, 1, 0, 0));
    for (int series = 1; series <= seriesCount; ++series) {
        QPainterPath path;
        bool started = false;
        for (int row = 1; row <= rowCount; ++row) {
            const std::optional<double> v = GetValue(row, series);
            // A row without a value doesn't break the line: values in rows 1 and 3 are joined
            // directly.
            if (!v) continue;
            const QPointF at(xOf(row), yOf(*v));
            if (started) {
                path.lineTo(at);
            } else {
                path.moveTo(at);
                started = true;
            }
        }
        p.setPen(QPen(SeriesColour(series), 2));
        p.drawPath(path);
        p.setBrush(SeriesColour(series));
        // The dots also make a series with a single value visible, as its path has no segment to
        // draw.
        for (int row = 1; row <= rowCount; ++row)
            if (const std::optional<double> v = GetValue(row, series)) p.drawEllipse(QPointF(xOf(row), yOf(*v)), 2.5, 2.5);
        // Without this the next series' path would be filled with this series' colour.
        p.setBrush(Qt::NoBrush);
    }
    p.restore();
}

QImage LineChart::Render(int width, int height) const {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    Paint(p, image.rect());
    return image;
}

void LineChartWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    chart.Paint(p, rect());
}

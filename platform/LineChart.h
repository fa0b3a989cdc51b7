// A line chart drawn with QPainter: series of values over labelled rows, a
// title, axis titles and a fixed value scale with major and minor
// divisions. Lines are clipped at the plot's frame, so values beyond the
// scale leave it at the edge. No legend, one value axis.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QPainter;
class QRect;

class LineChart {
public:
    // Rows and series count from 1, as a chart control counts them.
    void SetSeriesCount(int count);
    void SetRowCount(int count);
    int GetSeriesCount() const { return seriesCount; }
    int GetRowCount() const { return rowCount; }
    void SetTitle(const QString& text) { title = text; }
    void SetXAxisTitle(const QString& text) { xTitle = text; }
    void SetYAxisTitle(const QString& text) { yTitle = text; }
    void SetValueScale(double minimum, double maximum, int majorDivisions, int minorDivisions);
    void SetRowLabel(int row, const QString& label);
    void SetValue(int row, int series, double value);
    // Every value and label gone; the settings stay.
    void ClearData();
    std::optional<double> GetValue(int row, int series) const;
    QString GetRowLabel(int row) const;
    // The number of values set.
    int CountValues() const;

    void Paint(QPainter& painter, const QRect& area) const;
    QImage Render(int width, int height) const;
    // The colour of a series' line.
    static QColor SeriesColour(int series);

private:
    std::size_t Index(int row, int series) const;

    int seriesCount = 1;
    int rowCount = 0;
    QString title, xTitle, yTitle;
    double minimum = -1, maximum = 1;
    int majorDivisions = 10, minorDivisions = 1;
    std::vector<QString> labels;
    std::vector<std::optional<double>> values;
};

// A widget that shows a chart.
class LineChartWidget : public QWidget {
public:
    explicit LineChartWidget(QWidget* parent = nullptr) : QWidget(parent) {}
    LineChart& Chart() { return chart; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LineChart chart;
};

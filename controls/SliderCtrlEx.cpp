/*
 * Draws a slider with coloured value ranges behind its thumb and reports position changes to a
 * callback. The control object holds range, position and colours, so they can be set before the
 * widget exists; the widget copies them when built and writes user moves back to pos_. Each paint
 * first runs PrePaint, which may call the callback, then lets PlanRanges turn values into pixel
 * bands and paints those. The callback is therefore driven by painting, not by the setters.
 */
#include "controls/SliderCtrlEx.h"

#include "controls/SysColors.h"
#include "platform/fs.h"
#include "platform/ui.h"

#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cstdio>

class SliderExWidget : public QSlider {
public:
    SliderExWidget(CSliderCtrlEx* ctrl, QWidget* parent) : QSlider(Qt::Horizontal, parent), ctrl_(ctrl) {
        // The range goes in before the value, since QSlider would cut a position of 150 to its
        // default maximum of 99. The signal is connected last, so that a value shifted by setRange
        // cannot overwrite pos_ before setValue reads it.
        setRange(ctrl->min_, ctrl->max_);
        setValue(ctrl->pos_);
        setTickPosition(QSlider::TicksBelow);
        setTickInterval(ctrl->ticFreq_);
        connect(this, &QSlider::valueChanged, [ctrl](int v) { ctrl->pos_ = v; });
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // Set before the base handler, which may move the thumb, so that a callback from a
        // resulting paint sees the button as down.
        if (e->button() == Qt::LeftButton) ctrl_->buttonDown_ = true;
        QSlider::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) ctrl_->buttonDown_ = false;
        QSlider::mouseReleaseEvent(e);
    }
    void paintEvent(QPaintEvent* e) override {
        // Runs before ranges_ is tested, so colours changed by the callback already show in this
        // paint.
        ctrl_->PrePaint();
        if (ctrl_->ranges_.empty()) {
            QSlider::paintEvent(e);
            return;
        }
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        const bool vertical = orientation() == Qt::Vertical;
        const QRect channel = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
        const QRect thumb = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);

        // Channel and tics first, the ranges over them, the tics again, and
        // the thumb on top.
        QImage image(size(), QImage::Format_RGB32);
        // A new QImage has undefined pixels, so it is filled before anything is drawn.
        image.fill(palette().color(QPalette::Window));
        {
            // The block ends this painter before the image is saved or painted again; a QImage
            // takes one active painter at a time.
            QPainter p(&image);
            QStyleOptionSlider o = opt;
            o.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
            style()->drawComplexControl(QStyle::CC_Slider, &o, &p, this);
        }
        const bool dump = ctrl_->dumpBitmaps_;
        if (dump) CSliderCtrlEx::SaveBitmap("ScrnStart.bmp", image);

        SliderPaintPlan plan;
        const int extent = vertical ? height() : width();
        const bool paintRanges = CSliderCtrlEx::PlanRanges(
            ctrl_->ranges_, minimum(), maximum(), vertical ? channel.top() : channel.left(),
            vertical ? channel.height() : channel.width(), vertical ? thumb.height() : thumb.width(), extent,
            ctrl_->extendEnds_, &plan);
        if (paintRanges) {
            QPainter p(&image);
            // Maps a stretch along the slider's axis to a rectangle across the control's full
            // breadth, for either orientation.
            auto span = [&](int from, int length) {
                return vertical ? QRect(0, from, width(), length) : QRect(from, 0, length, height());
            };
            for (const auto& band : plan.bands) {
                const QRect r = span(band.from, band.length);
                QLinearGradient g(r.topLeft(), vertical ? r.bottomLeft() : r.topRight());
                g.setColorAt(0, ToQColor(band.startColor));
                g.setColorAt(1, ToQColor(band.endColor));
                p.fillRect(r, g);
            }
            if (plan.lowMargin) p.fillRect(span(plan.lowFrom, plan.lowLength), ToQColor(plan.lowColor));
            if (plan.highMargin) p.fillRect(span(plan.highFrom, plan.highLength), ToQColor(plan.highColor));
        }
        if (dump) CSliderCtrlEx::SaveBitmap("ScrnColors.bmp", image);
        {
            // The bands span the full breadth and cover the first set of tics, hence this second
            // drawing.
            QPainter p(&image);
            QStyleOptionSlider o = opt;
            o.subControls = QStyle::SC_SliderTickmarks;
            style()->drawComplexControl(QStyle::CC_Slider, &o, &p, this);
        }
        if (dump) CSliderCtrlEx::SaveBitmap("ScrnFinal.bmp", image);
        // One request dumps one paint. A paint without ranges returns earlier and leaves the
        // request pending.
        ctrl_->dumpBitmaps_ = false;

        QPainter p(this);
        p.drawImage(0, 0, image);
        QStyleOptionSlider o = opt;
        // The thumb goes straight to the widget, so it is not in ScrnFinal.bmp.
        o.subControls = QStyle::SC_SliderHandle;
        style()->drawComplexControl(QStyle::CC_Slider, &o, &p, this);
    }

private:
    CSliderCtrlEx* ctrl_;
};

CSliderCtrlEx::CSliderCtrlEx() = default;
// The window is destroyed while the members still exist, because the widget reaches them through
// ctrl_.
CSliderCtrlEx::~CSliderCtrlEx() { DestroyWindow(); }

QWidget* CSliderCtrlEx::CreateWidget(QWidget* parent, bool) {
    auto* s = new SliderExWidget(this, parent);
    if (vertical_) s->setOrientation(Qt::Vertical);
    return s;
}

BOOL CSliderCtrlEx::Create(Window* parent, const RECT& rect, UINT id, bool vertical) {
    // Stored before the base call because CreateWidget reads it.
    vertical_ = vertical;
    return Window::Create(parent, rect, WS_CHILD | WS_VISIBLE, id);
}

QSlider* CSliderCtrlEx::Slider() const { return static_cast<QSlider*>(GetWidget()); }

// Handles a range beyond the limits by errorMode_: 0 drops it silently, a negative mode drops it
// with a message, a positive one clamps it. With limits 0 to 100, (-10,50) is then stored as
// (0,50). Ranges are painted in the order added, so a later one covers an earlier one where they
// overlap.
void CSliderCtrlEx::AddColorRange(int start, int end, COLORREF startColor, COLORREF endColor) {
    const int min = GetRangeMin(), max = GetRangeMax();
    if (start < min || end > max) {
        if (errorMode_ == 0) return;
        if (errorMode_ < 0) {
            char text[160];
            std::snprintf(text, sizeof text, "Bad range (%d,%d) given, must be within (%d,%d)", start, end, min, max);
            MessageBox(GetSafeHwnd(), text, "Bad Color Range given to SliderEx Control", MB_OK);
            return;
        }
        start = std::clamp(start, min, max);
        end = std::clamp(end, min, max);
    }
    ranges_.push_back(SliderColorRange{start, end, startColor, endColor});
}

int CSliderCtrlEx::SetRangeErrorMode(int mode) {
    const int old = errorMode_;
    errorMode_ = mode;
    return old;
}

int CSliderCtrlEx::GetRangeMin() const { return min_; }
int CSliderCtrlEx::GetRangeMax() const { return max_; }

void CSliderCtrlEx::SetRange(int min, int max, bool redraw) {
    if (min < min_ || max > max_) ClearColors();
    min_ = min;
    max_ = max;
    // std::clamp is undefined when the upper bound is below the lower, so the upper bound is
    // raised to at least min_.
    pos_ = std::clamp(pos_, min_, std::max(min_, max_));
    if (!Slider()) return;
    Slider()->setRange(min, max);
    if (redraw) Slider()->repaint();
}

void CSliderCtrlEx::SetRangeMin(int min, bool redraw) {
    if (min < min_) ClearColors();
    min_ = min;
    // Raising the minimum past the maximum drags the maximum along, as QSlider::setMinimum does:
    // 0..100 with a new minimum of 120 becomes 120..120.
    max_ = std::max(min_, max_);
    pos_ = std::clamp(pos_, min_, max_);
    if (!Slider()) return;
    Slider()->setMinimum(min);
    if (redraw) Slider()->repaint();
}

void CSliderCtrlEx::SetRangeMax(int max, bool redraw) {
    if (max < max_) ClearColors();
    max_ = max;
    min_ = std::min(min_, max_);
    pos_ = std::clamp(pos_, min_, max_);
    if (!Slider()) return;
    Slider()->setMaximum(max);
    if (redraw) Slider()->repaint();
}

// Does not call the callback itself; the next paint does so if the position differs from the last
// one reported.
void CSliderCtrlEx::SetPos(int pos) {
    pos_ = std::clamp(pos, min_, std::max(min_, max_));
    if (Slider()) Slider()->setValue(pos_);
}
int CSliderCtrlEx::GetPos() const { return pos_; }
void CSliderCtrlEx::SetTicFreq(int freq) {
    ticFreq_ = freq;
    if (Slider()) Slider()->setTickInterval(freq);
}

// lastPos_ is left alone, so a new callback first hears of a position that differs from the last
// one reported.
void CSliderCtrlEx::SetCallback(Callback callback, int value1, int value2) {
    callback_ = std::move(callback);
    value1_ = value1;
    value2_ = value2;
}

void CSliderCtrlEx::ClearCallback() { SetCallback(nullptr, 0, 0); }

// Setting the unchanged range keeps the colours and repaints at once.
void CSliderCtrlEx::Refresh() { SetRange(GetRangeMin(), GetRangeMax(), true); }

void CSliderCtrlEx::PrePaint() {
    const int pos = GetPos();
    if (callback_ && pos != lastPos_) {
        // Recorded before the call, so a repaint triggered inside the callback does not report the
        // same position again.
        lastPos_ = pos;
        callback_(value1_, value2_, pos, buttonDown_ ? 1 : 0);
    }
}

bool CSliderCtrlEx::SaveBitmap(const std::string& fileName, const QImage& image) {
    // Into the log folder, never the current one.
    const std::string folder = files::LogFolder();
    // QImage::save does not create folders, so the folder has to exist first.
    files::MakeFolders(folder);
    return image.save(QString::fromStdString(files::JoinPath(folder, fileName)), "BMP");
}

bool CSliderCtrlEx::PlanRanges(const std::vector<SliderColorRange>& ranges, int min, int max, int channelStart,
                               int channelLength, int thumbLength, int extent, bool extendEnds,
                               SliderPaintPlan* plan) {
    *plan = SliderPaintPlan{};
    const int offset = channelStart + thumbLength / 2;
    const int length = channelLength - thumbLength;
    // No room to map positions onto, or no positions to map.
    if (length <= 0 || max == min) return false;
    const double scale = static_cast<double>(max - min) / length;
    bool low = false, high = false;
    COLORREF lowColor = 0, highColor = 0;
    for (const SliderColorRange& r : ranges) {
        const int s = (r.start < min || r.start > max) ? min : r.start;
        const int e = (r.end < min || r.end > max) ? max : r.end;
        // A range touching an end of the scale lends its colour to that margin. If several do, the
        // last one wins, matching the paint order.
        if (s == min) {
            low = true;
            lowColor = r.startColor;
        }
        if (e == max) {
            high = true;
            highColor = r.endColor;
        }
        const int x = static_cast<int>((s - min) / scale);
        const int n = static_cast<int>((e - s) / scale);
        // Lengths are truncated, so a range narrower than a pixel gets no band: 4 units at 5 units
        // per pixel give 0. It can still colour a margin.
        if (n > 0) plan->bands.push_back({offset + x, n, r.startColor, r.endColor});
    }
    // The bands stop where the thumb's centre stops; the margins carry the end colours over the
    // remaining space.
    if (extendEnds) {
        plan->lowMargin = low;
        plan->lowColor = lowColor;
        plan->lowFrom = 0;
        plan->lowLength = offset;
        plan->highMargin = high;
        plan->highColor = highColor;
        plan->highFrom = extent - 1 - offset;
        plan->highLength = offset;
    }
    return true;
}

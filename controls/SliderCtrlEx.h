// CSliderCtrlEx: a slider whose channel is painted with colour ranges, each
// a span of positions running from a start colour to an end colour, and
// which can report every position change to a callback.
#pragma once

#include "platform/window.h"

#include <functional>
#include <string>
#include <vector>

class QImage;
class QSlider;

struct SliderColorRange {
    int start;
    int end;
    COLORREF startColor;
    COLORREF endColor;
};

// What one paint puts into the control, in pixels along the slider's axis.
struct SliderPaintPlan {
    struct Band {
        int from, length;  // pixels from..from+length-1
        COLORREF startColor, endColor;
    };
    std::vector<Band> bands;
    bool lowMargin = false, highMargin = false;
    int lowFrom = 0, lowLength = 0, highFrom = 0, highLength = 0;
    COLORREF lowColor = 0, highColor = 0;
};

class CSliderCtrlEx : public Window {
public:
    // (value 1, value 2, position, left button held)
    using Callback = std::function<void(int, int, int, int)>;

    CSliderCtrlEx();
    ~CSliderCtrlEx() override;

    // Horizontal unless vertical; tics below the channel.
    BOOL Create(Window* parent, const RECT& rect, UINT id, bool vertical = false);

    void AddColorRange(int start, int end, COLORREF startColor, COLORREF endColor);
    void AddColorRange(int start, int end, COLORREF color) { AddColorRange(start, end, color, color); }
    void ClearColors() { ranges_.clear(); }
    const std::vector<SliderColorRange>& GetColorRanges() const { return ranges_; }
    // 0 drops bad ranges silently, negative reports them in a message box,
    // positive clamps them. Returns the previous mode.
    int SetRangeErrorMode(int mode);
    void SetRange(int min, int max, bool redraw = false);
    void SetRangeMin(int min, bool redraw = false);
    void SetRangeMax(int max, bool redraw = false);
    int GetRangeMin() const;
    int GetRangeMax() const;
    void SetPos(int pos);
    int GetPos() const;
    void SetTicFreq(int freq);
    void SetCallback(Callback callback, int value1, int value2);
    void ClearCallback();
    void Refresh();
    void SetExtendEndColors(bool on) { extendEnds_ = on; }
    // The next paint writes its stages (ScrnStart, ScrnColors, ScrnFinal)
    // as .bmp files into the log folder, then switches itself off.
    void DumpBitmaps() { dumpBitmaps_ = true; }
    bool IsDumping() const { return dumpBitmaps_; }
    static bool SaveBitmap(const std::string& fileName, const QImage& image);

    // Where the ranges go on a channel: the channel's first pixel and length,
    // the thumb's length and the control's extent along the axis. False
    // (nothing to paint) for a channel no longer than the thumb or an empty range.
    static bool PlanRanges(const std::vector<SliderColorRange>& ranges, int min, int max, int channelStart,
                           int channelLength, int thumbLength, int extent, bool extendEnds, SliderPaintPlan* plan);

    QSlider* Slider() const;

protected:
    QWidget* CreateWidget(QWidget* parent, bool topLevel) override;

private:
    friend class SliderExWidget;
    void PrePaint();

    bool extendEnds_ = true;
    bool dumpBitmaps_ = false;
    Callback callback_;
    int value1_ = 0, value2_ = 0;
    std::vector<SliderColorRange> ranges_;
    int errorMode_ = 0;
    int lastPos_ = -99999999;
    bool buttonDown_ = false;
    bool vertical_ = false;
    // Kept here too, so a slider set up before its window exists gets them
    // when it is created.
    int min_ = 0, max_ = 100, pos_ = 0, ticFreq_ = 1;
};

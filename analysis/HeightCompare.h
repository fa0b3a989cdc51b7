// The arithmetic of the height check's comparisons: a tooth's difference to
// its model, and the change of a value from one row (or file) to the next.
#pragma once

class HeightCompare {
public:
    virtual ~HeightCompare() = default;
    // a minus b: measured minus model.
    float Difference(float a, float b) const { return a - b; }
    // b minus a: from the earlier value a to the later value b.
    float Change(float a, float b) const { return b - a; }
    // The change of a measured value; the same rule, kept apart so the
    // measured column can be read as such where it is used.
    float MeasuredChange(float a, float b) const { return Change(a, b); }
};

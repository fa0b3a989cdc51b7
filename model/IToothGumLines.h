// What the dental model reads of the case's gum-line set. The gum-line set
// (a higher layer) implements it; the model only ever holds a pointer.
#pragma once

#include <vector>

#include "core/VectorTypes.h"

class vtkPolyData;
struct GumLineCurve;

class IToothGumLines {
public:
    static constexpr int kCurvesPerTooth = 50;

    virtual ~IToothGumLines() = default;
    // The tooth's gum line as a polyline in its mesh coordinates; null when it has none.
    virtual vtkPolyData* GetToothGumLine(int slot) = 0;
    // The tooth's kCurvesPerTooth curve records, null where a record is missing;
    // null altogether for a slot out of range. The set keeps ownership.
    virtual GumLineCurve* const* GetCurvesOfTooth(int slot) { (void)slot; return nullptr; }
    // Gum-line points per tooth side (the program uses 3).
    virtual int GetPointsPerSide() const { return 0; }
    // The slot's ring of section points (point and mesh cell); empty when none.
    virtual std::vector<TaggedPoint3f> GetToothSection(int slot) const { (void)slot; return {}; }
};

// Two extent points per tooth, one on each side of the crown along the
// tooth's mesio-distal axis, shown as markers and recorded at every plan step
// while the plan poses the teeth, so that the travel of each side of a tooth
// between steps can be measured.
#pragma once

#include "core/VectorTypes.h"
#include "model/ToothPointMarkers.h"

#include <vtkNew.h>

#include <vector>

class vtkPolyDataMethod;
class vtkRenderer;

class MoveExtentInfo : public ToothPointMarkers {
public:
    static constexpr int kSteps = 80;

    // Markers of radius 0.4, no dental arch bound.
    static MoveExtentInfo* New();
    vtkTypeMacroUnderBaseName(MoveExtentInfo, ToothPointMarkers);

    void Compute() { ComputeStepExtents(); }
    // The extent points of every present tooth, then the markers hidden.
    void ComputeStepExtents();
    // With a bound arch: the slot's marker points 0 and 1 through the tooth's
    // current world transform become the recorded points of the step.
    void RecordStep(int step, int slot);
    void GetExtentPoint(Vector3d& out, int step, int slot, int index) const;
    // The stored marker point, in the tooth's coordinates.
    void GetMarkerPoint(Vector3d& out, int slot, int index);
    void AddToRenderer(vtkRenderer* renderer);
    // Every recorded point back to the origin.
    void ClearRecordedSteps();

protected:
    MoveExtentInfo();
    ~MoveExtentInfo() override;

private:
    MoveExtentInfo(const MoveExtentInfo&) = delete;
    void operator=(const MoveExtentInfo&) = delete;

    static bool ValidStep(int step) { return step >= 0 && step < kSteps; }
    static int Entry(int step, int slot, int index) { return (step * kSlotCount + slot) * 2 + index; }

    vtkNew<vtkPolyDataMethod> projector;
    std::vector<Vector3d> extents;  // [step][slot][2], case coordinates
};

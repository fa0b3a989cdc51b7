// The two arch-form charts of the open case (0 upper, 1 lower) and how the
// teeth relate to them: the curve sample nearest a tooth, the curve's
// direction at a tooth, the pose of a tooth planted in a gap, and the chart
// pressed back onto the jaw's reference plane.
#pragma once

#include "core/VectorTypes.h"

#include <vtkSmartPointer.h>

class ArchFormChart;
class IArchPanel;
class OcclusalPlane;
class vtkTransform;

class ArchFormChartLibrary {
public:
    static constexpr int kSamples = 100;

    ArchFormChartLibrary();
    ~ArchFormChartLibrary();
    ArchFormChartLibrary(const ArchFormChartLibrary&) = delete;
    ArchFormChartLibrary& operator=(const ArchFormChartLibrary&) = delete;

    void SetDisplayPanel(IArchPanel* panel) { Panel = panel; }
    void SetOcclusalPlane(OcclusalPlane* plane) { Plane = plane; }
    void CreateCharts();
    // Jaw 0 the upper chart, any other value the lower one.
    ArchFormChart* GetChart(int jaw) const;

    int PrevPresentSlot(int slot) const;
    int NextPresentSlot(int slot) const;
    // The sample 1-100 nearest the tooth; -1 for an empty slot.
    int FindNearestCurveSample(int slot) const;
    // Unit direction of the curve at the tooth; zero for an empty slot.
    Vector3d GetArchTangentAtTooth(int slot) const;
    Vector3d ComputeGapPoint(int prev, int next, bool lower, int count, int k, Vector3d* direction) const;
    // New transform (the caller releases it): the pose of a tooth planted in
    // the slot; the identity for a present slot or one without neighbours.
    vtkTransform* ComputeGapTransform(int slot) const;
    vtkTransform* GetPlaneAlignTransform(int jaw) const;
    void FollowOcclusalPlane(int jaw);

    // Sample j of a chart: the curve at j / 100 through its user transform.
    static Vector3d Sample(ArchFormChart* chart, int j);
    static Vector3d CurvePoint(ArchFormChart* chart, float t);

private:
    bool Present(int slot) const;
    bool ReferencePoint(int slot, Vector3d& p) const;
    int NearestSample(ArchFormChart* chart, const Vector3d& p) const;

    IArchPanel* Panel = nullptr;     // not owned
    OcclusalPlane* Plane = nullptr;  // not owned
    vtkSmartPointer<ArchFormChart> Charts[2];
};

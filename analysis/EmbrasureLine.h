// The embrasures of the upper arch on the reference plane: each present
// upper tooth (crown and root) cut by the plane, the contact point between
// each pair of neighbours, and for each inner tooth the foot of its crown
// axis point on the line through its two contacts. All in the plane's
// frame: x and y in the plane.
#pragma once

#include "core/VectorTypes.h"

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <array>
#include <functional>
#include <optional>

class DentalArchAssembly;
class OcclusalPlane;
class QPainter;
class vtkPolyData;

class EmbrasureLine {
public:
    static constexpr int kSlots = 40;
    static constexpr int kEntries = 20;
    // The crown-axis point of a slot in world coordinates, none when it has none.
    using AxisPoint = std::function<std::optional<Vector3d>(int slot)>;

    struct AxisEntry {
        float footX = -1, footY = -1, axisX = -1, axisY = -1;
        bool IsSet() const { return footX != -1 && footY != -1; }
    };

    // Cuts every present, not extracted upper tooth and finds the
    // embrasures; every section and point of an earlier computation goes.
    void Compute(OcclusalPlane& plane, DentalArchAssembly& arch, const AxisPoint& axisPoint);
    // The embrasure point between the outlines of two neighbours (a before b).
    static Vector3f FindEmbrasurePoint(vtkPolyData* a, vtkPolyData* b);

    bool IsComputed() const { return computed; }
    vtkPolyData* GetSection(int slot) const { return slot >= 0 && slot < kSlots ? sections[slot].Get() : nullptr; }
    int GetEmbrasureCount() const { return embrasureCount; }
    const Vector3f& GetEmbrasurePoint(int k) const { return embrasures[k]; }
    const AxisEntry& GetAxisEntry(int k) const { return axisEntries[k]; }

    // Where a plane point is drawn: five pixels a millimetre about (200, 300).
    static void ToPixel(double x, double y, int& px, int& py);
    // Outlines, the embrasure line and the labelled axis lines.
    void Draw(QPainter& painter) const;

private:
    void ComputeAxisLines(OcclusalPlane& plane, DentalArchAssembly& arch, const AxisPoint& axisPoint);

    std::array<vtkSmartPointer<vtkPolyData>, kSlots> sections{};
    std::array<Vector3f, kEntries> embrasures{};
    std::array<AxisEntry, kEntries> axisEntries{};
    int embrasureCount = 0;
    bool computed = false;
    DentalArchAssembly* dentalArch = nullptr;  // of the last computation
};

// Cuts the crown region of a tooth out of its mesh: the part above a closed
// ring of gum-line section points, bounded by surface walks between
// neighbouring ring points, written as an STL file. Also a line cell of our
// own and the direction from a line to a point.
#pragma once

#include "core/VectorTypes.h"

#include <vtkLine.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

class DentalArchAssembly;
class IToothGumLines;

class CrownRegionCutter {
public:
    static constexpr int kSlotCount = 40;
    static constexpr int kMaxRingPoints = 10;

    CrownRegionCutter() = default;
    virtual ~CrownRegionCutter() = default;
    CrownRegionCutter(const CrownRegionCutter&) = delete;
    CrownRegionCutter& operator=(const CrownRegionCutter&) = delete;

    void SetGumLines(IToothGumLines* gumLines) { GumLines = gumLines; }
    void SetDentalArch(DentalArchAssembly* arch) { DentalArch = arch; }
    // Takes every tooth's section ring into its mesh coordinates and cuts
    // the upper right central incisor.
    void Build();
    // The region of tooth slot above its ring of n section points; 0 (and
    // nothing written) for more than ten points or without a ring.
    int CutTooth(int slot, int n);
    // Where the region is written: "d://ddd.stl", a drive path that maps to a local folder.
    static std::string OutputPath();
    const std::vector<TaggedPoint3f>* GetSection(int slot) const {
        return slot >= 0 && slot < kSlotCount ? Sections[slot].get() : nullptr;
    }

private:
    IToothGumLines* GumLines = nullptr;        // not owned
    DentalArchAssembly* DentalArch = nullptr;  // not owned
    std::array<std::unique_ptr<std::vector<TaggedPoint3f>>, kSlotCount> Sections;  // mesh coordinates
};

class vtkMyLine : public vtkLine {
public:
    static vtkMyLine* New();
    vtkTypeMacro(vtkMyLine, vtkLine);

protected:
    vtkMyLine() = default;
    ~vtkMyLine() override = default;

private:
    vtkMyLine(const vtkMyLine&) = delete;
    void operator=(const vtkMyLine&) = delete;
};

// The unit direction from the point of line a-b nearest to p towards p.
Vector3f PointToLineDirection(const float p[3], const float a[3], const float b[3]);

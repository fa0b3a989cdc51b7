// A bicubic B-spline surface skinned through a row of section curves.
//
// The caller builds each section as a NurbsCurve (Interpolate called), all with
// the same number of control points, adds them in order, sets the grid size,
// calls Build and BuildSampleGrid, and takes the grid points or the triangle
// mesh of BuildOutput. "Along" runs within a section (grid rows), "across"
// from section to section (grid columns). The section curves stay the
// caller's; they must outlive every Build.
#pragma once

#include "core/NurbsObject.h"

#include <vtkSmartPointer.h>

#include <memory>
#include <vector>

class NurbsCurve;
class NurbsCurveList;
class NurbsKnotVector;
class NurbsPointList;
class vtkPolyData;

class NurbsSkinningSurface : public NurbsObject {
public:
    NurbsSkinningSurface();
    NurbsSkinningSurface(const NurbsSkinningSurface&) = delete;
    NurbsSkinningSurface& operator=(const NurbsSkinningSurface&) = delete;
    ~NurbsSkinningSurface() override;

    // Appends a section; false when 100 are already there.
    bool AddSectionCurve(NurbsCurve* curve);
    void SetGridSize(int alongCount, int acrossCount);
    void SetInterpolating(bool on) { interpolateAcross_ = on; }

    // Skins the sections. Refused (false, nothing built, any earlier build
    // released) for 5 or fewer sections, sections with unequal control-point
    // counts or without built knots, or more sections than a knot vector holds.
    // With the interpolating flag and at least 7 sections the surface passes
    // through each section's control polygon.
    bool Build();
    // Samples the grid; false (no grid) without a completed Build or with a
    // grid count below 2.
    bool BuildSampleGrid();
    // A new mesh: two triangles per grid cell; empty without a sampled grid.
    virtual vtkSmartPointer<vtkPolyData> BuildOutput();

    // Row-major float x, y, z per grid point, index row * columns + column;
    // null without a sampled grid.
    float* GetGridPoints() { return grid_.empty() ? nullptr : grid_.data(); }
    // Rows = along count, columns = across count of the sampled grid (the set
    // counts while there is none).
    int GetGridRows() const { return grid_.empty() ? alongCount_ : gridRows_; }
    int GetGridColumns() const { return grid_.empty() ? acrossCount_ : gridColumns_; }

private:
    void Release();
    void BuildSpanTables();

    bool interpolateAcross_ = true;
    std::vector<int> spansAcross_;
    std::vector<int> spansAlong_;
    std::unique_ptr<NurbsKnotVector> knotsAcross_;
    std::unique_ptr<NurbsKnotVector> knotsAlong_;
    int degree_ = 3;
    std::vector<std::unique_ptr<NurbsPointList>> columns_;
    std::vector<float> grid_;
    int gridRows_ = 0;
    int gridColumns_ = 0;
    int sectionCount_ = 0;
    int columnCount_ = 0;
    float acrossStep_ = 0.0f;
    float alongStep_ = 0.0f;
    std::unique_ptr<NurbsCurveList> sections_;
    int alongCount_ = 2;
    int acrossCount_ = 2;
    bool built_ = false;
};

#include "core/NurbsSkinningSurface.h"

#include "core/ClapackFunsPackage.h"
#include "core/NurbsArrays.h"
#include "core/NurbsCurve.h"
#include "core/NurbsCurveList.h"
#include "core/PolylineBuilders.h"

#include <vtkPolyData.h>

#include <algorithm>

namespace {

// Grid parameters are clamped to [0, 1]: j * step in float can exceed 1 by a
// unit in the last place (140 columns, 60 rows), where every basis function
// vanishes and the last grid line would collapse to the origin.
float ClampParameter(float t) {
    if (!(t >= 0.0f)) return 0.0f;
    return t > 1.0f ? 1.0f : t;
}

}  // namespace

// The section curves stay the caller's.
NurbsSkinningSurface::NurbsSkinningSurface() : sections_(std::make_unique<NurbsCurveList>()) {
    sections_->SetOwns(false);
}

NurbsSkinningSurface::~NurbsSkinningSurface() = default;

bool NurbsSkinningSurface::AddSectionCurve(NurbsCurve* curve) { return sections_->Add(curve); }

void NurbsSkinningSurface::SetGridSize(int alongCount, int acrossCount) {
    alongCount_ = alongCount;
    acrossCount_ = acrossCount;
}

void NurbsSkinningSurface::Release() {
    built_ = false;
    spansAcross_.clear();
    spansAlong_.clear();
    knotsAcross_.reset();
    knotsAlong_.reset();
    columns_.clear();
    grid_.clear();
    gridRows_ = gridColumns_ = 0;
    sectionCount_ = columnCount_ = 0;
}

void NurbsSkinningSurface::BuildSpanTables() {
    alongStep_ = static_cast<float>(1.0 / (alongCount_ - 1));
    acrossStep_ = static_cast<float>(1.0 / (acrossCount_ - 1));
    spansAcross_ = BuildSpanTable(knotsAcross_.get(), degree_, acrossStep_, acrossCount_);
    spansAlong_ = BuildSpanTable(knotsAlong_.get(), degree_, alongStep_, alongCount_);
}

bool NurbsSkinningSurface::Build() {
    Release();
    const int d = sections_->GetCount();
    if (d <= 5) return false;
    const int m = sections_->Get(0)->GetControlPointCount();
    for (int k = 0; k < d; ++k) {
        const NurbsCurve* section = sections_->Get(k);
        // Every section needs the same point count and its own knots built for
        // that count, or the averaged knots would not match the columns.
        if (section->GetControlPointCount() != m || section->GetDegree() != degree_ ||
            section->KnotsInvalid() || section->GetKnotVector()->GetCount() != m + degree_ + 1)
            return false;
    }

    knotsAlong_ = std::make_unique<NurbsKnotVector>();
    for (int k = 0; k < d; ++k) knotsAlong_->AddVector(*sections_->Get(k)->GetKnotVector());
    knotsAlong_->DivideBy(d);

    sectionCount_ = d;
    columnCount_ = m;
    knotsAcross_ = std::make_unique<NurbsKnotVector>();
    NurbsKnotVector temporary;
    float a = 0.0f, b = 0.0f;
    int averaged = 0;
    for (int c = 0; c < m; ++c) {
        auto column = std::make_unique<NurbsPointList>();
        for (int k = 0; k < d; ++k) {
            const NurbsPoint* p = sections_->Get(k)->GetControlPoint(c);
            column->AddPoint(p->x, p->y, p->z);
        }
        float total = 0.0f;
        const std::vector<float> chords = column->GetChordLengths(&total);
        temporary.Clear();
        // A column whose points all coincide has no chord-length parameters:
        // it takes no part in the averages instead of turning them into NaN.
        if (BuildChordKnots(degree_, column.get(), &temporary, total, chords.empty() ? nullptr : chords.data())) {
            a += chords[0] / total;
            b += 1.0f - chords[d - 2] / total;
            knotsAcross_->AddVector(temporary);
            ++averaged;
        }
        columns_.push_back(std::move(column));
    }
    if (averaged == 0) {
        Release();
        return false;
    }
    knotsAcross_->DivideBy(averaged);
    a /= static_cast<float>(averaged);
    b /= static_cast<float>(averaged);

    if (interpolateAcross_ && d >= 7) {
        const std::vector<float> inverse = BuildInterpolationMatrix(columns_[0].get(), knotsAcross_.get(), a, b);
        // A singular system leaves the columns' points as control points.
        if (!inverse.empty())
            for (auto& column : columns_) SolveControlPoints(inverse.data(), column.get());
    }

    if (alongCount_ >= 2 && acrossCount_ >= 2) BuildSpanTables();
    built_ = true;
    return true;
}

bool NurbsSkinningSurface::BuildSampleGrid() {
    grid_.clear();
    gridRows_ = gridColumns_ = 0;
    if (!built_ || alongCount_ < 2 || acrossCount_ < 2) return false;
    // The grid size may have changed since the build.
    if (static_cast<int>(spansAlong_.size()) != alongCount_ ||
        static_cast<int>(spansAcross_.size()) != acrossCount_)
        BuildSpanTables();

    const int p = degree_;
    const int rows = alongCount_;
    const int cols = acrossCount_;
    const int d = sectionCount_;
    // Control net as flat floats: point b of column a at (a * d + b) * 3.
    std::vector<float> net(3 * static_cast<size_t>(columnCount_) * d);
    for (int a = 0; a < columnCount_; ++a)
        for (int b = 0; b < d; ++b) {
            const NurbsPoint* q = columns_[a]->GetPoint(b);
            float* out = &net[3 * (static_cast<size_t>(a) * d + b)];
            out[0] = q->x;
            out[1] = q->y;
            out[2] = q->z;
        }

    // The across basis values depend only on the column.
    std::vector<float> nv(static_cast<size_t>(cols) * (p + 1));
    for (int j = 0; j < cols; ++j) {
        const float r = ClampParameter(static_cast<float>(j) * acrossStep_);
        for (int k = 0; k <= p; ++k)
            nv[static_cast<size_t>(j) * (p + 1) + k] =
                BasisFunction(spansAcross_[j] + k, p, r, knotsAcross_.get());
    }

    grid_.assign(3 * static_cast<size_t>(rows) * cols, 0.0f);
    std::vector<float> nu(static_cast<size_t>(p + 1));
    for (int i = 0; i < rows; ++i) {
        const float s = ClampParameter(static_cast<float>(i) * alongStep_);
        for (int k = 0; k <= p; ++k) nu[k] = BasisFunction(spansAlong_[i] + k, p, s, knotsAlong_.get());
        const int sa = spansAlong_[i];
        for (int j = 0; j < cols; ++j) {
            const int sb = spansAcross_[j];
            const float* nvj = &nv[static_cast<size_t>(j) * (p + 1)];
            float x = 0.0f, y = 0.0f, z = 0.0f;
            for (int a = 0; a <= p; ++a) {
                const float* row = &net[3 * (static_cast<size_t>(sa + a) * d + sb)];
                for (int b = 0; b <= p; ++b) {
                    const float w = nu[a] * nvj[b];
                    x += w * row[3 * b];
                    y += w * row[3 * b + 1];
                    z += w * row[3 * b + 2];
                }
            }
            float* out = &grid_[3 * (static_cast<size_t>(i) * cols + j)];
            out[0] = x;
            out[1] = y;
            out[2] = z;
        }
    }
    gridRows_ = rows;
    gridColumns_ = cols;
    return true;
}

vtkSmartPointer<vtkPolyData> NurbsSkinningSurface::BuildOutput() {
    if (grid_.empty()) return vtkSmartPointer<vtkPolyData>::New();
    return BuildGridSurface(grid_.data(), gridColumns_, gridRows_);
}

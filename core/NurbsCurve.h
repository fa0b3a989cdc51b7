// The program's spline curve: a clamped, non-rational cubic B-spline over float
// points with chord-length parameters on [0, 1].
//
// Usual order: AddControlPoint for each point; SetInterpolating(true) when the
// curve is to pass through them; Interpolate (knots, and for interpolation the
// control points); SetSampleCount; BuildSampleTable; then the read operations.
// To change the points, Reset and start again.
#pragma once

#include "core/NurbsArrays.h"
#include "core/NurbsObject.h"
#include "core/VectorTypes.h"

#include <vtkSmartPointer.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class vtkPolyData;

class NurbsCurve : public NurbsObject {
public:
    NurbsCurve();
    NurbsCurve(const NurbsCurve&) = delete;
    NurbsCurve& operator=(const NurbsCurve&) = delete;
    ~NurbsCurve() override;

    // Appends a control point (parameter 0); false when the curve already has
    // 100 points.
    bool AddControlPoint(float x, float y, float z);
    void SetInterpolating(bool on) { interpolating_ = on; }
    bool IsInterpolating() const { return interpolating_; }

    // Chord-length parameters and knots; with the interpolating flag, degree 3
    // and at least 7 points, solves for control points through the given
    // points (a singular system keeps the points as control points). False when
    // no knots could be built: fewer than 4 points, all points coincident, or
    // more than 96 points (the knots would not fit).
    bool Interpolate();

    void SetSampleCount(int count) { sampleCount_ = count; }
    // Samples the curve at count equally spaced parameters. knots: null for the
    // curve's own knot vector. False (and no sample table) when the curve has no
    // valid knots or fewer than 2 samples are asked for.
    bool BuildSampleTable(const NurbsKnotVector* knots = nullptr);

    // Exact curve point at t (clamped to [0, 1]). step -1 means the default
    // 1 / (sample count - 1). Outputs 0 when the curve has no valid knots.
    void EvaluateAt(float t, float* x, float* y, float* z, float step = -1.0f) const;
    // Point of the sample table near t; false before the first sample table.
    bool GetSampledPoint(float t, float* out) const;
    // The point on the curve at point i's parameter: control point 0 for
    // i == 0, the exact curve point for a curve solved to pass through its
    // points, else the sampled point. None while the total chord length is 0,
    // without knots, for an index out of range, or when no sample table is
    // there to read.
    std::optional<Vector3f> GetCurvePointOfControlPoint(int i) const;
    // A new polyline through the sample table; null without points or sample
    // table.
    vtkSmartPointer<vtkPolyData> GetSamplePolyLine() const;
    // A new polydata: control points joined in order, one vertex cell per point.
    vtkSmartPointer<vtkPolyData> GetControlPolygon() const;

    void Reset();
    float ApproximateLength() const;

    NurbsPointList* GetPointList() const { return points_.get(); }
    NurbsKnotVector* GetKnotVector() const { return knots_.get(); }
    NurbsPoint* GetControlPoint(int i) const { return points_->GetPoint(i); }
    void GetControlPointXYZ(int i, float* x, float* y, float* z) const;
    int GetControlPointCount() const { return points_->GetCount(); }
    int GetDegree() const { return degree_; }
    int GetSampleCount() const { return sampleCount_; }
    // Owned by the curve; null without a sample table.
    float* GetSampleTable() { return sampleTable_.empty() ? nullptr : sampleTable_.data(); }
    // 1 / (sample count - 1), from the current count.
    float GetSampleStep() const;
    float GetPointParameter(int i) const { return points_->GetParameter(i); }
    float GetTotalLength() const { return totalLength_; }
    bool KnotsInvalid() const { return knotsInvalid_; }

    // --- Editing: knot insertion and degree elevation -----------------------
    // Inserts t once into span k (the last knot index not above t) without
    // changing the curve. False for an empty knot vector, a span outside the
    // curve's inner spans, a knot already at full multiplicity, or no room.
    bool InsertKnot(float t, int k);
    void InsertKnotAt(float t);
    // Inserts every inner knot of other that this curve lacks.
    void MergeKnots(const NurbsCurve& other);
    // D, then value and multiplicity of each distinct knot in ascending order.
    std::vector<float> GetDistinctKnots() const;
    // k-th derivative control point i, without the degree factor.
    Vector3f GetDerivativePoint(int i, int k) const;
    Vector3f GetElevatedBasePoint(int i, int k, int e, const float* distinct) const;
    Vector3f GetElevatedPoint(int i, int k, int e, const float* distinct,
                              const float* elevatedKnots) const;
    // Raises the degree by e without changing the curve; nothing happens when
    // the result would not fit in 100 points or knots.
    void ElevateDegree(int e);

    // --- Builders ------------------------------------------------------------
    // The four inner points (x, y, z each) of one gum section from A to B
    // (mode 0, 1 or 2); none for another mode.
    using SectionPoints = std::array<float, 12>;
    static std::optional<SectionPoints> BuildGumSectionPoints(bool useBisector, int mode, const float* a,
                                                              const float* b, Vector3d d1, Vector3d d2, float t,
                                                              float u, float v);
    // The gum code's name for BuildGumSectionPoints.
    static std::optional<SectionPoints> SegmentPoints(bool useBisector, int mode, const float* a, const float* b,
                                                      Vector3d d1, Vector3d d2, float t, float u, float v) {
        return BuildGumSectionPoints(useBisector, mode, a, b, d1, d2, t, u, v);
    }
    // A new curve through c points of this curve from parameter a to b; null
    // for c < 2.
    std::unique_ptr<NurbsCurve> ExtractSegment(float a, float b, int c) const;
    // Rebuilds this curve as five points from P0 to P1 bulged along direction.
    void BuildBulgedSegment(const float* p0, const float* p1, Vector3d direction, float s1,
                            float s2);
    // A new seven-point curve from curve a at ta to curve b at tb, through a's
    // start and b's start (fromStart) or their ends.
    static std::unique_ptr<NurbsCurve> BuildBridgeCurve(const NurbsCurve* a, float ta, const NurbsCurve* b,
                                                        float tb, bool fromStart);

private:
    bool HasValidKnots() const;
    Vector3f PointAt(int i) const;

    std::unique_ptr<NurbsKnotVector> knots_;
    std::unique_ptr<NurbsPointList> points_;
    int degree_ = 3;
    float sampleStep_ = -1.0f;
    std::vector<float> sampleTable_;
    int sampleCount_ = 100;
    bool knotsInvalid_ = true;
    bool interpolating_ = false;
    bool solved_ = false;  // the control points were solved to pass through the given points
    std::vector<int> spanTable_;
    float totalLength_ = 0.0f;
    std::vector<float> chordLengths_;
};

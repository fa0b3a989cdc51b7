// Base lines, the jaw gum curve and the station samples as both gum surfaces
// build them; each surface brings its own distances and reference point.
#include "gum/GumSurfaceBase.h"

#include "core/MotionTransform.h"
#include "core/NumberText.h"
#include "core/NurbsCurve.h"
#include "core/ToothLocalFrame.h"
#include "gum/GumBasePlane.h"
#include "gum/GumSurfaceCommon.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "platform/fs.h"
#include "platform/text.h"

#include <vtkTransform.h>

#include <algorithm>

namespace gum {

// Gum points are stored in the tooth's own coordinates; taking them through its world transform at
// each use lets them follow a tooth that was moved.
Vector3d GumSurfaceBase::ToothPointInScene(ToothActor* tooth, const TaggedPoint3f& p) {
    const double in[3] = {p.x, p.y, p.z};
    double out[3];
    tooth->GetWorldTransformRef(false)->TransformPoint(in, out);
    return Vector3d(out[0], out[1], out[2]);
}

// The upper jaw owns slots 0 to 16 and the lower 17 to 32. Fourteen classified slots give 42.
int GumSurfaceBase::CountClassifiedGumPoints(int jaw) const {
    int count = 0;
    for (int s = jaw == 0 ? 0 : 17; s <= (jaw == 0 ? 16 : 32); ++s)
        if (slotLinks_[s].gapClass >= 0) ++count;
    return 3 * count;
}

// The order of the result matters: the first tooth's outer point comes first, so that tooth's
// middle point is control point 1 of a curve fitted through the list. Fourteen teeth with gum
// points give 16 points, one for each tooth and one more at either end.
std::vector<Vector3d> GumSurfaceBase::CollectJawGumPoints(int jaw, int side) {
    std::vector<Vector3d> points;
    points.reserve(CountClassifiedGumPoints(jaw) / 3 + 4);
    int f = arch_.GetFirstTooth(jaw, false);
    // When the end tooth carries no class, the end moves along the link to a classified slot.
    if (f >= 0 && slotLinks_[f].gapClass == -1) f = slotLinks_[f].next;
    int l = arch_.GetLastTooth(jaw, false);
    if (l >= 0 && slotLinks_[l].gapClass == -1) l = slotLinks_[l].previous;
    for (int s = jaw == 0 ? 0 : 17; s <= (jaw == 0 ? 16 : 32); ++s) {
        const TaggedPoint3f* gp = gumPoints_[side][s];
        if (gp[1].IsEmpty()) continue;
        if (s != f && s != l && slotLinks_[s].gapClass == -1) continue;
        ToothActor* tooth = arch_.GetTooth(s);
        if (!tooth) continue;
        if (s == f) points.push_back(ToothPointInScene(tooth, gp[0]));
        points.push_back(ToothPointInScene(tooth, gp[1]));
        if (s == l) points.push_back(ToothPointInScene(tooth, gp[2]));
    }
    return points;
}

// Reset comes first so that no control points of an earlier fit remain, and the sample count is
// set before the table is built from it. SnapJawGumPoints later walks this table.
void GumSurfaceBase::FitCurve(NurbsCurve* curve, const std::vector<Vector3d>& points, int samples) {
    curve->Reset();
    for (const Vector3d& p : points)
        curve->AddControlPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    curve->Interpolate();
    curve->SetSampleCount(samples);
    curve->BuildSampleTable();
}

// The result points towards the bite, so subtracting it leads to the gum side. A plane normal of
// (0, 0, 1) with a tooth Z of (0, 0, -1) gives a dot product of -1 and is turned to (0, 0, -1).
Vector3d GumSurfaceBase::BitingSideNormal(int jaw, GumBasePlane& plane) {
    // The plane's points may turn its normal either way; the teeth's own Z
    // says which side they bite on.
    Vector3d normal = plane.Normal();
    if (ToothActor* tooth = arch_.GetTooth(arch_.GetFirstTooth(jaw, false)))
        if (normal.Dot(ThroughJaw(tooth, tooth->GetFrame(0)->GetZAxis())) < 0.0) normal = normal * -1.0;
    return normal;
}

// Both curves are left as they were when the jaw has no teeth or no occlusal plane is set.
// TakeOnce must run before the first use of plane, since the directions below are projected onto
// it.
void GumSurfaceBase::BuildJawBaseLines(int jaw, NurbsCurve* front, NurbsCurve* back, const BaseLineSettings& settings,
                                       GumBasePlane& plane, const Vector3d& reference) {
    DentalArchAssembly* arch = arch_.GetDentalArch();
    JawAssembly* jawAssembly = arch ? (jaw == 0 ? arch->UpperJaw : arch->LowerJaw) : nullptr;
    if (!jawAssembly || jawAssembly->GetNumberOfTeeth() == 0 || !occlusalPlane_) return;
    plane.TakeOnce(occlusalPlane_, jaw, reference);
    std::vector<Vector3d> a, b;
    const Vector3d rear = plane.Rear();
    const double m = settings.margin[jaw], distance = settings.distance[jaw];
    const double sx = arch_.GetArchXSign(jaw);
    // Adds one extra control point to each line at either end of the arch, shifted 7 along the end
    // tooth's local X, with opposite signs for the first and last tooth.
    auto endPoint = [&](int slot, double localX) {
        ToothActor* tooth = arch_.GetTooth(slot);
        if (!tooth) return;
        ToothLocalFrame* pose = tooth->GetFrame(1);
        JawAssembly* own = tooth->GetJawAssembly();
        const Vector3d d = plane.ProjectVector(ThroughJaw(tooth, pose->GetYAxis()));
        Vector3d p = pose->LocalToWorldPoint(Vector3d(localX, 0.0, 0.0));
        if (own && own->CompositeTransform) p = own->TransformPoint(p);
        const double w = toothWidths_[slot];
        a.push_back(p - d * (w / 2 + m));
        // The half width cancels out between the two points: with width 8, margin 2 and distance
        // 10 they lie 6 before and 6 behind, always margin plus distance apart along d.
        b.push_back(p + d * (distance - w / 2));
    };
    endPoint(arch_.GetFirstTooth(jaw, false), 7.0 * sx);
    for (int s = jaw == 0 ? 0 : 17; s <= (jaw == 0 ? 16 : 34); ++s) {
        if (slotLinks_[s].gapClass < 0) continue;
        ToothActor* tooth = arch_.GetTooth(s);
        if (!tooth) continue;
        const Vector3d c = arch_.GetWorldCenter(tooth);
        Vector3d d;
        double backDistance = distance;
        // The front teeth face the reference point; the side teeth keep
        // their own cheek-tongue axis and stand a little closer.
        if ((s >= 4 && s <= 13) || (s >= 20 && s <= 29)) {
            d = rear - c;
            d.Normalize();
        } else {
            d = ThroughJaw(tooth, tooth->GetFrame(1)->GetYAxis());
            backDistance = distance - 1.0;
        }
        d = plane.ProjectVector(d);
        a.push_back(c - d * (toothWidths_[s] / 2 + m));
        b.push_back(c + d * backDistance);
    }
    endPoint(arch_.GetLastTooth(jaw, false), -7.0 * sx);
    const Vector3d normal = BitingSideNormal(jaw, plane);
    // The depth is worked out once for a plane and then kept, so a later call with the same plane,
    // and DownToBaseLevel, use the same level.
    if (!plane.HasBaseDepth()) plane.SetBaseDepth(BaseDepthBeneathGumLines(jaw, plane, normal, settings));
    // Projecting first removes each point's own height. With the plane at z = 0, normal (0, 0, 1)
    // and depth 12, a point at z = 3 ends at z = -12.
    for (std::vector<Vector3d>* line : {&a, &b})
        for (Vector3d& p : *line) p = plane.ProjectPoint(p) - normal * plane.BaseDepth();
    FitCurve(front, a, 180);
    FitCurve(back, b, 180);
}

// Expects a curve with an end point before the first tooth's middle point, as CollectJawGumPoints
// lays it out, so i starts at 1. The row needs room for a fourth point when the slot's class is 2.
void GumSurfaceBase::SampleCurveAroundSlot(int s, int i, NurbsCurve* curve, TaggedPoint3f* row) {
    // A control point beyond the curve (a classified slot without gum
    // points) keeps the row's previous samples.
    const std::optional<Vector3f> at = curve->GetCurvePointOfControlPoint(i);
    if (!at || i + 1 >= curve->GetControlPointCount()) return;
    const int jaw = s < 17 ? 0 : 1;
    const int first = arch_.GetFirstTooth(jaw, false), last = arch_.GetLastTooth(jaw, false);
    const int next = slotLinks_[s].next;
    const float ti = curve->GetPointParameter(i);
    row[1].SetUntagged(at->x, at->y, at->z);
    const float tp = i == 1 ? 0.0f : curve->GetPointParameter(i - 1);
    // Inner teeth step back a quarter of the way to the previous control point, at most 0.03: from
    // 0.5 with the previous at 0.4 the sample lies at 0.475. The first tooth goes half way, as its
    // neighbour is the curve's end.
    const float h0 = s == first ? (ti - tp) / 2 : std::min((ti - tp) / 4, 0.03f);
    float x, y, z;
    curve->EvaluateAt(ti - h0, &x, &y, &z);
    row[0].SetUntagged(x, y, z);
    // The upper jaw's last slot may link to a lower one, which is not on this curve; the curve's
    // end at 1.0 stands in for it.
    const float tn = next == -1 || (jaw == 0 && next > 16) ? 1.0f : curve->GetPointParameter(i + 1);
    const float h1 = s == last ? (tn - ti) / 2 : std::min((tn - ti) / 4, 0.03f);
    curve->EvaluateAt(ti + h1, &x, &y, &z);
    row[2].SetUntagged(x, y, z);
    if (slotLinks_[s].gapClass == 2 && s < last) {
        curve->EvaluateAt(ti + (tn - ti) / 2, &x, &y, &z);
        row[3].SetUntagged(x, y, z);
    }
}

// The depth argument counts only while the plane has no base depth, so build the jaw's base lines
// first if the points are to lie level with them.
Vector3d GumSurfaceBase::DownToBaseLevel(const Vector3d& point, int jaw, GumBasePlane& plane, float depth) {
    // Level with the base lines, once they have been built.
    return plane.ProjectPoint(point) - BitingSideNormal(jaw, plane) * (plane.HasBaseDepth() ? plane.BaseDepth() : depth);
}

// Returns x, y, z in sequence, while count gives points and not floats: 14 teeth give a count of
// 42 and 126 values. Without a line or samples the points come back unsnapped.
std::vector<float> GumSurfaceBase::SnapJawGumPoints(int jaw, int side, bool keep, NurbsCurve* line,
                                                    GumBasePlane& plane, float depth, int& count) {
    std::vector<Vector3d> points;
    const int other = side == 0 ? 1 : 0;
    for (int s = jaw == 0 ? 1 : 17; s <= (jaw == 0 ? 16 : 32); ++s) {
        ToothActor* tooth = arch_.GetTooth(s);
        if (!tooth || gumPoints_[other][s][1].IsEmpty()) continue;
        for (int k = 0; k < 3; ++k) {
            const Vector3d p = ToothPointInScene(tooth, gumPoints_[other][s][k]);
            points.push_back(keep ? p : DownToBaseLevel(p, jaw, plane, depth));
        }
    }
    const float* samples = line ? line->GetSampleTable() : nullptr;
    const int sampleCount = samples ? line->GetSampleCount() : 0;
    // One walk along the line: the points follow the arch, so each starts
    // where the one before found its sample.
    int at = 0;
    for (Vector3d& p : points) {
        if (sampleCount == 0) break;
        double running = 9999.0;
        int best = at;
        for (int j = at; j < sampleCount; ++j) {
            const Vector3d q(samples[3 * j], samples[3 * j + 1], samples[3 * j + 2]);
            const double d = (q - p).Length();
            // Stops at the first sample that is no nearer: distances 5, 3, 2, 4 pick the third,
            // and a closer one further on is not seen. The next point starts from that sample, so
            // the walk never turns back, though neighbours may share a sample.
            if (!(d < running)) break;
            running = d;
            best = j;
        }
        at = best;
        p = Vector3d(samples[3 * best], samples[3 * best + 1], samples[3 * best + 2]);
    }
    std::vector<float> out;
    out.reserve(3 * points.size());
    for (const Vector3d& p : points)
        for (double v : {p.x, p.y, p.z}) out.push_back(static_cast<float>(v));
    count = static_cast<int>(points.size());
    return out;
}

// A null line still writes its heading, so the listing has four sections in any case. The text is
// put together in full and converted to GBK once, just before the file is replaced.
bool GumSurfaceBase::WriteBaseLines(const std::string& path, NurbsCurve* const lines[4]) {
    static constexpr const char* kHeadings[4] = {"上前线", "上后线", "下前线", "下后线"};
    std::string listing;
    for (int i = 0; i < 4; ++i) {
        listing += kHeadings[i] + std::to_string(i + 1) + std::string(47, '*') + "\r\n";
        NurbsCurve* line = lines[i];
        const int n = line ? line->GetControlPointCount() : 0;
        for (int k = 0; k < n; ++k) {
            float x, y, z;
            line->GetControlPointXYZ(k, &x, &y, &z);
            listing += FixedC(x) + " " + FixedC(y) + " " + FixedC(z) + "\r\n";
        }
    }
    return files::ReplaceFile(path, text::Utf8ToGbk(listing));
}

}  // namespace gum

/*
 * Finds three reference points for each jaw, from a point file or else from the highest points of
 * chosen teeth, and derives a plane equation and an axis frame from them. BuildPlane runs the
 * whole chain: RefreshPoints loads or derives the points, then computes the equation and the
 * frame, and only then is the drawing built. The results are kept per jaw and read by the
 * projection methods. If the points span no plane, the earlier equation and frame stay in use.
 */
#include "model/OcclusalPlane.h"

#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothPointMarkers.h"
#include "platform/fs.h"

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkTransform.h>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// Below this, two directions count as parallel and a plane as not spanned.
constexpr double kSpanTolerance = 1e-9;

bool IsFinite(const Vector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vector3d Normalised(Vector3d v) {
    v.Normalize();
    return v;
}

bool Present(DentalArchAssembly* arch, int slot) { return arch && arch->GetTooth(slot) != nullptr; }

Vector3d Through(vtkTransform* t, const Vector3d& p) {
    double in[3] = {p.x, p.y, p.z}, out[3];
    t->TransformPoint(in, out);
    return Vector3d(out[0], out[1], out[2]);
}

}  // namespace

ToothLocalFrame* OcclusalPlane::GetUpperFrame() const { return Frames[0]; }
ToothLocalFrame* OcclusalPlane::GetLowerFrame() const { return Frames[1]; }
ToothPointMarkers* OcclusalPlane::GetPointMarkers() const { return Markers; }

void OcclusalPlane::SetDentalArch(DentalArchAssembly* arch) {
    Arch = arch;
    Markers->SetDentalArch(arch);
}

void OcclusalPlane::ChooseReferenceTeeth(int jaw, int& first, int& middle, int& last) {
    int* chosen = ReferenceTeeth[Jaw(jaw)];
    // A first tooth of -1 means no choice yet, so a jaw with no candidate present is tried again
    // at the next call. Otherwise the choice is kept, even if a tooth later disappears.
    if (chosen[0] == -1) {
        const bool upper = Jaw(jaw) == 0;
        auto firstPresent = [this](std::initializer_list<int> slots) {
            for (int s : slots)
                if (Present(Arch, s)) return s;
            return -1;
        };
        // The lists give the order of preference: with slots 3 and 2 absent, the upper first tooth
        // is 4.
        chosen[0] = upper ? firstPresent({3, 2, 4, 5, 6, 7, 8}) : firstPresent({19, 18, 20, 21, 22, 23, 24});
        chosen[2] = upper ? firstPresent({14, 15, 13, 12, 11, 10, 9}) : firstPresent({30, 31, 29, 28, 27, 26, 25});
        const int left = upper ? 8 : 24;
        chosen[1] = -1;
        // There is no break, so the highest slot present wins: with 7 and 9 but no 8, the middle
        // is 9.
        for (int s : {left - 1, left, left + 1})
            if (Present(Arch, s)) chosen[1] = s;
        // Here 10 is a marker, not a slot. It cannot clash, since the loop yields only 7 to 9 or
        // 23 to 25.
        if (Present(Arch, left) && Present(Arch, left + 1)) chosen[1] = 10;
    }
    first = chosen[0];
    middle = chosen[1];
    last = chosen[2];
}

void OcclusalPlane::SetPlanePoints(int jaw, const Vector3d& a, const Vector3d& b, const Vector3d& c) {
    Vector3d* p = Points[Jaw(jaw)];
    p[0] = a;
    p[1] = b;
    p[2] = c;
}

std::string OcclusalPlane::PointFilePath(int jaw) const {
    return files::FindPath(CaseFolder, std::string("\\Working Folder\\OcclusalPlane\\") +
                                           (Jaw(jaw) == 0 ? "uppoint.txt" : "downpoint.txt"));
}

bool OcclusalPlane::ReadPointFile(const std::string& path, Vector3d points[3]) {
    std::string text;
    if (!files::ReadFile(path, text)) return false;
    float numbers[9];
    int found = 0;
    std::size_t at = 0;
    while (found < 9) {
        at = text.find_first_not_of(" \t\r\n\f\v", at);
        if (at == std::string::npos) break;
        // The last token may end with the text; npos is then cut down to the text's size.
        const std::size_t end = std::min(text.find_first_of(" \t\r\n\f\v", at), text.size());
        // A token that is no number reads as 0, as atof would read it.
        float value = 0.0f;
        // Only the leading number counts, so "1.5mm" reads as 1.5. On failure from_chars leaves
        // the value untouched, hence the 0 set before.
        std::from_chars(text.data() + at, text.data() + end, value);
        numbers[found++] = value;
        at = end;
    }
    if (found < 9) return false;
    // The points are written only after nine numbers were found, so a false return leaves them
    // unchanged.
    for (int i = 0; i < 3; ++i) points[i].Set(numbers[3 * i], numbers[3 * i + 1], numbers[3 * i + 2]);
    return true;
}

bool OcclusalPlane::WritePointFile(const std::string& path, const Vector3d points[3]) {
    std::string text;
    char line[160];
    for (int i = 0; i < 3; ++i) {
        std::snprintf(line, sizeof line, "%f %f %f\r\n", points[i].x, points[i].y, points[i].z);
        text += line;
    }
    return files::ReplaceFile(path, text);
}

// Needs a non-null Arch, which LoadOrDerivePoints checks before calling. With neither tooth 9 nor
// an upper jaw, the points pass through the identity.
bool OcclusalPlane::MapUpperFilePoints(Vector3d points[3]) const {
    vtkNew<vtkTransform> t;
    // With PostMultiply each added transform acts after those before it: first the jaw's
    // placement, then its motion.
    t->PostMultiply();
    if (ToothActor* nine = Arch->GetTooth(9)) {
        // Picked points are kept in the coordinates of the tooth they lie on.
        nine->GetWorldTransform(t, false);
    } else if (JawAssembly* jaw = Arch->UpperJaw) {
        // Without tooth 9 the points go where the upper jaw's teeth go.
        if (vtkMatrix4x4* placement = jaw->GetMatrix()) t->Concatenate(placement);
        t->Concatenate(jaw->GetMotion());
    }
    for (int i = 0; i < 3; ++i) points[i] = Through(t, points[i]);
    return true;
}

void OcclusalPlane::LoadOrDerivePoints(int jaw) {
    jaw = Jaw(jaw);
    if (!Arch || !Arch->JawHasTeeth(jaw)) return;
    Vector3d read[3];
    // A readable point file takes precedence over the teeth. Only the upper jaw's points are
    // mapped; the lower jaw's are used as read.
    if (ReadPointFile(PointFilePath(jaw), read)) {
        if (jaw == 0) MapUpperFilePoints(read);
        SetPlanePoints(jaw, read[0], read[1], read[2]);
        return;
    }
    vtkNew<vtkTransform> t;
    t->PostMultiply();
    if (jaw == 0 && Arch->UpperJaw)
        if (vtkMatrix4x4* placement = Arch->UpperJaw->GetMatrix()) t->Concatenate(placement);
    // The tooth is used unchecked, so each call below tests Present first. For the lower jaw the
    // transform stays the identity.
    auto highest = [&](int slot) { return Through(t, Arch->GetTooth(slot)->GetHighestPoint()); };
    int first, middle, last;
    ChooseReferenceTeeth(jaw, first, middle, last);
    // A reference tooth that is gone since the choice leaves its point as it was.
    Vector3d a = Points[jaw][0], b = Points[jaw][1], c = Points[jaw][2];
    const int left = jaw == 0 ? 8 : 24;
    if (middle == 10) {
        // Highest points (-4,50,2) and (4,50,2) give B = (0,50,2).
        if (Present(Arch, left) && Present(Arch, left + 1)) b = (highest(left) + highest(left + 1)) * 0.5;
    } else if (middle > 0 && Present(Arch, middle)) {
        b = highest(middle);
    }
    if (first > 0 && Present(Arch, first)) a = highest(first);
    if (last > 0 && Present(Arch, last)) c = highest(last);
    SetPlanePoints(jaw, a, b, c);
}

bool OcclusalPlane::HasPlane(int jaw) const {
    const Vector3d* p = Points[Jaw(jaw)];
    if (!IsFinite(p[0]) || !IsFinite(p[1]) || !IsFinite(p[2])) return false;
    const Vector3d u = p[0] - p[1], v = p[2] - p[1];
    const double lu = u.Length(), lv = v.Length();
    if (lu <= kSpanTolerance || lv <= kSpanTolerance) return false;
    // Both edges are scaled to length 1, so the cross product's length is the sine of the angle at
    // B and the tolerance does not depend on the size of the jaw. A = (-20,0,5), B = (0,40,5), C =
    // (20,0,5) give 0.8.
    return Vector3d::Cross(u * (1.0 / lu), v * (1.0 / lv)).Length() > kSpanTolerance;
}

bool OcclusalPlane::ComputePlaneEquation(int jaw) {
    jaw = Jaw(jaw);
    if (!HasPlane(jaw)) return false;
    const Vector3d* p = Points[jaw];
    const Vector3d n = Normalised(Vector3d::Cross(Normalised(p[0] - p[1]), Normalised(p[2] - p[1])));
    Equations[jaw][0] = n.x;
    Equations[jaw][1] = n.y;
    Equations[jaw][2] = n.z;
    // The plane is n.p + d = 0 with d taken from B. For A = (-20,0,5), B = (0,40,5), C = (20,0,5)
    // the normal is (0,0,1) and d is -5.
    Equations[jaw][3] = -n.Dot(p[1]);
    return true;
}

// Y runs from the midpoint of A and C to B, Z is the normal and X = Y x Z. With A = (-20,0,5), B =
// (0,40,5), C = (20,0,5) the midpoint is (0,0,5), Y is (0,1,0), Z is (0,0,1) and X is (1,0,0),
// pointing towards C. Swapping A and C turns X and Z around.
bool OcclusalPlane::ComputeFrame(int jaw) {
    jaw = Jaw(jaw);
    if (!HasPlane(jaw)) return false;
    const Vector3d* p = Points[jaw];
    const Vector3d m = (p[0] + p[2]) * 0.5;
    RearMidpoints[jaw] = m;
    const Vector3d f = Normalised(p[1] - m), s = Normalised(p[0] - m);
    ZAxes[jaw] = Normalised(Vector3d::Cross(f, s));
    YAxes[jaw] = Normalised(p[1] - m);
    XAxes[jaw] = Normalised(Vector3d::Cross(YAxes[jaw], ZAxes[jaw]));
    // The frame's origin is B, not the rear midpoint, so plane coordinates are counted from the
    // front point.
    Frames[jaw]->SetFrame(p[1], XAxes[jaw], YAxes[jaw], ZAxes[jaw]);
    return true;
}

bool OcclusalPlane::RefreshPoints(int jaw, bool rechoose) {
    jaw = Jaw(jaw);
    if (rechoose) LoadOrDerivePoints(jaw);
    // Points that span no plane would give a frame of NaNs: keep the last one.
    if (!ComputePlaneEquation(jaw)) return false;
    // The result needs no test: ComputePlaneEquation has just passed the same HasPlane check on
    // the same points.
    ComputeFrame(jaw);
    for (int i = 0; i < 3; ++i) Centres[jaw][i] = static_cast<float>(Points[jaw][1][i]);
    return true;
}

void OcclusalPlane::BuildPlane(int jaw, bool rechoose) {
    if (!RefreshPoints(jaw, rechoose)) return;
    BuildDotGrid(jaw);
    BuildLineGrid(jaw);
    BuildTurnButtons(jaw);
    BuildScaleLabels(jaw);
    ForceUpdate = true;
    SetVisible(false, jaw);
    // The flag ends up off whatever it was before, so a caller that wants the plane shown must
    // turn it on again after building.
    ForceUpdate = false;
}

Vector3d OcclusalPlane::ProjectPointOntoPlane(const Vector3d& p, int jaw) {
    return Frames[Jaw(jaw)]->ProjectPointOntoXY(p);
}

Vector3d OcclusalPlane::ProjectVectorOntoPlane(const Vector3d& v, int jaw) {
    return Frames[Jaw(jaw)]->ProjectVectorOntoXY(v);
}

Vector3d OcclusalPlane::ProjectPointToPlaneCoordinates(const Vector3d& p, int jaw) {
    Vector3d q = Frames[Jaw(jaw)]->WorldToLocalPoint(ProjectPointOntoPlane(p, jaw));
    // The point already lies in the plane; this removes the rounding remainder.
    q.z = 0.0;
    return q;
}

Vector3d OcclusalPlane::GetUpperNormal() {
    // Normalises the stored axis itself, not just the returned copy.
    ZAxes[0].Normalize();
    return ZAxes[0];
}

Vector3d OcclusalPlane::GetLowerNormal() {
    ZAxes[1].Normalize();
    return ZAxes[1];
}

bool OcclusalPlane::UsesReferenceTooth(int jaw, const int* slots, int count) const {
    jaw = Jaw(jaw);
    const int left = jaw == 0 ? 8 : 24;
    for (int i = 0; i < count; ++i) {
        const int s = slots[i];
        if (s == ReferenceTeeth[jaw][0] || s == ReferenceTeeth[jaw][2] || s == left || s == left + 1) return true;
    }
    return false;
}

void OcclusalPlane::UpdateAfterTeethMoved(const int* slots, int count) {
    for (int jaw = 0; jaw < 2; ++jaw) {
        if (!UsesReferenceTooth(jaw, slots, count)) continue;
        // Refreshing with a new load reads the point file again if there is one, so moved teeth
        // change the points only through the derivation or the mapping of the upper points. If no
        // plane results, the drawing is left alone.
        if (!RefreshPoints(jaw, true)) continue;
        UpdatePlaneActors(jaw, "");
        SetVisible(true, jaw);
    }
}

// Takes points by ascending slot, then by index, whatever order they were picked in. Each one
// found goes into Points at once, but the file is written only when there are three. The equation
// and frame stay as they were until RefreshPoints runs.
bool OcclusalPlane::SavePickedPoints(int jaw) {
    jaw = Jaw(jaw);
    Vector3d found[3];
    int n = 0;
    const int from = jaw == 0 ? 0 : 17, to = jaw == 0 ? 16 : 39;
    for (int slot = from; slot <= to && n < 3; ++slot)
        for (int i = 0; i < ToothPointMarkers::kPointsPerSlot && n < 3; ++i) {
            const TaggedPoint3f& p = Markers->GetPoint(slot, i);
            // The x coordinate alone marks an unused entry.
            if (p.x == TaggedPoint3f::kEmpty) continue;
            found[n].Set(p.x, p.y, p.z);
            Points[jaw][n] = found[n];
            ++n;
        }
    if (n < 3) return false;
    const std::string path = PointFilePath(jaw);
    const std::size_t cut = path.find_last_of('/');
    // The folder is created first, since a case without a point file may not have it yet.
    if (cut != std::string::npos) files::MakeFolders(path.substr(0, cut));
    return WritePointFile(path, found);
}


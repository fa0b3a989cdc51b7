/*
 * Cuts a tooth's mesh with planes and works on the resulting curves: a pick snaps to a curve
 * vertex, and a walk along the curve from there gives a placement point. Curves and points are
 * held in mesh coordinates; GetWorldTransformRef(true) leads into them from the world and
 * GetWorldTransformRef(false) back out for display. The tooth must be set first, and sections cut
 * or a record loaded, before a pick has anything to snap to. Cutting and picking leave the
 * placement points alone, so ComputePlacementPoints must follow them; loading a record runs it
 * itself.
 */
#include "treatment/ToothButtonReferenceInfo.h"

#include "core/CheckedValue.h"
#include "core/CommonMethod.h"
#include "core/ToothLocalFrame.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "platform/ui.h"

#include <vtkActor.h>
#include <vtkCellData.h>
#include <vtkCutter.h>
#include <vtkIdList.h>
#include <vtkOpenGLActor.h>
#include <vtkPlane.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSphereSource.h>
#include <vtkTransform.h>
#include <vtkUnsignedCharArray.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Six reference points of four floats each. It must equal the element count of Points, since
// FromBytes copies sizeof Points bytes out of a record this long.
constexpr int kFloats = 24;

Vector3d Point(vtkPolyData* mesh, vtkIdType id) {
    double p[3];
    mesh->GetPoint(id, p);
    return Vector3d(p[0], p[1], p[2]);
}

}  // namespace

// Staging area for Parse: members are overwritten only after the whole record has been accepted,
// so a rejected one leaves the object as it was.
struct ToothButtonReferenceInfo::Record {
    float points[kFloats];
    vtkSmartPointer<vtkPolyData> sections[2];
};

ToothButtonReferenceInfo::ToothButtonReferenceInfo() {
    // -1 marks a point as unset; ComputeSection tests the coordinates for it and
    // ComputePlacementPoint the id.
    for (auto& point : Points)
        for (float& v : point) v = -1.0f;
    vtkNew<vtkSphereSource> sphere;
    sphere->SetThetaResolution(16);
    sphere->SetPhiResolution(8);
    sphere->Update();
    MarkerMesh->DeepCopy(sphere->GetOutput());
    MarkerMapper->SetInputData(MarkerMesh);
    // The markers share one sphere mesh and mapper and differ only in position. They stay hidden
    // until PlaceMarker gives them one.
    for (auto& marker : Markers) {
        marker = vtkSmartPointer<vtkOpenGLActor>::New();
        marker->SetMapper(MarkerMapper);
        marker->GetProperty()->SetColor(1, 0, 0);
        marker->VisibilityOff();
    }
    for (int k = 0; k < 2; ++k) {
        Sections[k] = vtkSmartPointer<vtkPolyData>::New();
        SectionMappers[k] = vtkSmartPointer<vtkPolyDataMapper>::New();
        SectionMappers[k]->SetInputData(Sections[k]);
        SectionMappers[k]->SetColorModeToMapScalars();
        SectionActors[k] = vtkSmartPointer<vtkOpenGLActor>::New();
        SectionActors[k]->SetMapper(SectionMappers[k]);
    }
}

ToothButtonReferenceInfo::~ToothButtonReferenceInfo() {
    // The renderer is not owned, so once set it must still exist when this object is destroyed.
    if (!Renderer) return;
    for (auto& actor : SectionActors) Renderer->RemoveActor(actor);
    for (auto& marker : Markers) Renderer->RemoveActor(marker);
}

bool ToothButtonReferenceInfo::IsMolar(int n) { return n < 4 || (n >= 14 && n <= 19) || n > 29; }

vtkActor* ToothButtonReferenceInfo::GetSectionActor(int section) const { return SectionActors[section]; }
vtkActor* ToothButtonReferenceInfo::GetMarker(int index) const { return Markers[index]; }

void ToothButtonReferenceInfo::AddToRenderer(vtkRenderer* renderer) {
    Renderer = renderer;
    if (!renderer) return;
    for (auto& actor : SectionActors) renderer->AddActor(actor);
    for (auto& marker : Markers) renderer->AddActor(marker);
}

// Without a tooth the point is passed through unchanged, and the result is true in either case.
bool ToothButtonReferenceInfo::WorldToMeshPoint(const float point[3], int, float out[3]) {
    double p[3] = {point[0], point[1], point[2]};
    if (Tooth) Tooth->GetWorldTransformRef(true)->TransformPoint(p, p);
    for (int k = 0; k < 3; ++k) out[k] = static_cast<float>(p[k]);
    return true;
}

// Dereferences the tooth without a check, so callers test for it first. The argument is in mesh
// coordinates, which frame 0 treats as its world.
Vector3d ToothButtonReferenceInfo::InFrame0(const Vector3d& p) const { return Tooth->GetFrame(0)->WorldToLocalPoint(p); }

void ToothButtonReferenceInfo::RenderScene() {
    if (Renderer && Renderer->GetRenderWindow()) Renderer->GetRenderWindow()->Render();
}

void ToothButtonReferenceInfo::ComputeSections() {
    if (!Tooth || !Tooth->GetJawAssembly()) return;
    JawAssembly* jaw = Tooth->GetJawAssembly();
    ToothLocalFrame* pose = Tooth->GetFrame(1);
    double o[3], n[3];
    // The pose is carried through the jaw's transform into the world and then through the tooth's
    // inverse into mesh coordinates, because the cutter runs on the untransformed mesh.
    const Vector3d origin = jaw->TransformPoint(pose->HomePoint);
    const Vector3d normal = jaw->TransformVector(pose->GetXAxis());
    o[0] = origin.x, o[1] = origin.y, o[2] = origin.z;
    n[0] = normal.x, n[1] = normal.y, n[2] = normal.z;
    vtkTransform* inverse = Tooth->GetWorldTransformRef(true);
    inverse->TransformPoint(o, o);
    inverse->TransformVector(n, n);
    const Vector3d O(o[0], o[1], o[2]), N(n[0], n[1], n[2]);
    // Section 0 lies on the positive side of frame 0's X axis and section 1 on the negative side,
    // which is the split PickReferencePoint relies on. Other teeth recut section 0 only.
    if (IsMolar(Tooth->GetToothNumber())) {
        const Vector3d x0 = Tooth->GetFrame(0)->GetXAxis();
        ComputeSection(0, O + static_cast<double>(Spacing) * x0, N);
        ComputeSection(1, O - static_cast<double>(Spacing) * x0, N);
    } else {
        ComputeSection(0, O, N);
    }
    RenderScene();
}

void ToothButtonReferenceInfo::ComputeSection(int k, const Vector3d& origin, const Vector3d& normal) {
    if (!Tooth || !Tooth->GetMesh() || k < 0 || k > 1) return;
    vtkNew<vtkPlane> plane;
    plane->SetOrigin(origin.x, origin.y, origin.z);
    plane->SetNormal(normal.x, normal.y, normal.z);
    vtkNew<vtkCutter> cutter;
    cutter->SetInputData(Tooth->GetMesh());
    cutter->SetCutFunction(plane);
    cutter->Update();
    vtkNew<vtkPolyData> section;
    section->DeepCopy(cutter->GetOutput());
    // Point scalars would take precedence over cell scalars in the mapper, so the attributes
    // inherited from the tooth mesh are dropped and one red value per cell is put in their place.
    section->GetPointData()->Initialize();
    vtkNew<vtkUnsignedCharArray> rgb;
    rgb->SetName("RGB");
    rgb->SetNumberOfComponents(3);
    for (vtkIdType c = 0; c < section->GetNumberOfCells(); ++c) rgb->InsertNextTuple3(255, 0, 0);
    section->GetCellData()->Initialize();
    section->GetCellData()->AddArray(rgb);
    section->GetCellData()->SetActiveScalars("RGB");
    // Copied into the existing object rather than replacing it, because the section's mapper was
    // bound to that object in the constructor.
    Sections[k]->DeepCopy(section);
    SectionActors[k]->SetUserTransform(Tooth->GetWorldTransformRef(false));
    // A new cut renumbers the curve's points, so the stored ids no longer hold. Each set point of
    // this section is snapped again by its coordinates and gets the new id; for section 1 these
    // are slots 1, 3 and 5.
    for (int side = 0; side < 3; ++side) {
        float* r = Points[2 * side + k];
        if (r[0] == -1 || r[1] == -1 || r[2] == -1) continue;
        const int id = NearestSectionPoint(k, Vector3d(r[0], r[1], r[2]));
        // The plane missed the mesh: the old coordinates are kept, and ComputePlacementPoint
        // reports unset for as long as the section is empty.
        if (id < 0) continue;
        const Vector3d p = Point(Sections[k], id);
        r[0] = static_cast<float>(p.x), r[1] = static_cast<float>(p.y), r[2] = static_cast<float>(p.z);
        r[3] = static_cast<float>(id);
        PlaceMarker(2 * side + k);
    }
}

// Linear scan over squared distances, which order the same way as distances and need no root. On a
// tie the lowest id wins, and an empty section gives -1.
int ToothButtonReferenceInfo::NearestSectionPoint(int section, const Vector3d& p) const {
    vtkPolyData* mesh = Sections[section];
    int best = -1;
    double bestDistance = 0;
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
        const double d = (Point(mesh, i) - p).SquaredLength();
        if (best < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

// The marker receives a world position worked out at this moment, unlike the section actors, which
// carry the tooth's transform as their user transform.
void ToothButtonReferenceInfo::PlaceMarker(int index) {
    const float* r = Points[index];
    double p[3] = {r[0], r[1], r[2]};
    if (Tooth) Tooth->GetWorldTransformRef(false)->TransformPoint(p, p);
    Markers[index]->SetPosition(p);
    Markers[index]->VisibilityOn();
}

void ToothButtonReferenceInfo::PickReferencePoint(const double world[3]) {
    if (!Tooth || (Sections[0]->GetNumberOfPoints() == 0 && Sections[1]->GetNumberOfPoints() == 0)) return;
    double l[3] = {world[0], world[1], world[2]};
    Tooth->GetWorldTransformRef(true)->TransformPoint(l, l);
    const Vector3d local(l[0], l[1], l[2]);
    // Frame 0 only decides side and section. The snapping below uses the mesh coordinates, since
    // the curves are stored in those.
    const Vector3d f = InFrame0(local);
    // A pick exactly on the plane y = 0 belongs to neither side and changes nothing.
    if (f.y != 0) {
        const int side = f.y < 0 ? kSideB : kSideC;
        // On a molar, a pick at (-2, 1, 0) in frame 0 is side C, section 1, and so goes to slot 2
        // * 2 + 1 = 5.
        const int section = IsMolar(Tooth->GetToothNumber()) && f.x < 0 ? 1 : 0;
        const int id = NearestSectionPoint(section, local);
        if (id >= 0) {
            const Vector3d p = Point(Sections[section], id);
            float* r = Points[2 * side + section];
            r[0] = static_cast<float>(p.x), r[1] = static_cast<float>(p.y), r[2] = static_cast<float>(p.z);
            r[3] = static_cast<float>(id);
            PlaceMarker(2 * side + section);
        }
    }
    RenderScene();
}

// From the initial 1.5 one step gives 1.7 on either side. Points already picked move with the
// curves, as ComputeSection snaps them again. Only molars use the spacing.
void ToothButtonReferenceInfo::WidenSections() {
    Spacing += kSpacingStep;
    ComputeSections();
}

void ToothButtonReferenceInfo::NarrowSections() {
    Spacing -= kSpacingStep;
    ComputeSections();
}

void ToothButtonReferenceInfo::SetVisible(bool visible) {
    for (auto& actor : SectionActors) actor->SetVisibility(visible);
    for (auto& marker : Markers) marker->SetVisibility(visible);
}

// ---- record ------------------------------------------------------------------------

int ToothButtonReferenceInfo::GetByteSize() {
    // The 24 floats take 96 bytes. This total sizes the buffer in ToBytes, so both must cover the
    // same parts.
    return kFloats * 4 + CommonMeshBlobSize(Sections[0]) + CommonMeshBlobSize(Sections[1]);
}

std::unique_ptr<char[]> ToothButtonReferenceInfo::ToBytes() {
    const int size = GetByteSize();
    auto buffer = std::make_unique<char[]>(static_cast<std::size_t>(size));
    std::memcpy(buffer.get(), Points, kFloats * 4);
    int offset = kFloats * 4;
    // The order, floats first and then section 0 and section 1, is the one Parse reads back.
    for (auto& section : Sections) CommonMeshToBlob(nullptr, buffer.get(), offset, section);
    return buffer;
}

bool ToothButtonReferenceInfo::Parse(const char* buffer, std::size_t size, int& offset, Record& record) {
    // The offset is compared with the size before the subtraction, which is unsigned and would
    // wrap to a huge value if the offset lay beyond the end.
    if (offset < 0 || static_cast<std::size_t>(offset) > size || size - static_cast<std::size_t>(offset) < kFloats * 4)
        return false;
    std::memcpy(record.points, buffer + offset, kFloats * 4);
    // Each point lies within a case and its index is one an int holds (unset: all -1).
    for (int k = 0; k < kFloats; k += 4) {
        const float* r = record.points + k;
        // The upper bound is the largest float below 2^31, so the later cast of the id to int
        // cannot overflow. Whether the id exists in its section is tested in
        // ComputePlacementPoint.
        if (!checked::Coordinates(r, 3) || !checked::InRange(r[3], -1.0, 2147483520.0)) return false;
    }
    // Reading advances a local position; the caller's offset moves only when the whole record has
    // passed.
    int at = offset + kFloats * 4;
    for (auto& section : record.sections) {
        section = vtkSmartPointer<vtkPolyData>::New();
        if (!CommonMeshFromBlobInto(buffer, size, at, section)) return false;
        for (vtkIdType i = 0; i < section->GetNumberOfPoints(); ++i) {
            double p[3];
            section->GetPoint(i, p);
            if (!checked::Coordinates(p, 3)) return false;
        }
    }
    offset = at;
    return true;
}

// Runs the same checks as FromBytes and also moves the offset past an accepted record, so
// successive records can be checked in a row.
bool ToothButtonReferenceInfo::CheckBytes(const char* buffer, std::size_t size, int& offset) {
    Record record;
    return Parse(buffer, size, offset, record);
}

bool ToothButtonReferenceInfo::FromBytes(const char* buffer, std::size_t size, int& offset) {
    Record record;
    if (!Parse(buffer, size, offset, record)) return false;
    std::memcpy(Points, record.points, sizeof Points);
    for (int k = 0; k < 2; ++k) {
        Sections[k]->DeepCopy(record.sections[k]);
        vtkNew<vtkUnsignedCharArray> rgb;
        rgb->SetName("RGB");
        rgb->SetNumberOfComponents(3);
        for (vtkIdType c = 0; c < Sections[k]->GetNumberOfCells(); ++c) rgb->InsertNextTuple3(255, 0, 0);
        // Restores the red cell colours that the mapper draws with, one tuple for each cell of the
        // loaded curve.
        Sections[k]->GetCellData()->AddArray(rgb);
        Sections[k]->GetCellData()->SetActiveScalars("RGB");
        if (Tooth) SectionActors[k]->SetUserTransform(Tooth->GetWorldTransformRef(false));
    }
    SetVisible(false);
    // Placement points are not part of the record but derived from it, so the points and sections
    // must already be in place. Without a tooth they come out unset.
    ComputePlacementPoints();
    // The side bytes are not in the record either, so loading resets them.
    std::memset(SideBytes, 0, sizeof SideBytes);
    return true;
}

// ---- placement points ----------------------------------------------------------------

void ToothButtonReferenceInfo::ComputePlacementPoints() {
    ComputePlacementPoint(0, kSideB);
    ComputePlacementPoint(0, kSideC);
    // Only molars have a second section; for other teeth the section 1 entries are left untouched.
    // Side A has no placement point.
    if (Tooth && IsMolar(Tooth->GetToothNumber())) {
        ComputePlacementPoint(1, kSideB);
        ComputePlacementPoint(1, kSideC);
    }
}

void ToothButtonReferenceInfo::ComputePlacementPoint(int section, int side) {
    if (section < 0 || section > 1 || (side != kSideB && side != kSideC)) return;
    Vector3f& point = side == kSideB ? PlacementB[section] : PlacementC[section];
    float& cell = side == kSideB ? PlacementCellB[section] : PlacementCellC[section];
    vtkPolyData* mesh = Sections[section];
    const float* r = Points[2 * side + section];
    const int id = mesh->GetNumberOfPoints() == 0 ? -1 : static_cast<int>(r[3]);
    // An id may be unset, or may come from a record whose curve has fewer points, so it is checked
    // against the current section before use.
    if (id < 0 || id >= mesh->GetNumberOfPoints() || !Tooth) {
        point.Set(-1, -1, -1);
        cell = -1;
        return;
    }
    // GetPointCells needs the point-to-cell links, which a freshly copied curve may not have.
    mesh->BuildLinks();
    const Vector3d rf = InFrame0(Vector3d(r[0], r[1], r[2]));
    vtkNew<vtkIdList> cells;
    mesh->GetPointCells(id, cells);
    // The reference point normally joins two segments, one for each direction along the curve.
    // Both are tried, and the first walk that is long enough and ends at a greater frame 0 z than
    // its start is taken.
    for (vtkIdType k = 0; k < std::min<vtkIdType>(2, cells->GetNumberOfIds()); ++k) {
        const vtkIdType c = cells->GetId(k);
        vtkIdType count = 0;
        const vtkIdType* ids = nullptr;
        mesh->GetCellPoints(c, count, ids);
        if (count < 2) continue;
        // The segment's other end sets the walking direction: with ids 7 and 9 and a start at 7,
        // the walk heads for 9.
        const vtkIdType other = ids[0] != id ? ids[0] : ids[1];
        Vector3d w;
        if (!WalkAlongSection(section, static_cast<int>(c), id, static_cast<int>(other), kPlacementLength, w)) continue;
        // Placement points lie towards the crown tip.
        if (!(rf.z < InFrame0(w).z)) continue;
        const float at[3] = {static_cast<float>(w.x), static_cast<float>(w.y), static_cast<float>(w.z)};
        const int found = Tooth->FindClosestCell(at);
        if (found == -1) AppMessageBox("Button 放置点计算失败!", MB_OK);
        point.Set(at[0], at[1], at[2]);
        cell = static_cast<float>(found);
        return;
    }
}

bool ToothButtonReferenceInfo::WalkAlongSection(int section, int cell, int start, int next, double length,
                                                Vector3d& out) const {
    vtkPolyData* mesh = Sections[section];
    const vtkIdType points = mesh->GetNumberOfPoints();
    if (start < 0 || next < 0 || start >= points || next >= points) return false;
    mesh->BuildLinks();
    Vector3d p = Point(mesh, start), q = Point(mesh, next);
    // The walk's invariant: p to q is the current segment, and before and walked are the arc
    // lengths at its two ends. With segments of 1.5 and a length of 4, walked goes 1.5, 3.0, 4.5
    // and the loop stops with before at 3.0.
    double before = 0, walked = (q - p).Length();
    vtkNew<vtkIdList> cells;
    // Each step enters a new cell; a closed section is walked at most once round.
    for (vtkIdType steps = 0; length > walked; ++steps) {
        if (steps > mesh->GetNumberOfCells()) return false;
        mesh->GetPointCells(next, cells);
        vtkIdType following = -1;
        // Of the cells meeting at this point, the one not just walked leads onward. Taking the
        // current cell again would send the walk back to where it came from.
        for (vtkIdType k = 0; k < std::min<vtkIdType>(2, cells->GetNumberOfIds()); ++k)
            if (cells->GetId(k) != cell) {
                following = cells->GetId(k);
                break;
            }
        if (following < 0) return false;  // the section ends here
        vtkIdType count = 0;
        const vtkIdType* ids = nullptr;
        mesh->GetCellPoints(following, count, ids);
        if (count < 2) return false;
        const vtkIdType beyond = ids[0] != next ? ids[0] : ids[1];
        cell = static_cast<int>(following);
        p = Point(mesh, next);
        q = Point(mesh, beyond);
        before = walked;
        walked += (q - p).Length();
        next = static_cast<int>(beyond);
    }
    // Interpolates within the last segment: (4 - 3.0) / (4.5 - 3.0) is about 0.67 of the way from
    // p to q. The test avoids dividing by zero on a segment without length.
    const double t = walked > before ? (length - before) / (walked - before) : 0.0;
    out = p + t * (q - p);
    return true;
}

void ToothButtonReferenceInfo::GetPlacementPoint(float& x, float& y, float& z) const {
    x = PlacementB[0].x, y = PlacementB[0].y, z = PlacementB[0].z;
}

// Any side other than kSideB reads the C values. The section is not checked here and must be 0 or
// 1.
Vector3f ToothButtonReferenceInfo::GetPlacementPointOf(int section, int side) const {
    return side == kSideB ? PlacementB[section] : PlacementC[section];
}

int ToothButtonReferenceInfo::GetPlacementCell(int section, int side) const {
    return static_cast<int>(side == kSideB ? PlacementCellB[section] : PlacementCellC[section]);
}

// ---- side bytes --------------------------------------------------------------------------

namespace {

// A nonzero flag selects bytes 0 and 1, a zero flag bytes 2 and 3, so index 1 with flag 0 is byte
// 3. An index outside 0 to 1 gives -1, which the setters ignore and GetSideByte answers with 0.
int SideByteIndex(int sideIndex, int sideFlag) {
    if (sideIndex < 0 || sideIndex > 1) return -1;
    return (sideFlag ? 0 : 2) + sideIndex;
}

}  // namespace

void ToothButtonReferenceInfo::SetSideFlag(int sideIndex, int sideFlag) {
    const int i = SideByteIndex(sideIndex, sideFlag);
    if (i >= 0) SideBytes[i] = 1;
}

void ToothButtonReferenceInfo::ClearSideFlag(int sideIndex, int sideFlag) {
    const int i = SideByteIndex(sideIndex, sideFlag);
    if (i >= 0) SideBytes[i] = 0;
}

unsigned char ToothButtonReferenceInfo::GetSideByte(int sideIndex, int sideFlag) const {
    const int i = SideByteIndex(sideIndex, sideFlag);
    return i >= 0 ? SideBytes[i] : 0;
}

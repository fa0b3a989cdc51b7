/*
 * Keeps picked points in each tooth's own coordinates and derives from them what is drawn and what
 * is saved. A pick runs through Toggle, which first tries to remove a nearby point and otherwise
 * fills the first free place of the slot and makes a sphere for it. Points and Markers are
 * parallel tables indexed by slot and place, with Counts beside them, and a place is free when its
 * x equals kEmpty. Spheres hold plain world positions, so UpdateTooth has to run after a tooth
 * moves; the show methods do this before showing. Loading checks the whole block, fills Points and
 * then makes the spheres, which needs the arch to be set.
 */
#include "model/ToothPointMarkers.h"

#include "core/CheckedValue.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "platform/fs.h"

#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkOpenGLActor.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkSphereSource.h>
#include <vtkTransform.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

vtkStandardNewMacro(ToothPointMarkers);

namespace {

// Copying through memcpy works at any address in a byte buffer; the bytes keep the machine's own
// order.
void PutFloat(char* at, float v) { std::memcpy(at, &v, 4); }
void PutInt(char* at, std::int32_t v) { std::memcpy(at, &v, 4); }
float GetFloat(const char* at) {
    float v;
    std::memcpy(&v, at, 4);
    return v;
}
std::int32_t GetInt(const char* at) {
    std::int32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

// The tooth's name carries its slot number. atoi gives 0 for a name that does not start with a
// number, and 0 passes ValidSlot.
int SlotOf(ToothActor* tooth) { return std::atoi(tooth->GetName().c_str()); }

}  // namespace

vtkSmartPointer<ToothPointMarkers> ToothPointMarkers::New(float radius) {
    // Take adopts the reference that New() already holds instead of adding one, so the set is
    // freed with its last smart pointer.
    auto set = vtkSmartPointer<ToothPointMarkers>::Take(New());
    set->SetMarkerRadius(radius);
    return set;
}

// The sphere mesh is refilled in place, and the mapper of each marker draws this same mesh, so
// markers already made change size with it. The radius also sets the distance at which IsNear
// accepts a pick.
void ToothPointMarkers::SetMarkerRadius(float radius) {
    MarkerRadius = radius;
    vtkNew<vtkSphereSource> sphere;
    sphere->SetRadius(radius);
    sphere->SetThetaResolution(100);
    sphere->SetCenter(0.0, 0.0, 0.0);
    sphere->Update();
    MarkerSphere->DeepCopy(sphere->GetOutput());
}

ToothPointMarkers::ToothPointMarkers() {
    // Emptiness is marked in x alone, so all places need this value before Toggle can search for a
    // free one.
    for (auto& slot : Points)
        for (auto& p : slot) p.Set(TaggedPoint3f::kEmpty, TaggedPoint3f::kEmpty, TaggedPoint3f::kEmpty, -1);
    vtkNew<vtkSphereSource> sphere;
    sphere->SetRadius(MarkerRadius);
    sphere->SetThetaResolution(100);
    sphere->Update();
    MarkerSphere->DeepCopy(sphere->GetOutput());
}

ToothPointMarkers::~ToothPointMarkers() { ClearAll(); }

// Each marker has its own mapper, colour and position but shares the one sphere mesh. The local
// reference ends on return, so the returned pointer stays valid only while the marker is a part of
// the assembly.
vtkOpenGLActor* ToothPointMarkers::NewMarker(const Vector3d& position, double r, double g, double b) {
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputData(MarkerSphere);
    vtkNew<vtkOpenGLActor> marker;
    marker->SetMapper(mapper);
    marker->GetProperty()->SetColor(r, g, b);
    marker->SetPosition(position.x, position.y, position.z);
    AddPart(marker);  // the assembly holds it from here on
    return marker;
}

// RemovePart may drop the last reference to the marker, so the borrowed pointer is cleared right
// after it. A place without a marker is left as it is.
void ToothPointMarkers::RemoveMarker(int slot, int index) {
    if (vtkOpenGLActor* marker = Markers[slot][index]) RemovePart(marker);
    Markers[slot][index] = nullptr;
}

// Near means closer than two radii from centre to centre, the distance at which two such spheres
// would touch. With radius 0.4 the limit is about 0.8, and a distance equal to the limit is not
// near.
bool ToothPointMarkers::IsNear(float x, float y, float z, const Vector3d& p) const {
    const double dx = x - p.x, dy = y - p.y, dz = z - p.z;
    const float distance = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
    return distance < 2.0f * MarkerRadius;
}

// Removes the first near point in index order, not the nearest, and at most one per call. False
// also covers a switched-off removal, which Toggle then treats as a pick that adds.
bool ToothPointMarkers::RemovePointNear(int slot, const Vector3d& worldPoint) {
    if (!RemoveOnPick || !ValidSlot(slot) || !Arch) return false;
    ToothActor* tooth = Arch->GetTooth(slot);
    if (!tooth) return false;
    vtkNew<vtkTransform> world;
    // Stored points are in tooth coordinates while the pick is in world coordinates, so each is
    // carried to where the tooth now stands before the distance is measured.
    tooth->GetWorldTransform(world, false);
    for (int i = 0; i < kPointsPerSlot; ++i) {
        TaggedPoint3f& p = Points[slot][i];
        if (IsEmpty(p)) continue;
        float in[3] = {p.x, p.y, p.z}, out[3];
        world->TransformPoint(in, out);
        if (!IsNear(out[0], out[1], out[2], worldPoint)) continue;
        p.Set(TaggedPoint3f::kEmpty, TaggedPoint3f::kEmpty, TaggedPoint3f::kEmpty, -1);
        RemoveMarker(slot, i);
        // ReplacePoint fills places without raising the count, so the slot can hold more points
        // than it counts; the test keeps the count from going below zero.
        if (Counts[slot] > 0) --Counts[slot];
        return true;
    }
    return false;
}

void ToothPointMarkers::Toggle(int slot, const Vector3d& worldPoint, int tag, Limit limit) {
    if (!Arch || !ValidSlot(slot)) return;
    ToothActor* tooth = Arch->GetTooth(slot);
    if (!tooth) return;
    // Removal comes before the limit, so with three points already set a pick near one of them
    // still takes it away, while a pick elsewhere does nothing.
    if (RemovePointNear(slot, worldPoint)) return;
    if (limit == Limit::ThreeInAll && GetTotalPointCount() >= 3) return;
    // The first hole is reused, so indices do not tell the order of picking: with places 0, 1 and
    // 2 filled and 1 removed, the next point goes to 1. A slot with all 100 places filled ignores
    // the pick.
    int index = 0;
    while (index < kPointsPerSlot && !IsEmpty(Points[slot][index])) ++index;
    if (index == kPointsPerSlot) return;
    Markers[slot][index] = NewMarker(worldPoint, 1.0, 0.0, 0.0);
    // The marker takes the world position, but the point is stored through the inverse transform
    // so that it stays with the tooth when the tooth moves.
    vtkNew<vtkTransform> inverse;
    tooth->GetWorldTransform(inverse, true);
    float in[3] = {float(worldPoint.x), float(worldPoint.y), float(worldPoint.z)}, out[3];
    inverse->TransformPoint(in, out);
    Points[slot][index].Set(out[0], out[1], out[2], tag);
    ++Counts[slot];
}

void ToothPointMarkers::AddPointWithTag(int slot, const Vector3d& worldPoint, int tag) {
    Toggle(slot, worldPoint, tag, Limit::None);
}

void ToothPointMarkers::AddPointLimited(int slot, const Vector3d& worldPoint) {
    Toggle(slot, worldPoint, -1, Limit::ThreeInAll);
}

// Visits all places instead of stopping at the count, since removals leave holes and the count may
// be lower than the number of points.
void ToothPointMarkers::ClearTooth(int slot) {
    if (!ValidSlot(slot)) return;
    for (int i = 0; i < kPointsPerSlot; ++i) {
        Points[slot][i].Set(TaggedPoint3f::kEmpty, TaggedPoint3f::kEmpty, TaggedPoint3f::kEmpty, -1);
        RemoveMarker(slot, i);
    }
    Counts[slot] = 0;
}

void ToothPointMarkers::ClearAll() {
    for (int slot = 0; slot < kSlotCount; ++slot) ClearTooth(slot);
}

void ToothPointMarkers::ClearJaw(int jaw) {
    if (jaw == 0)
        for (int slot = 0; slot <= 16; ++slot) ClearTooth(slot);
    else if (jaw == 1)
        for (int slot = 17; slot < kSlotCount; ++slot) ClearTooth(slot);
}

int ToothPointMarkers::GetTotalPointCount() const {
    int total = 0;
    for (int c : Counts) total += c;
    return total;
}

// Recomputes marker positions from the stored points and leaves the points alone, so repeated
// calls do not add up rounding errors. Points without a marker, as after ReadBytes alone, are
// skipped.
void ToothPointMarkers::UpdateTooth(ToothActor* tooth) {
    if (!tooth) return;
    const int slot = SlotOf(tooth);
    if (!ValidSlot(slot)) return;
    vtkNew<vtkTransform> world;
    tooth->GetWorldTransform(world, false);
    for (int i = 0; i < kPointsPerSlot; ++i) {
        const TaggedPoint3f& p = Points[slot][i];
        if (IsEmpty(p) || !Markers[slot][i]) continue;
        float in[3] = {p.x, p.y, p.z}, out[3];
        world->TransformPoint(in, out);
        Markers[slot][i]->SetPosition(out[0], out[1], out[2]);
    }
}

// Any jaw not named "Upper Arch" is handled as the lower one. Slots without a tooth need no test
// here because UpdateTooth returns on null.
void ToothPointMarkers::UpdateJaw(JawAssembly* jaw) {
    if (!jaw || !Arch) return;
    const bool upper = jaw->GetName() == "Upper Arch";
    const int first = upper ? 0 : 17, last = upper ? 16 : kSlotCount - 1;
    for (int slot = first; slot <= last; ++slot) UpdateTooth(Arch->GetTooth(slot));
}

void ToothPointMarkers::SetShowPoints(bool show) {
    if (show && Arch) {
        UpdateJaw(Arch->UpperJaw);
        UpdateJaw(Arch->LowerJaw);
    }
    ShowFlag = show;
    if (show) ShowPoints(true);
}

void ToothPointMarkers::ShowPoints(bool show) {
    if (show && Arch) {
        UpdateJaw(Arch->UpperJaw);
        UpdateJaw(Arch->LowerJaw);
    }
    if (show)
        VisibilityOn();
    else
        VisibilityOff();
}

// This sets the visibility of single markers, apart from that of the assembly which ShowPoints
// switches; a marker is drawn only when both are on.
void ToothPointMarkers::ShowUpperJawPoints(bool show) {
    if (show && Arch) UpdateJaw(Arch->UpperJaw);
    for (int slot = 0; slot <= 16; ++slot)
        for (vtkOpenGLActor* m : Markers[slot])
            if (m) m->SetVisibility(show);
}

void ToothPointMarkers::ShowLowerJawPoints(bool show) {
    if (show && Arch) UpdateJaw(Arch->LowerJaw);
    for (int slot = 17; slot < kSlotCount; ++slot)
        for (vtkOpenGLActor* m : Markers[slot])
            if (m) m->SetVisibility(show);
}

void ToothPointMarkers::ShowToothPoints(int slot, bool show) {
    if (!ValidSlot(slot)) return;
    if (show && Arch) UpdateTooth(Arch->GetTooth(slot));
    for (vtkOpenGLActor* m : Markers[slot])
        if (m) m->SetVisibility(show);
}

// The colour belongs to the present markers only. One made later starts red from a pick, or blue
// from ReplacePoint or RebuildMarkers.
void ToothPointMarkers::SetToothPointColor(int slot, float r, float g, float b) {
    if (!ValidSlot(slot)) return;
    for (int i = 0; i < kPointsPerSlot; ++i)
        if (!IsEmpty(Points[slot][i]) && Markers[slot][i]) Markers[slot][i]->GetProperty()->SetColor(r, g, b);
}

// Callers check the arch and the slot first, because neither is tested here. The old marker must
// go before the new one takes its place in the table, or it would stay in the assembly with
// nothing pointing to it.
void ToothPointMarkers::ReplacePoint(int slot, int index, const Vector3d& worldPoint) {
    ToothActor* tooth = Arch->GetTooth(slot);
    if (!IsEmpty(Points[slot][index])) {
        Points[slot][index].Set(TaggedPoint3f::kEmpty, TaggedPoint3f::kEmpty, TaggedPoint3f::kEmpty, -1);
        RemoveMarker(slot, index);
    }
    Markers[slot][index] = NewMarker(worldPoint, 0.0, 0.0, 1.0);
    // The output starts as the world point, so a slot without a tooth stores that point unchanged.
    float in[3] = {float(worldPoint.x), float(worldPoint.y), float(worldPoint.z)}, out[3] = {in[0], in[1], in[2]};
    if (tooth) {
        vtkNew<vtkTransform> inverse;
        tooth->GetWorldTransform(inverse, true);
        inverse->TransformPoint(in, out);
    }
    Points[slot][index].Set(out[0], out[1], out[2], -1);
}

void ToothPointMarkers::SetPoints9And10(int slot, const Vector3d& p9, const Vector3d& p10) {
    if (!Arch || !ValidSlot(slot)) return;
    ReplacePoint(slot, 9, p9);
    ReplacePoint(slot, 10, p10);
}

void ToothPointMarkers::SetPoints0And1(int slot, const Vector3d& p0, const Vector3d& p1) {
    if (!Arch || !ValidSlot(slot)) return;
    ReplacePoint(slot, 0, p0);
    ReplacePoint(slot, 1, p1);
}

void ToothPointMarkers::GetUnplacedWorldTransform(ToothActor* tooth, vtkTransform* out) {
    JawAssembly* jaw = tooth->GetJawAssembly();
    out->Identity();
    // With PostMultiply each matrix acts after those before it, so a point passes them in the
    // order written. Each motion stands between a frame matrix and its inverse; with both motions
    // at identity the pairs cancel and the point stays where it was.
    out->PostMultiply();
    if (jaw) out->Concatenate(jaw->GetFrame()->GetMatrix());
    ToothLocalFrame* f0 = tooth->GetFrame(0);
    out->Concatenate(f0->GetMatrix());
    out->Concatenate(tooth->GetMotionTransform()->GetMatrix());
    out->Concatenate(f0->GetInverseMatrix());
    if (jaw) {
        out->Concatenate(jaw->GetMotion()->GetMatrix());
        out->Concatenate(jaw->GetFrame()->GetInverseMatrix());
    }
    out->Update();
}

// The transformed coordinates go only into the buffer and Points keeps its values. Empty places,
// and points of slots without a tooth, are written as stored, so an empty place can be recognised
// on reading.
std::string ToothPointMarkers::WriteBytes() {
    std::string buffer(kByteSize, '\0');
    char* at = buffer.data();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        ToothActor* tooth = Arch ? Arch->GetTooth(slot) : nullptr;
        vtkNew<vtkTransform> w;
        if (tooth) GetUnplacedWorldTransform(tooth, w);
        // The write position advances over empty places too, which keeps the layout fixed: slot 2,
        // place 5 is record 205 and starts at byte 3280.
        for (int i = 0; i < kPointsPerSlot; ++i, at += kRecordSize) {
            const TaggedPoint3f& p = Points[slot][i];
            float out[3] = {p.x, p.y, p.z};
            if (tooth && !IsEmpty(p)) {
                float in[3] = {p.x, p.y, p.z};
                w->TransformPoint(in, out);
            }
            PutFloat(at, out[0]);
            PutFloat(at + 4, out[1]);
            PutFloat(at + 8, out[2]);
            PutInt(at + 12, p.tag);
        }
    }
    return buffer;
}

// The length is matched before any record is read, so the loop stays inside the buffer. If x is
// unset, y and z may each be unset or a coordinate; if x is set, all three must pass the
// coordinate check.
bool ToothPointMarkers::IsSoundBlock(const char* buffer, int length) {
    if (!buffer || (length != kByteSize && length != kUntaggedByteSize)) return false;
    const int recordSize = length == kUntaggedByteSize ? 12 : kRecordSize;
    auto unsetOrCoordinate = [](float v) { return v == TaggedPoint3f::kEmpty || checked::Coordinate(v); };
    for (int r = 0; r < kSlotCount * kPointsPerSlot; ++r) {
        const char* at = buffer + r * recordSize;
        const float x = GetFloat(at), y = GetFloat(at + 4), z = GetFloat(at + 8);
        const bool sound = x == TaggedPoint3f::kEmpty ? unsetOrCoordinate(y) && unsetOrCoordinate(z)
                                                      : checked::Coordinate(x) && checked::Coordinate(y) &&
                                                            checked::Coordinate(z);
        if (!sound) return false;
    }
    return true;
}

bool ToothPointMarkers::ReadBytes(const char* buffer, int length) {
    // The whole block is checked before the first write, which is what leaves the set unchanged on
    // refusal. Markers and counts are not touched here.
    if (!IsSoundBlock(buffer, length)) return false;
    const bool untagged = length == kUntaggedByteSize;
    const int recordSize = untagged ? 12 : kRecordSize;
    for (int r = 0; r < kSlotCount * kPointsPerSlot; ++r) {
        const char* at = buffer + r * recordSize;
        // Record 205 goes to slot 2, place 5; it is read from byte 3280 with tags and from byte
        // 2460 without.
        TaggedPoint3f& p = Points[r / kPointsPerSlot][r % kPointsPerSlot];
        p.Set(GetFloat(at), GetFloat(at + 4), GetFloat(at + 8), untagged ? -1 : GetInt(at + 12));
    }
    return true;
}

bool ToothPointMarkers::SaveFile(const char* path) {
    return path != nullptr && files::ReplaceFile(path, WriteBytes());
}

bool ToothPointMarkers::LoadFile(const char* path) {
    std::string bytes;
    // The upper bound on the size makes the later cast to int lossless; the exact length is
    // checked by ReadBytes.
    if (!path || !files::ReadFile(path, bytes) || bytes.size() > static_cast<std::size_t>(kByteSize)) return false;
    if (!ReadBytes(bytes.data(), static_cast<int>(bytes.size()))) return false;
    RebuildMarkers();
    SetShowPoints(false);
    return true;
}

// Points of a missing tooth stay stored but get no marker, as there is no transform to place them
// with.
void ToothPointMarkers::RebuildMarkers() {
    if (!Arch) return;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        ToothActor* tooth = Arch->GetTooth(slot);
        if (!tooth) continue;
        vtkNew<vtkTransform> world;
        tooth->GetWorldTransform(world, false);
        for (int i = 0; i < kPointsPerSlot; ++i) {
            const TaggedPoint3f& p = Points[slot][i];
            if (IsEmpty(p)) continue;
            float in[3] = {p.x, p.y, p.z}, out[3];
            world->TransformPoint(in, out);
            // The old sphere leaves the assembly before its pointer is overwritten, since that
            // pointer is the only way to remove it.
            if (Markers[slot][i]) RemoveMarker(slot, i);
            Markers[slot][i] = NewMarker(Vector3d(out[0], out[1], out[2]), 0.0, 0.0, 1.0);
            ++Counts[slot];
        }
    }
}

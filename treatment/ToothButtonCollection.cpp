/*
 * Manages the attachments on the teeth of both jaws in a grid of tooth slot by attachment slot. A
 * click on a crown goes through PutItem, which chooses the type and a free place; records from a
 * file go through ParseJaw and ReadJaw; both paths end in Install. One attachment at a time can be
 * selected, and the handles that move it stand round it. Slots 0 to 16 are the upper jaw and those
 * from 17 the lower. The renderer, the handles and the type meshes have to be set up before
 * attachments are placed.
 */
#include "treatment/ToothButtonCollection.h"

#include "app/IBracketHost.h"
#include "app/IPanelOverlayTools.h"
#include "collision/CollidableMesh.h"
#include "core/CheckedValue.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/AndrewsPlane.h"
#include "model/ClinicalCrownMajorAxis.h"
#include "model/JawAssembly.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "platform/fs.h"
#include "platform/ui.h"
#include "scene/ToothRenderer.h"
#include "treatment/BracketGroupInfo.h"
#include "treatment/CrownPointNormals.h"
#include "treatment/ToothButtonActor.h"
#include "treatment/ToothButtonHandles.h"
#include "treatment/ToothButtonReferenceInfo.h"

#include <vtkAssembly.h>
#include <vtkMatrix4x4.h>
#include <vtkPolyData.h>
#include <vtkPolyDataCollection.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kRecord = ToothButtonActor::kRecordSize;

void SetColor(ToothButtonActor* a, const double rgb[3]) {
    if (a) a->GetProperty()->SetColor(rgb[0], rgb[1], rgb[2]);
}

// Copies the bytes instead of casting the pointer: records are 121 bytes long, so an integer can
// lie at an odd address. The caller makes sure that four bytes are there.
std::int32_t GetInt(const std::string& bytes, std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

void PutInt(std::string& bytes, std::size_t at, std::int32_t v) { std::memcpy(&bytes[at], &v, 4); }

// The pick point and the three directions of a record lie within a case:
// an attachment placed beyond it would stand far from its tooth.
bool RecordIsSound(const char* record) {
    double v[12];
    // The twelve doubles start at 25, behind six 4-byte integers and the side flag, and are not
    // aligned there.
    std::memcpy(v, record + 25, sizeof v);
    return checked::Coordinates(v, 12);
}

std::vector<std::string> BracketGroupEntries(const std::string& group) { return BracketGroupInfo::GroupEntries(group); }
std::vector<std::string> EntryFields(const std::string& entry) { return BracketGroupInfo::EntryFields(entry); }

}  // namespace

// The order of the corners carries meaning: adding 1 to the index steps along z (1.85742 to 1.22),
// 2 along x and 4 along y. The direction and levelling code subtracts corners 0, 1 and 2 on that
// basis. Carried starts equal to Model, so a box read before its first update gives model
// coordinates.
AttachmentBox::AttachmentBox() {
    static constexpr float kCorners[8][3] = {
        {-1.68597f, 0.3f, 1.85742f},  {-1.68597f, 0.3f, 1.22f},  {1.68597f, 0.3f, 1.85742f},  {1.68597f, 0.3f, 1.22f},
        {-1.68597f, -0.3f, 1.85742f}, {-1.68597f, -0.3f, 1.22f}, {1.68597f, -0.3f, 1.85742f}, {1.68597f, -0.3f, 1.22f}};
    for (int i = 0; i < 8; ++i) {
        Model[i] = Vector3f(kCorners[i]);
        Carried[i] = Model[i];
    }
}

ToothButtonCollection::ToothButtonCollection() {
    for (int slot = 0; slot < kSlots; ++slot) {
        // Lower teeth stand the other way round in their jaw.
        Angles[slot] = {0.0f, 0.0f, slot < 17 ? 0.0f : 180.0f};
        Offsets[slot] = 0.0f;
    }
}

// A renderer holds references to its actors, so without these calls it would go on drawing
// attachments and handles whose collection is gone.
ToothButtonCollection::~ToothButtonCollection() {
    for (auto& row : Attachments)
        for (auto& a : row)
            if (a && Renderer) a->RemoveFromRenderer(Renderer);
    if (Handles && Renderer) Renderer->RemoveActor(Handles);
}

void ToothButtonCollection::SetRenderer(vtkRenderer* renderer) { Renderer = renderer; }

// Null when the renderer is missing or of another class; the pick methods then find nothing, while
// adding and removing actors still works.
ToothRenderer* ToothButtonCollection::Picker() const { return ToothRenderer::SafeDownCast(Renderer); }

// Jaw 0 gives slots 0 to 16 and jaw 1 gives 17 to the end. Another value, such as the -1 of
// SaveFile and LoadFile, fails both tests and gives all slots.
void ToothButtonCollection::Range(int jaw, int& first, int& last) {
    first = jaw == 1 ? 17 : 0;
    last = jaw == 0 ? 16 : kSlots - 1;
}

// ---- set-up ------------------------------------------------------------------------

bool ToothButtonCollection::SetTypeMeshes(vtkPolyDataCollection* meshes) {
    if (!meshes) return false;
    if (meshes->GetNumberOfItems() > kMaxTypes) {
        AppMessageBox("m_pButtonTypeMappers数组个数不够!", MB_OK);
        return false;
    }
    MapperCount = meshes->GetNumberOfItems();
    meshes->InitTraversal();
    for (int i = 0; i < MapperCount; ++i) CreateTypeMapper(i, meshes->GetNextItem());
    // Entries left over from a larger library are cleared, so a type index that is no longer valid
    // finds no mapper. Attachments already placed hold a reference to their old mapper and keep
    // their shape.
    for (int i = MapperCount; i < kMaxTypes; ++i) Mappers[i] = nullptr;
    return true;
}

void ToothButtonCollection::SetTypeMeshes(IPanelTypeLibrary* library) {
    if (library) SetTypeMeshes(library->GetMeshes());
}

void ToothButtonCollection::CreateTypeMapper(int index, vtkPolyData* mesh) {
    if (index < 0 || index >= kMaxTypes) return;
    Mappers[index] = vtkSmartPointer<vtkPolyDataMapper>::New();
    Mappers[index]->SetInputData(mesh);
}

CrownPointNormals* ToothButtonCollection::GetCrownNormals(int slot) {
    if (slot < 0 || slot >= kSlots) return nullptr;
    // Made on first request and owned by the collection; the caller gets a pointer that it must
    // not delete.
    if (!CrownNormals[slot]) CrownNormals[slot] = std::make_unique<CrownPointNormals>();
    return CrownNormals[slot].get();
}

void ToothButtonCollection::SetToothAngles(int slot, float ax, float ay, float az) {
    if (slot >= 0 && slot < kSlots) Angles[slot] = {ax, ay, az};
}

void ToothButtonCollection::SetToothOffset(int slot, float offset) {
    if (slot >= 0 && slot < kSlots) Offsets[slot] = offset;
}

ToothButtonActor* ToothButtonCollection::GetAttachment(int slot, int attachmentSlot) const {
    if (slot < 0 || slot >= kSlots || attachmentSlot < 0 || attachmentSlot >= kPerTooth) return nullptr;
    return Attachments[slot][attachmentSlot];
}

// Size class 1 and any unknown class give the full size, so an odd value in a file still produces
// a visible attachment.
float ToothButtonCollection::ScaleOf(int sizeClass) const {
    switch (sizeClass) {
    case 0: return 0.7f;
    case 2: return 1.2f;
    default: return 1.0f;
    }
}

// ---- editing -----------------------------------------------------------------------------

bool ToothButtonCollection::Install(vtkSmartPointer<ToothButtonActor> a, int slot, int attachmentSlot, bool newlyPlaced) {
    // Type and size class must be set before this, and the type must have a mapper: PutItem and
    // ParseJaw check that first. SetMapper also turns the colour white, which is why the normal
    // colour is set further down.
    a->SetMapper(Mappers[a->GetType()]);
    a->SetUniformScale(ScaleOf(a->GetSizeClass()));
    a->SetCollection(this);
    // A new attachment without a frame would stand in no direction; one read
    // back keeps the frame it had rather than being lost.
    if (!a->Rebuild(Kind == 1) && newlyPlaced) return false;
    const std::array<float, 3>& angles = Angles[slot];
    a->ApplyOrientation(angles[0], angles[1], angles[2], Offsets[slot]);
    // The attachment joins the renderer and the assembly only after the frame check, so a refused
    // one leaves nothing to undo.
    a->AddToRenderer(Renderer);
    a->AddToAssembly(AttachmentAssembly);
    a->SetToothSlot(slot);
    a->SetAttachmentSlot(attachmentSlot);
    SetColor(a, kNormalColor);
    Attachments[slot][attachmentSlot] = a;
    return true;
}

ToothButtonActor* ToothButtonCollection::PutAttachment(const double point[3], int cell, ToothActor* tooth,
                                                       const std::string&, int type) {
    return PutItem(point, cell, tooth, type, false);
}

ToothButtonActor* ToothButtonCollection::PutItem(const double point[3], int cell, ToothActor* tooth, int type,
                                                 bool bracket) {
    const bool axesLoaded = CrownAxes && CrownAxes->IsLoaded();
    // A bracket takes its first axis from the crown axes and is refused until they are loaded.
    // Other items can do without: Place then chooses a frame axis.
    if (bracket && !axesLoaded) return nullptr;
    // With no current type nothing is placed, even when the call names a type of its own; the
    // click only puts the handles away.
    if (CurrentType == -1) {
        if (Selected) ShowHandles(Selected, false);
        return nullptr;
    }
    const int t = type == -1 ? CurrentType : type;
    // A type without a mapper has no shape to place.
    if (t < 0 || t >= MapperCount || !Mappers[t] || !tooth) return nullptr;
    const int i = tooth->GetToothNumber();
    if (i < 0 || i >= kSlots) return nullptr;
    // Brackets and items with an explicit type go only onto a tooth whose first place is empty.
    // Other items take the next free place, so a tooth can carry several.
    if ((bracket || type != -1) && Attachments[i][0]) return nullptr;
    int j = 0;
    while (j < kPerTooth && Attachments[i][j]) ++j;
    if (j == kPerTooth) {
        AppMessageBox("Attachment Already Been Put On This Side of The Tooth!", MB_OK);
        return nullptr;
    }
    const float world[3] = {static_cast<float>(point[0]), static_cast<float>(point[1]), static_cast<float>(point[2])};
    float local[3];
    if (ReferenceInfos[i]) {
        ReferenceInfos[i]->WorldToMeshPoint(world, cell, local);
    } else {
        double p[3] = {point[0], point[1], point[2]};
        // The argument true asks for the world-to-mesh direction, the reverse of the false used
        // elsewhere here. Place and the stored pick point work in mesh coordinates.
        tooth->GetWorldTransformRef(true)->TransformPoint(p, p);
        for (int k = 0; k < 3; ++k) local[k] = static_cast<float>(p[k]);
    }
    auto a = vtkSmartPointer<ToothButtonActor>::New();
    float axis[3];
    const bool withAxis = (bracket || Kind == 1) && axesLoaded;
    if (withAxis) {
        const Vector3d v = CrownAxes->GetAxisVector(i, true);
        axis[0] = static_cast<float>(v.x), axis[1] = static_cast<float>(v.y), axis[2] = static_cast<float>(v.z);
    }
    if (!a->Place(local, cell, tooth, withAxis ? axis : nullptr)) return nullptr;
    // Set before Install, which picks the mapper and the scale from these two values.
    a->SetType(t);
    a->SetSizeClass(SizeClass);
    a->SetSideIndex(0);
    a->SetSideFlag(0);
    if (!Install(a, i, j, true)) return nullptr;
    Boxes[i].UpdateFlag = 1;
    // Comes after Install, because the handles take their angles from the tooth slot that Install
    // has just written.
    ShowHandles(a, true);
    Select(a);
    return a;
}

void ToothButtonCollection::PlaceItem(const double point[3], int cell, ToothActor* tooth, const std::string&,
                                      int groupValue) {
    PutItem(point, cell, tooth, groupValue, PlacesBrackets());
}

bool ToothButtonCollection::PlaceTypedItem(const double point[3], int cell, ToothActor* tooth, int type) {
    if (!PutItem(point, cell, tooth, type, PlacesBrackets())) return false;
    // PutItem leaves the new item highlighted with its handles showing; here both are undone, so
    // that a series of items can be placed without handles in the way.
    ReleaseSelection();
    return true;
}

ToothButtonActor* ToothBracketCollection::PutBracket(const double point[3], int cell, ToothActor* tooth,
                                                     const std::string&, int type) {
    return PutItem(point, cell, tooth, type, true);
}

void ToothButtonCollection::Select(ToothButtonActor* a) {
    // The old selection gets its colour back before the pointer is replaced; afterwards nothing
    // would lead to it. A null argument is fine, as SetColor ignores it.
    if (Selected && Selected != a) SetColor(Selected, kNormalColor);
    Selected = a;
    SetColor(Selected, kSelectedColor);
}

vtkProp* ToothButtonCollection::PickAttachment(int x, int y) {
    ToothRenderer* picker = Picker();
    return picker && AttachmentAssembly ? picker->PickProp(x, y, AttachmentAssembly) : nullptr;
}

ToothButtonHandleActor* ToothButtonCollection::PickHandle(int x, int y) {
    ToothRenderer* picker = Picker();
    if (!picker || !Handles) return nullptr;
    return ToothButtonHandleActor::SafeDownCast(picker->PickProp(x, y, Handles));
}

void ToothButtonCollection::SelectAttachment(int x, int y, int, ToothButtonActor* picked,
                                             ToothButtonHandleActor* handle) {
    if (picked && picked == Selected) {
        // A click on the selected attachment toggles its handles. If that hides them the selection
        // ends too; if they had been hidden before, the click brings them back and the attachment
        // stays selected.
        ShowHandles(Selected, !AreHandlesVisible());
        if (!AreHandlesVisible()) {
            SetColor(Selected, kNormalColor);
            Selected = nullptr;
        }
        return;
    }
    if (picked) {
        // With a handle under the same point the click belongs to the handle, and the attachment
        // behind it is not selected.
        if (handle) return;
        ShowHandles(picked, true);
        Select(picked);
        return;
    }
    // A click that meets no attachment ends the selection, unless it falls on a handle: DragHandle
    // still needs Selected then.
    if (!PickHandle(x, y) && Selected) {
        SetColor(Selected, kNormalColor);
        ShowHandles(Selected, false);
        Selected = nullptr;
    }
}

bool ToothButtonCollection::PickAndSelect(int x, int y) {
    ToothButtonActor* picked = ToothButtonActor::SafeDownCast(PickAttachment(x, y));
    ToothButtonHandleActor* handle = AreHandlesVisible() ? PickHandle(x, y) : nullptr;
    SelectAttachment(x, y, 0, picked, handle);
    return picked || handle;
}

bool ToothButtonCollection::ReleaseSelection() {
    // With the handles hidden nothing changes and the answer is false. Otherwise the colour and
    // handles are reset, but Selected keeps its value; ClearJaw, which must forget the attachment,
    // clears it separately.
    if (!AreHandlesVisible()) return false;
    SetColor(Selected, kNormalColor);
    ShowHandles(Selected, false);
    return true;
}

void ToothButtonCollection::Remove(ToothButtonActor* a) {
    // Both indices are read first and the grid entry is cleared last, since that entry may hold
    // the last reference and a must not be used after it. The comparison with a keeps another
    // attachment in the same place from being dropped.
    const int slot = a->GetToothSlot(), k = a->GetAttachmentSlot();
    // Gives the side back in the tooth's reference data; ReadJaw sets the same flag when an
    // attachment is loaded.
    if (ToothButtonReferenceInfo* info = slot >= 0 && slot < kSlots ? ReferenceInfos[slot].get() : nullptr)
        info->ClearSideFlag(a->GetSideIndex(), a->GetSideFlag());
    a->RemoveFromAssembly(AttachmentAssembly);
    a->RemoveFromRenderer(Renderer);
    if (a == Selected) Selected = nullptr;
    if (slot >= 0 && slot < kSlots && k >= 0 && k < kPerTooth && Attachments[slot][k] == a)
        Attachments[slot][k] = nullptr;  // releases it
}

bool ToothButtonCollection::DeleteSelected() {
    if (!Selected) return false;
    Remove(Selected);
    Selected = nullptr;
    ShowHandles(nullptr, false);
    return true;
}

void ToothButtonCollection::DeleteToothAttachment(int slot) {
    Selected = GetAttachment(slot, 0);
    DeleteSelected();
}

// ---- display -----------------------------------------------------------------------------

void ToothButtonCollection::SetUpperVisible(bool visible) {
    for (int slot = 0; slot <= 16; ++slot) {
        if (!Arch || !Arch->GetTooth(slot)) continue;
        for (auto& a : Attachments[slot])
            if (a) a->SetVisibility(visible);
    }
}

void ToothButtonCollection::SetLowerVisible(bool visible) {
    for (int slot = 17; slot <= 32; ++slot) {
        if (!Arch || !Arch->GetTooth(slot)) continue;
        for (auto& a : Attachments[slot])
            if (a) a->SetVisibility(visible);
    }
}

void ToothButtonCollection::RefreshTooth(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    // The handles were placed for the old pose and would stay behind, so they are hidden before
    // the attachments move.
    if (AreHandlesVisible()) ReleaseSelection();
    const std::array<float, 3>& angles = Angles[slot];
    // The user transform is worked out from the tooth's pose at one moment and does not follow the
    // tooth by itself, so each attachment has to be placed again after a move.
    for (auto& a : Attachments[slot])
        if (a) a->ApplyOrientation(angles[0], angles[1], angles[2], Offsets[slot]);
    Boxes[slot].UpdateFlag = 1;
}

void ToothButtonCollection::ShowTooth(int slot, bool show) {
    if (slot < 0 || slot >= kSlots) return;
    const std::array<float, 3>& angles = Angles[slot];
    for (auto& a : Attachments[slot]) {
        if (!a) continue;
        a->ApplyOrientation(angles[0], angles[1], angles[2], Offsets[slot]);
        a->SetVisibility(show);
    }
}

void ToothButtonCollection::ReapplyOrientation(int slot) {
    if (ToothButtonActor* a = GetAttachment(slot, 0)) {
        const std::array<float, 3>& angles = Angles[slot];
        a->ApplyOrientation(angles[0], angles[1], angles[2], Offsets[slot]);
    }
}

void ToothButtonCollection::UpdateBox(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    AttachmentBox& box = Boxes[slot];
    // Flag 1 marks the carried corners as out of date. It is set first and cleared only after all
    // eight corners are done, so an early return leaves the box marked, with its earlier corners
    // still in it. The flag is not consulted here: each call computes the corners again.
    box.UpdateFlag = 1;
    ToothButtonActor* a = GetAttachment(slot, 0);
    if (!Arch || !Arch->GetTooth(slot) || !a || !a->GetUserTransform()) return;
    for (int i = 0; i < 8; ++i) {
        double p[3] = {box.Model[i].x, box.Model[i].y, box.Model[i].z};
        a->GetUserTransform()->TransformPoint(p, p);
        box.Carried[i].Set(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
    }
    box.UpdateFlag = 0;
}

void ToothButtonCollection::UpdateAllBoxes() {
    for (int slot = 0; slot < kSlots; ++slot) UpdateBox(slot);
}

bool ToothButtonCollection::GetFirstItemBox(int slot, Vector3d& basePoint, Vector3f corners[3]) {
    if (slot < 0 || slot >= kSlots) return false;
    ToothButtonActor* first = GetAttachment(slot, 0);
    if (!first) return false;
    // This point is in the tooth's mesh coordinates; GetToothItemPoint is the method that carries
    // it into the world. The box is not brought up to date here, so a caller that needs current
    // corners calls UpdateBox first.
    basePoint = first->GetPosition();
    const AttachmentBox& box = Boxes[slot];
    corners[0] = box.GetCorner(0, 0, 0);
    corners[1] = box.GetCorner(1, 0, 0);
    corners[2] = box.GetCorner(0, 0, 1);
    return true;
}

// ---- handles -------------------------------------------------------------------------------

void ToothButtonCollection::CreateHandles(const std::string&) {
    Handles = vtkSmartPointer<ToothButtonHandleAssembly>::New();
    ToothRenderer* resources = Picker();
    for (int i = 0; i < ToothButtonHandleAssembly::kHandles; ++i) {
        vtkSmartPointer<vtkPolyData> mesh =
            resources ? resources->GetPolyDataResource(ToothButtonHandleAssembly::kMeshNames[i]) : nullptr;
        vtkNew<vtkPolyDataMapper> mapper;
        // A handle without a mesh is still added with its index, so the numbers of the others keep
        // matching the cases in MoveByHandle.
        if (mesh) mapper->SetInputData(mesh);
        vtkNew<ToothButtonHandleActor> handle;
        handle->SetMapper(mapper);
        handle->GetProperty()->SetColor(0, 1, 0);
        handle->SetHandleIndex(i);
        handle->SetScale(0.05, 0.05, 0.05);
        Handles->AddPart(handle);
    }
    Handles->VisibilityOff();
    // The renderer must be set before this method runs, or the handles are never added to it.
    if (Renderer) Renderer->AddActor(Handles);
    // Until this assembly exists AddToAssembly does nothing and PickAttachment finds nothing.
    // Attachments placed earlier would be drawn but could not be picked.
    AttachmentAssembly = vtkSmartPointer<vtkAssembly>::New();
}

void ToothButtonCollection::ShowHandles(ToothButtonActor* a, bool show) {
    if (!Handles) return;
    if (show && a) {
        Handles->VisibilityOn();
        // An attachment without a valid tooth slot borrows the angles of slot 0, which keeps the
        // lookup within the array.
        const int slot = a->GetToothSlot() >= 0 && a->GetToothSlot() < kSlots ? a->GetToothSlot() : 0;
        const std::array<float, 3>& angles = Angles[slot];
        Handles->PlaceAt(a, angles[0], angles[1], angles[2]);
    } else {
        Handles->VisibilityOff();
    }
}

bool ToothButtonCollection::AreHandlesVisible() const { return Handles && Handles->GetVisibility(); }

void ToothButtonCollection::DragHandle(int x, int y) {
    if (!Selected || !AreHandlesVisible()) return;
    ToothButtonHandleActor* handle = PickHandle(x, y);
    if (!handle) return;
    const int slot = Selected->GetToothSlot();
    if (slot < 0 || slot >= kSlots) return;
    // One call is one step: 0.05 mm along a walk, or a turn of a few degrees. The pointer position
    // only tells which handle is meant, not how far to go, so a long drag is made of many calls.
    Selected->MoveByHandle(handle->GetHandleIndex(), Angles[slot].data(), Offsets[slot]);
    // The carried corners belong to the place before the step.
    Boxes[slot].UpdateFlag = 1;
    // The handles stay round the attachment they move.
    ShowHandles(Selected, true);
}

void ToothButtonCollection::RotateHandles(float angle) {
    if (Handles) Handles->RotateAboutNormal(angle);
}

// ---- reference data -----------------------------------------------------------------------

void ToothButtonCollection::CreateReferenceInfos(DentalArchAssembly* arch) {
    for (int slot = 0; slot < kSlots; ++slot) {
        // Each slot is emptied before the test for a tooth, so data of a tooth that is no longer
        // in the arch does not survive. A null arch therefore clears everything.
        ReferenceInfos[slot].reset();
        ToothActor* tooth = arch ? arch->GetTooth(slot) : nullptr;
        if (!tooth) continue;
        ReferenceInfos[slot] = std::make_unique<ToothButtonReferenceInfo>();
        ReferenceInfos[slot]->SetTooth(tooth);
        ReferenceInfos[slot]->AddToRenderer(Renderer);
    }
}

void ToothButtonCollection::DeleteReferenceInfos() {
    for (auto& info : ReferenceInfos) info.reset();
}

void ToothButtonCollection::RebuildReferenceInfo(ToothActor* tooth) {
    // A null tooth becomes slot -1, which the range test below turns away; the other reference
    // methods that take a tooth do the same.
    const int slot = tooth ? tooth->GetToothNumber() : -1;
    if (slot >= 0 && slot < kSlots && ReferenceInfos[slot]) ReferenceInfos[slot]->ComputeSections();
}

void ToothButtonCollection::PickReferencePoint(const double world[3], ToothActor* tooth) {
    const int slot = tooth ? tooth->GetToothNumber() : -1;
    if (slot >= 0 && slot < kSlots && ReferenceInfos[slot]) ReferenceInfos[slot]->PickReferencePoint(world);
}

void ToothButtonCollection::WidenReferenceSections(ToothActor* tooth) {
    const int slot = tooth ? tooth->GetToothNumber() : -1;
    if (slot >= 0 && slot < kSlots && ReferenceInfos[slot] && ToothButtonReferenceInfo::IsMolar(slot))
        ReferenceInfos[slot]->WidenSections();
}

void ToothButtonCollection::NarrowReferenceSections(ToothActor* tooth) {
    const int slot = tooth ? tooth->GetToothNumber() : -1;
    if (slot >= 0 && slot < kSlots && ReferenceInfos[slot] && ToothButtonReferenceInfo::IsMolar(slot))
        ReferenceInfos[slot]->NarrowSections();
}

void ToothButtonCollection::SetUpperReferenceVisible(bool visible, DentalArchAssembly* arch) {
    for (int slot = 0; slot <= 16; ++slot)
        if (arch && arch->GetTooth(slot) && ReferenceInfos[slot]) ReferenceInfos[slot]->SetVisible(visible);
}

void ToothButtonCollection::SetLowerReferenceVisible(bool visible, DentalArchAssembly* arch) {
    for (int slot = 17; slot <= 32; ++slot)
        if (arch && arch->GetTooth(slot) && ReferenceInfos[slot]) ReferenceInfos[slot]->SetVisible(visible);
}

bool ToothButtonCollection::SaveReferenceFile(const std::string& path, std::string* reason) {
    // The file starts with one 4-byte size per slot, and the records follow in slot order without
    // gaps. With slot 3 of 200 bytes and slot 5 of 80, the sizes stand at bytes 12 and 20, and the
    // second record starts 200 bytes after the first. Slots without data keep size 0.
    std::string bytes(4 * kSlots, '\0');
    for (int slot = 0; slot < kSlots; ++slot) {
        if (!ReferenceInfos[slot]) continue;
        const int size = ReferenceInfos[slot]->GetByteSize();
        if (size < 0) {
            if (reason) *reason = "the sections of tooth " + std::to_string(slot) + " are too large";
            return false;
        }
        PutInt(bytes, 4 * static_cast<std::size_t>(slot), size);
        bytes.append(ReferenceInfos[slot]->ToBytes().get(), static_cast<std::size_t>(size));
    }
    // Everything is gathered in memory first, so a tooth that is too large ends the save before
    // the file is touched.
    return files::ReplaceFile(path, bytes, reason);
}

bool ToothButtonCollection::LoadReferenceFile(const std::string& path) {
    std::string bytes;
    if (!files::ReadFile(path, bytes) || bytes.size() < 4 * kSlots) return false;
    // First every record is checked against its size, then the present teeth read theirs.
    int offsets[kSlots];
    int offset = 4 * kSlots;
    for (int slot = 0; slot < kSlots; ++slot) {
        const std::int32_t size = GetInt(bytes, 4 * static_cast<std::size_t>(slot));
        offsets[slot] = -1;
        if (size == 0) continue;
        // The remaining length is found by subtraction, which cannot wrap: offset starts within
        // the file and advances only past records that fitted.
        if (size < 0 || static_cast<std::size_t>(size) > bytes.size() - static_cast<std::size_t>(offset)) return false;
        int end = offset;
        // The check sees the end of this record as the end of the data and must stop exactly
        // there, so a record can neither run into the next one nor leave bytes over.
        if (!ToothButtonReferenceInfo::CheckBytes(bytes.data(), static_cast<std::size_t>(offset) + size, end) ||
            end != offset + size)
            return false;
        offsets[slot] = offset;
        offset = end;
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        // Records of teeth without reference data here are passed over, and a tooth whose size in
        // the file is 0 keeps the data it has.
        if (offsets[slot] < 0 || !ReferenceInfos[slot]) continue;
        int at = offsets[slot];
        ReferenceInfos[slot]->FromBytes(bytes.data(), bytes.size(), at);
    }
    return true;
}

std::vector<Vector3f> ToothButtonCollection::GetPlacementPoints(bool lowerJaw) {
    // The result is indexed by slot for both jaws. The other jaw, and teeth that are missing or
    // have no reference data, keep (-1, -1, -1) as the mark for no point.
    std::vector<Vector3f> points(kSlots, Vector3f(-1, -1, -1));
    const int first = lowerJaw ? 17 : 0, last = lowerJaw ? 34 : 16;
    for (int slot = first; slot <= last; ++slot) {
        ToothActor* tooth = Arch ? Arch->GetTooth(slot) : nullptr;
        if (!tooth || !ReferenceInfos[slot]) continue;
        float x, y, z;
        ReferenceInfos[slot]->GetPlacementPoint(x, y, z);
        double p[3] = {x, y, z};
        tooth->GetWorldTransformRef(false)->TransformPoint(p, p);
        points[static_cast<std::size_t>(slot)].Set(static_cast<float>(p[0]), static_cast<float>(p[1]),
                                                   static_cast<float>(p[2]));
    }
    return points;
}

// ---- files ----------------------------------------------------------------------------------

std::string ToothButtonCollection::WriteJaw(int jaw) {
    int first, last;
    Range(jaw, first, last);
    std::string bytes(kHeaderBytes, '\0');
    std::string records;
    for (int slot = first; slot <= last; ++slot) {
        int count = 0;
        for (int k = 0; k < kPerTooth; ++k) {
            ToothButtonActor* a = Attachments[slot][k];
            if (!a) continue;
            // The header holds a count per slot at 4 * slot and the places in use from 160 + 40 *
            // slot. If slot 2 has attachments in places 0 and 3, byte 8 holds 2, bytes 240 and 244
            // hold 0 and 3, and their two records follow each other after the header.
            PutInt(bytes, 160 + 40 * static_cast<std::size_t>(slot) + 4 * static_cast<std::size_t>(count), k);
            ++count;
            // Records carry no offset in the header, so a reader finds them only by walking slots
            // and places in this same order.
            records.append(a->ToBytes().get(), kRecord);
        }
        PutInt(bytes, 4 * static_cast<std::size_t>(slot), count);
    }
    return bytes + records;
}

void ToothButtonCollection::ClearJaw(int jaw) {
    // Done first, while Selected still points to a living attachment whose colour can be set. A
    // selection in the other jaw ends as well.
    ReleaseSelection();
    int first, last;
    Range(jaw, first, last);
    for (int slot = first; slot <= last; ++slot)
        for (auto& a : Attachments[slot])
            if (a) Remove(a);
    Selected = nullptr;
}

bool ToothButtonCollection::ParseJaw(int jaw, const std::string& block, std::vector<BlockEntry>* entries) const {
    if (block.size() < static_cast<std::size_t>(kHeaderBytes)) return false;
    int first, last;
    Range(jaw, first, last);
    // This position never passes the end of the block: it starts at the header size checked above
    // and moves on by one record only after the remaining length has been tested. That keeps the
    // subtraction in the loop from wrapping.
    std::size_t at = kHeaderBytes;
    for (int slot = first; slot <= last; ++slot) {
        const std::int32_t count = GetInt(block, 4 * static_cast<std::size_t>(slot));
        if (count < 0 || count > kPerTooth) return false;
        if (count == 0) continue;
        ToothActor* tooth = Arch ? Arch->GetTooth(slot) : nullptr;
        CollidableMesh* mesh = tooth ? tooth->GetCollidable() : nullptr;
        // Without the tooth's mesh the surface cell of a record cannot be checked, so one
        // attachment for a missing tooth refuses the whole block.
        if (!mesh) return false;
        bool used[kPerTooth] = {};
        for (int n = 0; n < count; ++n) {
            const std::int32_t k = GetInt(block, 160 + 40 * static_cast<std::size_t>(slot) + 4 * static_cast<std::size_t>(n));
            // A place named twice is refused, because the second attachment would replace the
            // first in the grid while the first stayed in the renderer.
            if (k < 0 || k >= kPerTooth || used[k]) return false;
            used[k] = true;
            if (block.size() - at < static_cast<std::size_t>(kRecord)) return false;
            const char* record = block.data() + at;
            const std::int32_t type = GetInt(block, at);
            const std::int32_t cell = GetInt(block, at + 16);
            if (type < 0 || type >= MapperCount || !Mappers[type] || cell < 0 || cell >= mesh->GetNumberOfTriangles() ||
                !RecordIsSound(record))
                return false;
            // The list can be partly filled when a later record fails, so it counts only when the
            // result is true.
            if (entries) entries->push_back({slot, k, at});
            at += kRecord;
        }
    }
    return true;
}

bool ToothButtonCollection::CheckJaw(int jaw, const std::string& block) const {
    // An empty block is accepted and means no change: ReadJaw leaves the jaw's attachments in
    // place for it.
    return block.empty() || ParseJaw(jaw, block, nullptr);
}

bool ToothButtonCollection::ReadJaw(int jaw, const std::string& block) {
    if (block.empty()) return true;
    // The whole block is checked before the jaw's attachments go.
    std::vector<BlockEntry> entries;
    if (!ParseJaw(jaw, block, &entries)) return false;
    ClearJaw(jaw);
    for (const BlockEntry& e : entries) {
        auto a = vtkSmartPointer<ToothButtonActor>::New();
        // The tooth comes from the slot, not from the record, and must be set before Install,
        // which needs it to orient the attachment. Arch cannot be null here: ParseJaw yields
        // entries only for teeth that it found in it.
        a->SetTooth(Arch->GetTooth(e.slot));
        int offset = static_cast<int>(e.at);
        a->FromBytes(block.data(), offset);
        Install(a, e.slot, e.attachmentSlot, false);
        if (ReferenceInfos[e.slot]) ReferenceInfos[e.slot]->SetSideFlag(a->GetSideIndex(), a->GetSideFlag());
    }
    return true;
}

bool ToothButtonCollection::SaveFile(const std::string& path, std::string* reason) {
    return files::ReplaceFile(path, WriteJaw(-1), reason);
}


bool ToothButtonCollection::LoadFile(const std::string& path) {
    std::string bytes;
    if (!files::ReadFile(path, bytes)) return false;
    // The group angles and offsets must be stored before the records are read, since Install
    // applies the values it finds at that moment.
    if (BracketGroups) ApplyBracketGroups(bytes);
    return ReadJaw(-1, bytes);
}

void ToothButtonCollection::ApplyBracketGroups(const std::string& file) {
    if (!BracketGroups || file.size() < static_cast<std::size_t>(kHeaderBytes + kRecord)) return;
    // The first integer after the header is the type of the first record; the size test above
    // makes sure that one is there.
    const int firstType = GetInt(file, kHeaderBytes);
    for (const std::string& group : BracketGroups->GetGroups()) {
        const std::vector<std::string> entries = BracketGroupEntries(group);
        if (entries.empty()) continue;
        const std::vector<std::string> last = EntryFields(entries.back());
        // A group is passed over when the type in its last entry lies below the file's first type:
        // with first type 12, a group ending in 9 is skipped and one ending in 20 is applied.
        if (last.empty() || std::atoi(last[0].c_str()) < firstType) continue;
        for (const std::string& entry : entries) {
            const std::vector<std::string> f = EntryFields(entry);
            if (f.size() < 5) continue;
            const int slot = std::atoi(f[1].c_str());
            if (slot < 0 || slot >= kSlots) continue;
            const float* a = BracketGroups->GetAdjustment(slot);
            const float none[4] = {0, 0, 0, 0};
            if (!a) a = none;
            // Field 1 is the tooth slot and fields 2 to 4 are the angles about x, y and z. The
            // tooth's adjustment adds its first three numbers to them and supplies the offset with
            // the fourth; without an adjustment all four are 0.
            SetToothAngles(slot, static_cast<float>(std::atof(f[2].c_str())) + a[0],
                           static_cast<float>(std::atof(f[3].c_str())) + a[1],
                           static_cast<float>(std::atof(f[4].c_str())) + a[2]);
            SetToothOffset(slot, a[3]);
        }
    }
}

// ---- levelling --------------------------------------------------------------------------------

bool ToothButtonCollection::GetToothItemPoint(int slot, double world[3]) {
    ToothButtonActor* a = GetAttachment(slot, 0);
    ToothActor* tooth = a ? a->GetTooth() : nullptr;
    if (!tooth) return false;
    const Vector3d b = a->GetPosition();
    world[0] = b.x, world[1] = b.y, world[2] = b.z;
    tooth->GetWorldTransformRef(false)->TransformPoint(world, world);
    return true;
}

bool ToothButtonCollection::UpperInverse(double inverse[16]) const {
    JawAssembly* upper = Arch ? Arch->UpperJaw : nullptr;
    vtkMatrix4x4* m = upper ? upper->GetMatrix() : nullptr;
    // On false the array is left unset, so callers use it only after testing the result; they then
    // go on with the vector they have.
    if (!m) return false;
    vtkMatrix4x4::Invert(m->GetData(), inverse);
    return true;
}

bool ToothButtonCollection::ComputeLevelTranslation(int slot, OcclusalPlane* plane, float& d, Vector3d& v) {
    ToothActor* tooth = Arch ? Arch->GetTooth(slot) : nullptr;
    double b[3];
    if (!plane || !tooth || !GetToothItemPoint(slot, b)) return false;
    const Vector3d base(b[0], b[1], b[2]);
    const Vector3d q = plane->ProjectPointOntoPlane(base, slot > 16 ? 1 : 0);
    const Vector3d towards = q - base;
    d = static_cast<float>(towards.Length());
    // A point already on the plane has no direction, so it gets a zero vector instead of a
    // division by zero.
    v = d > 0 ? towards * (1.0 / towards.Length()) : Vector3d(0, 0, 0);
    double inverse[16];
    if (slot < 17 && d > 0 && UpperInverse(inverse)) {
        const double in[4] = {v.x, v.y, v.z, 0.0};
        double out[4];
        vtkMatrix4x4::MultiplyPoint(inverse, in, out);
        v = Vector3d(out[0], out[1], out[2]);
        // The distance was measured before the jaw matrix was taken out, so v is brought back to
        // length 1 and d alone carries the length.
        v.Normalize();
    }
    // The caller hands the motion to the tooth, so the direction is given in the axes of the
    // tooth's frame 0.
    v = tooth->GetFrame(0)->WorldToLocalVector(v);
    return IsFinite(v);
}

bool ToothButtonCollection::ComputeLevelRotation(int slot, OcclusalPlane* plane, float& angle, Vector3d& axis,
                                                 Vector3d& centre) {
    ToothActor* tooth = Arch ? Arch->GetTooth(slot) : nullptr;
    if (!plane || !tooth || !CrownAxes || !GetAttachment(slot, 0)) return false;
    UpdateBox(slot);
    Vector3d c = CrownAxes->GetPlanePoint(slot);
    const Vector3d n = slot > 16 ? plane->GetLowerNormal() : plane->GetUpperNormal().Negate();
    const AttachmentBox& box = Boxes[slot];
    auto corner = [&box](int k) { return Vector3d(box.Carried[k].x, box.Carried[k].y, box.Carried[k].z); };
    const Vector3d u = BaseToothButton::Unit(corner(1) - corner(0));
    const Vector3d w = BaseToothButton::Unit(corner(2) - corner(0));
    // The order of the cross product decides which face is meant: in the uncarried model w is +x
    // and u is -z, so facing comes out as +y.
    const Vector3d facing = BaseToothButton::Unit(Vector3d::Cross(w, u));
    // Turning about facing x n by a positive angle brings facing towards n. The length of this
    // product is the sine of the angle between them, which is near 0 both at 0 and at 180 degrees.
    const Vector3d across = Vector3d::Cross(facing, n);
    if (!IsFinite(facing) || !IsFinite(c) || !IsFinite(n)) return false;
    // Already along the normal, or against it: no axis to turn about.
    if (across.Length() < 1e-9) {
        angle = 0.0f;
        axis = Vector3d(0, 0, 1);
    } else {
        axis = BaseToothButton::Unit(across);
        // A dot a rounding above 1 would give no angle at all.
        const double dot = std::max(-1.0, std::min(1.0, facing.Dot(n)));
        angle = static_cast<float>(std::acos(dot) * 180.0 / 3.14);
    }
    double inverse[16];
    if (slot < 17 && UpperInverse(inverse)) {
        // The centre is a point and gets 1 as fourth component, so that the jaw's translation
        // counts; the axis is a direction and gets 0.
        const double p[4] = {c.x, c.y, c.z, 1.0}, a[4] = {axis.x, axis.y, axis.z, 0.0};
        double pc[4], ac[4];
        vtkMatrix4x4::MultiplyPoint(inverse, p, pc);
        vtkMatrix4x4::MultiplyPoint(inverse, a, ac);
        c = Vector3d(pc[0], pc[1], pc[2]);
        axis = Vector3d(ac[0], ac[1], ac[2]);
    }
    ToothLocalFrame* frame = tooth->GetFrame(0);
    centre = frame->WorldToLocalPoint(c);
    axis = frame->WorldToLocalVector(axis);
    return IsFinite(axis) && IsFinite(centre);
}

void ToothButtonCollection::LevelBrackets(IBracketHost* host) {
    AndrewsPlane* plane = host ? host->GetAndrewsPlane() : nullptr;
    if (!plane || !Arch || !CrownAxes || !CrownAxes->IsLoaded()) return;
    UpdateAllBoxes();
    for (int i = 0; i < kSlots; ++i) {
        ToothActor* tooth = Arch->GetTooth(i);
        ToothButtonActor* bracket = GetAttachment(i, 0);
        if (!tooth || !bracket || !plane->HasPlane(i > 16 ? 1 : 0)) continue;
        float d = 0.0f, angle = 0.0f;
        Vector3d v, axis, centre;
        // Both results are taken from the pose before any move, and a failure of either skips the
        // tooth, so it is never shifted without its turn having been worked out.
        if (!ComputeLevelTranslation(i, plane, d, v) || !ComputeLevelRotation(i, plane, angle, axis, centre)) continue;
        MotionTransform* motion = tooth->GetMotionTransform();
        if (angle != 0.0f)
            motion->RotateWXYZAbout(angle, Vector3f(float(axis.x), float(axis.y), float(axis.z)),
                                    Vector3f(float(centre.x), float(centre.y), float(centre.z)), 0);
        const Vector3f step(float(d * v.x), float(d * v.y), float(d * v.z));
        motion->Translate(step.x, step.y, step.z, 0, 0.0);
        // The bracket is placed from the tooth's world pose, so the new motion has to reach that
        // pose before the bracket is oriented again below.
        tooth->UpdatePropPose();
        const std::array<float, 3>& angles = Angles[i];
        bracket->ApplyOrientation(angles[0], angles[1], angles[2], Offsets[i]);
        Boxes[i].UpdateFlag = 1;
        tooth->SetMoved(true);
        // The host is told last, when the tooth and its bracket both stand in their new place.
        host->FollowLevelledTooth(tooth);
        host->DeselectTooth(tooth);
    }
}

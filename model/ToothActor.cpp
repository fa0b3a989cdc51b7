/*
 * Keeps one tooth's mesh, frames and motion and derives from them the transforms that place it in
 * the scene. A change marks frame 0 or the motion as modified; the next request goes through
 * UpdateTransforms, which rebuilds the world transform and its inverse and clears both marks, and
 * UpdatePropPose writes the result onto the actor. The rotation and translation parts wait for a
 * request of their own. Extraction and visibility are passed on to the arch model and the root,
 * and the byte form carries the collision state, frame 0 and the rotation centre.
 */
#include "model/ToothActor.h"

#include "core/ByteIO.h"
#include "core/CommonMethod.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "collision/CollToothType.h"
#include "collision/CollidableMesh.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothAnnotation.h"
#include "model/ToothRoot.h"
#include "scene/AxesGlyphAssembly.h"

#include <vtkCellArray.h>
#include <vtkCellLocator.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkTransform.h>
#include <vtkUnsignedCharArray.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// ---- life, mesh and links ---------------------------------------------------

vtkStandardNewMacro(ToothActor);

ToothActor::ToothActor() {
    // Post-multiplying makes each Concatenate act after the ones before it, so the chains below
    // read in the order in which they act on a point.
    WorldTransform->PostMultiply();
    InverseWorldTransform->PostMultiply();
    for (auto& info : ViewInfos) info = std::make_unique<SingleToothViewInfo>();
    Annotation = std::make_unique<ToothAnnotation>();
}

ToothActor::~ToothActor() {
    Annotation.reset();
    BuildTree(nullptr);
}

void ToothActor::SetMesh(vtkPolyData* mesh) {
    if (mesh != nullptr) mesh->BuildLinks();
    Mesh = mesh;
    // Dropping the flag makes GetCellLocator build against the new mesh; otherwise it would go on
    // answering for the previous one.
    CellLocatorBuilt = false;
    BuildTree(mesh);
    GetCellLocator();  // built here: later uses of the mesh rely on it
}

// Both actors then point at the same mesh and so at the same RGB array: painting points through
// one shows on the other, while Color stays separate for each actor.
void ToothActor::ShareMesh(const ToothActor* other) {
    Mesh = other != nullptr ? other->Mesh : nullptr;
    CellLocatorBuilt = false;
    BuildTree(Mesh);
}

// Without a mesh nothing is built, yet the locator object is still returned, so FindClosestCell
// tests the mesh first.
vtkCellLocator* ToothActor::GetCellLocator() const {
    if (!CellLocatorBuilt && Mesh != nullptr) {
        CellLocator->SetDataSet(Mesh);
        CellLocator->BuildLocator();
        CellLocatorBuilt = true;
    }
    return CellLocator;
}

int ToothActor::GetNumberOfMeshPoints() const {
    return Mesh == nullptr ? 0 : static_cast<int>(Mesh->GetNumberOfPoints());
}

vtkCellArray* ToothActor::GetMeshPolys() const { return Mesh == nullptr ? nullptr : Mesh->GetPolys(); }

vtkPoints* ToothActor::GetMeshPoints() const { return Mesh == nullptr ? nullptr : Mesh->GetPoints(); }

// The point is in mesh coordinates, as the locator is built on the untransformed mesh. Without a
// mesh the result is -1.
int ToothActor::FindClosestCell(const float point[3]) {
    if (Mesh == nullptr) return -1;
    const double p[3] = {point[0], point[1], point[2]};
    double closest[3], dist2;
    vtkIdType cellId = -1;
    int subId;
    GetCellLocator()->FindClosestPoint(p, closest, cellId, subId, dist2);
    return static_cast<int>(cellId);
}

// Without a mesh the result is an empty polydata, not null. Point data such as the RGB colours are
// not carried over.
vtkSmartPointer<vtkPolyData> ToothActor::CopyMesh() const {
    auto copy = vtkSmartPointer<vtkPolyData>::New();
    if (Mesh == nullptr) return copy;
    vtkNew<vtkPoints> points;
    CommonCopyFloatPoints(Mesh, nullptr, points);
    copy->SetPoints(points);
    vtkNew<vtkCellArray> polys;
    if (Mesh->GetPolys() != nullptr) polys->DeepCopy(Mesh->GetPolys());
    copy->SetPolys(polys);
    return copy;
}

// Leading digits are enough: a name of 12b gives 12, and abc gives 0.
int ToothActor::GetToothNumber() const { return std::atoi(Name.c_str()); }

std::string ToothActor::GetQuadrantLabel() const {
    const int n = GetToothNumber();
    const char* letter;
    int number;
    // Quadrants A and D count down and B and C count up: 3 gives A6, 11 gives B3, 20 gives D5 and
    // 30 gives C6. The number is expected in 1 to 32.
    if (n < 9) {
        letter = "A";
        number = 9 - n;
    } else if (n <= 16) {
        letter = "B";
        number = n - 8;
    } else if (n <= 24) {
        letter = "D";
        number = 25 - n;
    } else {
        letter = "C";
        number = n - 24;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%s%d", letter, number);
    return text;
}

// ---- frames and transforms ----------------------------------------------------

int ToothActor::GetMotionByteSize() const { return Motion->GetByteSize(); }

void ToothActor::ResetPoseAndMoveFrames() {
    // Frames 1 and 2 have no part in the world transform, so the tooth stays where it is.
    // RotateCenter also keeps its value until ResetRotateCenter takes the new move frame's origin.
    Frames[2]->Copy(Frames[0]);
    Frames[1]->Copy(Frames[0]);
}

namespace {

// The inverse of a transform's current matrix, as a value.
void InvertedMatrix(vtkLinearTransform* t, vtkMatrix4x4* out) {
    vtkNew<vtkMatrix4x4> m;
    m->DeepCopy(t->GetMatrix());
    vtkMatrix4x4::Invert(m, out);
}

}  // namespace

void ToothActor::UpdateTransforms() {
    ToothLocalFrame* f0 = Frames[0];
    // The jaw is not asked here: a change of the jaw alone does not lead to a rebuild until the
    // tooth's motion or frame 0 is marked.
    if (!f0->IsModified() && !Motion->IsModified()) return;

    // The jaw's frame, placement matrix and motion; a tooth outside any jaw
    // is placed by its own factors alone.
    ToothLocalFrame* jawFrame = Jaw != nullptr ? Jaw->GetFrame() : nullptr;
    vtkMatrix4x4* jawMatrix = Jaw != nullptr ? Jaw->GetMatrix() : nullptr;
    MotionTransform* jawMotion = Jaw != nullptr ? Jaw->GetMotion() : nullptr;

    // Values taken now: the kept inverses and the placement matrix.
    vtkNew<vtkMatrix4x4> f0Inverse;
    f0Inverse->DeepCopy(f0->GetInverseMatrix());
    vtkNew<vtkMatrix4x4> jawFrameInverse;
    if (jawFrame != nullptr) jawFrameInverse->DeepCopy(jawFrame->GetInverseMatrix());

    BuildAroundOwnFactor(WorldTransform, Motion, f0Inverse, jawFrameInverse);

    // The exact inverse, factor by factor.
    InverseWorldTransform->Identity();
    InverseWorldTransform->PostMultiply();
    // Inverting the chain reverses it, so the closing inverse jaw frame becomes the jaw frame
    // itself and opens this chain too. The jaw's motion and placement are undone next, the tooth's
    // own motion after them.
    if (jawFrame != nullptr) InverseWorldTransform->Concatenate(jawFrame);
    // One matrix serves for several factors, because concatenating a vtkMatrix4x4 copies its
    // elements. The inverted motions are therefore values of this moment and do not follow later
    // moves.
    vtkNew<vtkMatrix4x4> step;
    if (jawMotion != nullptr) {
        InvertedMatrix(jawMotion, step);
        InverseWorldTransform->Concatenate(step);
    }
    if (jawMatrix != nullptr) {
        vtkMatrix4x4::Invert(jawMatrix, step);
        InverseWorldTransform->Concatenate(step);
    }
    // Frame 0 appears here as itself and its inverse closes the group, just as in the forward
    // chain; only the motion between them is inverted.
    step->DeepCopy(f0->GetMatrix());
    InverseWorldTransform->Concatenate(step);
    InvertedMatrix(Motion, step);
    InverseWorldTransform->Concatenate(step);
    InverseWorldTransform->Concatenate(f0Inverse);
    if (jawFrame != nullptr) InverseWorldTransform->Concatenate(jawFrameInverse);
    InverseWorldTransform->Update();

    // The split of the motion is asked for far less often than the tooth
    // moves: it is made on the next request.
    SplitPending = true;
    // The marks are cleared once both chains are built, so further calls return early until the
    // next change. IsMoved reads the same mark on the motion.
    Motion->ClearModified();
    f0->ClearModified();
}

// Standing between frame 0 and its inverse, own acts along frame 0's axes and about its origin.
// Transforms are concatenated as live objects, while the two inverses enter as plain matrix
// values.
void ToothActor::BuildAroundOwnFactor(vtkTransform* target, vtkLinearTransform* own, vtkMatrix4x4* f0Inverse,
                                      vtkMatrix4x4* jawFrameInverse) {
    ToothLocalFrame* jawFrame = Jaw != nullptr ? Jaw->GetFrame() : nullptr;
    vtkMatrix4x4* jawMatrix = Jaw != nullptr ? Jaw->GetMatrix() : nullptr;
    MotionTransform* jawMotion = Jaw != nullptr ? Jaw->GetMotion() : nullptr;
    target->Identity();
    target->PostMultiply();
    if (jawFrame != nullptr) target->Concatenate(jawFrame);
    target->Concatenate(Frames[0]);
    target->Concatenate(own);
    target->Concatenate(f0Inverse);
    if (jawMatrix != nullptr) target->Concatenate(jawMatrix);
    if (jawMotion != nullptr) target->Concatenate(jawMotion);
    if (jawFrame != nullptr) target->Concatenate(jawFrameInverse);
    target->Update();
}

void ToothActor::UpdateSplitTransforms() {
    // This has to come before the test of SplitPending, since a rebuild sets the flag; tested
    // first, it would let the parts from before the last move through.
    UpdateTransforms();
    if (!SplitPending) return;
    vtkNew<vtkMatrix4x4> f0Inverse;
    f0Inverse->DeepCopy(Frames[0]->GetInverseMatrix());
    vtkNew<vtkMatrix4x4> jawFrameInverse;
    if (Jaw != nullptr && Jaw->GetFrame() != nullptr) jawFrameInverse->DeepCopy(Jaw->GetFrame()->GetInverseMatrix());

    // The motion split into its rotation (about the origin) and its translation.
    double t[3];
    Motion->GetPosition(t);
    vtkNew<vtkTransform> rotationOnly;
    rotationOnly->PostMultiply();
    rotationOnly->SetMatrix(Motion->GetMatrix());
    // With post-multiplication the shift acts after the motion and cancels its translation: for t
    // = (1, 2, 0) the origin goes to (1, 2, 0) and back to (0, 0, 0), leaving the rotation.
    rotationOnly->Translate(-t[0], -t[1], -t[2]);
    // The concatenation holds its own reference to rotationOnly, so the local may go out of scope;
    // the same goes for translationOnly below.
    BuildAroundOwnFactor(RotationTransform, rotationOnly, f0Inverse, jawFrameInverse);
    vtkNew<vtkTransform> translationOnly;
    translationOnly->Translate(t);
    BuildAroundOwnFactor(TranslationTransform, translationOnly, f0Inverse, jawFrameInverse);
    SplitPending = false;
}

void ToothActor::GetWorldTransform(vtkTransform* target, bool inverse) {
    UpdateTransforms();
    target->DeepCopy(inverse ? InverseWorldTransform : WorldTransform);
}

// The result is the tooth's own object, which the next rebuild changes in place. Callers must not
// modify it; GetWorldTransform fills a separate one.
vtkTransform* ToothActor::GetWorldTransformRef(bool inverse) {
    UpdateTransforms();
    return inverse ? InverseWorldTransform : WorldTransform;
}

vtkLinearTransform* ToothActor::GetTransform(bool inverse) { return GetWorldTransformRef(inverse); }

vtkTransform* ToothActor::GetRotationTransform() {
    UpdateSplitTransforms();
    return RotationTransform;
}

vtkTransform* ToothActor::GetTranslationTransform() {
    UpdateSplitTransforms();
    return TranslationTransform;
}

// UpdateTransforms leaves the actor's pose alone, so this call is what brings a changed motion or
// frame 0 to the drawn actor.
void ToothActor::UpdatePropPose() {
    SetOrientation(0.0, 0.0, 0.0);
    SetPosition(0.0, 0.0, 0.0);
    // Read straight off the kept world transform: a copy would rebuild its
    // chain of factors on every move.
    vtkTransform* pose = GetWorldTransformRef(false);
    double position[3], scale[3], orientation[3];
    pose->GetPosition(position);
    pose->GetScale(scale);
    pose->GetOrientation(orientation);
    SetPosition(position);
    SetScale(scale);
    SetOrientation(orientation);
}

Vector3d ToothActor::GetFrameOriginWorld(int index) {
    UpdateTransforms();
    const Vector3d origin = Frames[index]->HomePoint;
    double out[3];
    // TransformPoint reads three doubles from the address of x, so y and z must follow it directly
    // in Vector3d.
    WorldTransform->TransformPoint(&origin.x, out);
    return Vector3d(out[0], out[1], out[2]);
}

void ToothActor::ResetRotateCenter() {
    // This is a copy of the origin at this moment, so it has to be taken again after the move
    // frame changes.
    RotateCenter = Vector3f(Frames[2]->HomePoint);
    ViewInfos[0]->SetCenter(RotateCenter);
    ViewInfos[1]->SetCenter(RotateCenter);
}

Vector3f ToothActor::GetRotateCenterWorld() {
    // The chain is built afresh from the current motion, without reading or clearing the modified
    // marks, so it can be called at any point of a move.
    vtkNew<vtkTransform> moved;
    moved->PostMultiply();
    moved->Concatenate(Frames[0]);
    moved->Concatenate(Motion);
    moved->Concatenate(Frames[0]->GetInverseMatrix());
    moved->Update();
    const double centre[3] = {RotateCenter.x, RotateCenter.y, RotateCenter.z};
    double out[3];
    moved->TransformPoint(centre, out);
    return Vector3f(static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2]));
}

// ---- single-tooth view --------------------------------------------------------

void ToothActor::UpdateSingleToothViewInfo() {
    MotionTransform* jawMotion = Jaw != nullptr ? Jaw->GetMotion() : nullptr;
    ViewInfos[0]->Set(0, RotateCenter, Frames[2], Motion, jawMotion);
    // The second record takes the centre already carried by the tooth's motion, the first the
    // unmoved one; frame and motions are the same for both.
    ViewInfos[1]->Set(3, GetRotateCenterWorld(), Frames[2], Motion, jawMotion);
    ViewInfos[0]->SetToothNumber(GetToothNumber());
    ViewInfos[1]->SetToothNumber(GetToothNumber());
}

void ToothActor::SetToothVisible(bool visible) {
    if (visible)
        VisibilityOn();
    else
        VisibilityOff();
}

Vector3d ToothActor::GetCentreInScene() {
    const Vector3f c = GetRotateCenterWorld();
    Vector3d centre(c.x, c.y, c.z);
    // The centre so far carries just the tooth's own motion; the jaw adds its part here. A tooth
    // without a jaw is complete already.
    if (Jaw != nullptr) centre = Jaw->TransformPoint(centre);
    return centre;
}

void ToothActor::PlaceGlyphOnMoveFrame(AxesGlyphAssembly* glyph) {
    if (glyph) glyph->PlaceAtArchTooth(this, 2, true);
}

void ToothActor::ApplyViewRecord(SingleToothViewInfo* record) {
    if (record == nullptr) return;
    const Vector3f c = record->GetCenter();
    SetRotateCenter(c.x, c.y, c.z);
    // The motions have to be taken before the pose is updated: they mark the tooth as moved, and
    // without that mark UpdatePropPose would put the old transform back on the actor.
    TakeRecordMotions(*record);
    UpdatePropPose();
}

void ToothActor::TakeRecordMotions(const SingleToothViewInfo& record) {
    if (record.GetToothMotion() != nullptr) Motion->Copy(record.GetToothMotion());
    if (record.GetJawMotion() != nullptr && Jaw != nullptr) Jaw->GetMotion()->Copy(record.GetJawMotion());
    // The mark is set whatever the record held, so a record with just a jaw motion also gets this
    // tooth's transforms rebuilt.
    SetMoved(true);
}

// ---- state ----------------------------------------------------------------------

void ToothActor::SetExtracted(bool on) {
    const int n = GetToothNumber();
    // Just a change of state acts: a repeated call with the same value neither reports to the arch
    // nor touches visibility or motion.
    if (on && !Extracted) {
        if (DentalArch != nullptr) DentalArch->SetExtractionState(n, 1);
        VisibilityOff();
    } else if (!on && Extracted) {
        if (DentalArch != nullptr) DentalArch->SetExtractionState(n, 2);
        // Numbers above 16 ask about the lower jaw, so 16 asks the upper and 17 the lower. Without
        // an arch no jaw counts as hidden and the tooth is shown.
        const bool jawHidden = DentalArch != nullptr &&
                               (n > 16 ? DentalArch->IsLowerJawHidden() : DentalArch->IsUpperJawHidden());
        if (!jawHidden) VisibilityOn();
        // The motion is reset before the pose is updated, so that the actor takes the unmoved
        // position.
        Motion->Reset();
        UpdatePropPose();
    }
    Extracted = on;
}

void ToothActor::SetMoved(bool moved) {
    if (moved) {
        Motion->SetModified();
        // The arch is told about setting the mark but not about clearing it.
        if (DentalArch != nullptr) DentalArch->SetToothMoved(GetToothNumber(), true);
    } else {
        // Clearing before the transforms were rebuilt also drops the pending rebuild, unless frame
        // 0 is marked.
        Motion->ClearModified();
    }
}

// The answer means moved since the last rebuild, not moved from the starting position, because
// UpdateTransforms clears this mark.
bool ToothActor::IsMoved() const { return Motion->IsModified(); }

void ToothActor::SetColor(double r, double g, double b) {
    vtkUnsignedCharArray* rgb = nullptr;
    if (Mesh != nullptr) rgb = vtkUnsignedCharArray::SafeDownCast(Mesh->GetPointData()->GetArray("RGB"));
    if (rgb != nullptr && rgb->GetNumberOfComponents() >= 3) {
        const unsigned char fresh[3] = {static_cast<unsigned char>(static_cast<int>(r)),
                                        static_cast<unsigned char>(static_cast<int>(g)),
                                        static_cast<unsigned char>(static_cast<int>(b))};
        const int components = rgb->GetNumberOfComponents();
        unsigned char* data = rgb->GetPointer(0);
        // The smaller of the two counts bounds the loop, so it stays inside the array even when
        // colours and points differ in number.
        const vtkIdType count = std::min<vtkIdType>(rgb->GetNumberOfTuples(), Mesh->GetNumberOfPoints());
        for (vtkIdType i = 0; i < count; ++i) {
            unsigned char* triple = data + i * components;
            // Color still holds the old colour here, so it must be updated after the loop. With an
            // old colour of 255, 255, 255 a point of that colour is repainted, while one at 255,
            // 0, 0 keeps its mark.
            if (triple[0] == Color[0] && triple[1] == Color[1] && triple[2] == Color[2])
                std::memcpy(triple, fresh, 3);
        }
        // Writing through the raw pointer does not raise the array's modification time, so it is
        // raised by hand.
        rgb->Modified();
    }
    Color[0] = r;
    Color[1] = g;
    Color[2] = b;
    if (Mesh != nullptr) Mesh->Modified();
}

// Marked points are painted over as well. Color is left as it was, so a later SetColor compares
// the points with that older value and not with this paint.
void ToothActor::PaintAllPoints(double r, double g, double b) {
    if (Mesh == nullptr) return;
    auto* rgb = vtkUnsignedCharArray::SafeDownCast(Mesh->GetPointData()->GetArray("RGB"));
    if (rgb == nullptr || rgb->GetNumberOfComponents() < 3) return;
    for (vtkIdType i = 0; i < rgb->GetNumberOfTuples(); ++i) {
        rgb->SetComponent(i, 0, static_cast<int>(r));
        rgb->SetComponent(i, 1, static_cast<int>(g));
        rgb->SetComponent(i, 2, static_cast<int>(b));
    }
    rgb->Modified();
    Mesh->Modified();
}

// Stored for later: the actor's property changes when ShowBaseColor runs, directly or through
// RestoreColor.
void ToothActor::SetBaseColor(Vector3f colour) {
    BaseColor[0] = colour.x;
    BaseColor[1] = colour.y;
    BaseColor[2] = colour.z;
}

void ToothActor::ShowBaseColor() {
    GetProperty()->SetColor(BaseColor);
    ColorMode = 0;
}

void ToothActor::ShowHighlightColor() {
    GetProperty()->SetColor(0.9529, 0.8471, 0.4118);
    ColorMode = 2;
}

// Puts the colour of the recorded mode back on the actor's property, for use after something else
// has changed it there.
void ToothActor::RestoreColor() {
    if (ColorMode == 2)
        ShowHighlightColor();
    else if (ColorMode == 0)
        ShowBaseColor();
}

void ToothActor::SetRootVisible(bool visible) {
    if (DentalArch == nullptr) return;
    ToothRootAssembly* roots = DentalArch->GetRootAssembly();
    const int n = GetToothNumber();
    if (roots != nullptr && roots->HasRoot(n)) roots->GetRoot(n)->SetVisible(visible);
}

void ToothActor::PokeMatrix(vtkMatrix4x4* matrix) {
    if (matrix) {
        const double* own = GetMatrix()->GetData();
        // All 16 elements must be equal for the matrix to be left out; one that differs goes to
        // the superclass as usual.
        PokeLeftOut = std::equal(own, own + 16, matrix->GetData());
        if (PokeLeftOut) return;
    } else if (PokeLeftOut) {
        PokeLeftOut = false;
        return;
    }
    Superclass::PokeMatrix(matrix);
}

void ToothActor::VisibilityOn() {
    SetRootVisible(true);
    vtkOpenGLActor::VisibilityOn();
}

void ToothActor::VisibilityOff() {
    SetRootVisible(false);
    vtkOpenGLActor::VisibilityOff();
}

// ---- highest point ------------------------------------------------------------

std::unique_ptr<TaggedPoint3f> ToothActor::FindHighestPoint() {
    // WorldTransform cannot serve here, because it also contains the jaw's placement and motion.
    vtkNew<vtkTransform> placement;
    placement->PostMultiply();
    ToothLocalFrame* jawFrame = Jaw != nullptr ? Jaw->GetFrame() : nullptr;
    if (jawFrame != nullptr) placement->Concatenate(jawFrame);
    placement->Concatenate(Frames[0]);
    placement->Concatenate(Motion);
    placement->Concatenate(Frames[0]->GetInverseMatrix());
    if (jawFrame != nullptr) placement->Concatenate(jawFrame->GetInverseMatrix());
    placement->Update();

    auto best = std::make_unique<TaggedPoint3f>();
    // The starting height lies far below the teeth, so the first real point replaces it; index -1
    // remains when there is no adaptor or no point.
    best->Set(0.0f, 0.0f, -999999.0f, -1);
    if (Collidable == nullptr) return best;
    const std::vector<Vector3d>& points = Collidable->GetPointList();
    // Updated once above: the point loop skips the per-point walk of the
    // concatenation's modification times.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float p[3] = {static_cast<float>(points[i].x), static_cast<float>(points[i].y),
                            static_cast<float>(points[i].z)};
        float moved[3];
        placement->InternalTransformPoint(p, moved);
        // The strict comparison keeps the first of equal heights: for z values 2, 5, 5 the result
        // is index 1.
        if (moved[2] > best->z) best->Set(moved[0], moved[1], moved[2], static_cast<int>(i));
    }
    return best;
}

// The index is dropped, so a tooth without points shows itself just by the height of -999999.
Vector3d ToothActor::GetHighestPoint() {
    const std::unique_ptr<TaggedPoint3f> found = FindHighestPoint();
    return Vector3d(found->x, found->y, found->z);
}

TaggedPoint3f* ToothActor::GetHighestPointCached() {
    // An empty result is kept as well, so the first request should come after the collision
    // adaptor has its points.
    if (HighestPoint == nullptr) HighestPoint = FindHighestPoint();
    return HighestPoint.get();
}

// ---- byte form -------------------------------------------------------------------

int ToothActor::CollisionBlockSize() const {
    // Without a collision state the block is absent altogether, so ReadBytes needs a tooth that
    // has or lacks the state just as the writing one did.
    return CollisionState != nullptr ? CollisionState->getByteSize() : 0;
}

int ToothActor::GetByteSize() const { return CollisionBlockSize() + kOwnByteSize; }

std::unique_ptr<char[]> ToothActor::WriteBytes() const {
    auto buffer = std::make_unique<char[]>(GetByteSize());  // zeroed: the reserved bytes carry nothing
    int offset = 0;
    if (CollisionState != nullptr) CollisionState->writeBytes(buffer.get(), offset);
    Frames[0]->WriteBytes(buffer.get(), offset);
    // Counted from the end of the collision block, the frame ends at 48, the centre starts at 124
    // and ends at 136, which is kOwnByteSize.
    offset += 76;
    for (int i = 0; i < 3; ++i) byteio::PutFloat(buffer.get(), offset, RotateCenter[i]);
    return buffer;
}

bool ToothActor::ReadBytes(const char* buffer, std::size_t size, int& offset) {
    if (buffer == nullptr) return false;
    // All reading goes through this copy, so every early return leaves the caller's offset where
    // it was.
    int pos = offset;
    // The collision state's part has its own length; it checks itself.
    if (CollisionState != nullptr && !CollisionState->readBytes(buffer, size, pos)) return false;
    // Frame, reserved bytes and centre are checked in one go, before the frame is overwritten, so
    // a short buffer cannot leave it half read.
    if (!byteio::Fits(size, pos, kOwnByteSize)) return false;
    Frames[0]->ReadBytes(buffer, pos);
    Frames[0]->SetModified();  // a new collision frame: the derived transforms follow
    pos += 76;
    float centre[3];
    for (float& v : centre) v = byteio::GetFloat(buffer, pos);
    RotateCenter.Set(centre[0], centre[1], centre[2]);
    offset = pos;
    // Runs after frame 0 was marked modified, so the transforms are rebuilt from the frame just
    // read before they reach the actor.
    UpdatePropPose();
    return true;
}

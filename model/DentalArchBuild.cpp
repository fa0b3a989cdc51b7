// Building the arch model from the tooth data file, the slot table, and the
// poses handed to the collision adaptors.
#include "model/DentalArchAssembly.h"

#include "collision/CollidableArch.h"
#include "collision/CollidableArchPair.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/CollidableTooth.h"
#include "model/JawAssembly.h"
#include "model/PlantingTeethCollection.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "model/ToothMeshPolyData.h"
#include "model/ToothRoot.h"
#include "platform/threads.h"

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkPolyDataNormals.h>
#include <vtkProp3DCollection.h>
#include <vtkProperty.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include <algorithm>
#include <functional>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The jaw and its collision arch are linked both ways. The arch comes in as a plain pointer, so
// its owner, CollidablePair in BuildFromToothData, must keep it alive while the jaw uses it.
vtkSmartPointer<JawAssembly> NewJaw(const char* name, DentalArchAssembly* owner, CollidableArch* arch) {
    auto jaw = vtkSmartPointer<JawAssembly>::New();
    jaw->SetName(name);
    jaw->GetFrame()->SetFrame(Vector3d(0, 0, 0), Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
    jaw->SetDentalArch(owner);
    jaw->Collidable = arch;
    arch->setJaw(jaw);
    arch->setJawMotion(jaw->GetMotion());
    return jaw;
}

// The position is kept in a local iterator, not in the collection, so walks can nest as in
// RebuildToothSlots. The callback must not add or remove parts of the assembly being walked.
template <class F>
void ForEachPart(vtkAssembly* assembly, F f) {
    vtkProp3DCollection* parts = assembly->GetParts();
    vtkCollectionSimpleIterator it;
    parts->InitTraversal(it);
    while (vtkProp3D* part = parts->GetNextProp3D(it)) f(part);
}

// Runs f(i) for i in [0, count) on a few worker threads, each taking every
// n-th index; returns when all are done.
template <class F>
void ForEachInParallel(std::size_t count, F f) {
    // hardware_concurrency may return 0, hence the floor of 1. With 28 items and 8 cores, worker 3
    // of the 8 takes indexes 3, 11, 19 and 27. A count of 0 gives no workers and ends in the plain
    // loop.
    const std::size_t workers =
        std::min<std::size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
    if (workers <= 1) {
        for (std::size_t i = 0; i < count; ++i) f(i);
        return;
    }
    std::vector<std::function<void()>> tasks;
    // The tasks hold copies of f, but whatever f captured by reference is still shared, so f must
    // write to separate places for separate indexes.
    for (std::size_t w = 0; w < workers; ++w)
        tasks.emplace_back([=] {
            for (std::size_t i = w; i < count; i += workers) f(i);
        });
    threads::RunAll(std::move(tasks));
}

}  // namespace

// The computed normals are copied back into the mesh passed in, so the caller's object changes.
// BuildFromToothData calls this from several threads at once, which needs a different mesh for
// each call.
vtkSmartPointer<ToothActor> DentalArchAssembly::CreateToothActor(vtkPolyData* mesh) {
    if (!mesh) return nullptr;
    vtkNew<vtkPolyDataNormals> normals;
    normals->SetInputData(mesh);
    normals->SetFeatureAngle(30.0);
    // Splitting would cut the crown open along its creases: its border would
    // no longer be the gum line alone, and a closed crown would get seams.
    normals->SplittingOff();
    normals->Update();
    mesh->DeepCopy(normals->GetOutput());
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputData(mesh);
    auto actor = vtkSmartPointer<ToothActor>::New();
    actor->SetMapper(mapper);
    actor->SetMesh(mesh);
    actor->SetPlanted(false);
    return actor;
}

// The order matters: the collision pair comes first because the jaws keep pointers into it, then
// the teeth are hung into the jaws, and the slot table is rebuilt last by walking the finished
// assembly. A null file leaves the model untouched.
void DentalArchAssembly::BuildFromToothData(ToothDataFile* file) {
    if (!file) return;
    UpperJawHidden = false;
    LowerJawHidden = false;

    // CreateCollisionEngine passes this pair's raw pointer to the engine, so an engine meant for
    // the new pair has to be created after this step.
    CollidablePair = std::make_unique<CollidableArchPair>();
    CollidablePair->SetUpper(std::make_unique<CollidableArch>());
    CollidablePair->SetLower(std::make_unique<CollidableArch>());
    CollidableArch* upperArch = CollidablePair->GetUpper();
    CollidableArch* lowerArch = CollidablePair->GetLower();
    vtkSmartPointer<JawAssembly> upper = NewJaw("Upper Arch", this, upperArch);
    vtkSmartPointer<JawAssembly> lower = NewJaw("Lower Arch", this, lowerArch);

    // Each tooth's normals, cell locator and picking tree depend on its own
    // mesh alone: the teeth are made on worker threads, then put together in
    // slot order.
    std::vector<int> present;
    // This list is complete before a worker starts and names a slot once, so workers write to
    // different elements of made without a lock. Slots without a mesh are left out, so the loop
    // below gets no null actor.
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (file->GetToothMesh(slot)) present.push_back(slot);
    vtkSmartPointer<ToothActor> made[kSlotCount];
    ForEachInParallel(present.size(), [&](std::size_t i) {
        made[present[i]] = CreateToothActor(file->GetToothMesh(present[i]));
    });

    for (int slot : present) {
        ToothMeshPolyData* mesh = file->GetToothMesh(slot);
        vtkSmartPointer<ToothActor> actor = made[slot];
        // Ownership moves to the arch at the end of the loop body while the actor keeps a plain
        // pointer. Moving the unique_ptr does not change the address, so that pointer stays valid.
        auto adaptor = std::make_unique<CollidableTooth>();
        adaptor->SetActor(actor);
        adaptor->SetToothId(slot);
        adaptor->SetMesh(actor->GetMesh());
        actor->SetCollidable(adaptor.get());
        const double* colour = actor->GetProperty()->GetColor();
        actor->SetBaseColor(Vector3f(Vector3d(colour[0], colour[1], colour[2])));
        actor->GetFrame(0)->Copy(mesh->Frame);
        const Vector3d origin = actor->GetFrame(0)->HomePoint;
        actor->SetRotateCenter(static_cast<float>(origin.x), static_cast<float>(origin.y),
                               static_cast<float>(origin.z));
        // Integer division picks the jaw: 16 / 17 is 0, upper; 17 / 17 is 1 and 34 / 17 is 2, both
        // lower.
        const bool lowerSlot = slot / 17 > 0;
        JawAssembly* jaw = lowerSlot ? lower : upper;
        jaw->AddPart(actor);
        // The name doubles as the key: RebuildToothSlots turns it back into the slot number, so it
        // must stay a plain decimal number.
        actor->SetName(std::to_string(slot));
        actor->SetJawAssembly(jaw);
        actor->SetDentalArch(this);
        (lowerSlot ? lowerArch : upperArch)->addTooth(std::move(adaptor));
    }

    AddPart(lower);
    AddPart(upper);

    bool upperTeeth = false, lowerTeeth = false;
    for (int slot = 0; slot <= 16; ++slot) upperTeeth = upperTeeth || file->GetToothMesh(slot);
    for (int slot = 17; slot <= 34; ++slot) lowerTeeth = lowerTeeth || file->GetToothMesh(slot);
    UpperJawHidden = !upperTeeth;
    LowerJawHidden = !lowerTeeth;
    RebuildToothSlots();
}

// The table holds plain pointers, and the jaw assemblies keep the actors alive as their parts.
// Since it is derived from the part tree, it must be rebuilt when teeth are added, removed or
// renamed. If two teeth carry the same number, the later part wins.
void DentalArchAssembly::RebuildToothSlots() {
    for (ToothActor*& slot : ToothSlots) slot = nullptr;
    ForEachPart(this, [this](vtkProp3D* part) {
        auto* jaw = JawAssembly::SafeDownCast(part);
        if (!jaw) return;
        if (jaw->GetName() == "Upper Arch")
            UpperJaw = jaw;
        else
            LowerJaw = jaw;
        ForEachPart(jaw, [this](vtkProp3D* toothPart) {
            auto* tooth = ToothActor::SafeDownCast(toothPart);
            if (!tooth) return;
            const int slot = std::atoi(tooth->GetName().c_str());
            if (ValidSlot(slot)) ToothSlots[slot] = tooth;
            tooth->SetDentalArch(this);
        });
    });
}

// The copy gets its own actors, frames and motions over the same meshes. Its jaws must be added as
// parts before the slot table is rebuilt, and the jaw transforms come after that because they work
// through UpperJaw and LowerJaw. Pending extraction and move records are not carried over.
vtkSmartPointer<DentalArchAssembly> DentalArchAssembly::Clone() {
    auto copy = vtkSmartPointer<DentalArchAssembly>::New();
    DentalArchAssembly* arch = copy;
    auto copyJaw = [arch](JawAssembly* source, const char* name) {
        auto jaw = vtkSmartPointer<JawAssembly>::New();
        jaw->SetName(name);
        jaw->SetDentalArch(arch);
        // Without a source jaw the copy still gets one, with the frame it was constructed with.
        if (source) {
            jaw->GetFrame()->DeepCopy(source->GetFrame());
            jaw->GetFrame()->UpdateAxesFromMatrix();
            jaw->GetFrame()->UpdateInverse();
            if (source->GetMatrix()) jaw->SetMatrix(source->GetMatrix());
        }
        return jaw;
    };
    vtkSmartPointer<JawAssembly> upper = copyJaw(UpperJaw, "Upper Arch");
    vtkSmartPointer<JawAssembly> lower = copyJaw(LowerJaw, "Lower Arch");
    // The copies show the same meshes: links, locator and picking tree are
    // the sources' or built when first asked.
    std::vector<int> present;
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (ToothSlots[slot]) present.push_back(slot);
    vtkSmartPointer<ToothActor> made[kSlotCount];
    for (int slot : present) {
        made[slot] = vtkSmartPointer<ToothActor>::New();
        made[slot]->ShareMesh(ToothSlots[slot]);
    }
    for (int slot : present) {
        ToothActor* source = ToothSlots[slot];
        vtkNew<vtkPolyDataMapper> mapper;
        // The mapper is new but reads the source's mesh, so a change to that mesh shows in both
        // models.
        mapper->SetInputData(source->GetMesh());
        ToothActor* actor = made[slot];
        actor->SetMapper(mapper);
        const float* centre = source->GetRotateCenter();
        actor->SetRotateCenter(centre[0], centre[1], centre[2]);
        actor->SetName(source->GetName());
        actor->SetPlanted(false);
        for (int f = 0; f < 3; ++f) actor->GetFrame(f)->Copy(source->GetFrame(f));
        actor->GetMotionTransform()->Copy(source->GetMotionTransform());
        // Marks that SetCollisionMaskForTooth clears in one model are therefore gone in the other
        // as well.
        actor->SetCollToothType(source->GetCollToothType());  // shared, not copied
        copy->RootAssembly->HasRoots[slot] = RootAssembly->HasRoots[slot];
        if (RootAssembly->HasRoots[slot]) {
            // The copy's root object must already exist for this slot; here it is filled, tied to
            // the new actor and added as a part.
            ToothRoot* root = copy->RootAssembly->Roots[slot];
            root->ShallowCopy(RootAssembly->Roots[slot]);
            root->SetTooth(actor);
            copy->RootAssembly->AddPart(root);
        }
        JawAssembly* jaw = slot / 17 > 0 ? lower : upper;
        jaw->AddPart(actor);
        actor->SetJawAssembly(jaw);
        actor->SetDentalArch(copy);
    }
    copy->AddPart(lower);
    copy->AddPart(upper);
    copy->UpperJawHidden = UpperJawHidden;
    copy->LowerJawHidden = LowerJawHidden;
    copy->RebuildToothSlots();
    copy->RebuildJawTransforms();
    // A copied root follows the copy's tooth, not the one it was copied from.
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (copy->RootAssembly->HasRoot(slot)) copy->RootAssembly->GetRoot(slot)->UpdateTransform(slot, copy);
    copy->AddPart(copy->RootAssembly);
    copy->PlantingTeeth->CopyFrom(*PlantingTeeth, copy);
    // Both models point at the same case, so commits made on the copy reach it too.
    copy->Case = Case;
    copy->CaseName = CaseName;
    return copy;
}

void DentalArchAssembly::UpdateAllSingleToothViewInfo() {
    for (int slot = 0; slot <= 32; ++slot)
        if (ToothActor* tooth = GetTooth(slot)) tooth->UpdateSingleToothViewInfo();
}

void DentalArchAssembly::ResetPoseAndMoveFrames() {
    for (int slot = 0; slot <= 32; ++slot)
        if (ToothActor* tooth = GetTooth(slot)) tooth->ResetPoseAndMoveFrames();
}

// The name "12" finds slot 12. atoi returns 0 for text that does not start with a number, so such
// a name looks up slot 0.
ToothActor* DentalArchAssembly::GetToothByName(const std::string& name) const {
    return GetTooth(std::atoi(name.c_str()));
}

bool DentalArchAssembly::JawHasTeeth(int jaw) const {
    const int first = jaw == 0 ? 0 : 17;
    const int last = jaw == 0 ? 16 : 34;
    for (int slot = first; slot <= last; ++slot)
        if (GetTooth(slot)) return true;
    return false;
}

void DentalArchAssembly::UpdateCollisionFrames() {
    if (!CollidablePair) return;
    if (CollidableArch* upper = CollidablePair->GetUpper(); upper && UpperJaw) {
        vtkNew<vtkMatrix4x4> placement;  // identity when the jaw has no placement matrix
        if (UpperJaw->GetMatrix()) placement->DeepCopy(UpperJaw->GetMatrix());
        upper->setJawFrameFromMatrix(placement);
        upper->setBaseFrameFromMatrix(UpperJaw->GetFrame()->GetMatrix());
    }
    // Unlike the upper arch, the lower one takes both its base frame and its jaw frame from the
    // jaw's frame matrix; its placement matrix is not read.
    if (CollidableArch* lower = CollidablePair->GetLower(); lower && LowerJaw) {
        lower->setBaseFrameFromMatrix(LowerJaw->GetFrame()->GetMatrix());
        lower->setJawFrameFromMatrix(LowerJaw->GetFrame()->GetMatrix());
    }
    for (int slot = 0; slot <= 32; ++slot) {
        ToothActor* tooth = GetTooth(slot);
        CollidableTooth* adaptor = tooth ? tooth->GetCollidable() : nullptr;
        if (!adaptor) continue;
        adaptor->SetFramePoseFromMatrix(tooth->GetFrame(0)->GetMatrix());
        adaptor->SetMotionPoseFromMatrix(tooth->GetMotionTransform()->GetMatrix());
    }
}

void DentalArchAssembly::RebuildCollidableGeometry() {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        ToothActor* tooth = GetTooth(slot);
        CollidableTooth* adaptor = tooth ? tooth->GetCollidable() : nullptr;
        if (!adaptor) continue;
        adaptor->BuildLocalMesh();
        tooth->GetHighestPointCached();
    }
}

void DentalArchAssembly::RebuildJawTransforms() {
    if (UpperJaw) UpperJaw->RebuildTransform();
    if (LowerJaw) LowerJaw->RebuildTransform();
}

// ---- where the teeth are now, for writing the tooth data file back

void DentalArchAssembly::GetUpperJawMatrix(vtkMatrix4x4* out) {
    vtkNew<vtkTransform> t;
    // With PostMultiply a matrix added later acts later: a point goes through the jaw's placement
    // first, then its motion. Without an upper jaw the result is the identity.
    t->PostMultiply();
    if (UpperJaw && UpperJaw->GetMatrix()) t->Concatenate(UpperJaw->GetMatrix());
    if (UpperJaw) t->Concatenate(UpperJaw->GetMotion()->GetMatrix());
    t->Update();
    out->DeepCopy(t->GetMatrix());
}

// The motion is applied within the tooth's frame: points go through the jaw and tooth matrices,
// then the motion, then the inverses in reverse order. With an identity motion the outer steps
// cancel and the result is the identity. When it returns false, the outputs are not written.
bool DentalArchAssembly::GetToothBlobPose(int slot, vtkMatrix4x4* pointTransform, ToothLocalFrame** collisionFrame) {
    ToothActor* tooth = GetTooth(slot);
    if (!tooth || !pointTransform) return false;
    JawAssembly* jaw = tooth->GetJawAssembly();
    ToothLocalFrame* frame = tooth->GetFrame(0);
    vtkNew<vtkTransform> t;
    t->PostMultiply();
    if (jaw) t->Concatenate(jaw->GetFrame()->GetMatrix());
    t->Concatenate(frame->GetMatrix());
    t->Concatenate(tooth->GetMotionTransform()->GetMatrix());
    t->Concatenate(frame->GetInverseMatrix());
    if (jaw) t->Concatenate(jaw->GetFrame()->GetInverseMatrix());
    t->Update();
    pointTransform->DeepCopy(t->GetMatrix());
    if (collisionFrame) *collisionFrame = frame;
    return true;
}

bool DentalArchAssembly::GetToothExportTransform(int slot, vtkMatrix4x4* out) {
    ToothActor* tooth = GetTooth(slot);
    if (!tooth || !out) return false;
    out->DeepCopy(tooth->GetFrame(1)->GetMatrix());
    return true;
}

// The slot table comes first because the later steps read it. The jaw frames are reset before the
// chains because BuildChainFrames converts crown centres through them.
void DentalArchAssembly::BuildDefaultFrames() {
    RebuildToothSlots();
    for (JawAssembly* jaw : {UpperJaw, LowerJaw})
        if (jaw) jaw->GetFrame()->SetFrame(Vector3d(0, 0, 0), Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
    // The end is exclusive: slots 1 to 16 form one chain and 17 to 32 the other, so the last upper
    // tooth is not aimed at a lower one.
    BuildChainFrames(1, 17);
    BuildChainFrames(17, 33);
}

// A tooth's x axis points to the next present tooth, and y is z cross x. From centres (0, 0, 5)
// and (3, 4, 7) the step (3, 4, 2) is flattened to (3, 4, 0), length 5, giving x (0.6, 0.8, 0) and
// y (-0.8, 0.6, 0).
void DentalArchAssembly::BuildChainFrames(int first, int end) {
    // Each present tooth's crown centre in its jaw's frame, in slot order.
    std::vector<std::pair<ToothActor*, Vector3d>> chain;
    for (int slot = std::max(first, 0); slot < std::min(end, kSlotCount); ++slot) {
        ToothActor* tooth = ToothSlots[slot];
        if (!tooth || !tooth->GetMesh()) continue;
        double bounds[6];
        tooth->GetMesh()->GetBounds(bounds);
        Vector3d centre((bounds[0] + bounds[1]) / 2, (bounds[2] + bounds[3]) / 2, (bounds[4] + bounds[5]) / 2);
        if (JawAssembly* jaw = tooth->GetJawAssembly()) centre = jaw->GetFrame()->WorldToLocalPoint(centre);
        chain.emplace_back(tooth, centre);
    }
    const Vector3d z(0, 0, 1);
    // These live outside the loop so that they carry over: the last tooth has no next one and
    // reuses the axes before it, and a lone tooth keeps these unit axes.
    Vector3d x(1, 0, 0), y(0, 1, 0);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const Vector3d& origin = chain[i].second;
        if (i + 1 < chain.size()) {
            Vector3d towardNext = chain[i + 1].second - origin;
            // Dropping the height keeps x at right angles to z, and it must come before the length
            // test so that stacked centres measure 0.
            towardNext.z = 0.0;
            // Two centres stacked above one another give no direction: the
            // axes of the tooth before stay.
            if (towardNext.Length() > 0.0) {
                towardNext.Normalize();
                x = towardNext;
                y = Vector3d::Cross(z, x);
                y.Normalize();
            }
        }
        ToothActor* tooth = chain[i].first;
        tooth->GetFrame(0)->SetFrame(origin, x, y, z);
        tooth->GetFrame(0)->SetModified();
        tooth->SetRotateCenter(static_cast<float>(origin.x), static_cast<float>(origin.y),
                               static_cast<float>(origin.z));
    }
}

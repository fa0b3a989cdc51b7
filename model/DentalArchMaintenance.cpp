// Maintenance edits of the whole arch: the collision buffers rebuilt, the
// frames made one, the pin fault pose and the merge of coordinate files.
#include "collision/CollMouthType.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "platform/fs.h"

#include <vtkNew.h>
#include <vtkTransform.h>

#include <cstring>

void DentalArchAssembly::RebuildCollisionBuffers(int directions) {
    // The new engine runs the tests the old one ran.
    const CollMouthType* old = GetCollisionEngine();
    const bool inter = old && old->getInterArch(), intra = old && old->getIntraArch();
    // Returns once every worker has joined: the new engine is whole.
    RebuildCollisionState(directions);
    CollMouthType* mouth = GetCollisionEngine();
    if (!mouth) return;
    mouth->setDepthRounding(false);
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (ToothActor* tooth = GetTooth(slot); tooth && tooth->IsExtracted()) SetCollisionMaskForTooth(slot, false);
    // Every pair compared once, as at opening; then the shown tests again.
    mouth->forceDetect();
    if (inter) mouth->setInterArch(true);
    if (intra) mouth->setIntraArch(true);
    RefreshDepthLabels(mouth->getPairs());
}

void DentalArchAssembly::CopyCollisionFrameToPoseAndMoveFrames() {
    for (int slot = 0; slot <= 32; ++slot)
        if (ToothActor* tooth = GetTooth(slot)) {
            tooth->GetFrame(1)->DeepCopy(tooth->GetFrame(0));
            tooth->GetFrame(2)->DeepCopy(tooth->GetFrame(0));
            tooth->GetFrame(1)->UpdateAxesFromMatrix();
            tooth->GetFrame(2)->UpdateAxesFromMatrix();
        }
}

void DentalArchAssembly::MoveToWrongPinPose() {
    vtkNew<vtkTransform> t;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        ToothActor* tooth = GetTooth(slot);
        if (!tooth) continue;
        t->Identity();
        t->PostMultiply();
        if (JawAssembly* jaw = tooth->GetJawAssembly())
            if (MotionTransform* composite = jaw->GetCompositeTransform()) t->Concatenate(composite->GetMatrix());
        t->Concatenate(tooth->GetFrame(0)->GetMatrix());
        t->Concatenate(tooth->GetMotionTransform()->GetMatrix());
        double u[3] = {0, 0, 1}, w[3] = {0, 0, 1};
        t->TransformVector(u, u);
        tooth->GetFrame(0)->TransformVector(w, w);
        Vector3d uu(u[0], u[1], u[2]), ww(w[0], w[1], w[2]);
        if (uu.Length() > 0) uu = uu * (2.0 / uu.Length());
        if (ww.Length() > 0) ww = ww * (2.0 / ww.Length());
        tooth->GetMotionTransform()->Translate(-uu.x, -uu.y, -uu.z, 0, 0.0);
        tooth->GetMotionTransform()->Translate(ww.x, ww.y, ww.z, 0, 0.0);
        tooth->UpdatePropPose();
    }
}

bool DentalArchAssembly::MergeCoordinateHeads(const std::string& folder, std::string* missingHead,
                                              std::string* damaged) {
    // Both heads must be there whole: a merge from half a head would write
    // frames of nothing.
    float heads[2][40] = {};
    const char* names[2] = {"CoorHeadU.dat", "CoorHeadD.dat"};
    for (int h = 0; h < 2; ++h) {
        const std::string path = files::JoinPath(folder, names[h]);
        std::string bytes;
        if (!files::ReadFile(path, bytes) || bytes.size() < sizeof heads[h]) {
            if (missingHead) *missingHead = path;
            return false;
        }
        std::memcpy(heads[h], bytes.data(), sizeof heads[h]);
        if (!IsCoordinateHead(heads[h])) {
            if (damaged) *damaged = path;
            return false;
        }
    }
    return SaveNewCoordinates(heads[0], "UpCoor.dat", heads[1], "DownCoor.dat", folder, damaged);
}

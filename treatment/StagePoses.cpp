// Posing the teeth of a jaw at a global step of the arranged plan, the
// movement of each tooth over that step and the travel of its extent points.
#include "treatment/MoveExtentInfo.h"
#include "treatment/TreatmentNodeList.h"
#include "treatment/TreatmentNodePoses.h"
#include "treatment/TreatmentStepArrInfos.h"

#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"

#include <vtkNew.h>
#include <vtkTransform.h>

#include <algorithm>
#include <cmath>

// Picks the coordinate axis closest to a direction by comparing absolute components, and reports
// through sign which way the direction runs along it. For (0.2, -0.9, 0.1) the result is 1 with
// sign -1. On a tie the lower index wins, because only a strictly larger component replaces the
// best.
int TreatmentStepArrInfos::DominantAxisSign(const double axis[3], int* sign) {
    *sign = 1;
    const double len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    // Written as a negated test so that a NaN length is refused along with zero. Callers must
    // check for -1 before indexing with the result.
    if (!(len > 0.0)) return -1;
    int best = 0;
    double bestAbs = -1.0;
    for (int i = 0; i < 3; ++i) {
        const double a = std::fabs(axis[i] / len);
        if (a > bestAbs) {
            bestAbs = a;
            best = i;
        }
    }
    if (axis[best] / len < -1e-6) *sign = -1;
    return best;
}

// An interval owns the steps from its own start up to, but not including, the next start; a next
// start of -1 leaves it open-ended. With three nodes and starts 0, 10 and 25, step 12 gives
// interval 1, local step 2. Step 25 matches none and yields interval 2, local step 0, one past the
// last real interval, since N nodes bound N - 1 intervals.
void TreatmentStepArrInfos::FindInterval(int nodeCount, int jaw, int step, int* interval, int* localStep) {
    TreatmentInteractorIntervalInfo* ivs = GetIntervals(jaw);
    for (int i = 0; i <= nodeCount - 2 && i + 1 < kIntervals; ++i) {
        const int next = ivs[i + 1].startStep;
        if (step >= ivs[i].startStep && (step < next || next == -1)) {
            *interval = i;
            *localStep = step - ivs[i].startStep;
            return;
        }
    }
    *interval = nodeCount - 1;
    *localStep = 0;
}

// Poses each tooth of the list's jaw for one global step and stores its movement since the step
// before. A pose is copied from a node at either end of an interval and composed from start values
// plus grid amounts in between. The early returns leave interval and localStep untouched, so
// callers should initialise them. A slotFilter of -1 takes the whole jaw.
void TreatmentStepArrInfos::BuildStagePoses(const TreatmentNodeList* nodes, DentalArchAssembly* arch, int step,
                                            int* interval, int* localStep, int slotFilter) {
    if (step < 0 || nodes == nullptr || arch == nullptr) return;
    const int N = nodes->GetNodeCount();
    if (N < 2) return;
    // A plan of the grids' length or more was never laid into them.
    if (nodes->GetTotalSteps() >= kGridSteps) return;
    const int jaw = nodes->GetArch();
    step = std::min(step, nodes->GetTotalSteps());
    int k = 0, l = 0;
    FindInterval(N, jaw, step, &k, &l);
    *interval = k;
    *localStep = l;
    TreatmentInteractorIntervalInfo* ivs = GetIntervals(jaw);
    // The caller has already been given the unclamped pair, so the plan's end is reported as
    // interval N - 1, local step 0, while the posing below works with the end of interval N - 2.
    if (k > N - 2) {  // past the plan's last interval: its end
        k = N - 2;
        l = ivs[k].stepCount;
    }
    const TreatmentInteractorIntervalInfo& iv = ivs[k];
    const int n = iv.stepCount;
    // From version 3 on, a rotation is one angle about a fixed axis per interval, kept in the x
    // component of the rotation grid; below that, the grid holds three separate angles.
    const bool phased = stepLimits->version >= 3.0f;
    const TreatmentNodePoses* startNode = nodes->GetNodePoses(k);
    const TreatmentNodePoses* endNode = nodes->GetNodePoses(k + 1);

    const int first = jaw == 0 ? 0 : 17;
    const int last = jaw == 0 ? 16 : 34;
    for (int slot = first; slot <= last; ++slot) {
        ToothActor* tooth = arch->GetTooth(slot);
        // The grids have cells for slots 1 to kGridTeeth only, so slot 0 of the first range must
        // be passed over before Cell is used.
        if (tooth == nullptr || slot < 1 || slot > kGridTeeth) continue;
        if (slotFilter != -1 && slotFilter != slot) continue;
        const int row = Cell(step, slot);
        // Step 0 has no predecessor; pointing prev at the same row keeps the index inside the
        // grid.
        const int prev = step >= 1 ? Cell(step - 1, slot) : row;
        MotionTransform* motion = tooth->GetMotionTransform();
        // The in-between branch concatenates onto this transform, so without the reset poses would
        // pile up from call to call.
        motion->Reset();
        // These two entries are what GetToothTranslation and GetToothRotation read later, so those
        // describe the step last built for the slot.
        Vector3f& moveT = stepToothTranslation[slot];
        Vector3f& moveR = stepToothRotation[slot];
        // Movement over the step, from the grid cells of this interval.
        auto stepMovement = [&](bool firstStep) {
            // The phased case writes a single component, and the other two would otherwise keep
            // values from the previous call.
            moveR = Vector3f(0, 0, 0);
            const Vector3f& gr = stepTranslationGrid[row];
            const Vector3f& gp = stepTranslationGrid[prev];
            if (phased) {
                const AmountAlong& r = iv.rotationDeltas[slot];
                const double axis[3] = {r.x, r.y, r.z};
                int sign = 1;
                const int d = DominantAxisSign(axis, &sign);
                float angle = stepRotationGrid[row].x;
                // Cells hold amounts accumulated since the start of the interval. The first step's
                // movement is therefore its own cell, while later ones are differences: cells of
                // 0.2 and 0.5 mean the second step moved 0.3.
                if (firstStep) {
                    moveT = gr;
                } else {
                    moveT = Vector3f(gr.x - gp.x, gr.y - gp.y, gr.z - gp.z);
                    angle -= stepRotationGrid[prev].x;
                }
                // The angle is booked on the dominant axis with its direction: 2 degrees about (0,
                // -1, 0) becomes moveR.y = -2. Without an axis the rotation stays zero.
                if (d >= 0) (&moveR.x)[d] = angle * float(sign);
            } else {
                const Vector3f& rr = stepRotationGrid[row];
                const Vector3f& rp = stepRotationGrid[prev];
                if (firstStep) {
                    moveT = gr;
                    moveR = rr;
                } else {
                    moveT = Vector3f(gr.x - gp.x, gr.y - gp.y, gr.z - gp.z);
                    moveR = Vector3f(rr.x - rp.x, rr.y - rp.y, rr.z - rp.z);
                }
            }
        };
        // Tested before the end of the interval, so an interval with no steps takes its start
        // pose.
        if (l == 0) {
            motion->Copy(phased ? iv.fromTransforms[slot].GetPointer() : startNode->GetTransform(slot));
            tooth->SetMoved(true);
            tooth->SetExtracted(startNode->GetFlags()[slot] != 0);
            if (step == 0 || k == 0) {
                moveT = Vector3f(0, 0, 0);
                moveR = Vector3f(0, 0, 0);
            } else {
                // The step onto a node closes the preceding interval: its whole displacement,
                // start to start, minus what the previous cell had reached. If that interval moves
                // a tooth 1.0 and the last cell says 0.8, this step moved 0.2.
                const TreatmentInteractorIntervalInfo& before = ivs[k - 1];
                const Vector3f& gp = stepTranslationGrid[prev];
                const Vector3f& a = iv.fromPositions[slot];
                const Vector3f& b = before.fromPositions[slot];
                moveT = Vector3f((a.x - b.x) - gp.x, (a.y - b.y) - gp.y, (a.z - b.z) - gp.z);
                if (phased) {
                    moveR = Vector3f(0, 0, 0);
                    const AmountAlong& r = before.rotationDeltas[slot];
                    const double axis[3] = {r.x, r.y, r.z};
                    int sign = 1;
                    const int d = DominantAxisSign(axis, &sign);
                    // Same remainder for the angle: a total of 10 with 8 already reached leaves 2,
                    // signed along the dominant axis.
                    if (d >= 0) (&moveR.x)[d] = (r.amount - stepRotationGrid[prev].x) * float(sign);
                } else {
                    const Vector3f& oa = iv.fromOrientations[slot];
                    const Vector3f& ob = before.fromOrientations[slot];
                    const Vector3f& rp = stepRotationGrid[prev];
                    moveR = Vector3f((oa.x - ob.x) - rp.x, (oa.y - ob.y) - rp.y, (oa.z - ob.z) - rp.z);
                }
            }
        } else if (l == n) {
            motion->Copy(phased ? iv.toTransforms[slot].GetPointer() : endNode->GetTransform(slot));
            tooth->SetMoved(true);
            tooth->SetExtracted(endNode->GetFlags()[slot] != 0);
            stepMovement(step < 2);
        } else {
            vtkNew<vtkTransform> pose;
            // With PostMultiply each operation acts after those before it, so the tooth is turned
            // about Y, X and Z in that order and then shifted along the fixed axes.
            pose->PostMultiply();
            const Vector3f& fo = iv.fromOrientations[slot];
            const Vector3f& fp = iv.fromPositions[slot];
            const Vector3f& g = stepTranslationGrid[row];
            if (phased) {
                const AmountAlong& r = iv.rotationDeltas[slot];
                vtkNew<vtkTransform> scratch;
                scratch->PostMultiply();
                // The axis rotation is broken down into VTK's orientation angles, which belong to
                // the same Y, X, Z order, so they can be added to the start orientation angle by
                // angle.
                scratch->RotateWXYZ(stepRotationGrid[row].x, r.x, r.y, r.z);
                double o[3];
                scratch->GetOrientation(o);
                pose->RotateY(o[1] + fo.y);
                pose->RotateX(o[0] + fo.x);
                pose->RotateZ(o[2] + fo.z);
            } else {
                const Vector3f& gr = stepRotationGrid[row];
                pose->RotateY(fo.y + gr.y);
                pose->RotateX(fo.x + gr.x);
                pose->RotateZ(fo.z + gr.z);
            }
            pose->Translate(fp.x + g.x, fp.y + g.y, fp.z + g.z);
            motion->Concatenate(pose->GetMatrix());
            motion->Update();
            // The moved flag comes from the step's own cell here, whereas node poses set it to
            // true. The extracted state is not set in this branch and stays as it was.
            tooth->SetMoved(stepMovedFlags[row] != 0);
            const Vector3f& mt = motionTranslationGrid[row];
            const Vector3f& mr = motionRotationGrid[row];
            const Vector3f& ft = iv.fromMotionTranslations[slot];
            const Vector3f& fr = iv.fromMotionRotations[slot];
            motion->SetTranslation(Vector3f(ft.x + mt.x, ft.y + mt.y, ft.z + mt.z));
            motion->SetRotation(Vector3f(fr.x + mr.x, fr.y + mr.y, fr.z + mr.z));
            stepMovement(l == 1);
        }
        tooth->UpdatePropPose();
        // The step recorded is the one clamped to the plan's length, so a request beyond the end
        // records the last step again.
        moveExtents->RecordStep(step, slot);
    }
}

// Straight-line length of the stored movement: (3, 4, 0) gives 5.
float TreatmentStepArrInfos::GetToothTranslation(int slot) const {
    const Vector3f& v = stepToothTranslation[slot];
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float TreatmentStepArrInfos::GetToothRotation(int slot) const {
    const Vector3f& v = stepToothRotation[slot];
    // At most one component is nonzero in a phased plan, so the sum is simply that signed angle.
    if (stepLimits->version >= 3.0f) return v.x + v.y + v.z;
    vtkNew<vtkTransform> scratch;
    scratch->PostMultiply();
    scratch->RotateY(v.y);
    scratch->RotateX(v.x);
    scratch->RotateZ(v.z);
    double wxyz[4];
    // Three separate angles do not add up to one turn, so they are composed in the pose's order
    // and the angle of the resulting single rotation is read back.
    scratch->GetOrientationWXYZ(wxyz);
    double angle = wxyz[0];
    // Folds a turn to its shorter, signed form: 350 becomes -10.
    if (angle > 180.0) angle -= 360.0;
    return static_cast<float>(angle);
}

// With show false this attaches the points to the renderer and arch and computes them. The show
// path passes on neither, so it relies on their having been set before.
void TreatmentStepArrInfos::ShowMoveExtents(DentalArchAssembly* arch, vtkRenderer* renderer, bool show) {
    if (!show) {
        moveExtents->AddToRenderer(renderer);
        moveExtents->SetDentalArch(arch);
        moveExtents->Compute();
        return;
    }
    moveExtents->Compute();
    moveExtents->ShowPoints(true);
    if (arch == nullptr) return;
    if (!arch->IsLowerJawHidden()) {
        moveExtents->ShowUpperJawPoints(false);
        moveExtents->ShowLowerJawPoints(true);
    }
    // Runs after the lower-jaw test and overrides it: with both jaws visible, the upper points end
    // up shown and the lower ones hidden.
    if (!arch->IsUpperJawHidden()) {
        moveExtents->ShowUpperJawPoints(true);
        moveExtents->ShowLowerJawPoints(false);
    }
}

MoveExtentInfo* TreatmentStepArrInfos::GetMoveExtents() const { return moveExtents; }

void TreatmentStepArrInfos::ClearMoveExtents() {
    moveExtents->ClearAll();
    moveExtents->ClearRecordedSteps();
    // The arch goes with the case; nothing may record into it afterwards.
    moveExtents->SetDentalArch(nullptr);
}

// Distance each of the two extent points of a tooth covers between the previous step and this one.
// Both steps are looked up in moveExtents, so they need to have been recorded. Step 0 and below
// have no predecessor and give zeros.
std::array<float, 2> TreatmentStepArrInfos::GetMarkerStepDistances(int slot, int step) const {
    std::array<float, 2> d{0.0f, 0.0f};
    if (step <= 0) return d;
    for (int index = 0; index < 2; ++index) {
        Vector3d before(0, 0, 0), now(0, 0, 0);
        moveExtents->GetExtentPoint(before, step - 1, slot, index);
        moveExtents->GetExtentPoint(now, step, slot, index);
        d[index] = static_cast<float>((now - before).Length());
    }
    return d;
}

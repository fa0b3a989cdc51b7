/*
 * Turns the node poses of one jaw into grids with a row per step and a column per tooth.
 * ArrangeSteps picks the phased or the uniform method; either compares neighbouring nodes, counts
 * the steps of each interval and ends in LayOutAndFill, which places the intervals one after
 * another and fills their rows. A row holds the offset from the start pose of its interval, not
 * from the start of the plan. Counting must precede filling, because the fill methods read the
 * counts, start steps and differences left in the intervals. The jaws have separate intervals but
 * share the grids, each writing only its own slots.
 */
#include "treatment/TreatmentStepArrInfos.h"

#include "model/DentalArchAssembly.h"
#include "treatment/MoveExtentInfo.h"
#include "treatment/TreatmentNodeList.h"
#include "treatment/TreatmentNodePoses.h"

#include <algorithm>
#include <cmath>

namespace {

// Slot 0 is refused although the upper jaw's loop starts there, and so is a slot beyond
// kGridTeeth. This keeps slots without a grid column away from Cell.
bool HasTooth(const DentalArchAssembly* arch, int slot) {
    return arch != nullptr && slot >= 1 && slot <= TreatmentStepArrInfos::kGridTeeth &&
           arch->GetTooth(slot) != nullptr;
}

// There is no tolerance: any nonzero amount counts as movement. ComputeDeltas must have run for
// the interval's current pair of poses.
bool Moves(const TreatmentInteractorIntervalInfo& iv, int slot) {
    return std::fabs(iv.translationDeltas[slot].amount) > 0.0f || std::fabs(iv.rotationDeltas[slot].amount) > 0.0f;
}

Vector3f Scaled(float s, float x, float y, float z) { return Vector3f(s * x, s * y, s * z); }

}  // namespace

// The five grids have the same size, so one Cell index serves them all. Take adopts the reference
// that New already counted; a plain assignment would add another and the object would never be
// freed.
TreatmentStepArrInfos::TreatmentStepArrInfos()
    : stepTranslationGrid(kGridSteps * kGridTeeth, Vector3f(0, 0, 0)),
      stepRotationGrid(kGridSteps * kGridTeeth, Vector3f(0, 0, 0)),
      stepMovedFlags(kGridSteps * kGridTeeth, 0),
      motionTranslationGrid(kGridSteps * kGridTeeth, Vector3f(0, 0, 0)),
      motionRotationGrid(kGridSteps * kGridTeeth, Vector3f(0, 0, 0)),
      moveExtents(vtkSmartPointer<MoveExtentInfo>::Take(MoveExtentInfo::New())),
      stepLimits(std::make_unique<StepLimitTable>()) {
    // Without a step-limit file the uniform arrangement runs; its pair-B
    // defaults are in place so that every interval has limits to count with.
    stepLimits->SetDefaultRowsB();
    // The intervals borrow this one table, and copies of an interval carry the pointer too. Change
    // limits inside the table rather than replacing it, and do not let a copied interval outlive
    // this object.
    for (auto* set : {&upperIntervals, &lowerIntervals})
        for (auto& iv : *set) iv.SetStepLimitTable(stepLimits.get());
}

TreatmentStepArrInfos::~TreatmentStepArrInfos() = default;

TreatmentInteractorIntervalInfo* TreatmentStepArrInfos::GetIntervals(const TreatmentNodeList* nodes) {
    // A null list falls back to the upper jaw's intervals.
    return GetIntervals(nodes != nullptr ? nodes->GetArch() : 0);
}

int TreatmentStepArrInfos::GetIntervalStepCount(const TreatmentNodeList* nodes, int index) {
    if (index < 0 || index >= kIntervals) return 0;
    return GetIntervals(nodes)[index].stepCount;
}

// Clears only the layout. Step sizes, manual mode and phase counts stay.
void TreatmentStepArrInfos::ResetIntervalSteps(const TreatmentNodeList* nodes) {
    TreatmentInteractorIntervalInfo* ivs = GetIntervals(nodes);
    for (int i = 0; i < kIntervals; ++i) {
        ivs[i].stepCount = 0;
        ivs[i].startStep = -1;
    }
}

void TreatmentStepArrInfos::ResetIntervalSettings(int jaw) {
    TreatmentInteractorIntervalInfo* ivs = GetIntervals(jaw);
    for (int i = 0; i < kIntervals; ++i) ivs[i].ResetSettings();
}

TreatmentInteractorIntervalInfo TreatmentStepArrInfos::CopyInterval(const TreatmentNodeList* nodes, int index) {
    // The index is clamped rather than refused, so -1 gives interval 0.
    return GetIntervals(nodes)[std::clamp(index, 0, kIntervals - 1)];
}

int TreatmentStepArrInfos::ArrangeSteps(const DentalArchAssembly* arch, const TreatmentNodeList* nodes) {
    if (nodes == nullptr) return 0;
    // The table's version decides the method: from 3.0 on the table has phases, below that one
    // step size serves the whole interval.
    if (stepLimits->version >= 3.0f) return ArrangePhasedSteps(arch, nodes);
    return ArrangeUniformSteps(arch, nodes);
}

// Expects nodeCount between 2 and kIntervals and finished step counts. Counts of 4, 0 and 3 give
// start steps 0, 4 and 4 and a total of 7.
int TreatmentStepArrInfos::LayOutAndFill(const DentalArchAssembly* arch, TreatmentInteractorIntervalInfo* ivs,
                                          int nodeCount, int jaw, bool phased) {
    int total = 0;
    for (int k = 0; k <= nodeCount - 2; ++k) {
        ivs[k].startStep = total;
        total += ivs[k].stepCount;
    }
    if (nodeCount - 1 < kIntervals) ivs[nodeCount - 1].startStep = -1;
    // A plan of the grids' length or more leaves them as they were.
    if (total > 0 && total < kGridSteps) {
        // An interval of n steps writes n + 1 rows, so its last row is also the first of the next
        // one. Filling in ascending order lets the later interval put its zero offset there.
        for (int k = 0; k <= nodeCount - 2; ++k) {
            // Skipping empty intervals also keeps the uniform fill from dividing by zero.
            if (ivs[k].stepCount <= 0) continue;
            if (phased)
                FillPhasedGrid(arch, ivs[k], jaw);
            else
                FillUniformGrid(arch, ivs[k], jaw);
        }
    }
    // The full total is returned even when it was too long for the grids to be filled.
    return total;
}

// Gives each tooth a budget of starting steps, spent from the front of the plan, and of finishing
// steps, spent from its end; what lies between runs at the middle limits. A phase count of -1
// means the phase is open and ComputeStepCounts is to count it.
int TreatmentStepArrInfos::ArrangePhasedSteps(const DentalArchAssembly* arch, const TreatmentNodeList* nodes) {
    const int N = std::min(nodes->GetNodeCount(), kIntervals);
    if (N < 2) return 0;
    const int jaw = nodes->GetArch();
    TreatmentInteractorIntervalInfo* ivs = GetIntervals(jaw);
    const StepLimitTable& table = *stepLimits;
    // All three are kept per tooth and across intervals, since a budget may run out in the middle
    // of an interval.
    int startBudget[kSlots], finishBudget[kSlots], lastMoving[kSlots];
    for (int i = 0; i < kSlots; ++i) {
        startBudget[i] = table.startStepCount;
        finishBudget[i] = table.finishStepCount;
        lastMoving[i] = -1;
    }
    for (int k = 0; k <= N - 2; ++k) ivs[k].ClearCounts(jaw);

    // Backward pass: hands out the finishing steps from the end of the plan.
    for (int m = N - 1; m >= 1; --m) {
        const int k = m - 1;
        TreatmentInteractorIntervalInfo& iv = ivs[k];
        // The poses go in reversed, later node first. That does not last: the forward pass sets
        // both ends again in plan order and keeps only phaseC and lastMoving from here.
        iv.SetFromTransforms(nodes->GetNodePoses(m)->GetTransforms(), jaw);
        iv.SetToTransforms(nodes->GetNodePoses(k)->GetTransforms(), jaw);
        iv.SetThresholds(0.1f, 1.0f);
        iv.ComputeDeltas(arch, jaw);
        const auto rounded = iv.ComputeRoundedStepCounts(arch, jaw);
        bool done = true;
        for (int slot = JawFirstSlot(jaw); slot <= JawLastSlot(jaw); ++slot) {
            if (!HasTooth(arch, slot) || !Moves(iv, slot)) continue;
            // The walk starts at the end, so the first hit is the tooth's last moving interval.
            if (lastMoving[slot] == -1) lastMoving[slot] = k;
            if (iv.IsManualSteps()) {
                // A manual interval has no phases, and it ends the finishing stretch: earlier
                // intervals get no finishing steps for this tooth.
                finishBudget[slot] = 0;
                iv.phaseA[slot] = iv.phaseB[slot] = iv.phaseC[slot] = 0;
            } else if (finishBudget[slot] > 0) {
                iv.phaseA[slot] = iv.phaseB[slot] = 0;
                // With a budget of 3, a last interval of 2 rounded steps becomes all finishing
                // (-1) and leaves 1. An interval of 5 before it then gets 1 finishing step and the
                // budget is spent.
                if (rounded[slot] > finishBudget[slot]) {
                    iv.phaseC[slot] = finishBudget[slot];
                    finishBudget[slot] = 0;
                } else {
                    finishBudget[slot] -= rounded[slot];
                    iv.phaseC[slot] = -1;
                }
                done = false;
            }
        }
        if (done) break;
    }

    // Forward pass: hands out the starting steps and counts.
    ivs[0].SetFromTransforms(nodes->GetNodePoses(0)->GetTransforms(), jaw);
    for (int k = 0; k <= N - 2; ++k) {
        TreatmentInteractorIntervalInfo& iv = ivs[k];
        iv.SetToTransforms(nodes->GetNodePoses(k + 1)->GetTransforms(), jaw);
        iv.SetThresholds(0.1f, 1.0f);
        iv.ComputeDeltas(arch, jaw);
        if (iv.IsManualSteps()) {
            for (int slot = JawFirstSlot(jaw); slot <= JawLastSlot(jaw); ++slot) {
                if (!HasTooth(arch, slot) || !Moves(iv, slot)) continue;
                // Movement by hand-set steps uses up the start, so later intervals get no starting
                // steps for this tooth.
                startBudget[slot] = 0;
                iv.phaseA[slot] = iv.phaseB[slot] = iv.phaseC[slot] = 0;
            }
        } else {
            int savedC[kSlots] = {};
            for (int slot = JawFirstSlot(jaw); slot <= JawLastSlot(jaw); ++slot) {
                if (!HasTooth(arch, slot)) continue;
                // The backward pass's result is put aside because the trial count below needs the
                // phases cleared.
                savedC[slot] = iv.phaseC[slot];
                iv.phaseA[slot] = -1;
                iv.phaseB[slot] = 0;
                iv.phaseC[slot] = 0;
            }
            // A trial count with only A open: it tells how many steps the whole movement would
            // take at the starting limits.
            iv.ComputeStepCounts(arch, jaw, false);
            for (int slot = JawFirstSlot(jaw); slot <= JawLastSlot(jaw); ++slot) {
                if (!HasTooth(arch, slot) || !Moves(iv, slot)) continue;
                int& A = iv.phaseA[slot];
                int& B = iv.phaseB[slot];
                int& C = iv.phaseC[slot];
                const int sc = savedC[slot];
                // Shares out what the starting steps leave over. A saved positive count fixes the
                // finishing steps and leaves the middle open, -1 makes all of it finishing, and 0
                // gives everything to the middle.
                auto finishWithSaved = [&] {
                    if (sc > 0) {
                        B = -1;
                        C = sc;
                    } else if (sc == -1) {
                        B = 0;
                        C = -1;
                    } else {
                        B = -1;
                        C = 0;
                    }
                };
                if (startBudget[slot] == 0) {
                    A = 0;
                    finishWithSaved();
                } else if (startBudget[slot] >= A) {
                    // The whole movement fits into the starting budget, so the saved finishing
                    // count is dropped. With 5 steps left and 3 needed, 2 remain for the next
                    // moving interval.
                    startBudget[slot] -= A;
                    A = -1;
                    B = 0;
                    C = 0;
                } else {
                    A = startBudget[slot];
                    if (sc > 0) {
                        // Checks whether the saved finishing steps alone can cover what A leaves.
                        // With limits of 0.2 in A and C, an amount of 0.9, A = 2 and sc = 3, 0.5
                        // is left and 0.6 fits, so no middle phase is needed. Length and angle
                        // must both fit.
                        const float restT = iv.translationDeltas[slot].amount - iv.TableLimit(0, 0, slot) * float(A);
                        const float restR = iv.rotationDeltas[slot].amount - iv.TableLimit(0, 1, slot) * float(A);
                        if (iv.TableLimit(2, 0, slot) * float(sc) >= restT &&
                            iv.TableLimit(2, 1, slot) * float(sc) >= restR) {
                            B = 0;
                            C = -1;
                        } else {
                            B = -1;
                            C = sc;
                        }
                    } else {
                        finishWithSaved();
                    }
                    startBudget[slot] = 0;
                }
            }
        }
        // The final count replaces the phases left open above. It must come before the layout,
        // which relies on finished counts.
        iv.ComputeStepCounts(arch, jaw, true);
        iv.SettleRemainders(lastMoving, k);
        if (k + 1 < kIntervals) {
            MotionTransform* ends[kSlots];
            for (int i = 0; i < kSlots; ++i) ends[i] = iv.toTransforms[i];
            // Neighbouring intervals must meet in one pose, so the next one starts from this
            // interval's end transforms as they stand after settling, not from the node again.
            ivs[k + 1].SetFromTransforms(ends, jaw);
        }
    }

    return LayOutAndFill(arch, ivs, N, jaw, true);
}

// Writes rows 0 to n of the interval for each tooth. Translation is stored as a vector, rotation
// as an angle in x alone, with the axis left in rotationDeltas. The step count must be at least A
// + B + C of each tooth, or its rows would run into the next interval.
void TreatmentStepArrInfos::FillPhasedGrid(const DentalArchAssembly* arch, TreatmentInteractorIntervalInfo& iv,
                                           int jaw) {
    const int n = iv.stepCount;
    const int s0 = iv.startStep;
    for (int slot = JawFirstSlot(jaw); slot <= JawLastSlot(jaw); ++slot) {
        if (!HasTooth(arch, slot)) continue;
        auto cell = [&](int m) { return Cell(s0 + m, slot); };
        const AmountAlong& t = iv.translationDeltas[slot];
        const AmountAlong& r = iv.rotationDeltas[slot];
        const int A = iv.phaseA[slot], B = iv.phaseB[slot], C = iv.phaseC[slot];
        if (!iv.IsManualSteps()) {
            if (Moves(iv, slot)) {
                float lim[3][2];
                for (int p = 0; p < 3; ++p)
                    for (int q = 0; q < 2; ++q) lim[p][q] = iv.TableLimit(p, q, slot);
                const int counts[3] = {A, B, C};
                // Capacity is the distance the counted steps could cover at full limits; the
                // amount is scaled down to it. With limits 0.1, 0.2, 0.1 and counts 2, 3, 1 it is
                // 0.9, so an amount of 0.72 gives a scale of 0.8 and steps of 0.08, 0.16 and 0.08.
                // A count still at -1 adds nothing.
                float capT = 0, capR = 0;
                for (int p = 0; p < 3; ++p) {
                    capT += lim[p][0] * float(std::max(counts[p], 0));
                    capR += lim[p][1] * float(std::max(counts[p], 0));
                }
                // No capacity, no movement: nothing to spread the amount over.
                const float scaleT = capT > 0 ? t.amount / capT : 0.0f;
                const float scaleR = capR > 0 ? r.amount / capR : 0.0f;
                int offset = 0;
                stepTranslationGrid[cell(0)] = Vector3f(0, 0, 0);
                stepRotationGrid[cell(0)] = Vector3f(0, 0, 0);
                for (int p = 0; p < 3; ++p) {
                    if (counts[p] <= 0) continue;
                    Vector3f baseT(0, 0, 0), baseR(0, 0, 0);
                    // Each phase continues from the row where the one before it ended. The base is
                    // copied by value because j = 0 writes that same row again.
                    if (offset >= 1) {
                        baseT = stepTranslationGrid[cell(offset)];
                        baseR = Vector3f(stepRotationGrid[cell(offset)].x, 0, 0);
                    }
                    for (int j = 0; j <= counts[p]; ++j) {
                        const float d = float(j) * scaleT * lim[p][0];
                        stepTranslationGrid[cell(offset + j)] =
                            Vector3f(baseT.x + t.x * d, baseT.y + t.y * d, baseT.z + t.z * d);
                        stepRotationGrid[cell(offset + j)] = Vector3f(baseR.x + float(j) * scaleR * lim[p][1], 0, 0);
                    }
                    offset += counts[p];
                }
                // A tooth done before the interval ends waits in its final place: with 4 steps of
                // its own in an interval of 7, rows 5 to 7 repeat row 4.
                if (offset + 1 <= n) {
                    Vector3f baseT(0, 0, 0), baseR(0, 0, 0);
                    if (offset >= 1) {
                        baseT = stepTranslationGrid[cell(offset)];
                        baseR = Vector3f(stepRotationGrid[cell(offset)].x, 0, 0);
                    }
                    for (int m = offset + 1; m <= n; ++m) {
                        stepTranslationGrid[cell(m)] = baseT;
                        stepRotationGrid[cell(m)] = baseR;
                    }
                }
            } else {
                // Zeros are written for a still tooth too, as the rows may hold values of an
                // earlier arrangement.
                for (int m = 0; m <= n; ++m) {
                    stepTranslationGrid[cell(m)] = Vector3f(0, 0, 0);
                    stepRotationGrid[cell(m)] = Vector3f(0, 0, 0);
                }
            }
            // Compares each row with the one before, so waiting rows get 0. Row 0 has no
            // predecessor in this interval and its flag is not touched here.
            for (int m = 1; m <= n; ++m) {
                const Vector3f& a = stepTranslationGrid[cell(m)];
                const Vector3f& b = stepTranslationGrid[cell(m - 1)];
                const Vector3f& ra = stepRotationGrid[cell(m)];
                const Vector3f& rb = stepRotationGrid[cell(m - 1)];
                const bool moved = std::fabs(a.x - b.x) > 1e-6f || std::fabs(a.y - b.y) > 1e-6f ||
                                   std::fabs(a.z - b.z) > 1e-6f || std::fabs(ra.x - rb.x) > 1e-6f ||
                                   std::fabs(ra.y - rb.y) > 1e-6f || std::fabs(ra.z - rb.z) > 1e-6f;
                stepMovedFlags[cell(m)] = moved ? 1 : 0;
            }
        } else if (B < 1) {
            // Manual intervals use only B, as A and C were set to 0. Without steps in B the tooth
            // stays at the start pose.
            for (int m = 0; m <= n; ++m) {
                stepTranslationGrid[cell(m)] = Vector3f(0, 0, 0);
                stepRotationGrid[cell(m)] = Vector3f(0, 0, 0);
                stepMovedFlags[cell(m)] = 0;
            }
        } else {
            // Manual steps are all equal: an amount of 1.2 over B = 4 puts 0.3, 0.6, 0.9 and 1.2
            // into rows 1 to 4. Rows past B repeat the last one and count as not moved.
            const float stepLength = t.amount / float(B);
            const float stepAngle = r.amount / float(B);
            for (int m = 0; m <= n; ++m) {
                stepMovedFlags[cell(m)] = 0;
                if (m > B) {
                    stepTranslationGrid[cell(m)] = stepTranslationGrid[cell(m - 1)];
                    stepRotationGrid[cell(m)] = Vector3f(stepRotationGrid[cell(m - 1)].x, 0, 0);
                } else {
                    stepTranslationGrid[cell(m)] = Scaled(float(m) * stepLength, t.x, t.y, t.z);
                    stepRotationGrid[cell(m)] = Vector3f(float(m) * stepAngle, 0, 0);
                    stepMovedFlags[cell(m)] = (stepLength > 1e-6f || stepAngle > 1e-6f) ? 1 : 0;
                }
            }
        }
        // Recorded motion, spread over the tooth's own steps.
        const int T = std::max(A, 0) + std::max(B, 0) + std::max(C, 0);
        float part[6] = {};
        // A tooth without steps keeps zero parts, which avoids a division by zero and fills its
        // rows with zeros.
        if (T >= 1)
            for (int i = 0; i < 6; ++i) part[i] = iv.motionDeltas[slot][i] / float(T);
        for (int m = 0; m <= n; ++m) {
            // T is never negative, so row 0 takes the other branch and m - 1 stays within the
            // interval. Parts 0 to 2 are rotation, 3 to 5 translation.
            if (m > T) {
                motionRotationGrid[cell(m)] = motionRotationGrid[cell(m - 1)];
                motionTranslationGrid[cell(m)] = motionTranslationGrid[cell(m - 1)];
            } else {
                motionRotationGrid[cell(m)] = Scaled(float(m), part[0], part[1], part[2]);
                motionTranslationGrid[cell(m)] = Scaled(float(m), part[3], part[4], part[5]);
            }
        }
    }
}

// Gives each interval one step count, the largest that any of its teeth needs, so that all teeth
// move in step and arrive together. The phase counts play no part here.
int TreatmentStepArrInfos::ArrangeUniformSteps(const DentalArchAssembly* arch, const TreatmentNodeList* nodes) {
    const int N = std::min(nodes->GetNodeCount(), kIntervals);
    if (N < 2) return 0;
    const int jaw = nodes->GetArch();
    TreatmentInteractorIntervalInfo* ivs = GetIntervals(jaw);
    for (int k = 0; k <= N - 2; ++k) {
        TreatmentInteractorIntervalInfo& iv = ivs[k];
        const TreatmentNodePoses* start = nodes->GetNodePoses(k);
        const TreatmentNodePoses* end = nodes->GetNodePoses(k + 1);
        // The count grows by maximum over the teeth below, so it has to start from zero.
        iv.stepCount = 0;
        const float angular = iv.IsManualSteps() ? iv.ManualStep(1) : 2.0f;
        const float linear = iv.IsManualSteps() ? iv.ManualStep(0) : 0.3f;
        for (int slot = JawFirstSlot(jaw); slot <= JawLastSlot(jaw); ++slot) {
            if (!HasTooth(arch, slot)) continue;
            MotionTransform* a = start->GetTransform(slot);
            MotionTransform* b = end->GetTransform(slot);
            double o[3], p[3];
            a->GetOrientation(o);
            a->GetPosition(p);
            iv.fromOrientations[slot] = Vector3f(float(o[0]), float(o[1]), float(o[2]));
            iv.fromPositions[slot] = Vector3f(float(p[0]), float(p[1]), float(p[2]));
            b->GetOrientation(o);
            b->GetPosition(p);
            // Despite their names, the to fields hold differences from the start pose here, and
            // the fill later turns them into amounts per step.
            Vector3f& dO = iv.toOrientations[slot];
            Vector3f& dP = iv.toPositions[slot];
            dO = Vector3f(float(o[0]) - iv.fromOrientations[slot].x, float(o[1]) - iv.fromOrientations[slot].y,
                          float(o[2]) - iv.fromOrientations[slot].z);
            dP = Vector3f(float(p[0]) - iv.fromPositions[slot].x, float(p[1]) - iv.fromPositions[slot].y,
                          float(p[2]) - iv.fromPositions[slot].z);
            int count = 0;
            for (int i = 0; i < 6; ++i) {
                // The first three values are angles, the last three lengths, each measured against
                // its own step size. The indexing relies on x, y and z lying next to one another
                // in Vector3f.
                const float d = i < 3 ? (&dO.x)[i] : (&dP.x)[i - 3];
                const float v = std::fabs(d / (i < 3 ? angular : linear));
                int c = static_cast<int>(v);
                // Rounds up, so that no step exceeds the size: 0.7 at 0.3 a step gives 2.33 and
                // thus 3 steps, 5 degrees at 2.0 gives 2.5 and also 3.
                if (v - float(c) > 0.0f) ++c;
                count = std::max(count, c);
            }
            if (count == 0) {
                dO = Vector3f(0, 0, 0);
                dP = Vector3f(0, 0, 0);
            }
            // The recorded motion is spread over the same steps but has no say in their number.
            iv.fromMotionRotations[slot] = a->GetRotation();
            iv.fromMotionTranslations[slot] = a->GetTranslation();
            const Vector3f mr = b->GetRotation(), mt = b->GetTranslation();
            iv.toMotionRotations[slot] = Vector3f(mr.x - iv.fromMotionRotations[slot].x,
                                                  mr.y - iv.fromMotionRotations[slot].y,
                                                  mr.z - iv.fromMotionRotations[slot].z);
            iv.toMotionTranslations[slot] = Vector3f(mt.x - iv.fromMotionTranslations[slot].x,
                                                     mt.y - iv.fromMotionTranslations[slot].y,
                                                     mt.z - iv.fromMotionTranslations[slot].z);
            iv.stepCount = std::max(iv.stepCount, count);
        }
    }
    return LayOutAndFill(arch, ivs, N, jaw, false);
}

// Divides the stored differences in place, so it may run only once after each count; a second run
// would divide them again. The step count must be above zero.
void TreatmentStepArrInfos::FillUniformGrid(const DentalArchAssembly* arch, TreatmentInteractorIntervalInfo& iv,
                                            int jaw) {
    const float fn = float(iv.stepCount);
    for (int slot = JawFirstSlot(jaw); slot <= JawLastSlot(jaw); ++slot) {
        if (!HasTooth(arch, slot)) continue;
        Vector3f& dO = iv.toOrientations[slot];
        Vector3f& dP = iv.toPositions[slot];
        dO = Vector3f(dO.x / fn, dO.y / fn, dO.z / fn);
        dP = Vector3f(dP.x / fn, dP.y / fn, dP.z / fn);
        Vector3f& mr = iv.toMotionRotations[slot];
        Vector3f& mt = iv.toMotionTranslations[slot];
        mr = Vector3f(mr.x / fn, mr.y / fn, mr.z / fn);
        mt = Vector3f(mt.x / fn, mt.y / fn, mt.z / fn);
        for (int m = 0; m <= iv.stepCount; ++m) {
            const int c = Cell(iv.startStep + m, slot);
            const float fm = float(m);
            // All three orientation differences are stored here, unlike the single angle in x of
            // the phased fill. With a difference of 1.2 over 4 steps, row 3 holds 0.9.
            stepRotationGrid[c] = Scaled(fm, dO.x, dO.y, dO.z);
            stepTranslationGrid[c] = Scaled(fm, dP.x, dP.y, dP.z);
            const Vector3f& a = stepRotationGrid[c];
            const Vector3f& b = stepTranslationGrid[c];
            // Tests the offset from the interval's start, not the change since the row before. Row
            // 0 therefore gets 0, and this also replaces the flag the previous interval left in
            // that shared row.
            stepMovedFlags[c] = (std::fabs(a.x) > 1e-6f || std::fabs(a.y) > 1e-6f || std::fabs(a.z) > 1e-6f ||
                                 std::fabs(b.x) > 1e-6f || std::fabs(b.y) > 1e-6f || std::fabs(b.z) > 1e-6f)
                                    ? 1
                                    : 0;
            motionRotationGrid[c] = Scaled(fm, mr.x, mr.y, mr.z);
            motionTranslationGrid[c] = Scaled(fm, mt.x, mt.y, mt.z);
        }
    }
}

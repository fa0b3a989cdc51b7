/*
 * Works out how many steps each tooth needs to get from a start pose to an end pose under limits
 * on movement per step. The poses are set first, ComputeDeltas reduces them to one length and one
 * angle per tooth, and ComputeStepCounts divides these into counts for phases A, B and C.
 * SettleRemainders then deals with what whole steps did not cover, either dropping it or
 * shortening the end pose. Each stage reads the members the previous one filled, so the order
 * matters.
 */
#include "treatment/TreatmentInteractorIntervalInfo.h"

#include "model/DentalArchAssembly.h"
#include "treatment/StepLimitTable.h"

#include <vtkNew.h>
#include <vtkTransform.h>

#include <algorithm>
#include <cmath>

namespace {

bool HasTooth(const DentalArchAssembly* arch, int slot) {
    return arch != nullptr && arch->GetTooth(slot) != nullptr;
}

// Counting narrows to float as the step sizes and amounts are float.
int Trunc(float v) { return static_cast<int>(v); }

}  // namespace

// Each slot gets its transforms once, here; the other methods write into them and do not replace
// them.
TreatmentInteractorIntervalInfo::TreatmentInteractorIntervalInfo() {
    for (int i = 0; i < kSlots; ++i) {
        fromTransforms[i] = vtkSmartPointer<MotionTransform>::New();
        toTransforms[i] = vtkSmartPointer<MotionTransform>::New();
    }
}

void TreatmentInteractorIntervalInfo::ResetSettings() {
    linearStep = 0.3f;
    angularStep = 2.0f;
    startStep = -1;
    stepCount = 0;
    manualSteps = 0;
}

// startStep is left out on purpose of position: the receiving interval keeps its own place in the
// timeline.
void TreatmentInteractorIntervalInfo::CopySettings(const TreatmentInteractorIntervalInfo& other) {
    linearStep = other.linearStep;
    angularStep = other.angularStep;
    stepCount = other.stepCount;
    manualSteps = other.manualSteps;
}

namespace {
// A negative jaw selects every slot of both jaws.
int FirstOf(int jaw) { return jaw < 0 ? 0 : JawFirstSlot(jaw); }
int LastOf(int jaw) { return jaw < 0 ? TreatmentInteractorIntervalInfo::kSlots - 1 : JawLastSlot(jaw); }
}  // namespace

// Clears counts, leftovers and poses but not the deltas, which stay as they were until
// ComputeDeltas runs again.
void TreatmentInteractorIntervalInfo::ClearCounts(int jaw) {
    for (int i = FirstOf(jaw); i <= LastOf(jaw); ++i) {
        phaseA[i] = phaseB[i] = phaseC[i] = 0;
        remainders[i] = IntervalRemainder();
        fromTransforms[i]->Reset();
        toTransforms[i]->Reset();
    }
}

// A null entry leaves that slot's earlier transform in place, so a partial set of poses can be
// passed.
void TreatmentInteractorIntervalInfo::SetFromTransforms(MotionTransform* const transforms[kSlots], int jaw) {
    for (int i = FirstOf(jaw); i <= LastOf(jaw); ++i)
        if (transforms[i] != nullptr) fromTransforms[i]->Copy(transforms[i]);
}

void TreatmentInteractorIntervalInfo::SetToTransforms(MotionTransform* const transforms[kSlots], int jaw) {
    for (int i = FirstOf(jaw); i <= LastOf(jaw); ++i)
        if (transforms[i] != nullptr) toTransforms[i]->Copy(transforms[i]);
}

// Throughout these methods q 0 means length and q 1 means angle.
float TreatmentInteractorIntervalInfo::ManualStep(int q) const {
    return q == 0 ? UsableStep(linearStep, StepLimitTable::kDefaultLinear)
                  : UsableStep(angularStep, StepLimitTable::kDefaultAngular);
}

// Pairs 0, 1 and 2 give the limits for phases A, B and C. Without a table one default per quantity
// serves all teeth and phases.
float TreatmentInteractorIntervalInfo::TableLimit(int pair, int q, int tooth) const {
    if (stepLimits == nullptr) return q == 0 ? StepLimitTable::kDefaultLinear : StepLimitTable::kDefaultAngular;
    return stepLimits->Limit(pair, q, tooth);
}

// Unlike the helpers above, a negative jaw is not "both" here: anything but 0 means the lower
// slots, 17 to 34. Run it again after either pose changes, as the counts rest on its results.
void TreatmentInteractorIntervalInfo::ComputeDeltas(const DentalArchAssembly* arch, int jaw) {
    const int first = jaw == 0 ? 0 : 17;
    const int last = jaw == 0 ? 16 : 34;
    vtkNew<vtkTransform> scratch;
    scratch->PostMultiply();
    for (int slot = first; slot <= last; ++slot) {
        // Zeroed before the check for a missing tooth, so an empty slot shows no component
        // movement. Its other delta members keep their old values.
        toothDeltas[slot].fill(0.0f);
        if (!HasTooth(arch, slot)) continue;
        double o[3], p[3];
        fromTransforms[slot]->GetOrientation(o);
        fromTransforms[slot]->GetPosition(p);
        fromOrientations[slot] = Vector3f(float(o[0]), float(o[1]), float(o[2]));
        fromPositions[slot] = Vector3f(float(p[0]), float(p[1]), float(p[2]));
        toTransforms[slot]->GetOrientation(o);
        toTransforms[slot]->GetPosition(p);
        float dori[3] = {float(o[0]), float(o[1]), float(o[2])};
        float dpos[3] = {float(p[0]), float(p[1]), float(p[2])};
        // Reads x, y and z as an array, so Vector3f must keep the three next to each other in this
        // order.
        const float* fo = &fromOrientations[slot].x;
        const float* fp = &fromPositions[slot].x;
        for (int i = 0; i < 3; ++i) {
            dori[i] -= fo[i];
            dpos[i] -= fp[i];
            // Differences this small are rounding noise; as exact zeros they cannot turn into a
            // tiny movement with a meaningless direction.
            if (std::fabs(dori[i]) < 1e-6f) dori[i] = 0.0f;
            if (std::fabs(dpos[i]) < 1e-6f) dpos[i] = 0.0f;
            toothDeltas[slot][i] = dori[i];
            toothDeltas[slot][3 + i] = dpos[i];
        }
        // Despite its name this holds the change in the angles, not the end orientation.
        toOrientations[slot] = Vector3f(dori[0], dori[1], dori[2]);
        const float length = std::sqrt(dpos[0] * dpos[0] + dpos[1] * dpos[1] + dpos[2] * dpos[2]);
        translationDeltas[slot] = AmountAlong{length, 0, 0, 0};
        // Skipped for a tooth that stays put, which would divide by zero. Otherwise the change
        // becomes a unit direction: (0.3, 0, 0.4) has length 0.5 and direction (0.6, 0, 0.8).
        if (length > 0.0f) {
            for (float& c : dpos) c /= length;
            translationDeltas[slot] = AmountAlong{length, dpos[0], dpos[1], dpos[2]};
        }
        // Holds the unit direction of the movement, or zeros, and not the end position.
        toPositions[slot] = Vector3f(dpos[0], dpos[1], dpos[2]);

        scratch->Identity();
        // With PostMultiply the order Y, X, Z matches how VTK defines its orientation angles.
        // SettleRemainders builds the start orientation in the same order, and the two must stay
        // alike.
        scratch->RotateY(dori[1]);
        scratch->RotateX(dori[0]);
        scratch->RotateZ(dori[2]);
        double wxyz[4];
        scratch->GetOrientationWXYZ(wxyz);
        AmountAlong r{float(wxyz[0]), float(wxyz[1]), float(wxyz[2]), float(wxyz[3])};
        // Takes the shorter way round: 270 degrees about an axis becomes 90 about the opposite
        // one. Otherwise the step count would be based on the long turn.
        if (r.amount > 180.0f) {
            r.amount = std::fabs(r.amount - 360.0f);
            r.x = -r.x;
            r.y = -r.y;
            r.z = -r.z;
        }
        rotationDeltas[slot] = r;

        fromMotionRotations[slot] = fromTransforms[slot]->GetRotation();
        fromMotionTranslations[slot] = fromTransforms[slot]->GetTranslation();
        toMotionRotations[slot] = toTransforms[slot]->GetRotation();
        toMotionTranslations[slot] = toTransforms[slot]->GetTranslation();
        // A second set of differences, taken from the transforms' own rotation and translation
        // values, without the rounding to zero used above.
        for (int i = 0; i < 3; ++i) {
            motionDeltas[slot][i] = (&toMotionRotations[slot].x)[i] - (&fromMotionRotations[slot].x)[i];
            motionDeltas[slot][3 + i] =
                (&toMotionTranslations[slot].x)[i] - (&fromMotionTranslations[slot].x)[i];
        }
    }
}

// Counts steps for the phase marked -1 on each tooth; phases with other values are taken as
// already fixed. ComputeDeltas must have run for this jaw. The interval's stepCount becomes the
// largest sum of phases over its teeth.
void TreatmentInteractorIntervalInfo::ComputeStepCounts(const DentalArchAssembly* arch, int jaw, bool secondPass) {
    int computedPhase[kSlots] = {};
    int dominant[kSlots] = {};
    stepCount = 0;
    const bool manual = manualSteps != 0;
    for (int slot = JawFirstSlot(jaw); slot <= JawLastSlot(jaw); ++slot) {
        if (!HasTooth(arch, slot)) continue;
        int n[2] = {0, 0};
        float* stored[2] = {&remainders[slot].linear, &remainders[slot].angular};
        const int A = phaseA[slot], B = phaseB[slot], C = phaseC[slot];
        for (int q = 0; q < 2; ++q) {
            const float amount =
                std::fabs(q == 0 ? translationDeltas[slot].amount : rotationDeltas[slot].amount);
            if (amount < 1e-6f) continue;
            const float limA = TableLimit(0, q, slot);
            const float limB = TableLimit(1, q, slot);
            const float limC = TableLimit(2, q, slot);
            float r = 0.0f;
            // Whole steps only, with the rest kept in r: 1.0 at a step size of 0.3 gives 3 steps
            // and leaves 0.1.
            auto countWith = [&](float rest, float size) {
                n[q] = Trunc(rest / size);
                r = rest - float(n[q]) * size;
            };
            // The fixed phases may already cover more than the whole amount; the negative rest
            // then counts as nothing left to do.
            auto cut = [](float rest) { return rest < 1e-5f ? 0.0f : rest; };
            if (manual) {
                countWith(amount, ManualStep(q));
            } else if (A == -1) {
                countWith(amount, limA);
            } else if (A < -1) {
                continue;
            } else if (B == -1 && C == 0) {
                countWith(cut(amount - std::fabs(float(A) * limA)), limB);
            } else if (C == -1) {
                countWith(cut(amount - std::fabs(float(A) * limA)), limC);
            } else if (C >= 1) {
                // Phase B gets what A and C leave. An amount of 2.0 with two A steps of 0.2 and
                // one C step of 0.3 leaves 1.3; at a B limit of 0.5 that is 2 steps with 0.3 over.
                countWith(cut(amount - (std::fabs(float(A) * limA) + std::fabs(float(C) * limC))), limB);
            } else {
                continue;
            }
            if (r > 1e-5f) *stored[q] = r;
        }
        float& remT = remainders[slot].linear;
        float& remR = remainders[slot].angular;
        int count;
        // The quantity with more steps decides; its leftover above the
        // threshold earns one more step, the other's leftover is dropped.
        auto decide = [&](int q, float& rem, float threshold, float& other) {
            count = n[q];
            // With 3 steps, a leftover of 0.1 and a threshold of 0.05 the count becomes 4 and
            // nothing is left over. A leftover within the threshold stays stored for the second
            // pass or SettleRemainders.
            if (rem - threshold > 1e-5f) {
                ++count;
                rem = 0.0f;
            }
            other = 0.0f;
            dominant[slot] = q;
        };
        if (n[0] > n[1]) {
            decide(0, remT, linearThreshold, remR);
        } else if (n[1] > n[0]) {
            decide(1, remR, angularThreshold, remT);
        } else {
            // On a tie neither quantity leads, so either leftover can earn the extra step, and
            // that one step takes up both.
            count = n[0];
            if (remT - linearThreshold > 1e-5f || remR - angularThreshold > 1e-5f) {
                count = n[0] + 1;
                remT = remR = 0.0f;
            }
            dominant[slot] = -1;
        }
        // Manual step sizes know no phases: the whole count goes into B.
        if (manual) {
            phaseA[slot] = 0;
            phaseB[slot] = count;
            phaseC[slot] = 0;
            computedPhase[slot] = -1;
        } else if (phaseA[slot] == -1) {
            // Only the first phase still marked -1, in the order A, B, C, receives the count.
            // computedPhase remembers which, so the second pass can add to the same one.
            phaseA[slot] = count;
            computedPhase[slot] = 0;
        } else if (phaseB[slot] == -1) {
            phaseB[slot] = count;
            computedPhase[slot] = 1;
        } else if (phaseC[slot] == -1) {
            phaseC[slot] = count;
            computedPhase[slot] = 2;
        }
        stepCount = std::max(stepCount, phaseA[slot] + phaseB[slot] + phaseC[slot]);
    }
    if (secondPass) {
        for (int slot = JawFirstSlot(jaw); slot <= JawLastSlot(jaw); ++slot) {
            // Teeth with fewer steps than the interval have room for one more without lengthening
            // it. In an interval of 5 steps, a tooth with 3 and a small leftover gets 4. Teeth
            // already at the full count keep their leftover.
            if (phaseA[slot] + phaseB[slot] + phaseC[slot] >= stepCount) continue;
            const float remT = remainders[slot].linear, remR = remainders[slot].angular;
            bool earns = false;
            if (dominant[slot] == 0) earns = remT > 1e-5f;
            else if (dominant[slot] == 1) earns = remR > 1e-5f;
            else earns = remT > 1e-5f || remR > 1e-5f;
            if (earns) {
                switch (computedPhase[slot]) {
                case 0: ++phaseA[slot]; break;
                case 2: ++phaseC[slot]; break;
                default: ++phaseB[slot]; break;
                }
            }
            remainders[slot] = IntervalRemainder();
        }
    }
    // An interval in which nothing moves still takes one step.
    if (stepCount == 0) stepCount = 1;
}

std::array<int, TreatmentInteractorIntervalInfo::kSlots> TreatmentInteractorIntervalInfo::ComputeRoundedStepCounts(
    const DentalArchAssembly* arch, int jaw) const {
    std::array<int, kSlots> counts{};
    if (manualSteps != 0) return counts;
    for (int slot = JawFirstSlot(jaw); slot <= JawLastSlot(jaw); ++slot) {
        if (!HasTooth(arch, slot)) continue;
        for (int q = 0; q < 2; ++q) {
            const float amount =
                std::fabs(q == 0 ? translationDeltas[slot].amount : rotationDeltas[slot].amount);
            const float limC = TableLimit(2, q, slot);
            int n = Trunc(amount / limC);
            if (amount - float(n) * limC > 1e-5f) ++n;
            counts[slot] = std::max(counts[slot], n);
        }
    }
    return counts;
}

// lastMoving is compared with index, this interval's number; a negative entry skips the tooth.
// Call it once after the counts are made: a shortened tooth keeps its remainders, so a second call
// would shorten it again.
void TreatmentInteractorIntervalInfo::SettleRemainders(const int lastMoving[kSlots], int index) {
    for (int slot = 0; slot < kSlots; ++slot) {
        const int m = lastMoving[slot];
        float& remT = remainders[slot].linear;
        float& remR = remainders[slot].angular;
        if (m < 0) continue;
        if (m == index) {
            // A last movement too small for a step still needs one, or the tooth would have a
            // leftover with no later interval to carry it.
            if (phaseA[slot] + phaseB[slot] + phaseC[slot] == 0 && (remT > 1e-5f || remR > 1e-5f)) {
                phaseB[slot] = 1;
                if (stepCount == 0) stepCount = 1;
            }
            // The end pose stays complete here, so the leftover is spread over the existing steps
            // and nothing remains to be carried.
            if (remT > 1e-5f) remT = 0.0f;
            if (remR > 1e-5f) remR = 0.0f;
            continue;
        }
        if (remT == 0.0f && remR == 0.0f) continue;
        // The tooth stops short by what is left over; the next interval,
        // which starts from this end pose, carries the rest.
        AmountAlong& t = translationDeltas[slot];
        AmountAlong& r = rotationDeltas[slot];
        // With an amount of 1.0 and 0.1 left over, the tooth now ends at 0.9 along the same
        // direction.
        const float length = t.amount - remT;
        const float angle = r.amount - remR;
        // PostMultiply applies the calls in the order written: start orientation, then the
        // shortened turn, then the position. Translating last keeps the turn from swinging the
        // tooth's position about the origin.
        vtkNew<vtkTransform> pose;
        pose->PostMultiply();
        pose->RotateY(fromOrientations[slot].y);
        pose->RotateX(fromOrientations[slot].x);
        pose->RotateZ(fromOrientations[slot].z);
        pose->RotateWXYZ(angle, r.x, r.y, r.z);
        pose->Translate(fromPositions[slot].x + length * t.x, fromPositions[slot].y + length * t.y,
                        fromPositions[slot].z + length * t.z);
        toTransforms[slot]->SetMatrix(pose->GetMatrix());
        toTransforms[slot]->Update();
        // The stored amounts follow the shortened pose, so that steps worked out from them end
        // where toTransforms now stands.
        t.amount = length;
        r.amount = angle;
    }
}

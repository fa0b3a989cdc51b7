/*
 * Keeps the pose sets of a plan in chain order and passes the whole list to the step arrangement,
 * which does the counting and owns the intervals. SetStepArrInfos and SetArch must come first,
 * since the intervals are looked up by arch and without an arrangement the calls fall back to 0,
 * null or no action. Interval i lies between nodes i + 1 and i + 2 in 1-based positions, the rule
 * behind the index shifts below.
 */
#include "treatment/TreatmentNodeList.h"

#include "treatment/TreatmentStepArrInfos.h"

void TreatmentNodeList::Clear() {
    nodePoses.fill(nullptr);
    count = 0;
    totalSteps = 0;
    if (stepArrInfos != nullptr) stepArrInfos->ResetIntervalSteps(this);
}

// The pointer is only borrowed. Once 20 are held, further ones are dropped without a sign to the
// caller.
void TreatmentNodeList::AddNodePoses(TreatmentNodePoses* poses) {
    if (count >= kMaxPoses) return;
    nodePoses[count++] = poses;
}

void TreatmentNodeList::Arrange(DentalArchAssembly* archModel) {
    totalSteps = stepArrInfos != nullptr ? stepArrInfos->ArrangeSteps(archModel, this) : 0;
}

int TreatmentNodeList::GetIntervalStepCount(int index) const {
    return stepArrInfos != nullptr ? stepArrInfos->GetIntervalStepCount(this, index) : 0;
}

// While totalSteps is 0, interval and localStep are left unwritten.
void TreatmentNodeList::ApplyStepPoses(DentalArchAssembly* archModel, int step, int* interval, int* localStep,
                                       int slot) {
    if (totalSteps > 0 && stepArrInfos != nullptr)
        stepArrInfos->BuildStagePoses(this, archModel, step, interval, localStep, slot);
}

TreatmentInteractorIntervalInfo* TreatmentNodeList::GetIntervals() const {
    return stepArrInfos != nullptr ? stepArrInfos->GetIntervals(this) : nullptr;
}

namespace {
constexpr int kIntervals = TreatmentStepArrInfos::kIntervals;
bool InRange(int i) { return i >= 0 && i < kIntervals; }
}  // namespace

void TreatmentNodeList::ShiftIntervalsForInsertion(int p, int n) {
    TreatmentInteractorIntervalInfo* iv = GetIntervals();
    if (iv == nullptr || n <= 1) return;
    // A node put first moves every interval up like any other position, so
    // the settings stay with their node pairs.
    if (p < 1) p = 1;
    // Runs downwards so that each source is read before it is overwritten. With p = 2 and n = 3,
    // interval 1 moves to 2, then 0 and 1, which touch the new node, are reset.
    for (int k = n + 1; k >= p + 2; --k)
        if (InRange(k - 2) && InRange(k - 3)) iv[k - 2].CopySettings(iv[k - 3]);
    if (InRange(p - 2)) iv[p - 2].ResetSettings();
    if (InRange(p - 1)) iv[p - 1].ResetSettings();
}

void TreatmentNodeList::ShiftIntervalsForRemoval(int p, int n) {
    TreatmentInteractorIntervalInfo* iv = GetIntervals();
    if (iv == nullptr) return;
    if (p == 1) {
        for (int i = 0; i <= n - 3; ++i)
            if (InRange(i + 1)) iv[i].CopySettings(iv[i + 1]);
        return;
    }
    // With p = 2 and n = 4, interval 0 is reset because it now joins two nodes that were not
    // neighbours, 2 moves to 1, and the freed interval 2 is reset below.
    for (int k = p; k <= n - 1; ++k) {
        if (InRange(k - 1) && InRange(k - 2)) iv[k - 2].CopySettings(iv[k - 1]);
        if (k == p && InRange(k - 2)) iv[k - 2].ResetSettings();
    }
    if (InRange(n - 2)) iv[n - 2].ResetSettings();
}

void TreatmentNodeList::ResetIntervalsAround(int p, int n) {
    TreatmentInteractorIntervalInfo* iv = GetIntervals();
    if (iv == nullptr) return;
    if (p == 1) {
        iv[0].ResetSettings();
    } else if (p == n) {
        if (InRange(n - 2)) iv[n - 2].ResetSettings();
    } else {
        if (InRange(p - 1)) iv[p - 1].ResetSettings();
        if (InRange(p - 2)) iv[p - 2].ResetSettings();
    }
}

void TreatmentNodeList::SetIntervalSettings(int m, const float* linear, const float* angular,
                                            const std::uint8_t* manual) {
    TreatmentInteractorIntervalInfo* iv = GetIntervals();
    if (iv == nullptr) return;
    for (int i = 0; i < m && i < kIntervals; ++i) {
        // Old counts belong to the old step sizes, so they are dropped until the next Arrange.
        iv[i].SetStepCount(0);
        iv[i].SetStartStep(-1);
        iv[i].SetAngularStep(angular[i]);
        iv[i].SetLinearStep(linear[i]);
        iv[i].SetManualSteps(manual[i] != 0);
    }
}

// The pose sets of an arch plan's nodes in chain order, handed to the step
// arrangement; keeps the per-interval settings in line when nodes are
// inserted, replaced or removed.
#pragma once

#include <array>
#include <cstdint>

class DentalArchAssembly;
class TreatmentInteractorIntervalInfo;
class TreatmentNodePoses;
class TreatmentStepArrInfos;

class TreatmentNodeList {
public:
    static constexpr int kMaxPoses = 20;

    TreatmentNodeList() = default;
    virtual ~TreatmentNodeList() = default;

    void Clear();
    void AddNodePoses(TreatmentNodePoses* poses);
    TreatmentNodePoses* GetNodePoses(int index) const {
        return index >= 0 && index < count ? nodePoses[index] : nullptr;
    }
    int GetNodeCount() const { return count; }
    void SetArch(int a) { arch = a; }
    int GetArch() const { return arch; }
    void SetStepArrInfos(TreatmentStepArrInfos* s) { stepArrInfos = s; }
    TreatmentStepArrInfos* GetStepArrInfos() const { return stepArrInfos; }

    void Arrange(DentalArchAssembly* archModel);
    int GetTotalSteps() const { return totalSteps; }
    int GetIntervalStepCount(int index) const;
    void ApplyStepPoses(DentalArchAssembly* archModel, int step, int* interval, int* localStep, int slot);
    TreatmentInteractorIntervalInfo* GetIntervals() const;

    // Positions p are 1-based positions in the chain.
    void ShiftIntervalsForInsertion(int p, int n);
    void ShiftIntervalsForRemoval(int p, int n);
    void ResetIntervalsAround(int p, int n);
    void SetIntervalSettings(int m, const float* linear, const float* angular, const std::uint8_t* manual);

private:
    std::array<TreatmentNodePoses*, kMaxPoses> nodePoses{};
    int arch = 0;
    int count = 0;
    int totalSteps = 0;
    TreatmentStepArrInfos* stepArrInfos = nullptr;
};

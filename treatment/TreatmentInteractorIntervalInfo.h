// One interval of an arch plan: the pose of every tooth at its start and end,
// the differences between them, the interval's settings (manual step sizes or
// the step-limit table) and, once counted, the steps each tooth needs in each
// phase (A first, B middle, C last) and the steps of the interval.
#pragma once

#include "core/MotionTransform.h"
#include "core/VectorTypes.h"

#include <vtkSmartPointer.h>

#include <array>
#include <cstdint>
#include <memory>

class DentalArchAssembly;
class StepLimitTable;

struct IntervalRemainder {
    float linear = 0;
    float angular = 0;
};
// Angle (degrees, 0-180) about a unit axis, or a length along a unit direction.
struct AmountAlong {
    float amount = 0;
    float x = 0, y = 0, z = 0;
};

class TreatmentInteractorIntervalInfo {
public:
    static constexpr int kSlots = 40;

    TreatmentInteractorIntervalInfo();
    virtual ~TreatmentInteractorIntervalInfo() = default;
    // Memberwise; the transforms are shared, not copied.
    TreatmentInteractorIntervalInfo(const TreatmentInteractorIntervalInfo&) = default;
    TreatmentInteractorIntervalInfo& operator=(const TreatmentInteractorIntervalInfo&) = default;

    void ResetSettings();
    void CopySettings(const TreatmentInteractorIntervalInfo& other);
    // With a jaw (0 upper, 1 lower) only that jaw's slots are touched: the
    // arrangement of one jaw never reads the other's.
    void ClearCounts(int jaw = -1);
    void SetFromTransforms(MotionTransform* const transforms[kSlots], int jaw = -1);
    void SetToTransforms(MotionTransform* const transforms[kSlots], int jaw = -1);
    void SetThresholds(float linear, float angular) {
        linearThreshold = linear;
        angularThreshold = angular;
    }
    void SetStepLimitTable(const StepLimitTable* table) { stepLimits = table; }

    void ComputeDeltas(const DentalArchAssembly* arch, int jaw);
    void ComputeStepCounts(const DentalArchAssembly* arch, int jaw, bool secondPass);
    std::array<int, kSlots> ComputeRoundedStepCounts(const DentalArchAssembly* arch, int jaw) const;
    void SettleRemainders(const int lastMoving[kSlots], int index);

    float GetLinearStep() const { return linearStep; }
    void SetLinearStep(float v) { linearStep = v; }
    float GetAngularStep() const { return angularStep; }
    void SetAngularStep(float v) { angularStep = v; }
    bool IsManualSteps() const { return manualSteps != 0; }
    void SetManualSteps(bool on) { manualSteps = on ? 1 : 0; }
    int GetStepCount() const { return stepCount; }
    void SetStepCount(int n) { stepCount = n; }
    int GetStartStep() const { return startStep; }
    void SetStartStep(int s) { startStep = s; }
    float GetLinearThreshold() const { return linearThreshold; }

    int GetPhaseA(int slot) const { return phaseA[slot]; }
    int GetPhaseB(int slot) const { return phaseB[slot]; }
    int GetPhaseC(int slot) const { return phaseC[slot]; }
    int GetPhaseD(int slot) const { return phaseD[slot]; }
    void SetPhaseA(int slot, int v) { phaseA[slot] = v; }
    void SetPhaseB(int slot, int v) { phaseB[slot] = v; }
    void SetPhaseC(int slot, int v) { phaseC[slot] = v; }
    void SetPhaseD(int slot, int v) { phaseD[slot] = v; }
    IntervalRemainder& Remainder(int slot) { return remainders[slot]; }

    MotionTransform* GetFromTransform(int slot) const { return fromTransforms[slot]; }
    MotionTransform* GetToTransform(int slot) const { return toTransforms[slot]; }
    const float* GetToothDeltas(int slot) const { return toothDeltas[slot].data(); }
    const AmountAlong& GetRotationDelta(int slot) const { return rotationDeltas[slot]; }
    const AmountAlong& GetTranslationDelta(int slot) const { return translationDeltas[slot]; }
    const float* GetMotionDeltas(int slot) const { return motionDeltas[slot].data(); }

    // Step size of a quantity (0 linear, 1 angular) for a tooth: the manual
    // size in manual mode, else the table's pair (0 A, 1 B, 2 C); never zero.
    float ManualStep(int q) const;
    float TableLimit(int pair, int q, int tooth) const;

    int stepCount = 0;
    int startStep = -1;
    std::array<vtkSmartPointer<MotionTransform>, kSlots> fromTransforms;
    std::array<vtkSmartPointer<MotionTransform>, kSlots> toTransforms;
    int phaseA[kSlots] = {};
    int phaseB[kSlots] = {};
    int phaseC[kSlots] = {};
    int phaseD[kSlots] = {};
    IntervalRemainder remainders[kSlots] = {};
    float linearThreshold = 0.1f;
    float angularThreshold = 1.0f;
    const StepLimitTable* stepLimits = nullptr;
    std::uint8_t manualSteps = 0;
    float linearStep = 0.3f;
    float angularStep = 2.0f;
    std::array<std::array<float, 6>, kSlots> toothDeltas = {};
    AmountAlong rotationDeltas[kSlots] = {};
    AmountAlong translationDeltas[kSlots] = {};
    Vector3f fromOrientations[kSlots] = {};
    Vector3f fromPositions[kSlots] = {};
    Vector3f toOrientations[kSlots] = {};
    Vector3f toPositions[kSlots] = {};
    Vector3f fromMotionRotations[kSlots] = {};
    Vector3f fromMotionTranslations[kSlots] = {};
    Vector3f toMotionRotations[kSlots] = {};
    Vector3f toMotionTranslations[kSlots] = {};
    std::array<std::array<float, 6>, kSlots> motionDeltas = {};
};

// The slots a jaw's counting visits: 0-16 upper, 17-39 lower.
inline int JawFirstSlot(int jaw) { return jaw == 0 ? 0 : 17; }
inline int JawLastSlot(int jaw) { return jaw == 0 ? 16 : 39; }

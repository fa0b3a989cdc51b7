// The step arrangement shared by both arch plans: turns the nodes of a plan
// into numbered steps (per-tooth phases bounded by the step-limit table, or
// the older uniform spread), keeps the five step grids, poses the teeth at
// any step and reports each tooth's movement over the step last posed. Also
// reads and writes the step-limit files.
#pragma once

#include "core/VectorTypes.h"
#include "treatment/StepLimitTable.h"
#include "treatment/TreatmentInteractorIntervalInfo.h"

#include <vtkSmartPointer.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DentalArchAssembly;
class MoveExtentInfo;
class TreatmentNodeList;
class vtkRenderer;

class TreatmentStepArrInfos {
public:
    static constexpr int kGridSteps = 80;
    static constexpr int kGridTeeth = 32;
    static constexpr int kIntervals = 15;
    static constexpr int kSlots = 40;

    TreatmentStepArrInfos();
    virtual ~TreatmentStepArrInfos();
    TreatmentStepArrInfos(const TreatmentStepArrInfos&) = delete;
    TreatmentStepArrInfos& operator=(const TreatmentStepArrInfos&) = delete;

    // ---- step-limit files
    // The binary form; false when it cannot be opened, is shorter than its
    // version requires or holds a table that is not sound (the table is then
    // untouched).
    bool ReadBinary(const std::string& path);
    // False when the file could not be replaced (the old file stays).
    bool WriteBinary(const std::string& path) const;
    // The text form; "Wrong File Format!" for a wrong or missing keyword line,
    // for a phased form that ends before its last limit line and for a table
    // that is not sound. The table changes only when the whole file was read.
    bool ReadText(const std::string& path);
    float GetStepLimitVersion() const { return stepLimits->version; }
    StepLimitTable* GetStepLimits() const { return stepLimits.get(); }
    // Parses a limit line (8 label characters, then linear and angular
    // numbers taken alternately) into two rows of 32 entries. False when a
    // number is not finite.
    static bool ParseLimitLine(const std::string& line, float* linear, float* angular);
    // What a table read from a file must hold: a version of 0 to 10, start
    // and finish counts within the grid, and in pairs A-C a step limit for
    // every tooth. Entry 0 belongs to no tooth and pair D is never read:
    // those entries need only be finite.
    static bool IsSoundTable(const StepLimitTable& table);

    // ---- arrangement
    int ArrangeSteps(const DentalArchAssembly* arch, const TreatmentNodeList* nodes);
    int ArrangePhasedSteps(const DentalArchAssembly* arch, const TreatmentNodeList* nodes);
    int ArrangeUniformSteps(const DentalArchAssembly* arch, const TreatmentNodeList* nodes);
    TreatmentInteractorIntervalInfo* GetIntervals(const TreatmentNodeList* nodes);
    TreatmentInteractorIntervalInfo* GetIntervals(int jaw) { return jaw == 0 ? upperIntervals.data() : lowerIntervals.data(); }
    int GetIntervalStepCount(const TreatmentNodeList* nodes, int index);
    void ResetIntervalSteps(const TreatmentNodeList* nodes);
    void ResetIntervalSettings(int jaw);
    TreatmentInteractorIntervalInfo CopyInterval(const TreatmentNodeList* nodes, int index);
    int GetGridStepCount() const { return kGridSteps; }

    // ---- posing
    void FindInterval(int nodeCount, int jaw, int step, int* interval, int* localStep);
    void BuildStagePoses(const TreatmentNodeList* nodes, DentalArchAssembly* arch, int step, int* interval,
                         int* localStep, int slot);
    Vector3f GetStepTranslation(int slot) const { return stepToothTranslation[slot]; }
    Vector3f GetStepRotation(int slot) const { return stepToothRotation[slot]; }
    float GetToothTranslation(int slot) const;
    float GetToothRotation(int slot) const;
    // Index 0-2 of the largest component of the normalised axis (the first
    // of equal ones), -1 for a zero axis; sign -1 when that component is
    // below -1e-6, else 1.
    static int DominantAxisSign(const double axis[3], int* sign);

    // ---- movement extents
    // Cleared flag: the markers join the renderer, bound to the arch, and are
    // computed (at case open). Set: computed again and shown, those of one
    // jaw only (the upper one when both jaws are shown).
    void ShowMoveExtents(DentalArchAssembly* arch, vtkRenderer* renderer, bool show);
    // At case close: no markers, no recorded steps, no arch.
    void ClearMoveExtents();
    MoveExtentInfo* GetMoveExtents() const;
    // How far the slot's two extent points travelled from step - 1 to step;
    // both 0 at step 0.
    std::array<float, 2> GetMarkerStepDistances(int slot, int step) const;

    // ---- the grids: cell of global step s and tooth slot t (1-32)
    static int Cell(int step, int slot) { return step * kGridTeeth + slot - 1; }
    std::vector<Vector3f> stepTranslationGrid;
    std::vector<Vector3f> stepRotationGrid;
    std::vector<std::uint8_t> stepMovedFlags;
    std::vector<Vector3f> motionTranslationGrid;
    std::vector<Vector3f> motionRotationGrid;

private:
    void FillPhasedGrid(const DentalArchAssembly* arch, TreatmentInteractorIntervalInfo& interval, int jaw);
    void FillUniformGrid(const DentalArchAssembly* arch, TreatmentInteractorIntervalInfo& interval, int jaw);
    // Start steps of the intervals, then the grids; the total step count.
    int LayOutAndFill(const DentalArchAssembly* arch, TreatmentInteractorIntervalInfo* intervals, int nodeCount,
                      int jaw, bool phased);

    vtkSmartPointer<MoveExtentInfo> moveExtents;
    std::unique_ptr<StepLimitTable> stepLimits;
    std::array<TreatmentInteractorIntervalInfo, kIntervals> upperIntervals;
    std::array<TreatmentInteractorIntervalInfo, kIntervals> lowerIntervals;
    Vector3f stepToothTranslation[kSlots] = {};
    Vector3f stepToothRotation[kSlots] = {};
};

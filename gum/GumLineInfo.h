// The gum lines of a case: per tooth slot a closed line on the crown where the
// gum meets the tooth, kept as key points (the points of the marker set this
// class extends, in tooth coordinates) alternating with curve records of up
// to 50 surface points each: key point 0, curve 1, key point 1, curve 2, ...,
// back to a copy of key point 0.
//
// File "Working Folder\GumLineInfo.gl", 5,066,800 bytes, no header: 33 slots
// x 50 curve records of 3032 bytes (slot-major; record (i, j) at
// (i * 50 + j) * 3032; an empty record has lastIndex 0), then the 64000-byte
// key-point block of the marker set.
#pragma once

#include "scene/IGumLineView.h"

#include "app/IGumLineInfo.h"
#include "model/GumLineCurve.h"
#include "model/ToothPointMarkers.h"

#include <vtkNew.h>
#include <vtkSmartPointer.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class NurbsCurve;
class ToothActor;
class vtkActor;

// A tooth's border as the crown mesh gives it: mesh point ids in order round
// the crown, and per point a unit vector across the border in the surface.
struct GumLinePointList {
    std::vector<int> ids;
    std::vector<Vector3d> vectors;
};
// Fills the list for a tooth; false when the tooth has none.
using GumLinePointSource = std::function<bool(ToothActor* tooth, GumLinePointList& out)>;

class GumLineInfo : public ToothPointMarkers, public IGumLineInfo, public IGumLineView {
public:
    static constexpr int kFileSlots = 33;
    static constexpr int kRecordsPerSlot = 50;
    static constexpr int kMaxPointsPerLine = 49 * GumLineCurve::kMaxPoints;  // 2450
    static constexpr std::size_t kCurveBlockSize =
        static_cast<std::size_t>(kFileSlots) * kRecordsPerSlot * sizeof(GumLineCurve);  // 5,002,800
    static constexpr std::size_t kFileSize = kCurveBlockSize + ToothPointMarkers::kByteSize;  // 5,066,800

    static GumLineInfo* New();
    static vtkSmartPointer<GumLineInfo> New(float markerRadius);
    // A new store in the panel's holder, which owns the one reference.
    static GumLineInfoHolder NewHeld(float markerRadius);
    vtkTypeMacroUnderBaseName(GumLineInfo, ToothPointMarkers);

    // Gives one reference back (the marker set is reference counted).
    void Delete() override { ToothPointMarkers::Delete(); }

    // ---- the dental model's view
    vtkPolyData* GetToothGumLine(int slot) override;
    GumLineCurve* const* GetCurvesOfTooth(int slot) override;
    int GetPointsPerSide() const override { return pointsPerSide_; }

    // ---- the panel's view
    // Reads the case's file whole. A file of another size, with a used record
    // whose last index is above 49, or with a value that is not finite is
    // refused: nothing changes and the store stays not loaded.
    void LoadFile(const std::string& caseFolder) override;
    bool IsLoaded() const override { return loaded_; }
    void SetPointsPerSide(int count) override { pointsPerSide_ = count; }
    vtkAssembly* GetJawAssembly(int jaw) override;
    void SetDentalArch(DentalArchAssembly* arch) override { ToothPointMarkers::SetDentalArch(arch); }
    int GetKeyPointCount(int slot) override { return GetPointCount(slot); }

    // Writes the file under folder (which ends with a separator) with the
    // curves carried into the teeth's current poses. Only while loaded; false
    // with *error when the file could not be written (the old one stays).
    bool SaveFile(const std::string& folder, DentalArchAssembly* arch, std::string* error = nullptr) override;
    // Rebuilds the key points of every present tooth of slots 0-32 from its
    // border list and writes the file under the case folder; the curves in
    // memory stay as they are. Refused, changing nothing, when a tooth's list
    // is longer than 2450 points; false with *error when not written.
    bool RebuildAndSave(const std::string& caseFolder, DentalArchAssembly* arch, const GumLinePointSource& source,
                        std::string* error = nullptr);

    // The same from each tooth's own border list (found by the tooth).
    bool RebuildAndSave(const std::string& caseFolder, DentalArchAssembly* arch, std::string* error = nullptr) override;
    static bool ToothBorder(ToothActor* tooth, GumLinePointList& out);

    // The slot's gum line as a polyline of its key points and curve points.
    void RebuildToothGumLine(int slot);
    int GetMarkerByteSize() const { return GetByteSize(); }

    // ---- the single-tooth window
    IGumLineView* GetSingleToothView() override { return this; }
    void SetCurrentTooth(ToothActor* tooth) { currentTooth_ = tooth; }
    // The window's tooth is one of the working arch: found again by its number.
    void SetCurrentTooth(ISceneTooth* tooth) override;
    ToothActor* GetCurrentTooth() const { return currentTooth_; }
    void ShowToothPoints(int slot, bool show) override { ToothPointMarkers::ShowToothPoints(slot, show); }
    void RefreshCurrentTooth() override {}
    void MarkCurrentToothEdited() override;
    bool EditToothGumLine(int toothNumber, int, int) override { (void)toothNumber; return true; }
    // Forgets the current tooth's gum line: curves, polyline, key points.
    void ClearCurrentTooth() override;
    int GetEditedFlag(int slot) const { return ValidSlot(slot) ? editedFlags_[slot] : 0; }

protected:
    GumLineInfo();
    ~GumLineInfo() override;

private:
    GumLineInfo(const GumLineInfo&) = delete;
    void operator=(const GumLineInfo&) = delete;

    using CurveRow = std::unique_ptr<GumLineCurve>[kRecordsPerSlot];
    static bool ValidSlot(int slot) { return slot >= 0 && slot < kSlotCount; }
    // The whole file from a curve table and the key points; records of slots
    // with a tooth carried by the tooth's pose.
    std::string EncodeFile(const CurveRow* rows, DentalArchAssembly* arch);
    static bool WriteFile(const std::string& caseFolderWithSeparator, const std::string& bytes, std::string* error);

    bool loaded_ = false;
    vtkSmartPointer<vtkPolyData> gumLinePolyData_[kSlotCount];
    CurveRow gumLineCurves_[kSlotCount];
    // Raw pointers of gumLineCurves_ for GetCurvesOfTooth.
    GumLineCurve* curveViews_[kSlotCount][kRecordsPerSlot] = {};
    vtkNew<vtkAssembly> jawAssemblies_[2];
    ToothActor* currentTooth_ = nullptr;  // not owned
    int editedFlags_[kSlotCount] = {};
    int pointsPerSide_ = 0;

public:
    // ---- the gum lines drawn, and what the key points add up to
    // (GumLineActors.cpp)
    // The slot's gum line as a red line on its tooth, placed as the tooth
    // stands now, in the jaw's assembly; nothing without a gum line or a
    // tooth.
    void BuildToothActor(int slot);
    vtkActor* GetToothActor(int slot) const;
    // A second tooth the single-tooth window may compare with; kept only.
    void SetSecondTooth(ToothActor* tooth) { secondTooth_ = tooth; }
    ToothActor* GetSecondTooth() const { return secondTooth_; }
    // Half the key points of every slot of the jaw (0: slots 0-16, 1:
    // 17-32), each slot rounded down, plus the two ends.
    int CountJawKeyPoints(int jaw) const;
    // The three side points kept for a slot, side 0 or 1; unset points
    // until a fit writes them. Null for a slot or side out of range.
    const TaggedPoint3f* GetSideRecord(int slot, int side) const;
    // The jaw's midpoints of the side records: CountJawKeyPoints(jaw)
    // points, the first three between the two sides of the jaw's first slot
    // (0 or 17), the next three of its last (16 or 32), the rest unset; a
    // midpoint of unset records is unset.
    std::vector<TaggedPoint3f> CollectSideMidpoints(int jaw) const;
    // The two curves kept per jaw (jaw 0 or 1, index 0 or 1); nothing fills
    // them. Null out of range.
    NurbsCurve* GetJawCurve(int jaw, int index) const;

private:
    std::unique_ptr<NurbsCurve> jawCurves_[2][2];
    vtkSmartPointer<vtkActor> gumLineActors_[kSlotCount];
    ToothActor* secondTooth_ = nullptr;  // not owned
    struct SideRecords {
        SideRecords() {
            for (auto& side : points)
                for (auto& slot : side)
                    for (TaggedPoint3f& p : slot) p.SetEmpty();
        }
        TaggedPoint3f points[2][kSlotCount][3];
    } sideRecords_;
};

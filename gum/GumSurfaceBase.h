// What both gum surfaces hold and answer alike: the shown mesh of each jaw,
// the stations, the slot links, the gum points shown as markers and the
// settings the working panel hands in. Each surface builds its own meshes.
#pragma once

#include "app/IGingivaSurface.h"
#include "gum/GumArchView.h"
#include "gum/GumMeshWorker.h"
#include "gum/GumStation.h"

#include <vtkSmartPointer.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class vtkActor;
class vtkPolyData;
class vtkPolyDataMapper;
class NurbsCurve;

namespace gum {

class CrownUnderside;
class GumBasePlane;
class GumMapper;

class GumSurfaceBase : public IGingivaSurface {
public:
    static constexpr int kSlots = 40;
    static constexpr int kStations = 20;

    // Previous and next classified slot and the gap class of a slot:
    // -1 no tooth or a closed extraction space, 0 a tooth with gum closed to
    // both neighbours, 1 an extraction space that stays open, 2 a tooth
    // followed by an open gap.
    struct SlotLink {
        int previous = -1;
        int next = -1;
        int gapClass = -1;
    };

    GumSurfaceBase();
    ~GumSurfaceBase() override;
    GumSurfaceBase(const GumSurfaceBase&) = delete;
    GumSurfaceBase& operator=(const GumSurfaceBase&) = delete;

    // ---- IGingivaSurface, the parts both surfaces answer alike
    void SetAutoUpdate(bool on) override { autoUpdate_ = on; }
    void SetJawVisible(int jaw, bool visible) override;
    bool IsEnabled() override { return enabled_; }
    void SetPointMarkers(ToothPointMarkers* markers) override { pointMarkers_ = markers; }
    void SetGumLineInfo(IGumLineInfo* lines) override { gumLineInfo_ = lines; }
    void SetRenderer(vtkRenderer* renderer) override;
    void SetOcclusalPlane(OcclusalPlane* plane) override { occlusalPlane_ = plane; }
    void SetDentalArch(DentalArchAssembly* arch) override { arch_.SetDentalArch(arch); }
    void SetEnabled(bool on) override { enabled_ = on; }
    void ShowToothGumPoints(ToothActor* tooth) override;

    const SlotLink& GetSlotLink(int slot) const { return slotLinks_[slot]; }
    // Links every slot of class 0 or more to the previous and next such slot.
    static void LinkClassifiedSlots(SlotLink (&links)[kSlots]);
    // The shown mesh, once any build still running has finished.
    vtkPolyData* GetUpperPolyData() const { return GetJawPolyData(0); }
    vtkPolyData* GetLowerPolyData() const { return GetJawPolyData(1); }
    vtkPolyData* GetJawPolyData(int jaw) const;
    vtkActor* GetJawActor(int jaw) const;
    GumStation* GetStation(int jaw, int index) const;
    GumStation* GetStationOfSlot(int slot) const;
    float GetToothWidth(int slot) const { return toothWidths_[slot]; }
    DentalArchView& GetArchView() { return arch_; }
    // How many jaw rebuilds ran, per jaw.
    int GetBuildCount(int jaw) const;
    // Whether a jaw's mesh is still being built on the worker; waiting for it
    // (and showing it) throws what the build threw.
    bool IsMeshBuildPending() const { return meshWorker_.IsPending(); }
    void FinishMeshBuild() const { meshWorker_.Finish(); }

protected:
    // The case's debug text file, with forward slashes (the panel joins the
    // folder and the name with a backslash): where the mending of the built
    // gum says what it left, when the file is there.
    std::string debugFile_;
    void KeepDebugFile(std::string path) {
        std::replace(path.begin(), path.end(), '\\', '/');
        debugFile_ = std::move(path);
    }
    // Builds the jaw's mesh on the worker (see GumMeshWorker); it is shown
    // by ShowBuiltMesh when first read.
    void StartMeshBuild(int jaw, GumMeshWorker::Build build);
    // Puts a built mesh, new and held by nothing else, into the jaw's shown mesh.
    virtual void ShowBuiltMesh(int jaw, vtkPolyData* mesh);
    // Waits for a build still running and drops it: the builds read what a
    // surface's destructor is about to release.
    void DropMeshBuild() { meshWorker_.Drop(); }

    bool LinesLoaded() const;
    // The slot's crown underside, above the crown's foot at its gum line;
    // made again when the crown is not the one it was made from.
    const CrownUnderside* UndersideOf(int slot);

    ToothPointMarkers* pointMarkers_ = nullptr;  // not owned
    bool autoUpdate_ = true;
    SlotLink slotLinks_[kSlots];
    bool enabled_ = false;
    std::unique_ptr<GumStation> stations_[2][kStations];
    TaggedPoint3f gumPoints_[2][kSlots][3];
    TaggedPoint3f markerGumPoints_[2][kSlots][3];
    OcclusalPlane* occlusalPlane_ = nullptr;  // not owned
    DentalArchView arch_;
    vtkRenderer* renderer_ = nullptr;      // not owned
    IGumLineInfo* gumLineInfo_ = nullptr;  // not owned
    vtkSmartPointer<vtkActor> gumActors_[2];
    vtkSmartPointer<GumMapper> gumMappers_[2];
    vtkSmartPointer<vtkPolyData> gumPolyData_[2];
    float toothWidths_[kSlots] = {};
    int buildCounts_[2] = {};
    std::unique_ptr<CrownUnderside> undersides_[kSlots];
    // Last: finished before any member a build reads goes.
    mutable GumMeshWorker meshWorker_;

public:
    // ---- base lines, gum curves and station samples as both surfaces
    // build them, each with its own settings (GumSurfaceBaseLines.cpp)
    struct BaseLineSettings {
        float margin[2];    // front line beyond half the tooth's width, per jaw
        float distance[2];  // back line from the tooth, per jaw
        float depth;        // both lines below the occlusal plane
        // ... or deeper, with at least this much gum beneath the deepest
        // point of the jaw's gum lines; none when 0.
        float gumBeneathLines = 0.0f;
    };
    // The four base lines as a text listing (GBK, CR LF), upper front, upper
    // back, lower front, lower back: a heading, then each control point
    // "x y z". False when the file could not be written.
    static bool WriteBaseLines(const std::string& path, NurbsCurve* const lines[4]);
    // Interpolates the points and samples the curve.
    static void FitCurve(NurbsCurve* curve, const std::vector<Vector3d>& points, int samples);

protected:
    // Three points for each classified slot of the jaw.
    int CountClassifiedGumPoints(int jaw) const;
    // The middle gum point of every classified tooth on one side, in the
    // scene, with the outer points of the first and last tooth at the ends.
    std::vector<Vector3d> CollectJawGumPoints(int jaw, int side);
    // Front and back base lines of the jaw through every classified tooth,
    // below the plane by the settings' depth; reference is the point the
    // front teeth's lines face. Nothing for a jaw without teeth.
    void BuildJawBaseLines(int jaw, NurbsCurve* front, NurbsCurve* back, const BaseLineSettings& settings,
                           GumBasePlane& plane, const Vector3d& reference);
    // How far below the plane the jaw's base lines lie: the settings' depth,
    // or deeper, so that at least the settings' gum beneath lines stands
    // beneath the deepest point of the jaw's gum lines (long crowns).
    double BaseDepthBeneathGumLines(int jaw, GumBasePlane& plane, const Vector3d& normal,
                                    const BaseLineSettings& settings);
    // Samples of the curve before, at and after the slot's control point,
    // and half way to the next slot after an open gap.
    void SampleCurveAroundSlot(int slot, int controlPoint, NurbsCurve* curve, TaggedPoint3f* row);
    // The plane's normal turned to the jaw's biting side.
    Vector3d BitingSideNormal(int jaw, GumBasePlane& plane);
    // A scene point projected onto the plane and taken down to the level of
    // the base lines.
    Vector3d DownToBaseLevel(const Vector3d& point, int jaw, GumBasePlane& plane, float depth);
    // The three gum points of the other side of each tooth of the jaw (at
    // base level unless keep), each replaced by the line's sample where the
    // distance to it stops falling, walking the samples once from the start.
    std::vector<float> SnapJawGumPoints(int jaw, int side, bool keep, NurbsCurve* line, GumBasePlane& plane,
                                        float depth, int& count);
    // A point of the tooth's own coordinates in the scene.
    static Vector3d ToothPointInScene(ToothActor* tooth, const TaggedPoint3f& p);
};

}  // namespace gum

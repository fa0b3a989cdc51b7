// The two arch-form charts of the open case (0 upper, 1 lower) and how the
// teeth relate to them: the curve sample nearest a tooth, the curve's
// direction at a tooth, the pose of a tooth planted in a gap, and the chart
// pressed back onto the jaw's reference plane.
#pragma once

#include "core/VectorTypes.h"
#include "scene/ImageButton.h"
#include "scene/OverlayToolInterfaces.h"

#include <vtkSmartPointer.h>

#include <string>

class ArchFormChart;
class IArchCase;
class OcclusalPlane;
class vtkCamera;
class vtkRenderer;
class vtkTransform;

class ArchFormChartLibrary : public IArchFormTool {
public:
    static constexpr int kSamples = 100;

    ArchFormChartLibrary();
    ~ArchFormChartLibrary() override;
    ArchFormChartLibrary(const ArchFormChartLibrary&) = delete;
    ArchFormChartLibrary& operator=(const ArchFormChartLibrary&) = delete;

    void SetCase(IArchCase* openCase) { Case = openCase; }
    // Keeps the plane and copies its two normals as the turn axes.
    void SetOcclusalPlane(OcclusalPlane* plane);
    // The renderer of the main scene, which shows the charts.
    void SetSceneRenderer(vtkRenderer* renderer) { SceneRenderer = renderer; }
    void SetProgramFolder(const std::string& caseFolder) { CaseFolder = caseFolder; }
    void SetCamera(vtkCamera* camera);
    void CreateCharts();
    // Jaw 0 the upper chart, any other value the lower one.
    ArchFormChart* GetChart(int jaw) const;
    ArchFormChart* GetUpperChart() const { return GetChart(0); }
    ArchFormChart* GetLowerChart() const { return GetChart(1); }
    int GetCurrentArch() const { return CurrentArch; }
    std::string GetStdArchFolder() const { return ChartFolder; }

    // ---- chart files of the case ("<case>\Working Folder\Std.Arch\")
    void ScanArchFiles();
    // The doctor file, else the default file, else the standard arch form;
    // a file that does not load hands over to the next.
    void LoadChart(const std::string& programFolder, int jaw);
    // The current chart again, without its doctor file.
    void ReloadChart(const std::string& programFolder);
    void SaveDoctorCharts();
    void SaveDefaultCharts();
    const std::string& GetDoctorName(int jaw) const { return DoctorNames[jaw == 0 ? 0 : 1]; }
    const std::string& GetDefaultName(int jaw) const { return DefaultNames[jaw == 0 ? 0 : 1]; }
    int GetFileCount() const { return FileCount; }

    // ---- the tool's 21 in-scene buttons (ids 2000-2020)
    void SetOverlay(OverlayRenderer* overlay) override;
    void CreateButtons() override;
    void LayoutButtons(float x, float y, float z) override;
    // Group 0 the move buttons, 1 the arch buttons, 2 the shape buttons.
    void GetGroupRect(int group, int rect[4]) override;
    int GetGroupCount(int group) override { return group == 0 ? 8 : group == 1 ? 7 : 6; }
    ImageButton* GetGroupButtons(int group) override;
    void GetGroupRect1(int rect[4]) { GetGroupRect(0, rect); }
    void GetGroupRect2(int rect[4]) { GetGroupRect(1, rect); }
    void GetGroupRect3(int rect[4]) { GetGroupRect(2, rect); }
    // Hovering "afcExpand" or "afcNarrow" shows the three point buttons.
    void OnButton(ImageButton* button) override;
    void HidePointButtons() override;
    void ShowEditButtons(bool show);
    bool IsEditMode() const { return EditMode; }

    // ---- showing
    void Show(bool show) override;
    bool IsShown() override { return Shown; }
    void SelectArch(IArchCase* panel, int jaw);
    void ShowChart(bool show, int jaw);

    // ---- editing the current chart
    void ZoomIn();
    void ZoomOut();
    void RotateCounterClockwise();
    void RotateClockwise();
    void MoveLeftRight(int steps);
    void MoveUpDown(int steps);
    void MovePointPair(int index, float amount);
    void ScaleChart(ArchFormChart* chart, const float centre[3], float factor);
    void RotateChart(ArchFormChart* chart, const float centre[3], float angle, const Vector3d& axis);
    void MoveChart(ArchFormChart* chart, bool secondAxis, float amount);
    const float* GetCentre(int jaw) const { return Centres[jaw == 0 ? 0 : 1]; }

    int PrevPresentSlot(int slot) const;
    int NextPresentSlot(int slot) const;
    // The sample 1-100 nearest the tooth; -1 for an empty slot.
    int FindNearestCurveSample(int slot) const;
    // Unit direction of the curve at the tooth; zero for an empty slot.
    Vector3d GetArchTangentAtTooth(int slot) const;
    Vector3d ComputeGapPoint(int prev, int next, bool lower, int count, int k, Vector3d* direction) const;
    // A new transform: the pose of a tooth planted in the slot; the identity
    // for a present slot or one without neighbours.
    vtkSmartPointer<vtkTransform> ComputeGapTransform(int slot) const;
    vtkSmartPointer<vtkTransform> GetPlaneAlignTransform(int jaw) const;
    void FollowOcclusalPlane(int jaw);

    // Sample j of a chart: the curve at j / 100 through its user transform.
    static Vector3d Sample(ArchFormChart* chart, int j);
    static Vector3d CurvePoint(ArchFormChart* chart, float t);

private:
    bool Present(int slot) const;
    bool ReferencePoint(int slot, Vector3d& p) const;
    int NearestSample(ArchFormChart* chart, const Vector3d& p) const;

    ArchFormChart* CurrentChart() const;
    // The chart's transform and its point assembly's.
    static void SetPlacement(ArchFormChart* chart, vtkTransform* t);
    void TakeCentre(int jaw);
    bool LoadFrom(ArchFormChart* chart, const std::string& name) const;
    bool SaveChart(int jaw, const char* name) const;

    IArchCase* Case = nullptr;     // not owned
    std::string DoctorNames[2];
    std::string DefaultNames[2];
    std::string ChartFolder;
    int FileCount = 0;
    std::string CaseFolder;
    OcclusalPlane* Plane = nullptr;  // not owned
    Vector3d TurnAxes[2];
    vtkSmartPointer<ArchFormChart> Charts[2];
    OverlayRenderer* Overlay = nullptr;    // not owned
    vtkRenderer* SceneRenderer = nullptr;  // not owned
    ImageButton MoveGroup[8];
    ImageButton ArchGroup[7];
    ImageButton ShapeGroup[6];
    float MoveAnchor[3] = {};
    float Centres[2][3] = {};
    bool EditMode = false;
    bool Shown = false;
    int CurrentArch = -1;
    float ArchAnchor[3] = {};
    float ShapeAnchor[3] = {};
};

// The crowding and Bolton model of an open case: the arch points of each
// jaw joined by a red line, their lengths, and the crown-width sums. The
// numbers come from CrowdingRules; this class keeps them and draws the lines.
#pragma once

#include "analysis/CrowdingRules.h"
#include "app/IPanelCaseParts.h"

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <memory>
#include <string>

class DentalArchAssembly;
class NurbsCurve;
class OcclusalPlane;
class vtkActor;
class vtkPolyData;
class vtkRenderer;

class Crowded : public ICrowding {
public:
    Crowded();
    ~Crowded() override;
    Crowded(const Crowded&) = delete;
    Crowded& operator=(const Crowded&) = delete;

    void SetDentalArch(DentalArchAssembly* arch) override { dentalArch = arch; }
    void SetOcclusalPlane(OcclusalPlane* plane) override { occlusalPlane = plane; }
    // Keeps the renderer and adds both lines to it.
    void SetRenderer(vtkRenderer* renderer) override;
    void SetWindow(ICrowdingWindow* window) override { dialog = window; }

    // All sums and both indices from the present, not extracted teeth.
    void ComputeBolton() override;
    float GetRatio3to3() const override { return sums.ratio33; }
    float GetRatio6to6() const override { return sums.ratio66; }
    float GetSum3to3(int jaw) const override { return sums.sum33[jaw == 0 ? 0 : 1]; }
    float GetSum6to6(int jaw) const override { return sums.sum66[jaw == 0 ? 0 : 1]; }
    float GetSum5to5(int jaw) const override { return sums.sum55[jaw == 0 ? 0 : 1]; }
    float GetArchLength(int jaw) const { return archLength[jaw == 0 ? 0 : 1]; }

    void SetCurrentJaw(int jaw) override { currentJaw = jaw; }
    int GetCurrentJaw() const override { return currentJaw; }
    void SetPickEnabled(bool enabled) override { pickEnabled = enabled; }
    bool IsPickEnabled() const override { return pickEnabled; }
    // Shown: the current jaw's line with picking on; hidden: no line, no picking.
    void SetVisible(bool visible) override;
    bool IsVisible() const { return visible; }
    // Jaw 0 or 1 shows that jaw's line alone when visible; 2 hides both.
    void SelectJaw(int jaw);
    bool IsLineVisible(int jaw) const;

    void AddArchPoint(const float point[3]) override;
    // The line and length of jaw 0 (upper) or any other (lower), told to the window.
    void UpdateArch(int jaw);
    // Removes every point of the current jaw.
    void ResetCurrentArch() override;
    NurbsCurve& GetArchPoints(int jaw) { return *points[jaw == 0 ? 0 : 1]; }
    vtkPolyData* GetLineData(int jaw) const { return lineData[jaw == 0 ? 0 : 1]; }

    // Through a temporary file; false when nothing could be written.
    bool SaveFile(const std::string& path, std::string* reason) override;
    // False, changing nothing, for a missing or damaged file.
    bool LoadFile(const std::string& path) override;

private:
    // Jaw 0 or 1: that jaw's line alone, picking on; else none, picking off.
    void ShowLines(int jaw);

    float archLength[2] = {0, 0};
    crowding::BoltonSums sums;
    DentalArchAssembly* dentalArch = nullptr;  // the case's
    OcclusalPlane* occlusalPlane = nullptr;    // the case's
    vtkRenderer* renderer = nullptr;           // the panel's scene
    vtkSmartPointer<vtkActor> lineActor[2];
    vtkSmartPointer<vtkPolyData> lineData[2];
    bool visible = false;
    bool pickEnabled = false;
    int currentJaw = 2;
    std::unique_ptr<NurbsCurve> points[2];
    ICrowdingWindow* dialog = nullptr;  // the panel's
};

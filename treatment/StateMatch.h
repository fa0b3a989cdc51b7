// Bite-state matching: two further jaw meshes (for instance scans of the
// patient's bite) read from "up.stl" and "down.stl" of a folder and shown as
// points beside the case's teeth. While matching is on, the move commands
// move the current jaw along, or turn it about, the axes of the case's
// reference plane; the placements are saved as "up.sm" and "down.sm" next
// to the meshes and restored when the folder is loaded again. Jaw 0 is
// upper, 1 lower.
#pragma once

#include "app/IPanelCaseParts.h"

#include <vtkActor.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include <string>


class StateMatch : public IStateMatch {
public:
    static constexpr int kSlots = 40;
    static constexpr int kMaxMatchTeeth = 16;
    static constexpr int kMatrixBytes = 64;
    // The match point file of the old program's data drive.
    static constexpr const char* kMatchPointFile = "D:\\state\\StateMatchPoints1.txt";

    StateMatch();
    ~StateMatch() override;
    StateMatch(const StateMatch&) = delete;
    StateMatch& operator=(const StateMatch&) = delete;

    void SetCaseWindow(ICaseWindow* panel) override { this->panel = panel; }
    // Keeps the renderer and adds both jaw actors to it.
    void SetRenderer(vtkRenderer* renderer) override;
    void SetDentalArch(DentalArchAssembly*) override {}
    void SetReferencePlane(OcclusalPlane* plane) override { this->plane = plane; }
    void SetActive(bool on) override { active = on; }
    bool IsActive() override { return active; }
    void SetJawVisible(int jaw, bool visible) override;
    bool IsJawShown(int jaw) override { return jaw == 0 ? upperShown : lowerShown; }
    void SetViewTogether(bool together) override { viewTogether = together; }
    bool GetViewTogether() override { return viewTogether; }
    bool IsAnyJawLoaded() override { return loaded[0] || loaded[1]; }

    void LoadJaws(const std::string& folder) override;
    bool SaveMatrices() override;
    // One step of the current jaw along axis 0-2 of the plane's frame of that
    // jaw (X and Y reversed for the lower jaw), in mm.
    void TranslateJaw(int axis, double mm) override;
    // A turn of the current jaw about its centre: axes 0 and 1 are the plane's
    // stored in-plane axes of that jaw, 2 its frame's Z axis.
    void RotateJaw(int axis, double degrees) override;
    // Reads the match point file; nothing in the program calls it.
    void LoadMatchPoints();
    void LoadMatchPoints(const std::string& path);

    int GetCurrentJaw() const { return currentJaw; }
    bool IsJawLoaded(int jaw) const { return jaw == 0 || jaw == 1 ? loaded[jaw] : false; }
    vtkActor* GetJawActor(int jaw) const { return jaw == 0 || jaw == 1 ? actors[jaw].Get() : nullptr; }
    const double* GetJawCentre(int jaw) const { return centres[jaw == 0 ? 0 : 1]; }
    // The tooth numbers read from the match point file, ended by 0.
    const int* GetMatchToothList() const { return matchTeeth; }
    const float* GetMatchPoint(int slot, int point) const { return matchPoints[slot][point]; }

private:
    void SetUpperJawShown(bool shown);
    void SetLowerJawShown(bool shown);
    bool LoadJaw(int jaw);
    // The placement file of the jaw: exactly 64 bytes of finite numbers, else
    // the jaw keeps its placement.
    void LoadMatrix(int jaw);
    // The jaw's placement, made (identity) when it has none.
    vtkTransform* Placement(int jaw);
    void UpdateCentre(int jaw);

    bool loaded[2] = {false, false};
    bool viewTogether = false;
    float matchPoints[kSlots][8][3] = {};
    ICaseWindow* panel = nullptr;      // not owned
    vtkRenderer* renderer = nullptr;   // not owned
    int currentJaw = 0;
    OcclusalPlane* plane = nullptr;    // the case's, not owned
    std::string folder;
    int matchTeeth[kMaxMatchTeeth + 1] = {};
    bool upperShown = false, lowerShown = false;
    vtkSmartPointer<vtkActor> actors[2];
    vtkSmartPointer<vtkTransform> transforms[2];
    double centres[2][3] = {};
    bool active = false;
};

// The bite section check of an open case: a light-blue plane standing
// across the lower arch at a slider position, and the outlines of both jaws
// there, upper red and lower blue, drawn ten times enlarged in a black
// square on the panel's overlay. The geometry is BiteSection's.
#pragma once

#include "analysis/BiteSection.h"
#include "app/IPanelCaseParts.h"

#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkWeakPointer.h>

#include <string>

class PlanningCase;
class vtkActor;
class vtkAssembly;
class vtkPolyData;
class vtkRenderer;

class BiteCheck : public IBiteCheck {
public:
    BiteCheck();
    ~BiteCheck() override;
    BiteCheck(const BiteCheck&) = delete;
    BiteCheck& operator=(const BiteCheck&) = delete;

    // Keeps the case; the plane goes into its scene, the outlines and their
    // frame onto its view's overlay.
    void SetCase(PlanningCase* openCase) override;
    // The program's plane mesh, when it has one; the check starts hidden.
    void LoadPlaneMesh(const std::string& programFolder) override;
    // The jaws' meshes are built when a cut first needs them: the open takes
    // them, yet the check retakes them whenever it is switched on.
    void TakeJawMeshes(DentalArchAssembly* arch) override;
    void UpdateJawMeshes() override;
    void SwitchOff() override { active = false; }
    void SetActive(bool on) override { active = on; }
    bool IsActive() override { return active; }
    void SetVisible(bool visible) override;
    // Places the plane at position v (0-199) and cuts both jaws there; a
    // position past the last, or where the arch gives no direction, changes nothing.
    void SetPosition(float v) override;
    int GetPosition() const override { return position; }

    void CutJaw(int jaw);
    const bitesection::Cut& GetCut() const { return cut; }
    vtkPolyData* GetSection(int jaw) const { return section[jaw == 0 ? 0 : 1]; }
    vtkActor* GetPlaneActor() const { return planeActor; }
    vtkActor* GetSectionActor(int jaw) const { return sectionActor[jaw == 0 ? 0 : 1]; }
    vtkAssembly* GetFrame() const { return frame; }

private:
    void DetachFromRenderers();
    vtkPolyData* JawMesh(int jaw);

    bool active = false;
    int position = 0;
    PlanningCase* planningCase = nullptr;  // the owner
    vtkRenderer* scene = nullptr;          // the view's
    vtkRenderer* overlay = nullptr;        // the view's
    vtkSmartPointer<vtkActor> planeActor;
    vtkSmartPointer<vtkPolyData> planeMesh;
    vtkWeakPointer<DentalArchAssembly> jawsOf;  // the arch whose meshes are taken
    vtkSmartPointer<vtkPolyData> jawMesh[2];    // built on first use
    vtkSmartPointer<vtkPolyData> section[2];
    vtkSmartPointer<vtkActor> sectionActor[2];
    bitesection::Cut cut{};
    vtkSmartPointer<vtkAssembly> frame;
};

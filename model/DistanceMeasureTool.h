// The distance tool: two points picked on meshes of the scene (teeth, roots,
// jaw bones), each held in its mesh's own coordinates so that it follows its
// mesh, with two blue markers, an orange line between them and a blue label
// "     12.35mm" facing the camera.
#pragma once

#include <vtkNew.h>
#include <vtkSmartPointer.h>

#include <string>

class CylinderActor;
class ObbTreeHolder;
class TextLabelFollower;
class vtkActor;
class vtkCamera;
class vtkPolyData;
class vtkPolyDataMapper;
class vtkRenderer;

class DistanceMeasureTool {
public:
    static constexpr float kUnset = -1e9f;

    DistanceMeasureTool();
    virtual ~DistanceMeasureTool();
    DistanceMeasureTool(const DistanceMeasureTool&) = delete;
    DistanceMeasureTool& operator=(const DistanceMeasureTool&) = delete;

    void SetCamera(vtkCamera* camera) { Camera = camera; }
    // Switching off also resets.
    void SetActive(bool on);
    bool IsActive() const { return Active; }
    bool GetActive() const { return Active; }
    void AttachRenderer(vtkRenderer* renderer);
    void DetachRenderer();
    // A picked point in the coordinates of the holder's mesh. A third pick
    // starts a new measurement. False when measuring is off or no renderer
    // is attached.
    bool AddPoint(const float point[3], ObbTreeHolder* holder);
    // Both world points from their meshes' present placements.
    void UpdateWorldPoints();
    void ShowDistance();
    // The distance between the world points while shown and active, else -1.
    double GetDistance() const;
    void Reset();

    // "%10.2fmm" in the C locale.
    static std::string FormatDistance(double distance);

    bool IsDistanceShown() const { return DistanceShown; }
    const float* GetWorldPointA() const { return WorldPointA; }
    const float* GetWorldPointB() const { return WorldPointB; }
    vtkActor* GetMarker(int i) const;
    CylinderActor* GetLine() const;
    TextLabelFollower* GetLabel() const;

private:
    void RemoveLineAndLabel();

    bool DistanceShown = false;
    float WorldPointA[3];
    float WorldPointB[3];
    float PointA[3];
    float PointB[3];
    ObbTreeHolder* HolderA = nullptr;  // not owned
    ObbTreeHolder* HolderB = nullptr;  // not owned
    bool Active = false;
    vtkSmartPointer<CylinderActor> Line;
    vtkSmartPointer<TextLabelFollower> Label;
    vtkRenderer* Renderer = nullptr;  // not owned
    vtkCamera* Camera = nullptr;      // not owned
    vtkNew<vtkPolyData> MarkerMesh;
    vtkNew<vtkPolyDataMapper> MarkerMapper;
    vtkSmartPointer<vtkActor> MarkerA;
    vtkSmartPointer<vtkActor> MarkerB;
};

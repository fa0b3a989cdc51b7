// The occlusal plane of each jaw (0 upper, 1 lower): a plane through three
// reference points on the teeth (A and C at the back, B in front), its
// equation and a right-handed plane frame with X and Y in the plane and Z the
// normal. The rest of the program takes "flat" and "up" from it.
#pragma once

#include "core/VectorTypes.h"
#include "scene/OverlayToolInterfaces.h"

#include <vtkSmartPointer.h>

#include <string>

class CylinderActor;
class DentalArchAssembly;
class OverlayRenderer;
class TextLabelFollower;
class ToothLocalFrame;
class ToothPointMarkers;
class vtkActor;
class vtkMyTextActor;
class vtkAssembly;
class vtkCamera;
class vtkOpenGLActor;
class vtkProp3D;
class vtkRenderer;
class vtkTransform;

// The arch selector shows the plane of the jaw it selects.
class OcclusalPlane : public ISelectorPlane {
public:
    OcclusalPlane();
    ~OcclusalPlane() override;
    OcclusalPlane(const OcclusalPlane&) = delete;
    OcclusalPlane& operator=(const OcclusalPlane&) = delete;

    void SetDentalArch(DentalArchAssembly* arch);
    void SetCaseFolder(const std::string& folder) { CaseFolder = folder; }

    // Points (re-chosen when asked), equation, frame and drawing; the plane
    // is left hidden. Nothing is rebuilt while the points do not span a plane.
    void BuildPlane(int jaw, bool rechoose);
    // The same without the drawing. False when the points span no plane.
    bool RefreshPoints(int jaw, bool rechoose);
    // From the jaw's point file, else from the reference teeth.
    void LoadOrDerivePoints(int jaw);
    // First, middle and last reference tooth; chosen once per jaw. Middle 10
    // stands for the midpoint of the two central incisors; -1 none.
    void ChooseReferenceTeeth(int jaw, int& first, int& middle, int& last);
    void SetPlanePoints(int jaw, const Vector3d& a, const Vector3d& b, const Vector3d& c);
    Vector3d& GetPlanePoint(int jaw, int index) { return Points[Jaw(jaw)][index]; }
    // True when A, B and C are set and span a plane.
    bool HasPlane(int jaw) const;
    bool ComputePlaneEquation(int jaw);
    bool ComputeFrame(int jaw);

    Vector3d ProjectPointOntoPlane(const Vector3d& p, int jaw);
    Vector3d ProjectVectorOntoPlane(const Vector3d& v, int jaw);
    // The projected point in plane coordinates, third coordinate 0.
    Vector3d ProjectPointToPlaneCoordinates(const Vector3d& p, int jaw);

    Vector3d GetUpperAxisX() const { return XAxes[0]; }
    Vector3d GetUpperAxisY() const { return YAxes[0]; }
    Vector3d GetLowerAxisX() const { return XAxes[1]; }
    Vector3d GetLowerAxisY() const { return YAxes[1]; }
    Vector3d GetUpperNormal();
    Vector3d GetLowerNormal();
    ToothLocalFrame* GetUpperFrame() const;
    ToothLocalFrame* GetLowerFrame() const;
    Vector3d GetUpperOffset() const { return RearMidpoints[0]; }
    Vector3d GetLowerOffset() const { return RearMidpoints[1]; }
    const double* GetUpperPlaneEquation() const { return Equations[0]; }
    const double* GetLowerPlaneEquation() const { return Equations[1]; }
    const float* GetCentre(int jaw) const { return Centres[Jaw(jaw)]; }

    // True when a number is the jaw's first or last reference tooth or one of
    // its central incisors.
    bool UsesReferenceTooth(int jaw, const int* slots, int count) const;
    void UpdateAfterTeethMoved(const int* slots, int count);

    // The first three picked points become the jaw's reference points; three
    // of them are written to the jaw's point file.
    bool SavePickedPoints(int jaw);
    ToothPointMarkers* GetPointMarkers() const;
    bool IsPicking() const { return Picking; }
    void SetPicking(bool on) { Picking = on; }

    // ---- the drawn plane: a 1 mm dot grid, a 5 mm line grid, two axis
    // cylinders, number labels and four turn and shift buttons per jaw.
    // Turning and shifting move only the drawing (and the stored axes).
    void SetRenderer(OverlayRenderer* overlay);
    // Without an overlay: the renderer that shows the plane.
    void SetSceneRenderer(vtkRenderer* renderer);
    void SetCamera(vtkCamera* camera) { Camera = camera; }
    void BuildDotGrid(int jaw);
    void BuildLineGrid(int jaw);
    void BuildTurnButtons(int jaw);
    void BuildScaleLabels(int jaw);
    void PlaceScaleLabels(int jaw);
    // Places the jaw's drawing on its plane frame; the name is not used.
    void UpdatePlaneActors(int jaw, const std::string& fileName);
    // Hiding always works; showing only while force update is on.
    void SetVisible(bool show, int jaw) override;
    bool IsShown(int jaw) const { return Shown[Jaw(jaw)]; }
    void SetForceUpdate(bool on) { ForceUpdate = on; }
    bool GetForceUpdate() const { return ForceUpdate; }
    // Turns the drawing about the normal through the jaw centre (degrees).
    void Rotate(int jaw, float angle);
    // Shifts the drawing along the stored X (axis 0) or Y (axis 1) axis.
    void Translate(int jaw, int axis, float step);
    // Turns or shifts a plane when one of its buttons is under the point.
    void OnPlaneClick(int x, int y);
    void GetFrameZAxis(Vector3d& out, int jaw);
    void GetFrameYAxis(Vector3d& out, int jaw);
    // Where the viewing ray through the display point meets the jaw's plane.
    void IntersectViewRay(int jaw, int x, int y, float out[3]);
    vtkOpenGLActor* GetUpperDotGrid() const;
    vtkOpenGLActor* GetLowerDotGrid() const;
    vtkActor* GetLineGrid(int jaw) const;
    CylinderActor* GetAxisCylinder(int jaw, int which) const;
    vtkAssembly* GetLabelAssembly(int jaw) const;
    vtkActor* GetButtonPart(int jaw, int index) const;
    TextLabelFollower* GetNumberLabel(int jaw, int index) const;

    // The 2-D "X: .. Y: .." read-out at the lower right of the overlay.
    void ShowCoordinateLabel(double x, double y);
    vtkMyTextActor* GetCoordinateLabel() const;
    void SetCoordinateLabelVisible(bool visible);

    // ---- placement files: placements 0, 1 and 2 as 3 x 16 float32 (192 bytes)
    static constexpr int kPackedSize = 192;
    int GetPackedSize() const { return kPackedSize; }
    // False when a placement of the jaw does not exist yet.
    bool PackMatrices(int jaw, char* buffer) const;
    void UnpackMatrices(int jaw, const char* buffer);
    void SaveMatrixFiles(const std::string& upperName, const std::string& lowerName);
    // False, changing nothing, for a file that cannot be read, is not 192
    // bytes long or holds a placement that is not rigid.
    bool LoadMatrixFile(int jaw, const std::string& name);
    void ResetTransforms();

    // "<case>\Working Folder\OcclusalPlane\uppoint.txt" or "downpoint.txt".
    std::string PointFilePath(int jaw) const;
    // Nine numbers, whitespace-separated, in the C locale; false with fewer.
    static bool ReadPointFile(const std::string& path, Vector3d points[3]);
    static bool WritePointFile(const std::string& path, const Vector3d points[3]);

protected:
    static int Jaw(int jaw) { return jaw == 0 ? 0 : 1; }
    vtkTransform* Placement(int jaw, int which) const;
    void SetPlacement(int jaw, int which, vtkTransform* t);
    void TurnPart(vtkProp3D* part, int jaw, float angle);
    void ShiftPart(vtkProp3D* part, const Vector3d& d);
    // The mapping of the upper jaw's point file into the scene.
    bool MapUpperFilePoints(Vector3d points[3]) const;

    DentalArchAssembly* Arch = nullptr;  // not owned
    bool ForceUpdate = false;
    bool Picking = false;
    vtkSmartPointer<ToothPointMarkers> Markers;
    double Equations[2][4] = {};
    Vector3d Points[2][3];
    Vector3d ZAxes[2];
    Vector3d XAxes[2];
    Vector3d YAxes[2];
    Vector3d RearMidpoints[2];
    float Centres[2][3] = {};
    vtkSmartPointer<vtkOpenGLActor> DotGrids[2];
    vtkSmartPointer<vtkActor> LineGrids[2];
    OverlayRenderer* Overlay = nullptr;  // not owned
    vtkRenderer* Scene = nullptr;        // not owned
    vtkSmartPointer<ToothLocalFrame> Frames[2];
    bool Shown[2] = {false, false};
    vtkSmartPointer<vtkMyTextActor> CoordinateLabel;
    vtkSmartPointer<TextLabelFollower> NumberLabels[2][40];
    vtkSmartPointer<vtkAssembly> LabelAssemblies[2];
    vtkCamera* Camera = nullptr;  // not owned
    // osTurnRight, osTurnLeft, TBOPRight, TBOPLeft
    vtkSmartPointer<vtkActor> Buttons[2][4];
    vtkSmartPointer<CylinderActor> Cylinders[2][2];
    std::string CaseFolder;
    int ReferenceTeeth[2][3] = {{-1, -1, -1}, {-1, -1, -1}};
};

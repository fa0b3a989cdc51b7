// The occlusal plane of each jaw (0 upper, 1 lower): a plane through three
// reference points on the teeth (A and C at the back, B in front), its
// equation and a right-handed plane frame with X and Y in the plane and Z the
// normal. The rest of the program takes "flat" and "up" from it.
#pragma once

#include "core/VectorTypes.h"

#include <vtkSmartPointer.h>

#include <string>

class DentalArchAssembly;
class ToothLocalFrame;
class ToothPointMarkers;

class OcclusalPlane {
public:
    OcclusalPlane();
    virtual ~OcclusalPlane();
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

    // The drawn plane of a jaw.
    void UpdatePlaneActors(int jaw, const std::string& fileName);
    // Hiding always works; showing only while force update is on.
    void SetVisible(bool show, int jaw);
    bool IsShown(int jaw) const { return Shown[Jaw(jaw)]; }
    void SetForceUpdate(bool on) { ForceUpdate = on; }
    bool GetForceUpdate() const { return ForceUpdate; }

    // "<case>\Working Folder\OcclusalPlane\uppoint.txt" or "downpoint.txt".
    std::string PointFilePath(int jaw) const;
    // Nine numbers, whitespace-separated, in the C locale; false with fewer.
    static bool ReadPointFile(const std::string& path, Vector3d points[3]);
    static bool WritePointFile(const std::string& path, const Vector3d points[3]);

protected:
    static int Jaw(int jaw) { return jaw == 0 ? 0 : 1; }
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
    vtkSmartPointer<ToothLocalFrame> Frames[2];
    bool Shown[2] = {false, false};
    std::string CaseFolder;
    int ReferenceTeeth[2][3] = {{-1, -1, -1}, {-1, -1, -1}};
};

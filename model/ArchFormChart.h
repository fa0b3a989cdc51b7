// One standard arch form over a jaw: a red curve through seven control
// points (an interpolating spline sampled at 100 points), a blue marker on
// every point and letter labels on the three symmetric pairs (i, 6 - i). Its
// user transform places it as a whole.
//
// Chart file (.ac), little-endian: 12 reserved bytes, float32 n (1 to 7),
// then the user matrix as 16 float32 row by row and n points as 3 float32.
//
// One rule holds for every chart, whichever file it comes from and whatever
// edit it went through: seven points within a case, no two of them at one
// place, placed by a rotation, an even scale and a shift within a case. The
// standard text and the chart file are refused when they break it, and no
// edit makes a chart that breaks it, so what is saved is read back.
#pragma once

#include "core/VectorTypes.h"
#include "core/VtkTypeUnderBaseName.h"

#include <vtkOpenGLActor.h>
#include <vtkSmartPointer.h>

#include <array>
#include <memory>
#include <string>

class NurbsCurve;
class OcclusalPlane;
class TextLabelFollower;
class vtkAssembly;
class vtkCamera;
class vtkPolyData;
class vtkPolyDataMapper;

class ArchFormChart : public vtkOpenGLActor {
public:
    static constexpr int kPointCount = 7;
    static constexpr int kHeaderSize = 16;

    static ArchFormChart* New();
    vtkTypeMacroUnderBaseName(ArchFormChart, vtkOpenGLActor);

    void SetOcclusalPlane(OcclusalPlane* plane) { Plane = plane; }
    void SetJaw(int jaw) { Jaw = jaw; }
    void SetCamera(vtkCamera* camera) { Camera = camera; }

    NurbsCurve* GetCurve() const { return Curve.get(); }
    vtkAssembly* GetPointAssembly() const;
    vtkAssembly* GetLabelAssembly() const;
    vtkPolyData* GetCurvePolyLine() const;
    Vector3d GetControlPoint(int i) const { return Points[i]; }
    void SetControlPoint(int i, const Vector3d& p) { Points[i] = p; }
    TextLabelFollower* GetLabel(int slot) const;
    vtkOpenGLActor* GetMarker(int i) const { return Markers[i]; }

    void SetVisible(bool show);

    // Two control points closer than this (mm) make no chart: the curve has
    // no direction between them, nor a pair move along them.
    static constexpr double kMinPointGap = 0.01;

    // The standard arch-form text file; the points are projected onto the
    // jaw's occlusal plane. A file that cannot be read whole changes nothing;
    // one that breaks the rule is named to the user with DamagedText.
    bool LoadStandardArchForm(int jaw, const char* path, OcclusalPlane* plane);
    // A chart file; a damaged one changes nothing and is named to the user
    // with DamagedText. A file that cannot be opened is passed over silently.
    bool LoadFile(const char* path);
    // The seven points keep the rule: within a case, no two closer than kMinPointGap.
    static bool IsSoundArch(const Vector3d points[kPointCount], std::string* reason);
    // The chart as it would be saved and read back keeps the rule.
    bool IsSound();
    // What the user is told about a chart file or standard arch form refused.
    static std::string DamagedText(const std::string& path, const std::string& reason);
    // The text of a standard file parsed into seven points (z 0); false,
    // with the reason, when it is not one. The rule is the loader's to apply.
    static bool ParseStandardArchForm(const std::string& text, Vector3d points[kPointCount], std::string* reason);

    int GetByteSize() const { return 64 + 12 * kPointCount; }
    // False, writing nothing, without a user transform.
    bool WriteBytes(char* buffer, int& offset);
    // The .ac file: the chart byte form behind the 16-byte header.
    bool SaveFile(const std::string& path);
    void ReadBytes(const char* buffer, int& offset, int size, int n);

    // Moves points i and 6 - i apart (positive amount) or together; a move
    // that would break the rule is not made.
    void MovePointPair(float amount, int i);
    void RebuildFromControlPoints();
    void ClearPoints();
    void RebuildLabels();
    void UpdateLabelPositions();
    void BuildFromSlotPoints(int jaw, const Vector3f points[40]);

protected:
    ArchFormChart();
    ~ArchFormChart() override;

private:
    ArchFormChart(const ArchFormChart&) = delete;
    void operator=(const ArchFormChart&) = delete;

    void BuildCurveDisplay();
    // The body of a chart file with n points checked against the rule, its
    // points from n on being this chart's; *placed gets the seven points as
    // the chart would show them.
    bool CheckBody(const char* body, int n, Vector3d placed[kPointCount], std::string* reason) const;
    // The body this chart saves: its placement (the identity without one)
    // and its points, narrowed as the file holds them.
    std::string BodyBytes();
    void PlaceMarker(int i);
    void SetLabel(int slot, const Vector3d& anchor);
    // The curve from P[0] .. P[6], interpolated and shown.
    void RebuildCurve();

    vtkSmartPointer<vtkPolyData> CurvePolyLine;
    vtkSmartPointer<vtkPolyDataMapper> Mapper;
    vtkSmartPointer<vtkPolyData> MarkerSphere;
    std::unique_ptr<NurbsCurve> Curve;
    vtkSmartPointer<vtkAssembly> PointAssembly;
    vtkSmartPointer<vtkAssembly> LabelAssembly;
    std::array<vtkSmartPointer<vtkOpenGLActor>, kPointCount> Markers;
    Vector3d Points[kPointCount];
    OcclusalPlane* Plane = nullptr;  // not owned
    int Jaw = 0;
    std::array<vtkSmartPointer<TextLabelFollower>, 6> Labels;
    vtkCamera* Camera = nullptr;  // not owned
};

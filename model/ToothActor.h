// One tooth of a case in the scene: the crown mesh drawn by an OpenGL actor,
// its three local frames (0 collision, 1 pose, 2 move), the motion that
// accumulates its moves, the world transform derived from those and from its
// jaw, its rotation centre, colour and state flags, and its links to the jaw,
// the arch model and the collision engine.
//
// World transform, acting on a mesh point in this order: the jaw's frame
// (world to jaw), frame 0, the tooth's motion, frame 0's inverse, the jaw's
// optional placement matrix, the jaw's motion, the jaw frame's inverse. It is
// rebuilt only when frame 0 or the motion is marked modified; whoever moves a
// jaw marks its teeth moved (JawAssembly::SyncTeeth). The motion's rotation
// and translation parts in the same chain are made on their first request
// after a move.
#pragma once

#include "core/ObbTreeHolder.h"
#include "core/VectorTypes.h"
#include "model/CollidableTooth.h"
#include "scene/ISceneTooth.h"
#include "scene/SingleToothViewInfo.h"

#include <vtkNew.h>
#include <vtkOpenGLActor.h>
#include <vtkSmartPointer.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class AxesGlyphAssembly;
class CollToothType;
class DentalArchAssembly;
class JawAssembly;
class Markup;
class MotionTransform;
struct GumLineCurve;
class OcclusalPlane;
class ToothPointMarkers;
class IToothStateMatch;
class ToothAnnotation;
class ToothLocalFrame;
class vtkCellArray;
class vtkCellLocator;
class vtkLinearTransform;
class vtkMatrix4x4;
class vtkPoints;
class vtkPolyData;
class vtkRenderer;
class vtkTransform;

class ToothActor : public vtkOpenGLActor, public ObbTreeHolder, public ISceneTooth {
public:
    static ToothActor* New();
    vtkTypeMacro(ToothActor, vtkOpenGLActor);

    // ---- mesh and links
    // The crown mesh in scan coordinates (it stays the tooth data file's);
    // builds its links and the cell locator (the OBB tree on first use).
    void SetMesh(vtkPolyData* mesh);
    // The mesh of another actor of the same tooth (a copy of the arch), whose
    // links are built already; this actor's locator is built on first use,
    // as a copy's is seldom asked and building them all made opening slow.
    void ShareMesh(const ToothActor* other);
    vtkPolyData* GetMesh() const { return Mesh; }
    int GetNumberOfMeshPoints() const;
    vtkCellArray* GetMeshPolys() const;
    vtkPoints* GetMeshPoints() const;
    int FindClosestCell(const float point[3]);
    vtkCellLocator* GetCellLocator() const;
    // A new mesh: float copies of the points and the polygons, untransformed.
    vtkSmartPointer<vtkPolyData> CopyMesh() const;

    void SetName(const std::string& name) { Name = name; }
    std::string GetName() const override { return Name; }
    // The integer value of the name: the tooth number (0 when not a number).
    int GetToothNumber() const override;
    // "A8" .. "A1", "B1" .. "B8", "D8" .. "D1", "C1" .. "C8" for 1 .. 32.
    std::string GetQuadrantLabel() const;

    void SetJawAssembly(JawAssembly* jaw) { Jaw = jaw; }
    JawAssembly* GetJawAssembly() const { return Jaw; }
    void SetDentalArch(DentalArchAssembly* arch) { DentalArch = arch; }
    DentalArchAssembly* GetDentalArch() const { return DentalArch; }
    // The tooth's collision-mesh adaptor, kept typed so that the arch model
    // can rebuild its geometry and poses; the engine sees it as a CollidableMesh.
    void SetCollidable(CollidableTooth* c) { Collidable = c; }
    CollidableTooth* GetCollidable() const { return Collidable; }
    void SetCollToothType(CollToothType* state) { CollisionState = state; }
    CollToothType* GetCollToothType() const { return CollisionState; }
    void SetPlanted(bool planted) { Planted = planted; }
    bool IsPlanted() const { return Planted; }

    // ---- frames and transforms
    ToothLocalFrame* GetFrame(int index) const { return Frames[index]; }
    MotionTransform* GetMotionTransform() const { return Motion; }
    int GetMotionByteSize() const;
    // Move frame, then pose frame, become copies of the collision frame.
    void ResetPoseAndMoveFrames();
    void UpdateTransforms();
    // A deep copy of the world transform (or of its inverse) into target; the
    // copy shares the live factors, so it follows later moves of the tooth and
    // of its jaw.
    void GetWorldTransform(vtkTransform* target, bool inverse);
    vtkTransform* GetWorldTransformRef(bool inverse);
    vtkLinearTransform* GetTransform(bool inverse);
    vtkTransform* GetRotationTransform();
    vtkTransform* GetTranslationTransform();
    void CopyWorldTransform(vtkTransform* target) override { GetWorldTransform(target, false); }
    // Puts the world transform onto the actor's own pose.
    void UpdatePropPose();
    // The origin of frame index carried through the world transform.
    Vector3d GetFrameOriginWorld(int index);

    const float* GetRotateCenter() const { return &RotateCenter.x; }
    void SetRotateCenter(float x, float y, float z) { RotateCenter.Set(x, y, z); }
    // The move frame's origin; both view records take it as their centre.
    void ResetRotateCenter();
    // The rotation centre moved by the tooth's own motion (no jaw transforms).
    Vector3f GetRotateCenterWorld();

    // ---- single-tooth view
    void UpdateSingleToothViewInfo();
    SingleToothViewInfo* GetSingleToothViewInfo() const { return ViewInfos[0].get(); }
    SingleToothViewInfo* GetSingleToothViewInfoMoved() const { return ViewInfos[1].get(); }
    // The copy of this tooth in the inset and the single-tooth window.
    void SetToothVisible(bool visible) override;
    Vector3d GetCentreInScene() override;
    void PlaceGlyphOnMoveFrame(AxesGlyphAssembly* glyph) override;
    void ApplyViewRecord(SingleToothViewInfo* record) override;
    // The tooth takes the record's tooth motion, its jaw the record's jaw
    // motion; then the tooth is marked moved.
    void TakeRecordMotions(const SingleToothViewInfo& record);

    // ---- state
    // Hides an extracted tooth (and its root); a restored tooth comes back
    // unmoved, and shown unless its jaw is hidden.
    void SetExtracted(bool on);
    bool IsExtracted() const { return Extracted; }
    void SetMoved(bool moved);
    bool IsMoved() const;
    // Points painted in the current tooth colour take the new one; points
    // carrying a collision mark keep it. Components 0-255.
    void SetColor(double r, double g, double b);
    const double* GetColor() const { return Color; }
    void PaintAllPoints(double r, double g, double b);
    void SetBaseColor(Vector3f colour);
    void ShowBaseColor();
    void ShowHighlightColor();
    void RestoreColor();
    int GetColorMode() const { return ColorMode; }
    // Besides the actor, the tooth's root when the arch model has one for it.
    void VisibilityOn() override;
    void VisibilityOff() override;
    // An assembly draws and picks its parts through the matrices of its
    // paths, poked in for the pass. In the arch the jaws keep their own pose
    // at the defaults, so the path's matrix is the tooth's own: taking it
    // changes nothing drawn and would only mark the tooth modified, making
    // the arch rebuild its paths at every pass of every draw. Such a matrix
    // is left out.
    void PokeMatrix(vtkMatrix4x4* matrix) override;
    float GetDistanceValue() const { return DistanceValue; }
    void SetDistanceValue(float value) { DistanceValue = value; }

    // ---- annotation (tip and torque display)
    // Kept here and handed to the annotation.
    void SetOcclusalPlane(OcclusalPlane* plane);
    OcclusalPlane* GetOcclusalPlane() const { return Plane; }
    ToothAnnotation* GetAnnotation() const { return Annotation.get(); }
    void AddAnnotationToRenderer(vtkRenderer* renderer, int layer);
    // Axis, frames and rod from scratch, then an update.
    void InitAnnotation();
    // Frames, axis, angles and rods after a move; then the occlusal height.
    void UpdateAnnotation();
    void SetAnnotationVisible(bool shown);
    bool IsAnnotationShown() const { return AnnotationShown; }

    // ---- crown geometry (mesh coordinates unless said otherwise)
    // The mesh points above the collision frame's XY plane.
    void BuildCrownPoints();
    const std::vector<Vector3d>& GetCrownPoints() const { return CrownPoints; }
    // Extremes of the crown points in the pose frame; they start at the
    // frame's origin, so widths are never negative.
    void ComputeExtremePoints();
    void ComputeWidths();
    // Kind 0 after the collision frame changed, 1 the pose frame, 2 the move
    // frame (the markers re-place this tooth's points).
    void UpdateCrownGeometry(int kind, ToothPointMarkers* markers);
    float GetWidthX() const { return WidthX; }
    float GetWidthY() const { return WidthY; }
    Vector3d GetMaxXPoint() const { return MaxXPoint; }
    Vector3d GetMinXPoint() const { return MinXPoint; }
    Vector3d GetMaxYPoint() const { return MaxYPoint; }
    Vector3d GetMinYPoint() const { return MinYPoint; }
    Vector3d GetAxisPoint() const { return AxisPoint; }
    // The centre of the mesh bounds in the scene.
    Vector3f GetWorldCenter();
    // Height of the highest point over the jaw's occlusal plane (needs the plane).
    float ComputeOcclusalHeight();
    float GetOcclusalHeight() const { return OcclusalHeight; }
    // The point farthest forward in the lower occlusal-plane frame, in the scene.
    Vector3d FindFrontmostPoint();
    // Whether the actor's bounds hold the point.
    bool ContainsPoint(const float point[3]);
    // The max-X and min-X crown points become the tooth's markers 9 and 10, shown.
    void MarkWidthPoints(ToothPointMarkers* markers);

    // Plane through p with normal n against the edge a-b: 0 the edge lies in
    // the plane, 1 parallel and apart, -1 the plane meets the line off the
    // edge, 2 crossing at x (parameter t, snapped to an end within tolerance).
    static int IntersectEdgeWithPlane(const Vector3d& a, const Vector3d& b, const Vector3d& p,
                                      const Vector3d& n, Vector3d& x, double& t, double tolerance);
    // 0 when v points within 170 degrees of u, 1 beyond, 2 when v has no
    // direction (angle not written then). Angle in degrees.
    static int AngleBetween(const Vector3d& u, const Vector3d& v, double* angle = nullptr);
    // A path over the crown from start (in startCell) along direction, up to
    // 50 points, until targetCell (-1 none) or the length limit. The two
    // unnamed vectors are not read.
    std::unique_ptr<GumLineCurve> WalkOnSurface(int startHint, const Vector3d& start, int startCell,
                                                const Vector3d& unused1, int targetCell, const Vector3d& direction,
                                                const Vector3d& unused2, int& count, float lengthLimit);
    // The crown mesh's open border from below the pose origin, filtered of
    // loops and spikes. False (tooth unchanged) when no border loop closes.
    bool FindGumLine(ToothPointMarkers* markers = nullptr);
    const int* GetGumLineIds() const { return GumLineIds.empty() ? nullptr : GumLineIds.data(); }
    const Vector3d* GetGumLineVectors() const { return GumLineVectors.empty() ? nullptr : GumLineVectors.data(); }
    int GetGumLineCount() const { return GumLineCount; }
    // Drops points of small loops and narrow spikes, and the closing point.
    std::vector<int> FilterGumLine(const std::vector<int>& ids) const;
    // A gentler line by turns: a point where the line turns by
    // kMaxGumLineTurn or more is replaced by the point after it, which is
    // then not tested itself; both ends stay. The kept ids are also listed
    // in the developers' "D:\\FilterPoints.txt" when it can be written.
    static constexpr double kMaxGumLineTurn = 0.50235987;
    std::vector<int> FilterGumLineByTurn(const std::vector<int>& ids) const;

    // ---- highest point
    // The collision-mesh point with the largest z after the jaw frame, the
    // collision frame and the tooth's motion (not the jaw's placement or
    // motion); tagged with its index, -1 when there are no points.
    std::unique_ptr<TaggedPoint3f> FindHighestPoint();
    Vector3d GetHighestPoint();
    // Computed on the first request and kept; later moves do not refresh it.
    TaggedPoint3f* GetHighestPointCached();
    // As last computed; null before the first GetHighestPointCached.
    TaggedPoint3f* GetCachedHighestPoint() const { return HighestPoint.get(); }

    // ---- persistence
    // Byte form: the collision state block, frame 0 (48 bytes), 76 reserved
    // bytes, the rotation centre (3 float32).
    static constexpr int kOwnByteSize = 48 + 76 + 12;
    int GetByteSize() const;
    std::unique_ptr<char[]> WriteBytes() const;
    // Reads the block at offset from a buffer of `size` bytes, advances offset
    // past it and puts the pose on the actor. False, with offset unchanged,
    // when the block does not fit or the collision state refuses its part.
    bool ReadBytes(const char* buffer, std::size_t size, int& offset);
    // "CollisionInfo", "Coordinate", "RotateCenter" at the current position.
    void SaveXml(Markup& xml);
    void LoadXml(Markup& xml);
    // What the tooth gives the state match when the match's data are
    // saved: nothing, the call has no effect.
    void SaveStateMatch(IToothStateMatch* match);
    void SaveBookmarkXml(Markup&) {}
    void LoadBookmarkXml(Markup&) {}

protected:
    ToothActor();
    ~ToothActor() override;

private:
    ToothActor(const ToothActor&) = delete;
    void operator=(const ToothActor&) = delete;

    void SetRootVisible(bool visible);
    int CollisionBlockSize() const;
    // target = the jaw's frame, frame 0, own, f0Inverse, the jaw's placement
    // and motion, jawFrameInverse (the inverses as values taken by the caller).
    void BuildAroundOwnFactor(vtkTransform* target, vtkLinearTransform* own, vtkMatrix4x4* f0Inverse,
                              vtkMatrix4x4* jawFrameInverse);
    // The rotation and translation transforms, made again after a move.
    void UpdateSplitTransforms();

    bool Planted = false;
    float OcclusalHeight = 0.0f;
    OcclusalPlane* Plane = nullptr;  // not owned
    vtkNew<ToothLocalFrame> Frames[3];
    bool Extracted = false;
    vtkPolyData* Mesh = nullptr;  // not owned
    bool AnnotationShown = false;
    vtkNew<vtkTransform> WorldTransform;
    vtkNew<vtkTransform> InverseWorldTransform;
    vtkNew<vtkTransform> RotationTransform;
    vtkNew<vtkTransform> TranslationTransform;
    bool SplitPending = true;  // the two above wait for the next request
    vtkNew<vtkCellLocator> CellLocator;
    mutable bool CellLocatorBuilt = false;
    std::unique_ptr<SingleToothViewInfo> ViewInfos[2];
    Vector3f RotateCenter{0.0f, 0.0f, 0.0f};
    std::unique_ptr<ToothAnnotation> Annotation;
    std::unique_ptr<TaggedPoint3f> HighestPoint;
    int ColorMode = 0;                       // 0 base colour, 2 highlight
    DentalArchAssembly* DentalArch = nullptr;  // not owned
    vtkNew<MotionTransform> Motion;
    CollidableTooth* Collidable = nullptr;     // not owned
    JawAssembly* Jaw = nullptr;                // not owned
    double BaseColor[3] = {1.0, 1.0, 1.0};     // actor colour, 0-1
    double Color[3] = {255.0, 255.0, 255.0};   // mesh colour of unmarked points, 0-255
    std::string Name;
    CollToothType* CollisionState = nullptr;  // not owned
    float DistanceValue = 0.0f;
    bool PokeLeftOut = false;  // the matrix poked in last was the tooth's own

    // Crown geometry results.
    std::vector<Vector3d> CrownPoints;
    float WidthX = 0.0f;
    float WidthY = 0.0f;
    Vector3d MaxXPoint{0, 0, 0}, MinXPoint{0, 0, 0}, MaxYPoint{0, 0, 0}, MinYPoint{0, 0, 0}, AxisPoint{0, 0, 0};
    std::vector<int> GumLineIds;
    std::vector<Vector3d> GumLineVectors;
    int GumLineCount = 0;

    // Surface walk and border walk helpers (ToothSurfaceWalk.cpp, ToothGumLine.cpp).
    struct WalkState;
    bool CellCorners(int cell, int ids[3], Vector3d corners[3]) const;
    Vector3d CellNormal(int cell) const;
    bool WalkStep(WalkState& w, Vector3d x, int cell, int edgeA, int edgeB);
    int WalkBoundary(int current, int previous, int end, std::vector<char>& visited, std::vector<int>& ids,
                     int& writePos);
    std::vector<Vector3d> ComputeGumLineVectors(const std::vector<int>& ids) const;
};

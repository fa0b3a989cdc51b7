// The geometric base of every attachment and bracket standing on a crown:
// where it was placed, the point it stands on and the three axes of its own
// frame, worked out from the crown mesh. All points and directions are in the
// tooth's mesh coordinates; the tooth's world transform carries them along.
//
// A rebuild walks the crown surface 1.5 mm both ways along each of the two
// walk axes. The chord between a walk pair's ends gives a frame axis, and
// where the surface under the pick is hollow the attachment is lifted onto
// the chords that span it.
#pragma once

#include "core/VectorTypes.h"

#include <vtkOpenGLActor.h>

#include <cmath>

#include <memory>

struct GumLineCurve;
class ToothActor;
class ToothButtonCollection;

class BaseToothButton : public vtkOpenGLActor {
public:
    static BaseToothButton* New();
    vtkTypeMacro(BaseToothButton, vtkOpenGLActor);

    static constexpr float kWalkLength = 1.5f;

    // The pick point and the standing point both become (x, y, z).
    void SetPosition(float x, float y, float z);
    void SetWalkAxisA(float x, float y, float z) { WalkAxisA.Set(x, y, z); }
    void SetWalkAxisB(float x, float y, float z) { WalkAxisB.Set(x, y, z); }
    void SetNormalHint(float x, float y, float z) { NormalHint.Set(x, y, z); }
    void SetPickCell(int cell) { PickCell = cell; }
    int GetPickCell() const { return PickCell; }
    void SetTooth(ToothActor* tooth) { Tooth = tooth; }
    ToothActor* GetTooth() const { return Tooth; }
    void SetCollection(ToothButtonCollection* collection) { Collection = collection; }
    ToothButtonCollection* GetCollection() const { return Collection; }

    // The standing point.
    Vector3d GetPosition() const { return Position; }
    Vector3d GetPickPoint() const { return PickPoint; }
    Vector3d GetWalkAxisA() const { return WalkAxisA; }
    Vector3d GetWalkAxisB() const { return WalkAxisB; }
    Vector3d GetNormalHint() const { return NormalHint; }
    Vector3d GetAxisU() const { return AxisU; }
    Vector3d GetAxisV() const { return AxisV; }
    Vector3d GetNormal() const { return Normal; }
    // Walk i of the last rebuild (0 along A, 1 against A, 2 along B, 3
    // against B); null before the first.
    const GumLineCurve* GetPath(int i) const { return Paths[i].get(); }
    int GetStartCell(int i) const { return StartCells[i]; }
    void SetStartCell(int i, int cell) { StartCells[i] = cell; }

    // Recomputes the standing point, the frame axes and the walks. With
    // fromSurfaceNormal the frame comes from the crown's point normal and
    // the crown axis (which the collection holds); without, from the walks.
    // False when a walk pair ends at one point, or when the surface-normal
    // frame has no crown axis or one along the normal: the axes then stay.
    bool Rebuild(bool fromSurfaceNormal);

    // The line (linePoint, lineDirection) against the plane (planePoint,
    // planeNormal): 0 parallel and in the plane, 1 parallel and apart (out
    // not written), 2 crossing at out. Parallel means |d.n| below 0.005.
    static int IntersectLineWithPlane(const Vector3d& linePoint, const Vector3d& lineDirection,
                                      const Vector3d& planePoint, const Vector3d& planeNormal, Vector3d& out);
    // v at unit length (NaN for a zero vector), and point i of a walk.
    static Vector3d Unit(Vector3d v) {
        v.Normalize();
        return v;
    }
    static Vector3d PathPoint(const GumLineCurve& path, int i);
    // The index of a path's highest point over the pick point along the
    // normal hint: 0 only for a one-point path.
    int HighestPathPoint(const GumLineCurve& path, int count, const Vector3d& axis) const;

protected:
    BaseToothButton();
    ~BaseToothButton() override;

    // Walks both ways along `axis` into paths first and first + 1; the chord
    // between their ends becomes `result`. False when both end at one point.
    bool WalkDirection(const Vector3d& axis, int first, Vector3d& result);
    bool OrientFromSurfaceNormal();
    // The crown long axis of the tooth in its mesh coordinates, from the
    // case's crown axes that the collection holds; false without one.
    virtual bool CrownAxis(int toothNumber, Vector3d& axis) const;

    int PickCell = -1;
    Vector3d PickPoint{0, 0, 0};
    Vector3d Position{0, 0, 0};
    Vector3d WalkAxisA{1, 0, 0};
    Vector3d WalkAxisB{0, 1, 0};
    Vector3d AxisU{1, 0, 0};
    Vector3d AxisV{0, 1, 0};
    Vector3d Normal{0, 0, 1};
    Vector3d NormalHint{0, 0, 1};
    ToothActor* Tooth = nullptr;                  // not owned
    std::unique_ptr<GumLineCurve> Paths[4];
    ToothButtonCollection* Collection = nullptr;  // not owned
    float WalkLength = kWalkLength;
    int StartCells[4] = {-1, -1, -1, -1};

private:
    BaseToothButton(const BaseToothButton&) = delete;
    void operator=(const BaseToothButton&) = delete;
};

// True when every component is a finite number.
inline bool IsFinite(const Vector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

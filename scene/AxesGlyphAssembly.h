// A coordinate frame drawn as six arrows at its origin: "X+", "Y+", "Z+",
// "X-", "Y-", "Z-", each in its own colour and carrying that name, so a pick
// tells the arrows apart.
#pragma once

#include "core/VectorTypes.h"
#include "core/VtkTypeUnderBaseName.h"

#include "scene/PathKeepingAssembly.h"

class AxesGlyphAssembly : public PathKeepingAssembly {
public:
    // An assembly without arrows (what NewInstance makes).
    static AxesGlyphAssembly* New();
    static AxesGlyphAssembly* New(double shaftRadiusX, double shaftRadiusY, double shaftRadiusZ, double tipRadius,
                                  double tipLength, int shaftResolution, int tipResolution, int scaleX, int scaleY,
                                  int scaleZ);
    vtkTypeMacroUnderBaseName(AxesGlyphAssembly, PathKeepingAssembly);

    void SetArrows(const Vector3d& origin, const Vector3d& x, const Vector3d& y, const Vector3d& z);

    // Frame frameIndex (0 collision, 1 pose, 2 move) of a tooth of the arch,
    // at the tooth's rotation centre or the frame's origin, carried through
    // the tooth's jaw. A null tooth changes nothing.
    template <class Tooth>
    void PlaceAtArchTooth(Tooth* tooth, int frameIndex, bool atRotateCentre) {
        if (tooth == nullptr) return;
        auto* frame = tooth->GetFrame(frameIndex);
        Vector3d x = frame->GetXAxis(), y = frame->GetYAxis(), z = frame->GetZAxis();
        x.Normalize();
        y.Normalize();
        z.Normalize();
        Vector3d origin = frame->HomePoint;
        if (atRotateCentre) {
            const Vector3f c = tooth->GetRotateCenterWorld();
            origin = Vector3d(c.x, c.y, c.z);
        }
        if (auto* jaw = tooth->GetJawAssembly()) {
            x = jaw->TransformVector(x);
            y = jaw->TransformVector(y);
            z = jaw->TransformVector(z);
            origin = jaw->TransformPoint(origin);
        }
        SetArrows(origin, x, y, z);
    }
    void PlaceAtArchTooth(std::nullptr_t, int, bool) {}

    // A jaw's frame, at its reference point (originKind 1) or the frame's
    // origin. A null jaw changes nothing.
    template <class Jaw>
    void PlaceAtTooth(Jaw* jaw, int originKind) {
        if (jaw == nullptr) return;
        auto* frame = jaw->GetFrame();
        Vector3d x = frame->GetXAxis(), y = frame->GetYAxis(), z = frame->GetZAxis();
        x.Normalize();
        y.Normalize();
        z.Normalize();
        Vector3d origin = frame->HomePoint;
        if (originKind == 1) {
            const Vector3f r = jaw->GetReferencePoint();
            origin = Vector3d(r.x, r.y, r.z);
        }
        SetArrows(origin, x, y, z);
    }
    void PlaceAtTooth(std::nullptr_t, int) {}

protected:
    AxesGlyphAssembly() = default;
    ~AxesGlyphAssembly() override = default;

private:
    AxesGlyphAssembly(const AxesGlyphAssembly&) = delete;
    void operator=(const AxesGlyphAssembly&) = delete;
};

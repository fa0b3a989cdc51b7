/*
 * Builds six named arrows and lays them along a frame's axes and their opposites. The kArrows
 * table drives both steps: New takes each arrow's shaft radius, scale and name from it, and
 * SetArrows finds the row again by name to set direction and colour. Arrows therefore have neither
 * frame nor table colour until SetArrows runs.
 */
#include "scene/AxesGlyphAssembly.h"

#include "scene/ArrowActor.h"

#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkProp3DCollection.h>
#include <vtkProperty.h>
#include <vtkSmartPointer.h>

#include <cstring>

vtkStandardNewMacro(AxesGlyphAssembly);

namespace {

struct ArrowKind {
    const char* name;
    int axis;      // 0 x, 1 y, 2 z
    double sign;
    double colour[3];
};

constexpr ArrowKind kArrows[6] = {
    {"X+", 0, 1.0, {1.0, 0.0, 0.0}},       {"Y+", 1, 1.0, {0.0, 0.7569, 0.0}},
    {"Z+", 2, 1.0, {1.0, 1.0, 0.3333}},    {"X-", 0, -1.0, {1.0, 0.2353, 0.2353}},
    {"Y-", 1, -1.0, {0.0, 1.0, 0.0}},      {"Z-", 2, -1.0, {1.0, 1.0, 0.0}},
};

}  // namespace

AxesGlyphAssembly* AxesGlyphAssembly::New(double shaftRadiusX, double shaftRadiusY, double shaftRadiusZ,
                                          double tipRadius, double tipLength, int shaftResolution,
                                          int tipResolution, int scaleX, int scaleY, int scaleZ) {
    AxesGlyphAssembly* glyph = New();
    const double shafts[3] = {shaftRadiusX, shaftRadiusY, shaftRadiusZ};
    const int scales[3] = {scaleX, scaleY, scaleZ};
    for (const ArrowKind& kind : kArrows) {
        // Take adopts the reference New returned, so once the loop moves on the assembly alone
        // keeps the arrow alive.
        auto arrow = vtkSmartPointer<ArrowActor>::Take(ArrowActor::New(
            shafts[kind.axis], tipRadius, tipLength, shaftResolution, tipResolution, scales[kind.axis]));
        arrow->SetName(kind.name);
        glyph->AddPart(arrow);
    }
    return glyph;
}

void AxesGlyphAssembly::SetArrows(const Vector3d& origin, const Vector3d& x, const Vector3d& y,
                                  const Vector3d& z) {
    // The arrows get their final coordinates below, so any transform left on the assembly would
    // move them a second time.
    SetOrientation(0.0, 0.0, 0.0);
    SetScale(1.0);
    SetPosition(0.0, 0.0, 0.0);
    SetUserTransform(nullptr);
    SetUserMatrix(nullptr);
    const Vector3d axes[3] = {x, y, z};
    vtkProp3DCollection* parts = GetParts();
    vtkCollectionSimpleIterator it;
    parts->InitTraversal(it);
    while (vtkProp3D* part = parts->GetNextProp3D(it)) {
        ArrowActor* arrow = ArrowActor::SafeDownCast(part);
        if (!arrow) continue;
        for (const ArrowKind& kind : kArrows) {
            if (std::strcmp(arrow->GetName(), kind.name) != 0) continue;
            Vector3d d = axes[kind.axis];
            // With y = (0, 0, 1), "Y+" points along (0, 0, 1) and "Y-" along (0, 0, -1).
            if (kind.sign < 0) d = Vector3d(-d.x, -d.y, -d.z);
            arrow->SetDirection(d);
            arrow->GetProperty()->SetColor(kind.colour[0], kind.colour[1], kind.colour[2]);
            break;
        }
        arrow->SetPosition(origin);
    }
    Modified();
}

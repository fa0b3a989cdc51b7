// The sample case with gum lines made from its crown borders, its occlusal
// planes, and a gum surface wired as the panel wires it at case open.
#pragma once

#include "support/SampleArch.h"

#include "gum/GingivaSurface.h"
#include "gum/GumLineInfo.h"
#include "model/OcclusalPlane.h"
#include "model/ToothActor.h"
#include "model/ToothPointMarkers.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "support/TempEnv.h"

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include <cmath>
#include <memory>
#include <string>

namespace gumfixtures {

// The crowns of the sample start with the ring of their gum line: points
// 0-71 in order round the crown.
constexpr int kBorderPoints = 72;

// A border list of the sample crown: the first ring, with vectors across it
// in the surface (down the crown wall).
inline bool CrownBorder(ToothActor* tooth, GumLinePointList& out) {
    vtkPolyData* mesh = tooth->GetMesh();
    if (!mesh || mesh->GetNumberOfPoints() < 2 * kBorderPoints) return false;
    out.ids.clear();
    out.vectors.clear();
    for (int i = 0; i < kBorderPoints; ++i) {
        double below[3], above[3];
        mesh->GetPoint(i, below);
        mesh->GetPoint(i + kBorderPoints, above);
        Vector3d v(below[0] - above[0], below[1] - above[1], below[2] - above[2]);
        v.Normalize();
        out.ids.push_back(i);
        out.vectors.push_back(v);
    }
    return true;
}

// Moves a tooth by d in the scene through its motion, as a move command does.
inline void MoveToothInScene(ToothActor* tooth, const Vector3d& d) {
    // The motion's translation reaches the scene turned by the frames around
    // it: probe that rotation with the three axes.
    vtkTransform* world = tooth->GetWorldTransformRef(false);
    double origin[3] = {0, 0, 0}, o[3];
    world->TransformPoint(origin, o);
    Vector3d columns[3];
    for (int axis = 0; axis < 3; ++axis) {
        double t[3] = {0, 0, 0};
        t[axis] = 1.0;
        tooth->GetMotionTransform()->Translate(t[0], t[1], t[2], axis, 0.0);
        tooth->SetMoved(true);
        double q[3];
        tooth->GetWorldTransformRef(false)->TransformPoint(origin, q);
        columns[axis] = Vector3d(q[0] - o[0], q[1] - o[1], q[2] - o[2]);
        tooth->GetMotionTransform()->Translate(-t[0], -t[1], -t[2], axis, 0.0);
        tooth->SetMoved(true);
    }
    const Vector3d t(columns[0].Dot(d), columns[1].Dot(d), columns[2].Dot(d));
    tooth->GetMotionTransform()->Translate(t.x, t.y, t.z, 0, 0.0);
    tooth->SetMoved(true);
    tooth->UpdatePropPose();
}

// Wires a gum surface to a built arch model as the panel does at case open:
// occlusal planes, gum lines made from the crown borders and saved in the
// folder, point markers; with build, the surface is cut and rebuilt.
inline void WireGum(DentalArchAssembly* arch, const std::string& folder, OcclusalPlane& plane,
                    vtkSmartPointer<GumLineInfo>& lines, vtkSmartPointer<ToothPointMarkers>& markers,
                    std::unique_ptr<gum::GingivaSurface>& gum, bool build) {
    // Opening a case starts the pose and move frames at the collision frame.
    arch->ResetPoseAndMoveFrames();
    arch->ComputeToothWidths();
    plane.SetDentalArch(arch);
    plane.RefreshPoints(0, true);
    plane.RefreshPoints(1, true);
    lines = GumLineInfo::New(0.4f);
    lines->SetDentalArch(arch);
    std::string error;
    if (!lines->RebuildAndSave(folder, arch, CrownBorder, &error)) return;
    lines = nullptr;
    lines = GumLineInfo::New(0.4f);
    lines->SetDentalArch(arch);
    lines->LoadFile(folder);
    lines->SetPointsPerSide(3);
    markers.TakeReference(ToothPointMarkers::New());
    markers->SetDentalArch(arch);
    gum = std::make_unique<gum::GingivaSurface>();
    gum->SetEnabled(true);
    gum->SetDentalArch(arch);
    gum->SetOcclusalPlane(&plane);
    gum->SetGumLineInfo(lines);
    gum->SetPointMarkers(markers);
    if (!build) return;
    gum->CutAllTeeth(folder);
    gum->Rebuild();
}

struct GumSample {
    fixtures::SampleArch sample{false};
    testsupport::TempFolder folder;
    OcclusalPlane plane;
    vtkSmartPointer<GumLineInfo> lines;
    vtkSmartPointer<ToothPointMarkers> markers;
    std::unique_ptr<gum::GingivaSurface> gum;

    // With build, the surface is cut and rebuilt as at case open.
    explicit GumSample(bool build = true) {
        if (sample.arch) WireGum(sample.arch, folder.path(), plane, lines, markers, gum, build);
    }
    ~GumSample() {
        gum.reset();
        lines = nullptr;
        markers = nullptr;
    }
    DentalArchAssembly* arch() const { return sample.arch; }
    ToothActor* tooth(int slot) const { return sample.arch->GetTooth(slot); }
};

// Wires a gum surface of either kind to the sample as the panel does at case
// open, before cutting: debug file, planes, gum lines and point markers.
inline void WireSurface(IGingivaSurface& surface, GumSample& base) {
    surface.SetDebugFile(base.folder.path() + "\\GumDebug.txt");
    surface.SetEnabled(true);
    surface.SetDentalArch(base.arch());
    surface.SetOcclusalPlane(&base.plane);
    surface.SetGumLineInfo(base.lines);
    surface.SetPointMarkers(base.markers);
}

}  // namespace gumfixtures

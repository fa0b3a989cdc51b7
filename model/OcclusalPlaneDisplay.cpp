// The drawn occlusal plane: grids, axis cylinders, number labels and the
// turn and shift buttons, their placements and files.
#include "model/OcclusalPlane.h"

#include "core/CheckedValue.h"
#include "core/ToothLocalFrame.h"
#include "model/ToothPointMarkers.h"
#include "platform/fs.h"
#include "scene/CVtkDisplayPanel.h"
#include "scene/CylinderActor.h"
#include "scene/OverlayRenderer.h"
#include "scene/SceneRenderer.h"
#include "scene/TextLabelFollower.h"
#include "scene/vtkMyTextActor.h"

#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkDoubleArray.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkOpenGLActor.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkProperty2D.h>
#include <vtkRectilinearGrid.h>
#include <vtkRectilinearGridGeometryFilter.h>
#include <vtkTextMapper.h>
#include <vtkTextProperty.h>
#include <vtkTransform.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

constexpr double kGridColour[3] = {0.6, 0.76, 0.96};
constexpr double kForwardColour[3] = {0.99, 0.365, 0.376};
// The index order is a contract: 0 and 1 are the turn pair, 2 and 3 the shift pair. SetPlacement,
// Placement, Rotate, Translate and OnPlaneClick all rely on these positions.
const char* const kButtonNames[4] = {"osTurnRight", "osTurnLeft", "TBOPRight", "TBOPLeft"};

// A null transform counts as the identity, so a part that has no placement yet gives its
// untransformed coordinates.
Vector3d Through(vtkTransform* t, const Vector3d& p) {
    if (!t) return p;
    double in[3] = {p.x, p.y, p.z}, out[3];
    t->TransformPoint(in, out);
    return Vector3d(out[0], out[1], out[2]);
}

Vector3d Normalised(Vector3d v) {
    v.Normalize();
    return v;
}

// Gives the live transform, not a copy: parts of one group share it, so editing it moves them
// together. Null when the part is missing, has no user transform, or has one that is not a
// vtkTransform.
vtkTransform* PlacementOf(vtkProp3D* part) {
    return part ? vtkTransform::SafeDownCast(part->GetUserTransform()) : nullptr;
}

// The plane frame's plane-to-world matrix as a new post-multiply transform.
vtkSmartPointer<vtkTransform> PlaneToWorld(ToothLocalFrame* frame) {
    auto t = vtkSmartPointer<vtkTransform>::New();
    // With post-multiply, later turns and shifts act after the existing matrix, that is in world
    // space. TurnPart and ShiftPart edit placements in place and depend on this mode.
    t->PostMultiply();
    t->Concatenate(frame->GetInverseMatrix());
    return t;
}

}  // namespace

OcclusalPlane::OcclusalPlane() : Markers(ToothPointMarkers::New(0.4f)) {
    // NaN marks a point as unset without being mistaken for a real point at the origin. It
    // compares unequal even to itself, so test it with isnan, not with ==.
    const double unset = std::numeric_limits<double>::quiet_NaN();
    for (auto& jaw : Points)
        for (Vector3d& p : jaw) p.Set(unset, unset, unset);
    for (int j = 0; j < 2; ++j) {
        Frames[j] = vtkSmartPointer<ToothLocalFrame>::New();
        ZAxes[j].Set(0, 0, 1);
        XAxes[j].Set(1, 0, 0);
        YAxes[j].Set(0, 1, 0);
        RearMidpoints[j].Set(0, 0, 0);
        DotGrids[j] = vtkSmartPointer<vtkOpenGLActor>::New();
        LineGrids[j] = vtkSmartPointer<vtkActor>::New();
        LabelAssemblies[j] = vtkSmartPointer<vtkAssembly>::New();
        // The grids and labels start hidden and stay so until SetVisible shows them.
        DotGrids[j]->VisibilityOff();
        LineGrids[j]->VisibilityOff();
        LabelAssemblies[j]->VisibilityOff();
    }
    CoordinateLabel = vtkSmartPointer<vtkMyTextActor>::New();
}

OcclusalPlane::~OcclusalPlane() {
    Markers->ClearAll();
    // The label goes before the scene check because an overlay can be set while its panel, and so
    // the scene, is null.
    if (Overlay) Overlay->RemoveActor2D(CoordinateLabel);
    if (!Scene) return;
    Scene->RemoveActor(Markers);
    for (int j = 0; j < 2; ++j) {
        Scene->RemoveActor(DotGrids[j]);
        Scene->RemoveActor(LineGrids[j]);
        Scene->RemoveActor(LabelAssemblies[j]);
        for (auto& c : Cylinders[j])
            if (c) Scene->RemoveActor(c);
    }
}

vtkOpenGLActor* OcclusalPlane::GetUpperDotGrid() const { return DotGrids[0]; }
vtkOpenGLActor* OcclusalPlane::GetLowerDotGrid() const { return DotGrids[1]; }
vtkActor* OcclusalPlane::GetLineGrid(int jaw) const { return LineGrids[Jaw(jaw)]; }
// Which 0 is the cylinder along the grid's x, 1 the one along its z. Null until BuildLineGrid has
// run. Only the jaw goes through Jaw(); which is used as an index as it stands.
CylinderActor* OcclusalPlane::GetAxisCylinder(int jaw, int which) const { return Cylinders[Jaw(jaw)][which]; }
vtkAssembly* OcclusalPlane::GetLabelAssembly(int jaw) const { return LabelAssemblies[Jaw(jaw)]; }
vtkActor* OcclusalPlane::GetButtonPart(int jaw, int index) const { return Buttons[Jaw(jaw)][index]; }
TextLabelFollower* OcclusalPlane::GetNumberLabel(int jaw, int index) const { return NumberLabels[Jaw(jaw)][index]; }

// Adds the markers, grids and label assemblies. Axis cylinders are not added here: BuildLineGrid
// adds them as it makes them, so the renderer has to be set before that call.
void OcclusalPlane::SetSceneRenderer(vtkRenderer* renderer) {
    Scene = renderer;
    if (!Scene) return;
    Scene->AddActor(Markers);
    Markers->SetDentalArch(Arch);
    Markers->ShowPoints(true);
    for (int j = 0; j < 2; ++j) {
        Scene->AddActor(DotGrids[j]);
        Scene->AddActor(LineGrids[j]);
        Scene->AddActor(LabelAssemblies[j]);
    }
}

// A null overlay, or one without a panel, also clears the scene, so the two pointers stay in step.
void OcclusalPlane::SetRenderer(OverlayRenderer* overlay) {
    Overlay = overlay;
    CVtkDisplayPanel* panel = overlay ? overlay->GetOwnerPanel() : nullptr;
    SetSceneRenderer(panel ? panel->GetSceneRenderer() : nullptr);
}

// Makes a flat lattice in the local x-z plane at unit spacing. UpdatePlaneActors later tips it
// into the plane frame, so the local z used here becomes the frame's y.
void OcclusalPlane::BuildDotGrid(int jaw) {
    jaw = Jaw(jaw);
    vtkNew<vtkDoubleArray> p, q, r;
    for (int i = -40; i <= 40; ++i) p->InsertNextValue(i);
    q->InsertNextValue(0);
    for (int i = -60; i <= 5; ++i) r->InsertNextValue(i);
    vtkNew<vtkRectilinearGrid> grid;
    // The dimensions must match the coordinate arrays: -40 to 40 gives 81 values, one value for y,
    // and -60 to 5 gives 66.
    grid->SetDimensions(81, 1, 66);
    grid->SetXCoordinates(p);
    grid->SetYCoordinates(q);
    grid->SetZCoordinates(r);
    vtkNew<vtkRectilinearGridGeometryFilter> points;
    points->SetInputData(grid);
    points->Update();
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(points->GetOutputPort());
    DotGrids[jaw]->SetMapper(mapper);
    // The filter yields faces; drawing them as points leaves just the lattice dots.
    DotGrids[jaw]->GetProperty()->SetRepresentationToPoints();
    DotGrids[jaw]->GetProperty()->SetColor(kGridColour[0], kGridColour[1], kGridColour[2]);
}

void OcclusalPlane::BuildLineGrid(int jaw) {
    jaw = Jaw(jaw);
    vtkNew<vtkPoints> points;
    vtkNew<vtkCellArray> lines;
    // Sets the lines slightly off the dots' layer at y = 0. After the -90 degree turn in
    // UpdatePlaneActors this becomes +0.001 along the plane frame's z.
    const double q = -0.001;
    auto line = [&](double p0, double r0, double p1, double r1) {
        const vtkIdType ids[2] = {points->InsertNextPoint(p0, q, r0), points->InsertNextPoint(p1, q, r1)};
        lines->InsertNextCell(2, ids);
    };
    for (int p = 5; p <= 40; p += 5) {
        line(p, -61, p, 6);
        line(-p, -61, -p, 6);
    }
    // The two centre lines run one unit past the others at each end, for example -62 to 7 against
    // -61 to 6. The row loop below skips 0 because that line is drawn here.
    line(0, -62, 0, 7);
    line(-42, 0, 42, 0);
    for (int r = 5; r >= -60; r -= 5)
        if (r != 0) line(41, r, -41, r);
    vtkNew<vtkPolyData> grid;
    grid->SetPoints(points);
    grid->SetLines(lines);
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputData(grid);
    mapper->SetScalarRange(0, 255);
    LineGrids[jaw]->SetMapper(mapper);
    LineGrids[jaw]->GetProperty()->SetColor(kGridColour[0], kGridColour[1], kGridColour[2]);

    // The cylinders lie over the two centre lines with the same ends. GetFrameZAxis and
    // GetFrameYAxis repeat these end points, so change them together.
    const Vector3f ends[2][2] = {{{42, 0, 0}, {-42, 0, 0}}, {{0, 0, -62}, {0, 0, 7}}};
    for (int c = 0; c < 2; ++c) {
        // On a rebuild the old cylinder must leave the scene first, or it would go on being drawn
        // beside the new one.
        if (Cylinders[jaw][c] && Scene) Scene->RemoveActor(Cylinders[jaw][c]);
        // Take adopts the reference that New already returns; a plain assignment would add a
        // second one and leak the actor.
        Cylinders[jaw][c] = vtkSmartPointer<CylinderActor>::Take(CylinderActor::New(ends[c][0], ends[c][1], 0.1f));
        const double* colour = c == 0 ? kGridColour : kForwardColour;
        Cylinders[jaw][c]->GetProperty()->SetColor(colour[0], colour[1], colour[2]);
        // A cylinder made after SetVisible has run takes over the jaw's remembered state.
        Cylinders[jaw][c]->SetVisibility(Shown[jaw]);
        if (Scene) Scene->AddActor(Cylinders[jaw][c]);
    }
}

void OcclusalPlane::BuildTurnButtons(int jaw) {
    jaw = Jaw(jaw);
    if (Buttons[jaw][0]) return;  // built once; their placements stay
    // Null when there is no scene or it is not a ToothRenderer; the parts are then still made,
    // with empty meshes.
    auto* scene = ToothRenderer::SafeDownCast(Scene);
    for (int i = 0; i < 4; ++i) {
        auto part = vtkSmartPointer<vtkActor>::New();
        vtkSmartPointer<vtkPolyData> mesh;
        if (scene) mesh = scene->GetPolyDataResource(kButtonNames[i]);
        vtkNew<vtkPolyDataMapper> mapper;
        // The empty mesh stands in for a missing resource so that the mapper has an input. The
        // temporary pointer lasts until the call ends, by which time the mapper holds its own
        // reference.
        mapper->SetInputData(mesh ? mesh.Get() : vtkSmartPointer<vtkPolyData>::New().Get());
        part->SetMapper(mapper);
        part->GetProperty()->SetColor(kGridColour[0], kGridColour[1], kGridColour[2]);
        if (i < 2) {
            part->SetScale(0.3, 0.3, 0.3);
            // The lower jaw's position allows for the extra turn in UpdatePlaneActors: (65, 45, 0)
            // goes to (-65, 45, 0) by the half turn about y, then to (-45, -65, 0) by the quarter
            // turn about z.
            if (jaw == 0)
                part->SetPosition(45, 10, 0);
            else
                part->SetPosition(65, 45, 0);
        } else {
            part->SetScale(0.2, 0.15, 0.3);
            part->SetPosition(i == 2 ? 50 : -50, -30, 0);
        }
        // Built and placed but never drawn: drawn, the turn ring lay over the
        // toolbar and the shift arrows could not be picked; the move commands
        // turn and shift the plane.
        Buttons[jaw][i] = part;
    }
}

void OcclusalPlane::BuildScaleLabels(int jaw) {
    jaw = Jaw(jaw);
    // Old labels leave the assembly before their pointers are dropped, so a rebuild does not pile
    // up a second set.
    for (auto& label : NumberLabels[jaw])
        if (label) {
            LabelAssemblies[jaw]->RemovePart(label);
            label = nullptr;
        }
    int n = 0;
    auto add = [&](int value) {
        auto label = vtkSmartPointer<TextLabelFollower>::New();
        label->SetText(std::to_string(value).c_str());
        label->SetScale(1.1, 1.1, 1.1);
        label->SetCamera(Camera);
        label->GetProperty()->SetColor(0, 0, 0);
        LabelAssemblies[jaw]->AddPart(label);
        NumberLabels[jaw][n++] = label;
    };
    // Labels are made for odd multiples of 5 and for 0: -35, -25, -15, -5, 0, 5, 15, 25, 35. The
    // remainder of a negative odd number is -1, hence the test against 0. The order and conditions
    // of both loops must match PlaceScaleLabels, which finds labels by the same running index.
    for (int c = -8; c <= 8; ++c)
        if ((c >= -1 && c <= 1) || c % 2 != 0) add(5 * c);
    // The sign is flipped so that the numbers grow towards negative z: c = -11 gives 55, and c = 1
    // gives -5. This adds 8 labels to the 9 above, 17 in all.
    for (int c = -12; c <= 1; ++c)
        if ((c >= -1 && c <= 1) || c % 2 != 0) add(-5 * c);
    PlaceScaleLabels(jaw);
}

// SetPlacement does not touch the labels. Their anchors are worked out here in world coordinates
// from the grid's placement, so this has to run again after the grid moves.
void OcclusalPlane::PlaceScaleLabels(int jaw) {
    jaw = Jaw(jaw);
    vtkTransform* place = Placement(jaw, 0);
    int n = 0;
    auto anchor = [&](double p, double r) {
        if (TextLabelFollower* label = NumberLabels[jaw][n++]) label->SetAnchorPoint(Through(place, Vector3d(p, 0, r)));
    };
    // The row sits one unit past a centre line's end: at -63 for the upper jaw, at 8 for the
    // lower, whose x is also mirrored. With c = 7 the label 35 goes to x = 34.5 above and to x =
    // -34.5 below.
    for (int c = -8; c <= 8; ++c)
        if ((c >= -1 && c <= 1) || c % 2 != 0) {
            if (jaw == 0)
                anchor(5 * c - 0.5, -63);
            else
                anchor(-5 * c + 0.5, 8);
        }
    // The column sits two units past the cross line's ends at 42. With c = -11 the label 55 is
    // anchored at (-44, -55.5) for the upper jaw and at (44, -54.5) for the lower.
    for (int c = -12; c <= 1; ++c)
        if ((c >= -1 && c <= 1) || c % 2 != 0) {
            if (jaw == 0)
                anchor(-44, 5 * c - 0.5);
            else
                anchor(44, 5 * c + 0.5);
        }
}

// One part answers for its whole group: 0 the dot grid, 1 the turn pair, any other value the shift
// pair. Null while that part is not built or not placed.
vtkTransform* OcclusalPlane::Placement(int jaw, int which) const {
    jaw = Jaw(jaw);
    switch (which) {
    case 0: return PlacementOf(DotGrids[jaw]);
    case 1: return PlacementOf(Buttons[jaw][1]);
    default: return PlacementOf(Buttons[jaw][2]);
    }
}

// Hands the same transform object to each part of the group, so a later edit through one moves the
// others too. Null takes the placement away.
void OcclusalPlane::SetPlacement(int jaw, int which, vtkTransform* t) {
    jaw = Jaw(jaw);
    if (which == 0) {
        DotGrids[jaw]->SetUserTransform(t);
        LineGrids[jaw]->SetUserTransform(t);
        for (auto& c : Cylinders[jaw])
            if (c) c->SetUserTransform(t);
        return;
    }
    // Which 1 covers buttons 0 and 1; any other non-zero value covers 2 and 3.
    const int first = which == 1 ? 0 : 2;
    for (int i = first; i < first + 2; ++i)
        if (Buttons[jaw][i]) Buttons[jaw][i]->SetUserTransform(t);
}

// Rebuilds the grid's placement from the jaw's frame, dropping earlier turns and shifts of the
// grid. Button placements are made only where none exists, so those keep their moves. The string
// argument is not used.
void OcclusalPlane::UpdatePlaneActors(int jaw, const std::string&) {
    jaw = Jaw(jaw);
    auto place = vtkSmartPointer<vtkTransform>::New();
    place->PostMultiply();
    // Tips the grid from its x-z plane into the frame's x-y plane before the frame's matrix
    // applies: local (0, 0, -60) becomes (0, -60, 0).
    place->RotateX(-90);
    place->Concatenate(Frames[jaw]->GetInverseMatrix());
    SetPlacement(jaw, 0, place);
    if (Buttons[jaw][1] && !Buttons[jaw][1]->GetUserTransform()) {
        auto turn = vtkSmartPointer<vtkTransform>::New();
        turn->PostMultiply();
        if (jaw == 1) {
            turn->RotateY(180);
            turn->RotateZ(90);
        }
        turn->Concatenate(Frames[jaw]->GetInverseMatrix());
        SetPlacement(jaw, 1, turn);
    }
    if (Buttons[jaw][2] && !Buttons[jaw][2]->GetUserTransform()) SetPlacement(jaw, 2, PlaneToWorld(Frames[jaw]));
    PlaceScaleLabels(jaw);
}

void OcclusalPlane::SetVisible(bool show, int jaw) {
    // Showing is ignored unless ForceUpdate is set; hiding goes through regardless.
    if (show && !ForceUpdate) return;
    jaw = Jaw(jaw);
    // Remembered because BuildLineGrid may make cylinders later and needs the current state.
    Shown[jaw] = show;
    DotGrids[jaw]->SetVisibility(show);
    LineGrids[jaw]->SetVisibility(show);
    LabelAssemblies[jaw]->SetVisibility(show);
    for (auto& c : Cylinders[jaw])
        if (c) c->SetVisibility(show);
}

// Turns a part by degrees about the line through the jaw's centre along its z axis. An existing
// transform is edited in place, so call this for one part of a sharing group only; a second call
// would turn the group twice.
void OcclusalPlane::TurnPart(vtkProp3D* part, int jaw, float angle) {
    if (!part) return;
    const float* c = Centres[jaw];
    const Vector3d& n = ZAxes[jaw];
    vtkTransform* t = PlacementOf(part);
    vtkSmartPointer<vtkTransform> made;
    if (!t) {
        made = vtkSmartPointer<vtkTransform>::New();
        made->PostMultiply();
        t = made;
    }
    // Moves the centre to the origin, turns, and moves back. With centre (10, 0, 0), axis z and 90
    // degrees, the point (11, 0, 0) goes to (1, 0, 0), then (0, 1, 0), then (10, 1, 0).
    t->Translate(-c[0], -c[1], -c[2]);
    t->RotateWXYZ(angle, n.x, n.y, n.z);
    t->Translate(c[0], c[1], c[2]);
    if (made) part->SetUserTransform(made);
}

// Turns one part of each group, then lets SetPlacement share the result. The jaw's x and y axes
// turn along so that a later Translate follows the turned grid; the z axis and the centre lie on
// the turning axis and stay.
void OcclusalPlane::Rotate(int jaw, float angle) {
    jaw = Jaw(jaw);
    TurnPart(DotGrids[jaw], jaw, angle);
    TurnPart(Buttons[jaw][1], jaw, angle);
    TurnPart(Buttons[jaw][2], jaw, angle);
    // A part placed for the first time here shares its placement with its partners.
    SetPlacement(jaw, 0, Placement(jaw, 0));
    if (Buttons[jaw][1]) SetPlacement(jaw, 1, Placement(jaw, 1));
    if (Buttons[jaw][2]) SetPlacement(jaw, 2, Placement(jaw, 2));
    vtkNew<vtkTransform> turn;
    turn->RotateWXYZ(angle, ZAxes[jaw].x, ZAxes[jaw].y, ZAxes[jaw].z);
    double x[3] = {XAxes[jaw].x, XAxes[jaw].y, XAxes[jaw].z}, y[3] = {YAxes[jaw].x, YAxes[jaw].y, YAxes[jaw].z};
    turn->TransformVector(x, x);
    turn->TransformVector(y, y);
    XAxes[jaw].Set(x[0], x[1], x[2]);
    YAxes[jaw].Set(y[0], y[1], y[2]);
    PlaceScaleLabels(jaw);
}

// Shifts in world space, since the placements post-multiply. As in TurnPart, a shared transform is
// edited once for its whole group.
void OcclusalPlane::ShiftPart(vtkProp3D* part, const Vector3d& d) {
    if (!part) return;
    if (vtkTransform* t = PlacementOf(part)) {
        t->Translate(d.x, d.y, d.z);
        return;
    }
    auto t = vtkSmartPointer<vtkTransform>::New();
    t->PostMultiply();
    t->Translate(d.x, d.y, d.z);
    part->SetUserTransform(t);
}

void OcclusalPlane::Translate(int jaw, int axis, float step) {
    jaw = Jaw(jaw);
    Vector3d d = axis == 0 ? XAxes[jaw] : YAxes[jaw];
    // The lower jaw's y shift runs against its stored axis; its x shift does not.
    if (axis != 0 && jaw == 1) d = -d;
    // Normalising makes step the distance moved, whatever the axis length; a negative step moves
    // the other way.
    d = Normalised(d) * step;
    ShiftPart(DotGrids[jaw], d);
    ShiftPart(Buttons[jaw][0], d);
    ShiftPart(Buttons[jaw][2], d);
    SetPlacement(jaw, 0, Placement(jaw, 0));
    if (Buttons[jaw][0]) SetPlacement(jaw, 1, PlacementOf(Buttons[jaw][0]));
    if (Buttons[jaw][2]) SetPlacement(jaw, 2, Placement(jaw, 2));
    // The centre follows the image of the grid's origin, so the next Rotate turns about the
    // shifted plane's own centre.
    const Vector3d c = Through(Placement(jaw, 0), Vector3d(0, 0, 0));
    for (int i = 0; i < 3; ++i) Centres[jaw][i] = static_cast<float>(c[i]);
    PlaceScaleLabels(jaw);
}

// One click makes at most one step, of one degree or one unit. The lower jaw's sign is reversed:
// button 1 gives Rotate(0, 1) above and Rotate(1, -1) below. A hit on something else moves on to
// the other jaw.
void OcclusalPlane::OnPlaneClick(int x, int y) {
    auto* scene = ToothRenderer::SafeDownCast(Scene);
    if (!scene) return;
    for (int jaw = 0; jaw < 2; ++jaw) {
        vtkProp* hit = scene->PickProp(x, y, LabelAssemblies[jaw]);
        if (!hit) continue;
        const float sign = jaw == 0 ? 1.0f : -1.0f;
        if (hit == Buttons[jaw][1]) {
            Rotate(jaw, sign);
        } else if (hit == Buttons[jaw][0]) {
            Rotate(jaw, -sign);
        } else if (hit == Buttons[jaw][2]) {
            Translate(jaw, 0, sign);
        } else if (hit == Buttons[jaw][3]) {
            Translate(jaw, 0, -sign);
        } else {
            continue;
        }
        return;
    }
}

// Maps both ends of the z cylinder and subtracts them, which cancels the translation and leaves
// the direction. This is the grid's local z in the world; without a placement it is (0, 0, 1).
void OcclusalPlane::GetFrameZAxis(Vector3d& out, int jaw) {
    jaw = Jaw(jaw);
    vtkTransform* t = PlacementOf(Cylinders[jaw][1]);
    out = Normalised(Through(t, Vector3d(0, 0, 7)) - Through(t, Vector3d(0, 0, -62)));
}

void OcclusalPlane::GetFrameYAxis(Vector3d& out, int jaw) {
    jaw = Jaw(jaw);
    vtkTransform* t = PlacementOf(Cylinders[jaw][1]);
    // Uses the x cylinder's ends with the z cylinder's placement, which SetPlacement shares
    // between both. Unplaced, the upper jaw gives (-1, 0, 0) and the lower, after the flip, (1, 0,
    // 0).
    out = Normalised(Through(t, Vector3d(-42, 0, 0)) - Through(t, Vector3d(42, 0, 0)));
    if (jaw == 1) out = -out;
}

// Leaves out untouched when there is no suitable scene or camera or the line runs parallel to the
// plane, so the caller should preset it.
void OcclusalPlane::IntersectViewRay(int jaw, int x, int y, float out[3]) {
    jaw = Jaw(jaw);
    auto* scene = ToothRenderer::SafeDownCast(Scene);
    if (!scene || !scene->GetActiveCamera()) return;
    double p1[4];
    scene->DisplayToWorldAtFocus(x, y, p1);
    double dir[3];
    scene->GetActiveCamera()->GetDirectionOfProjection(dir);
    const Vector3d d(dir[0], dir[1], dir[2]), a = Points[jaw][0], n = ZAxes[jaw];
    const double along = d.Dot(n);
    if (std::fabs(along) < 1e-12) return;  // parallel: no meeting point
    const Vector3d from(p1[0], p1[1], p1[2]);
    // Solves for the distance along d to the plane through a. With n = (0, 0, 1), a at height 5,
    // from = (2, 3, 10) and d = (0, 0, -1): -5 / -1 = 5, and the hit is (2, 3, 5).
    const Vector3d hit = from + d * ((a - from).Dot(n) / along);
    for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(hit[i]);
}

// Writes three row-major 4x4 float matrices, 192 bytes in all. On false the buffer may be partly
// filled and must be discarded.
bool OcclusalPlane::PackMatrices(int jaw, char* buffer) const {
    for (int which = 0; which < 3; ++which) {
        vtkTransform* t = Placement(jaw, which);
        if (!t) return false;
        vtkMatrix4x4* m = t->GetMatrix();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                const float v = static_cast<float>(m->GetElement(r, c));
                // Matrix 1, row 2, column 3 lands at 64 + 4 * 11 = 108. UnpackMatrices reads the
                // same layout, so change both together.
                std::memcpy(buffer + 64 * which + 4 * (4 * r + c), &v, 4);
            }
    }
    return true;
}

void OcclusalPlane::UnpackMatrices(int jaw, const char* buffer) {
    jaw = Jaw(jaw);
    for (int which = 0; which < 3; ++which) {
        vtkNew<vtkMatrix4x4> m;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                float v;
                std::memcpy(&v, buffer + 64 * which + 4 * (4 * r + c), 4);
                m->SetElement(r, c, v);
            }
        vtkNew<vtkTransform> t;
        // Matches the other placements, so that Rotate and Translate go on composing in world
        // space after a load.
        t->PostMultiply();
        t->SetMatrix(m);
        t->Update();
        SetPlacement(jaw, which, t);
    }
    // The centres are not stored in the buffer; they are recovered from the grid's placement.
    const Vector3d c = Through(Placement(jaw, 0), Vector3d(0, 0, 0));
    for (int i = 0; i < 3; ++i) Centres[jaw][i] = static_cast<float>(c[i]);
}

void OcclusalPlane::SaveMatrixFiles(const std::string& upperName, const std::string& lowerName) {
    const std::string* names[2] = {&upperName, &lowerName};
    for (int jaw = 0; jaw < 2; ++jaw) {
        std::string bytes(kPackedSize, '\0');
        // A jaw lacking any of its three placements is skipped, and a file already under its name
        // stays as it is.
        if (!PackMatrices(jaw, bytes.data())) continue;
        files::ReplaceFile(*names[jaw], bytes);
    }
}

bool OcclusalPlane::LoadMatrixFile(int jaw, const std::string& name) {
    std::string bytes;
    if (!files::ReadFile(files::ResolveCase(name), bytes)) return false;
    // A file of another size is none of ours; a short one would leave the
    // placements half read.
    if (bytes.size() != static_cast<std::size_t>(kPackedSize)) return false;
    // All three matrices are checked before the first is applied, so a refused file leaves the
    // current placements whole.
    for (int which = 0; which < 3; ++which) {
        float m[16];
        std::memcpy(m, bytes.data() + 64 * which, sizeof m);
        if (!checked::Rigid(m)) return false;
    }
    UnpackMatrices(jaw, bytes.data());
    return true;
}

// Clearing the button placements as well lets the next UpdatePlaneActors build them afresh, since
// it fills in only missing ones.
void OcclusalPlane::ResetTransforms() {
    for (int jaw = 0; jaw < 2; ++jaw)
        for (int which = 0; which < 3; ++which) SetPlacement(jaw, which, nullptr);
}

vtkMyTextActor* OcclusalPlane::GetCoordinateLabel() const { return CoordinateLabel; }

void OcclusalPlane::SetCoordinateLabelVisible(bool visible) { CoordinateLabel->SetVisibility(visible); }

void OcclusalPlane::ShowCoordinateLabel(double x, double y) {
    // Taken out first and added again at the end, so repeated calls leave the label in the overlay
    // once.
    if (Overlay) Overlay->RemoveActor2D(CoordinateLabel);
    char text[96];
    // The length limit cuts the text of very large values rather than overrunning the buffer.
    std::snprintf(text, sizeof text, "X: %0.2f\nY: %0.2f", x, y);
    vtkNew<vtkTextMapper> mapper;
    mapper->SetInput(text);
    vtkTextProperty* property = mapper->GetTextProperty();
    property->SetFontSize(16);
    property->SetFontFamilyToArial();
    property->ShadowOn();  // legible over the scene
    property->SetJustificationToLeft();
    property->SetVerticalJustificationToTop();
    CoordinateLabel->SetMapper(mapper);
    // The position is a fraction of the viewport, so the label keeps its relative place when the
    // window is resized.
    CoordinateLabel->GetPositionCoordinate()->SetCoordinateSystemToNormalizedDisplay();
    CoordinateLabel->GetPositionCoordinate()->SetValue(0.89, 0.05);
    CoordinateLabel->GetProperty()->SetColor(1, 1, 1);
    if (Overlay) Overlay->AddActor2D(CoordinateLabel);
}

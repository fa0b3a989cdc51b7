/*
 * Keeps one arch chart for the upper jaw (0) and one for the lower (1), with the overlay buttons
 * for choosing and editing them. SetOverlay finds the scene and SetOcclusalPlane stores the plane,
 * so both come before CreateCharts, which uses them; ScanArchFiles then notes which saved files
 * LoadChart can pick from. Zooming, turning and moving change the user transform of the chart that
 * CurrentArch names, and are taken back when the chart is no longer sound. The rest reads the
 * curve as numbered samples: the nearest one to a tooth, the tangent there, and the pose for a
 * tooth in a gap.
 */
#include "model/ArchFormChartLibrary.h"

#include "core/CommonMethod.h"
#include "core/NurbsCurve.h"
#include "model/ArchFormChart.h"
#include "model/DentalArchAssembly.h"
#include "model/IArchCase.h"
#include "model/JawAssembly.h"
#include "model/OcclusalPlane.h"
#include "model/ToothActor.h"
#include "platform/fs.h"
#include "scene/CVtkDisplayPanel.h"
#include "scene/OverlayRenderer.h"
#include "scene/SceneRenderer.h"

#include <vtkImageData.h>

#include <vtkAssembly.h>
#include <vtkRenderer.h>

#include <vtkLinearTransform.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkTransform.h>

#include <algorithm>
#include <limits>

namespace {

Vector3d Normalised(Vector3d v) {
    v.Normalize();
    return v;
}

}  // namespace

ArchFormChartLibrary::ArchFormChartLibrary() = default;
// The renderer holds its own references to the actors, so releasing the charts alone would leave
// them drawn. Without a scene nothing was added.
ArchFormChartLibrary::~ArchFormChartLibrary() {
    if (!SceneRenderer) return;
    for (auto& chart : Charts) {
        if (!chart) continue;
        SceneRenderer->RemoveActor(chart);
        SceneRenderer->RemoveActor(chart->GetPointAssembly());
        SceneRenderer->RemoveActor(chart->GetLabelAssembly());
    }
}

namespace {

// The order is fixed: a name's index gives the button its id in CreateButtons and its place in
// LayoutButtons.
const char* const kMoveImages[8] = {"afcUp", "afcDown", "afcLeft", "afcRight",
                                    "afcZoomIn", "afcZoomOut", "afcLRotate", "afcRRotate"};
const char* const kArchImages[7] = {"afcHideOrShow", "afcUpArch", "afcDownArch", "afcLarge",
                                    "afcMiddle", "afcSmall", "afcS1"};
const char* const kShapeImages[6] = {"afcExpand", "afcNarrow", "afcPoint1", "afcPoint2", "afcPoint3",
                                     "adjustDentalArch"};

}  // namespace

// Without an overlay or its panel the scene is null, and CreateCharts then makes charts that are
// not added to any renderer.
void ArchFormChartLibrary::SetOverlay(OverlayRenderer* overlay) {
    Overlay = overlay;
    CVtkDisplayPanel* panel = overlay ? overlay->GetOwnerPanel() : nullptr;
    SceneRenderer = panel ? panel->GetSceneRenderer() : nullptr;
}

void ArchFormChartLibrary::CreateButtons() {
    // Ids run on from group to group: 2000 to 2007, 2008 to 2014, 2015 to 2020. A button added to
    // one group shifts the first id of those after it, and OnButton compares with 2015 and 2016
    // directly.
    struct Group {
        ImageButton* buttons;
        int count, firstId;
        const char* const* images;
    } groups[3] = {{MoveGroup, 8, 2000, kMoveImages}, {ArchGroup, 7, 2008, kArchImages}, {ShapeGroup, 6, 2015, kShapeImages}};
    for (const Group& g : groups)
        for (int i = 0; i < g.count; ++i) {
            ImageButton& b = g.buttons[i];
            b.SetName(g.images[i]);
            if (Overlay) {
                b.SetImage(0, Overlay->GetImageResource(g.images[i]));
            }
            b.SetId(g.firstId + i);
            if (Overlay) b.AddToRenderer(Overlay);
        }
    // The three point buttons wait for OnButton, and the arch buttons for Show.
    for (int i = 2; i <= 4; ++i) ShapeGroup[i].SetVisibility(0);
    for (int i = 1; i <= 5; ++i) ArchGroup[i].SetVisibility(0);
}

void ArchFormChartLibrary::LayoutButtons(float x, float y, float z) {
    // The anchors are kept because GetGroupRect and OnButton work from them later; until the
    // layout has run they have no position to give.
    MoveAnchor[0] = x - 30, MoveAnchor[1] = y, MoveAnchor[2] = z;
    ArchAnchor[0] = x, ArchAnchor[1] = y + 240, ArchAnchor[2] = 0;
    ShapeAnchor[0] = x, ShapeAnchor[1] = y - 400 + 225, ShapeAnchor[2] = 0;
    // The four move buttons form a cross around (x - 3, y + 80), each 27 away: up at y + 107, down
    // at y + 53, left at x - 30, right at x + 24.
    MoveGroup[0].SetPosition(x + 27 - 30, y + 27 + 80, z);
    MoveGroup[1].SetPosition(x + 27 - 30, y - 27 + 80, z);
    MoveGroup[2].SetPosition(x - 30, y + 80, z);
    MoveGroup[3].SetPosition(x + 54 - 30, y + 80, z);
    MoveGroup[4].SetPosition(x + 70, y + 90, z);
    MoveGroup[5].SetPosition(x + 70, y + 90 - 45, z);
    MoveGroup[6].SetPosition(x + 120, y + 90, z);
    MoveGroup[7].SetPosition(x + 120, y + 90 - 45, z);
    ShapeGroup[0].SetPosition(x + 15, y - 410 + 225, z);
    ShapeGroup[1].SetPosition(x + 15, y - 480 + 255, z);
    ArchGroup[1].SetPosition(x, y + 170, z);
    ArchGroup[2].SetPosition(x + 100, y + 170, z);
    // The edit buttons' switch sits above the two arch buttons: the only way
    // to the move, turn and shape buttons.
    ArchGroup[0].SetPosition(x, y + 215, z);
}

// The rectangle is left, top, right, bottom with y growing upwards, so rect[1] is greater than
// rect[3]. A group outside 0 to 2 is clamped. For group 0 laid out at (100, 700) the anchor is
// (70, 700) and the result 70, 830, 270, 100.
void ArchFormChartLibrary::GetGroupRect(int group, int rect[4]) {
    static const float kTop[3] = {50 + 80, 50, 50};
    static const float kBottom[3] = {600, 300, 200};
    const int g = group < 0 ? 0 : group > 2 ? 2 : group;
    const float* anchor = g == 0 ? MoveAnchor : g == 1 ? ArchAnchor : ShapeAnchor;
    rect[0] = static_cast<int>(anchor[0]);
    rect[1] = static_cast<int>(anchor[1] + kTop[g]);
    rect[2] = static_cast<int>(anchor[0] + 200);
    rect[3] = static_cast<int>(anchor[1] - kBottom[g]);
}

ImageButton* ArchFormChartLibrary::GetGroupButtons(int group) {
    return group == 0 ? MoveGroup : group == 1 ? ArchGroup : ShapeGroup;
}

// Showing brings back the move buttons and shape buttons 0, 1 and 5, but not the point buttons,
// which belong to a press of expand or narrow. Hiding clears those too, so none is left over from
// an earlier press.
void ArchFormChartLibrary::ShowEditButtons(bool show) {
    for (ImageButton& b : MoveGroup) b.SetVisibility(show);
    for (int i : {0, 1, 5}) ShapeGroup[i].SetVisibility(show);
    if (!show) {
        for (int i = 1; i <= 5; ++i) ArchGroup[i].SetVisibility(0);
        for (int i = 2; i <= 4; ++i) ShapeGroup[i].SetVisibility(0);
    }
    // Show calls this before it updates Shown, so the switch gets the old state here and Show must
    // set it again afterwards.
    ArchGroup[0].SetVisibility(Shown);
    ArchGroup[6].SetVisibility(0);
    EditMode = show;
}

void ArchFormChartLibrary::OnButton(ImageButton* button) {
    if (!Shown || !button) return;
    const float sx = ShapeAnchor[0], sy = ShapeAnchor[1], sz = ShapeAnchor[2];
    float offsets[3];
    if (button->GetId() == 2015) {
        // The middle offset puts the second point button level with the button pressed. The anchor
        // is at y - 175 and the first shape button at y - 185, hence -10; the second is at y -
        // 225, hence -50 below. The other two stand 35 above and 35 below.
        offsets[0] = 25, offsets[1] = -10, offsets[2] = -45;
    } else if (button->GetId() == 2016) {
        offsets[0] = -15, offsets[1] = -50, offsets[2] = -85;
    } else {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        ShapeGroup[2 + i].SetVisibility(1);
        ShapeGroup[2 + i].SetPosition(sx + 80, sy + offsets[i], sz);
    }
}

void ArchFormChartLibrary::HidePointButtons() {
    for (int i = 3; i <= 5; ++i) ArchGroup[i].SetVisibility(0);
    for (int i = 2; i <= 4; ++i) ShapeGroup[i].SetVisibility(0);
}

namespace {

const char* const kDoctorFiles[2] = {"UArchDoctor.ac", "DArchDoctor.ac"};
const char* const kDefaultFiles[2] = {"UArchDefault.ac", "DArchDefault.ac"};

}  // namespace

// The normals are copied here, so a plane that changes later needs another call before turns use
// its new direction. Charts that already exist keep the plane CreateCharts gave them. A null plane
// leaves the old axes in place.
void ArchFormChartLibrary::SetOcclusalPlane(OcclusalPlane* plane) {
    Plane = plane;
    if (!plane) return;
    TurnAxes[0] = plane->GetUpperNormal();
    TurnAxes[1] = plane->GetLowerNormal();
}

// Reaches the charts that exist now; CreateCharts makes new ones without a camera, so call this
// again after it.
void ArchFormChartLibrary::SetCamera(vtkCamera* camera) {
    for (auto& chart : Charts)
        if (chart) chart->SetCamera(camera);
}

// Stores the middle of the chart's bounds as the pivot for zooming and turning. It is a snapshot:
// loading and moving take it anew, while zooming and turning leave it, so repeated steps share one
// pivot. The chart must exist.
void ArchFormChartLibrary::TakeCentre(int jaw) {
    const double* c = Charts[jaw]->GetCenter();
    for (int i = 0; i < 3; ++i) Centres[jaw][i] = static_cast<float>(c[i]);
}

void ArchFormChartLibrary::CreateCharts() {
    for (int jaw = 0; jaw < 2; ++jaw) {
        // The old chart and its two assemblies leave the scene before the pointer is replaced;
        // afterwards nothing here could name them to remove them.
        if (Charts[jaw] && SceneRenderer) {
            SceneRenderer->RemoveActor(Charts[jaw]);
            SceneRenderer->RemoveActor(Charts[jaw]->GetPointAssembly());
            SceneRenderer->RemoveActor(Charts[jaw]->GetLabelAssembly());
        }
        // New returns a reference the caller owns. Take adopts it, where a plain assignment would
        // add a second one and leak the chart.
        Charts[jaw] = vtkSmartPointer<ArchFormChart>::Take(ArchFormChart::New());
        if (SceneRenderer) {
            SceneRenderer->AddActor(Charts[jaw]);
            SceneRenderer->AddActor(Charts[jaw]->GetPointAssembly());
            SceneRenderer->AddActor(Charts[jaw]->GetLabelAssembly());
        }
        Charts[jaw]->SetOcclusalPlane(Plane);
        Charts[jaw]->SetJaw(jaw);
        TakeCentre(jaw);
    }
}

// Null when no arch is selected, which is how the edit commands below come to do nothing.
ArchFormChart* ArchFormChartLibrary::CurrentChart() const {
    return CurrentArch == 0 || CurrentArch == 1 ? Charts[CurrentArch].Get() : nullptr;
}

// Names are matched exactly. A name left empty means the file is not there, and LoadFrom then
// fails without trying to open anything. FileCount counts every entry listed, not just the four
// chart files.
void ArchFormChartLibrary::ScanArchFiles() {
    for (int jaw = 0; jaw < 2; ++jaw) DoctorNames[jaw].clear(), DefaultNames[jaw].clear();
    ChartFolder = files::FindPath(CaseFolder, "\\Working Folder\\Std.Arch\\");
    FileCount = 0;
    std::vector<files::FolderEntry> entries;
    // A folder that cannot be listed leaves the count at 0 and the names empty, so LoadChart goes
    // straight to the standard arch form.
    if (!files::ListFolder(ChartFolder, entries)) return;
    for (const files::FolderEntry& e : entries) {
        for (int jaw = 0; jaw < 2; ++jaw) {
            if (e.name == kDoctorFiles[jaw]) DoctorNames[jaw] = e.name;
            if (e.name == kDefaultFiles[jaw]) DefaultNames[jaw] = e.name;
        }
        ++FileCount;
    }
}

bool ArchFormChartLibrary::LoadFrom(ArchFormChart* chart, const std::string& name) const {
    if (name.empty()) return false;
    const std::string path = files::JoinPath(ChartFolder, name);
    return chart->LoadFile(path.c_str());
}

// Tries the doctor's file, then the default file, then the standard arch form. A refused file
// changes nothing in the chart, so the next source starts from the same state. The chart ends up
// hidden whichever source served, and the caller shows it.
void ArchFormChartLibrary::LoadChart(const std::string& programFolder, int jaw) {
    if (jaw != 0 && jaw != 1) return;
    ArchFormChart* chart = Charts[jaw];
    if (!chart) return;
    // A damaged doctor or default file must not leave the jaw without a chart.
    bool loaded = FileCount > 0 && (LoadFrom(chart, DoctorNames[jaw]) || LoadFrom(chart, DefaultNames[jaw]));
    if (!loaded) {
        const std::string standard = files::FindPath(programFolder, "\\ArchFormChart\\StandardArchForm.txt");
        chart->LoadStandardArchForm(jaw, standard.c_str(), Plane);
    }
    chart->SetVisible(false);
    // The points may have changed, and the old pivot would make the next zoom or turn swing the
    // chart about the wrong place.
    TakeCentre(jaw);
}

void ArchFormChartLibrary::ReloadChart(const std::string& programFolder) {
    // Without a current arch there is nothing to reload.
    if (CurrentArch != 0 && CurrentArch != 1) return;
    // Forgetting both names, not the files, makes this load and later ones skip the doctor's
    // charts until they are saved or the folder is scanned again.
    DoctorNames[0].clear();
    DoctorNames[1].clear();
    if (Charts[CurrentArch]) Charts[CurrentArch]->ClearPoints();
    LoadChart(programFolder, CurrentArch);
    if (Charts[CurrentArch]) Charts[CurrentArch]->SetVisible(true);
}

// False means that writing failed. A missing chart and one without a user transform count as
// success, so SaveDefaultCharts goes on to the other jaw.
bool ArchFormChartLibrary::SaveChart(int jaw, const char* name) const {
    ArchFormChart* chart = Charts[jaw];
    if (!chart) return true;
    if (!chart->GetUserTransform()) return true;  // never placed: the file stays as it was
    files::MakeFolders(ChartFolder);
    return chart->SaveFile(files::JoinPath(ChartFolder, name));
}

void ArchFormChartLibrary::SaveDoctorCharts() {
    for (int jaw = 0; jaw < 2; ++jaw) {
        DoctorNames[jaw] = kDoctorFiles[jaw];
        SaveChart(jaw, kDoctorFiles[jaw]);
    }
}

void ArchFormChartLibrary::SaveDefaultCharts() {
    for (int jaw = 0; jaw < 2; ++jaw) {
        if (!SaveChart(jaw, kDefaultFiles[jaw])) return;
        // SaveChart also returns true when it wrote nothing, so the transform is asked for again
        // before the name is recorded as a file to load.
        if (Charts[jaw] && Charts[jaw]->GetUserTransform()) DefaultNames[jaw] = kDefaultFiles[jaw];
    }
}

// Hiding takes the charts away with the buttons, but showing does not bring them back: SelectArch
// or ShowChart does that.
void ArchFormChartLibrary::Show(bool show) {
    // Hiding the edit buttons hides the arch buttons too: they come after.
    ShowEditButtons(false);
    ArchGroup[0].SetVisibility(show);
    ArchGroup[1].SetVisibility(show);
    ArchGroup[2].SetVisibility(show);
    if (!show)
        for (auto& chart : Charts)
            if (chart) chart->SetVisible(false);
    Shown = show;
}

void ArchFormChartLibrary::SelectArch(IArchCase* panel, int jaw) {
    // Stored even when it is neither 0 nor 1: such a value deselects, CurrentChart then gives
    // null, and both charts stay as visible as they were.
    CurrentArch = jaw;
    if (jaw != 0 && jaw != 1) return;
    DentalArchAssembly* arch = panel ? panel->GetDentalArch() : nullptr;
    const bool teeth = arch && arch->JawHasTeeth(jaw);
    if (Charts[jaw]) Charts[jaw]->SetVisible(teeth);
    if (Charts[1 - jaw]) Charts[1 - jaw]->SetVisible(false);
}

void ArchFormChartLibrary::ShowChart(bool show, int jaw) {
    if (show) CurrentArch = jaw;
    if ((jaw == 0 || jaw == 1) && Charts[jaw]) Charts[jaw]->SetVisible(show);
}

// The curve and its markers share one transform object, so a later change inside it moves both.
// The labels do not take it, which is why each edit ends with UpdateLabelPositions.
void ArchFormChartLibrary::SetPlacement(ArchFormChart* chart, vtkTransform* t) {
    chart->SetUserTransform(t);
    chart->GetPointAssembly()->SetUserTransform(t);
}

namespace {

// A chart's placement before an edit, to take the edit back when it would
// leave the chart as no chart file holds one (scaled or shifted past what a
// case can be): what is saved must be read back.
class PlacementBefore {
public:
    // Must be built before the edit. Edits change the chart's transform in place, so holding the
    // pointer is not enough and the matrix is copied. A chart without a transform leaves
    // transform_ null, and taking the edit back removes the one the edit gave it.
    explicit PlacementBefore(ArchFormChart* chart)
        : chart_(chart), transform_(vtkTransform::SafeDownCast(chart->GetUserTransform())) {
        if (transform_) matrix_->DeepCopy(transform_->GetMatrix());
    }
    // True when the edit stands; else the placement is as it was.
    bool KeepIfSound() {
        if (chart_->IsSound()) return true;
        if (transform_) {
            transform_->SetMatrix(matrix_);
            chart_->SetUserTransform(transform_);
        } else {
            chart_->SetUserTransform(nullptr);
        }
        chart_->GetPointAssembly()->SetUserTransform(transform_);
        return false;
    }

private:
    ArchFormChart* chart_;
    vtkSmartPointer<vtkTransform> transform_;
    vtkNew<vtkMatrix4x4> matrix_;
};

}  // namespace

void ArchFormChartLibrary::ScaleChart(ArchFormChart* chart, const float c[3], float f) {
    if (!chart) return;
    PlacementBefore before(chart);
    // In VTK's default pre-multiply order the calls act on a point from last to first: centre to
    // the origin, scale, shift back. With the centre at x = 10 and f = 1.05, a point at x = 12
    // goes to 2, then 2.1, then 12.1, while the centre itself stays put.
    vtkNew<vtkTransform> t;
    t->Identity();
    t->Translate(c[0], c[1], c[2]);
    t->Scale(f, f, f);
    t->Translate(-c[0], -c[1], -c[2]);
    if (auto* u = vtkTransform::SafeDownCast(chart->GetUserTransform())) {
        u->Concatenate(t);
        SetPlacement(chart, u);
    } else {
        SetPlacement(chart, t);
    }
    before.KeepIfSound();
    chart->UpdateLabelPositions();
}

void ArchFormChartLibrary::RotateChart(ArchFormChart* chart, const float c[3], float angle, const Vector3d& axis) {
    if (!chart) return;
    PlacementBefore before(chart);
    auto* u = vtkTransform::SafeDownCast(chart->GetUserTransform());
    vtkSmartPointer<vtkTransform> t = u;
    if (!t) {
        t = vtkSmartPointer<vtkTransform>::New();
        // A transform made here is set to post-multiply, so the three steps below act on a point
        // in the order written: pivot to the origin, turn, shift back.
        t->PostMultiply();
        t->Identity();
    }
    t->Translate(-c[0], -c[1], -c[2]);
    t->RotateWXYZ(angle, axis.x, axis.y, axis.z);
    t->Translate(c[0], c[1], c[2]);
    // An existing transform was changed in place and is already the chart's; a new one has to be
    // handed over.
    if (!u) SetPlacement(chart, t);
    before.KeepIfSound();
    // Comes after KeepIfSound, so the labels follow the placement that stands, also when the edit
    // was taken back.
    chart->UpdateLabelPositions();
}

// Shifts along the occlusal plane's own axes for the current jaw, with the lower jaw's axes
// reversed. The chart passed in must be the current one, since the axes and the centre taken at
// the end go by CurrentArch.
void ArchFormChartLibrary::MoveChart(ArchFormChart* chart, bool secondAxis, float amount) {
    if (!chart || !Plane || (CurrentArch != 0 && CurrentArch != 1)) return;
    Vector3d d;
    if (CurrentArch == 0) {
        d = secondAxis ? Plane->GetUpperAxisY() : Plane->GetUpperAxisX();
    } else {
        d = -(secondAxis ? Plane->GetLowerAxisY() : Plane->GetLowerAxisX());
        d.Normalize();
    }
    d = d * amount;
    PlacementBefore before(chart);
    if (auto* u = vtkTransform::SafeDownCast(chart->GetUserTransform())) {
        u->Translate(d.x, d.y, d.z);
    } else {
        vtkNew<vtkTransform> t;
        t->PostMultiply();
        t->Translate(d.x, d.y, d.z);
        SetPlacement(chart, t);
    }
    before.KeepIfSound();
    // The pivot travels with the chart, so the next zoom or turn works about its new middle.
    TakeCentre(CurrentArch);
    chart->UpdateLabelPositions();
}

void ArchFormChartLibrary::ZoomIn() {
    if (ArchFormChart* chart = CurrentChart()) ScaleChart(chart, Centres[CurrentArch], 1.05f);
}

void ArchFormChartLibrary::ZoomOut() {
    if (ArchFormChart* chart = CurrentChart()) ScaleChart(chart, Centres[CurrentArch], 0.95f);
}

void ArchFormChartLibrary::RotateCounterClockwise() {
    // The angle is in degrees, one per step, about the normal SetOcclusalPlane stored for this
    // jaw; the clockwise turn differs in sign alone.
    if (ArchFormChart* chart = CurrentChart()) RotateChart(chart, Centres[CurrentArch], 1.0f, TurnAxes[CurrentArch]);
}

void ArchFormChartLibrary::RotateClockwise() {
    if (ArchFormChart* chart = CurrentChart()) RotateChart(chart, Centres[CurrentArch], -1.0f, TurnAxes[CurrentArch]);
}

void ArchFormChartLibrary::MoveLeftRight(int steps) { MoveChart(CurrentChart(), false, static_cast<float>(steps)); }

void ArchFormChartLibrary::MoveUpDown(int steps) { MoveChart(CurrentChart(), true, static_cast<float>(steps)); }

void ArchFormChartLibrary::MovePointPair(int index, float amount) {
    // This edit changes control points, not the placement, so there is no PlacementBefore: the
    // chart itself declines a move that would break the rule.
    if (ArchFormChart* chart = CurrentChart()) chart->MovePointPair(amount, index);
}

ArchFormChart* ArchFormChartLibrary::GetChart(int jaw) const { return Charts[jaw == 0 ? 0 : 1]; }

// An extracted tooth still counts as present as long as its actor is there; ComputeGapTransform
// applies a stricter test of its own.
bool ArchFormChartLibrary::Present(int slot) const {
    DentalArchAssembly* arch = Case ? Case->GetDentalArch() : nullptr;
    return arch && arch->GetTooth(slot) != nullptr;
}

// Gives the tooth's rotation centre carried through its world transform. False leaves p untouched,
// so callers must test the result before using it.
bool ArchFormChartLibrary::ReferencePoint(int slot, Vector3d& p) const {
    if (!Present(slot)) return false;
    ToothActor* tooth = Case->GetDentalArch()->GetTooth(slot);
    vtkNew<vtkTransform> world;
    tooth->GetWorldTransform(world, false);
    const float* c = tooth->GetRotateCenter();
    double in[3] = {c[0], c[1], c[2]}, out[3];
    world->TransformPoint(in, out);
    p.Set(out[0], out[1], out[2]);
    return true;
}

// The curve is evaluated in the chart's own coordinates, then carried through the user transform,
// so the result can be compared with tooth positions from ReferencePoint.
Vector3d ArchFormChartLibrary::CurvePoint(ArchFormChart* chart, float t) {
    float x = 0, y = 0, z = 0;
    chart->GetCurve()->EvaluateAt(t, &x, &y, &z, -1.0f);
    Vector3d p(x, y, z);
    if (vtkLinearTransform* user = chart->GetUserTransform()) {
        // The matrix as it stands, without an update.
        double in[4] = {p.x, p.y, p.z, 1.0}, out[4];
        user->GetMatrix()->MultiplyPoint(in, out);
        p.Set(out[0], out[1], out[2]);
    }
    return p;
}

Vector3d ArchFormChartLibrary::Sample(ArchFormChart* chart, int j) {
    return CurvePoint(chart, static_cast<float>(j) / kSamples);
}

// Walks all samples from 1 on; sample 0 is not a candidate, and of two equally near the lower
// index wins. It gives -1 if no distance is below infinity, as with coordinates that are not
// numbers.
int ArchFormChartLibrary::NearestSample(ArchFormChart* chart, const Vector3d& p) const {
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int j = 1; j <= kSamples; ++j) {
        const double d = (Sample(chart, j) - p).Length();
        if (d < bestDistance) {
            bestDistance = d;
            best = j;
        }
    }
    return best;
}

// Slots 1 to 16 are the upper jaw and 17 to 39 the lower. The search stops at the jaw's own end,
// so slot 17 has no previous slot even when 16 is filled.
int ArchFormChartLibrary::PrevPresentSlot(int slot) const {
    const int low = slot < 17 ? 1 : 17;
    for (int s = slot - 1; s >= low; --s)
        if (Present(s)) return s;
    return -1;
}

int ArchFormChartLibrary::NextPresentSlot(int slot) const {
    const int high = slot < 17 ? 16 : 39;
    for (int s = slot + 1; s <= high; ++s)
        if (Present(s)) return s;
    return -1;
}

int ArchFormChartLibrary::FindNearestCurveSample(int slot) const {
    Vector3d p;
    if (!ReferencePoint(slot, p)) return -1;
    return NearestSample(GetChart(slot < 17 ? 0 : 1), p);
}

Vector3d ArchFormChartLibrary::GetArchTangentAtTooth(int slot) const {
    const int k = FindNearestCurveSample(slot);
    if (k < 0) return Vector3d(0, 0, 0);
    ArchFormChart* chart = GetChart(slot < 17 ? 0 : 1);
    // At the curve's end the last span serves: there is no sample 101.
    const int first = k < kSamples ? k : kSamples - 1;
    const Vector3d a = Sample(chart, first), b = Sample(chart, first + 1);
    // Slots up to 8 and from 25 on take the span backwards, 9 to 24 forwards, so the direction
    // turns over between 8 and 9 and again between 24 and 25.
    const Vector3d t = (slot <= 8 || slot >= 25) ? a - b : b - a;
    return Normalised(t);
}

Vector3d ArchFormChartLibrary::ComputeGapPoint(int prev, int next, bool lower, int count, int k,
                                               Vector3d* direction) const {
    ArchFormChart* chart = GetChart(lower ? 1 : 0);
    Vector3d p, n;
    const int jp = prev > 0 && ReferencePoint(prev, p) ? NearestSample(chart, p) : 0;
    const int jn = next > 0 && ReferencePoint(next, n) ? NearestSample(chart, n) : kSamples;
    // Steps k of count parts from the previous tooth's sample to the next one's, where a missing
    // neighbour stands for the curve's end. With jp = 20, jn = 50, count = 3 and k = 1 this is
    // sample 30. The division drops the remainder, and count must not be 0.
    const int m = jp + (k * (jn - jp)) / count;
    const Vector3d pos = Sample(chart, m);
    Vector3d t;
    if (m >= 10) {
        // A chord over ten samples gives the direction. Both branches point towards rising
        // samples, so the direction does not flip at sample 10.
        t = pos - CurvePoint(chart, static_cast<float>(m - 10) / kSamples);
    } else {
        // No point ten samples back: look ten samples ahead instead.
        t = CurvePoint(chart, static_cast<float>(m + 10) / kSamples) - pos;
    }
    t.Normalize();
    // Crossing with z gives a level vector square to the curve: a tangent (1, 0, 0) yields (0, -1,
    // 0).
    if (direction) *direction = Normalised(Vector3d::Cross(t, Vector3d(0, 0, 1)));
    return pos;
}

vtkSmartPointer<vtkTransform> ArchFormChartLibrary::ComputeGapTransform(int slot) const {
    auto pose = vtkSmartPointer<vtkTransform>::New();
    pose->Identity();
    pose->PostMultiply();
    // An extracted tooth leaves a gap to plant in; it neither fills the slot
    // nor bounds a neighbour's gap.
    DentalArchAssembly* arch = Case ? Case->GetDentalArch() : nullptr;
    auto standing = [arch](int s) {
        ToothActor* tooth = arch ? arch->GetTooth(s) : nullptr;
        return tooth && !tooth->IsExtracted();
    };
    // The identity is the answer when there is nothing to place: the slot is filled, or no usable
    // gap is found further down.
    if (standing(slot)) return pose;
    const int low = slot < 17 ? 1 : 17, high = slot < 17 ? 16 : 39;
    int prev = -1, next = -1;
    for (int s = slot - 1; s >= low && prev < 0; --s)
        if (standing(s)) prev = s;
    for (int s = slot + 1; s <= high && next < 0; ++s)
        if (standing(s)) next = s;
    const bool lower = slot >= 17;
    int k = 0, count = 0;
    if (prev >= 1) {
        k = slot - prev;
        // With teeth 5 and 8 standing, slot 6 gets k = 1 of count = 3, a third of the way. Without
        // a next tooth the jaw's last slot, 16 or 32, closes the gap: slot 15 after tooth 14 gets
        // 1 of 2, halfway to the curve's end.
        count = next >= 1 ? next - prev : (lower ? 32 : 16) - prev;
    } else if (next >= 1) {
        k = lower ? slot - 17 : slot;
        count = lower ? next - 17 : next - 1;
    }
    // No tooth on either side: nowhere along the arch to put it.
    if (count <= 0) return pose;
    Vector3d d;
    Vector3d pos = ComputeGapPoint(prev, next, lower, count, k, &d);
    const Vector3d z(0, 0, 1);
    // Case needs no test here: a count above 0 takes a standing tooth, and that takes a case with
    // an arch.
    JawAssembly* upper = Case->GetDentalArch()->UpperJaw;
    vtkMatrix4x4* placement = upper ? upper->GetMatrix() : nullptr;
    // The curve point is in world coordinates. For the upper jaw the assembly's own placement is
    // undone, so that the pose is relative to that jaw; the lower jaw's stays as it is.
    if (!lower && placement) {
        vtkNew<vtkTransform> b;
        b->Concatenate(placement);
        vtkNew<vtkTransform> a;
        a->Concatenate(b->GetLinearInverse());
        double in[3] = {pos.x, pos.y, pos.z}, out[3];
        a->TransformPoint(in, out);
        pos.Set(out[0], out[1], out[2]);
        double din[3] = {d.x, d.y, d.z}, dout[3];
        // A direction must not pick up the shift, so it goes through TransformVector and not
        // TransformPoint.
        a->TransformVector(din, dout);
        d.Set(dout[0], dout[1], dout[2]);
    }
    const Vector3d x = Normalised(Vector3d::Cross(z, d));
    vtkNew<vtkMatrix4x4> r;
    for (int j = 0; j < 3; ++j) {
        r->SetElement(0, j, x[j]);
        r->SetElement(1, j, d[j]);
        r->SetElement(2, j, z[j]);
    }
    // The pose is in post-multiply order, so the rotation acts first about the tooth's origin and
    // the shift after it. The other way round, the shift would be turned as well.
    pose->Concatenate(r);
    pose->Translate(pos.x, pos.y, pos.z - 6.0);
    pose->Update();
    return pose;
}

// Takes the arch's normal from control points 0, 4 and 6 and aligns it with the jaw's plane
// normal, reversed for the upper jaw. Point 0 is given as both start and target position. The
// chart and Plane must exist, and the three points must not lie on one line, or the cross product
// has no direction.
vtkSmartPointer<vtkTransform> ArchFormChartLibrary::GetPlaneAlignTransform(int jaw) const {
    ArchFormChart* chart = GetChart(jaw);
    const Vector3d p0 = chart->GetControlPoint(0), p4 = chart->GetControlPoint(4), p6 = chart->GetControlPoint(6);
    const Vector3d a = Normalised(p0 - p4), b = Normalised(p6 - p4);
    const Vector3d n = Normalised(Vector3d::Cross(a, b));
    const Vector3d m = jaw == 0 ? -Plane->GetUpperNormal() : Plane->GetLowerNormal();
    const float fp[3] = {static_cast<float>(p0.x), static_cast<float>(p0.y), static_cast<float>(p0.z)};
    const float fn[3] = {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)};
    const float fm[3] = {static_cast<float>(m.x), static_cast<float>(m.y), static_cast<float>(m.z)};
    vtkSmartPointer<vtkTransform> align = CommonAlignTransform(fp, fn, fp, fm);
    align->Update();
    return align;
}

void ArchFormChartLibrary::FollowOcclusalPlane(int jaw) {
    if (!Plane) return;
    jaw = jaw == 0 ? 0 : 1;
    ArchFormChart* chart = GetChart(jaw);
    // Worked out before any point is changed, because it is derived from the control points the
    // loop below overwrites.
    vtkSmartPointer<vtkTransform> align = GetPlaneAlignTransform(jaw);
    NurbsCurve* curve = chart->GetCurve();
    // The smaller count keeps the loops inside the array of seven; chart points beyond the curve's
    // own count stay as they were.
    const int n = std::min(curve->GetControlPointCount(), static_cast<int>(ArchFormChart::kPointCount));
    Vector3d points[ArchFormChart::kPointCount];
    for (int i = 0; i < n; ++i) points[i] = chart->GetControlPoint(i);
    curve->Reset();
    for (int i = 0; i < n; ++i) {
        double in[4] = {points[i].x, points[i].y, points[i].z, 1.0}, out[4];
        align->GetMatrix()->MultiplyPoint(in, out);
        curve->AddControlPoint(static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2]));
        // The curve gets the aligned point itself, the chart the same point projected onto the
        // plane. SetControlPoint just stores it, so nothing shown changes until the rebuild after
        // the loop.
        chart->SetControlPoint(i, Plane->ProjectPointOntoPlane(Vector3d(out[0], out[1], out[2]), jaw));
    }
    chart->RebuildFromControlPoints();
}

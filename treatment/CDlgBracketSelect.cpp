// The panel first: its headers name parameters "slots", which Qt defines away.
#include "app/ICaseWindow.h"
#include "scene/SceneRenderer.h"
#include "app/PlanningCase.h"
#include "treatment/CDlgBracketSelect.h"

#include "app/IPanelCaseParts.h"
#include "core/LinearTransformVectors.h"
#include "core/ToothLocalFrame.h"
#include "model/AndrewsPlane.h"
#include "model/ClinicalCrownMajorAxis.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "platform/DialogButtons.h"
#include "scene/CylinderActor.h"
#include "scene/TextLabelFollower.h"
#include "scene/ToolButtonIds.h"
#include "treatment/PanelBracketHost.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <vtkBox.h>
#include <vtkCellLocator.h>
#include <vtkIdList.h>
#include <vtkNew.h>
#include <vtkOBBTree.h>
#include <vtkPoints.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Lets the user check one bracket group, parses that group's text into per-tooth entries and sets
// each bracket where a line through the crown's plane point meets the mesh. InitList must run
// before FillGroupList, whose first-row check sets SelectedGroup, the index PlaceGroup later works
// from. Tooth numbers index the tables here and must stay below this count, which is also the size
// of GaugeLines. Separately, OnToothPicked casts a ray under the pointer and measures from the
// bracket to the crown's highest point. Points pass between scene, crown mesh and pose frame, so
// each helper depends on which one it is given.
constexpr int kSlots = 40;

// A zero vector comes back as zero instead of being divided by its length, so a degenerate
// direction in MolarBracketPoint leaves the point unmoved.
Vector3d Unit(Vector3d v) {
    const double length = v.Length();
    return length > 0 ? v * (1.0 / length) : Vector3d(0, 0, 0);
}

// Tests by exclusion: 4 to 13 and 20 to 29 are the other teeth, so 13 gives false and 14 gives
// true. Numbers outside 1 to 32, such as 0, count as molars too.
bool Molar(int tooth) { return !((tooth >= 4 && tooth <= 13) || (tooth >= 20 && tooth <= 29)); }

}  // namespace

CDlgBracketSelect::CDlgBracketSelect() : Dialog("", nullptr) {}

// The renderer holds its own references to the actors, so dropping the smart pointers would leave
// them in the scene. MainRenderer is a plain pointer: the renderer must still exist when this
// runs.
CDlgBracketSelect::~CDlgBracketSelect() {
    for (auto& pair : GaugeLines)
        for (auto& line : pair)
            if (line && MainRenderer) MainRenderer->RemoveActor(line);
    if (DistanceLabel && MainRenderer) MainRenderer->RemoveActor(DistanceLabel);
}

bool CDlgBracketSelect::CreateHidden(Window* parent) { return CreateModeless(parent) != FALSE; }

// Renderer and Host are both derived from the panel and change with it. A null panel clears the
// three together, which the other methods take as a signal to do nothing.
void CDlgBracketSelect::SetCaseWindow(ICaseWindow* panel) {
    DisplayPanel = panel;
    MainRenderer = panel ? panel->GetCaseSceneRenderer() : nullptr;
    Host = panel ? std::make_unique<PanelBracketHost>(panel) : nullptr;
}

void CDlgBracketSelect::Show(bool show) {
    if (GetSafeHwnd()) ShowWindow(show ? SW_SHOW : SW_HIDE);
}

BOOL CDlgBracketSelect::OnInitDialog() {
    Dialog::OnInitDialog();
    QDialog* d = GetDialogWidget();
    GroupList = new QTableWidget(d);
    GroupList->setObjectName(QString::number(kGroupList));
    GroupList->setSelectionMode(QAbstractItemView::SingleSelection);
    GroupList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GroupList->verticalHeader()->hide();
    GroupList->setShowGrid(true);
    // The signal also fires when code changes a check state, not just on a click. SelectFirstItem
    // relies on that, while Filling shuts it off during bulk changes.
    QObject::connect(GroupList, &QTableWidget::itemChanged, d, [this](QTableWidgetItem* item) { OnItemChanged(item); });
    QPushButton* add = CommandButton(*this, d, "添加托槽", kAdd, ReturnKey::GoesToDialog);
    QPushButton* remove = CommandButton(*this, d, "删除托槽", kDelete, ReturnKey::GoesToDialog);
    QPushButton* level = CommandButton(*this, d, "微调牙齿_使托槽处于同一平面上", kLevel, ReturnKey::GoesToDialog);
    auto* layout = new QVBoxLayout(d);
    layout->addWidget(GroupList);
    auto* row = new QHBoxLayout;
    row->addWidget(add);
    row->addWidget(remove);
    layout->addLayout(row);
    layout->addWidget(level);
    d->resize(300, 260);
    return TRUE;
}

BOOL CDlgBracketSelect::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case kAdd: OnAdd(); return TRUE;
    case kDelete: OnDelete(); return TRUE;
    case kLevel: OnLevelBrackets(); return TRUE;
    default: return Dialog::OnCommand(wParam, lParam);
    }
}

void CDlgBracketSelect::InitList() {
    SelectedGroup = -1;
    if (!GroupList) return;
    GroupList->setColumnCount(2);
    GroupList->setHorizontalHeaderLabels({QString(), QStringLiteral("厂家")});
    // The labels have to be set before this: setHorizontalHeaderLabels creates the header items
    // that are aligned here, and without them horizontalHeaderItem returns null.
    GroupList->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignCenter);
    GroupList->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    GroupList->setColumnWidth(0, 25);
    GroupList->setColumnWidth(1, 250);
}

void CDlgBracketSelect::FillGroupList() {
    if (!GroupList) return;
    IBracketGroupInfo* groups = DisplayPanel ? DisplayPanel->GetCase().GetBracketGroupInfo() : nullptr;
    const std::vector<std::string> names = [&] {
        std::vector<std::string> out;
        if (groups)
            for (const std::string& g : groups->GetGroups()) out.push_back(g.substr(0, g.find(':')));
        return out;
    }();
    // Held until the rows are complete, so that OnItemChanged does not take the unchecked boxes
    // being built for choices of the user.
    Filling = true;
    GroupList->setRowCount(0);
    GroupList->setRowCount(static_cast<int>(names.size()));
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        auto* check = new QTableWidgetItem(QString());
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        check->setCheckState(Qt::Unchecked);
        GroupList->setItem(i, 0, check);
        auto* name = new QTableWidgetItem(QString::fromStdString(names[static_cast<std::size_t>(i)]));
        name->setFlags(Qt::ItemIsEnabled);
        GroupList->setItem(i, 1, name);
    }
    Filling = false;
    SelectedGroup = -1;
    // Has to come after Filling is cleared, or the check it sets would be ignored and
    // SelectedGroup would stay -1.
    SelectFirstItem();
}

void CDlgBracketSelect::SelectFirstItem() {
    if (!GroupList || GroupList->rowCount() == 0) return;
    GroupList->item(0, 0)->setCheckState(Qt::Checked);
    // Checking an already checked row changes nothing; the group still counts.
    if (SelectedGroup != 0) OnItemChanged(GroupList->item(0, 0));
}

// Cases up to version 3.0 keep brackets in the attachment collection, later ones in a collection
// of their own. Adding, deleting, levelling and the gauge all go through here, so they work on the
// same items.
IToothButtonCollection* CDlgBracketSelect::Collection() const {
    if (!DisplayPanel) return nullptr;
    return DisplayPanel->GetCase().GetDataVersion() <= 3.0f ? DisplayPanel->GetCase().GetAttachmentCollection()
                                                            : DisplayPanel->GetCase().GetBracketCollection();
}

void CDlgBracketSelect::OnItemChanged(QTableWidgetItem* item) {
    if (Filling || !item || item->column() != 0) return;
    const int row = item->row();
    IToothButtonCollection* items = Collection();
    if (item->checkState() == Qt::Checked) {
        // Set before the other rows are unchecked. Checking row 2 while row 0 is checked makes
        // this 2 first, so unchecking row 0 cannot look like the user clearing the current choice.
        SelectedGroup = row;
        if (items) items->SetCurrentType(row);
        // A one-of choice: every other row goes unchecked.
        Filling = true;
        for (int r = 0; r < GroupList->rowCount(); ++r)
            if (r != row && GroupList->item(r, 0)) GroupList->item(r, 0)->setCheckState(Qt::Unchecked);
        Filling = false;
    } else if (row == SelectedGroup) {
        // Unchecking the current row leaves no group chosen; PlaceGroup then refuses to place
        // until a row is checked again.
        SelectedGroup = -1;
        if (items) items->SetCurrentType(-1);
    }
}

void CDlgBracketSelect::OnClose() {
    if (DisplayPanel) {
        DisplayPanel->OnAttachmentTool();
        DisplayPanel->ReleaseToolbarButton(toolbutton::kAttachments);
    }
    Dialog::OnClose();
}

// ---- placing ---------------------------------------------------------------------------------

Vector3d CDlgBracketSelect::MolarBracketPoint(ToothActor* tooth, const Vector3d& hit, const Vector3d& normal,
                                              float offsetCorrection) {
    ToothLocalFrame* pose = tooth->GetFrame(1);
    const Vector3d m = tooth->GetMinYPoint();
    // The transform with true takes scene points to the crown mesh, the one with false takes them
    // back. The hit goes from scene to mesh to pose frame, so its Y can be compared with the
    // crown's lowest Y.
    const Vector3d h = pose->WorldToLocalPoint(TransformedPoint(tooth->GetWorldTransformRef(true), hit));
    // The correction is added after the limit, so the total can pass 0.5. With m.y = -4.0 and h.y
    // = -2.5 the difference -1.5 is held at -0.5, and a correction of 0.1 makes the shift -0.4.
    const double s = std::max(-0.5, std::min(0.5, m.y - h.y)) + offsetCorrection;
    const Vector3d x = Unit(TransformedVector(tooth->GetWorldTransformRef(false), pose->GetXAxis()));
    // Perpendicular to both the tooth's X and the plane normal, so the shift stays parallel to the
    // plane. If the two are parallel the product is zero and the hit is returned as it was.
    const Vector3d b = Unit(Vector3d::Cross(x.Negate(), normal));
    return hit + b * s;
}

bool CDlgBracketSelect::PlaceGroup(IToothButtonCollection* items, bool shown) {
    DentalArchAssembly* arch = DisplayPanel->GetCase().Arch();
    ClinicalCrownMajorAxis* axes = DisplayPanel->GetCase().CrownAxes();
    IBracketGroupInfo* groups = DisplayPanel->GetCase().GetBracketGroupInfo();
    if (!arch || !axes || !axes->IsLoaded()) return false;
    // The checked row names the group: the collection's current type is
    // also what the attachment chooser last checked.
    const int groupCount = groups ? static_cast<int>(groups->GetGroups().size()) : 0;
    // Also covers a missing group info: the count is then 0 and any index fails, so groups can be
    // used without a test below.
    if (SelectedGroup < 0 || SelectedGroup >= groupCount) {
        // Brackets placed hidden ask for nothing.
        if (shown || DisplayPanel->GetCase().GetDataVersion() <= 3.0f) AppMessageBox(kNoGroupText, MB_OK);
        return false;
    }
    AndrewsPlane* plane = DisplayPanel->GetCase().GetAndrewsPlane();
    const std::string& group = groups->GetGroups()[static_cast<std::size_t>(SelectedGroup)];
    const std::size_t colon = group.find(':');
    std::string entries = colon == std::string::npos ? group : group.substr(colon + 1);
    // Splits at semicolons. The last entry ends at the text's size, which moves start one past it
    // and ends the loop; a trailing semicolon gives one empty entry, dropped by the field count
    // below.
    for (std::size_t start = 0; start <= entries.size();) {
        std::size_t end = entries.find(';', start);
        if (end == std::string::npos) end = entries.size();
        const std::string entry = entries.substr(start, end - start);
        start = end + 1;
        std::vector<std::string> f;
        for (std::size_t i = 0; i < entry.size();) {
            const std::size_t j = entry.find(' ', i);
            const std::size_t stop = j == std::string::npos ? entry.size() : j;
            // Runs of spaces give empty pieces, which are left out, so "2  5" still yields the two
            // fields "2" and "5".
            if (stop > i) f.push_back(entry.substr(i, stop - i));
            i = stop + 1;
        }
        // Short entries and teeth outside the table are passed over.
        if (f.size() < 5) continue;
        const int type = std::atoi(f[0].c_str()), t = std::atoi(f[1].c_str());
        if (t < 0 || t >= kSlots) continue;
        const float* a = groups->GetAdjustment(t);
        const float none[4] = {0, 0, 0, 0};
        if (!a) a = none;
        // Fields are type, tooth and three angles. For "2 5 1 0 3" with corrections 1, 0, 0 and
        // -0.1, tooth 5 gets angles 2, 0, 3 and offset -0.1. They are set before the tooth is
        // looked up, so a missing or extracted tooth has its numbers updated as well.
        items->SetToothAngles(t, static_cast<float>(std::atof(f[2].c_str())) + a[0],
                              static_cast<float>(std::atof(f[3].c_str())) + a[1],
                              static_cast<float>(std::atof(f[4].c_str())) + a[2]);
        items->SetToothOffset(t, a[3]);
        ToothActor* tooth = arch->GetTooth(t);
        if (!tooth || tooth->IsExtracted()) continue;
        const Vector3d p = axes->GetPlanePoint(t);
        JawAssembly* jaw = tooth->GetJawAssembly();
        const Vector3d y = tooth->GetFrame(0)->GetYAxis();
        // The tooth's Y axis is turned by the jaw's transform before the projection, which expects
        // a scene direction; without a jaw it is used as it stands.
        const Vector3d d = jaw ? jaw->TransformVector(y) : y;
        Vector3d h;
        const int cell = ProjectAlong(tooth, p, d, h);
        if (cell < 0) continue;
        if (Molar(t) && plane) {
            // Numbers below 17 are upper teeth. Other teeth than molars, and molars in a case
            // without a plane, keep the point where the line met the crown.
            const Vector3d n = t < 17 ? plane->GetUpperNormal() : plane->GetLowerNormal();
            h = MolarBracketPoint(tooth, h, n, a[3]);
        }
        const double at[3] = {h.x, h.y, h.z};
        items->PlaceTypedItem(at, cell, tooth, type);
    }
    items->SetUpperVisible(shown && !arch->IsUpperJawHidden());
    items->SetLowerVisible(shown && !arch->IsLowerJawHidden());
    // True means a group was chosen and gone through; entries may still have been skipped for a
    // missing tooth or a line that met nothing.
    return true;
}

// A version 2.5 case shows its brackets whatever their kind; a version 4.0 case shows them if the
// kind is 1.
void CDlgBracketSelect::OnAdd() {
    IToothButtonCollection* items = Collection();
    if (!DisplayPanel || !items) return;
    // Above 3.0 brackets of kind 0 only serve the levelling: placed hidden.
    const bool shown = DisplayPanel->GetCase().GetDataVersion() <= 3.0f || items->GetKind() == 1;
    if (PlaceGroup(items, shown)) DisplayPanel->Redraw();
}

void CDlgBracketSelect::OnDelete() {
    IToothButtonCollection* items = Collection();
    if (!DisplayPanel || !items) return;
    // Goes over the whole slot range, not the teeth of the checked group, so brackets from a group
    // chosen earlier go too.
    for (int slot = 0; slot < kSlots; ++slot) items->DeleteToothItem(slot);
    DisplayPanel->Redraw();
}

void CDlgBracketSelect::OnLevelBrackets() {
    IToothButtonCollection* items = Collection();
    if (!DisplayPanel || !items || !Host) return;
    // The bookmark has to be added before levelling so that it holds the state from before the
    // teeth move. Cancel skips the bookmark, not the levelling.
    if (DisplayPanel->GetCase().GetDataVersion() <= 3.0f &&
        AppMessageBox(kBookmarkQuestion, MB_OKCANCEL | MB_ICONQUESTION) == IDOK)
        Host->OnAddBookmark();
    items->LevelBrackets(Host.get());
    items->LevelBrackets(Host.get());
    DisplayPanel->Redraw();
}

// ---- the gauge ---------------------------------------------------------------------------------

Vector3d CDlgBracketSelect::PoseFrameToScene(ToothActor* tooth, const Vector3d& local) {
    // Goes from pose frame to crown mesh, then to scene. The frame is defined in mesh coordinates,
    // so the two steps cannot be swapped.
    return TransformedPoint(tooth->GetWorldTransformRef(false), tooth->GetFrame(1)->LocalToWorldPoint(local));
}

int CDlgBracketSelect::ProjectAlong(ToothActor* tooth, const Vector3d& point, const Vector3d& direction,
                                    Vector3d& hit) {
    vtkCellLocator* locator = tooth ? tooth->GetCellLocator() : nullptr;
    // Written as a negated comparison so that a NaN length is refused as well as zero.
    const double length = direction.Length();
    if (!locator || !(length > 0)) return -1;
    // The line 5000 either way, met first from its far end behind the point.
    const Vector3d reach = direction * (5000.0 / length);
    vtkTransform* toMesh = tooth->GetWorldTransformRef(true);
    const Vector3d a = TransformedPoint(toMesh, point - reach), b = TransformedPoint(toMesh, point + reach);
    double from[3] = {a.x, a.y, a.z}, to[3] = {b.x, b.y, b.z}, x[3], pcoords[3], t = 0;
    int subId = 0;
    vtkIdType cell = -1;
    // The locator works on the untransformed mesh, hence the line is moved there and the hit moved
    // back. On a miss the caller's hit is left untouched.
    if (!locator->IntersectWithLine(from, to, 0.0, t, x, pcoords, subId, cell) || cell < 0) return -1;
    hit = TransformedPoint(tooth->GetWorldTransformRef(false), Vector3d(x[0], x[1], x[2]));
    return static_cast<int>(cell);
}

ToothActor* CDlgBracketSelect::ToothUnderRay(DentalArchAssembly* arch, const double nearPoint[3],
                                             const double farPoint[3]) {
    if (!arch) return nullptr;
    ToothActor* best = nullptr;
    double bestDistance = std::numeric_limits<double>::max();
    for (int slot = 0; slot < kSlots; ++slot) {
        ToothActor* tooth = arch->GetTooth(slot);
        if (!tooth || !tooth->GetVisibility()) continue;
        if (slot < 17 ? arch->IsUpperJawHidden() : arch->IsLowerJawHidden()) continue;
        // Most teeth are passed by: only a crown whose box the ray meets is searched.
        double bounds[6], along[3], hitBox[3], t = 0;
        tooth->GetBounds(bounds);
        for (int k = 0; k < 3; ++k) along[k] = farPoint[k] - nearPoint[k];
        // The direction is the full near-to-far vector, not a unit one, so the test covers exactly
        // the stretch between the two points.
        if (!vtkBox::IntersectBox(bounds, nearPoint, along, hitBox, t)) continue;
        // The ray in the crown's own coordinates, where its locator is; the
        // parameter along it is the same in both.
        vtkTransform* toMesh = tooth->GetWorldTransformRef(true);
        double a[3], b[3], x[3], pcoords[3], along01 = 0;
        int subId = 0;
        toMesh->TransformPoint(nearPoint, a);
        toMesh->TransformPoint(farPoint, b);
        vtkCellLocator* locator = tooth->GetCellLocator();
        // Holds the fraction of the ray covered, comparable between teeth despite their own
        // transforms. A hit at 0.42 beats one at 0.47, and on a tie the lower slot stays.
        if (locator && locator->IntersectWithLine(a, b, 0.0, along01, x, pcoords, subId) && along01 < bestDistance) {
            bestDistance = along01;
            best = tooth;
        }
    }
    return best;
}

CylinderActor* CDlgBracketSelect::GetGaugeLine(int slot, int line) const {
    if (slot < 0 || slot >= kSlots || line < 0 || line > 1) return nullptr;
    return GaugeLines[slot][line];
}

bool CDlgBracketSelect::JawHidden(int slot) const {
    DentalArchAssembly* arch = DisplayPanel ? DisplayPanel->GetCase().Arch() : nullptr;
    // Without an arch the jaw counts as hidden, which makes ShowDistanceLabel hide its label.
    if (!arch) return true;
    return slot > 16 ? arch->IsLowerJawHidden() : arch->IsUpperJawHidden();
}

// Both points come in crown mesh coordinates. They go to the pose frame, where the same offset is
// added to each, so the two lines run parallel and turn with the tooth: a start at (1, 2, 0) ends
// at (-5, -4, 0).
void CDlgBracketSelect::RebuildGaugeLines(int slot, ToothActor* tooth, const Vector3d& highest,
                                          const Vector3d& base) {
    ToothLocalFrame* pose = tooth->GetFrame(1);
    const Vector3d starts[2] = {pose->WorldToLocalPoint(base), pose->WorldToLocalPoint(highest)};
    const Vector3d reach(-6, -6, 0);
    for (int k = 0; k < 2; ++k) {
        const Vector3d from = PoseFrameToScene(tooth, starts[k]);
        const Vector3d to = PoseFrameToScene(tooth, starts[k] + reach);
        // Made once per tooth, then placed again as the pointer comes back.
        if (GaugeLines[slot][k]) {
            GaugeLines[slot][k]->SetEnds(Vector3f(from), Vector3f(to));
            continue;
        }
        // New hands over a reference that the smart pointer takes as its own; a plain assignment
        // would add a second one and leak the actor.
        GaugeLines[slot][k].TakeReference(CylinderActor::New(Vector3f(from), Vector3f(to), kGaugeRadius));
        GaugeLines[slot][k]->GetProperty()->SetColor(1, 0, 0);
        GaugeLines[slot][k]->PickableOff();
        // Starts hidden; ShowToothLabels turns the pair on once both lines exist.
        GaugeLines[slot][k]->SetVisibility(false);
        if (MainRenderer) MainRenderer->AddActor(GaugeLines[slot][k]);
    }
}

void CDlgBracketSelect::ShowDistanceLabel(const std::string& text, int slot) {
    DentalArchAssembly* arch = DisplayPanel ? DisplayPanel->GetCase().Arch() : nullptr;
    ToothActor* tooth = arch && slot >= 0 && slot < kSlots ? arch->GetTooth(slot) : nullptr;
    if (!tooth || JawHidden(slot)) {
        if (DistanceLabel) DistanceLabel->SetVisibility(false);
        return;
    }
    if (!DistanceLabel) {
        DistanceLabel = vtkSmartPointer<TextLabelFollower>::New();
        DistanceLabel->PickableOff();
        if (MainRenderer) MainRenderer->AddActor(DistanceLabel);
    }
    DistanceLabel->SetVisibility(true);
    DistanceLabel->SetText(text.substr(0, 49).c_str());
    // The anchor is a fixed point of the pose frame, so the label keeps its place beside the tooth
    // when the tooth or jaw moves between calls.
    DistanceLabel->SetAnchorPoint(PoseFrameToScene(tooth, Vector3d(0, -7, 0)));
    DistanceLabel->SetScale(kLabelScale, kLabelScale, kLabelScale);
    // Set on each showing because the label is shared by the teeth and kept between calls, while
    // the renderer's active camera may have been replaced.
    if (MainRenderer) DistanceLabel->SetCamera(MainRenderer->GetActiveCamera());
    DistanceLabel->GetProperty()->SetColor(0, 0, 1);
}

void CDlgBracketSelect::OnToothPicked(int x, int y) {
    IToothButtonCollection* items = Collection();
    SceneRenderer* scene = DisplayPanel ? DisplayPanel->GetSceneRenderer() : nullptr;
    ClinicalCrownMajorAxis* axes = DisplayPanel ? DisplayPanel->GetCase().CrownAxes() : nullptr;
    if (!items || !scene || !axes) return;
    double nearPoint[4], farPoint[4];
    // Depth 0 is the near end of the view and depth 1 the far end, so the two points span what is
    // visible under the pointer.
    scene->DisplayToWorld(x, y, 0.0, nearPoint);
    scene->DisplayToWorld(x, y, 1.0, farPoint);
    HoverTooth = ToothUnderRay(DisplayPanel->GetCase().Arch(), nearPoint, farPoint);
    if (!HoverTooth) return;
    const int slot = HoverTooth->GetToothNumber();
    double base[3];
    if (slot < 0 || slot >= kSlots || !items->HasToothItem(slot) || !items->GetToothItemPoint(slot, base)) return;
    // Both ends in the crown's own coordinates.
    const Vector3d b = TransformedPoint(HoverTooth->GetWorldTransformRef(true), Vector3d(base[0], base[1], base[2]));
    const Vector3d g = axes->GetHighestPoint(slot);
    RebuildGaugeLines(slot, HoverTooth, g, b);
    char text[64];
    // Both ends are in the crown's own coordinates, so the tooth's place in the scene does not
    // enter the distance. A length of 4.237 reads "4.24mm".
    std::snprintf(text, sizeof text, "%0.2fmm", (g - b).Length());
    ShowDistanceLabel(text, slot);
    // Hides the lines of the tooth met before, then shows this one's. The lines must be built by
    // now, since ShowToothLabels passes over slots without them. No redraw happens here.
    ShowToothLabels(false, -1);
    ShowToothLabels(true, slot);
}

void CDlgBracketSelect::ShowToothLabels(bool show, int slot) {
    DentalArchAssembly* arch = DisplayPanel ? DisplayPanel->GetCase().Arch() : nullptr;
    // A negative slot means the whole table; a slot of 40 or more runs no pass of the loop.
    const int first = slot < 0 ? 0 : slot, last = slot < 0 ? kSlots - 1 : slot;
    for (int s = first; s <= last && s < kSlots; ++s) {
        if (!arch || !arch->GetTooth(s) || !GaugeLines[s][0] || !GaugeLines[s][1]) continue;
        GaugeLines[s][0]->SetVisibility(show);
        GaugeLines[s][1]->SetVisibility(show);
    }
    // There is one label for the whole window, so it follows the flag even when the slot had no
    // lines to switch.
    if (DistanceLabel) DistanceLabel->SetVisibility(show);
}

/*
 * Shows tooth-width sums, arch lengths and Bolton indices in a modeless window, and marks a picked
 * tooth's width in the 3D scene. Numbers are pulled from the model by UpdateValues or pushed in by
 * SetArchLength, kept in members and copied to the edits by RefreshEdits, so they may arrive
 * before the window exists. The scene part keeps two bars for each of 40 tooth slots and one label
 * shared by them all. Bars are built hidden at the tooth's current pose, and a pick rebuilds and
 * reveals those of its own slot.
 */
#include "analysis/CDlgShowCrowded.h"

#include "analysis/CrowdingRules.h"
#include "app/ICaseWindow.h"
#include "app/PlanningCase.h"
#include "app/IPanelCaseParts.h"
#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "platform/DialogButtons.h"
#include "scene/CylinderActor.h"
#include "scene/SceneRenderer.h"
#include "scene/TextLabelFollower.h"
#include "scene/ToolButtonIds.h"

#include <QDialog>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <vtkNew.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kPi = 3.14159265358979323846;

constexpr float kBarRadius = 0.1f;
constexpr double kBarLength = 10.0;   // mm along the tooth's -Y
// Lies 3 mm beyond the bars' far ends, so the label stands clear of them.
constexpr double kLabelDepth = 13.0;  // mm along the tooth's -Y
constexpr double kLabelScale = 1.7;

constexpr const char* kHelpText =
    "1) To perform a crowding analysis, a doctor needs to place arch definition points on the corresponding teeth. "
    "To place an arch definition point, double click on the location on any of the tooth chosen. Vexalin connects "
    "these defining points and calculates the arch length. The spacing/crowding analysis results are displayed in "
    "millimeters accordingly;\n2) To delete an existing arch characteristic point, double click on that point again.";

// A point of the tooth's pose frame carried to the world.
Vector3f PoseFramePoint(ToothActor* tooth, double x, double y) {
    // Two steps: the frame turns the point into the tooth's own coordinates, then the tooth's
    // transform carries it into the scene. The result is a snapshot, so whatever is placed with it
    // does not follow a tooth that moves later.
    Vector3d local = tooth->GetFrame(1)->LocalToWorldPoint(Vector3d(x, y, 0));
    vtkNew<vtkTransform> world;
    tooth->GetWorldTransform(world, false);
    double out[3];
    // Passing the address of x relies on Vector3d holding x, y and z as three consecutive doubles.
    world->TransformPoint(&local.x, out);
    return Vector3f(float(out[0]), float(out[1]), float(out[2]));
}

bool JawHidden(DentalArchAssembly* arch, int slot) {
    // Slots up to 16 count as upper and those from 17 on as lower.
    return slot > 16 ? arch->IsLowerJawHidden() : arch->IsUpperJawHidden();
}

// The window's picture: an arch seen from above with red points joined in order.
QPixmap ArchPicture() {
    QPixmap pixmap(334, 150);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(167, 20);
    const double rx = 130, ry = 115;
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.setBrush(QColor(238, 232, 214));
    QPolygonF arch;
    for (int i = 0; i <= 12; ++i) {
        // The angle runs from 0.08 to 0.92 of a half turn in 13 points, left to right. The middle
        // one, i = 6, has a = pi / 2 and lands at (167, 135); its circle of radius 12 ends at y =
        // 147, just inside the 150-pixel picture.
        const double a = kPi * (0.08 + 0.84 * i / 12.0);
        const QPointF c(centre.x() - rx * std::cos(a), centre.y() + ry * std::sin(a));
        p.drawEllipse(c, 12, 12);
        arch << c;
    }
    p.setPen(QPen(Qt::red, 2));
    p.drawPolyline(arch);
    p.setBrush(Qt::red);
    // The red points are drawn after the line and the tooth circles so that they stay on top.
    for (const QPointF& c : arch) p.drawEllipse(c, 3, 3);
    return pixmap;
}

}  // namespace

CDlgShowCrowded::CDlgShowCrowded() : Dialog(kCaption) {}

// Takes the actors out of the scene. The renderer is a plain pointer, so one that was set must
// still be alive at this point.
CDlgShowCrowded::~CDlgShowCrowded() { ClearWidthBars(); }

bool CDlgShowCrowded::CreateHidden(Window* parent) { return CreateModeless(parent) != FALSE; }

BOOL CDlgShowCrowded::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(kCaption);
    QDialog* d = GetDialogWidget();
    auto label = [d](const char* text) { return new QLabel(QString::fromUtf8(text), d); };
    auto edit = [d](int id, bool readOnly) {
        auto* e = new QLineEdit(d);
        // The control id doubles as the object name, which is how SetEdit and GetEditText find the
        // field again.
        e->setObjectName(QString::number(id));
        e->setReadOnly(readOnly);
        e->setFixedWidth(70);
        return e;
    };
    QFont operatorFont("Arial");
    operatorFont.setPixelSize(25);
    operatorFont.setBold(true);
    auto op = [&](const char* text) {
        QLabel* l = label(text);
        l->setFont(operatorFont);
        return l;
    };

    auto* crowding = new QGroupBox(QStringLiteral("Spacing/Crowding Analysis (Unit:mm)"), d);
    auto* help = label(kHelpText);
    help->setWordWrap(true);
    auto* picture = new QLabel(d);
    picture->setObjectName(QString::number(kPicture));
    picture->setPixmap(ArchPicture());
    auto* grid = new QGridLayout;
    grid->addWidget(label("Sum of teeth Width(5-5)"), 0, 1);
    grid->addWidget(label("Arch Length"), 0, 3);
    grid->addWidget(label("Difference"), 0, 5);
    grid->addWidget(label("Upper Arch"), 1, 0);
    grid->addWidget(edit(kUpperSum55, false), 1, 1);
    grid->addWidget(op("-"), 1, 2);
    grid->addWidget(edit(kUpperLength, false), 1, 3);
    grid->addWidget(op("="), 1, 4);
    grid->addWidget(edit(kUpperDifference, false), 1, 5);
    grid->addWidget(label("Lower Arch"), 2, 0);
    grid->addWidget(edit(kLowerSum55, false), 2, 1);
    grid->addWidget(op("-"), 2, 2);
    grid->addWidget(edit(kLowerLength, false), 2, 3);
    grid->addWidget(op("="), 2, 4);
    grid->addWidget(edit(kLowerDifference, false), 2, 5);
    grid->addWidget(CommandButton(*this, d, "Redraw", kRedraw, ReturnKey::GoesToDialog), 3, 5);
    auto* crowdingLayout = new QVBoxLayout(crowding);
    crowdingLayout->addWidget(help);
    crowdingLayout->addWidget(picture, 0, Qt::AlignHCenter);
    crowdingLayout->addLayout(grid);

    auto* bolton = new QGroupBox(QStringLiteral("Bolton Index Analysis"), d);
    auto* boltonGrid = new QGridLayout(bolton);
    const struct {
        const char* text;
        int id;
        bool unit;
    } rows[] = {
        {"Sum of width of teeth 3-3(Upper Arch):", kUpperSum33, true},
        {"Sum of width of teeth 3-3(Lower Arch):", kLowerSum33, true},
        {"Index:", kIndex33, false},
        {"Sum of width of teeth 6-6(Upper Arch):", kUpperSum66, true},
        {"Sum of width of teeth 6-6(Lower Arch):", kLowerSum66, true},
        {"Index:", kIndex66, false},
    };
    for (int r = 0; r < 6; ++r) {
        boltonGrid->addWidget(label(rows[r].text), r, 0);
        boltonGrid->addWidget(edit(rows[r].id, true), r, 1);
        if (rows[r].unit) boltonGrid->addWidget(label("mm"), r, 2);
    }

    auto* layout = new QVBoxLayout(d);
    layout->addWidget(crowding);
    layout->addWidget(bolton);
    d->resize(520, 640);
    // Values set before the window existed were stored but not shown, because SetEdit does nothing
    // without a window; this brings the new edits up to date.
    RefreshEdits();
    return TRUE;
}

BOOL CDlgShowCrowded::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kRedraw) {
        OnRedraw();
        return TRUE;
    }
    return Dialog::OnCommand(wParam, lParam);
}

// Hides the window instead of destroying it, so the same object can be shown again with its values
// kept. The tool is called only while the crowding mode is on, whereas the toolbar button is
// released in either case.
void CDlgShowCrowded::OnClose() {
    ShowWidthBars(false);
    if (panel) {
        if (panel->IsCrowdingMode()) panel->OnCrowdingTool();
        panel->ReleaseToolbarButton(toolbutton::kCrowding);
    }
    Show(false);
}

void CDlgShowCrowded::OnRedraw() {
    if (model) model->ResetCurrentArch();
    if (panel) panel->Redraw();
}

void CDlgShowCrowded::SetEdit(int id, const std::string& text) {
    QDialog* d = GetSafeHwnd() ? GetDialogWidget() : nullptr;
    if (!d) return;
    if (auto* e = d->findChild<QLineEdit*>(QString::number(id))) e->setText(QString::fromStdString(text));
}

std::string CDlgShowCrowded::GetEditText(int id) const {
    QDialog* d = GetSafeHwnd() ? GetDialogWidget() : nullptr;
    auto* e = d ? d->findChild<QLineEdit*>(QString::number(id)) : nullptr;
    return e ? e->text().toStdString() : std::string();
}

void CDlgShowCrowded::RefreshEdits() {
    using crowding::FormatHundredths;
    SetEdit(kUpperSum55, FormatHundredths(sum55[0]));
    SetEdit(kLowerSum55, FormatHundredths(sum55[1]));
    SetEdit(kUpperLength, FormatHundredths(length[0]));
    SetEdit(kLowerLength, FormatHundredths(length[1]));
    SetEdit(kUpperDifference, FormatHundredths(difference[0]));
    SetEdit(kLowerDifference, FormatHundredths(difference[1]));
    SetEdit(kUpperSum33, texts33[0]);
    SetEdit(kLowerSum33, texts33[1]);
    SetEdit(kIndex33, index33);
    SetEdit(kUpperSum66, texts66[0]);
    SetEdit(kLowerSum66, texts66[1]);
    SetEdit(kIndex66, index66);
}

void CDlgShowCrowded::UpdateValues() {
    if (!model) return;
    using crowding::FormatHundredths;
    for (int jaw = 0; jaw < 2; ++jaw) {
        // The cut value is what gets stored, so SetArchLength subtracts from the same figure that
        // the edit shows.
        sum55[jaw] = crowding::CutToHundredths(model->GetSum5to5(jaw));
        texts33[jaw] = FormatHundredths(model->GetSum3to3(jaw));
        texts66[jaw] = FormatHundredths(model->GetSum6to6(jaw));
    }
    // The lower jaw's sum (index 1) goes first and the upper jaw's second; swapping them would
    // change the index.
    index33 = crowding::FormatIndex(model->GetSum3to3(1), model->GetSum3to3(0));
    index66 = crowding::FormatIndex(model->GetSum6to6(1), model->GetSum6to6(0));
    RefreshEdits();
}

// Works from the 5-5 sum that UpdateValues last stored, so the sums have to be current before a
// length is passed in. A sum of 48.25 and a length of 50 give -1.75: a negative difference means
// the arch is longer than the teeth are wide together. Any jaw other than 0 counts as the lower
// one.
void CDlgShowCrowded::SetArchLength(int jaw, float value) {
    const int j = jaw == 0 ? 0 : 1;
    length[j] = value;
    difference[j] = crowding::CutToHundredths(sum55[j] - value);
    RefreshEdits();
}

void CDlgShowCrowded::RebuildWidthBars() {
    for (int slot = 0; slot < 40; ++slot) RebuildToothWidthBars(slot);
}

void CDlgShowCrowded::RebuildToothWidthBars(int slot) {
    if (slot < 0 || slot >= 40) return;
    // The old bars go first, even if the slot turns out to have no tooth, so that an emptied slot
    // leaves none behind in the scene.
    for (auto& bar : bars[slot]) {
        if (bar && renderer) renderer->RemoveActor(bar);
        bar = nullptr;
    }
    DentalArchAssembly* arch = panel ? panel->GetCase().Arch() : nullptr;
    ToothActor* tooth = arch ? arch->GetTooth(slot) : nullptr;
    if (!tooth) return;
    // Only the x of each extreme point is used; both bars start at y = 0 in the pose frame and run
    // 10 mm along its -Y, which keeps them parallel.
    const double xs[2] = {tooth->GetMaxXPoint().x, tooth->GetMinXPoint().x};
    for (int i = 0; i < 2; ++i) {
        // New hands over a reference that the caller owns. TakeReference adopts it without adding
        // another, so dropping the smart pointer later can free the actor.
        bars[slot][i].TakeReference(
            CylinderActor::New(PoseFramePoint(tooth, xs[i], 0), PoseFramePoint(tooth, xs[i], -kBarLength), kBarRadius));
        bars[slot][i]->GetProperty()->SetColor(1, 0, 0);
        // Keeps the bars out of picking, so that a click on one can still reach the tooth behind
        // it.
        bars[slot][i]->PickableOff();
        bars[slot][i]->SetVisibility(false);
        if (renderer) renderer->AddActor(bars[slot][i]);
    }
}

void CDlgShowCrowded::ShowWidthBars(bool show) {
    DentalArchAssembly* arch = panel ? panel->GetCase().Arch() : nullptr;
    for (int slot = 0; slot < 40; ++slot) {
        // Slots without a tooth are passed over, but the shared label below is switched in any
        // case, even without an arch.
        if (!arch || !arch->GetTooth(slot)) continue;
        for (auto& bar : bars[slot])
            if (bar) bar->SetVisibility(show);
    }
    if (widthLabel) widthLabel->SetVisibility(show);
}

void CDlgShowCrowded::ShowToothWidthBars(int slot, bool show) {
    DentalArchAssembly* arch = panel ? panel->GetCase().Arch() : nullptr;
    // For a hidden jaw this returns before touching anything, whether asked to show or to hide.
    if (slot < 0 || slot >= 40 || !arch || !arch->GetTooth(slot) || JawHidden(arch, slot)) return;
    for (auto& bar : bars[slot])
        if (bar) bar->SetVisibility(show);
    if (widthLabel) widthLabel->SetVisibility(show);
}

void CDlgShowCrowded::ShowWidthLabel(const std::string& text, int slot) {
    DentalArchAssembly* arch = panel ? panel->GetCase().Arch() : nullptr;
    ToothActor* tooth = arch && slot >= 0 && slot < 40 ? arch->GetTooth(slot) : nullptr;
    // Without a tooth to stand at, or with its jaw hidden, a label left from an earlier tooth is
    // hidden rather than kept with an outdated width.
    if (!tooth || JawHidden(arch, slot)) {
        if (widthLabel) widthLabel->SetVisibility(false);
        return;
    }
    // Made at the first use and then reused, so each later call only moves it and changes its
    // text.
    if (!widthLabel) {
        widthLabel = vtkSmartPointer<TextLabelFollower>::New();
        widthLabel->PickableOff();
        if (renderer) renderer->AddActor(widthLabel);
    }
    widthLabel->SetVisibility(true);
    widthLabel->SetText(text.substr(0, 49).c_str());
    widthLabel->SetAnchorPoint(Vector3d(PoseFramePoint(tooth, 0, -kLabelDepth)));
    widthLabel->SetScale(kLabelScale, kLabelScale, kLabelScale);
    if (renderer) widthLabel->SetCamera(renderer->GetActiveCamera());
    widthLabel->GetProperty()->SetColor(1, 1, 1);
}

void CDlgShowCrowded::ClearWidthBars() {
    for (auto& slot : bars)
        for (auto& bar : slot) {
            if (bar && renderer) renderer->RemoveActor(bar);
            bar = nullptr;
        }
    if (widthLabel && renderer) renderer->RemoveActor(widthLabel);
    widthLabel = nullptr;
    // The tooth belongs to the arch and is not owned here, so the pointer is dropped together with
    // the actors.
    pickedTooth = nullptr;
}

void CDlgShowCrowded::OnPickTooth(int x, int y) {
    if (!panel || !panel->GetSceneRenderer() || !panel->GetTeethAssembly()) return;
    ToothActor* tooth = ToothActor::SafeDownCast(panel->GetSceneRenderer()->PickInAssembly(x, y, panel->GetTeethAssembly()));
    // A click that meets no tooth leaves the previous read-out standing.
    if (!tooth) return;
    pickedTooth = tooth;
    // The tooth's name is read as its slot number, so "13" addresses slot 13.
    const int n = std::atoi(tooth->GetName().c_str());
    RebuildToothWidthBars(n);
    char text[64];
    // The width is rounded here, unlike the sums, which are cut: 7.346 reads "7.35mm".
    std::snprintf(text, sizeof text, "%0.2fmm", static_cast<double>(tooth->GetWidthX()));
    ShowWidthLabel(text, n);
    // Hiding everything has to come before showing the picked slot. This call also hides the label
    // that was just placed, and the next one turns it on again along with the two bars.
    ShowWidthBars(false);
    ShowToothWidthBars(n, true);
    panel->Redraw();
}

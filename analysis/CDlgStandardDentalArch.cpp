/*
 * Lays the controls of three tabs into one grid and shows one tab's group at a time by hiding the
 * others. A click arrives in OnCommand as a control id; chart adjustments go on through OnButton
 * to chartOps, after which the panel is redrawn. chartOps is either the adapter around the chart
 * library or a target set from outside, and it may be null. The show and hide commands read the
 * jaws' hidden flags afresh from the panel's arch. Widgets are looked up by object name, which is
 * the control id as text.
 */
#include "analysis/CDlgStandardDentalArch.h"

#include "analysis/ButtonPictures.h"

#include "app/ICaseWindow.h"
#include "app/IPanelCaseParts.h"
#include "app/PlanningCase.h"
#include "model/AndrewsPlane.h"
#include "model/ArchFormChartLibrary.h"
#include "model/ClinicalCrownMajorAxis.h"
#include "model/DentalArchAssembly.h"
#include "model/OcclusalPlane.h"
#include "platform/DialogButtons.h"
#include "scene/ToolButtonIds.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Adapts the library to the interface by plain forwarding. It holds a bare pointer and does not
// own the library, so the library must outlive it or be replaced through SetChartLibrary first.
class LibraryCharts : public IStandardArchCharts {
public:
    explicit LibraryCharts(ArchFormChartLibrary* library) : charts(library) {}
    void ShowChart(bool show, int jaw) override { charts->ShowChart(show, jaw); }
    void ZoomIn() override { charts->ZoomIn(); }
    void ZoomOut() override { charts->ZoomOut(); }
    void MoveUpDown(int steps) override { charts->MoveUpDown(steps); }
    void MoveLeftRight(int steps) override { charts->MoveLeftRight(steps); }
    void RotateCounterClockwise() override { charts->RotateCounterClockwise(); }
    void RotateClockwise() override { charts->RotateClockwise(); }
    void MovePointPair(int index, float amount) override { charts->MovePointPair(index, amount); }
    void ReloadChart(const std::string& programFolder) override { charts->ReloadChart(programFolder); }

private:
    ArchFormChartLibrary* charts;  // the overlay's
};

using D = CDlgStandardDentalArch;
// These two lists are the groups that the page methods show or hide as a whole and EnableControls
// switches together. A control added to a page belongs in its list too, or it stays visible on the
// other pages.
const std::initializer_list<int> kPointPairs = {D::kPointPairTopMinus, D::kPointPairTopPlus, D::kPointPairMiddleMinus,
                                                D::kPointPairMiddlePlus, D::kPointPairBottomMinus, D::kPointPairBottomPlus};
const std::initializer_list<int> kPositionControls = {D::kUp, D::kLeft, D::kRight, D::kDown, D::kCounterClockwise,
                                                      D::kClockwise, D::kRotationLabel, D::kPanLabel};

// The horizontal bar is drawn for both signs; plus adds the vertical one through the same centre,
// (10, 10).
QPixmap SignPicture(bool plus) {
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(QColor(40, 90, 160), 3));
    p.drawLine(4, 10, 16, 10);
    if (plus) p.drawLine(10, 4, 10, 16);
    return pixmap;
}

// An arch outline with its point pairs a, b and c from front to back.
QPixmap PointPairPicture() {
    QPixmap pixmap(140, 110);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 2));
    QPainterPath arch;
    arch.moveTo(20, 100);
    arch.cubicTo(15, 20, 125, 20, 120, 100);
    p.drawPath(arch);
    // t is a fraction of the outline's length, and each pair is drawn at t and 1 - t. So b lies at
    // 0.28 and 0.72, c at 0.08 and 0.92, while a falls on 0.5 both times, at the top of the arch.
    const struct {
        double t;
        const char* name;
    } pairs[] = {{0.5, "a"}, {0.28, "b"}, {0.08, "c"}};
    p.setFont(QFont("Liberation Sans", 9, QFont::Bold));
    for (const auto& pair : pairs) {
        for (double t : {pair.t, 1 - pair.t}) {
            const QPointF at = arch.pointAtPercent(t);
            p.setBrush(Qt::red);
            p.setPen(Qt::NoPen);
            p.drawEllipse(at, 4, 4);
            p.setPen(Qt::black);
            // Names stand outside the outline: left of the dot on the first half, right of it on
            // the second. The middle point is left out here because the inner loop meets it twice;
            // its name is drawn once, above the dot, after that loop.
            if (t != 0.5 || pair.t != 0.5) p.drawText(at + QPointF(t < 0.5 ? -14 : 7, 4), pair.name);
        }
        if (pair.t == 0.5) p.drawText(arch.pointAtPercent(0.5) + QPointF(-3, -8), pair.name);
    }
    return pixmap;
}

}  // namespace

CDlgStandardDentalArch::CDlgStandardDentalArch() : Dialog("Std. Arch") {}

CDlgStandardDentalArch::~CDlgStandardDentalArch() = default;

void CDlgStandardDentalArch::SetChartLibrary(ArchFormChartLibrary* library) {
    // Must be worked out before libraryCharts is replaced, since that destroys the adapter
    // chartOps may point to. A target set through SetCharts differs from the adapter and is kept.
    // Otherwise chartOps follows the new adapter, or becomes null with a null library, and the
    // chart buttons then do nothing.
    const bool followedLibrary = !chartOps || chartOps == libraryCharts.get();
    libraryCharts = library ? std::make_unique<LibraryCharts>(library) : nullptr;
    if (followedLibrary) chartOps = libraryCharts.get();
}

BOOL CDlgStandardDentalArch::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText("Std. Arch");
    QDialog* d = GetDialogWidget();
    auto button = [this, d](int id, const char* text) {
        return CommandButton(*this, d, text, id, ReturnKey::GoesToDialog);
    };
    auto picture = [&](int id, const QPixmap& pixmap) {
        QPushButton* b = button(id, "");
        b->setIcon(QIcon(pixmap));
        b->setIconSize(pixmap.size());
        return b;
    };
    // The id goes into the object name because EnableIds and ShowIds find widgets by it; a label
    // without it could not be hidden with its page.
    auto label = [d](int id, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), d);
        l->setObjectName(QString::number(id));
        return l;
    };
    auto* layout = new QVBoxLayout(d);
    auto* top = new QGridLayout;
    top->addWidget(button(kShowStdArch, "Display Std. Arch"), 0, 0);
    top->addWidget(button(kHideStdArch, "Hide Std. Arch"), 0, 1);
    top->addWidget(button(kShowPlane, "Display Occlusal Plane"), 1, 0);
    top->addWidget(button(kHidePlane, "Hide Occlusal Plane"), 1, 1);
    layout->addLayout(top);
    layout->addWidget(label(kHeading, "Adjust Std. Arch"));
    tabs = new QTabBar(d);
    tabs->setObjectName(QString::number(kTab));
    tabs->addTab(QStringLiteral("Position"));
    tabs->addTab(QStringLiteral("Size"));
    tabs->addTab(QStringLiteral("Shape"));
    // Connected after the tabs are added, because adding the first tab to an empty bar already
    // signals a change of page, before the page's controls exist. The first page is set by
    // ShowPositionPage at the end instead.
    QObject::connect(tabs, &QTabBar::currentChanged, Receiver(), [this](int page) {
        if (page == 0) ShowPositionPage();
        if (page == 1) ShowSizePage();
        if (page == 2) ShowShapePage();
    });
    layout->addWidget(tabs);

    // Rows 0 to 3 hold the position controls, row 4 the zoom buttons, and rows 5 to 7 the point
    // pairs with the picture spanning the three columns between minus and plus. Hidden widgets
    // take no room, so the shown group closes up.
    auto* pages = new QGridLayout;
    pages->addWidget(label(kPanLabel, "Pan"), 0, 0);
    pages->addWidget(picture(kUp, buttonpictures::Arrow(90, false, 24)), 0, 2);
    pages->addWidget(picture(kLeft, buttonpictures::Arrow(180, false, 24)), 1, 1);
    pages->addWidget(picture(kRight, buttonpictures::Arrow(0, false, 24)), 1, 3);
    pages->addWidget(picture(kDown, buttonpictures::Arrow(270, false, 24)), 2, 2);
    pages->addWidget(label(kRotationLabel, "Rotation"), 3, 0);
    pages->addWidget(button(kCounterClockwise, "Counter-clockwise"), 3, 1, 1, 2);
    pages->addWidget(button(kClockwise, "Clockwise"), 3, 3, 1, 2);
    pages->addWidget(button(kZoomOut, "Zoom Out"), 4, 1, 1, 2);
    pages->addWidget(button(kZoomIn, "Zoom In"), 4, 3, 1, 2);
    pages->addWidget(picture(kPointPairTopMinus, SignPicture(false)), 5, 0);
    pages->addWidget(picture(kPointPairTopPlus, SignPicture(true)), 5, 4);
    pages->addWidget(picture(kPointPairMiddleMinus, SignPicture(false)), 6, 0);
    pages->addWidget(picture(kPointPairMiddlePlus, SignPicture(true)), 6, 4);
    pages->addWidget(picture(kPointPairBottomMinus, SignPicture(false)), 7, 0);
    pages->addWidget(picture(kPointPairBottomPlus, SignPicture(true)), 7, 4);
    auto* shape = label(kPicture, "");
    shape->setPixmap(PointPairPicture());
    pages->addWidget(shape, 5, 1, 3, 3, Qt::AlignCenter);
    layout->addLayout(pages);
    layout->addStretch(1);
    // Sized for its largest page: switching pages must not grow the window
    // past where the panel placed it (off the screen's bottom edge).
    ShowIds(kPointPairs, true);
    ShowIds(kPositionControls, true);
    ShowIds({kZoomOut, kZoomIn, kPicture}, true);
    const QSize largest = d->sizeHint();
    d->setMinimumSize(largest);
    // Each side only grows: a dialog of 300 by 200 with a hint of 260 by 420 becomes 300 by 420.
    // The hint is taken while every group is shown, so ShowPositionPage must come after it.
    d->resize(std::max(d->width(), largest.width()), std::max(d->height(), largest.height()));
    ShowPositionPage();
    return TRUE;
}

BOOL CDlgStandardDentalArch::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    switch (id) {
    case kShowStdArch: OnShowStdArch(); return TRUE;
    case kHideStdArch: OnHideStdArch(); return TRUE;
    case kShowPlane: OnShowOcclusalPlane(); return TRUE;
    case kHidePlane: OnHideOcclusalPlane(); return TRUE;
    case kZoomOut: case kZoomIn: case kUp: case kDown: case kLeft: case kRight: case kCounterClockwise:
    case kClockwise: case kPointPairTopMinus: case kPointPairTopPlus: case kPointPairMiddleMinus:
    case kPointPairMiddlePlus: case kPointPairBottomMinus: case kPointPairBottomPlus:
        OnButton(id);
        return TRUE;
    default: return Dialog::OnCommand(wParam, lParam);
    }
}

// Switches the tool off in the panel if it is still on and releases its toolbar button, then hides
// the window. The window is kept, so it can be shown again with its state.
void CDlgStandardDentalArch::OnClose() {
    if (panel) {
        if (panel->IsStandardArchOn()) panel->OnStandardArchTool();
        panel->ReleaseToolbarButton(toolbutton::kStandardArch);
    }
    Show(false);
}

// Both jaws hidden also gives true; both shown gives false. True implies that panel and its arch
// exist, which is why callers use them afterwards without a check of their own.
bool CDlgStandardDentalArch::OneJawShown() const {
    DentalArchAssembly* arch = panel ? panel->GetCase().Arch() : nullptr;
    return arch && (arch->IsUpperJawHidden() || arch->IsLowerJawHidden());
}

void CDlgStandardDentalArch::Render() {
    if (panel) panel->Redraw();
}

// The sign carries the direction: up and right pass 1, down and left pass -1. Point pairs are
// numbered from the bottom row up, so the top minus button passes index 2 and -0.5. An id that is
// not a chart button returns before the redraw.
void CDlgStandardDentalArch::OnButton(int id) {
    if (!OneJawShown() || !chartOps) return;
    switch (id) {
    case kZoomOut: chartOps->ZoomOut(); break;
    case kZoomIn: chartOps->ZoomIn(); break;
    case kUp: chartOps->MoveUpDown(1); break;
    case kDown: chartOps->MoveUpDown(-1); break;
    case kLeft: chartOps->MoveLeftRight(-1); break;
    case kRight: chartOps->MoveLeftRight(1); break;
    case kCounterClockwise: chartOps->RotateCounterClockwise(); break;
    case kClockwise: chartOps->RotateClockwise(); break;
    case kPointPairTopPlus: chartOps->MovePointPair(2, 0.5f); break;
    case kPointPairTopMinus: chartOps->MovePointPair(2, -0.5f); break;
    case kPointPairMiddlePlus: chartOps->MovePointPair(1, 0.5f); break;
    case kPointPairMiddleMinus: chartOps->MovePointPair(1, -0.5f); break;
    case kPointPairBottomPlus: chartOps->MovePointPair(0, 0.5f); break;
    case kPointPairBottomMinus: chartOps->MovePointPair(0, -0.5f); break;
    default: return;
    }
    Render();
}

// Unlike OnButton, this does not ask whether a jaw is hidden; it needs only a panel and a chart
// target.
void CDlgStandardDentalArch::ReloadChart() {
    if (!panel || !chartOps) return;
    chartOps->ReloadChart(panel->GetProgramFolder());
    Render();
}

// Jaw 1 is the lower and 0 the upper. With the upper jaw hidden, chart 1 is shown and chart 0
// hidden, so a chart left from the other jaw goes away. With both jaws hidden no chart changes,
// but the buttons still switch.
void CDlgStandardDentalArch::OnShowStdArch() {
    if (!OneJawShown()) return;
    DentalArchAssembly* arch = panel->GetCase().Arch();
    if (chartOps) {
        if (!arch->IsLowerJawHidden()) {
            chartOps->ShowChart(true, 1);
            chartOps->ShowChart(false, 0);
        } else if (!arch->IsUpperJawHidden()) {
            chartOps->ShowChart(true, 0);
            chartOps->ShowChart(false, 1);
        }
    }
    Render();
    EnableIds({kHideStdArch}, true);
    EnableIds({kShowStdArch}, false);
    EnableControls(true);
    // EnableControls has just enabled the show button with the rest, so it is disabled again here;
    // this line must stay after that call.
    EnableIds({kShowStdArch}, false);
}

void CDlgStandardDentalArch::OnHideStdArch() {
    if (!OneJawShown()) return;
    DentalArchAssembly* arch = panel->GetCase().Arch();
    if (chartOps) {
        if (!arch->IsLowerJawHidden())
            chartOps->ShowChart(false, 1);
        else if (!arch->IsUpperJawHidden())
            chartOps->ShowChart(false, 0);
    }
    Render();
    // This disables the hide button, the tabs and all adjustments along with the show button,
    // which is then enabled again as the way back. The two plane buttons are not in the group and
    // keep their state.
    EnableControls(false);
    EnableIds({kShowStdArch}, true);
}

// Data versions above 3.0 keep their collection in a different place, so exactly 3.0 still reads
// the older one. A missing collection counts as kind 0 and gives the occlusal plane. Other kinds
// give the Andrews plane, or null until the crown axes are loaded, so callers must check the
// result.
OcclusalPlane* CDlgStandardDentalArch::ReferencePlane() const {
    if (!panel) return nullptr;
    PlanningCase& openCase = panel->GetCase();
    IToothButtonCollection* collection = panel->GetCase().GetDataVersion() > 3.0f
                                             ? openCase.GetNewerAttachmentCollection()
                                             : openCase.GetAttachmentCollection();
    const int kind = collection ? collection->GetKind() : 0;
    if (kind == 0) return panel->GetCase().GetOcclusalPlane();
    ClinicalCrownMajorAxis* axes = panel->GetCase().CrownAxes();
    return axes && axes->IsLoaded() ? panel->GetCase().GetAndrewsPlane() : nullptr;
}

void CDlgStandardDentalArch::OnShowOcclusalPlane() {
    DentalArchAssembly* arch = panel ? panel->GetCase().Arch() : nullptr;
    if (OcclusalPlane* plane = arch ? ReferencePlane() : nullptr) {
        // Both sides are switched off first, so that a side left on for a jaw hidden since then
        // disappears. With both jaws shown, both sides come on. Without an arch or plane only the
        // buttons change.
        plane->SetVisible(false, 0);
        plane->SetVisible(false, 1);
        if (!arch->IsLowerJawHidden()) plane->SetVisible(true, 1);
        if (!arch->IsUpperJawHidden()) plane->SetVisible(true, 0);
    }
    Render();
    EnableIds({kHidePlane}, true);
    EnableIds({kShowPlane}, false);
}

void CDlgStandardDentalArch::OnHideOcclusalPlane() {
    DentalArchAssembly* arch = panel ? panel->GetCase().Arch() : nullptr;
    if (OcclusalPlane* plane = arch ? ReferencePlane() : nullptr) {
        if (!arch->IsLowerJawHidden()) plane->SetVisible(false, 1);
        if (!arch->IsUpperJawHidden()) plane->SetVisible(false, 0);
    }
    Render();
    EnableIds({kHidePlane}, false);
    EnableIds({kShowPlane}, true);
}

void CDlgStandardDentalArch::EnableControls(bool enable) {
    EnableIds({kShowStdArch, kHideStdArch, kTab, kZoomOut, kZoomIn, kPicture, kHeading}, enable);
    EnableIds(kPointPairs, enable);
    EnableIds(kPositionControls, enable);
}

// Does nothing before the window exists, and skips ids that have no widget. The search covers the
// dialog's descendants at any depth.
void CDlgStandardDentalArch::EnableIds(std::initializer_list<int> ids, bool enable) {
    QDialog* d = GetSafeHwnd() ? GetDialogWidget() : nullptr;
    if (!d) return;
    for (int id : ids)
        if (auto* w = d->findChild<QWidget*>(QString::number(id))) w->setEnabled(enable);
}

void CDlgStandardDentalArch::ShowIds(std::initializer_list<int> ids, bool show) {
    QDialog* d = GetSafeHwnd() ? GetDialogWidget() : nullptr;
    if (!d) return;
    for (int id : ids)
        if (auto* w = d->findChild<QWidget*>(QString::number(id))) w->setVisible(show);
}

bool CDlgStandardDentalArch::IsControlEnabled(int id) const {
    QDialog* d = GetSafeHwnd() ? GetDialogWidget() : nullptr;
    auto* w = d ? d->findChild<QWidget*>(QString::number(id)) : nullptr;
    return w && w->isEnabled();
}

bool CDlgStandardDentalArch::IsControlShown(int id) const {
    QDialog* d = GetSafeHwnd() ? GetDialogWidget() : nullptr;
    auto* w = d ? d->findChild<QWidget*>(QString::number(id)) : nullptr;
    // isHidden tells whether the control itself was hidden. isVisible would also be false whenever
    // the whole dialog is hidden, and this is asked about the page, not the window.
    return w && !w->isHidden();
}

// Each page method sets all the groups, both shown and hidden, so the result does not depend on
// which page came before.
void CDlgStandardDentalArch::ShowPositionPage() {
    ShowIds({kZoomOut, kZoomIn, kPicture}, false);
    ShowIds(kPointPairs, false);
    ShowIds(kPositionControls, true);
}

void CDlgStandardDentalArch::ShowSizePage() {
    ShowIds({kZoomOut, kZoomIn}, true);
    ShowIds(kPointPairs, false);
    ShowIds(kPositionControls, false);
    ShowIds({kPicture}, false);
}

void CDlgStandardDentalArch::ShowShapePage() {
    ShowIds(kPointPairs, true);
    ShowIds({kPicture}, true);
    ShowIds({kZoomOut, kZoomIn}, false);
    ShowIds(kPositionControls, false);
}

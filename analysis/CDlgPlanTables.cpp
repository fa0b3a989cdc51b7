/*
 * Fills per-jaw tables of a treatment plan, one column per step, by posing the case's real teeth
 * at each step and reading the result. CDlgPlanTable holds the tabs, the two tables, the plans and
 * the step counts. SetTreatmentArches takes the plans and rebuilds the columns, and the fills then
 * rely on the step counts stored there. The spacing form fills its tables in the same call, while
 * the movement form leaves that to a separate FillTable. KeptToothPoses puts the teeth back after
 * each fill.
 */
#include "analysis/CDlgPlanTables.h"

#include "analysis/PlanTables.h"
#include "app/ICaseWindow.h"
#include "app/PlanningCase.h"
#include "app/IPanelOverlayTools.h"
#include "core/MotionTransform.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"

#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QTabBar>
#include <QVBoxLayout>

#include <vtkSmartPointer.h>

#include <array>
#include <vector>

namespace {

constexpr DWORD kTableStyles = 0x31;  // grid lines, header drag and drop, full-row selection

// The teeth as they stand before a fill walks them through the plan, put
// back when the fill ends: opening a table moves no tooth, and the step the
// timeline shows (and a bookmark saved next) stays the one the user chose.
class KeptToothPoses {
public:
    // The arch must not be null. Slots without a tooth keep a null motion, which tells the
    // destructor to pass them over.
    explicit KeptToothPoses(DentalArchAssembly* arch) : arch(arch) {
        for (int slot = 0; slot < DentalArchAssembly::kSlotCount; ++slot) {
            ToothActor* tooth = arch->GetTooth(slot);
            if (!tooth) continue;
            // A separate transform receives the values; holding the tooth's own would not preserve
            // them once a step changes it.
            motions[slot] = vtkSmartPointer<MotionTransform>::New();
            motions[slot]->Copy(tooth->GetMotionTransform());
            extracted[slot] = tooth->IsExtracted();
        }
    }
    // Runs on every way out of the fill. A slot is restored only if it had a tooth at the start
    // and still has one.
    ~KeptToothPoses() {
        for (int slot = 0; slot < DentalArchAssembly::kSlotCount; ++slot) {
            ToothActor* tooth = arch->GetTooth(slot);
            if (!tooth || !motions[slot]) continue;
            // Restoring a tooth resets its motion, so the pose comes after.
            tooth->SetExtracted(extracted[slot]);
            tooth->GetMotionTransform()->Copy(motions[slot]);
            tooth->SetMoved(true);
            tooth->UpdatePropPose();
        }
    }
    // A copy would put the poses back a second time when it is destroyed.
    KeptToothPoses(const KeptToothPoses&) = delete;
    KeptToothPoses& operator=(const KeptToothPoses&) = delete;

private:
    // Must outlive this object, because the destructor goes through its teeth again.
    DentalArchAssembly* arch;  // the case's
    std::array<vtkSmartPointer<MotionTransform>, DentalArchAssembly::kSlotCount> motions;
    std::array<bool, DentalArchAssembly::kSlotCount> extracted{};
};

}  // namespace

CDlgPlanTable::CDlgPlanTable(const char* c, const char* n, const char* upperTab, const char* lowerTab, int upperListId,
                             int lowerListId)
    : Dialog(c), caption(c), note(n), tabTexts{upperTab, lowerTab}, listIds{upperListId, lowerListId} {}

CDlgPlanTable::~CDlgPlanTable() = default;

BOOL CDlgPlanTable::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(caption);
    QDialog* d = GetDialogWidget();
    auto* noteLabel = new QLabel(QString::fromUtf8(note.c_str()), d);
    tabs = new QTabBar(d);
    tabs->setObjectName(QStringLiteral("1152"));
    tabs->addTab(QString::fromUtf8(tabTexts[0].c_str()));
    tabs->addTab(QString::fromUtf8(tabTexts[1].c_str()));
    // Connected after the tabs are added, since adding the first one already emits currentChanged,
    // before the tables exist. Any index other than 1, including Qt's -1 for no tab, shows the
    // upper jaw.
    QObject::connect(tabs, &QTabBar::currentChanged, Receiver(), [this](int tab) { ShowJaw(tab == 1 ? 1 : 0); });
    auto* layout = new QVBoxLayout(d);
    layout->addWidget(noteLabel);
    layout->addWidget(tabs);
    for (int jaw = 0; jaw < 2; ++jaw) {
        CReportCtrl& table = GetTable(jaw);
        const RECT area{0, 0, 600, 360};
        table.Create(this, listIds[jaw], &area);
        table.GetWidget()->setObjectName(QString::number(listIds[jaw]));
        layout->addWidget(table.GetWidget(), 1);
    }
    d->resize(640, 440);
    ShowJaw(0);
    return TRUE;
}

void CDlgPlanTable::ShowJaw(int jaw) {
    // Stored before the window check, so the choice is kept even while the tables do not exist
    // yet.
    shownJaw = jaw;
    if (!upperTable.GetSafeHwnd() || !lowerTable.GetSafeHwnd()) return;
    upperTable.ShowWindow(jaw == 0 ? SW_SHOW : SW_HIDE);
    lowerTable.ShowWindow(jaw == 1 ? SW_SHOW : SW_HIDE);
    // Setting the index emits currentChanged and calls ShowJaw again with the same jaw; the
    // comparison ends the recursion there.
    if (tabs && tabs->currentIndex() != jaw) tabs->setCurrentIndex(jaw);
}

// A null timeline clears both plans, so the columns and fills no longer use earlier ones.
void CDlgPlanTable::TakePlans(IPanelTimeline* timeline) {
    for (int jaw = 0; jaw < 2; ++jaw) plans[jaw] = timeline ? timeline->GetJawPlan(jaw) : nullptr;
}

// Starts from an empty table each time. Column 0 holds the row labels and column c + 1 holds step
// c, so a plan of 20 steps gets 21 step columns, for steps 0 to 20. Without a plan the total is 0
// and just the column of step 0 is added.
void CDlgPlanTable::RebuildJawColumns(int jaw, const char* firstHeading, int firstWidth, bool spacing) {
    CReportCtrl& table = GetTable(jaw);
    if (!table.GetSafeHwnd()) return;
    table.DeleteAllItems();
    table.DeleteAllColumns();
    table.SetExtendedStyle(table.GetExtendedStyle() | kTableStyles);
    IJawPlan* plan = GetPlan(jaw);
    const int total = plan ? plan->GetTotalSteps() : 0;
    // The fills loop up to this count, which keeps their cells within the columns made here.
    stepCount[jaw] = total;
    table.InsertColumn(0, firstHeading, LVCFMT_LEFT, firstWidth);
    const std::vector<std::string> headings =
        spacing ? plantables::SpacingHeadings(total) : plantables::MovementHeadings(total);
    for (int c = 0; c <= total; ++c)
        table.InsertColumn(c + 1, headings[c], LVCFMT_LEFT, spacing ? (c < 3 ? 75 : 50) : 80);
}

// Moves the case's own teeth, so the fills hold a KeptToothPoses around it. Without a plan or a
// case it does nothing.
void CDlgPlanTable::ApplyStep(int jaw, int step) {
    IJawPlan* plan = GetPlan(jaw);
    DentalArchAssembly* arch = panel ? panel->GetCase().Arch() : nullptr;
    if (plan && arch) plan->PoseTeethAtStep(arch, step);
}

// ---- the spacing form --------------------------------------------------------

CDlgShowCollideInfo::CDlgShowCollideInfo()
    : CDlgPlanTable("Spacing Form",
                    "Unit: mm  The red color number indicate the collision, and the blue number indicate the gap",
                    "Upper Spacing Info", "Lower Spacing Info", kUpperList, kLowerList) {}

// The order matters: the columns are made from the new plans, and the fill reads the step counts
// that the rebuild stores.
void CDlgShowCollideInfo::SetTreatmentArches(IPanelTimeline* timeline) {
    TakePlans(timeline);
    RebuildColumns();
    FillTables();
}

void CDlgShowCollideInfo::ShowJaw(int jaw) {
    CDlgPlanTable::ShowJaw(jaw);
    // Repaints the label area, whose text depends on the jaw. QRect includes its second corner,
    // hence the - 1: edges 10 and 20 cover pixels 10 to 19.
    if (QDialog* d = GetDialogWidget())
        d->update(QRect(QPoint(kLabelLeft, kLabelTop), QPoint(kLabelRight - 1, kLabelBottom - 1)));
}

void CDlgShowCollideInfo::DrawToothLabels(QPainter& painter) {
    // Cleared first, so that without a case the list does not keep labels of an earlier drawing.
    drawnLabels.clear();
    DentalArchAssembly* arch = panel ? panel->GetCase().Arch() : nullptr;
    if (!arch) return;
    painter.setBackgroundMode(Qt::TransparentMode);
    // Each text stands with its top left at its point, as the dialog writes it.
    auto write = [&painter](int n, const std::string& text) {
        painter.drawText(QRect(kLabelLeft, kLabelTop + kLabelStep * n, 200, kLabelStep), Qt::AlignLeft | Qt::AlignTop,
                         QString::fromStdString(text));
    };
    for (int i = 0; i < 16; ++i) write(i, std::string(i <= 9 ? 5 : 4, ' '));
    drawnLabels = plantables::ToothLabels(*arch, shownJaw);
    for (int n = 0; n < static_cast<int>(drawnLabels.size()); ++n) write(n, drawnLabels[static_cast<std::size_t>(n)]);
}

void CDlgShowCollideInfo::RebuildColumns() {
    for (int jaw = 0; jaw < 2; ++jaw) RebuildJawColumns(jaw, "Tooth #", 120, true);
}

void CDlgShowCollideInfo::FillTables() {
    DentalArchAssembly* arch = panel ? panel->GetCase().Arch() : nullptr;
    if (!arch) return;
    // Lives until the function returns, so the teeth are put back after both jaws are done.
    const KeptToothPoses kept(arch);
    for (int jaw = 0; jaw < 2; ++jaw) {
        const int total = stepCount[jaw];
        CReportCtrl& table = GetTable(jaw);
        if (total <= 0 || !table.GetSafeHwnd()) continue;
        // Maps a row to its slot: with teeth in slots 1 and 3 only, row 1 belongs to slot 3. Empty
        // slots get no row.
        std::vector<int> teeth;
        for (int slot = jaw == 0 ? 1 : 17; slot <= (jaw == 0 ? 16 : 34); ++slot)
            if (arch->GetTooth(slot)) teeth.push_back(slot);
        for (int row = 0; row < int(teeth.size()); ++row) {
            table.InsertItem(row, plantables::PairLabel(*arch, teeth[row]));
            table.SetItemTextColor(row, 0, plantables::kBlack, false);
        }
        for (int r = 0; r <= total; ++r) {
            ApplyStep(jaw, r);
            float depth[40];
            // Starts every slot below kNoDepth, so one that receives no depth is skipped further
            // down and its cell stays blank.
            for (float& d : depth) d = plantables::kNoDepth - 1;
            // Collisions are detected after ApplyStep, so the depths belong to step r. The array
            // is indexed by slot, and the highest one read is 34.
            DentalArchAssembly::GetNeighbourContactDepths(depth, arch->DetectCollisions());
            for (int row = 0; row < int(teeth.size()); ++row) {
                const float v = depth[teeth[row]];
                if (v < plantables::kNoDepth) continue;
                const plantables::Cell cell = plantables::ContactDepthCell(v);
                table.SetItemText(row, r + 1, cell.text);
                table.SetItemTextColor(row, r + 1, cell.colour, false);
            }
        }
    }
}

// ---- the movement information ------------------------------------------------

CDlgShowMoveInfo::CDlgShowMoveInfo()
    : CDlgPlanTable("移动信息", "平移：mm ，旋转：度", "上颌移动信息", "下颌移动信息", kUpperList, kLowerList) {}

// Only prepares the columns; the rows and values come from FillTable, which needs the plans and
// step counts set here.
void CDlgShowMoveInfo::SetTreatmentArches(IPanelTimeline* timeline) {
    TakePlans(timeline);
    RebuildColumns();
}

void CDlgShowMoveInfo::RebuildColumns() {
    for (int jaw = 0; jaw < 2; ++jaw) RebuildJawColumns(jaw, "", 100, false);
}

void CDlgShowMoveInfo::FillTable() {
    DentalArchAssembly* arch = panel ? panel->GetCase().Arch() : nullptr;
    if (!arch) return;
    const KeptToothPoses kept(arch);
    for (int jaw = 0; jaw < 2; ++jaw) {
        const int total = stepCount[jaw];
        CReportCtrl& table = GetTable(jaw);
        IJawPlan* steps = GetPlan(jaw);
        // A plan without step movements leaves the jaw's table with headings only.
        if (total <= 0 || !steps || !steps->HasStepMovements() || !table.GetSafeHwnd()) continue;
        // Steps form the outer loop so that each pose is applied once and then read for all teeth
        // of the jaw.
        for (int c = 0; c <= total; ++c) {
            ApplyStep(jaw, c);
            // Restarts at each step, so a tooth meets the same rows again. This relies on the same
            // slots holding teeth throughout the fill.
            int row = 0;
            for (int slot = jaw == 0 ? 0 : 17; slot <= (jaw == 0 ? 16 : 39); ++slot) {
                ToothActor* tooth = arch->GetTooth(slot);
                if (!tooth) continue;
                // Rows are inserted during the first step only; later steps write into them.
                if (c == 0) {
                    const std::string label = tooth->GetQuadrantLabel();
                    table.InsertItem(row, label + "  Pan ");
                    table.SetItemTextColor(row, 0, plantables::kBlue, false);
                    table.InsertItem(row + 1, label + "  Rotation ");
                    table.InsertItem(row + 2, label + "  移动幅度 ");
                }
                // The translation and rotation calls take no step number, unlike the marker
                // distances below, so they stay after ApplyStep.
                table.SetItemText(row, c + 1, plantables::MovementText(steps->GetToothTranslation(slot)));
                table.SetItemTextColor(row, c + 1, plantables::kBlue, false);
                table.SetItemText(row + 1, c + 1, plantables::MovementText(steps->GetToothRotation(slot)));
                const std::array<float, 2> m = steps->GetMarkerStepDistances(slot, c);
                const plantables::Cell cell = plantables::MarkerDistanceCell(m[0], m[1]);
                table.SetItemText(row + 2, c + 1, cell.text);
                // A cell marked as default keeps the table's own text colour.
                if (!cell.defaultColour) table.SetItemTextColor(row + 2, c + 1, cell.colour, false);
                // Each tooth takes three rows, so the third tooth found starts at row 6.
                row += 3;
            }
        }
    }
}

/*
 * Offers one check box for each gap that a library tooth can fill and plants the ticked ones on
 * OK. The arch, then the panel, must be set before the dialog runs, because the boxes are enabled
 * or greyed once, when the window is built. Boxes are kept by tooth slot, which lets building,
 * greying and planting share the same index. OnOK plants into the arch's collection, copies the
 * result to the panel's inset arch and then reports library files that failed.
 */
#include "analysis/CProstheticDental.h"

#include "app/ICaseWindow.h"
#include "app/PlanningCase.h"
#include "model/ArchFormChartLibrary.h"
#include "model/DentalArchAssembly.h"
#include "model/PlantingTeethCollection.h"
#include "model/ToothActor.h"
#include "platform/DialogButtons.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <vtkTransform.h>

namespace {

// The two arrays run in parallel and index 0 is position 1: slot 9 is the first entry of group B
// and so has id 1085.
struct Group {
    const char* caption;
    int toothSlots[7];  // positions 1-7
    int ids[7];
};

// A upper right, B upper left, C lower left, D lower right.
constexpr Group kGroups[4] = {
    {"A", {8, 7, 6, 5, 4, 3, 2}, {1305, 1306, 1307, 1308, 1075, 1309, 1310}},
    {"B", {9, 10, 11, 12, 13, 14, 15}, {1085, 1087, 1086, 1088, 1089, 1090, 1091}},
    {"C", {25, 26, 27, 28, 29, 30, 31}, {1092, 1094, 1093, 1095, 1096, 1097, 1098}},
    {"D", {24, 23, 22, 21, 20, 19, 18}, {1099, 1101, 1100, 1102, 1103, 1104, 1105}},
};

}  // namespace

CProstheticDental::CProstheticDental(Window* parent) : Dialog("Dialog", parent) {}

CProstheticDental::~CProstheticDental() = default;

void CProstheticDental::SetCaseWindow(ICaseWindow* p) {
    panel = p;
    // Read from the arch and not from the panel, so with no arch set this becomes null and OK
    // plants nothing.
    planted = dentalArch ? dentalArch->GetPlantingTeeth() : nullptr;
    chartLibrary = p ? p->GetArchFormChartLibrary() : nullptr;
}

int CProstheticDental::GetSlotButton(int slot) {
    for (const Group& group : kGroups)
        for (int i = 0; i < 7; ++i)
            if (group.toothSlots[i] == slot) return group.ids[i];
    return 0;
}

// Null for a slot outside 0 to 39, for a slot without a box, and before the window is built.
QCheckBox* CProstheticDental::GetBox(int slot) const { return slot >= 0 && slot < 40 ? boxes[slot] : nullptr; }

BOOL CProstheticDental::OnInitDialog() {
    Dialog::OnInitDialog();
    QDialog* d = GetDialogWidget();
    auto* grid = new QGridLayout;
    for (int g = 0; g < 4; ++g) {
        auto* box = new QGroupBox(QString::fromUtf8(kGroups[g].caption), d);
        auto* row = new QHBoxLayout(box);
        for (int i = 0; i < 7; ++i) {
            auto* check = new QCheckBox(QString::number(i + 1), box);
            check->setObjectName(QString::number(kGroups[g].ids[i]));
            boxes[kGroups[g].toothSlots[i]] = check;
        }
        // Position 1 stands next to the middle of the jaw: A and C on the
        // left run towards it, B and D on the right away from it.
        for (int k = 0; k < 7; ++k) {
            // In groups A and C column 0 gets i = 6, position 7, and column 6 gets position 1; B
            // and D keep the natural order.
            const int i = g % 2 == 0 ? 6 - k : k;
            row->addWidget(boxes[kGroups[g].toothSlots[i]]);
        }
        grid->addWidget(box, g / 2, g % 2);
    }
    // A tooth that stands, or one planted already, leaves no gap; the box says which.
    int free = 0;
    for (int slot = 0; slot < 40; ++slot) {
        if (!boxes[slot]) continue;
        ToothActor* tooth = dentalArch ? dentalArch->GetTooth(slot) : nullptr;
        const bool standing = tooth && !tooth->IsExtracted();
        const bool taken = standing || (planted && planted->GetToothActor(slot));
        boxes[slot]->setEnabled(!taken);
        // A standing tooth takes precedence over a planted one in the tooltip. Only untaken boxes
        // count as free, and a count of 0 changes the text below the groups.
        if (taken) boxes[slot]->setToolTip(QString::fromUtf8(standing ? kStandingText : kPlantedText));
        else ++free;
    }
    reason = new QLabel(QString::fromUtf8(free == 0 ? kNothingToPlantText : kGreyedText), d);
    reason->setObjectName(QString::number(kReason));
    reason->setWordWrap(true);
    QPushButton* all = CommandButton(*this, d, "全部", kAll);
    QPushButton* invert = CommandButton(*this, d, "反选", kInvert);
    QPushButton* ok = CommandButton(*this, d, "确定", kOk);
    all->setVisible(false);
    invert->setVisible(false);
    QHBoxLayout* buttons = ButtonRowRight({all, invert, ok});
    auto* layout = new QVBoxLayout(d);
    layout->addLayout(grid);
    layout->addWidget(reason);
    layout->addLayout(buttons);
    return TRUE;
}

BOOL CProstheticDental::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kOk) {
        OnOK();
        return TRUE;
    }
    return Dialog::OnCommand(wParam, lParam);
}

void CProstheticDental::OnOK() {
    bool ticked = false;
    std::string missing;
    for (int slot = 0; slot < 40; ++slot) {
        // Taken boxes start unticked and disabled, so the user can tick only free slots.
        if (!boxes[slot] || !boxes[slot]->isChecked()) continue;
        ticked = true;
        if (!planted) continue;
        vtkSmartPointer<vtkTransform> gap = chartLibrary ? chartLibrary->ComputeGapTransform(slot) : nullptr;
        std::string file;
        // A failed tooth does not stop the others; its file name is collected for the single
        // message after the loop.
        if (!planted->PlantLibraryTooth(gap, slot, &file)) missing += "\n" + file;
    }
    // Runs once after all plantings, so the inset arch receives the complete set in one copy.
    if (ticked && planted && panel)
        if (DentalArchAssembly* inset = panel->GetInsetArch()) inset->GetPlantingTeeth()->CopyFrom(*planted, inset);
    if (!missing.empty()) AppMessageBox(kMissingLibraryText + missing);
    Dialog::OnOK();
}

// The panel first: its headers name parameters "slots", which Qt defines away.
#include "app/ICaseWindow.h"
#include "app/PlanningCase.h"
#include "treatment/CDlgBracketAngleAdjust.h"

#include "app/IPanelCaseParts.h"
#include "model/ToothActor.h"
#include "platform/DialogButtons.h"
#include "platform/fs.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <cstdio>

namespace {

// Turns a button press into a change of one number in the selected tooth's correction array, then
// has the bracket chooser place the brackets again from it. OnCommand looks the control id up in a
// table of steps; Adjust finds the same entry, changes the array in place and writes the new value
// into that row's label. The corrections live in the case's group info, not in this window, so
// Save just hands that object a path. Until a panel is set, presses and Save do nothing.
struct Step {
    int id, index;
    float delta;
    int valueRow;
};

// The second column is the array element that CDlgBracketSelect::PlaceGroup reads: 0 to 2 are
// added to a group entry's angles, 3 is the offset. The last column is the label row, so the
// offset pairs element 3 with row 2.
constexpr Step kSteps[] = {
    {CDlgBracketAngleAdjust::kXPlus, 0, 1.0f, 0},  {CDlgBracketAngleAdjust::kXMinus, 0, -1.0f, 0},
    {CDlgBracketAngleAdjust::kYPlus, 1, 1.0f, 1},  {CDlgBracketAngleAdjust::kYMinus, 1, -1.0f, 1},
    {CDlgBracketAngleAdjust::kCloser, 3, 0.1f, 2}, {CDlgBracketAngleAdjust::kFarther, 3, -0.1f, 2},
};

}  // namespace

CDlgBracketAngleAdjust::CDlgBracketAngleAdjust() : Dialog(kTitle, nullptr) {}
CDlgBracketAngleAdjust::~CDlgBracketAngleAdjust() = default;

bool CDlgBracketAngleAdjust::CreateHidden(Window* parent) { return CreateModeless(parent) != FALSE; }

void CDlgBracketAngleAdjust::Show(bool show) {
    if (GetSafeHwnd()) ShowWindow(show ? SW_SHOW : SW_HIDE);
}

BOOL CDlgBracketAngleAdjust::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(kTitle);
    QDialog* d = GetDialogWidget();
    auto* grid = new QGridLayout(d);
    auto button = [&](const char* text, int id, int row, int column) {
        grid->addWidget(CommandButton(*this, d, text, static_cast<UINT>(id), ReturnKey::GoesToDialog), row, column);
    };
    const int valueIds[3] = {kXValue, kYValue, kOffsetValue};
    for (int i = 0; i < 3; ++i) {
        Values[i] = new QLabel(QString(), d);
        Values[i]->setObjectName(QString::number(valueIds[i]));
        Values[i]->setMinimumWidth(40);
        grid->addWidget(Values[i], i, 3);
    }
    grid->addWidget(new QLabel(QStringLiteral("左右方向"), d), 0, 0);
    button("X+", kXPlus, 0, 1);
    button("X-", kXMinus, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("上下方向"), d), 1, 0);
    button("Y+", kYPlus, 1, 1);
    button("Y-", kYMinus, 1, 2);
    button("靠近牙面", kCloser, 2, 1);
    button("远离牙面", kFarther, 2, 2);
    button("保存", kSave, 3, 1);
    return TRUE;
}

BOOL CDlgBracketAngleAdjust::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    for (const Step& step : kSteps)
        if (step.id == id) {
            Adjust(id);
            return TRUE;
        }
    if (id == kSave) {
        Save();
        return TRUE;
    }
    return Dialog::OnCommand(wParam, lParam);
}

void CDlgBracketAngleAdjust::Adjust(int id) {
    ToothActor* tooth = DisplayPanel ? DisplayPanel->GetSelectedTooth() : nullptr;
    IBracketGroupInfo* groups = DisplayPanel ? DisplayPanel->GetCase().GetBracketGroupInfo() : nullptr;
    if (!tooth || !groups) return;
    for (const Step& step : kSteps) {
        if (step.id != id) continue;
        const int slot = tooth->GetToothNumber();
        float* corrections = groups->GetAdjustment(slot);
        if (!corrections) return;
        corrections[step.index] += step.delta;
        char text[32];
        // Repeated 0.1 steps are not exact in float: ten of them from 0 give about 1.0000001,
        // which one decimal shows as 1.0.
        std::snprintf(text, sizeof text, "%0.1f", static_cast<double>(corrections[step.index]));
        if (Values[step.valueRow]) Values[step.valueRow]->setText(QString::fromUtf8(text));
        // The group's brackets stand again with the new correction.
        if (IBracketChooser* chooser = DisplayPanel->GetBracketSelectDialog()) {
            // Deleting first clears the brackets placed with the old value; OnAdd then reads the
            // correction changed above through GetAdjustment.
            chooser->OnDelete();
            chooser->OnAdd();
        }
        DisplayPanel->Redraw();
        return;
    }
}

bool CDlgBracketAngleAdjust::Save() {
    IBracketGroupInfo* groups = DisplayPanel ? DisplayPanel->GetCase().GetBracketGroupInfo() : nullptr;
    // Non-null groups imply a non-null panel, so DisplayPanel can be used from here on. This exit
    // is silent; the message box below is for a write that failed.
    if (!groups || !DisplayPanel->GetCase().Arch()) return false;
    const std::string path =
        files::FindPath(DisplayPanel->GetCase().GetCaseFolder(), "\\Working Folder\\AdjustBracketPosition.abp");
    std::string reason;
    if (groups->SaveAdjustPositions(path, &reason)) return true;
    AppMessageBox(kSaveFailedText + reason, MB_OK | MB_ICONWARNING);
    return false;
}

// An unknown id, or a call before OnInitDialog has made the labels, gives an empty string.
std::string CDlgBracketAngleAdjust::GetValueText(int id) const {
    const int valueIds[3] = {kXValue, kYValue, kOffsetValue};
    for (int i = 0; i < 3; ++i)
        if (valueIds[i] == id && Values[i]) return Values[i]->text().toStdString();
    return {};
}

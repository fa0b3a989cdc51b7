/*
 * Drives a grid of move buttons from one table, kButtons. OnInitDialog creates a button per entry,
 * OnCommand recognizes a press by looking its id up there, and OnMoveButton calls the entry's
 * member function on the move commands. SetCaseWindow supplies both those commands and the
 * selection that is checked before a move.
 */
#include "analysis/CDlgAdjustCoor.h"

#include "app/ICaseWindow.h"
#include "platform/DialogButtons.h"
#include "scene/IToothMoveCommands.h"

#include <QDialog>
#include <QGridLayout>
#include <QPushButton>

namespace {

using Command = void (IToothMoveCommands::*)(int, int);

struct MoveButton {
    int id;
    const char* text;
    // Called through the IToothMoveCommands object set at the time of the press.
    Command command;
    int row, column;  // rows x, y, z; columns plus, minus, turn left, turn right
};

// An entry here is all a button needs for its place, its routing and its move. Ids and grid cells
// must stay unique, since the lookups stop at the first matching id.
const MoveButton kButtons[] = {
    {CDlgAdjustCoor::kTranslatePlusX, "x正移", &IToothMoveCommands::TranslatePlusX, 0, 0},
    {CDlgAdjustCoor::kTranslateMinusX, "x负移", &IToothMoveCommands::TranslateMinusX, 0, 1},
    {CDlgAdjustCoor::kRotatePlusX, "x左旋", &IToothMoveCommands::RotatePlusX, 0, 2},
    {CDlgAdjustCoor::kRotateMinusX, "x右旋", &IToothMoveCommands::RotateMinusX, 0, 3},
    {CDlgAdjustCoor::kTranslatePlusY, "y正移", &IToothMoveCommands::TranslatePlusY, 1, 0},
    {CDlgAdjustCoor::kTranslateMinusY, "y负移", &IToothMoveCommands::TranslateMinusY, 1, 1},
    {CDlgAdjustCoor::kRotatePlusY, "y左旋", &IToothMoveCommands::RotatePlusY, 1, 2},
    {CDlgAdjustCoor::kRotateMinusY, "y右旋", &IToothMoveCommands::RotateMinusY, 1, 3},
    {CDlgAdjustCoor::kTranslatePlusZ, "z正移", &IToothMoveCommands::TranslatePlusZ, 2, 0},
    {CDlgAdjustCoor::kTranslateMinusZ, "z负移", &IToothMoveCommands::TranslateMinusZ, 2, 1},
    {CDlgAdjustCoor::kRotatePlusZ, "z左旋", &IToothMoveCommands::RotatePlusZ, 2, 2},
    {CDlgAdjustCoor::kRotateMinusZ, "z右旋", &IToothMoveCommands::RotateMinusZ, 2, 3},
};

}  // namespace

CDlgAdjustCoor::CDlgAdjustCoor() : Dialog("坐标调节") {}

// A null window clears both pointers, after which OnMoveButton does nothing.
void CDlgAdjustCoor::SetCaseWindow(ICaseWindow* p) { SetTarget(p ? &p->MoveCommands() : nullptr, p); }

BOOL CDlgAdjustCoor::OnInitDialog() {
    Dialog::OnInitDialog();
    QDialog* d = GetDialogWidget();
    auto* grid = new QGridLayout(d);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    for (const MoveButton& b : kButtons)
        grid->addWidget(CommandButton(*this, d, QString::fromUtf8(b.text), b.id, ReturnKey::GoesToDialog), b.row,
                        b.column);
    return TRUE;
}

BOOL CDlgAdjustCoor::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // A known id counts as handled even if OnMoveButton moved nothing; other ids go to the base
    // class.
    for (const MoveButton& b : kButtons)
        if (b.id == id) {
            OnMoveButton(id);
            return TRUE;
        }
    return Dialog::OnCommand(wParam, lParam);
}

bool CDlgAdjustCoor::OnMoveButton(int id) {
    // With no target set it returns quietly; the message below is for a missing selection only.
    if (!moves || !selection) return false;
    // A press with no tooth selected would move nothing without a word.
    if (!selection->GetSelectedTooth()) {
        MessageBox(GetSafeHwnd(), kNoToothText, "", MB_OK);
        return false;
    }
    // For example, kTranslatePlusX leads to TranslatePlusX(3, 1): the frame's target code and one
    // step.
    for (const MoveButton& b : kButtons)
        if (b.id == id) {
            (moves->*b.command)(kFrameTarget, 1);
            return true;
        }
    return false;
}

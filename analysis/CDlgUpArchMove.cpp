/*
 * Builds a panel of arrow buttons from one table and turns each click into a single move call on
 * the panel's move commands. OnCommand looks the id up in that same table and OnMoveButton then
 * picks the axis and the sign. The reset does not use the move commands: it clears the jaw's
 * motion in the case directly, then brings the teeth, the gum and the view into line with it. Both
 * pointers come from SetCaseWindow, and without them moves and reset do nothing.
 */
#include "analysis/CDlgUpArchMove.h"

#include "analysis/ButtonPictures.h"

#include "app/ICaseWindow.h"
#include "app/IGumLineInfo.h"
#include "app/IGingivaSurface.h"
#include "app/PlanningCase.h"
#include "core/MotionTransform.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "platform/DialogButtons.h"
#include "scene/IToothMoveCommands.h"
#include "scene/ToolButtonIds.h"

#include <QDialog>
#include <QGridLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

namespace {

// What a button shows: an arrow along a direction (degrees, 0 right,
// counter-clockwise), straight or turning.
struct ButtonLook {
    int id;
    const char* text;
    double angle;
    bool turning;
};

// The order here is the order on the grid, two to a row, so opposite moves stand side by side. A
// new entry also needs its case in OnMoveButton, or its click is accepted and moves nothing.
const ButtonLook kButtons[] = {
    {CDlgUpArchMove::kMoveRight, " move right", 0, false},
    {CDlgUpArchMove::kMoveLeft, " move left", 180, false},
    {CDlgUpArchMove::kBackward, "backward", 270, false},
    {CDlgUpArchMove::kForward, "forward", 90, false},
    {CDlgUpArchMove::kDownward, "downward", 270, false},
    {CDlgUpArchMove::kUpward, "upward", 90, false},
    {CDlgUpArchMove::kCloseMouth, "close mouth", 90, true},
    {CDlgUpArchMove::kOpenMouth, "open mouth", 270, true},
    {CDlgUpArchMove::kRightUp, "right side upward & left downward", 0, true},
    {CDlgUpArchMove::kLeftUp, "left side upward & right downward", 180, true},
    {CDlgUpArchMove::kLateralLeft, "lateral movement to left", 180, true},
    {CDlgUpArchMove::kLateralRight, "lateral movement to right", 0, true},
};

}  // namespace

CDlgUpArchMove::CDlgUpArchMove() : Dialog("Jaw Movement") {}

void CDlgUpArchMove::SetCaseWindow(ICaseWindow* p) {
    panel = p;
    moves = p ? &p->MoveCommands() : nullptr;
}

BOOL CDlgUpArchMove::OnInitDialog() {
    Dialog::OnInitDialog();
    QDialog* d = GetDialogWidget();
    // No caption: no title bar and no close box.
    d->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
    auto* layout = new QVBoxLayout(d);
    // The panel moves the upper jaw only: the jaw choice stays hidden.
    auto* maxilla = new QRadioButton(QStringLiteral("maxilla movement"), d);
    // The control id serves as the object name, which is how OnSelectMaxilla and OnSelectMandible
    // find the two radio buttons later.
    maxilla->setObjectName(QString::number(kMaxilla));
    auto* mandible = new QRadioButton(QStringLiteral("mandible movement"), d);
    mandible->setObjectName(QString::number(kMandible));
    maxilla->hide();
    mandible->hide();
    auto* grid = new QGridLayout;
    int at = 0;
    for (const ButtonLook& look : kButtons) {
        QPushButton* button =
            CommandButton(*this, d, QString::fromUtf8(look.text).replace("&", "&&"), look.id, ReturnKey::GoesToDialog);
        button->setIcon(QIcon(buttonpictures::Arrow(look.angle, look.turning, 28)));
        button->setIconSize(QSize(28, 28));
        // Row and column come from the running count: the fifth entry has at = 4 and lands in row
        // 2, column 0.
        grid->addWidget(button, at / 2, at % 2);
        ++at;
    }
    layout->addLayout(grid);
    layout->addWidget(CommandButton(*this, d, "reset", kReset, ReturnKey::GoesToDialog));
    // Has to follow the creation of the radio buttons, since it looks them up to tick the upper
    // jaw.
    OnSelectMaxilla();
    return TRUE;
}

void CDlgUpArchMove::OnClose() {
    // The call is a switch, so it is made only while the mode is on; otherwise closing would turn
    // the mode on.
    if (panel && panel->IsJawBonePanelShown()) {
        panel->ToggleJawBonePanel();
        panel->ReleaseToolbarButton(toolbutton::kJawBonePanel);
    }
    // The window is only hidden and not handed to the base class, so Show(true) brings it back.
    Show(false);
}

void CDlgUpArchMove::OnSelectMaxilla() {
    // Before the window exists there is no radio button to tick, but the jaw and the target are
    // still set.
    if (QDialog* d = GetSafeHwnd() ? GetDialogWidget() : nullptr)
        if (auto* r = d->findChild<QRadioButton*>(QString::number(kMaxilla))) r->setChecked(true);
    jaw = 0;
    moveTarget = kUpperArchTarget;
}

void CDlgUpArchMove::OnSelectMandible() {
    if (QDialog* d = GetSafeHwnd() ? GetDialogWidget() : nullptr)
        if (auto* r = d->findChild<QRadioButton*>(QString::number(kMandible))) r->setChecked(true);
    jaw = 1;
    moveTarget = kUpperArchTarget;
}

BOOL CDlgUpArchMove::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (id == kReset) {
        OnReset();
        return TRUE;
    }
    for (const ButtonLook& look : kButtons)
        if (look.id == id) {
            OnMoveButton(id);
            return TRUE;
        }
    return Dialog::OnCommand(wParam, lParam);
}

void CDlgUpArchMove::OnMoveButton(int id) {
    // Without move commands, or with a jaw other than 0 or 1, a click has no effect.
    if (!moves || (jaw != 0 && jaw != 1)) return;
    const int t = moveTarget;
    switch (id) {
    // Right is minus X and left is plus X; forward is plus Y and upward plus Z. The sign here must
    // agree with the caption and the arrow angle in kButtons.
    case kMoveRight: moves->TranslateMinusX(t, 1); break;
    case kMoveLeft: moves->TranslatePlusX(t, 1); break;
    case kBackward: moves->TranslateMinusY(t, 1); break;
    case kForward: moves->TranslatePlusY(t, 1); break;
    case kDownward: moves->TranslateMinusZ(t, 1); break;
    case kUpward: moves->TranslatePlusZ(t, 1); break;
    case kCloseMouth: moves->RotatePlusX(t, 1); break;
    case kOpenMouth: moves->RotateMinusX(t, 1); break;
    case kRightUp: moves->RotatePlusY(t, 1); break;
    case kLeftUp: moves->RotateMinusY(t, 1); break;
    case kLateralLeft: moves->RotatePlusZ(t, 1); break;
    case kLateralRight: moves->RotateMinusZ(t, 1); break;
    default: break;
    }
}

void CDlgUpArchMove::OnReset() {
    DentalArchAssembly* arch = panel ? panel->GetCase().Arch() : nullptr;
    if (!arch) return;
    JawAssembly* assembly = jaw == 1 ? arch->LowerJaw : arch->UpperJaw;
    if (!assembly) return;
    assembly->GetMotion()->Identity();
    // Follows the cleared jaw motion, because the teeth have to be brought up to date before the
    // case is told that they moved.
    assembly->SyncTeeth();
    panel->GetCase().FollowMovedTeeth(jaw == 1 ? 1 : 0, nullptr);
    IGingivaSurface* gum = panel->GetCase().GetGingivaSurface();
    const bool linesLoaded = panel->GetCase().GetGumLineInfo() && panel->GetCase().GetGumLineInfo()->IsLoaded();
    const bool shown = jaw == 1 ? !arch->IsLowerJawHidden() : !arch->IsUpperJawHidden() && gum && gum->IsEnabled();
    if (gum && linesLoaded && shown) {
        std::vector<int> teeth;
        // Slots 17 to 39 are the lower jaw and 0 to 16 the upper. Empty slots and extracted teeth
        // are left out, so the list can be empty and the count 0.
        for (int slot = jaw == 1 ? 17 : 0; slot <= (jaw == 1 ? 39 : 16); ++slot)
            if (ToothActor* t = arch->GetTooth(slot); t && !t->IsExtracted()) teeth.push_back(slot);
        gum->MarkTeethChanged(jaw, teeth.data(), static_cast<int>(teeth.size()));
        arch->CommitMovedTeeth(jaw);
        gum->SetJawVisible(jaw, true);
        arch->ShowRoots(false, jaw);
    }
    // Needed even when the gum part was skipped, since the jaw itself has moved.
    panel->Redraw();
}

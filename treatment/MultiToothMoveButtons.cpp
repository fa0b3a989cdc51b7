/*
 * Moves a set of flagged teeth together, either by a click on one of six overlay buttons or by a
 * given distance. The flags array is the shared state: OnButton, MoveFlaggedTeeth and Clear walk
 * it and look each flagged number up in the arch of the panel's case. OnButton goes through the
 * panel, selecting one tooth after another and giving it a step command, whereas MoveFlaggedTeeth
 * changes the tooth's motion transform itself. CreateButtons hands on the stored overlay renderer,
 * so SetRenderer comes before it.
 */
#include "treatment/MultiToothMoveButtons.h"

#include "app/ICaseWindow.h"
#include "app/PlanningCase.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "scene/OverlayGeometry.h"
#include "scene/OverlayRenderer.h"

#include <string>

void MultiToothMoveButtons::CreateButtons() {
    for (int i = 0; i < kButtons; ++i) {
        overlay::SetButtonImage(buttons[i], 0, overlay, "multi" + std::to_string(i));
        // OnButton subtracts kFirstId again to choose the move, so the order of ids has to match
        // the cases of its switch.
        buttons[i].SetId(kFirstId + i);
        buttons[i].SetVisibility(0);
    }
}

void MultiToothMoveButtons::AddToRenderer(vtkRenderer* renderer) {
    for (int i = 0; i < kButtons; ++i) buttons[i].AddToRenderer(renderer);
}

void MultiToothMoveButtons::SetPosition(float x, float y, float z) {
    overlay::PlaceMultiToothButtons(buttons, kButtons, x, y, z);
}

void MultiToothMoveButtons::GetBounds(int rect[4]) {
    overlay::SpanUpperLeftToLowerRight(buttons[0], buttons[kButtons - 1], rect);
}

ImageButton* MultiToothMoveButtons::HitTest(int x, int y, const int rect[4], int count) {
    // The y axis points up here, so the top is the larger value: a rect of (0, 100, 200, 0) takes
    // y from 1 to 99, and a point on the border misses.
    if (!(rect[0] < x && x < rect[2] && rect[3] < y && y < rect[1])) return nullptr;
    for (int i = 0; i < count && i < kButtons; ++i)
        if (buttons[i].HitTest(static_cast<float>(x), static_cast<float>(y))) return &buttons[i];
    return nullptr;
}

void MultiToothMoveButtons::SetVisible(bool show) {
    visible = show;
    for (int i = 0; i < kButtons; ++i) buttons[i].SetVisibility(show ? 1 : 0);
}

void MultiToothMoveButtons::Clear() {
    DentalArchAssembly* arch = panel ? panel->GetCase().Arch() : nullptr;
    for (int slot = 0; slot < kSlots; ++slot) {
        if (flags[slot] == 0) continue;
        // The tooth goes back to white. The flag below is cleared even when there is no arch to
        // find the tooth in.
        if (ToothActor* tooth = arch ? arch->GetTooth(flags[slot]) : nullptr) tooth->SetColor(255, 255, 255);
        flags[slot] = 0;
    }
}

// 0 stands for a number outside 1-32; OnButton then leaves out the X and Z moves but still makes
// the Y moves.
int MultiToothMoveButtons::GetQuadrant(int tooth) {
    if (tooth >= 1 && tooth <= 8) return 1;
    if (tooth >= 9 && tooth <= 16) return 2;
    if (tooth >= 17 && tooth <= 24) return 4;
    if (tooth >= 25 && tooth <= 32) return 3;
    return 0;
}

void MultiToothMoveButtons::Step(int axis, bool positive) { panel->TranslateSelectedUndrawn(axis, positive); }

// The panel's step command acts on its selected tooth, so each flagged tooth is selected in turn
// and the selection is cleared at the end. The steps themselves are undrawn; the one Redraw after
// the loop shows them together.
void MultiToothMoveButtons::OnButton(ImageButton* button) {
    if (!button || !panel || !panel->GetCase().Arch()) return;
    const int index = button->GetId() - kFirstId;
    if (index < 0 || index >= kButtons) return;
    DentalArchAssembly* arch = panel->GetCase().Arch();
    panel->ShowAxesGlyph(false);
    for (int slot = 0; slot < kSlots; ++slot) {
        ToothActor* tooth = flags[slot] != 0 ? arch->GetTooth(flags[slot]) : nullptr;
        if (!tooth) continue;
        panel->SetSelectedTooth(tooth);
        const int quadrant = GetQuadrant(tooth->GetToothNumber());
        // Left and right of the midline mirror each other along X.
        const bool rightSide = quadrant == 1 || quadrant == 4;
        // Button 500 calls Step(0, false) for a tooth of quadrant 1 and Step(0, true) for one of
        // quadrant 2; button 501 does the reverse. The Y and Z moves have the same sign in every
        // quadrant.
        switch (index) {
        case 0:
            if (quadrant != 0) Step(0, !rightSide);
            break;
        case 1:
            if (quadrant != 0) Step(0, rightSide);
            break;
        case 2: Step(1, true); break;
        case 3: Step(1, false); break;
        case 4:
            if (quadrant != 0) Step(2, false);
            break;
        case 5:
            if (quadrant != 0) Step(2, true);
            break;
        default: break;
        }
    }
    panel->ClearSelectedTooth();
    panel->Redraw();
}

void MultiToothMoveButtons::MoveFlaggedTeeth(int axis, double step) {
    if (!panel || !panel->GetCase().Arch() || axis < 0 || axis > 2) return;
    DentalArchAssembly* arch = panel->GetCase().Arch();
    for (int slot = 0; slot < kSlots; ++slot) {
        ToothActor* tooth = flags[slot] != 0 ? arch->GetTooth(flags[slot]) : nullptr;
        JawAssembly* jaw = tooth ? tooth->GetJawAssembly() : nullptr;
        // Without a jaw frame there is no axis to move along, so such a tooth stays where it is.
        if (!jaw || !jaw->GetFrame()) continue;
        ToothLocalFrame* frame = jaw->GetFrame();
        const Vector3d a = axis == 0 ? frame->GetXAxis() : axis == 1 ? frame->GetYAxis() : frame->GetZAxis();
        // Single precision, as the jaw's frame is kept.
        const Vector3d single(static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.z));
        // The jaw's axis is expressed in the tooth's frame 0 and brought to unit length, so that
        // step alone sets the distance: a local axis of (0.6, 0.8, 0) and a step of 0.5 translate
        // by (0.3, 0.4, 0).
        Vector3d local = tooth->GetFrame(0)->WorldToLocalVector(single);
        local.Normalize();
        tooth->GetMotionTransform()->Translate(step * local.x, step * local.y, step * local.z, axis, step);
        tooth->UpdatePropPose();
        tooth->SetMoved(true);
        // Called after the pose is updated, so that what follows the tooth finds it in its new
        // place. Numbers below 17 belong to jaw 0, the others to jaw 1.
        panel->GetCase().FollowMovedTeeth(tooth->GetToothNumber() < 17 ? 0 : 1, tooth);
    }
}

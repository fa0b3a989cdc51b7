/*
 * Runs a row of command buttons with tooltips, where push buttons act once and toggles latch.
 * Button ids index the button and tooltip arrays directly, while ColumnOf and ButtonAt translate
 * between ids and places in the row. Hovering and releasing meet in Highlight and Unhighlight,
 * which change size, place and tooltip together. A button's Up flag decides whether leaving it
 * removes the highlight, so a latched toggle keeps it. LoadImages sets each button's id and kind
 * and must run before the event methods are used.
 */
#include "scene/ToolbarOverlay.h"

#include "scene/OverlayGeometry.h"
#include "scene/ToothRenderer.h"


#include <string>

void ToolbarButton::ShowHover() {
    if (GetVisibility()) ShowImage(true);
}

void ToolbarButton::ShowState() {
    if (GetVisibility()) ShowImage(IsPressed() != 0);
}

void ToolbarButton::ShowReleased() {
    // The second picture stays only on a latched toggle; a push button goes back to its normal
    // one.
    if (GetVisibility()) ShowImage(!IsPushButton() && IsPressed());
}

ToolbarOverlay::ToolbarOverlay() {
    // 1 marks a toggle: button 7, buttons 12 to 25 and button 27. The rest are push buttons.
    for (int i = 0; i < kButtons; ++i) Kinds[i] = (i == 7 || (i >= 12 && i <= 25) || i == 27) ? 1 : 0;
}

int ToolbarOverlay::ColumnOf(int i) {
    // Buttons 17 and 26 have no column, and button 22 stands last, so the ids after 17 shift to
    // close the gaps: 18 goes to column 17, 23 to 21 and 28 to 25.
    if (i >= 0 && i <= 16) return i;
    if (i >= 18 && i <= 21) return i - 1;
    if (i == 22) return 26;
    if (i >= 23 && i <= 25) return i - 2;
    if (i == 27 || i == 28) return i - 3;
    return -1;
}

int ToolbarOverlay::ButtonAt(int c) {
    // The inverse of ColumnOf for columns 0 to 26; a value outside that range comes back
    // unchanged.
    if (c >= 0 && c <= 16) return c;
    if (c >= 17 && c <= 20) return c + 1;
    if (c >= 21 && c <= 23) return c + 2;
    if (c == 24 || c == 25) return c + 3;
    if (c == 26) return 22;
    return c;
}

void ToolbarOverlay::LoadImages() {
    for (int i = 0; i < kButtons; ++i) {
        ToolbarButton& b = Buttons[i];
        const std::string number = std::to_string(i);
        overlay::SetButtonImage(b, 0, Renderer, "toolbar_" + number);
        overlay::SetButtonImage(b, 1, Renderer, "toolbar1_" + number);
        b.ShowImage(false);
        b.SetId(i);
        b.GetActor(0)->SetScale(0.9);
        b.GetActor(1)->SetScale(0.9);
        b.SetPushButton(!IsToggle(i));

        ImageButton& tip = Tooltips[i];
        overlay::SetButtonImage(tip, 0, Renderer, "toolbartip_" + number);
        // Tooltip ids start at 29, outside the button range, so OnHover and OnButtonUp ignore a
        // tooltip passed to them.
        tip.SetId(i + kButtons);
        tip.SetVisibility(0);
        tip.GetActor(0)->SetScale(0.8);

        b.SetVisibility(0);
    }
}

void ToolbarOverlay::AddToRenderer(vtkRenderer* renderer) {
    for (int i = 0; i < kButtons; ++i) {
        Buttons[i].AddToRenderer(renderer);
        Tooltips[i].AddToRenderer(renderer);
    }
}

void ToolbarOverlay::SetPosition(float x, float y, float z) {
    AnchorX = x;
    AnchorY = y + 3;
    AnchorZ = z;
    for (int i = 0; i < kButtons; ++i) {
        const int c = ColumnOf(i);
        if (c < 0) continue;
        // Columns are 42 units apart (40 wide plus a gap of 2), so column 26 starts 1092 to the
        // right of the anchor.
        const float bx = (ButtonWidth + Gap) * c + AnchorX;
        Buttons[i].SetPosition(bx, AnchorY, AnchorZ);
        Tooltips[i].SetPosition(bx, AnchorY - 30, AnchorZ);
    }
}

void ToolbarOverlay::GetRect(int rect[4]) {
    overlay::SpanLowerLeftToUpperRight(Buttons[ButtonAt(0)], Buttons[ButtonAt(kColumns - 1)], rect);
}

ToolbarButton* ToolbarOverlay::HitTest(int x, int y, const int rect[4], int count) {
    // The rectangle holds left, top, right and bottom with y pointing up, and a point on its
    // border does not count as inside.
    if (count <= 0 || !(rect[0] < x && x < rect[2] && rect[3] < y && y < rect[1])) return nullptr;
    for (int i = 0; i < count && i < kButtons; ++i)
        if (Buttons[i].HitTest(static_cast<float>(x), static_cast<float>(y))) return &Buttons[i];
    return nullptr;
}

void ToolbarOverlay::Highlight(ToolbarButton& b) {
    b.GetActor(0)->SetScale(1.1);
    b.GetActor(1)->SetScale(1.1);
    Tooltips[b.GetId()].SetVisibility(1);
    const int c = ColumnOf(b.GetId());
    // Growing from 0.9 to 1.1 adds 8 units to a 40-unit picture, so moving it 4 to the left keeps
    // it centred. Unhighlight puts it back on the column's exact place.
    if (c >= 0) b.SetPosition((ButtonWidth + Gap) * c + AnchorX - 4, AnchorY - 3.5f, AnchorZ);
}

void ToolbarOverlay::Unhighlight(ToolbarButton& b) {
    b.GetActor(0)->SetScale(0.9);
    b.GetActor(1)->SetScale(0.9);
    Tooltips[b.GetId()].SetVisibility(0);
    const int c = ColumnOf(b.GetId());
    if (c >= 0) b.SetPosition((ButtonWidth + Gap) * c + AnchorX, AnchorY, AnchorZ);
}

void ToolbarOverlay::OnButtonUp(ImageButton* button) {
    if (!button || button->GetId() < 0 || button->GetId() >= kButtons) return;
    ToolbarButton& b = Buttons[button->GetId()];
    if (!b.IsPushButton()) {
        // Up and Pressed are kept opposite: the first release latches the toggle, the next one
        // frees it. Both are set before ShowReleased, which picks the picture from Pressed.
        if (b.IsUp()) {
            Highlight(b);
            b.SetPressed(true);
            b.SetUp(false);
        } else {
            Unhighlight(b);
            b.SetPressed(false);
            b.SetUp(true);
        }
    }
    b.ShowReleased();
    LastReleased = &b;
}

void ToolbarOverlay::OnHover(ImageButton* button) {
    if (!button) {
        if (Hovered) {
            Tooltips[Hovered->GetId()].SetVisibility(0);
            // A latched toggle loses only its tooltip; it stays highlighted and remains the
            // hovered button.
            if (Hovered->IsUp()) {
                Hovered->ShowState();
                Unhighlight(*Hovered);
                Hovered = nullptr;
            }
        }
        return;
    }
    const int id = button->GetId();
    if (id < 0 || id >= kButtons) return;
    if (Hovered) {
        Tooltips[Hovered->GetId()].SetVisibility(0);
        // The previous button is restored before the new one is highlighted, so hovering the same
        // button again ends with it highlighted.
        if (Hovered->IsUp()) {
            Hovered->ShowState();
            Unhighlight(*Hovered);
        }
    }
    ToolbarButton& b = Buttons[id];
    Highlight(b);
    b.ShowHover();
    Hovered = &b;
    // The bounds are read after Highlight, so the tooltip is placed against the enlarged button,
    // 30 below its lower edge.
    const double* bb = overlay::NormalBounds(b);
    const double bxmin = bb[0], bxmax = bb[1], bymin = bb[2];
    ImageButton& tip = Tooltips[id];
    const double txmax = overlay::NormalBounds(tip)[1];
    tip.SetPosition(static_cast<float>(bxmin - (txmax - bxmax + 10) / 2), static_cast<float>(bymin - 30), 0);
}

void ToolbarOverlay::SetButtonPressed(bool pressed, int index) {
    if (index < 0 || index >= kButtons) return;
    ToolbarButton& b = Buttons[index];
    if (!b.IsPushButton()) {
        if (!pressed) {
            b.ShowState();
            Unhighlight(b);
        } else if (b.IsUp()) {
            // A toggle that is already latched is highlighted already and needs no second pass.
            Highlight(b);
        }
    } else {
        b.ShowImage(false);
    }
    b.SetPressed(pressed);
    b.SetUp(!pressed);
    // The normal picture is shown whatever the state; a toggle latched through this method is
    // marked by its highlight.
    b.ShowImage(false);
}

void ToolbarOverlay::SetVisible(bool visible) {
    for (int i = 0; i < kButtons; ++i) {
        if (ColumnOf(i) < 0) continue;
        ToolbarButton& b = Buttons[i];
        b.SetVisibility(visible ? 1 : 0);
        // A latched toggle is left out, so hiding and showing the toolbar keeps it latched.
        if (visible && (b.IsPushButton() || b.IsUp())) SetButtonPressed(false, i);
    }
}

void ToolbarOverlay::ResetButtons(bool visible) {
    for (int i = 0; i < kButtons; ++i) {
        ToolbarButton& b = Buttons[i];
        // Unlike SetVisible, this frees latched toggles too.
        if (b.IsPushButton() || b.IsPressed()) SetButtonPressed(false, i);
        b.SetVisibility(visible ? 1 : 0);
        // No tip outlives the case it was shown in.
        Tooltips[i].SetVisibility(0);
    }
    // Otherwise the next OnHover would still treat the old button as the one being left.
    Hovered = nullptr;
}

void ToolbarOverlay::SetButtonVisible(bool visible, int index) {
    // This also rejects indexes outside the array, for which ColumnOf gives -1.
    if (ColumnOf(index) < 0) return;
    ToolbarButton& b = Buttons[index];
    b.SetVisibility(visible ? 1 : 0);
    if (visible && (b.IsPushButton() || b.IsUp())) SetButtonPressed(false, index);
}

void ToolbarOverlay::SetButtonState(int index, bool second) {
    if (index < 0 || index >= kButtons) return;
    // Only the picture changes; the Pressed and Up flags keep their values.
    Buttons[index].ShowImage(second);
    Tooltips[index].SetVisibility(0);
}

/*
 * Runs the bookmark bar: a save button, a column of upper-jaw and a column of lower-jaw bookmark
 * buttons, two labels for the opening states, and a text naming the hovered bookmark. Button index
 * 0 is save, 1 to 15 are upper places 0 to 14, and 16 to 30 are lower places 0 to 14; ids, image
 * names and positions follow from that index. Showing a jaw's button goes through the bookmark
 * list, so places without a record are left alone. The save button's visibility doubles as the
 * sign that the bar is up, which FollowJaw relies on.
 */
#include "treatment/BookmarkDataManagerActors.h"

#include "model/DentalArchAssembly.h"
#include "scene/OverlayGeometry.h"
#include "scene/OverlayRenderer.h"
#include "treatment/BookmarkList.h"
#include "app/IPanelCaseParts.h"
#include "scene/vtkMyTextActor.h"
#include "treatment/BookmarkRecord.h"

#include <vtkRenderer.h>
#include <vtkTextProperty.h>

#include <string>

BookmarkDataManagerActors::BookmarkDataManagerActors() : nameText(vtkSmartPointer<vtkMyTextActor>::New()) {
    vtkTextProperty* p = nameText->GetTextProperty();
    p->SetFontSize(16);
    p->SetFontFamilyToArial();
    p->SetBold(1);
    // Right-justified: the name ends just left of its button.
    p->SetJustificationToRight();
    p->SetVerticalJustificationToCentered();
    p->SetColor(0, 0.125, 0.25);
    p->SetBackgroundColor(0.93, 0.95, 0.97);
    p->SetBackgroundOpacity(0.85);
    // Hidden until ShowName finds a named bookmark under the pointer.
    nameText->SetVisibility(0);
}

vtkMyTextActor* BookmarkDataManagerActors::GetNameText() const { return nameText; }

BookmarkDataManagerActors::~BookmarkDataManagerActors() {
    // The renderer holds its own reference to the text and would go on drawing it after this
    // object is gone.
    if (target) target->RemoveActor2D(nameText);
}

void BookmarkDataManagerActors::LoadImages() {
    for (int b = 0; b < kButtons; ++b) {
        // Index 1 gives bookmark_0 and 15 gives bookmark_14 for the upper jaw; 16 gives bookmark0
        // and 30 gives bookmark14 for the lower, so only the underscore tells the jaws apart.
        const std::string name = b == 0   ? std::string("BookMarkSave")
                                 : b < 16 ? "bookmark_" + std::to_string(b - 1)
                                          : "bookmark" + std::to_string(b - 16);
        overlay::SetButtonImage(buttons[b], 0, overlay, name);
        // A plan node made from the button shows the same picture under this name.
        buttons[b].SetName(name);
        // ShowName and UpdateHover recognise a button by this id alone, so the numbers they test
        // must move together with kSaveId and the button order.
        buttons[b].SetId(kSaveId + b);
        buttons[b].SetVisibility(0);
    }
    for (ImageButton& label : labels) {
        overlay::SetButtonImage(label, 0, overlay, "yuanshi");
        label.SetVisibility(0);
    }
}

void BookmarkDataManagerActors::AddToRenderer(vtkRenderer* renderer) {
    for (ImageButton& b : buttons) b.AddToRenderer(renderer);
    for (ImageButton& label : labels) label.AddToRenderer(renderer);
    if (renderer) renderer->AddActor2D(nameText);
    // Kept so that the destructor can take the name text out again.
    target = renderer;
}

void BookmarkDataManagerActors::SetPosition(float x, float y, float z) {
    buttons[0].SetPosition(x, y, z);
    for (int b = 1; b <= 15; ++b) buttons[b].SetPosition(x + 5, y - 35.0f * b, z);
    // Subtracting 15 puts both jaws' buttons for one place on the same row: with y = 600, buttons
    // 1 and 16 are both at 565, and 15 and 30 both at 75.
    for (int b = 16; b <= 30; ++b) buttons[b].SetPosition(x + 60, y - 35.0f * (b - 15), z);
    labels[0].SetPosition(x - 60, y - 80, z);
    labels[1].SetPosition(x - 20, y - 80, z);
}

// Fills rect with left, top, right and bottom, spanning from the save button to the last lower
// button. It stays all zero while either of them has no bounds.
void BookmarkDataManagerActors::GetBounds(int rect[4]) {
    rect[0] = rect[1] = rect[2] = rect[3] = 0;
    if (!overlay::HasBounds(buttons[0]) || !overlay::HasBounds(buttons[kButtons - 1])) return;
    const double* first = overlay::NormalBounds(buttons[0]);
    rect[0] = static_cast<int>(first[0]);
    rect[1] = static_cast<int>(first[3]);
    const double* last = overlay::NormalBounds(buttons[kButtons - 1]);
    rect[2] = static_cast<int>(last[1]);
    rect[3] = static_cast<int>(last[2]);
}

void BookmarkDataManagerActors::ShowName(ImageButton* hovered) {
    // The opening states (101, 116) have their own labels.
    const int id = hovered ? hovered->GetId() : 0;
    const bool named = (id > 101 && id <= 115) || (id > 116 && id <= 130);
    // Without a hovered button the id is 0, which is outside both ranges, so record stays null and
    // the test below returns before hovered is dereferenced.
    const BookmarkRecord* record = named && bookmarks ? bookmarks->GetByButtonId(id) : nullptr;
    if (!record || record->GetName().empty() || !overlay || !overlay::HasBounds(*hovered)) {
        nameText->SetVisibility(0);
        return;
    }
    const double* b = overlay::NormalBounds(*hovered);
    double at[3];
    // The text is placed in display coordinates, so the anchor is converted first: a button with
    // its left edge at 100 and y from 200 to 230 gives the point (92, 215).
    overlay->WorldToDisplay(b[0] - 8, (b[2] + b[3]) / 2, 0, at);
    nameText->SetInput(record->GetName().c_str());
    nameText->SetPosition(at[0], at[1]);
    nameText->SetVisibility(1);
}

void BookmarkDataManagerActors::UpdateHover(ImageButton* hovered) {
    ShowName(hovered);
    if (!hovered) {
        for (ImageButton& label : labels) label.SetVisibility(0);
        return;
    }
    const int id = hovered->GetId();
    // Moving straight from one opening state to the other clears the old label before the new one
    // is shown.
    if (id != lastHoveredId)
        for (ImageButton& label : labels) label.SetVisibility(0);
    // Shown also when the pointer comes back onto the button it left last.
    if (id == 101) labels[0].SetVisibility(1);
    if (id == 116) labels[1].SetVisibility(1);
    // Not reset when the pointer leaves the buttons; the branch for no hovered button has already
    // hidden the labels by then.
    lastHoveredId = id;
}

void BookmarkDataManagerActors::SetButtonVisible(int button, bool visible) {
    if (button >= 0 && button < kButtons) buttons[button].SetVisibility(visible ? 1 : 0);
}

// A place without a record is left as it is, even when visible is false; only HideAll hides
// buttons regardless of records.
void BookmarkDataManagerActors::ShowUpperButton(int place, bool visible) {
    if (place >= 0 && bookmarks && bookmarks->GetRecord(place, 0)) SetButtonVisible(place + 1, visible);
}

void BookmarkDataManagerActors::ShowLowerButton(int place, bool visible) {
    if (place >= 0 && bookmarks && bookmarks->GetRecord(place, 1)) SetButtonVisible(place + 16, visible);
}

void BookmarkDataManagerActors::ShowButtons(DentalArchAssembly* model) {
    SetButtonVisible(0, true);
    // Without a model both jaws count as shown.
    const bool upper = !model || !model->IsUpperJawHidden();
    const bool lower = !model || !model->IsLowerJawHidden();
    // A hidden jaw's buttons go, whatever showed them before.
    for (int place = 0; place < BookmarkList::kPlaces; ++place) {
        ShowUpperButton(place, upper);
        ShowLowerButton(place, lower);
    }
}

void BookmarkDataManagerActors::HideAll() {
    nameText->SetVisibility(0);
    // This includes the save button, so FollowJaw does nothing until ShowButtons brings it back.
    for (ImageButton& b : buttons) b.SetVisibility(0);
    for (ImageButton& label : labels) label.SetVisibility(0);
}

// Leaves the save button, the labels and the name text as they are.
void BookmarkDataManagerActors::ShowOneJaw(bool upper) {
    for (int place = 0; place < BookmarkList::kPlaces; ++place) {
        ShowLowerButton(place, !upper);
        ShowUpperButton(place, upper);
    }
}

// Only the arch is taken from a given list; a null one clears the arch and also passes null to
// SetBookmarkList.
void BookmarkDataManagerActors::SetBookmarks(IBookmarkList* list) {
    if (!list) SetBookmarkList(nullptr);
    arch = list ? list->GetDentalArch() : nullptr;
}

void BookmarkDataManagerActors::SetVisible(bool visible) {
    if (!visible)
        HideAll();
    else if (bookmarks)  // nothing to show without a case
        ShowButtons(arch);
}

void BookmarkDataManagerActors::FollowJaw(int jaw, bool shown) {
    // A mode that hid the whole bar brings the shown jaws' buttons back itself.
    if (!buttons[0].GetVisibility()) return;
    for (int place = 0; place < BookmarkList::kPlaces; ++place) ShowPlaceButton(jaw, place, shown);
}

void BookmarkDataManagerActors::ShowPlaceButton(int jaw, int place, bool visible) {
    // Jaw 0 is the upper one; every other value is treated as the lower.
    if (jaw == 0)
        ShowUpperButton(place, visible);
    else
        ShowLowerButton(place, visible);
}

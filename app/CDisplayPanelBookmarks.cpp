// The bookmark bar's commands of the working panel.
#include "app/CDisplayPanel.h"

#include "app/PanelOverlayTools.h"
#include "platform/ui.h"
#include "scene/ImageButton.h"
#include "scene/OverlayRenderer.h"

#include <string>

namespace {

constexpr int kAlreadySaved = 16;
constexpr int kAllTaken = 17;
constexpr int kNotWritten = 18;

// The jaw and place of a bar button's bookmark, the opening states included;
// false for another id.
bool PlaceOfButton(int id, int& jaw, int& place) {
    if (id >= 101 && id <= 115) {
        jaw = 0;
        place = id - 101;
    } else if (id >= 116 && id <= 130) {
        jaw = 1;
        place = id - 116;
    } else {
        return false;
    }
    return true;
}

}  // namespace

void CDisplayPanel::OnAddBookmark() {
    if (!Arch() || !planningCase->GetBookmarks()) return;
    const std::string folder = planningCase->WorkingFile("BookMark\\");
    const int upper = planningCase->GetBookmarks()->AddBookmark(0, folder, "");
    const int lower = planningCase->GetBookmarks()->AddBookmark(1, folder, "");
    const bool written = upper != kNotWritten && lower != kNotWritten;
    // The poses shown are kept unless a jaw had no place left for them or
    // its file could not be written.
    if (upper != kAllTaken && lower != kAllTaken && written) planningCase->MarkMovesKept();
    IPanelBookmarkBar* bar = overlayTools->GetPanelBookmarkBar();
    auto say = [this](const std::string& text) { MessageBox(GetSafeHwnd(), text, "", MB_OK); };
    // A bookmark not written gets no button: it would be gone at the next opening.
    if (!written) say(std::string(kBookmarkNotWrittenText) + planningCase->GetBookmarks()->GetWriteError());
    const std::string heldOne = std::string(kBookmarkHeldText) + " !";
    // The outcome of one jaw: a message, or the new place's button (none for a jaw without teeth).
    auto report = [&](int jaw, int result) {
        if (result == kAlreadySaved)
            say(heldOne);
        else if (result == kAllTaken)
            say(jaw == 0 ? kUpperBookmarksFullText : kLowerBookmarksFullText);
        else if (result != kNotWritten && bar)
            bar->ShowPlaceButton(jaw, result, true);
    };

    if (Arch()->IsUpperJawHidden() || Arch()->IsLowerJawHidden()) {
        if (Arch()->IsUpperJawHidden())
            report(1, lower);
        else
            report(0, upper);
    } else if (upper == kAlreadySaved && lower == kAlreadySaved) {
        say(kBookmarkHeldText);
    } else if (upper == kAllTaken) {
        report(0, upper);
        report(1, lower);
    } else if (lower == kAllTaken) {
        report(1, lower);
        report(0, upper);
    } else {
        for (int jaw = 0; jaw < 2; ++jaw) {
            const int result = jaw == 0 ? upper : lower;
            if (result != kAlreadySaved && result != kNotWritten && bar) bar->ShowPlaceButton(jaw, result, true);
        }
    }
    Render();
}

void CDisplayPanel::ApplyBookmark(int jaw, int place) {
    if (!Arch() || !planningCase->GetBookmarks()) return;
    planningCase->GetBookmarks()->ApplyBookmark(jaw, place, planningCase.get());
    Render();
}

void CDisplayPanel::DeleteMenuBookmark() {
    IBookmarkList* bookmarks = planningCase->GetBookmarks();
    int jaw = 0, place = 0;
    if (demoRunning || !Arch() || !bookmarks || !menuButton || !PlaceOfButton(menuButton->GetId(), jaw, place)) return;
    // The opening states stay.
    if (place == 0) return;
    if (IPanelTimeline* timeline = Timeline(); timeline && timeline->UsesNodeId(jaw, menuButton->GetId())) {
        MessageBox(GetSafeHwnd(), kBookmarkInPlanText, "", MB_OK);
        return;
    }
    std::string file;
    if (!bookmarks->DeleteBookmark(jaw, place, file)) {
        MessageBox(GetSafeHwnd(), "The bookmark file could not be deleted, so the bookmark is kept:\n" + file, "", MB_OK);
        return;
    }
    menuButton->SetVisibility(0);
    Render();
}

void CDisplayPanel::RenameMenuBookmark() {
    IBookmarkList* bookmarks = planningCase->GetBookmarks();
    if (demoRunning || !Arch() || !bookmarks || !menuButton) return;
    std::string file;
    if (!bookmarks->RenameBookmark(menuButton->GetId(), planningCase->WorkingFile("BookMark\\"), this, file))
        MessageBox(GetSafeHwnd(), "The bookmark file could not be written; it keeps the old name:\n" + file, "", MB_OK);
}

void CDisplayPanel::ApplyMenuBookmark() {
    int jaw = 0, place = 0;
    if (!Arch() || !menuButton || !PlaceOfButton(menuButton->GetId(), jaw, place) || place == 0) return;
    ApplyBookmark(jaw, place);
}

// The working panel's bookmark commands against a recording bookmark list
// and bar: what saving reports for each outcome of the two jaws, and the
// dispatcher rows of the bar's buttons.
#include "support/PanelCaseFixture.h"
#include "scene/ToolButtonIds.h"

#include "app/ToolButtonTable.h"
#include "scene/ImageButton.h"
#include "scene/OverlayRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Checks what the panel makes of the bookmark list's answers when the jaws are saved, and which
// place a press on a bar button applies. Open starts the panel with recording parts and opens a
// sample; Press hands the dispatcher a button id. The fakes write their calls into the shared log,
// which is cleared before each action, while a Responder collects the message boxes, so a test can
// compare both with exact lists.
class PanelBookmarks : public PanelCase {
protected:
    void Open() {
        Start(true);
        panel->OpenCase(WriteSample("case"));
        ASSERT_NE(panel->GetCase().Arch(), nullptr);
        list = dynamic_cast<fakes::Bookmarks*>(panel->GetCase().GetBookmarks());
        ASSERT_NE(list, nullptr);
        log.clear();
    }
    // A release over a bar button with this id.
    void Press(int id) {
        ImageButton button;
        button.SetId(id);
        panel->OnToolButton(&button);
    }
    // Belongs to the case and is destroyed when the case closes, so it must not be used after
    // CloseCase.
    fakes::Bookmarks* list = nullptr;
};

// Shown once when both jaws are held already; the form ending in " !" is used when the message
// speaks for a single jaw.
constexpr const char* kHeld = "This Status Already Been Saved as a Bookmark";
constexpr const char* kHeldOne = "This Status Already Been Saved as a Bookmark !";
constexpr const char* kUpperFull = "All The Bookmarks of Upper Arch Already Been Taken!";
constexpr const char* kLowerFull = "All The Bookmarks of Lower Arch Already Been Taken!";

TEST_F(PanelBookmarks, SavingReportsEachJawsOutcome) {
    Open();
    enum Shown { Both, UpperOnly, LowerOnly };
    struct Case {
        Shown shown;
        // What the fake list answers for each jaw. In this table a number below 16 is the place
        // taken, 16 means the state is held already and 17 that no place is left.
        int upper, lower;
        Calls messages;
        Calls buttons;
    };
    // With both jaws shown, a held jaw passes silently if the other was stored: 16 and 4 give no
    // message and just the lower button. Beside a full jaw it is reported, after the full one, as
    // 17 and 16 show. With one jaw shown, the hidden jaw's outcome is left out: LowerOnly with 3
    // and 17 shows no button for upper place 3.
    const std::vector<Case> cases = {
        {Both, 3, 5, {}, {"BookmarkBar.ShowPlaceButton(0,3)(1)", "BookmarkBar.ShowPlaceButton(1,5)(1)"}},
        {Both, 16, 16, {kHeld}, {}},
        {Both, 16, 4, {}, {"BookmarkBar.ShowPlaceButton(1,4)(1)"}},
        {Both, 17, 17, {kUpperFull, kLowerFull}, {}},
        {Both, 17, 16, {kUpperFull, kHeldOne}, {}},
        {Both, 17, 2, {kUpperFull}, {"BookmarkBar.ShowPlaceButton(1,2)(1)"}},
        {Both, 16, 17, {kLowerFull, kHeldOne}, {}},
        {Both, 4, 17, {kLowerFull}, {"BookmarkBar.ShowPlaceButton(0,4)(1)"}},
        {LowerOnly, 3, 17, {kLowerFull}, {}},
        {LowerOnly, 17, 16, {kHeldOne}, {}},
        {LowerOnly, 17, 7, {}, {"BookmarkBar.ShowPlaceButton(1,7)(1)"}},
        {UpperOnly, 6, 17, {}, {"BookmarkBar.ShowPlaceButton(0,6)(1)"}},
        {UpperOnly, 16, 2, {kHeldOne}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shown) + ": " + std::to_string(c.upper) + ", " + std::to_string(c.lower));
        if (c.shown == Both) panel->ShowBothJaws();
        if (c.shown == UpperOnly) panel->CaseWindow().ShowUpperJawOnly();
        if (c.shown == LowerOnly) panel->CaseWindow().ShowLowerJawOnly();
        list->added[0] = c.upper;
        list->added[1] = c.lower;
        log.clear();
        // Answers any message box with OK, so that no modal prompt holds up the test, and keeps
        // its text.
        platform::Responder answers([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
        Press(toolbutton::kAddBookmark);
        Calls messages;
        for (const platform::Prompt& p : answers.Prompts()) messages.push_back(p.text);
        EXPECT_EQ(messages, c.messages);
        // Both jaws are saved, with an empty note, into the case's bookmark folder; then the buttons.
        Calls expected = {"Bookmarks.AddBookmark(0,)", "Bookmarks.AddBookmark(1,)"};
        expected.insert(expected.end(), c.buttons.begin(), c.buttons.end());
        EXPECT_EQ(log, expected);
    }
}

TEST_F(PanelBookmarks, BarButtonsJumpToTheirPlace) {
    Open();
    struct Case {
        int id;
        const char* call;
    };
    // The place is the id's distance from the jaw's first id, so lower + 4 applies place 4 of jaw
    // 1. The rows reach both ends, 0 and 14.
    constexpr int upper = toolbutton::kFirstUpperPlace, lower = toolbutton::kFirstLowerPlace;
    for (const Case& c : {Case{upper, "Bookmarks.ApplyBookmark(0,0)"}, Case{upper + 1, "Bookmarks.ApplyBookmark(0,1)"},
                          Case{upper + 14, "Bookmarks.ApplyBookmark(0,14)"}, Case{lower, "Bookmarks.ApplyBookmark(1,0)"},
                          Case{lower + 4, "Bookmarks.ApplyBookmark(1,4)"}, Case{lower + 14, "Bookmarks.ApplyBookmark(1,14)"}}) {
        log.clear();
        Press(c.id);
        EXPECT_EQ(log, Calls{c.call}) << c.id;
    }
    // These two ids have no row in the dispatcher's table.
    for (int id : {99, 131}) EXPECT_EQ(FindToolButtonAction(id), nullptr) << id;

    // Without a case the bar's buttons do nothing.
    panel->CaseWindow().CloseCase();
    // Closing records calls of its own, so the log is emptied after it.
    log.clear();
    platform::Responder none{std::initializer_list<platform::Answer>{}};
    for (int id : {toolbutton::kAddBookmark, toolbutton::kFirstUpperPlace, toolbutton::kFirstLowerPlace + 14}) Press(id);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(none.Prompts().empty());
}

}  // namespace

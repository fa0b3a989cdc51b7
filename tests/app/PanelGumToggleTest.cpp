// The gum button of the working panel, driven through the dispatcher with a
// recording gum surface and gum lines that are loaded or not.
#include "scene/ToolButtonIds.h"
#include "support/CaseTestAccess.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothRoot.h"
#include "scene/ImageButton.h"
#include "support/PanelCaseFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kGumButton = toolbutton::kGumSurface;

// The recording parts and the gum lines write to one shared log. GumCalls filters out the gum
// surface's entries and empties the log, so each check sees only what happened since the last one.
// OpenSample has to run before the helpers that read arch or roots, because both pointers are null
// until then.
class PanelGumToggle : public PanelCase {
protected:
    // The sample open with the recording parts; the gum lines loaded or not.
    void OpenSample(bool gumLinesLoaded) {
        fakes::RegisterAll(parts, &log);
        // The flag is captured by value because the lambda is stored in parts and can run after
        // this function has returned.
        parts.CreateGumLineInfo = [this, gumLinesLoaded] {
            return GumLineInfoHolder(new fakes::GumLines(&log, "GumLines", gumLinesLoaded));
        };
        Start(false);
        panel->OpenCase(WriteSample("case", 4, 0, true));
        arch = panel->GetCase().Arch();
        ASSERT_NE(arch, nullptr);
        // One root per jaw, shown as a case without gum shows them.
        roots = arch->GetRootAssembly();
        // Slot 8 lies in the upper range 0 to 16 and slot 25 in the lower range 17 to 39, so each
        // jaw has a root to watch.
        for (int slot : {8, 25}) {
            roots->SetHasRoot(slot, true);
            roots->GetRoot(slot)->SetVisible(true);
        }
        // Whatever opening the case logged is dropped, so the first check of a test starts from
        // the button press.
        log.clear();
    }
    void Press() {
        ImageButton button;
        button.SetId(kGumButton);
        panel->OnToolButton(&button);
    }
    // What the gum surface was told since the last look.
    std::vector<std::string> GumCalls() {
        std::vector<std::string> calls;
        // The prefix is eleven characters long, so "GumSurface.SetEnabled(0)" is kept as
        // "SetEnabled(0)".
        for (const std::string& call : log)
            if (call.rfind("GumSurface.", 0) == 0) calls.push_back(call.substr(11));
        // This drops the entries of the other parts too, so a test that wants them must read log
        // before calling GumCalls.
        log.clear();
        return calls;
    }
    std::string Marked(int jaw) const {
        int count = 0;
        // Jaw 0 covers slots 0 to 16 and the other jaw 17 to 39. Empty slots and extracted teeth
        // are not counted, so the expected text follows the arch as it stands at the moment of the
        // call.
        for (int slot = jaw == 0 ? 0 : 17; slot <= (jaw == 0 ? 16 : 39); ++slot)
            if (ToothActor* t = arch->GetTooth(slot); t && !t->IsExtracted()) ++count;
        return "MarkTeethChanged(" + std::to_string(jaw) + "," + std::to_string(count) + ")";
    }
    bool RootShown(int slot) const { return roots->GetRoot(slot)->GetVisibility() != 0; }

    DentalArchAssembly* arch = nullptr;
    ToothRootAssembly* roots = nullptr;
};

using Calls = std::vector<std::string>;

TEST_F(PanelGumToggle, WithGumLinesOffHidesBothGumsAndShowsRootsOnRebuildsEachJawAndHidesThem) {
    OpenSample(true);
    // An extracted tooth is not handed over.
    arch->GetTooth(9)->SetExtracted(true);
    arch->CommitMovedTeeth(0);
    log.clear();
    Press();
    EXPECT_EQ(GumCalls(), (Calls{"SetEnabled(0)", "SetJawVisible(0)(0)", "SetJawVisible(1)(0)"}));
    EXPECT_TRUE(RootShown(8));
    EXPECT_TRUE(RootShown(25));

    // Each jaw's commit of its moved teeth follows its marking.
    Press();
    EXPECT_EQ(GumCalls(), (Calls{"SetEnabled(1)", Marked(0), "MarkTeethChanged(0,0)", "SetJawVisible(0)(1)", Marked(1),
                                 "MarkTeethChanged(1,0)", "SetJawVisible(1)(1)"}));
    // Marked counts from the same arch the panel reads, so a literal is needed to pin the number
    // itself: thirteen upper teeth with tooth 9 out.
    EXPECT_EQ(Marked(0), "MarkTeethChanged(0,13)");
    EXPECT_FALSE(RootShown(8));
    EXPECT_FALSE(RootShown(25));
}

TEST_F(PanelGumToggle, AHiddenJawIsNeitherRebuiltNorGivenItsRoots) {
    OpenSample(true);
    panel->CaseWindow().ShowLowerJawOnly();
    // With this root hidden by hand, it could only become visible again through the button, which
    // must leave it alone while its jaw is hidden.
    roots->GetRoot(8)->SetVisible(false);
    log.clear();
    Press();
    EXPECT_EQ(GumCalls(), (Calls{"SetEnabled(0)", "SetJawVisible(0)(0)", "SetJawVisible(1)(0)"}));
    EXPECT_FALSE(RootShown(8));
    EXPECT_TRUE(RootShown(25));

    Press();
    // Switching off told both jaws to hide, but switching on sends nothing at all for the hidden
    // jaw 0.
    EXPECT_EQ(GumCalls(), (Calls{"SetEnabled(1)", Marked(1), "MarkTeethChanged(1,0)", "SetJawVisible(1)(1)"}));
    EXPECT_FALSE(RootShown(25));
}

TEST_F(PanelGumToggle, WithoutGumLinesOnlyTheSwitchChanges) {
    OpenSample(false);
    Press();
    EXPECT_EQ(GumCalls(), (Calls{"SetEnabled(0)"}));
    Press();
    EXPECT_EQ(GumCalls(), (Calls{"SetEnabled(1)"}));
    EXPECT_TRUE(RootShown(8));
    EXPECT_TRUE(RootShown(25));
}

TEST_F(PanelGumToggle, TheCrowdingToolKeepsTheGumOnButLetsItBeSwitchedOn) {
    OpenSample(true);
    PanelTestAccess::CrowdingMode(*panel) = 1;
    Press();
    EXPECT_TRUE(GumCalls().empty());
    EXPECT_TRUE(panel->GetCase().GetGingivaSurface()->IsEnabled());

    // The gum can only be switched off with the mode at 0, so the mode is lifted for one press and
    // set again. The last press then starts with the gum off and the mode on.
    PanelTestAccess::CrowdingMode(*panel) = 0;
    Press();
    PanelTestAccess::CrowdingMode(*panel) = 1;
    log.clear();
    Press();
    EXPECT_EQ(GumCalls().front(), "SetEnabled(1)");
    PanelTestAccess::CrowdingMode(*panel) = 0;
}

TEST_F(PanelGumToggle, WithoutACaseTheButtonDoesNothing) {
    fakes::RegisterAll(parts, &log);
    Start(false);
    // OpenSample was not called, so arch and roots are still null and only Press may be used here.
    // The whole log is checked, not just the gum's entries.
    Press();
    EXPECT_TRUE(log.empty());
}

}  // namespace

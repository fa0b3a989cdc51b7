// The program started as its main starts it, on the sample case with gum
// lines and gum pieces: the gum shows round both arches and follows a tooth
// moved by a move command, for either kind of gum surface.
#include "MainWindowShots.h"
#include "core/Registry.h"

#include <gtest/gtest.h>

TEST_F(MainWindowShots, TheSampleOpensWithItsGumWhichFollowsTooth5) { OpenMoveAndCompare(false, "malvora-gum"); }

TEST_F(MainWindowShots, TheSecondGumChosenByTheSettingFollowsTooth5) {
    {
        CRegistry registry(HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.CreateKey(HKEY_CURRENT_USER, "Software\\quenlarith\\"));
        ASSERT_TRUE(registry.WriteDword("GumSurfaceKind", 2));
    }
    OpenMoveAndCompare(true, "malvora-gum2");
}

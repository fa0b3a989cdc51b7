// What the program reads of a command line, and the case-ownership record.
#include "app/CDisplayPanel.h"
#include "app/CMalvoraApp.h"
#include "app/PanelOverlayTools.h"
#include "app/PanelPartFactory.h"
#include "app/UserInformation.h"
#include "platform/ui.h"
#include "scene/OverlayToolInterfaces.h"

#include <gtest/gtest.h>

// Pins down how start arguments become a case path, how a case name is checked against the one
// set, and which parts a factory without creators hands out. AbsoluteCommandLine builds a line
// that CommandLineCasePath takes apart again, so the quoting of the one and the unquoting of the
// other must stay in step. A scripted responder answers the prompt that a refused case raises.
TEST(CommandLine, TheCasePathIsWhatFollowsTheLeadingProgramPath) {
    struct Case {
        const char* line;
        const char* path;
    };
    // Outer blanks and quotes are dropped but blanks within quotes stay, so "/c d/t.dat" keeps its
    // blank, while the two letters ab give an empty path.
    const Case cases[] = {
        {"\"/usr/bin/Malvora\"", ""},
        {"\"/usr/bin/Malvora\" ", ""},
        {"\"/usr/bin/Malvora\" ab", ""},
        {"\"/usr/bin/Malvora\" /c/t.dat", "/c/t.dat"},
        {"\"/usr/bin/Malvora\"   \"/c d/t.dat\"  ", "/c d/t.dat"},
        // An executable anywhere, of any length.
        {"\"/a/much/longer/path/to/another/copy/of/Malvora\" \"/c/t.dat\"", "/c/t.dat"},
        {"/opt/Malvora /c/t.dat", "/c/t.dat"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CDisplayPanel::CommandLineCasePath(c.line), c.path) << c.line;
}

TEST(CommandLine, ASecondStartHandsOverAnAbsolutePath) {
    EXPECT_EQ(CMalvoraApp::AbsoluteCommandLine("/usr/bin/Malvora", {"case b/toothdata.dat"}, "/home/u"),
              "\"/usr/bin/Malvora\" \"/home/u/case b/toothdata.dat\"");
    // An absolute path is not joined to the folder, and without a blank it gets no quotes.
    EXPECT_EQ(CMalvoraApp::AbsoluteCommandLine("/usr/bin/Malvora", {"/c/t.dat"}, "/home/u"),
              "\"/usr/bin/Malvora\" /c/t.dat");
    EXPECT_EQ(CDisplayPanel::CommandLineCasePath(
                  CMalvoraApp::AbsoluteCommandLine("/usr/bin/Malvora", {"case b/toothdata.dat"}, "/home/u")),
              "/home/u/case b/toothdata.dat");
}

TEST(UserInformation, CheckCaseComparesTrimmedNamesAndExplainsARefusal) {
    UserInformation info;
    info.SetCaseName("100001");
    platform::Responder answers({platform::Answer::Id(IDOK)});
    // 100001 matches once its blanks are trimmed. 200002 is refused with 3 but passes with 7, so a
    // single prompt is recorded.
    EXPECT_TRUE(info.CheckCase("  100001 ", 3));
    EXPECT_FALSE(info.CheckCase("200002", 3));
    EXPECT_TRUE(info.CheckCase("200002", 7));
    ASSERT_EQ(answers.Prompts().size(), 1u);
    EXPECT_EQ(answers.Prompts()[0].text, "This treatment plan belongs to case 200002 treatment plan,cannot be unpacked");
}

TEST(PanelPartFactory, PartsWithoutCreatorAreNullButTheOverlayAlwaysGetsItsTools) {
    const PanelPartFactory parts;
    EXPECT_EQ(parts.MakeGingivaSurface(), nullptr);
    EXPECT_EQ(parts.MakeGumLineInfo(), nullptr);
    EXPECT_EQ(parts.MakeBookmarkList(), nullptr);
    EXPECT_EQ(parts.MakeCollection(PanelPartFactory::Collection::Brackets), nullptr);
    EXPECT_EQ(parts.MakeToolWindow(PanelPartFactory::ToolWindow::BracketAngle), nullptr);
    EXPECT_EQ(parts.MakeSingleToothWindow(), nullptr);
    std::unique_ptr<PanelOverlayTools> tools = parts.MakeOverlayToolFactory();
    ASSERT_NE(tools, nullptr);
    // The tool comes as a raw pointer that the caller owns.
    std::unique_ptr<IArchFormTool> archForm(tools->CreateArchFormTool());
    EXPECT_NE(archForm, nullptr);
}

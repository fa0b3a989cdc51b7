// The folder dialog answered through the Responder.
#include "controls/DirDialog.h"
#include "platform/ui.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <filesystem>

using platform::Answer;
using platform::Prompt;
using platform::Responder;
namespace fs = std::filesystem;

namespace {

// Gives each test a real folder tree, because the dialog checks that a chosen folder exists. The
// process number in the name keeps test programs running at the same time apart.
struct Folders : testing::Test {
    void SetUp() override {
        root = fs::temp_directory_path() / ("dirdialog-" + std::to_string(::getpid()));
        fs::create_directories(root / "Data" / "Case1");
        fs::create_directories(root / "Other");
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(Folders, ChosenFolderIsReturned) {
    DirDialog dlg;
    dlg.m_strSelDir = (root / "Data").string() + "/  ";
    Responder r{Answer::Path((root / "Data" / "Case1").string())};
    ASSERT_TRUE(dlg.DoBrowse());
    EXPECT_EQ(dlg.m_strPath, (root / "Data" / "Case1").string());
    // The start folder is offered without its trailing blanks and separator;
    // an empty title shows "Open".
    ASSERT_EQ(r.Prompts().size(), 1u);
    // The prompt records what the dialog asked for, so the cleaned start folder can be checked
    // separately from the answer.
    EXPECT_EQ(r.Prompts()[0].kind, platform::PromptKind::Folder);
    EXPECT_EQ(r.Prompts()[0].path, (root / "Data").string());
    EXPECT_EQ(r.Prompts()[0].text, "Open");
}

TEST_F(Folders, NoUsableFolderMeansFalse) {
    struct Case {
        const char* name;
        Answer answer;
        std::string rootFolder;
    };
    // Each case fails for one reason. Other exists but lies beside Data, so only the root rule can
    // refuse it, and /proc/self/status exists but is a file. An empty root folder sets no limit.
    const std::vector<Case> cases = {
        {"cancelled", Answer::Cancel(), ""},
        {"no file-system path", Answer::Path(""), ""},
        {"missing folder", Answer::Path((root / "Missing").string()), ""},
        {"a file, not a folder", Answer::Path("/proc/self/status"), ""},
        {"outside the root", Answer::Path((root / "Other").string()), (root / "Data").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirDialog dlg;
        dlg.m_strTitle = "Open file";
        dlg.m_strInitRoot = c.rootFolder;
        Responder r{c.answer};
        EXPECT_FALSE(dlg.DoBrowse());
        EXPECT_TRUE(dlg.m_strPath.empty());
        EXPECT_EQ(r.Prompts()[0].text, "Open file");
    }
}

TEST_F(Folders, SelectionRuleDecides) {
    struct OnlyCases : DirDialog {
        std::vector<std::string> asked;
        // Accepts a folder whose own name begins with "Case": rfind with position 0 can match only
        // at the start. The paths are collected to show that the rule is asked once per browse,
        // whether it refuses or accepts.
        bool SelChanged(const std::string& path, std::string& status) override {
            asked.push_back(path);
            status = path;
            return fs::path(path).filename().string().rfind("Case", 0) == 0;
        }
    } dlg;
    {
        Responder r{Answer::Path((root / "Other").string())};
        EXPECT_FALSE(dlg.DoBrowse());
    }
    {
        Responder r{Answer::Path((root / "Data" / "Case1").string())};
        EXPECT_TRUE(dlg.DoBrowse());
    }
    EXPECT_EQ(dlg.asked.size(), 2u);
}

// With no Responder alive, DoBrowse returns false and records a test failure that names the dialog
// by its title. The failure is expected here, so it is intercepted.
TEST_F(Folders, UnansweredWhileHeadlessFailsFast) {
    DirDialog dlg;
    dlg.m_strTitle = "Choose the tooth data folder";
    testing::TestPartResultArray results;
    {
        // The reporter catches failures for as long as it lives. The inner block ends it before
        // the checks below, whose own failures must be reported normally.
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        EXPECT_FALSE(dlg.DoBrowse());
    }
    ASSERT_EQ(results.size(), 1);
    EXPECT_NE(std::string(results.GetTestPartResult(0).message()).find("Choose the tooth data folder"),
              std::string::npos);
    // Forgets the prompt that was left unanswered on purpose, so it does not carry over into later
    // tests.
    Responder::ClearUnanswered();
}

}  // namespace

// The plan-name dialog: the proposal of the next plan name of a jaw folder,
// and the name the user confirms.
#include "treatment/CDlgSaveFile.h"

#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::Answer;
using platform::Prompt;
using platform::PromptKind;

namespace {

// One row of the proposal table. The files and folders are created in a new folder before the name
// is asked for, and `expected` is the full name with its prefix; jaw 0 gives the code UJ and jaw 1
// gives LJ.
struct ProposalCase {
    const char* what;
    std::string caseNumber;
    int jaw;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    std::string expected;
};

TEST(PlanNameProposal, ContinuesTheHighestPlanOfTheScheme) {
    // The rows pin how a name is picked: take the files that start with exactly the case number,
    // the jaw code and "_Tp", find the highest number after that, and add one. Tp1 and Tp3
    // therefore give Tp4, not the free Tp2. "Tp2(1)" still counts as 2, while a name without a
    // number, or with one too large, is passed over instead of stopping the proposal.
    const std::vector<ProposalCase> cases = {
        {"empty folder", "12345", 0, {}, {}, "12345UJ_Tp1"},
        {"after the highest, free numbers left alone", "12345", 0, {"12345UJ_Tp1", "12345UJ_Tp3"}, {}, "12345UJ_Tp4"},
        {"lower jaw", "12345", 1, {"12345LJ_Tp2"}, {}, "12345LJ_Tp3"},
        {"names compared exactly", "12345", 0, {"12345uj_tp2", "12345UJ_tp5"}, {}, "12345UJ_Tp1"},
        {"other case", "12345", 0, {"54321UJ_Tp7"}, {}, "12345UJ_Tp1"},
        {"a name made unique by an import", "12345", 0, {"12345UJ_Tp2(1)"}, {}, "12345UJ_Tp3"},
        {"a folder is not a plan", "12345", 0, {}, {"12345UJ_Tp9"}, "12345UJ_Tp1"},
        {"seven-character case number", "1234567", 0, {"1234567UJ_Tp1", "12345UJ_Tp4"}, {}, "1234567UJ_Tp2"},
        {"six-character case number", "100001", 1, {"100001LJ_Tp1", "100001LJ_Tp2"}, {}, "100001LJ_Tp3"},
        {"a shorter case number's plan", "1234", 0, {"12345UJ_Tp4", "1234UJ_Tp1"}, {}, "1234UJ_Tp2"},
        {"jaw code not right after the case number", "12345", 0, {"12345abUJ_Tp8"}, {}, "12345UJ_Tp1"},
        {"a number past any plan's", "12345", 0, {"12345UJ_Tp2", "12345UJ_Tp99999999999999999999"}, {}, "12345UJ_Tp3"},
        {"no number", "12345", 0, {"12345UJ_Tpx"}, {}, "12345UJ_Tp1"},
    };
    for (const ProposalCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets its own folder; files left from an earlier row would raise the number the
        // next one expects.
        TestFolder dir;
        for (const std::string& f : c.files) TestFolder::WriteFile(dir.path() / f, "plan");
        for (const std::string& f : c.folders) fs::create_directory(dir.path() / f);
        CDlgSaveFile dialog;
        // The jaw and the case number form the prefix that files are matched against, so they are
        // set before the folder. After SetFolder the proposal can be read without the dialog
        // having been shown.
        dialog.SetJaw(c.jaw);
        dialog.SetCaseNumber(c.caseNumber);
        dialog.SetFolder(dir.path().string());
        EXPECT_EQ(dialog.GetFullName(), c.expected);
        // Proposing again gives the same name: nothing was written.
        EXPECT_EQ(dialog.ProposeName(dir.path().string(), "*.*"), c.expected);
    }
}

TEST(PlanNameProposal, AMissingFolderGivesTheFirstName) {
    CDlgSaveFile dialog;
    dialog.SetJaw(1);
    dialog.SetCaseNumber("12345");
    // The current directory belongs to the whole process. Looking for plans in a folder that
    // cannot be entered must leave it where it was, or relative paths elsewhere would change their
    // meaning.
    const fs::path cwd = fs::current_path();
    dialog.SetFolder("/nonexistent/malvora/DownArch");
    EXPECT_EQ(dialog.GetFullName(), "12345LJ_Tp1");
    EXPECT_EQ(fs::current_path(), cwd);
}

// The dialog on a jaw folder, run modally; `user` plays the user's part
// while it is open and gives the button that ends it.
class PlanNameDialog : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.SetJaw(0);
        dialog.SetCaseNumber("12345");
        dialog.SetFolder(dir.path().string());
    }
    // Runs the dialog; every message box is answered with `boxAnswers` in turn
    // (then OK), and the texts of the boxes are kept.
    INT_PTR Run(const std::function<int()>& user, std::vector<int> boxAnswers = {}) {
        // Index of the next unused answer. It starts again at 0 with each Run, whereas `boxes` and
        // `styles` belong to the fixture and keep growing until a test clears them.
        std::size_t next = 0;
        platform::Responder responder([&](const Prompt& p) -> std::optional<Answer> {
            // The user's part runs inside DoModal, so a callback can call OnOK itself and go on
            // typing if the name is refused. The id it returns is the button that finally ends the
            // dialog.
            if (p.kind == PromptKind::Dialog) return Answer::Id(user());
            if (p.kind != PromptKind::MessageBox) return std::nullopt;
            boxes.push_back(p.text);
            styles.push_back(p.style);
            return Answer::Id(next < boxAnswers.size() ? boxAnswers[next++] : IDOK);
        });
        return dialog.DoModal();
    }
    void Type(const std::string& name) { dialog.NameEdit()->setText(QString::fromStdString(name)); }

    // The name is refused with the message; the dialog is still open for a good one.
    void ExpectRefusedThenTakesAGoodName(const std::string& name, const std::string& message) {
        // This helper is called in a loop on one fixture; without the clear, the boxes of the
        // previous name would still be there and the comparison with a single message would fail.
        boxes.clear();
        EXPECT_EQ(Run([&] {
                      Type(name);
                      // The first OK, pressed with the bad name, must only show the message. The
                      // returned IDOK is a second press, made with Tp2 in the field.
                      dialog.OnOK();
                      Type("Tp2");
                      return IDOK;
                  }),
                  IDOK);
        // Exactly one box: the bad name gave its message and the good name that followed asked
        // nothing.
        EXPECT_EQ(boxes, std::vector<std::string>{message});
        EXPECT_EQ(dialog.GetFullName(), "12345UJ_Tp2");
    }

    // Declared before the dialog, so it is destroyed after it and the folder outlasts the dialog
    // that points to it.
    TestFolder dir;
    CDlgSaveFile dialog;
    std::vector<std::string> boxes;
    std::vector<UINT> styles;
};

TEST_F(PlanNameDialog, ShowsTheFixedPrefixTheFirstNameAndTheFolder) {
    // Filled while the dialog is open and compared after it has closed.
    std::string prefix, name, folder;
    EXPECT_EQ(Run([&] {
                  prefix = dialog.PrefixLabel()->text().toStdString();
                  name = dialog.NameEdit()->text().toStdString();
                  folder = dialog.FolderEdit()->text().toStdString();
                  return IDOK;
              }),
              IDOK);
    EXPECT_EQ(prefix, "12345UJ_");
    EXPECT_EQ(name, "(QZ)TP1");
    EXPECT_EQ(folder, dir.path().string());
    EXPECT_EQ(dialog.GetFullName(), "12345UJ_(QZ)TP1");
}

TEST_F(PlanNameDialog, RefusesNamesThatAreNoPlainFileNameAndStaysOpen) {
    // Separators and parent steps would lead out of the jaw folder, and the others are wildcards
    // or characters that file names may not hold. The last entry passes its length of 4 so that
    // the string keeps the zero byte and the "/b" behind it; built from the plain literal it would
    // end at "a" and be a good name.
    const std::vector<std::string> bad = {"a/b", "..\\..\\x", "../../etc/x", "a*", "a?", "a:b", "<a", "a>", "a|b",
                                          "a\tb", std::string("a\0/b", 4)};
    for (const std::string& name : bad) {
        SCOPED_TRACE(name);
        ExpectRefusedThenTakesAGoodName(name, CDlgSaveFile::kBadCharactersText);
    }
    // The accepted Tp2 leaves the folder empty too: the dialog settles a name and writes no plan.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(PlanNameDialog, RefusesABlankNameAsThePackageNameDialogDoesAndStaysOpen) {
    // Blanks are cut off before the characters are checked: " \t " gets the empty-name message,
    // although a tab inside a name counts as a bad character. The last entry is the full-width
    // ideographic space, which counts as blank as well.
    for (const std::string& name : {std::string(), std::string("   "), std::string(" \t "), std::string("\u3000")}) {
        SCOPED_TRACE("\"" + name + "\"");
        ExpectRefusedThenTakesAGoodName(name, CDlgSaveFile::kEmptyNameText);
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(PlanNameDialog, KeepsBlanksAroundTheNameOutAndThoseInside) {
    EXPECT_EQ(Run([&] {
                  Type("  \tMy plan 2 ");
                  return IDOK;
              }),
              IDOK);
    EXPECT_EQ(dialog.GetFullName(), "12345UJ_My plan 2");
    // The typed text is kept as entered; only the full name is built from the trimmed form.
    EXPECT_EQ(dialog.GetTypedName(), "  \tMy plan 2 ");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PlanNameDialog, AsksBeforeReplacingAPlanOfTheSameExactName) {
    // Written after SetUp has already set the folder, so the question can only come from looking
    // at the disk when OK is pressed, not from a list made earlier.
    TestFolder::WriteFile(dir.path() / "12345UJ_Tp1", "plan");
    fs::create_directory(dir.path() / "12345UJ_Folder");
    // Declined: the dialog stays open; the second OK is agreed to.
    EXPECT_EQ(Run(
                  [&] {
                      Type("Tp1");
                      // This OK meets the IDCANCEL answer and leaves the dialog open. The IDOK
                      // returned next asks the same question again and is agreed to, hence two
                      // equal boxes.
                      dialog.OnOK();
                      return IDOK;
                  },
                  {IDCANCEL, IDOK}),
              IDOK);
    EXPECT_EQ(boxes, (std::vector<std::string>{CDlgSaveFile::kReplaceText, CDlgSaveFile::kReplaceText}));
    EXPECT_EQ(styles[0], static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));
    EXPECT_EQ(dialog.GetFullName(), "12345UJ_Tp1");

    // Another case of the letters, or a folder of the name, asks nothing.
    for (const char* name : {"tp1", "Folder"}) {
        boxes.clear();
        EXPECT_EQ(Run([&] {
                      Type(name);
                      return IDOK;
                  }),
                  IDOK);
        EXPECT_TRUE(boxes.empty()) << name;
    }
}

TEST_F(PlanNameDialog, CancelKeepsTheProposal) {
    EXPECT_EQ(Run([&] {
                  // The typed text must not reach the full name when the dialog is cancelled.
                  Type("Other");
                  return IDCANCEL;
              }),
              IDCANCEL);
    EXPECT_EQ(dialog.GetFullName(), "12345UJ_Tp1");
}

}  // namespace

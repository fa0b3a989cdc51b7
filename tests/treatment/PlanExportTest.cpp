// The plan package export on a case folder: the lists of each jaw's plans,
// one tick per jaw, the name dialog and the package it writes, which the
// import dialog brings back.
#include "treatment/CDlgCompressedRx.h"
#include "treatment/CDlgLoadRx.h"
#include "treatment/CDlgSaveFile.h"
#include "treatment/CDlgSaveRx.h"

#include "app/PlanningCase.h"
#include "core/OpenCaseInfo.h"
#include "core/TreatmentPlanPackage.h"
#include "treatment/PlanFile.h"
#include "platform/fs.h"
#include "support/PlanBytes.h"
#include "support/TestFolder.h"
#include "support/WindowExposed.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <cstring>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::Answer;
using platform::Prompt;
using platform::PromptKind;
using Texts = std::vector<std::string>;

namespace {

// Builds a case folder on disk, opens the export dialog on it, ticks rows and presses the Export
// button, then checks the package file byte by byte. The folder has to be filled before the dialog
// is created, because the rows are read right after that with no refresh in between. Message boxes
// and the nested name dialog are answered by a responder that must exist before the click that
// raises them. The case number and version below go into the dialog and are looked for again at
// bytes 0 and 10 of the package.
constexpr const char* kVersion = "3.5";
constexpr const char* kCase = "12345";

// A plan's position in its list decides its bytes: index 0 is built with 1.0, index 1 with 1.5,
// index 2 with 2.0. That lets a test tell from a package's contents which row was packed. TPplans
// is created empty because tests call fs::is_empty on it, which throws for a folder that does not
// exist.
void MakeCase(const fs::path& folder, const Texts& upper, const Texts& lower) {
    const fs::path treatment = folder / "Working Folder" / "Treatment";
    fs::create_directories(treatment / "UpArch");
    fs::create_directories(treatment / "DownArch");
    fs::create_directories(folder / "TPplans");
    // Real plans, each of its own bytes.
    for (std::size_t i = 0; i < upper.size(); ++i)
        TestFolder::WriteFile(treatment / "UpArch" / upper[i], fixtures::PlanBytes(0, 1.0 + 0.5 * double(i)));
    for (std::size_t i = 0; i < lower.size(); ++i)
        TestFolder::WriteFile(treatment / "DownArch" / lower[i], fixtures::PlanBytes(1, 1.0 + 0.5 * double(i)));
    // The length is passed because the text holds zero bytes and would otherwise end after the
    // first character: 1 + 3 zeros + 5 letters make 9, the size expected later for the notes
    // entry.
    TestFolder::WriteFile(treatment / "Data.dat", std::string("\x05\0\0\0notes", 9));
}

Texts Rows(QTableWidget* list) {
    Texts rows;
    for (int r = 0; r < list->rowCount(); ++r) rows.push_back(list->item(r, 0)->text().toStdString());
    return rows;
}

// The name and size of entry i (0 upper, 1 lower, 2 notes, 3 attachments) of a package.
std::pair<std::string, int> Entry(const std::string& package, int i) {
    // Entries are 56 bytes apart from byte 20, with the size 52 bytes after the start of the name.
    // Entry 1 therefore has its name at 76 and its size at 128. The size is copied out with memcpy
    // since the buffer promises no alignment, and the name ends at its first zero byte.
    const int nameAt = 20 + 56 * i;
    std::int32_t size = 0;
    std::memcpy(&size, package.data() + nameAt + 52, 4);
    return {std::string(package.data() + nameAt), size};
}

class PlanExport : public ::testing::Test {
protected:
    fs::path CaseFolder() const { return dir.path() / "case"; }
    fs::path Package(const std::string& name = "12345_TP_Package1.rx") const { return CaseFolder() / "TPplans" / name; }
    // The application object comes first, as Qt widgets cannot be made without one. A failed
    // ASSERT leaves only this helper, not the test that called it, so the test would carry on with
    // a dialog that was not created.
    void Open(const Texts& upper, const Texts& lower) {
        platform::EnsureApplication();
        MakeCase(CaseFolder(), upper, lower);
        dialog.SetCaseInfo(CaseFolder().string(), kCase);
        dialog.SetOpenCase(OpenCaseInfo(kVersion, kCase, 3.5f));
        ASSERT_TRUE(dialog.CreateModeless());
        dialog.GetDialogWidget()->show();
    }
    bool IsOpen() const { return dialog.GetDialogWidget()->isVisible(); }
    // Setting the check state makes the table announce a changed item, so the dialog learns of the
    // choice without a mouse click and the window need not be exposed.
    void Tick(QTableWidget* list, int row, bool on = true) {
        list->item(row, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // Buttons are found by their control id, which is the widget's object name in decimal. An id
    // without a button gives null.
    QPushButton* ButtonOf(Dialog& d, int id) {
        return d.GetDialogWidget()->findChild<QPushButton*>(QString::number(id));
    }
    // Presses Export; the name dialog, when it comes, is handed to `name`,
    // which returns its answer. The texts of the message boxes are returned.
    template <class F>
    Texts Export(F name) {
        Texts boxes;
        // The responder lives until the end of this function, so it covers everything the click
        // sets off. A dialog prompt goes to the callback, and one of another type fails the test
        // and is cancelled. Other prompts are recorded in the order they come and answered with
        // OK, so an empty result means that the export raised no message.
        platform::Responder responder([&](const Prompt& p) -> std::optional<Answer> {
            if (p.kind == PromptKind::Dialog) {
                auto* names = dynamic_cast<CDlgSaveRx*>(p.dialog);
                EXPECT_NE(names, nullptr);
                return names ? name(*names) : Answer::Cancel();
            }
            boxes.push_back(p.text);
            return Answer::Id(IDOK);
        });
        QTest::mouseClick(ButtonOf(dialog, CDlgCompressedRx::kExport), Qt::LeftButton);
        return boxes;
    }
    Texts ExportAsProposed() {
        return Export([](CDlgSaveRx&) { return Answer::Id(IDOK); });
    }

    // Members are destroyed in reverse order, so the dialog goes while the folder object it works
    // on still exists.
    TestFolder dir;
    CDlgCompressedRx dialog;
};

TEST_F(PlanExport, ShowsItsTextsAndListsOnlyThePlansCodedUjOrLj) {
    // Tp2 is given before Tp1 to show that the rows come out sorted. The upper folder also holds a
    // name with the jaw's Chinese sign and one with the other jaw's code, and neither may appear.
    // The import dialog differs here: it does list the names with the Chinese sign.
    Open({"12345UJ_Tp2", "12345上_old", "12345UJ_Tp1", "12345LJ_Tp9"}, {"12345LJ_Tp1", "12345下_old", "notes"});
    fs::create_directory(CaseFolder() / "Working Folder/Treatment/UpArch/12345UJ_folder");
    EXPECT_EQ(Rows(dialog.UpperList()), (Texts{"12345UJ_Tp1", "12345UJ_Tp2"}));
    EXPECT_EQ(Rows(dialog.LowerList()), Texts{"12345LJ_Tp1"});
    EXPECT_EQ(dialog.UpperList()->horizontalHeaderItem(0)->text().toStdString(), "Upper Arch TP List");
    EXPECT_EQ(dialog.LowerList()->horizontalHeaderItem(0)->text().toStdString(), "Lower Arch TP List");
    EXPECT_EQ(dialog.UpperList()->columnWidth(0), 400);

    QDialog* d = dialog.GetDialogWidget();
    EXPECT_EQ(d->windowTitle().toStdString(), "Export Treatment Plan");
    EXPECT_EQ(ButtonOf(dialog, 3)->text().toStdString(), "Export Treatment Plan");
    EXPECT_EQ(ButtonOf(dialog, IDCANCEL)->text().toStdString(), "Cancel");
    const std::vector<std::pair<int, std::string>> statics = {
        {1255, "Instruction:"},
        {1256, "Explanation:"},
        {1254, "Export treatment plan means packing the treatment plan which saved in TP list into a TP package for "
               "transmission purpose."},
        {1253, "Only one treatment plan for each jaw can be chosen for Export."}};
    for (const auto& [id, text] : statics) {
        auto* label = d->findChild<QLabel*>(QString::number(id));
        ASSERT_NE(label, nullptr) << id;
        EXPECT_EQ(label->text().toStdString(), text);
        EXPECT_TRUE(label->font().bold()) << id;
        EXPECT_EQ(label->font().pixelSize(), 16) << id;
    }
    // Listing leaves the current folder where it was.
    EXPECT_NE(fs::current_path(), CaseFolder() / "Working Folder/Treatment/DownArch");
}

TEST_F(PlanExport, ASecondTickUnticksTheFirstAndClickingTheTickedBoxClearsTheChoice) {
    Open({"12345UJ_Tp1", "12345UJ_Tp2"}, {"12345LJ_Tp1"});
    QTableWidget* upper = dialog.UpperList();
    // The clicks are aimed at pixel positions taken from the table's layout, so the window has to
    // be on screen first.
    ASSERT_TRUE(testsupport::WaitUntilExposed(dialog.GetDialogWidget()));
    // Eight pixels in from the row's left edge lands on the check box rather than on the text
    // beside it.
    const auto box = [&](int row) {
        const QRect r = upper->visualItemRect(upper->item(row, 0));
        return QPoint(r.left() + 8, r.center().y());
    };
    QTest::mouseClick(upper->viewport(), Qt::LeftButton, {}, box(0));
    EXPECT_EQ(dialog.GetUpperChoice(), 0);
    QTest::mouseClick(upper->viewport(), Qt::LeftButton, {}, box(1));
    EXPECT_EQ(dialog.GetUpperChoice(), 1);
    EXPECT_EQ(dialog.GetUpArchPlanName(), "12345UJ_Tp2");
    EXPECT_EQ(upper->item(0, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dialog.GetLowerChoice(), -1);
    // Row 1 is already ticked, so this second click on the same box takes the tick away, and the
    // choice goes back to -1, the value for no row.
    QTest::mouseClick(upper->viewport(), Qt::LeftButton, {}, box(1));
    EXPECT_EQ(upper->item(1, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dialog.GetUpperChoice(), -1);

    // Nothing ticked: the export is refused with its message, the dialog stays.
    EXPECT_EQ(ExportAsProposed(), Texts{CDlgCompressedRx::kNothingTickedText});
    EXPECT_TRUE(dialog.IsRefused());
    EXPECT_TRUE(IsOpen());
    EXPECT_TRUE(fs::is_empty(CaseFolder() / "TPplans"));
}

TEST_F(PlanExport, TheNameDialogProposesTheCasePackageInTPplans) {
    Open({"12345UJ_Tp1"}, {});
    Tick(dialog.UpperList(), 0);
    // The checks run inside the callback, while the name dialog is up. They use EXPECT because
    // ASSERT needs a function returning void and this one must return an answer; a missing label
    // is therefore tested together with its text instead of being dereferenced.
    const Texts boxes = Export([&](CDlgSaveRx& names) {
        QDialog* d = names.GetDialogWidget();
        EXPECT_EQ(d->windowTitle().toStdString(), "Export Treatment Plan");
        EXPECT_EQ(names.PrefixLabel()->text().toStdString(), "12345_");
        EXPECT_EQ(names.NameEdit()->text().toStdString(), "TP_Package1");
        // Compared as paths, so the kind of separator does not matter where the platform accepts
        // both. The trailing separator does count: "TPplans/" and "TPplans" are different paths.
        EXPECT_EQ(fs::path(names.PathLabel()->text().toStdString()), CaseFolder() / "TPplans/");
        const std::vector<std::pair<int, std::string>> texts = {
            {1282, "Instruction：Choose the name and path of Treatment Plan Package"}, {1281, "Path: "}, {1283, "Name: "}};
        for (const auto& [id, text] : texts) {
            auto* label = d->findChild<QLabel*>(QString::number(id));
            EXPECT_TRUE(label && label->text().toStdString() == text) << id;
        }
        for (const auto& [id, text] : std::vector<std::pair<int, std::string>>{{1166, "Browse"}, {1, "Ok"}, {2, "Cancel"}})
            EXPECT_EQ(ButtonOf(names, id)->text().toStdString(), text);
        return Answer::Id(IDOK);
    });
    EXPECT_EQ(boxes, Texts{});
    EXPECT_FALSE(IsOpen());
    std::string package;
    ASSERT_TRUE(files::ReadFile(Package().string(), package));
    EXPECT_EQ(std::string(package.data()), kCase);
    EXPECT_EQ(std::string(package.data() + 10), kVersion);
    const std::string plan = fixtures::PlanBytes(0, 1.0);
    EXPECT_EQ(Entry(package, 0), (std::pair<std::string, int>{"12345UJ_Tp1", int(plan.size())}));
    // The first packed file starts at byte 300, straight after the header.
    EXPECT_EQ(package.substr(300, plan.size()), plan);
}

TEST_F(PlanExport, OnlyALowerPlanTickedPacksTheLowerPlanAndTheNotes) {
    Open({"12345UJ_Tp1"}, {"12345LJ_Tp1", "12345LJ_Tp2"});
    Tick(dialog.LowerList(), 1);
    EXPECT_EQ(ExportAsProposed(), Texts{});
    std::string package;
    ASSERT_TRUE(files::ReadFile(Package().string(), package));
    // A jaw without a tick keeps its entry, with an empty name and size 0, so the later entries
    // stay at their fixed places.
    EXPECT_EQ(Entry(package, 0), (std::pair<std::string, int>{"", 0}));
    // Row 1 is the second lower plan, hence 1.0 + 0.5 * 1 = 1.5.
    const std::string plan = fixtures::PlanBytes(1, 1.5);
    EXPECT_EQ(Entry(package, 1), (std::pair<std::string, int>{"12345LJ_Tp2", int(plan.size())}));
    EXPECT_EQ(Entry(package, 2), (std::pair<std::string, int>{"Data.dat", 9}));
    // Comparing everything from byte 300 to the end shows that the notes follow the plan without a
    // gap and that nothing comes after them. This case folder has no attachment file.
    EXPECT_EQ(package.substr(300), plan + std::string("\x05\0\0\0notes", 9));
}

TEST_F(PlanExport, APlanTheReaderRefusesIsReportedAndNoPackageIsWritten) {
    Open({"12345UJ_Tp1"}, {"12345LJ_Tp1"});
    const fs::path plan = CaseFolder() / "Working Folder/Treatment/UpArch/12345UJ_Tp1";
    const std::string bytes = TestFolder::ReadFile(plan);
    // Losing its last 10 bytes makes the upper plan unreadable. The lower plan is intact and
    // ticked too, yet no package may be written for it alone. Unlike an export with nothing
    // ticked, this one closes the dialog.
    TestFolder::WriteFile(plan, bytes.substr(0, bytes.size() - 10));
    Tick(dialog.UpperList(), 0);
    Tick(dialog.LowerList(), 0);
    EXPECT_EQ(ExportAsProposed(), Texts{PlanUnreadableText(plan.string(), "The plan file ends inside its nodes.")});
    EXPECT_FALSE(IsOpen());
    EXPECT_TRUE(fs::is_empty(CaseFolder() / "TPplans"));
}

TEST_F(PlanExport, CancellingTheNameDialogWritesNothingAndEndsTheExport) {
    Open({"12345UJ_Tp1"}, {"12345LJ_Tp1"});
    Tick(dialog.UpperList(), 0);
    Tick(dialog.LowerList(), 0);
    EXPECT_EQ(Export([](CDlgSaveRx&) { return Answer::Cancel(); }), Texts{});
    EXPECT_FALSE(IsOpen());
    EXPECT_TRUE(fs::is_empty(CaseFolder() / "TPplans"));
    // Return does not close the export dialog.
    CDlgCompressedRx other;
    other.SetCaseInfo(CaseFolder().string(), kCase);
    ASSERT_TRUE(other.CreateModeless());
    other.GetDialogWidget()->show();
    QTest::keyClick(other.GetDialogWidget(), Qt::Key_Return);
    EXPECT_TRUE(other.GetDialogWidget()->isVisible());
}

TEST_F(PlanExport, AnEmptyNameABadCharacterOrADeclinedReplacementKeepsTheNameDialog) {
    platform::EnsureApplication();
    // The export dialog is not opened here, so the folder that Open would have made is created by
    // hand.
    fs::create_directories(CaseFolder() / "TPplans");
    TestFolder::WriteFile(Package("12345_kept.rx"), "an earlier package");
    CDlgSaveRx names;
    names.SetFolder((CaseFolder() / "TPplans").string());
    names.SetCaseNumber(kCase);
    ASSERT_TRUE(names.CreateModeless());
    names.GetDialogWidget()->show();
    for (const char* bad : {"a/b", "a\\b", "a*", "a?", "a:b", "<a", "a>", "a|b"}) {
        names.NameEdit()->setText(bad);
        // A new responder for each name starts with an empty record, so exactly one prompt can be
        // asserted each time.
        platform::Responder said{Answer::Id(IDOK)};
        names.OnOK();
        ASSERT_EQ(said.Prompts().size(), 1u) << bad;
        EXPECT_EQ(said.Prompts()[0].text, CDlgSaveFile::kBadCharactersText);
        EXPECT_TRUE(names.GetDialogWidget()->isVisible()) << bad;
    }
    // No name, or blanks only: the package would be the case number and "_".
    for (const char* empty : {"", "   "}) {
        names.NameEdit()->setText(empty);
        platform::Responder said{Answer::Id(IDOK)};
        names.OnOK();
        ASSERT_EQ(said.Prompts().size(), 1u) << '"' << empty << '"';
        EXPECT_EQ(said.Prompts()[0].text, CDlgSaveRx::kEmptyNameText);
        EXPECT_TRUE(names.GetDialogWidget()->isVisible());
    }
    EXPECT_FALSE(fs::exists(Package("12345_.rx")));
    names.NameEdit()->setText("kept");
    {
        // The inner block ends this responder before the agreeing one below is made, so the two
        // answers cannot mix.
        platform::Responder declined{Answer::Id(IDCANCEL)};
        names.OnOK();
        ASSERT_EQ(declined.Prompts().size(), 1u);
        EXPECT_EQ(declined.Prompts()[0].text, "There Is a File With The Same Name, Replease It?");
        EXPECT_EQ(declined.Prompts()[0].style, UINT(MB_OKCANCEL | MB_ICONQUESTION));
    }
    EXPECT_TRUE(names.GetDialogWidget()->isVisible());
    // After a refusal GetFolder still gives the folder. Once OnOK succeeds, the same getter gives
    // the full path of the package, "12345_" + "kept" + ".rx" inside that folder.
    EXPECT_EQ(names.GetFolder(), (CaseFolder() / "TPplans").string());
    // Agreed: the same path as the first try, the file to be replaced.
    platform::Responder agreed{Answer::Id(IDOK)};
    names.OnOK();
    EXPECT_FALSE(names.GetDialogWidget()->isVisible());
    EXPECT_EQ(fs::path(names.GetFolder()), Package("12345_kept.rx"));
}

TEST_F(PlanExport, ThePackageImportsBackWithTheSamePlanBytes) {
    Open({"12345UJ_Tp1"}, {"12345LJ_Tp1"});
    Tick(dialog.UpperList(), 0);
    Tick(dialog.LowerList(), 0);
    ExportAsProposed();
    ASSERT_TRUE(fs::exists(Package()));

    // Another installation's copy of the case, without those plans.
    const fs::path other = dir.path() / "other";
    MakeCase(other, {}, {});
    PlanningCase openCase;
    openCase.SetProgramVersion(kVersion);
    openCase.SetCaseNumber(kCase);
    openCase.SetDataVersion(3.5f);
    CDlgLoadRx load;
    load.SetCaseFolder(other.string());
    load.SetCase(&openCase);
    // This is entered again from within itself: DoModal raises the dialog prompt, OnBrowse then
    // raises the file prompt, which is answered with the package, and only after that does OK
    // start the import.
    platform::Responder responder([&](const Prompt& p) -> std::optional<Answer> {
        if (p.kind == PromptKind::OpenFile) return Answer::Path(Package().string());
        if (p.kind == PromptKind::Dialog) load.OnBrowse();
        return Answer::Id(IDOK);
    });
    ASSERT_EQ(load.DoModal(), IDOK);
    EXPECT_EQ(load.GetUpArchPlanName(), "12345UJ_Tp1");
    EXPECT_EQ(load.GetDownArchPlanName(), "12345LJ_Tp1");
    for (const char* jaw : {"UpArch/12345UJ_Tp1", "DownArch/12345LJ_Tp1"}) {
        const fs::path relative = fs::path("Working Folder/Treatment") / jaw;
        EXPECT_EQ(TestFolder::ReadFile(other / relative), TestFolder::ReadFile(CaseFolder() / relative)) << jaw;
    }
}

}  // namespace

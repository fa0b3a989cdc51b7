// The plan import and open dialog on a case folder: its lists, ticking,
// opening, deleting, browsing a package's header and importing a package.
#include "treatment/CDlgDecompressFile.h"
#include "treatment/CDlgLoadRx.h"

#include "app/PlanningCase.h"
#include "support/CaseTestAccess.h"
#include "app/IPanelCaseParts.h"
#include "core/OpenCaseInfo.h"
#include "core/TreatmentPlanPackage.h"
#include "model/DentalArchAssembly.h"
#include "support/CollectionStub.h"

#include "support/TestFolder.h"
#include "support/WindowExposed.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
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

// Runs the import dialogs on a case folder made on disk, with packages written by the real package
// code from a second folder called "source". Prompts are answered by a responder, and the tests
// compare the message texts, the rows, the chosen names and the files left behind. Row choices and
// plan names are separate state: a tick sets both, while browsing a package replaces just the
// names it holds. The package's case number must match the one below, or the import is refused.
constexpr const char* kVersion = "3.5";
constexpr const char* kCase = "12345";

// A case folder as the program makes it: the two plan folders, the notes and
// the attachment file.
void MakeCase(const fs::path& folder, const std::vector<std::string>& upper, const std::vector<std::string>& lower) {
    // Each file's text tells where it came from: a plan holds its jaw and its name, and the notes
    // hold the name of the case folder. After an import, "notes of source" in this case's Data.dat
    // shows that the package's notes replaced "notes of case".
    const fs::path treatment = folder / "Working Folder" / "Treatment";
    fs::create_directories(treatment / "UpArch");
    fs::create_directories(treatment / "DownArch");
    for (const std::string& n : upper) TestFolder::WriteFile(treatment / "UpArch" / n, "upper " + n);
    for (const std::string& n : lower) TestFolder::WriteFile(treatment / "DownArch" / n, "lower " + n);
    TestFolder::WriteFile(treatment / "Data.dat", "notes of " + folder.filename().string());
    TestFolder::WriteFile(folder / "Working Folder" / "toothbutton.tb", "items");
}

Texts Rows(QTableWidget* list) {
    Texts rows;
    for (int r = 0; r < list->rowCount(); ++r) rows.push_back(list->item(r, 0)->text().toStdString());
    return rows;
}

// Stands in for the case's attachments and writes each call down in order instead of acting on it.
// It does not own the log, so the log has to be declared before the case that holds this object.
struct Recorded : CollectionStub {
    explicit Recorded(Texts* log) : log(log) {}
    void SetUpperVisible(bool v) override { log->push_back(std::string("SetUpperVisible") + (v ? "(1)" : "(0)")); }
    void SetLowerVisible(bool v) override { log->push_back(std::string("SetLowerVisible") + (v ? "(1)" : "(0)")); }
    bool LoadFile(const std::string& path) override {
        log->push_back("LoadFile " + path);
        return true;
    }
    Texts* log;
};

class PlanImportDialog : public ::testing::Test {
protected:
    fs::path CaseFolder() const { return dir.path() / "case"; }
    fs::path Up(const std::string& n) const { return CaseFolder() / "Working Folder/Treatment/UpArch" / n; }
    fs::path Down(const std::string& n) const { return CaseFolder() / "Working Folder/Treatment/DownArch" / n; }
    // The plan files and the case details must be in place before the dialog is created, as the
    // tests read its rows straight afterwards. Tests that use DoModal do this setup themselves and
    // leave out CreateModeless.
    void Open(const std::vector<std::string>& upper, const std::vector<std::string>& lower) {
        MakeCase(CaseFolder(), upper, lower);
        panel.SetProgramVersion(kVersion);
        panel.SetCaseNumber(kCase);
        panel.SetDataVersion(3.5f);
        dialog.SetCaseFolder(CaseFolder().string());
        dialog.SetCase(&panel);
        ASSERT_TRUE(dialog.CreateModeless());
        dialog.GetDialogWidget()->show();
    }
    bool IsOpen() const { return dialog.GetDialogWidget()->isVisible(); }
    void Tick(QTableWidget* list, int row, bool on = true) {
        list->item(row, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // Runs f answering boxes with `answer` and file choosers with `path`;
    // returns the texts of the boxes.
    template <class F>
    Texts Boxes(F f, int answer = IDOK, const std::string& path = {}) {
        // An empty path stands for a cancelled file chooser. The chooser prompt is kept in the
        // fixture so a test can look at its title and filter afterwards, and later choosers
        // overwrite it.
        platform::Responder responder([&](const Prompt& p) -> std::optional<Answer> {
            if (p.kind == PromptKind::OpenFile) {
                chooser = p;
                return path.empty() ? Answer::Cancel() : Answer::Path(path);
            }
            return Answer::Id(answer);
        });
        f();
        Texts texts;
        // Only message boxes are returned; the file chooser is left out, so a browse that raises
        // no message gives an empty list.
        for (const Prompt& p : responder.Prompts())
            if (p.kind == PromptKind::MessageBox) texts.push_back(p.text);
        return texts;
    }
    // A package of another case folder, written by the package code.
    std::string MakePackage(const std::string& caseTag, const std::string& upper, const std::string& lower) {
        // The source folder lies beside the case folder, so making a package does not alter the
        // case under test. It is reused by later calls, and plans from earlier ones may remain
        // there, which does no harm because the package is told its plan files by path.
        const fs::path source = dir.path() / "source";
        MakeCase(source, upper.empty() ? Texts{} : Texts{upper}, lower.empty() ? Texts{} : Texts{lower});
        TreatmentPlanPackage package;
        package.SetShowMessages(false);
        package.SetProgramFolder(source.string());
        if (!upper.empty()) package.SetUpArchPlanFile((source / "Working Folder/Treatment/UpArch" / upper).string());
        if (!lower.empty())
            package.SetDownArchPlanFile((source / "Working Folder/Treatment/DownArch" / lower).string());
        const std::string path = (dir.path() / (caseTag + "_TP_Package1.rx")).string();
        // The tag serves both as the case number in the package and as the start of its file name,
        // so a tag other than kCase gives a package that belongs to another case.
        EXPECT_TRUE(package.Write(caseTag, path, OpenCaseInfo(kVersion, caseTag, 3.5f))) << package.GetMessage();
        return path;
    }

    TestFolder dir;
    PlanningCase panel;
    CDlgLoadRx dialog;
    Prompt chooser;
};

TEST_F(PlanImportDialog, ShowsItsTextsAndListsThePlansOfEachJawByItsSign) {
    // The upper folder also gets a name with the lower jaw's code, one with the code in small
    // letters and one where nothing precedes the code. None of these may be listed, while the
    // names with the Chinese jaw signs are.
    Open({"12345UJ_Tp1", "12345上_old", "12345LJ_Tp1", "12345uj_Tp2", "UJnone"}, {"12345LJ_Tp2", "12345下_old", "x_y"});
    fs::create_directory(Up("12345UJ_folder"));

    EXPECT_EQ(Rows(dialog.UpperList()), (Texts{"12345UJ_Tp1", "12345上_old"}));
    EXPECT_EQ(Rows(dialog.LowerList()), (Texts{"12345LJ_Tp2", "12345下_old"}));
    // One checkable column each, 400 pixels wide, under its heading.
    for (QTableWidget* list : {dialog.UpperList(), dialog.LowerList()}) {
        EXPECT_EQ(list->columnCount(), 1);
        EXPECT_EQ(list->columnWidth(0), 400);
        EXPECT_TRUE(list->item(0, 0)->flags() & Qt::ItemIsUserCheckable);
        EXPECT_EQ(list->item(0, 0)->checkState(), Qt::Unchecked);
    }
    EXPECT_EQ(dialog.UpperList()->horizontalHeaderItem(0)->text().toStdString(), "Upper Arch TP List");
    EXPECT_EQ(dialog.LowerList()->horizontalHeaderItem(0)->text().toStdString(), "Lower Arch TP List");

    QDialog* d = dialog.GetDialogWidget();
    EXPECT_EQ(d->windowTitle().toStdString(), "Import Treatment Plan");
    const std::vector<std::pair<int, std::string>> buttons = {
        {1250, "Browse"}, {1, "Import"}, {2, "Cancel"}, {3, "Open"}, {1144, "Delete"}, {4, "Cancel"}};
    for (const auto& [id, text] : buttons) {
        auto* b = d->findChild<QPushButton*>(QString::number(id));
        ASSERT_NE(b, nullptr) << id;
        EXPECT_EQ(b->text().toStdString(), text);
    }
    auto* packageGroup = d->findChild<QGroupBox*>("1251");
    auto* listGroup = d->findChild<QGroupBox*>("1252");
    ASSERT_TRUE(packageGroup && listGroup);
    EXPECT_EQ(packageGroup->title().toStdString(), "Click 'Browse', choose treatment plan package ( xxxxx.rx)");
    EXPECT_EQ(listGroup->title().toStdString(), "Choose treatment plan from TP list：");
    EXPECT_TRUE(listGroup->font().bold());
    // Qt hands a parent's font down to its children, so the bold face meant for the group's title
    // is checked not to have reached the list.
    EXPECT_FALSE(dialog.UpperList()->font().bold());
    EXPECT_TRUE(dialog.PackageEdit()->isReadOnly());
}

TEST_F(PlanImportDialog, WithoutACaseFolderTheListsStayEmpty) {
    ASSERT_TRUE(dialog.CreateModeless());
    EXPECT_EQ(dialog.UpperList()->rowCount(), 0);
    EXPECT_EQ(dialog.LowerList()->rowCount(), 0);
    EXPECT_EQ(dialog.GetPlanFolder(), "");
}

TEST_F(PlanImportDialog, EachListHoldsOneTickAndAClickOnTheTickedBoxClearsTheChoice) {
    Open({"12345UJ_Tp1", "12345UJ_Tp2"}, {"12345LJ_Tp1"});
    QTableWidget* upper = dialog.UpperList();
    Tick(upper, 0);
    EXPECT_EQ(dialog.GetUpperChoice(), 0);
    EXPECT_EQ(dialog.GetUpArchPlanName(), "12345UJ_Tp1");
    // Ticking row 1 has to do two things: move the choice and the name to that row, and clear the
    // box of row 0.
    Tick(upper, 1);
    EXPECT_EQ(dialog.GetUpperChoice(), 1);
    EXPECT_EQ(dialog.GetUpArchPlanName(), "12345UJ_Tp2");
    EXPECT_EQ(upper->item(0, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dialog.GetLowerChoice(), -1);

    // The click notice comes before the box is unticked.
    dialog.OnUpperListClick(1);
    EXPECT_EQ(dialog.GetUpperChoice(), -1);
    Tick(upper, 1, false);
    EXPECT_EQ(dialog.GetUpperChoice(), -1);
    // A click on an unticked row chooses nothing by itself.
    dialog.OnUpperListClick(0);
    EXPECT_EQ(dialog.GetUpperChoice(), -1);

    // Unticked any other way (the space bar), the row is no longer chosen.
    Tick(upper, 0);
    Tick(upper, 0, false);
    EXPECT_EQ(dialog.GetUpperChoice(), -1);
}

TEST_F(PlanImportDialog, ClicksOnTheBoxesTickAndUntickThroughTheList) {
    Open({"12345UJ_Tp1", "12345UJ_Tp2"}, {});
    QTableWidget* upper = dialog.UpperList();
    ASSERT_TRUE(testsupport::WaitUntilExposed(dialog.GetDialogWidget()));
    // The box sits at the left end of the row; the text further right.
    const auto box = [&](int row) {
        // The row is 400 pixels wide, so its centre, used for the text below, lies far from the
        // box, which is hit 8 pixels from the left edge.
        const QRect r = upper->visualItemRect(upper->item(row, 0));
        return QPoint(r.left() + 8, r.center().y());
    };
    const auto text = [&](int row) { return upper->visualItemRect(upper->item(row, 0)).center(); };
    QTest::mouseClick(upper->viewport(), Qt::LeftButton, {}, box(1));
    EXPECT_EQ(upper->item(1, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(dialog.GetUpperChoice(), 1);
    // A click on the text of the ticked row keeps its choice.
    QTest::mouseClick(upper->viewport(), Qt::LeftButton, {}, text(1));
    EXPECT_EQ(dialog.GetUpperChoice(), 1);
    QTest::mouseClick(upper->viewport(), Qt::LeftButton, {}, box(1));
    EXPECT_EQ(upper->item(1, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dialog.GetUpperChoice(), -1);
}

TEST_F(PlanImportDialog, OpenNeedsATickAndOpensOnlyTheTickedJaws) {
    Open({"12345UJ_Tp1"}, {"12345LJ_Tp1", "12345LJ_Tp2"});
    EXPECT_EQ(Boxes([&] { dialog.OnOpen(); }), Texts{CDlgLoadRx::kChooseToOpenText});
    EXPECT_TRUE(IsOpen());

    // Only the lower jaw is ticked, so the upper choice stays at -1 after the dialog closes. The
    // caller reads the choices and names from the closed dialog to learn what to open.
    Tick(dialog.LowerList(), 1);
    EXPECT_EQ(Boxes([&] { dialog.OnOpen(); }), Texts{});
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(dialog.GetUpperChoice(), -1);
    EXPECT_EQ(dialog.GetLowerChoice(), 1);
    EXPECT_EQ(dialog.GetDownArchPlanName(), "12345LJ_Tp2");
}

TEST_F(PlanImportDialog, DeleteRemovesTheTickedPlansOfBothJawsAfterOneQuestion) {
    Open({"12345UJ_Tp1", "12345UJ_Tp2"}, {"12345LJ_Tp1", "12345下_Tp2"});
    EXPECT_EQ(Boxes([&] { dialog.OnDelete(); }), Texts{CDlgLoadRx::kChooseToDeleteText});

    Tick(dialog.UpperList(), 1);
    Tick(dialog.LowerList(), 1);
    // Declined: nothing goes.
    EXPECT_EQ(Boxes([&] { dialog.OnDelete(); }, IDCANCEL), Texts{CDlgLoadRx::kConfirmDeleteText});
    EXPECT_TRUE(fs::exists(Up("12345UJ_Tp2")) && fs::exists(Down("12345下_Tp2")));

    EXPECT_EQ(Boxes([&] { dialog.OnDelete(); }), Texts{CDlgLoadRx::kConfirmDeleteText});
    EXPECT_FALSE(fs::exists(Up("12345UJ_Tp2")));
    EXPECT_FALSE(fs::exists(Down("12345下_Tp2")));
    EXPECT_TRUE(fs::exists(Up("12345UJ_Tp1")) && fs::exists(Down("12345LJ_Tp1")));
    EXPECT_EQ(Rows(dialog.UpperList()), Texts{"12345UJ_Tp1"});
    EXPECT_EQ(Rows(dialog.LowerList()), Texts{"12345LJ_Tp1"});
    // Deleting moves the remaining rows up, so an old row number could point at a different plan.
    // Both choices are therefore back at -1.
    EXPECT_EQ(dialog.GetUpperChoice(), -1);
    EXPECT_EQ(dialog.GetLowerChoice(), -1);
    EXPECT_TRUE(IsOpen());

    // A plan already gone still leaves its row.
    Tick(dialog.UpperList(), 0);
    // The file is removed behind the dialog's back. The delete that follows still asks its
    // question and takes the row out, so the list does not keep a plan that no longer exists.
    fs::remove(Up("12345UJ_Tp1"));
    EXPECT_EQ(Boxes([&] { dialog.OnDelete(); }), Texts{CDlgLoadRx::kConfirmDeleteText});
    EXPECT_EQ(dialog.UpperList()->rowCount(), 0);
}

TEST_F(PlanImportDialog, BrowsingTakesThePlanNamesThePackageHolds) {
    Open({"12345UJ_Tp1"}, {});
    Tick(dialog.UpperList(), 0);
    // The package holds a lower plan only. Browsing it must set the lower name and leave the upper
    // name from the tick alone, because its upper entry is empty.
    const std::string lowerOnly = MakePackage(kCase, "", "12345LJ_Tp7");
    EXPECT_EQ(Boxes([&] { dialog.OnBrowse(); }, IDOK, lowerOnly), Texts{});
    EXPECT_EQ(chooser.title, "Select Open File");
    EXPECT_EQ(chooser.filter, "File(*.rx)|*.rx|");
    EXPECT_EQ(dialog.GetPackagePath(), lowerOnly);
    EXPECT_EQ(dialog.PackageEdit()->text().toStdString(), lowerOnly);
    EXPECT_EQ(dialog.GetUpArchPlanName(), "12345UJ_Tp1");
    EXPECT_EQ(dialog.GetDownArchPlanName(), "12345LJ_Tp7");

    // Cancelled: nothing changes.
    Boxes([&] { dialog.OnBrowse(); });
    EXPECT_EQ(dialog.GetPackagePath(), lowerOnly);

    // A file shorter than the header, or names that are not plain file
    // names, leave the names as they are.
    std::string header(TreatmentPlanPackage::kHeaderSize, '\0');
    // Bytes 20 and 76 are where the names of the upper and lower entries begin. The rest of the
    // header is zero, which ends both names.
    std::memcpy(&header[20], "../../escape", 12);
    std::memcpy(&header[76], "sub/12345LJ_Tp1", 15);
    // These are the low bytes of the two sizes, at 20 + 52 and 76 + 52, so both entries count as
    // holding one byte. Without that they would look empty, and the names would be passed over for
    // the wrong reason.
    header[72] = header[128] = 1;
    const fs::path hostile = dir.path() / "hostile.rx";
    const fs::path shortFile = dir.path() / "short.rx";
    TestFolder::WriteFile(hostile, header);
    std::string cut = header.substr(0, 299);
    // Twelve bytes are the 11 letters and the closing zero, which cuts off what is left of the
    // longer name. The lower name is now a good one, so the missing last header byte must be what
    // keeps it from being taken.
    std::memcpy(&cut[76], "12345LJ_Tp9", 12);
    TestFolder::WriteFile(shortFile, cut);
    for (const fs::path& p : {hostile, shortFile}) {
        Boxes([&] { dialog.OnBrowse(); }, IDOK, p.string());
        EXPECT_EQ(dialog.GetUpArchPlanName(), "12345UJ_Tp1") << p;
        EXPECT_EQ(dialog.GetDownArchPlanName(), "12345LJ_Tp7") << p;
    }
}

TEST_F(PlanImportDialog, DeleteRemovesTheTickedRowsPlanNotABrowsedName) {
    Open({"12345UJ_Tp1", "12345UJ_Tp7"}, {});
    // The ticked row is Tp1, and the browsed package then changes the name to Tp7, which also
    // exists in the case. Delete has to follow the row: going by the name would remove a plan the
    // user never ticked.
    Tick(dialog.UpperList(), 0);
    const std::string package = MakePackage(kCase, "12345UJ_Tp7", "");
    Boxes([&] { dialog.OnBrowse(); }, IDOK, package);
    ASSERT_EQ(dialog.GetUpArchPlanName(), "12345UJ_Tp7");
    Boxes([&] { dialog.OnDelete(); });
    EXPECT_FALSE(fs::exists(Up("12345UJ_Tp1")));
    EXPECT_TRUE(fs::exists(Up("12345UJ_Tp7")));
}

TEST_F(PlanImportDialog, ImportNeedsAPackage) {
    Open({}, {});
    EXPECT_EQ(Boxes([&] { dialog.OnOK(); }), Texts{CDlgLoadRx::kChoosePackageText});
    EXPECT_TRUE(IsOpen());
}

TEST_F(PlanImportDialog, AnImportedPackageIsOpenedUnderItsNewNames) {
    // The case already holds a plan with the same name as the package's upper plan, while its
    // lower folder is empty. One import thus shows both outcomes: the upper plan is stored as
    // "12345UJ_Tp1(1)" and the lower one keeps its name.
    MakeCase(CaseFolder(), {"12345UJ_Tp1"}, {});
    const std::string package = MakePackage(kCase, "12345UJ_Tp1", "12345LJ_Tp1");
    panel.SetProgramVersion(kVersion);
    panel.SetCaseNumber(kCase);
    panel.SetDataVersion(3.5f);
    dialog.SetCaseFolder(CaseFolder().string());
    dialog.SetCase(&panel);

    // As the load command runs it: browse, then Import.
    Texts boxes;
    // DoModal raises the dialog prompt, and OnBrowse, called from within that answer, raises the
    // file prompt that returns the package. The OK given next starts the import, so the path is
    // set by the time it is needed.
    platform::Responder responder([&](const Prompt& p) -> std::optional<Answer> {
        if (p.kind == PromptKind::OpenFile) return Answer::Path(package);
        if (p.kind == PromptKind::Dialog) {
            dialog.OnBrowse();
            return Answer::Id(IDOK);
        }
        boxes.push_back(p.text);
        return Answer::Id(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(boxes.size(), 1u);  // the importer's report
    EXPECT_NE(boxes[0].find("12345UJ_Tp1(1)"), std::string::npos) << boxes[0];

    // Neither choice is -1, so both jaws count as chosen although no row was ticked by hand. The
    // names are those the files were stored under, not those in the package.
    EXPECT_EQ(dialog.GetUpperChoice(), 0);
    EXPECT_EQ(dialog.GetLowerChoice(), 0);
    EXPECT_EQ(dialog.GetUpArchPlanName(), "12345UJ_Tp1(1)");
    EXPECT_EQ(dialog.GetDownArchPlanName(), "12345LJ_Tp1");
    EXPECT_EQ(dialog.GetPackagePath(), "");
    // The panel opens these names in the jaws' plan folders.
    EXPECT_EQ(TestFolder::ReadFile(Up(dialog.GetUpArchPlanName())), "upper 12345UJ_Tp1");
    EXPECT_EQ(TestFolder::ReadFile(Up("12345UJ_Tp1")), "upper 12345UJ_Tp1");
    EXPECT_EQ(TestFolder::ReadFile(Down(dialog.GetDownArchPlanName())), "lower 12345LJ_Tp1");
    EXPECT_EQ(TestFolder::ReadFile(CaseFolder() / "Working Folder/Treatment/Data.dat"), "notes of source");
}

TEST_F(PlanImportDialog, ARefusedPackageStillEndsTheDialogWithNothingToOpen) {
    Open({"12345UJ_Tp1"}, {});
    // Taken before the import so that the whole case folder can be compared afterwards; a refused
    // package may not change a single file.
    const auto before = TestFolder::Snapshot(CaseFolder());
    const std::string other = MakePackage("54321", "54321UJ_Tp1", "");
    Boxes([&] { dialog.OnBrowse(); }, IDOK, other);
    const Texts boxes = Boxes([&] { dialog.OnOK(); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("belongs to case 54321"), std::string::npos) << boxes[0];
    EXPECT_FALSE(IsOpen());
    // Browsing had taken a name from the package. It must be cleared after the refusal, or the
    // caller would try to open a plan that was not imported.
    EXPECT_EQ(dialog.GetUpArchPlanName(), "");
    EXPECT_EQ(dialog.GetDownArchPlanName(), "");
    EXPECT_EQ(TestFolder::Snapshot(CaseFolder()), before);
}

TEST_F(PlanImportDialog, AttachmentsOfOlderDataAreReadAgainAfterAnImport) {
    struct Case {
        const char* what;
        bool caseOpen;
        float dataVersion;
        bool upperHidden, lowerHidden;
        Texts expected;
    };
    const std::string tb = (CaseFolder() / "Working Folder/toothbutton.tb").string();
    // The attachments are read again for data 3.0 and 2.5 but not for 3.5, and not at all without
    // an arch. A hidden jaw gets no visibility call, so the reload does not bring it back into
    // view.
    const std::vector<Case> cases = {
        {"data 3.0, both jaws shown", true, 3.0f, false, false,
         {"LoadFile " + tb, "SetUpperVisible(1)", "SetLowerVisible(1)"}},
        {"upper jaw hidden", true, 2.5f, true, false, {"LoadFile " + tb, "SetLowerVisible(1)"}},
        {"newer data", true, 3.5f, false, false, {}},
        {"no case open", false, 3.0f, false, false, {}},
    };
    MakeCase(CaseFolder(), {}, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Texts log;
        PlanningCase owner;
        owner.SetDataVersion(c.dataVersion);
        // The recorder keeps a pointer to the log declared above, which outlives the case because
        // locals are destroyed in reverse order.
        CaseTestAccess::SetAttachments(owner, std::make_unique<Recorded>(&log));
        vtkSmartPointer<DentalArchAssembly> arch;
        if (c.caseOpen) {
            arch = vtkSmartPointer<DentalArchAssembly>::New();
            arch->UpperJawHidden = c.upperHidden;
            arch->LowerJawHidden = c.lowerHidden;
            CaseTestAccess::SetArch(owner, arch);
        }
        CDlgLoadRx load;
        load.SetCaseFolder(CaseFolder().string());
        load.SetCase(&owner);
        ASSERT_TRUE(load.CreateModeless());
        // The package cannot be read: the importer says so, the reload runs all the same.
        Boxes([&] { load.OnBrowse(); }, IDOK, (dir.path() / "missing.rx").string());
        Boxes([&] { load.OnOK(); });
        EXPECT_EQ(log, c.expected);
        CaseTestAccess::SetArch(owner, nullptr);
    }
}


// The bare package import: its path comes from Browse alone; Import without
// one asks for a package and stays; otherwise it imports and ends with OK,
// a refused package too, and reads the case's attachments again only when
// the package was taken (a refused one changed no file).
TEST_F(PlanImportDialog, TheBareImportEndsWithOKAndReadsTheAttachmentsAgainOnlyAfterAnImport) {
    MakeCase(CaseFolder(), {}, {});
    const std::string tb = (CaseFolder() / "Working Folder/toothbutton.tb").string();
    // The data version is 3.0 in all three runs, old enough for a reload, so whether the log fills
    // depends on the package alone. An empty tag skips the browsing, and that is the one run in
    // which the dialog stays open.
    const struct {
        const char* what;
        std::string caseTag;  // empty: nothing browsed
        Texts expected;
        const char* said;
        bool staysOpen;
    } cases[] = {
        {"the case's own package", kCase, {"LoadFile " + tb, "SetUpperVisible(1)", "SetLowerVisible(1)"}, "12345UJ_Tp1",
         false},
        {"another case's package", "54321", {}, "belongs to case 54321", false},
        {"no package chosen", "", {}, CDlgDecompressFile::kChoosePackageText, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Texts log;
        PlanningCase owner;
        owner.SetDataVersion(3.0f);
        CaseTestAccess::SetAttachments(owner, std::make_unique<Recorded>(&log));
        auto arch = vtkSmartPointer<DentalArchAssembly>::New();
        CaseTestAccess::SetArch(owner, arch);
        CDlgDecompressFile bare;
        bare.SetCaseFolder(CaseFolder().string());
        // The importer is given version 3.5, the same as MakePackage writes, while the case itself
        // reports data 3.0 for the reload.
        bare.SetOpenCase(OpenCaseInfo(kVersion, kCase, 3.5f));
        bare.SetCase(&owner);
        ASSERT_TRUE(bare.CreateModeless());
        bare.GetDialogWidget()->show();
        EXPECT_TRUE(bare.PackageEdit()->isReadOnly());
        if (!c.caseTag.empty())
            Boxes([&] { bare.OnBrowse(); }, IDOK, MakePackage(c.caseTag, c.caseTag + "UJ_Tp1", ""));
        // Only the boxes raised by Import are counted; any from browsing belong to the call
        // before. Each run must give exactly one: the report, the refusal or the request for a
        // package.
        const Texts said = Boxes([&] { bare.OnOK(); });
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find(c.said), std::string::npos) << said[0];
        EXPECT_EQ(bare.GetDialogWidget()->isVisible(), c.staysOpen);
        EXPECT_EQ(log, c.expected);
        CaseTestAccess::SetArch(owner, nullptr);
    }
}

}  // namespace

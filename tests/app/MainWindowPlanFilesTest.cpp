// The program started as its main starts it, driven by mouse and keys as a
// user drives it: a plan made from a turned tooth's bookmark, saved, exported
// as a package and imported again; the doctor's notes typed, saved and shown
// again.
#include "MainWindowShots.h"

#include "analysis/AnalysisParts.h"
#include "app/CDisplayPanel.h"
#include "gum/GumParts.h"
#include "platform/fs.h"
#include "scene/OverlayRenderer.h"
#include "scene/ToolButtonIds.h"
#include "support/QImageBaseline.h"
#include "treatment/CDlgCompressedRx.h"
#include "treatment/CDlgDoctorDoc.h"
#include "treatment/CDlgLoadRx.h"
#include "treatment/CDlgSaveRx.h"
#include "treatment/TreatmentParts.h"
#include "treatment/TreatmentTimelineTool.h"
#include "support/WindowExposed.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::Answer;
using platform::Prompt;
using platform::PromptKind;

// Fixture for tests that work on plan and note files through the program's own dialogs. SetUp
// registers the parts, starts the program and keeps the timeline tool for node counts. A test then
// clicks a tool button while a Responder is alive; its function gets each prompt, works the dialog
// with mouse and keys, and returns an answer. The files left in the case folder are checked
// afterwards.
class MainWindowPlanFiles : public MainWindowShots {
protected:
    void SetUp() override {
        // The parts are registered before StartProgram, so that they are there when the program
        // builds its panel.
        RegisterTreatmentParts(parts);
        RegisterGumParts(parts);
        RegisterAnalysisParts(parts);
        StartProgram();
        // A failed ASSERT inside StartProgram only returns from that function; without this check
        // the next line could use a panel that was never made.
        if (HasFatalFailure()) return;
        tool = dynamic_cast<TreatmentTimelineTool*>(panel->GetOverlayRenderer()->GetTimeline());
        ASSERT_NE(tool, nullptr);
    }
    // The dialog's buttons carry their control id in decimal as object name; an id without a
    // button gives null.
    static QPushButton* ButtonOf(Dialog* dialog, int id) {
        return dialog->GetDialogWidget()->findChild<QPushButton*>(QString::number(id));
    }
    // Called from inside a Responder's function, so that mouse clicks land on a dialog that is
    // laid out and on the screen. A failure here ends only this helper, not the test.
    static void Show(Dialog* dialog) {
        QDialog* d = dialog->GetDialogWidget();
        d->show();
        ASSERT_TRUE(testsupport::WaitUntilExposed(d));
        QTest::qWait(50);
    }
    static void ExpectDialogShot(Dialog* dialog, const std::string& name) {
        EXPECT_TRUE(testsupport::QImageMatchesBaseline(dialog->GetDialogWidget()->grab().toImage(), name));
    }
    fs::path CaseFolder() const { return panel->GetCase().GetCaseFolder(); }

    TreatmentTimelineTool* tool = nullptr;
};

TEST_F(MainWindowPlanFiles, APlanIsSavedExportedAndImportedAgainByMouse) {
    MakeTurnedToothPlan();
    if (HasFatalFailure()) return;
    ASSERT_EQ(tool->GetNodeCount(0), 2);
    {
        platform::Responder saved{Answer::Id(IDOK)};
        Click(toolbutton::kSaveUpperPlan);
        ASSERT_EQ(saved.Prompts().size(), 1u);
        EXPECT_NE(saved.Prompts()[0].text.find("< 100001UJ_Tp1 >"), std::string::npos) << saved.Prompts()[0].text;
    }
    // The same name that the save message shows between its angle brackets.
    const fs::path plan = CaseFolder() / "Working Folder/Treatment/UpArch/100001UJ_Tp1";
    ASSERT_TRUE(fs::exists(plan));

    // 212: the row ticked by mouse, exported, OK in the name dialog.
    int dialogs = 0;
    {
        // One function answers both dialogs of the export and tells them apart by type; the count
        // of two below shows that both came.
        platform::Responder answers([&](const Prompt& p) -> std::optional<Answer> {
            if (auto* exporter = dynamic_cast<CDlgCompressedRx*>(p.dialog)) {
                ++dialogs;
                Show(exporter);
                QTableWidget* upper = exporter->UpperList();
                EXPECT_EQ(upper->rowCount(), 1);
                // ASSERT cannot be used in a function that returns a value, so the check is
                // repeated as a return; without a row, item(0, 0) would be null.
                if (upper->rowCount() != 1) return Answer::Cancel();
                const QRect row = upper->visualItemRect(upper->item(0, 0));
                // The item's rectangle is in viewport coordinates, so the click goes to the
                // viewport and not to the table. Eight pixels from the left edge is where the row
                // is ticked.
                QTest::mouseClick(upper->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 8, row.center().y()));
                EXPECT_EQ(exporter->GetUpperChoice(), 0);
                ExpectDialogShot(exporter, "malvora-export-plans");
                QTest::mouseClick(ButtonOf(exporter, CDlgCompressedRx::kExport), Qt::LeftButton);
                return Answer::Cancel();  // ended by the export already
            }
            if (auto* names = dynamic_cast<CDlgSaveRx*>(p.dialog)) {
                ++dialogs;
                Show(names);
                QTest::mouseClick(ButtonOf(names, IDOK), Qt::LeftButton);
                return Answer::Cancel();
            }
            // An unknown prompt fails the test but still gets an answer, so the program can go on.
            ADD_FAILURE() << "unexpected prompt: " << p.title << " " << p.text;
            return Answer::Id(IDOK);
        });
        Click(toolbutton::kExportPlans);
    }
    EXPECT_EQ(dialogs, 2);
    const fs::path package = CaseFolder() / "TPplans/100001_TP_Package1.rx";
    ASSERT_TRUE(fs::exists(package));

    // A new plan empties the row; 211 imports the package and opens its plan.
    Click(toolbutton::kNewPlan);
    // With the timeline empty, the two nodes counted at the end can only come from the import.
    ASSERT_EQ(tool->GetNodeCount(0), 0);
    std::vector<std::string> said;
    {
        platform::Responder answers([&](const Prompt& p) -> std::optional<Answer> {
            // Answers the file question that the Browse click below raises.
            if (p.kind == PromptKind::OpenFile) return Answer::Path(package.string());
            if (auto* load = dynamic_cast<CDlgLoadRx*>(p.dialog)) {
                Show(load);
                // Browse comes before OK, since the package has to be chosen before it can be
                // loaded.
                QTest::mouseClick(ButtonOf(load, CDlgLoadRx::kBrowse), Qt::LeftButton);
                QTest::mouseClick(ButtonOf(load, IDOK), Qt::LeftButton);
                return Answer::Cancel();
            }
            said.push_back(p.text);
            return Answer::Id(IDOK);
        });
        Click(toolbutton::kLoadPlan);
    }
    ASSERT_EQ(said.size(), 1u);  // the importer's report
    // The saved plan still stands in the folder, so the import gets "(1)" after its name and
    // leaves the first file alone.
    EXPECT_NE(said[0].find("100001UJ_Tp1(1)"), std::string::npos) << said[0];
    std::string original, imported;
    ASSERT_TRUE(files::ReadFile(plan.string(), original));
    ASSERT_TRUE(files::ReadFile((CaseFolder() / "Working Folder/Treatment/UpArch/100001UJ_Tp1(1)").string(), imported));
    // The whole content is compared, so the way through the package must not change a single byte.
    EXPECT_EQ(imported, original);
    EXPECT_EQ(tool->GetNodeCount(0), 2);
}

TEST_F(MainWindowPlanFiles, TheDoctorsNotesAreTypedSavedAndShownAgain) {
    const std::string note = "Class II elastics; review in 6 weeks";
    bool shown = false;
    {
        platform::Responder answers([&](const Prompt& p) -> std::optional<Answer> {
            auto* notes = dynamic_cast<CDlgDoctorDoc*>(p.dialog);
            EXPECT_NE(notes, nullptr) << p.text;
            // The function must return an answer, so a wrong dialog is reported by EXPECT and left
            // here before the null pointer is used.
            if (!notes) return Answer::Id(IDOK);
            shown = true;
            Show(notes);
            QTest::keyClicks(notes->TextEdit(), QString::fromStdString(note));
            QTest::keyClick(notes->TextEdit(), Qt::Key_Return);
            QTest::keyClicks(notes->TextEdit(), "upper 5 turned");
            // The edit's blinking cursor stays out of the picture.
            ButtonOf(notes, IDOK)->setFocus();
            ExpectDialogShot(notes, "malvora-doctor-notes");
            QTest::mouseClick(ButtonOf(notes, IDOK), Qt::LeftButton);
            return Answer::Cancel();
        });
        Click(toolbutton::kDoctorNotes);
    }
    ASSERT_TRUE(shown);
    // The Return key typed in the edit is stored as a carriage return and a line feed.
    const std::string text = note + "\r\nupper 5 turned";
    std::string bytes;
    ASSERT_TRUE(files::ReadFile((CaseFolder() / "Working Folder/Treatment/Data.dat").string(), bytes));
    // The file is a four byte length followed by the text, with no terminator. Here the text has
    // 36 + 2 + 14 = 52 characters, so the file has 56 bytes. Fatal, because the reads below need
    // those bytes.
    ASSERT_EQ(bytes.size(), 4 + text.size());
    std::int32_t n = 0;
    // Copied rather than cast, since the string's buffer need not be aligned for an integer; the
    // length is read in the machine's own byte order.
    std::memcpy(&n, bytes.data(), 4);
    EXPECT_EQ(n, static_cast<std::int32_t>(text.size()));
    EXPECT_EQ(bytes.substr(4), text);

    std::string again;
    {
        platform::Responder answers([&](const Prompt& p) -> std::optional<Answer> {
            if (auto* notes = dynamic_cast<CDlgDoctorDoc*>(p.dialog)) {
                // Read before anything is clicked or typed, so it is what the dialog loaded by
                // itself. If the dialog never comes, the string stays empty and the comparison
                // fails.
                again = notes->GetText();
                Show(notes);
                QTest::mouseClick(ButtonOf(notes, IDCANCEL), Qt::LeftButton);
            }
            return Answer::Cancel();
        });
        Click(toolbutton::kDoctorNotes);
    }
    EXPECT_EQ(again, text);
}

}  // namespace

// The newer tools' files, names and messages tried in the program's window
// with input sent through the window system, as a clinician meets them.
#include "MainWindowToolsTried.h"

#include "support/CaseTestAccess.h"
#include "BarCodeCase.h"

#include "analysis/AnalysisParts.h"
#include "analysis/CArmCtrl.h"
#include "analysis/CDlgSetPara.h"
#include "analysis/CDlgToothHeightVerify.h"
#include "analysis/CToothDataSetting.h"
#include "analysis/ToothDataSettingIds.h"
#include "app/CDisplayPanel.h"
#include "app/CMenuList.h"
#include "model/ToothDataFile.h"
#include "model/ToothPinSet.h"
#include "platform/ScriptedArm.h"
#include "platform/fs.h"
#include "scene/MoveInfoAssembly.h"
#include "scene/OverlayRenderer.h"
#include "scene/ToolButtonIds.h"
#include "scene/vtkMyTextActor.h"
#include "support/TestOutput.h"
#include "support/UnkeptMovesAnswer.h"
#include "support/WindowSystemInput.h"
#include "treatment/BookmarkDataManagerActors.h"
#include "treatment/BookmarkList.h"
#include "treatment/BookmarkRecord.h"
#include "treatment/CDlgBookmark.h"
#include "treatment/TreatmentArchManager.h"
#include "treatment/TreatmentParts.h"
#include "treatment/TreatmentTimelineTool.h"
#include "support/WindowExposed.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkRenderWindow.h>

#include <X11/keysym.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace testsupport;

// The maintenance window, once the case menu opened it.
QWidget* MaintenanceWindow(CDisplayPanel* panel) {
    IToolWindow* window = PanelTestAccess::GetToothDataSettingDialog(*panel);
    // Null means that no window was opened; the callers assert on it. The wait below uses EXPECT
    // because an ASSERT cannot stand in a function that returns a value.
    if (!window) return nullptr;
    QWidget* widget = window->GetWindow()->GetWidget();
    EXPECT_TRUE(testsupport::WaitUntilExposed(widget));
    return widget;
}

// A click at the middle of a child button of a window.
void ClickChild(QWidget* window, int id) {
    // Child buttons carry their control id in decimal as object name, so the id alone finds them.
    auto* button = window->findChild<QAbstractButton*>(QString::number(id));
    ASSERT_NE(button, nullptr) << id;
    // The click goes to a place on the screen, so a hidden button could not receive it.
    ASSERT_TRUE(button->isVisible()) << id;
    xinput::ClickOn(button, button->rect().center());
    xinput::Settle();
}

ImageButton* BarButton(CDisplayPanel* panel, int id) {
    IBookmarkBarTool* bar = panel->GetOverlayRenderer()->GetBookmarkBar();
    // Goes through the bar's buttons by id and gives null when none has it. The pointer leads into
    // the bar's own array and is not the caller's to delete.
    for (int i = 0; i < bar->GetButtonCount(); ++i)
        if (bar->GetButtons()[i].GetId() == id) return &bar->GetButtons()[i];
    return nullptr;
}

// Where the middle of an overlay rectangle is drawn in the panel (rows from the top).
QPoint Middle(CDisplayPanel* panel, double xmin, double xmax, double ymin, double ymax) {
    double d[3];
    // The overlay counts display rows from the bottom, the widget from the top: in a panel 600
    // high, a display y of 100 becomes row 499.
    panel->GetOverlayRenderer()->WorldToDisplay((xmin + xmax) / 2, (ymin + ymax) / 2, 0, d);
    return QPoint(static_cast<int>(d[0]), panel->GetWidget()->height() - 1 - static_cast<int>(d[1]));
}

TreatmentTimelineTool* TimelineOf(CDisplayPanel* panel) {
    // The cast gives null when the overlay has no timeline or one of another type.
    return dynamic_cast<TreatmentTimelineTool*>(panel->GetOverlayRenderer()->GetTimeline());
}

QPoint BlankFrameOf(CDisplayPanel* panel, int jaw) {
    // Jaw 0 is the upper row and 1 the lower. The frame's place is read anew at each call, so a
    // frame that shifted when the row took a node is still hit.
    const TimelineImage& blank = TimelineOf(panel)->GetTimeline()->GetArchManager(jaw)->GetBlankFrame()->GetImage();
    return Middle(panel, blank.XMin(), blank.XMax(), blank.YMin(), blank.YMax());
}

// The bookmark button pressed, dragged in steps and held over `to`; the
// release is left to the caller.
void DragBookmarkTo(CDisplayPanel* panel, int id, QPoint to) {
    ImageButton* button = BarButton(panel, id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->GetVisibility()) << id;
    double b[6];
    // The start point comes from the bounds of the button's picture, so the press lands on its
    // middle wherever the bar is laid out.
    button->GetActor(0)->GetBounds(b);
    const QPoint from = Middle(panel, b[0], b[1], b[2], b[3]);
    QWidget* widget = panel->GetWidget();
    xinput::MoveTo(widget->mapToGlobal(from));
    xinput::Press();
    // Four moves with the button held make a drag instead of a jump. From x = 100 to x = 300 the
    // pointer passes 150, 200 and 250, and the last move, at i = 4, lands exactly on the target.
    for (int i = 1; i <= 4; ++i) xinput::MoveTo(widget->mapToGlobal(from + (to - from) * i / 4));
    xinput::Settle();
}

void DropBookmarkByMouse(CDisplayPanel* panel, int id, int jaw) {
    // The blank frame is found before the press, and the release over it is what drops the
    // bookmark.
    DragBookmarkTo(panel, id, BlankFrameOf(panel, jaw));
    xinput::Release();
    xinput::Settle();
}

// Gives only the upper jaw a plan, so one press of the report button has to deal with a jaw that
// has a plan and one that has none, and tell both in a single message.
TEST_F(MainWindowToolsTried, StepReportsOfAnUpperPlanSayWhatWasWrittenAndThatTheLowerJawHasNoPlan) {
    RegisterTreatmentParts(parts);
    RegisterAnalysisParts(parts);
    StartProgram();
    if (HasFatalFailure()) return;
    // Plan rows shown and emptied, tooth 5 turned and kept as bookmark 1, the
    // opening state and bookmark 1 dropped onto the upper row only.
    ClickButton(toolbutton::kPlanManagement);
    ClickButton(toolbutton::kNewPlan);
    ToothActor* tooth = panel->GetCase().Arch()->GetTooth(5);
    DoubleClickOn(tooth);
    ASSERT_EQ(Selected(), 5);
    // The turns make bookmark 1 differ from the opening state, so the plan's two nodes hold
    // different positions.
    for (int i = 0; i < 5; ++i) ClickButton(toolbutton::kTurnOn);
    {
        platform::Responder notes([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
        ClickButton(toolbutton::kAddBookmark);
    }
    DoubleClickOn(tooth);
    DropBookmarkByMouse(panel, toolbutton::kFirstUpperPlace, 0);
    DropBookmarkByMouse(panel, toolbutton::kFirstUpperPlace + 1, 0);
    // The helpers' ASSERTs return only from the helpers; this stops the test before it relies on a
    // plan that was not made.
    if (HasFatalFailure()) return;
    ASSERT_EQ(TimelineOf(panel)->GetNodeCount(0), 2);
    ASSERT_EQ(TimelineOf(panel)->GetNodeCount(1), 0);
    ClickCaseMenu(CMenuList::kToothDataSettings);
    QWidget* window = MaintenanceWindow(panel);
    ASSERT_NE(window, nullptr);
    const std::string folder = user / "reports";
    std::filesystem::create_directories(folder);
    // Each prompt other than the folder choice is answered OK, even one that is not expected.
    // Nothing hangs on a surplus message, and the count of prompts below reveals it.
    platform::Responder answers([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
        if (p.kind == platform::PromptKind::Folder) return platform::Answer::Path(folder);
        return platform::Answer::Id(IDOK);
    });
    ClickChild(window, toothdatasetting::kStepReports);
    ASSERT_EQ(answers.Prompts().size(), 2u) << "the folder, then one message";
    const platform::Prompt& said = answers.Prompts()[1];
    // The first line says that the upper jaw's collision report was written, and to which folder;
    // the second says that the lower jaw has no treatment plan and no report was written.
    EXPECT_EQ(said.text, "上颌碰撞报告已写出：" + folder + "\n下颌没有治疗方案，未写报告");
    EXPECT_EQ(said.title, "Malvora");
    // The mask keeps only the icon bits of the style, so the choice of buttons does not matter to
    // the comparison.
    EXPECT_EQ(said.style & MB_ICONMASK, UINT(MB_ICONINFORMATION)) << "no failure is told as one";
    // The files must agree with the message: the upper jaw's report is there, and none was made
    // for the lower.
    EXPECT_TRUE(std::filesystem::exists(folder + "/UACollideinfo.csv"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/DACollideinfo.csv"));
}

TEST_F(MainWindowToolsTried, CncPinOnACaseWithoutPinsSaysSoAndWritesNothing) {
    RegisterTreatmentParts(parts);
    RegisterAnalysisParts(parts);
    StartProgram();
    if (HasFatalFailure()) return;
    ToothPinSet* pins = panel->GetCase().GetToothDataFile()->GetPinSet();
    ASSERT_NE(pins, nullptr);
    // Checked before the pins are cleared; on a sample without pins the clearing below would prove
    // nothing.
    ASSERT_TRUE(pins->HasPinnedTooth(panel->GetCase().Arch())) << "the sample's teeth have pins";
    // SetAllLocalPins gets a bare pointer with no length, so the array is made with the full
    // kValueCount entries, each marked as no pin.
    std::vector<float> none(ToothPinSet::kValueCount, ToothPinSet::kNoPin);
    pins->SetAllLocalPins(none.data());
    ClickCaseMenu(CMenuList::kToothDataSettings);
    QWidget* window = MaintenanceWindow(panel);
    ASSERT_NE(window, nullptr);
    const std::string folder = user / "drill";
    std::filesystem::create_directories(folder);
    // A folder request would still be answered with a real folder. If the program asked after all,
    // the count of prompts would show it, and anything it wrote would land where the last check
    // looks.
    platform::Responder answers([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
        if (p.kind == platform::PromptKind::Folder) return platform::Answer::Path(folder);
        return platform::Answer::Id(IDOK);
    });
    ClickChild(window, toothdatasetting::kCncPins);
    ASSERT_EQ(answers.Prompts().size(), 1u) << "no folder is asked for";
    EXPECT_EQ(answers.Prompts()[0].kind, platform::PromptKind::MessageBox);
    EXPECT_EQ(answers.Prompts()[0].text, CToothDataSetting::kNoPinsText);
    EXPECT_EQ(answers.Prompts()[0].title, "Malvora");
    // The folder was made just for this test, so one file in it is enough to fail.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// Follows a name from the dialog to the bookmark list and on to the text beside the button, which
// must come and go with the pointer.
TEST_F(MainWindowToolsTried, ARenamedBookmarkShowsItsNameWhileThePointerRestsOnItsButton) {
    RegisterTreatmentParts(parts);
    RegisterAnalysisParts(parts);
    StartProgram();
    if (HasFatalFailure()) return;
    ToothActor* tooth = panel->GetCase().Arch()->GetTooth(5);
    DoubleClickOn(tooth);
    ASSERT_EQ(Selected(), 5);
    for (int i = 0; i < 3; ++i) ClickButton(toolbutton::kTurnOn);
    {
        platform::Responder notes([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
        ClickButton(toolbutton::kAddBookmark);
    }
    // Place 0 holds the opening state, so the first bookmark added stands one place further.
    const int id = toolbutton::kFirstUpperPlace + 1;
    const QPoint at = WhereDrawn(id);
    ASSERT_GE(at.x(), 0);

    // Right press on the button, "Rename This Bookmark", a name typed, Save.
    std::string title;
    bool shot = false;
    {
        // Answers two prompts in turn: the popup menu with the rename command, then the dialog
        // that it opens.
        platform::Responder answers([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
            if (p.kind == platform::PromptKind::PopupMenu) return platform::Answer::Command(CMenuList::kRenameBookmark);
            auto* dialog = dynamic_cast<CDlgBookmark*>(p.dialog);
            if (!dialog) return std::nullopt;
            QDialog* d = dialog->GetDialogWidget();
            // Input through the window system reaches only a window that is on the screen, so the
            // dialog is shown and waited for before Save is clicked.
            d->show();
            EXPECT_TRUE(testsupport::WaitUntilExposed(d));
            title = d->windowTitle().toStdString();
            QTest::keyClicks(dialog->GetNoteEdit(), "canine");
            xinput::Settle();
            shot = d->grab().save(QString::fromStdString(TestOutputFile("malvora-bookmark-rename-dialog.png").string()));
            auto* save = d->findChild<QAbstractButton*>(QString::number(CDlgBookmark::kSave));
            // Save is really pressed; the IDOK returned afterwards is only the prompt's answer.
            xinput::ClickOn(save, save->rect().center());
            xinput::Settle();
            return platform::Answer::Id(IDOK);
        });
        // Button 3 is the right mouse button in X11 numbering.
        xinput::ClickOn(Widget(), at, 3);
        xinput::Settle();
    }
    EXPECT_EQ(title, CDlgBookmark::kTitle);
    EXPECT_TRUE(shot);

    auto* bar = dynamic_cast<BookmarkDataManagerActors*>(panel->GetOverlayRenderer()->GetBookmarkBar());
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->GetBookmarkList(), nullptr);
    // The list is asked first, so a failure further down points to the drawing of the name and not
    // to the rename.
    EXPECT_EQ(bar->GetBookmarkList()->GetByButtonId(id)->GetName(), "canine");
    // Away from the bar the name is not drawn; on its button it is.
    xinput::MoveTo(Widget()->mapToGlobal(EmptyPlace()));
    xinput::Settle();
    EXPECT_FALSE(bar->GetNameText()->GetVisibility());
    xinput::MoveTo(Widget()->mapToGlobal(at));
    xinput::Settle();
    EXPECT_TRUE(bar->GetNameText()->GetVisibility());
    EXPECT_STREQ(bar->GetNameText()->GetInput(), "canine");
    Frame().save(QString::fromStdString(TestOutputFile("malvora-bookmark-name-on-hover.png").string()));
    // The opening state has its own label, not the name beside it.
    xinput::MoveTo(Widget()->mapToGlobal(WhereDrawn(toolbutton::kFirstUpperPlace)));
    xinput::Settle();
    EXPECT_FALSE(bar->GetNameText()->GetVisibility());
}

// "国际标准" labels the read-out's tooth with its number; the single-tooth
// window's caption keeps the quadrant label whatever the naming.
TEST_F(MainWindowToolsTried, TheInternationalNamingLabelsTheReadoutsToothWithItsNumber) {
    RegisterTreatmentParts(parts);
    RegisterAnalysisParts(parts);
    StartProgram();
    if (HasFatalFailure()) return;
    {
        platform::Responder naming([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
            if (p.kind != platform::PromptKind::Dialog || !p.dialog) return std::nullopt;
            QWidget* d = p.dialog->GetWidget();
            d->show();
            EXPECT_TRUE(testsupport::WaitUntilExposed(d));
            auto* international = d->findChild<QRadioButton*>(QString::number(CDlgSetPara::kInternational));
            EXPECT_NE(international, nullptr);
            // The EXPECT above has already recorded the failure; Cancel closes the dialog without
            // a choice, and the null button is never clicked.
            if (!international) return platform::Answer::Id(IDCANCEL);
            // The click goes 6 pixels in from the left edge, at the radio button's mark. The
            // widget can be wider than its mark and label, and Qt ignores a click in the blank
            // part.
            xinput::ClickOn(international, QPoint(6, international->height() / 2));
            xinput::Settle();
            EXPECT_TRUE(international->isChecked());
            return platform::Answer::Id(IDOK);
        });
        ClickCaseMenu(CMenuList::kToothNaming);
    }
    // The upper left central.
    ToothActor* tooth = panel->GetCase().Arch()->GetTooth(9);
    ASSERT_NE(tooth, nullptr);
    DoubleClickOn(tooth);
    ASSERT_EQ(Selected(), 9);
    MoveInfoAssembly* readout = panel->GetOverlayRenderer()->GetMoveInfo();
    // The read-out splits the label over texts 15 and 16, so the two are joined before comparing:
    // together they must read 9. The window's caption below still names the same tooth B1.
    EXPECT_EQ(std::string(readout->GetText(15)->GetInput()) + readout->GetText(16)->GetInput(), "9");
    ClickButton(toolbutton::kSingleTooth);
    Window* window = PanelTestAccess::GetSingleToothDialog(*panel)->GetWindow();
    // The window may take a moment to appear; the wait keeps events running and gives up after 5
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->IsWindowVisible(); }, 5000));
    EXPECT_EQ(window->GetWindowText(), "TOOTH B1");
}

// Puts a small script in the place of the program that opens pages, so the test can read which
// page was asked for without starting a browser.
TEST_F(MainWindowToolsTried, TheWebLinkIsDrawnAtTheBottomRightAndOpensTheProductPage) {
    RegisterTreatmentParts(parts);
    RegisterAnalysisParts(parts);
    StartProgram();
    if (HasFatalFailure()) return;
    const QPoint at = WhereDrawn(toolbutton::kWebPage);
    ASSERT_GE(at.x(), 0) << "the web link is drawn nowhere";
    EXPECT_GT(at.x(), Widget()->width() / 2);
    EXPECT_GT(at.y(), Widget()->height() / 2);
    Frame().save(QString::fromStdString(TestOutputFile("malvora-web-link.png").string()));

    const std::string opener = user / "opener.sh", opened = user / "opened.txt";
    {
        // The inner block closes the stream, so the script is complete on disk before it is made
        // executable and run.
        std::ofstream script(opener);
        // The script appends its first argument to opened.txt, and echo adds the line end that the
        // last comparison expects.
        script << "#!/bin/sh\necho \"$1\" >> '" << opened << "'\n";
    }
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    user.env().Set("MALVORA_OPENER", opener);
    ClickButton(toolbutton::kWebPage);
    std::string text;
    // The shell creates the output file before echo has written to it, so the wait also asks for
    // some text in it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return files::ReadFile(opened, text) && !text.empty(); }, 5000));
    EXPECT_EQ(text, std::string(MALVORA_PROGRAM_FOLDER) + "/" + CDisplayPanel::kProductPage + "\n");
}

// Checks that the release itself brings the screen up to date, both when the timeline takes the
// bookmark and when it refuses it.
TEST_F(MainWindowToolsTried, ADropOnTheTimelineIsDrawnAtTheReleaseTakenOrRefused) {
    RegisterTreatmentParts(parts);
    RegisterAnalysisParts(parts);
    StartProgram();
    if (HasFatalFailure()) return;
    ClickButton(toolbutton::kPlanManagement);
    ClickButton(toolbutton::kNewPlan);
    TreatmentTimelineTool* tool = TimelineOf(panel);
    ASSERT_NE(tool, nullptr);
    int shown = 0;
    vtkNew<vtkCallbackCommand> counter;
    counter->SetClientData(&shown);
    counter->SetCallback([](vtkObject* caller, unsigned long, void* n, void*) {
        // EndEvent also comes for a frame rendered with buffer swapping off, which is not put on
        // the screen; only swapped frames are counted.
        if (static_cast<vtkRenderWindow*>(caller)->GetSwapBuffers()) ++*static_cast<int*>(n);
    });
    panel->GetRenderWindow()->AddObserver(vtkCommand::EndEvent, counter);
    // Both cases run on the same plan and nodes counts what has gathered in the upper row, so the
    // order matters: the refused drop leaves 0, the taken one then makes 1.
    const struct {
        const char* what;
        bool onRow;
        int nodes;
    } cases[] = {
        {"refused beside the row", false, 0},
        {"taken by the upper row", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DragBookmarkTo(panel, toolbutton::kFirstUpperPlace, c.onRow ? BlankFrameOf(panel, 0) : EmptyPlace());
        // Leaves the loop and not the test, so that the observer is still removed below.
        if (HasFatalFailure()) break;
        ASSERT_TRUE(tool->GetTimeline()->IsDragging());
        // The drag draws frames of its own; setting the count to zero here leaves only those that
        // follow the release.
        shown = 0;
        // The release alone, with no move after it.
        xinput::Release();
        xinput::Settle(200);
        EXPECT_FALSE(tool->GetTimeline()->IsDragging());
        EXPECT_EQ(tool->GetNodeCount(0), c.nodes);
        EXPECT_GE(shown, 1) << "nothing was drawn at the release";
        // The picture is taken before the forced render. If that render changed anything, the
        // screen was out of date after the drop and the two pictures differ.
        const QImage onScreen = Frame();
        panel->Render();
        EXPECT_TRUE(onScreen == Frame()) << "the screen does not show the plan as it stands";
    }
    // The callback writes into shown, a local variable, so it is taken off the window before the
    // test ends.
    panel->GetRenderWindow()->RemoveObserver(counter);
    Frame().save(QString::fromStdString(TestOutputFile("malvora-drop-drawn-at-release.png").string()));
}

// Lets a scripted arm drop out while the height window is open, and checks that the message
// belongs to that window.
TEST_F(MainWindowToolsTried, ALostArmIsSaidOverTheHeightWindow) {
    user.env().Set("MALVORA_DRIVES_DIR", user / "drives");
    barcodecase::WriteCase(0);
    // An arm that reports once and is then unplugged.
    const std::string script = user / "arm.txt";
    // The script holds one report and then the loss of the connection. It and its variable are set
    // before the program is started below.
    ASSERT_TRUE(files::ReplaceFile(script, "0 0 10 0 300\ndisconnect\n"));
    user.env().Set(ScriptedArm::kScriptVariable, script);
    std::vector<platform::Prompt> lost;
    // Stays in force to the end of the test, because the loss can be told at any moment after the
    // arm starts. It takes only that message and leaves other prompts unanswered; a copy is kept
    // for the checks.
    platform::Responder said([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
        if (p.kind == platform::PromptKind::MessageBox && p.text == CArmCtrl::kConnectionLostText) {
            lost.push_back(p);
            return platform::Answer::Id(IDOK);
        }
        return std::nullopt;
    });
    CDlgToothHeightVerify* dialog = nullptr;
    // Starts the program, opens the height window and sets dialog, which may be used only after
    // the check for fatal failures.
    StartAndOpenHeightCheck(dialog);
    if (HasFatalFailure()) return;
    // The bar code typed starts the arm.
    {
        // Typing the code can bring up the question about unkept moves, which is answered yes
        // while this object lives.
        testsupport::AnswerYesToUnkeptMoves letGo;
        // The keys spell 12345005, and Return ends the entry.
        for (unsigned long key : {XK_1, XK_2, XK_3, XK_4, XK_5, XK_0, XK_0, XK_5, XK_Return}) xinput::Key(key);
    }
    // The message comes some time after the typing, so the test polls for it for up to 5 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lost.empty(); }, 5000)) << "the lost arm was not said";
    EXPECT_EQ(lost[0].owner, dialog->GetSafeHwnd()) << "said over another window than the height window";
    EXPECT_EQ(lost[0].title, "Malvora");
}

}  // namespace

// Prompts through the Responder: message boxes, file choosers, popup menus,
// dialogs and property sheets; unanswered prompts fail fast when headless.
#include "platform/ui.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using platform::Answer;
using platform::Prompt;
using platform::PromptKind;
using platform::Responder;

namespace {

// Collects the failures a block reports instead of failing the test.
struct CapturedFailures {
    // Must stay declared before the reporter, which is given its address: members are built in
    // declaration order and destroyed in reverse.
    testing::TestPartResultArray results;
    // Failures on the current thread are diverted into the results from here until this object is
    // destroyed, so its scope decides which checks are caught.
    testing::ScopedFakeTestPartResultReporter reporter{
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results};
    std::string Text(int i) const { return results.GetTestPartResult(i).message(); }
    int Count() const { return results.size(); }
};

// Each case answers a box with an id that its own buttons offer, so the id must come back
// unchanged and the recorded prompt must carry the text and the full style, icon bits included.
TEST(MessageBoxes, AnswersInCodeComeBackAsWin32Ids) {
    struct Case {
        UINT type;
        int answer;
    };
    const Case cases[] = {
        {MB_OK, IDOK},          {MB_OKCANCEL, IDOK},     {MB_OKCANCEL, IDCANCEL},
        {MB_YESNO, IDYES},      {MB_YESNO, IDNO},        {MB_YESNOCANCEL | MB_ICONQUESTION, IDCANCEL},
        {MB_YESNOCANCEL, IDNO},
    };
    for (const Case& c : cases) {
        // A new responder per case keeps Prompts() down to that case's single prompt.
        Responder r{Answer::Id(c.answer)};
        EXPECT_EQ(MessageBox(nullptr, "Restore This Extracted Tooth?", "Malvora", c.type), c.answer);
        ASSERT_EQ(r.Prompts().size(), 1u);
        EXPECT_EQ(r.Prompts()[0].kind, PromptKind::MessageBox);
        EXPECT_EQ(r.Prompts()[0].text, "Restore This Extracted Tooth?");
        EXPECT_EQ(r.Prompts()[0].style, c.type);
    }
}

// With no responder alive, a box reports one failure and returns the nearest thing to a refusal
// that its buttons allow: Cancel where there is one, No for MB_YESNO, and OK for MB_OK, which has
// no other button.
TEST(MessageBoxes, UnansweredWhileHeadlessFailsWithItsTextAndCancels) {
    ASSERT_TRUE(Responder::Headless());
    struct Case {
        UINT type;
        int cancelLike;
    };
    const Case cases[] = {{MB_OK, IDOK}, {MB_OKCANCEL, IDCANCEL}, {MB_YESNO, IDNO}, {MB_YESNOCANCEL, IDCANCEL}};
    for (const Case& c : cases) {
        // The unanswered list is static and outlives each pass, so it is emptied before the count
        // of 1 is checked.
        Responder::ClearUnanswered();
        CapturedFailures failures;
        EXPECT_EQ(AppMessageBox("Really Want to Do The Extraction?", c.type), c.cancelLike);
        // Asserted before Text(0) is read, since index 0 exists only if a failure was caught.
        ASSERT_EQ(failures.Count(), 1);
        EXPECT_NE(failures.Text(0).find("Really Want to Do The Extraction?"), std::string::npos);
        ASSERT_EQ(Responder::Unanswered().size(), 1u);
    }
    // Leaves the shared list empty for whatever test runs next.
    Responder::ClearUnanswered();
}

// IDYES is not a button of an MB_OKCANCEL box. The answer is reported as one failure and the box
// returns IDCANCEL instead of passing on an id its caller never expects.
TEST(MessageBoxes, AnAnswerTheBoxCannotGiveIsReported) {
    Responder r{Answer::Id(IDYES)};
    CapturedFailures failures;
    EXPECT_EQ(MessageBox(nullptr, "Delete?", "Malvora", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(failures.Count(), 1);
    Responder::ClearUnanswered();
}

// The responder built last is asked first, and nullopt hands the prompt to the one before it. So
// "mine" is answered IDNO by the inner responder, while "other" falls through to the outer one's
// IDYES.
TEST(Responders, NewestFirstAndPassingOn) {
    Responder outer{Answer::Id(IDYES)};
    Responder inner([](const Prompt& p) -> std::optional<Answer> {
        if (p.text == "mine") return Answer::Id(IDNO);
        return std::nullopt;
    });
    EXPECT_EQ(MessageBox(nullptr, "mine", "", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBox(nullptr, "other", "", MB_YESNO), IDYES);
    // The outer responder held a single answer and the second box used it. Had the first box taken
    // it, nothing would have been left for "other".
    EXPECT_EQ(outer.Remaining(), 0u);
    // A responder records every prompt it is asked about, including the one it passed on.
    EXPECT_EQ(inner.Prompts().size(), 2u);
}

// A Windows filter is a run of label|patterns pairs. Each pattern comes out in lower and upper
// case, because Qt may match case-sensitively: *.TXT gives "*.txt *.TXT". The pattern *.* becomes
// a bare *, trailing bars add no entry, and a label with no pattern, as in "Broken|", yields an
// empty filter.
TEST(FileDialogs, WindowsFiltersBecomeQtFilters) {
    struct Case {
        const char* windows;
        const char* qt;
    };
    const Case cases[] = {
        {"File(*.dat;*.qzd)|*.dat;*.qzd|All Files(*.*)|*.*|",
         "File(*.dat;*.qzd) (*.dat *.DAT *.qzd *.QZD);;All Files(*.*) (*)"},
        {"STL Files (*.stl)|*.stl||", "STL Files (*.stl) (*.stl *.STL)"},
        {"Text|*.TXT", "Text (*.txt *.TXT)"},
        {"", ""},
        {"Broken|", ""},
    };
    // Streaming the input names the failing case, as the loop has no trace of its own.
    for (const Case& c : cases) EXPECT_EQ(platform::QtFilterFromWindows(c.windows), c.qt) << c.windows;
}

TEST(FileDialogs, ChosenPathAndItsParts) {
    {
        Responder r{Answer::Path("/cases/A12/toothdata.dat")};
        FileDialog dlg(true, "", "", OFN_HIDEREADONLY, "File(*.dat;*.qzd)|*.dat;*.qzd|All Files(*.*)|*.*|");
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(r.Prompts()[0].kind, PromptKind::OpenFile);
        // The prompt carries the filter as the caller wrote it, in Windows form, not the Qt
        // translation.
        EXPECT_EQ(r.Prompts()[0].filter, "File(*.dat;*.qzd)|*.dat;*.qzd|All Files(*.*)|*.*|");
        EXPECT_EQ(dlg.GetPathName(), "/cases/A12/toothdata.dat");
        EXPECT_EQ(dlg.GetFileName(), "toothdata.dat");
        // The title is the file name without its extension. Below, the extension comes without its
        // dot and the folder without a trailing slash.
        EXPECT_EQ(dlg.GetFileTitle(), "toothdata");
        EXPECT_EQ(dlg.GetFileExt(), "dat");
        EXPECT_EQ(dlg.GetFolderPath(), "/cases/A12");
    }
    {
        // A saved name without an extension gets the default one.
        Responder r{Answer::Path("/out/plan"), Answer::Path("/out/plan.txt"), Answer::Cancel()};
        // The three answers are used in order, one for each DoModal. "/out/plan" has no extension
        // and gains .Rx, "/out/plan.txt" keeps its own, and the last call is cancelled.
        FileDialog save(false, "Rx", "plan.Rx");
        ASSERT_EQ(save.DoModal(), IDOK);
        EXPECT_EQ(save.GetPathName(), "/out/plan.Rx");
        // The name proposed to the constructor reaches the prompt as its path.
        EXPECT_EQ(r.Prompts()[0].path, "plan.Rx");
        ASSERT_EQ(save.DoModal(), IDOK);
        EXPECT_EQ(save.GetPathName(), "/out/plan.txt");
        EXPECT_EQ(save.DoModal(), IDCANCEL);
    }
}

// ---- popup menus -------------------------------------------------------------

struct CommandWindow : Window {
    // Ids of the commands delivered to this window, in order of arrival.
    std::vector<UINT> commands;
    BOOL OnCommand(WPARAM w, LPARAM) override {
        // The low word of wParam holds the command id; the high word is a notification code.
        commands.push_back(LOWORD(w));
        return TRUE;
    }
};

// Builds the menu shared by the blocks below: three commands and two separators, with 1325 greyed,
// so one entry exists that must not be choosable.
PopupMenu CaseMenu() {
    PopupMenu m;
    m.AppendMenu(MF_STRING, 1725, "Open Case Dental Model");
    m.AppendMenu(MF_SEPARATOR);
    m.AppendMenu(MF_STRING, 1325, "Close Case Dental Model");
    m.AppendMenu(MF_SEPARATOR);
    m.AppendMenu(MF_STRING, 1729, "Help");
    // MF_BYCOMMAND makes 1325 a command id; by position it would lie far beyond the five entries.
    m.EnableMenuItem(1325, MF_BYCOMMAND | MF_GRAYED);
    return m;
}

// The owner window is kept through all blocks, so its command list shows which ways of tracking a
// menu post a message and which only return a value.
TEST(PopupMenus, ChosenCommandArrivesAfterTheMenuCloses) {
    CommandWindow owner;
    ASSERT_TRUE(owner.Create(nullptr, RECT{0, 0, 50, 50}, WS_OVERLAPPEDWINDOW));
    PopupMenu menu = CaseMenu();
    EXPECT_EQ(menu.GetMenuState(1325, MF_BYCOMMAND), MF_GRAYED);
    // MF_ENABLED is zero, so this means that no state bit at all is set.
    EXPECT_EQ(menu.GetMenuState(1725, MF_BYCOMMAND), MF_ENABLED);
    {
        // A check mark shows a mode the item switches is on, and reaches the prompt.
        PopupMenu modes = CaseMenu();
        modes.AppendMenu(MF_STRING | MF_CHECKED, 1742, "Mode");
        EXPECT_EQ(modes.GetMenuState(1742, MF_BYCOMMAND), MF_ENABLED | MF_CHECKED);
        EXPECT_EQ(modes.GetMenuState(1725, MF_BYCOMMAND) & MF_CHECKED, 0u);
        Responder r{Answer::Command(1742)};
        // With TPM_RETURNCMD the chosen id is the return value and nothing is posted, which is why
        // the owner's list is still empty in the next block.
        EXPECT_EQ(modes.TrackPopupMenu(TPM_RETURNCMD, 10, 10, &owner), 1742);
        ASSERT_EQ(r.Prompts().size(), 1u);
        EXPECT_TRUE(r.Prompts()[0].items.back().checked);
        EXPECT_FALSE(r.Prompts()[0].items.front().checked);
    }
    {
        Responder r{Answer::Command(1729)};
        // Without TPM_RETURNCMD the result only says that a command was chosen. The id itself
        // travels as a posted message and arrives once events are processed.
        EXPECT_TRUE(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, 10, 10, &owner));
        EXPECT_TRUE(owner.commands.empty());  // posted, not sent
        QApplication::processEvents();
        EXPECT_EQ(owner.commands, std::vector<UINT>{1729});
        ASSERT_EQ(r.Prompts().size(), 1u);
        // Separators count as items: three commands and two separators make five.
        EXPECT_EQ(r.Prompts()[0].items.size(), 5u);
    }
    {
        Responder r{Answer::Command(1725)};
        EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, &owner), 1725);
    }
    {
        // A greyed item cannot be chosen.
        Responder r{Answer::Command(1325)};
        CapturedFailures failures;
        // Choosing the greyed 1325 reports one failure and returns zero, as if nothing had been
        // picked.
        EXPECT_FALSE(menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, &owner));
        EXPECT_EQ(failures.Count(), 1);
    }
    {
        // Command 0 stands for closing the menu without a choice. No failures are captured here,
        // so a report would fail the test: dismissing a menu is a normal answer.
        Responder r{Answer::Command(0)};
        EXPECT_FALSE(menu.TrackPopupMenu(0, 10, 10, &owner));
    }
    // Delivers anything still queued, so the list proves that the returned, refused and dismissed
    // choices posted nothing.
    QApplication::processEvents();
    EXPECT_EQ(owner.commands, std::vector<UINT>{1729});
    Responder::ClearUnanswered();
}

// ---- dialogs -----------------------------------------------------------------

struct NameDialog : Dialog {
    // A dialog that accepts OK only once a name has been typed, which lets the tests see both an
    // accepted and a refused OK.
    NameDialog() : Dialog("Plan name") {}
    // Owned by the dialog's widget through its Qt parent, so it is usable only from OnInitDialog
    // until that widget is destroyed.
    QLineEdit* edit = nullptr;
    std::string name;
    int okPresses = 0;
    BOOL OnInitDialog() override {
        edit = new QLineEdit(GetDialogWidget());
        return TRUE;
    }
    void OnOK() override {
        // Counted before the check, so a refused press counts too.
        ++okPresses;
        if (edit->text().isEmpty()) return;  // refuses, stays open
        name = edit->text().toStdString();
        // The base call is what ends the dialog; returning without it keeps the dialog open.
        Dialog::OnOK();
    }
};

// Runs one dialog object through three modal rounds: accepted, refused and unanswered.
TEST(Dialogs, ModalDialogAnsweredInCode) {
    NameDialog dlg;
    {
        // The callback runs while the dialog is open and after OnInitDialog, so the edit field
        // exists and can be filled in before OK is given.
        Responder r([](const Prompt& p) -> std::optional<Answer> {
            auto* d = static_cast<NameDialog*>(p.dialog);
            d->edit->setText("Plan 1");
            return Answer::Id(IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.name, "Plan 1");
        EXPECT_EQ(r.Prompts()[0].title, "Plan name");
    }
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);  // gone after DoModal
    {
        // OK refused by the dialog: reported, and the dialog ends cancelled.
        Responder r{Answer::Id(IDOK)};
        CapturedFailures failures;
        // The field is created anew for this round and is empty, so OnOK returns early. Without a
        // fallback to cancel, DoModal would wait for ever on an answer already spent.
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(failures.Count(), 1);
    }
    {
        CapturedFailures failures;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);  // unanswered
        ASSERT_EQ(failures.Count(), 1);
        // An unanswered dialog is named in the report by its title, as a box is by its text.
        EXPECT_NE(failures.Text(0).find("Plan name"), std::string::npos);
    }
    Responder::ClearUnanswered();
}

// An empty title is replaced by the program's name, for message boxes and dialogs alike.
TEST(Dialogs, ABoxOrDialogThatNamesNothingTakesTheProgramsName) {
    {
        Responder r{Answer::Id(IDOK)};
        MessageBox(nullptr, "Nothing was written.", "", MB_OK);
        ASSERT_EQ(r.Prompts().size(), 1u);
        EXPECT_EQ(r.Prompts()[0].title, kProgramName);
    }
    struct Untitled : Dialog {
        Untitled() : Dialog(std::string()) {}
    } untitled;
    ASSERT_TRUE(untitled.CreateModeless());
    EXPECT_EQ(untitled.GetWindowText(), kProgramName);
    // Checks the caption on the Qt widget as well as the stored text, since the two could drift
    // apart.
    EXPECT_EQ(untitled.GetDialogWidget()->windowTitle().toStdString(), kProgramName);
    // A dialog's own caption stays.
    NameDialog named;
    ASSERT_TRUE(named.CreateModeless());
    EXPECT_EQ(named.GetWindowText(), "Plan name");
}

// A modeless dialog starts hidden, and both OK and Cancel hide it again rather than destroy it, so
// it can be shown once more.
TEST(Dialogs, ModelessDialogKeysAndButtons) {
    NameDialog dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    EXPECT_FALSE(dlg.IsWindowVisible());
    dlg.ShowWindow(SW_SHOW);
    EXPECT_TRUE(dlg.IsWindowVisible());
    // Escape cancels: a modeless dialog hides.
    QTest::keyClick(dlg.GetDialogWidget(), Qt::Key_Escape);
    EXPECT_FALSE(dlg.IsWindowVisible());
    dlg.ShowWindow(SW_SHOW);
    auto* button = new QPushButton("OK", dlg.GetDialogWidget());
    // Ties the button's click to the dialog's IDOK handling; the button was made by hand, so
    // nothing else links them.
    dlg.ConnectButton(button, IDOK);
    dlg.edit->setText("kept");
    button->click();
    // A count of 1 comes from the click alone, so Escape did not pass through OnOK.
    EXPECT_EQ(dlg.okPresses, 1);
    EXPECT_EQ(dlg.name, "kept");
    EXPECT_FALSE(dlg.IsWindowVisible());
    // The window handle outlives the OK, unlike after DoModal, where it is gone.
    EXPECT_TRUE(IsWindow(dlg.GetSafeHwnd()));
}

// A page that writes each notification to a log as "title:event".
struct Page : PropertyPage {
    // The log is borrowed and must outlive the page. Sharing one log between pages records the
    // order of calls across them.
    Page(const char* title, std::vector<std::string>* log) : PropertyPage(title), log_(log) {}
    // OnKillActive returns this; false refuses to let the page be left.
    bool allowLeave = true;
    // The comma expression logs first and then yields TRUE as the return value.
    BOOL OnSetActive() override { return log_->push_back(GetTitle() + ":active"), TRUE; }
    BOOL OnKillActive() override { return log_->push_back(GetTitle() + ":leave"), allowLeave; }
    void OnOK() override { log_->push_back(GetTitle() + ":ok"); }
    void OnCancel() override { log_->push_back(GetTitle() + ":cancel"); }
    std::vector<std::string>* log_;
};

TEST(PropertySheets, OkAsksTheActivePageThenEveryPage) {
    std::vector<std::string> log;
    Page upper("Upper", &log), lower("Lower", &log);
    // The sheet is given pointers to the pages, so they are declared before it and outlive it.
    PropertySheet sheet("Step adjustment");
    sheet.AddPage(&upper);
    sheet.AddPage(&lower);
    {
        Responder r([&](const Prompt& p) -> std::optional<Answer> {
            auto* box = p.dialog->GetWidget()->findChild<QDialogButtonBox*>();
            EXPECT_EQ(box->button(QDialogButtonBox::Apply), nullptr);  // no Apply
            // Moving to page 1 from inside the open sheet makes Lower the active page before OK is
            // answered.
            EXPECT_TRUE(sheet.SetActivePage(1));
            return Answer::Id(IDOK);
        });
        EXPECT_EQ(sheet.DoModal(), IDOK);
    }
    // Changing page asks Upper to leave and then activates Lower. OK asks only the active page,
    // Lower, to leave, and once it agrees every page gets OnOK in the order added.
    EXPECT_EQ(log, (std::vector<std::string>{"Upper:active", "Upper:leave", "Lower:active", "Lower:leave",
                                             "Upper:ok", "Lower:ok"}));
    log.clear();
    {
        // A page that refuses to be left keeps the sheet open; Cancel then ends it.
        Responder r([&](const Prompt&) -> std::optional<Answer> {
            upper.allowLeave = false;
            // Presses OK while Upper refuses to be left. The refusal is logged, no page gets OnOK,
            // and the sheet stays open for the Cancel answer.
            sheet.OnOK();
            return Answer::Id(IDCANCEL);
        });
        EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    }
    // Cancel does not ask the active page for leave and reaches every page, even Lower, which was
    // not activated in this round.
    EXPECT_EQ(log, (std::vector<std::string>{"Upper:active", "Upper:leave", "Upper:cancel", "Lower:cancel"}));
}

TEST(Dialogs, OpenCentredOnTheirOwnersWindowOrTheMainWindow) {
    platform::EnsureApplication();
    // A main window away from the screen's corner, and a panel inside it
    // that owns the dialogs, as the program's working panel does.
    Window frame, panel;
    // RECT holds edges, not sizes: 60 to 660 by 40 to 460 is 600 wide and 420 high.
    ASSERT_TRUE(frame.Create(nullptr, RECT{60, 40, 60 + 600, 40 + 420}, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    ASSERT_TRUE(panel.Create(&frame, RECT{0, 0, 600, 420}, WS_CHILD | WS_VISIBLE, 1));
    // Lets the window system place the frame before its geometry is read.
    QApplication::processEvents();
    const QPoint centre = frame.GetWidget()->frameGeometry().center();
    // Measures from inside the responder, because the dialog's widget exists only while DoModal
    // runs.
    auto expectCentred = [&](Dialog& dialog, const char* what) {
        Responder r([&](const Prompt& p) -> std::optional<Answer> {
            const QRect placed = p.dialog->GetWidget()->frameGeometry();
            // manhattanLength adds the offsets in x and y, so being one pixel off in both still
            // passes. Centring odd sizes rounds by that much.
            EXPECT_LE((placed.center() - centre).manhattanLength(), 2)
                << what << ": at " << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                << placed.height();
            return Answer::Id(IDCANCEL);
        });
        dialog.DoModal();
        // Proves the callback ran; otherwise its position check would be skipped unnoticed.
        EXPECT_EQ(r.Prompts().size(), 1u) << what;
    };
    struct Plain : Dialog {
        using Dialog::Dialog;
    };
    Plain owned("Owned", &panel), ownerless("Ownerless");
    PropertySheet sheet("Sheet", &panel);
    std::vector<std::string> log;
    Page page("Page", &log);
    sheet.AddPage(&page);
    frame.GetWidget()->activateWindow();
    expectCentred(owned, "a dialog of the panel");
    expectCentred(sheet, "a property sheet of the panel");
    expectCentred(ownerless, "a dialog without owner");

    // A dialog larger than its owner still opens over the owner's middle.
    frame.GetWidget()->setGeometry(300, 200, 320, 240);
    QApplication::processEvents();
    // Read again after the frame has shrunk and moved, as the earlier centre no longer applies.
    const QPoint small = frame.GetWidget()->frameGeometry().center();
    Responder r([&](const Prompt& p) -> std::optional<Answer> {
        EXPECT_LE((p.dialog->GetWidget()->frameGeometry().center() - small).manhattanLength(), 2);
        return Answer::Id(IDCANCEL);
    });
    owned.DoModal();
}

TEST(WaitCursors, SetWhileAliveAndRestored) {
    // No window is created in this test, so the QApplication that holds the override cursor has to
    // be ensured here.
    platform::EnsureApplication();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        // Building the object sets the cursor and its destructor restores it, so the inner block
        // must close before the last check.
        WaitCursor wait;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace

/*
 * Drives three case-menu items through simulated mouse and keyboard input and checks that each
 * brings up its own window, then that none is offered when no case is loaded. Two of the windows
 * are dialogs that reach the test as prompts, so a responder shows, pictures and cancels them from
 * inside the prompt. The plan view is instead looked up among the visible top-level widgets and
 * closed by Escape. The fixture registers the treatment parts and starts the program before each
 * of these three tests; the last test uses the base fixture and starts the program itself.
 */
#include "MainWindowReachability.h"

// ---- the case record, the bare package import and the plan view: case-menu
// items with the windows' titles, each window shown and closed by mouse.
#include "support/TestOutput.h"
#include "treatment/CDlgCaseHistory.h"
#include "treatment/CDlgDecompressFile.h"
#include "treatment/CDlgShowRx.h"
#include "treatment/TreatmentParts.h"
#include "support/WindowExposed.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>

namespace {

class CasePlanWindows : public MainWindowReachability {
protected:
    void SetUp() override {
        MainWindowReachability::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so the failure has
        // to be checked here before going on.
        if (HasFatalFailure()) return;
        RegisterTreatmentParts(parts);
        StartProgram();
    }
    // Runs the case-menu item: the modal dialog it opens is shown, pictured,
    // and closed by a click on its cancel button. The dialog's title, "" when none came.
    template <class D>
    std::string ShownAndClosedByItem(UINT item, const std::string& picture) {
        // The responder below writes title and closed by reference; both are declared before it
        // and so outlive it.
        std::string title;
        bool closed = false;
        platform::Responder answers([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
            auto* dialog = dynamic_cast<D*>(p.dialog);
            // A prompt for another dialog type, or one with no dialog, gets no answer from this
            // responder and leaves title empty.
            if (!dialog) return std::nullopt;
            QDialog* d = dialog->GetDialogWidget();
            d->show();
            EXPECT_TRUE(testsupport::WaitUntilExposed(d));
            QTest::qWait(100);
            title = d->windowTitle().toStdString();
            d->grab().save(QString::fromStdString(testsupport::TestOutputFile(picture + ".png").string()));
            auto* cancel = d->findChild<QPushButton*>(QString::number(IDCANCEL));
            EXPECT_NE(cancel, nullptr);
            if (cancel) testsupport::xinput::ClickOn(cancel, cancel->rect().center());
            closed = QTest::qWaitFor([&] { return !d->isVisible(); }, 5000);
            return platform::Answer::Cancel();
        });
        const std::vector<platform::MenuChoice> items = ClickCaseMenu(item);
        const auto offered = Item(items, item);
        EXPECT_TRUE(offered && offered->enabled) << "item " << item;
        // The dialog may come up only after the menu click has returned, so events are run here
        // while the responder is still in scope.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !title.empty(); }, 5000)) << "no dialog came up";
        EXPECT_TRUE(closed);
        return title;
    }
};

TEST_F(CasePlanWindows, TheCaseRecordOpensFromTheCaseMenuAndCloses) {
    EXPECT_EQ((ShownAndClosedByItem<CDlgCaseHistory>(CMenuList::kCaseHistory, "malvora-case-record")), "病历");
}

TEST_F(CasePlanWindows, TheBarePackageImportOpensFromTheCaseMenuAndCloses) {
    EXPECT_EQ((ShownAndClosedByItem<CDlgDecompressFile>(CMenuList::kImportPlanPackage, "malvora-package-import")),
              "导入治疗方案");
}

TEST_F(CasePlanWindows, ThePlanViewOpensFromTheCaseMenuAndClosesWithEscape) {
    // Searched afresh at each call, so the wait after Escape never touches a view that closing may
    // have destroyed.
    auto planView = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QString::fromUtf8(CDlgShowRx::kCaption)) return w;
        return static_cast<QWidget*>(nullptr);
    };
    const std::vector<platform::MenuChoice> items = ClickCaseMenu(CMenuList::kPlanView);
    const auto offered = Item(items, CMenuList::kPlanView);
    ASSERT_TRUE(offered && offered->enabled);
    EXPECT_EQ(offered->text, CDlgShowRx::kCaption);
    ASSERT_TRUE(QTest::qWaitFor([&] { return planView() != nullptr; }, 5000));
    QWidget* view = planView();
    ASSERT_TRUE(testsupport::WaitUntilExposed(view));
    view->grab().save(QString::fromStdString(testsupport::TestOutputFile("malvora-plan-view.png").string()));
    testsupport::xinput::ClickOn(view, view->rect().center());  // focus it as a user would
    testsupport::xinput::Key(0xff1b);  // Escape
    EXPECT_TRUE(QTest::qWaitFor([&] { return planView() == nullptr; }, 5000));
}

// Without a case the menu offers none of them.
TEST_F(MainWindowReachability, TheCasePlanWindowsAreNotOfferedWithoutACase) {
    // CasePlanWindows would already have started the program with a case in its SetUp, hence the
    // base fixture.
    StartWithoutCase();
    if (HasFatalFailure()) return;
    const std::vector<platform::MenuChoice> items = ClickCaseMenu();
    for (UINT id : {CMenuList::kCaseHistory, CMenuList::kImportPlanPackage, CMenuList::kPlanView})
        EXPECT_FALSE(Item(items, id).has_value()) << id;
}

}  // namespace

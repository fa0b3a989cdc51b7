// The program's window driven through the window system: clicks and keys go
// to the display through the X test extension and reach the program only the
// way a mouse's and a keyboard's do. Suites of such tests derive their one
// fixture type from this class.
#pragma once

#include "MainWindowShots.h"

#include "analysis/AnalysisParts.h"
#include "analysis/CDlgToothHeightVerify.h"
#include "app/CMenuList.h"
#include "support/CaseTestAccess.h"
#include "treatment/TreatmentParts.h"
#include "support/WindowSystemInput.h"
#include "support/WindowExposed.h"

#include <QTest>

#include <algorithm>
#include <optional>
#include <vector>

class WindowSystemShots : public MainWindowShots {
protected:
    void SetUp() override {
        MainWindowShots::SetUp();
        ASSERT_TRUE(testsupport::xinput::Available()) << "the display has no X test extension";
    }
    // The program started as its main starts it with no case named.
    void StartWithoutCase() {
        platform::EnsureApplication();
        app = std::make_unique<CMalvoraApp>(&parts);
        ASSERT_TRUE(app->InitInstance(MALVORA_PROGRAM_FOLDER,
                                      CMalvoraApp::AbsoluteCommandLine(process::ExecutablePath(), {}, "")));
        panel = app->GetMainWnd()->GetDisplayPanel();
        ASSERT_TRUE(testsupport::WaitUntilExposed(panel->GetWidget()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return platform::GLSurfaceReady(panel->GetSafeHwnd()); }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return WhereDrawn(toolbutton::kSystemMenu).x() >= 0; }, 10000))
            << "the case menu's button is drawn nowhere";
    }
    // A double click where the tooth's crown is drawn.
    void DoubleClickOn(ToothActor* tooth) {
        int x = 0, y = 0;
        DisplayPointOf(tooth, x, y);
        testsupport::xinput::DoubleClick(Widget()->mapToGlobal(At(x, y)));
    }
    // A click at a widget point of the panel (rows from the top).
    void ClickPanel(QPoint at) { testsupport::xinput::ClickOn(Widget(), at); }
    // A click on the middle of where a toolbar or in-scene button is drawn,
    // once it is: a button that a click before brings up shows with the next
    // frame, which a busy machine draws late, as a user waits to see it.
    void ClickButton(int id) {
        // Not drawn by then: the assertion below says so.
        static_cast<void>(QTest::qWaitFor([&] { return WhereDrawn(id).x() >= 0; }, 10000));
        const QPoint at = WhereDrawn(id);
        ASSERT_GE(at.x(), 0) << "button " << id << " is drawn nowhere";
        ClickPanel(at);
    }
    // An empty place of the scene: near the panel's left edge, half way down.
    QPoint EmptyPlace() const { return QPoint(40, Widget()->height() / 2); }
    // The first slot from a slot on that holds a tooth.
    int FirstSlotFrom(int slot) const {
        while (slot <= 32 && !panel->GetCase().Arch()->GetTooth(slot)) ++slot;
        return slot;
    }
    int Selected() const {
        return panel->CaseWindow().GetSelectedTooth() ? panel->CaseWindow().GetSelectedTooth()->GetToothNumber() : 0;
    }
    // The case menu opened by a click on its button: the items it offered,
    // the one answered (0: the menu left without a choice).
    std::vector<platform::MenuChoice> ClickCaseMenu(UINT choose = 0) {
        std::vector<platform::MenuChoice> items;
        platform::Responder menu([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
            if (p.kind != platform::PromptKind::PopupMenu) return std::nullopt;
            items = p.items;
            return platform::Answer::Command(choose);
        });
        ClickButton(toolbutton::kSystemMenu);
        return items;
    }
    // The program with its treatment and analysis parts, the height window
    // opened from the case menu and the keys going to it.
    void StartAndOpenHeightCheck(CDlgToothHeightVerify*& dialog) {
        RegisterTreatmentParts(parts);
        RegisterAnalysisParts(parts);
        StartProgram();
        if (HasFatalFailure()) return;
        ClickCaseMenu(CMenuList::kHeightCheck);
        ASSERT_TRUE(QTest::qWaitFor([&] { return PanelTestAccess::GetHeightVerifyDialog(*panel) != nullptr; }, 5000));
        dialog = dynamic_cast<CDlgToothHeightVerify*>(PanelTestAccess::GetHeightVerifyDialog(*panel));
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->IsWindowVisible() && QApplication::focusWidget(); }, 5000));
    }
    // The case menu's item with the id, if the menu offered it.
    static std::optional<platform::MenuChoice> Item(const std::vector<platform::MenuChoice>& items, UINT id) {
        const auto found = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.id == id; });
        if (found == items.end()) return std::nullopt;
        return *found;
    }
};

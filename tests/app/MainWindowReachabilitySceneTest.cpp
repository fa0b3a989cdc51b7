// Windows, modes and in-scene buttons of the scene reached as a user reaches
// them: the case menu's items for what has no button, the arch selector's and
// the arch-form tool's buttons, and the single-tooth window's gum-line menu.
#include "MainWindowReachability.h"

#include "support/CaseTestAccess.h"

#include "analysis/AnalysisParts.h"
#include "analysis/CDlgSingleToothOperate.h"
#include "app/CMenuList.h"
#include "app/IGumLineInfo.h"
#include "controls/ShellContextMenu.h"
#include "gum/GumLineInfo.h"
#include "model/ArchFormChart.h"
#include "model/ArchFormChartLibrary.h"
#include "model/OcclusalPlane.h"
#include "model/ToothPointMarkers.h"
#include "scene/ArchSelectorOverlay.h"
#include "scene/CSingleToothOperateWnd.h"
#include "scene/ViewCamera.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"
#include "support/WindowSystemInput.h"

#include <vtkActor.h>

#include <cmath>
#include <fstream>

namespace {

using namespace testsupport;

// Popup menus answered by what they hold: the menu offering an id gets that
// id, every other menu is left without a choice; each menu's items are kept.
class MenuAnswers {
public:
    explicit MenuAnswers(std::vector<UINT> choices)
        : choices(std::move(choices)), responder([this](const platform::Prompt& p) -> std::optional<platform::Answer> {
              if (p.kind != platform::PromptKind::PopupMenu) return std::nullopt;
              menus.push_back(p.items);
              for (UINT id : this->choices)
                  for (const auto& item : p.items)
                      if (item.id == id && item.enabled) return platform::Answer::Command(id);
              return platform::Answer::Command(0);
          }) {}
    std::vector<std::vector<platform::MenuChoice>> menus;

private:
    std::vector<UINT> choices;
    platform::Responder responder;
};

class ReachabilityScene : public MainWindowReachability {
protected:
    // The case menu opened by its button, answered by answers.
    void OpenCaseMenu() { ClickButton(toolbutton::kSystemMenu); }
    std::optional<platform::MenuChoice> CaseMenuItem(UINT id) {
        std::optional<platform::MenuChoice> found;
        const auto items = ClickCaseMenu();
        found = Item(items, id);
        return found;
    }
    ArchSelectorOverlay* Selector() { return panel->GetOverlayRenderer()->GetArchSelector(); }
    ArchFormChartLibrary* Charts() { return panel->CaseWindow().GetArchFormChartLibrary(); }
    bool Drawn(int id) { return WhereDrawn(id).x() >= 0; }
};

TEST_F(ReachabilityScene, TheCaseMenuOffersTheDesktopsActionsOnTheToothDataFile) {
    StartProgram();
    if (HasFatalFailure()) return;
    const auto item = CaseMenuItem(CMenuList::kToothDataFileActions);
    ASSERT_TRUE(item.has_value());
    EXPECT_TRUE(item->enabled);

    // The desktop's menu opens at the pointer for the case's file; an opener
    // that records what it was given shows that "Open" acts on that file.
    const std::filesystem::path opened = user / "opened.txt";
    const std::filesystem::path opener = user / "opener.sh";
    {
        std::ofstream script(opener);
        script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << "'\n";
    }
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    user.env().Set("MALVORA_OPENER", opener.string());
    MenuAnswers answers({CMenuList::kToothDataFileActions, ShellContextMenu::kFirstCommand});
    OpenCaseMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.menus.size() >= 2; }, 5000)) << "the desktop's menu never opened";
    const auto& shell = answers.menus[1];
    ASSERT_FALSE(shell.empty());
    EXPECT_EQ(shell.front().text, "Open");
    EXPECT_TRUE(std::any_of(shell.begin(), shell.end(), [](const auto& i) { return i.text == "Show in Folder"; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(opened); }, 5000)) << "Open ran nothing";
    std::string given;
    std::getline(std::ifstream(opened), given);
    EXPECT_EQ(std::filesystem::path(given), std::filesystem::path(user / "program-case/toothdata.dat"));

    // Closed without a choice, the menu leaves everything as it was.
    std::filesystem::remove(opened);
    MenuAnswers leave({CMenuList::kToothDataFileActions});
    OpenCaseMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return leave.menus.size() >= 2; }, 5000));
    xinput::Settle(300);
    EXPECT_FALSE(std::filesystem::exists(opened));
}

TEST_F(ReachabilityScene, PointMarkerModeIsSwitchedFromTheCaseMenuWhichShowsItChecked) {
    StartProgram();
    if (HasFatalFailure()) return;
    ToothPointMarkers* markers = panel->GetCase().GetPointMarkers();
    ASSERT_NE(markers, nullptr);
    auto item = CaseMenuItem(CMenuList::kPointMarkerMode);
    ASSERT_TRUE(item.has_value());
    EXPECT_TRUE(item->enabled);
    EXPECT_FALSE(item->checked);

    ClickCaseMenu(CMenuList::kPointMarkerMode);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->IsPointMarkerModeOn(); }, 5000));
    EXPECT_TRUE(markers->GetShowPoints());
    item = CaseMenuItem(CMenuList::kPointMarkerMode);
    ASSERT_TRUE(item.has_value());
    EXPECT_TRUE(item->checked);

    // In the mode a pick on a crown puts a marker there.
    ToothActor* tooth = panel->GetCase().Arch()->GetTooth(FirstSlotFrom(8));
    ASSERT_NE(tooth, nullptr);
    DoubleClickOn(tooth);
    EXPECT_EQ(markers->GetPointCount(tooth->GetToothNumber()), 1);
    panel->Render();
    ExpectShot("malvora-point-marker-mode");

    // The same item leaves the mode; its markers go out of sight.
    ClickCaseMenu(CMenuList::kPointMarkerMode);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->IsPointMarkerModeOn(); }, 5000));
    EXPECT_FALSE(markers->GetVisibility());
    item = CaseMenuItem(CMenuList::kPointMarkerMode);
    ASSERT_TRUE(item.has_value());
    EXPECT_FALSE(item->checked);
}

TEST_F(ReachabilityScene, TheArchSelectorsJawButtonsComeWithTheStandardArchForm) {
    StartProgram();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(Drawn(toolbutton::kSelectorUpperArch));
    ClickButton(toolbutton::kStandardArch);
    ASSERT_TRUE(panel->CaseWindow().IsStandardArchOn());
    ASSERT_TRUE(Drawn(toolbutton::kSelectorUpperArch));
    ASSERT_TRUE(Drawn(toolbutton::kSelectorLowerArch));
    auto* plane = dynamic_cast<OcclusalPlane*>(Selector()->GetOcclusalPlane());
    ASSERT_NE(plane, nullptr);

    ClickButton(toolbutton::kSelectorLowerArch);
    EXPECT_EQ(Selector()->GetSelectedArch(), 1);
    EXPECT_FALSE(plane->GetLineGrid(0)->GetVisibility());
    EXPECT_TRUE(plane->GetLineGrid(1)->GetVisibility());
    ClickButton(toolbutton::kSelectorUpperArch);
    EXPECT_EQ(Selector()->GetSelectedArch(), 0);
    EXPECT_TRUE(plane->GetLineGrid(0)->GetVisibility());
    EXPECT_FALSE(plane->GetLineGrid(1)->GetVisibility());
    panel->Render();
    ExpectShot("malvora-arch-selector");

    ClickButton(toolbutton::kStandardArch);
    EXPECT_FALSE(panel->CaseWindow().IsStandardArchOn());
    EXPECT_FALSE(Drawn(toolbutton::kSelectorUpperArch));
    EXPECT_FALSE(Drawn(toolbutton::kSelectorLowerArch));
}

TEST_F(ReachabilityScene, TheArchFormsEditSwitchShowsItsMoveAndShapeButtons) {
    StartProgram();
    if (HasFatalFailure()) return;
    ClickButton(toolbutton::kStandardArch);
    ASSERT_NE(Charts(), nullptr);
    ASSERT_TRUE(Charts()->IsShown());
    ClickButton(toolbutton::kArchFormUpper);
    ASSERT_EQ(Charts()->GetCurrentArch(), 0);
    EXPECT_FALSE(Drawn(toolbutton::kArchFormLarger));

    ClickButton(toolbutton::kArchFormEditButtons);
    ASSERT_TRUE(Charts()->IsEditMode());
    for (int id = toolbutton::kArchFormUp; id <= toolbutton::kArchFormTurnRight; ++id)
        EXPECT_TRUE(Drawn(id)) << "move button " << id;
    // A click on one of them acts on the current chart.
    ClickButton(toolbutton::kArchFormLarger);
    EXPECT_NE(Charts()->GetUpperChart()->GetUserTransform(), nullptr);
    // The point buttons come while the pointer rests on the widen button.
    const QPoint widen = WhereDrawn(2015);
    ASSERT_GE(widen.x(), 0);
    xinput::MoveTo(Widget()->mapToGlobal(widen));
    xinput::Settle();
    EXPECT_TRUE(Drawn(toolbutton::kArchFormPoint1));
    panel->Render();
    ExpectShot("malvora-arch-form-edit");

    ClickButton(toolbutton::kArchFormEditButtons);
    EXPECT_FALSE(Charts()->IsEditMode());
    EXPECT_FALSE(Drawn(toolbutton::kArchFormLarger));
    EXPECT_TRUE(Drawn(toolbutton::kArchFormEditButtons));
    ClickButton(toolbutton::kStandardArch);
    EXPECT_FALSE(Drawn(toolbutton::kArchFormEditButtons));
}

class SingleToothReach : public ReachabilityScene {
protected:
    // The single-tooth window opened by its button on the selected tooth.
    CSingleToothOperateWnd* OpenOn(ToothActor* tooth) {
        DoubleClickOn(tooth);
        EXPECT_EQ(Selected(), tooth->GetToothNumber());
        ClickButton(toolbutton::kSingleTooth);
        auto* dialog = dynamic_cast<CDlgSingleToothOperate*>(PanelTestAccess::GetSingleToothDialog(*panel));
        if (!dialog) return nullptr;
        Window* window = dialog->GetWindow();
        if (!QTest::qWaitFor([&] { return window->IsWindowVisible(); }, 5000)) return nullptr;
        QTest::qWait(200);
        return dialog->GetView();
    }
};

// A right click in the window offers nothing; the edit command, which no
// control sends, still reaches its handler, and the clearing operation,
// which nothing calls, still forgets the tooth's line.
TEST_F(SingleToothReach, ARightClickOffersNoMenuAndTheGumLineCommandStillActs) {
    RegisterAnalysisParts(parts);
    StartProgram(true);
    if (HasFatalFailure()) return;
    auto* lines = dynamic_cast<GumLineInfo*>(panel->GetCase().GetGumLineInfo());
    ASSERT_NE(lines, nullptr);
    ToothActor* tooth = panel->GetCase().Arch()->GetTooth(FirstSlotFrom(8));
    ASSERT_NE(tooth, nullptr);
    const int n = tooth->GetToothNumber();
    const int points = lines->GetPointCount(n);
    ASSERT_GT(points, 0) << "the sample's tooth has no gum line";
    const int edited = lines->GetEditedFlag(n);
    CSingleToothOperateWnd* view = OpenOn(tooth);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetCurrentTooth(), static_cast<ISceneTooth*>(tooth));
    QWidget* w = view->GetWidget();
    const QPoint middle(w->width() / 2, w->height() / 2);
    {
        MenuAnswers any(std::vector<UINT>{});
        xinput::ClickOn(w, middle, 3);
        xinput::Settle(300);
        EXPECT_TRUE(any.menus.empty()) << "a right click offered a menu";
    }
    EXPECT_EQ(lines->GetPointCount(n), points);
    EXPECT_EQ(lines->GetEditedFlag(n), edited);
    // The id after the edit command is no command of the window.
    view->SendMessage(WM_COMMAND, CSingleToothOperateWnd::kEditGumLineCommand + 1, 0);
    EXPECT_EQ(lines->GetPointCount(n), points);

    // Cleared by the operation: the line and its edited mark go.
    view->ClearToothGumLine();
    EXPECT_EQ(lines->GetPointCount(n), 0);
    EXPECT_EQ(lines->GetEditedFlag(n), 0);
    // The command sent to the window's procedure marks it edited again.
    view->SendMessage(WM_COMMAND, CSingleToothOperateWnd::kEditGumLineCommand, 0);
    EXPECT_EQ(lines->GetEditedFlag(n), 1);
    ClickButton(toolbutton::kSingleTooth);
    EXPECT_FALSE(PanelTestAccess::GetSingleToothDialog(*panel)->GetWindow()->IsWindowVisible());
}

TEST_F(SingleToothReach, ALeftDragTurnsItsCameraAboutTheTooth) {
    RegisterAnalysisParts(parts);
    StartProgram();
    if (HasFatalFailure()) return;
    ToothActor* tooth = panel->GetCase().Arch()->GetTooth(FirstSlotFrom(8));
    ASSERT_NE(tooth, nullptr);
    CSingleToothOperateWnd* view = OpenOn(tooth);
    ASSERT_NE(view, nullptr);
    ViewCamera* camera = view->GetCamera();
    double position[3], up[3];
    camera->GetPosition(position);
    camera->GetViewUp(up);
    const Vector3f target = camera->GetRotationTarget();
    const double t[3] = {target.x, target.y, target.z};
    auto fromTarget = [&t](const double* p) { return std::hypot(p[0] - t[0], p[1] - t[1], p[2] - t[2]); };
    const double reach = fromTarget(position);

    QWidget* w = view->GetWidget();
    const QPoint from(w->width() / 2 - 60, w->height() / 2);
    xinput::MoveTo(w->mapToGlobal(from));
    xinput::Press(1);
    for (int step = 1; step <= 6; ++step) xinput::MoveTo(w->mapToGlobal(from + QPoint(20 * step, 0)));
    xinput::Release(1);
    xinput::Settle();

    // Turned: the camera went round the tooth's rotation target, as far from it as before.
    const double* after = camera->GetPosition();
    EXPECT_GT(std::hypot(after[0] - position[0], after[1] - position[1], after[2] - position[2]), 1.0);
    EXPECT_NEAR(fromTarget(after), reach, 1e-2 * reach);
    // A sideways drag turns about the view-up: up stays.
    const double* upAfter = camera->GetViewUp();
    EXPECT_GT(up[0] * upAfter[0] + up[1] * upAfter[1] + up[2] * upAfter[2], 0.99);
    view->GetRenderWindow()->Render();
    EXPECT_TRUE(testsupport::MatchesBaseline(view->GetRenderWindow(), "malvora-single-tooth-turned"));
}

}  // namespace

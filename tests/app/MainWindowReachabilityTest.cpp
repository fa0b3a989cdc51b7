// The case menu as a user sees it: the real menu opened by a click on its
// button and its shot compared with its baseline; the trim command, which no
// menu item sends, as it arrives at the panel.
#include "MainWindowReachability.h"

#include "support/CaseTestAccess.h"
#include "support/QImageBaseline.h"
#include "app/CMenuList.h"
#include "model/JawAssembly.h"
#include "scene/AxesGlyphAssembly.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <X11/keysym.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace testsupport;

struct ShownItem {
    std::string text;
    bool enabled = false;
};

class CaseMenuByMouse {
public:
    // Opens the menu by clickButton (which lets the real menu show); while it
    // shows, keeps its shot and clicks the item with the text (an empty text
    // leaves the menu by Escape).
    static std::vector<ShownItem> Open(const std::function<void()>& clickButton, QImage& shot,
                                       const std::string& choose) {
        std::vector<ShownItem> items;
        bool seen = false;
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || seen || !menu->isVisible()) return;
            seen = true;
            poll.stop();
            xinput::Settle(100);
            shot = menu->grab().toImage();
            QAction* picked = nullptr;
            for (QAction* a : menu->actions()) {
                if (a->isSeparator()) continue;
                items.push_back({a->text().toStdString(), a->isEnabled()});
                if (!choose.empty() && a->text().toStdString() == choose) picked = a;
            }
            if (picked)
                xinput::Click(menu->mapToGlobal(menu->actionGeometry(picked).center()));
            else
                xinput::Key(XK_Escape);
        });
        poll.start();
        clickButton();
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen && !QApplication::activePopupWidget(); }, 10000));
        return items;
    }
};

const ShownItem* Find(const std::vector<ShownItem>& items, const std::string& text) {
    for (const ShownItem& i : items)
        if (i.text == text) return &i;
    return nullptr;
}

TEST_F(MainWindowReachability, TheCaseMenuShowsItsItemsAndLeavesByEscape) {
    StartProgram();
    if (HasFatalFailure()) return;
    QImage shot;
    const auto items = CaseMenuByMouse::Open(
        [&] {
            // The real menu shows only outside the headless mode tests run in.
            user.env().Set("MALVORA_HEADLESS", "0");
            ClickButton(toolbutton::kSystemMenu);
            user.env().Set("MALVORA_HEADLESS", "1");
        },
        shot, "");
    ASSERT_FALSE(items.empty()) << "the case menu did not show";
    // The windows and modes no button reaches, each by its own title; the
    // frame adjustment waits for a selected tooth, plan management for the
    // plan timeline.
    const std::vector<std::pair<const char*, bool>> expected = {
        {"牙齿数据设置", true}, {"Tooth Data File", true}, {"Point Markers", true}, {"病历", true},
        {"导入治疗方案", true}, {"治疗方案", true},   {"坐标调节", false},      {"方案管理", false}};
    for (const auto& [text, enabled] : expected) {
        const ShownItem* item = Find(items, text);
        ASSERT_NE(item, nullptr) << text;
        EXPECT_EQ(item->enabled, enabled) << text;
    }
    // Nothing that reaches nothing a user can use: the empty step range
    // window, the state match whose buttons do nothing, a command of a menu
    // nothing loads.
    for (const char* gone : {"步距调节", "状态匹配", "trim"}) EXPECT_EQ(Find(items, gone), nullptr) << gone;
    EXPECT_TRUE(QImageMatchesBaseline(shot, "case-menu"));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// "trim", a command no menu item sends, takes both arches back where the
// case placed them and shows the axes at the jaws' reference point when it
// arrives at the panel.
TEST_F(MainWindowReachability, TheTrimCommandPutsBothArchesBack) {
    StartProgram();
    if (HasFatalFailure()) return;
    DentalArchAssembly* arch = panel->GetCase().Arch();
    ToothActor* tooth = arch->GetTooth(FirstSlotFrom(1));
    ASSERT_NE(tooth, nullptr);
    const std::array<double, 3> placed{tooth->GetCenter()[0], tooth->GetCenter()[1], tooth->GetCenter()[2]};
    panel->GetCase().MoveUpperArchInPlane(PlanningCase::kTranslate, 2, 2.0);
    ASSERT_GT(shots::Distance(placed.data(), tooth->GetCenter()), 1.0) << "the arch did not move";
    panel->SendMessage(WM_COMMAND, CMenuList::kTrim, 0);
    EXPECT_LT(shots::Distance(placed.data(), tooth->GetCenter()), 1e-4);
    for (JawAssembly* jaw : {arch->UpperJaw, arch->LowerJaw}) {
        const Vector3f t = jaw->GetMotion()->GetTranslation(), r = jaw->GetMotion()->GetRotation();
        EXPECT_EQ(std::abs(t.x) + std::abs(t.y) + std::abs(t.z) + std::abs(r.x) + std::abs(r.y) + std::abs(r.z), 0.0f)
            << jaw->GetName();
    }
    ASSERT_NE(PanelTestAccess::GetAxesGlyph(*panel), nullptr);
    EXPECT_TRUE(PanelTestAccess::GetAxesGlyph(*panel)->GetVisibility());
}

}  // namespace

// Brackets in the program window, by mouse as a user places them: on a case
// whose attachment library is a bracket library, the tool's bracket list,
// the group's brackets added, the distance gauge under the pointer and the
// levelling; on a newer case the automatic fine tuning from the case menu.
#include "MainWindowShots.h"

#include "app/CDisplayPanel.h"
#include "app/CMainFrame.h"
#include "app/CMenuList.h"
#include "core/MotionTransform.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "platform/fs.h"
#include "scene/CylinderActor.h"
#include "support/TurnAngle.h"
#include "scene/OverlayGeometry.h"
#include "scene/OverlayRenderer.h"
#include "scene/TextLabelFollower.h"
#include "scene/ToolButtonIds.h"
#include "scene/ToolbarOverlay.h"
#include "tools/casetool/CrownAxes.h"
#include "tools/casetool/SampleCase.h"
#include "treatment/CDlgBracketSelect.h"
#include "treatment/ToothButtonActor.h"
#include "treatment/ToothButtonCollection.h"
#include "treatment/TreatmentParts.h"
#include "support/WindowExposed.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <vtkMatrix4x4.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

class MainWindowBrackets : public MainWindowShots {
protected:
    // The sample of the version with crown axes; the older one carries the
    // program's bracket library as its own attachment library.
    void Start(bool bracketCase) {
        RegisterTreatmentParts(parts);
        const std::string dir = user / "program-case";
        casetool::SampleOptions options;
        if (bracketCase) options.versionMajor = 3;
        std::string error;
        ASSERT_TRUE(casetool::WriteSampleCase(dir, options, &error)) << error;
        std::vector<int> failed;
        ASSERT_TRUE(casetool::GenerateCrownAxes(dir, &error, &failed)) << error;
        ASSERT_TRUE(failed.empty());
        if (bracketCase)
            std::filesystem::copy_file(std::filesystem::path(MALVORA_PROGRAM_FOLDER) / "res" / "bracketSRC.tb",
                                       std::filesystem::path(dir) / "Working Folder" / "buttonSRC.tb");
        LaunchProgram();
    }
    CDlgBracketSelect* Chooser() {
        return dynamic_cast<CDlgBracketSelect*>(panel->CaseWindow().GetBracketSelectDialog());
    }
    void ClickButton(QDialog* dialog, int id) {
        auto* button = dialog->findChild<QPushButton*>(QString::number(id));
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // The turn of a tooth's motion, in degrees.
    static double TurnOf(ToothActor* tooth) { return testsupport::TurnDegrees(tooth->GetMotionTransform()->GetMatrix()); }
};

TEST_F(MainWindowBrackets, AddGaugeAndLevelTheStandardGroupByMouse) {
    Start(true);
    if (HasFatalFailure()) return;
    ASSERT_LE(panel->GetCase().GetDataVersion(), 3.0f);
    IToothButtonCollection* items = panel->GetCase().GetAttachmentCollection();
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->GetKind(), 1) << "the case's library is a bracket library";

    // The tool's button shows the bracket list with "Standard" checked.
    ClickToolbar(toolbutton::kAttachments);
    ASSERT_TRUE(items->IsEditMode());
    CDlgBracketSelect* chooser = Chooser();
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(chooser->IsWindowVisible());
    QTableWidget* list = chooser->GetGroupList();
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->item(0, 1)->text().toStdString(), "Standard");
    EXPECT_EQ(list->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(items->GetCurrentType(), 0);
    testsupport::WaitUntilExposed(chooser->GetDialogWidget());

    // "添加托槽" brackets every present tooth the group names.
    ClickButton(chooser->GetDialogWidget(), CDlgBracketSelect::kAdd);
    DentalArchAssembly* arch = panel->GetCase().Arch();
    int present = 0;
    for (int slot = 1; slot <= 32; ++slot) {
        if (!arch->GetTooth(slot)) continue;
        ++present;
        EXPECT_TRUE(items->HasToothItem(slot)) << slot;
    }
    EXPECT_GE(present, 28);

    // The pointer over tooth 8 shows its gauge.
    ToothActor* eight = arch->GetTooth(8);
    int x, y;
    DisplayPointOf(eight, x, y);
    MoveTo(x, y);
    EXPECT_EQ(chooser->GetHoverTooth(), eight);
    ASSERT_NE(chooser->GetGaugeLine(8, 0), nullptr);
    EXPECT_TRUE(chooser->GetGaugeLine(8, 0)->GetVisibility());
    EXPECT_TRUE(chooser->GetGaugeLine(8, 1)->GetVisibility());
    ASSERT_NE(chooser->GetDistanceLabel(), nullptr);
    const std::string label = chooser->GetDistanceLabel()->GetText();
    EXPECT_EQ(label.substr(label.size() - 2), "mm");
    panel->Render();
    ExpectShot("malvora-brackets");

    // 1326, its question answered Cancel, levels twice.
    {
        platform::Responder cancel({platform::Answer::Id(IDCANCEL)});
        ClickButton(chooser->GetDialogWidget(), CDlgBracketSelect::kLevel);
        ASSERT_EQ(cancel.Prompts().size(), 1u);
        EXPECT_EQ(cancel.Prompts()[0].text, CDlgBracketSelect::kBookmarkQuestion);
    }
    int turned = 0;
    for (int slot = 1; slot <= 32; ++slot) {
        ToothActor* tooth = arch->GetTooth(slot);
        if (!tooth) continue;
        // The sample's incisors and canines are upright wedges narrowing to
        // their edges: where the crown axes meet them their labial faces
        // lean 10-17 degrees off the crowns' own axes, and the Andrews plane
        // through the mid-crown points tilts 3.5 (lower) to 5 (upper)
        // degrees further, as their crowns are taller than the molars'. They
        // turn 16.7-21.4 degrees, the rest 0.6-13.2. (A real dentition's
        // front teeth turn under 15: see the bracket tests in the panel.)
        const double turn = TurnOf(tooth);
        EXPECT_LT(turn, 25.0) << slot;
        if (turn > 0.01) ++turned;
    }
    EXPECT_GT(turned, 0);
    EXPECT_EQ(panel->CaseWindow().GetSelectedTooth(), nullptr);
    // The gauge follows the pointer's next move over the levelled tooth.
    DisplayPointOf(eight, x, y);
    MoveTo(x + 1, y);
    EXPECT_TRUE(chooser->GetGaugeLine(8, 0)->GetVisibility());
    panel->Render();
    ExpectShot("malvora-brackets-levelled");
}

TEST_F(MainWindowBrackets, FineTuningFromTheCaseMenuKeepsABookmarkAndLevelsHiddenBrackets) {
    Start(false);
    if (HasFatalFailure()) return;
    ASSERT_GT(panel->GetCase().GetDataVersion(), 3.0f);
    IToothButtonCollection* brackets = panel->GetCase().GetBracketCollection();
    ASSERT_NE(brackets, nullptr);
    const std::filesystem::path bookmarks = user / "program-case/Working Folder/BookMark";
    auto count = [&] {
        int n = 0;
        if (std::filesystem::exists(bookmarks))
            for (const auto& e : std::filesystem::directory_iterator(bookmarks)) n += e.is_regular_file() ? 1 : 0;
        return n;
    };
    // A step of tooth 5 since the case opened: the state is a new one.
    DentalArchAssembly* arch = panel->GetCase().Arch();
    int x, y;
    DisplayPointOf(arch->GetTooth(5), x, y);
    DoubleClickAt(x, y);
    ASSERT_EQ(panel->CaseWindow().GetSelectedTooth(), arch->GetTooth(5));
    panel->TranslatePlusX(0);
    panel->CaseWindow().DeselectTooth(arch->GetTooth(5));
    const int before = count();

    // The case menu's "Auto fine-tune", its notice answered OK.
    const QPoint menu = Where(toolbutton::kSystemMenu);
    ASSERT_GE(menu.x(), 0);
    std::vector<std::string> texts;
    {
        platform::Responder answer([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
            texts.push_back(p.text);
            if (p.kind == platform::PromptKind::PopupMenu) return platform::Answer::Command(CMenuList::kAutoFineTune);
            return platform::Answer::Id(IDOK);
        });
        QTest::mouseClick(Widget(), Qt::LeftButton, Qt::NoModifier, menu);
        QApplication::processEvents();
    }
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], CDisplayPanel::kAutoFineTuneNotice);
    EXPECT_GT(count(), before) << "the state was kept as a bookmark";

    int moved = 0, bracketed = 0;
    for (int slot = 1; slot <= 32; ++slot) {
        ToothActor* tooth = arch->GetTooth(slot);
        if (!tooth || !brackets->HasToothItem(slot)) continue;
        ++bracketed;
        if (!tooth->GetMotionTransform()->GetMatrix()->IsIdentity()) ++moved;
        EXPECT_LT(TurnOf(tooth), 25.0) << slot;
    }
    EXPECT_GE(bracketed, 28);
    EXPECT_EQ(moved, bracketed);
    auto* concrete = dynamic_cast<ToothButtonCollection*>(brackets);
    ASSERT_NE(concrete, nullptr);
    for (int slot = 1; slot <= 32; ++slot)
        if (ToothButtonActor* a = concrete->GetAttachment(slot, 0)) {
            EXPECT_FALSE(a->GetVisibility()) << slot;
        }
    panel->Render();
    ExpectShot("malvora-fine-tuning");
}

}  // namespace

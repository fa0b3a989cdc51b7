// The maintenance window and the naming setting in the program as main
// starts it, opened from the system menu and driven by mouse at their drawn
// buttons; their shots are left in test-output.
#include "support/CaseTestAccess.h"
#include "MainWindowShots.h"

#include "analysis/AnalysisParts.h"
#include "analysis/CDlgSetPara.h"
#include "analysis/CDlgUpArchMove.h"
#include "analysis/CToothDataSetting.h"
#include "app/CDisplayPanel.h"
#include "app/CMainFrame.h"
#include "app/CMenuList.h"
#include "collision/CollMouthType.h"
#include "collision/CollToothType.h"
#include "platform/fs.h"
#include "scene/MoveInfoAssembly.h"
#include "scene/OverlayRenderer.h"
#include "scene/ToolButtonIds.h"
#include "scene/vtkMyTextActor.h"
#include "support/QImageBaseline.h"
#include "support/StandingOnTooth.h"
#include "support/TestOutput.h"
#include "tools/casetool/CrownAxes.h"
#include "treatment/MultiToothMoveButtons.h"
#include "treatment/ToothButtonCollection.h"
#include "treatment/ToothButtonReferenceInfo.h"
#include "treatment/TreatmentParts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>

#include <vtkPolyData.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <tuple>

namespace {

class MainWindowSettings : public MainWindowShots {
protected:
    void Start() {
        RegisterTreatmentParts(parts);
        RegisterAnalysisParts(parts);
        // A copy of the sample with its arch data and crown axes.
        std::filesystem::copy(fixtures::SampleCaseFolder(), user / "program-case",
                              std::filesystem::copy_options::recursive);
        std::string error;
        std::vector<int> failed;
        ASSERT_TRUE(casetool::GenerateCrownAxes(user / "program-case", &error, &failed)) << error;
        ASSERT_TRUE(failed.empty());
        LaunchProgram();
        if (HasFatalFailure()) return;
        arch = panel->GetCase().Arch();
        ASSERT_NE(arch, nullptr);
    }
    // Where the drawn in-scene button with the id is (Qt coordinates).
    QPoint Where(int id) {
        QWidget* widget = Widget();
        for (int y = 2; y < widget->height(); y += 3)
            for (int x = 2; x < widget->width(); x += 3)
                if (ImageButton* hit = panel->GetOverlayRenderer()->HitTest(x, y); hit && hit->GetId() == id)
                    return QPoint(x, widget->height() - 1 - y);
        return QPoint(-1, -1);
    }
    // Button 51, then the menu's item with the id; the items offered.
    std::vector<platform::MenuChoice> ChooseFromSystemMenu(UINT id,
                                                           std::function<std::optional<platform::Answer>(const platform::Prompt&)> then = {}) {
        const QPoint menu = Where(toolbutton::kSystemMenu);
        EXPECT_GE(menu.x(), 0);
        std::vector<platform::MenuChoice> items;
        platform::Responder choose([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
            if (p.kind == platform::PromptKind::PopupMenu) {
                items = p.items;
                return platform::Answer::Command(id);
            }
            return then ? then(p) : std::nullopt;
        });
        QTest::mouseClick(Widget(), Qt::LeftButton, Qt::NoModifier, menu);
        QApplication::processEvents();
        return items;
    }
    // Clicks at the drawn toolbar buttons, then the pointer leaves the
    // toolbar (and its tips) for the scene.
    void ClickToolbar(std::initializer_list<int> ids) {
        for (int id : ids) {
            const QPoint at = Where(id);
            ASSERT_GE(at.x(), 0) << id;
            QTest::mouseClick(Widget(), Qt::LeftButton, Qt::NoModifier, at);
            QApplication::processEvents();
        }
        QMouseEvent away(QEvent::MouseMove, QPointF(Widget()->width() / 2, Widget()->height() - 40), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Widget(), &away);
        QApplication::processEvents();
    }
    // A click at the centre of a child button of a window, as a user makes it.
    void ClickChild(QWidget* window, int id) {
        auto* button = window->findChild<QAbstractButton*>(QString::number(id));
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->isVisible()) << id;
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        QApplication::processEvents();
    }
    void ExpectWidgetShot(QWidget* widget, const std::string& name) {
        ASSERT_NE(widget, nullptr);
        QApplication::processEvents();
        const QImage picture = widget->grab().toImage();
        picture.save(QString::fromStdString(testsupport::TestOutputFile(name + ".png").string()));
        EXPECT_TRUE(testsupport::QImageMatchesBaseline(picture, name));
    }
    QWidget* OpenSettings() {
        const auto items = ChooseFromSystemMenu(CMenuList::kToothDataSettings);
        const auto item = std::find_if(items.begin(), items.end(),
                                       [](const auto& i) { return i.id == CMenuList::kToothDataSettings; });
        EXPECT_NE(item, items.end());
        if (item == items.end()) return nullptr;
        EXPECT_EQ(item->text, "牙齿数据设置");
        EXPECT_TRUE(item->enabled);
        IToolWindow* window = PanelTestAccess::GetToothDataSettingDialog(*panel);
        EXPECT_NE(window, nullptr);
        if (!window) return nullptr;
        EXPECT_TRUE(window->GetWindow()->IsWindowVisible());
        return window->GetWindow()->GetWidget();
    }
    // A display point where the tooth is in front of every other one.
    bool SeenAt(int slot, int& x, int& y) {
        int cx = 0, cy = 0;
        DisplayPointOf(arch->GetTooth(slot), cx, cy);
        for (int r = 0; r < 60; r += 2)
            for (int dx = -r; dx <= r; dx += 2)
                for (int dy : {-r, r}) {
                    vtkProp* hit = panel->CaseWindow().GetSceneRenderer()->PickInAssembly(
                        cx + dx, cy + dy, panel->CaseWindow().GetTeethAssembly());
                    if (hit == arch->GetTooth(slot)) {
                        x = cx + dx;
                        y = cy + dy;
                        return true;
                    }
                }
        return false;
    }
    using Pairs = std::map<std::pair<int, int>, float>;
    Pairs ContactPairs() {
        Pairs pairs;
        for (const CollPairType& p : arch->GetCollisionEngine()->getPairs())
            if (p.depth > -100.0f && p.depth != 0.0f) pairs[{p.toothA, p.toothB}] = p.depth;
        return pairs;
    }
    DentalArchAssembly* arch = nullptr;
};

TEST_F(MainWindowSettings, TheSystemMenuOpensTheMaintenanceWindowWhichRebuildsAndSavesTheBuffers) {
    Start();
    if (HasFatalFailure()) return;
    QWidget* window = OpenSettings();
    ASSERT_NE(window, nullptr);
    ExpectWidgetShot(window, "malvora-tooth-data-settings");

    // Both contact displays on, as a user would have them to see the result.
    ClickToolbar({toolbutton::kIntraArchCollisions, toolbutton::kInterArchCollisions});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(PanelTestAccess::IsIntraArchCollisionShown(*panel));
    ASSERT_TRUE(PanelTestAccess::IsInterArchCollisionShown(*panel));
    // The contacts of the buffers the case came with, unrounded as the window shows them.
    arch->GetCollisionEngine()->forceDetect();
    arch->GetCollisionEngine()->setInterArch(true);
    arch->GetCollisionEngine()->setIntraArch(true);
    const Pairs before = ContactPairs();
    ASSERT_FALSE(before.empty());
    CollMouthType* old = arch->GetCollisionEngine();
    ClickChild(window, toothdatasetting::kRebuildBuffers);
    ASSERT_NE(arch->GetCollisionEngine(), old) << "a new engine";
    const Pairs after = ContactPairs();
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [pair, depth] : before) {
        ASSERT_TRUE(after.count(pair)) << pair.first << "-" << pair.second;
        EXPECT_NEAR(after.at(pair), depth, 1e-4) << pair.first << "-" << pair.second;
    }
    // The contacts are coloured on the teeth.
    int marked = 0;
    for (int slot = 1; slot <= 32; ++slot)
        if (ToothActor* t = arch->GetTooth(slot))
            for (int i = 0; i < t->GetCollToothType()->getMarkedPointCount(); ++i) {
                int direction = 0;
                marked += t->GetCollToothType()->getVertexFlag(i, direction) != CollToothType::kNoMark;
            }
    EXPECT_GT(marked, 0);
    ExpectShot("malvora-rebuilt-contacts");

    const std::string buffers = user / "program-case/Working Folder/bufferdata.dat";
    std::filesystem::remove(buffers);
    ClickChild(window, toothdatasetting::kSaveBuffers);
    ASSERT_TRUE(files::Exists(buffers));
    EXPECT_GT(std::filesystem::file_size(buffers), 1000u);

    // Closed and opened again, it stands where it was.
    window->close();
    QApplication::processEvents();
    EXPECT_FALSE(PanelTestAccess::GetToothDataSettingDialog(*panel)->GetWindow()->IsWindowVisible());
    ASSERT_EQ(OpenSettings(), window);
}

TEST_F(MainWindowSettings, AfterTheBufferRebuildABufferFaceOfTheSelectedToothIsShown) {
    Start();
    if (HasFatalFailure()) return;
    QWidget* window = OpenSettings();
    ASSERT_NE(window, nullptr);
    ClickChild(window, toothdatasetting::kRebuildBuffers);
    constexpr int kTooth = 8;
    int x = 0, y = 0;
    ASSERT_TRUE(SeenAt(kTooth, x, y));
    DoubleClickAt(x, y);
    ASSERT_EQ(panel->CaseWindow().GetSelectedTooth(), arch->GetTooth(kTooth));
    const CollToothType* record = arch->GetTooth(kTooth)->GetCollToothType();
    ASSERT_EQ(record->getNumDirections(), 73);

    auto* edit = window->findChild<QLineEdit*>(QString::number(toothdatasetting::kBufferNumberEdit));
    ASSERT_NE(edit, nullptr);
    auto typeNumber = [&](const char* number) {
        edit->selectAll();
        QTest::keyClicks(edit, number);
        QApplication::processEvents();
        ASSERT_EQ(edit->text().toStdString(), number);
    };
    // A number beyond the tooth's 73 buffers shows nothing.
    typeNumber("73");
    ClickChild(window, toothdatasetting::kShowBufferFace);
    EXPECT_EQ(PanelTestAccess::GetDebugGeometry(*panel)->GetNumberOfPoints(), 0);

    // Buffer 44 looks at the central incisor from the lips: its face stands
    // on the tooth's labial side, toward the viewer of the front view.
    typeNumber("44");
    ClickChild(window, toothdatasetting::kShowBufferFace);
    vtkPolyData* shown = PanelTestAccess::GetDebugGeometry(*panel);
    ASSERT_GT(shown->GetNumberOfPolys(), 2) << "the face and the balls toward both neighbours";
    EXPECT_EQ(shown->GetNumberOfLines(), 3) << "the outline and a line toward each neighbour";
    double tooth[6];
    arch->GetTooth(kTooth)->GetBounds(tooth);
    for (int i = 0; i < 4; ++i) {
        double corner[3];
        shown->GetPoint(i, corner);
        EXPECT_GT(corner[0], tooth[0] - 0.5) << i;
        EXPECT_LT(corner[0], tooth[1] + 0.5) << i;
        EXPECT_NEAR(corner[1], tooth[3], 0.5) << i << ": on the labial side";
        EXPECT_GT(corner[2], tooth[4] - 0.5) << i;
        EXPECT_LT(corner[2], tooth[5] + 0.5) << i;
    }
    ClickToolbar({toolbutton::kZoomIn, toolbutton::kZoomIn});
    if (HasFatalFailure()) return;
    panel->Render();
    ExpectShot("malvora-buffer-faces");
}

TEST_F(MainWindowSettings, ItsButtonsWriteTheDrillTablesAndShowTheEmbrasuresBracketAnglesAndPlanting) {
    Start();
    if (HasFatalFailure()) return;
    QWidget* window = OpenSettings();
    ASSERT_NE(window, nullptr);

    // "CNC pin" at the first step: both jaws' drill tables with the pinned teeth.
    const std::string folder = user / "drill";
    std::filesystem::create_directories(folder);
    {
        platform::Responder choose([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
            if (p.kind != platform::PromptKind::Folder) return std::nullopt;
            EXPECT_EQ(p.text, CToothDataSetting::kFolderPrompt);
            return platform::Answer::Path(folder);
        });
        ClickChild(window, toothdatasetting::kCncPins);
        EXPECT_EQ(choose.Prompts().size(), 1u);
    }
    auto rows = [&](const std::string& name) {
        std::string text;
        EXPECT_TRUE(files::ReadFile(folder + "/" + name, text)) << name;
        std::vector<int> teeth;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            int tooth = 0;
            double diameter = 0;
            if (line.empty() || line[0] == ';' || !(fields >> tooth >> diameter) || diameter != 1.5) continue;
            teeth.push_back(tooth);
        }
        return teeth;
    };
    EXPECT_EQ(rows("SP_100001U_01.txt"), (std::vector<int>{3, 14}));
    EXPECT_EQ(rows("SP_100001L_01.txt"), (std::vector<int>{19, 30}));

    // "楔形曲线": the embrasure view of the upper arch on its Andrews plane.
    ClickChild(window, toothdatasetting::kEmbrasureLine);
    IToolWindow* embrasure = panel->CaseWindow().GetEmbrasureLine();
    ASSERT_NE(embrasure, nullptr);
    ASSERT_TRUE(embrasure->GetWindow()->IsWindowVisible());
    ExpectWidgetShot(embrasure->GetWindow()->GetWidget(), "malvora-embrasure");

    // "托槽角度微调": the bracket angle dialog.
    ClickChild(window, toothdatasetting::kBracketAngles);
    IToolWindow* angles = panel->CaseWindow().GetBracketAngleDialog();
    ASSERT_NE(angles, nullptr);
    ASSERT_TRUE(angles->GetWindow()->IsWindowVisible());
    ExpectWidgetShot(angles->GetWindow()->GetWidget(), "malvora-bracket-angle");

    // "测试植牙": the planting dialog, modally; left with Cancel.
    bool planting = false;
    {
        platform::Responder answer([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
            if (p.kind != platform::PromptKind::Dialog || !p.dialog) return std::nullopt;
            QWidget* dialog = p.dialog->GetWidget();
            dialog->show();
            QApplication::processEvents();
            ExpectWidgetShot(dialog, "malvora-planting-dialog");
            planting = true;
            return platform::Answer::Id(IDCANCEL);
        });
        ClickChild(window, toothdatasetting::kPlanting);
    }
    EXPECT_TRUE(planting);
}

TEST_F(MainWindowSettings, WithReferenceInputOnADoubleClickOnAToothPicksItsReferencePoint) {
    Start();
    if (HasFatalFailure()) return;
    QWidget* window = OpenSettings();
    ASSERT_NE(window, nullptr);
    auto* items = dynamic_cast<ToothButtonCollection*>(panel->GetCase().GetToothItemCollection());
    ASSERT_NE(items, nullptr);
    // Molar 3 selected, its two sections laid by "<- ->".
    constexpr int kMolar = 3;
    int x = 0, y = 0;
    ASSERT_TRUE(SeenAt(kMolar, x, y));
    DoubleClickAt(x, y);
    ASSERT_EQ(panel->CaseWindow().GetSelectedTooth(), arch->GetTooth(kMolar));
    ClickChild(window, toothdatasetting::kWidenSections);
    ToothButtonReferenceInfo* info = items->GetReferenceInfo(kMolar);
    ASSERT_NE(info, nullptr);
    auto points = [&] {
        std::vector<float> all;
        for (int side = 0; side < 2; ++side)
            for (int section = 0; section < 2; ++section) {
                const float* p = info->GetReferencePoint(side, section);
                all.insert(all.end(), p, p + 4);
            }
        return all;
    };
    const std::vector<float> before = points();
    ClickChild(window, toothdatasetting::kReferenceInput);
    EXPECT_EQ(window->findChild<QAbstractButton*>(QString::number(toothdatasetting::kReferenceInput))->text().toStdString(),
              "关闭输入");
    DoubleClickAt(x, y);
    EXPECT_NE(points(), before) << "a reference point of the molar was picked";
    EXPECT_EQ(panel->CaseWindow().GetSelectedTooth(), arch->GetTooth(kMolar)) << "the pick left the selection";

    // Off again, the same double click is a pick of the panel: it deselects the tooth.
    ClickChild(window, toothdatasetting::kReferenceInput);
    DoubleClickAt(x, y);
    EXPECT_EQ(panel->CaseWindow().GetSelectedTooth(), nullptr);
}

TEST_F(MainWindowSettings, TheNamingSettingChangesTheReadoutsToothNames) {
    Start();
    if (HasFatalFailure()) return;
    int x = 0, y = 0;
    DisplayPointOf(arch->GetTooth(8), x, y);
    DoubleClickAt(x, y);
    ASSERT_EQ(panel->CaseWindow().GetSelectedTooth(), arch->GetTooth(8));
    MoveInfoAssembly* readout = panel->GetOverlayRenderer()->GetMoveInfo();
    auto label = [&] { return std::string(readout->GetText(15)->GetInput()) + readout->GetText(16)->GetInput(); };
    EXPECT_EQ(label(), "A1");

    bool shot = false;
    const auto items = ChooseFromSystemMenu(CMenuList::kToothNaming, [&](const platform::Prompt& p) -> std::optional<platform::Answer> {
        if (p.kind != platform::PromptKind::Dialog || !p.dialog) return std::nullopt;
        QWidget* dialog = p.dialog->GetWidget();
        dialog->show();
        QApplication::processEvents();
        auto* international = dialog->findChild<QRadioButton*>(QString::number(CDlgSetPara::kInternational));
        EXPECT_NE(international, nullptr);
        if (!international) return platform::Answer::Id(IDCANCEL);
        QTest::mouseClick(international, Qt::LeftButton, Qt::NoModifier, QPoint(6, international->height() / 2));
        QApplication::processEvents();
        ExpectWidgetShot(dialog, "malvora-naming-settings");
        shot = true;
        return platform::Answer::Id(IDOK);
    });
    const auto item = std::find_if(items.begin(), items.end(), [](const auto& i) { return i.id == CMenuList::kToothNaming; });
    ASSERT_NE(item, items.end());
    EXPECT_EQ(item->text, "设  置");
    EXPECT_TRUE(item->enabled);
    EXPECT_TRUE(shot);
    EXPECT_EQ(readout->GetNumbering(), 1);
    EXPECT_EQ(label(), "8") << "the international setting labels a tooth with its number";
}

// Each way the maintenance window and the jaw-move panel move a tooth or a
// jaw, one after the other on a tooth with an attachment, a pin and a point
// marker: after each, what stands on the tooth keeps its place on the crown
// and the contacts are those of the new pose.
TEST_F(MainWindowSettings, ItsMovesAndTheJawMovePanelsTakeWhatStandsOnAToothAlong) {
    Start();
    if (HasFatalFailure()) return;
    PlanningCase& openCase = panel->GetCase();
    ToothActor* tooth = arch->GetTooth(5);
    ASSERT_NE(tooth, nullptr);
    standing::PutThingsOn(openCase, tooth);
    if (HasFatalFailure()) return;
    QWidget* window = OpenSettings();
    ASSERT_NE(window, nullptr);
    auto* settings = dynamic_cast<CToothDataSetting*>(PanelTestAccess::GetToothDataSettingDialog(*panel));
    ASSERT_NE(settings, nullptr);
    // Each target chosen says what it moves.
    platform::Responder ok([](const platform::Prompt&) -> std::optional<platform::Answer> {
        return platform::Answer::Id(IDOK);
    });
    // Presses of a move button that carry it about 1 mm (or 10 degrees).
    auto press = [&](int id) {
        const int times = std::min(20, int(std::ceil(1.0 / panel->CaseWindow().GetTranslationStep())));
        for (int i = 0; i < times; ++i) ClickChild(window, id);
    };
    const struct Path {
        const char* name;
        std::function<void()> prepare, move, after;
    } paths[] = {
        {"the wrong-pin pose", [] {}, [&] { ClickChild(window, toothdatasetting::kWrongPinPose); }, [] {}},
        {"the collision frame of a turned tooth moved",
         [&] {
             openCase.MoveTooth(tooth, PlanningCase::kRotate, 2, 25.0);
             panel->CaseWindow().SelectTooth(tooth);
             settings->SelectTarget(1);
         },
         [&] { press(toothdatasetting::kTranslatePlusX); },
         [&] { settings->SelectTarget(0); }},
        {"the group move",
         [&] {
             auto* buttons = dynamic_cast<MultiToothMoveButtons*>(panel->GetOverlayRenderer()->GetMultiToothMove());
             ASSERT_NE(buttons, nullptr);
             buttons->SetFlagged(5, true);
             settings->SelectTarget(7);
         },
         [&] { press(toothdatasetting::kTranslatePlusY); },
         [&] {
             settings->SelectTarget(0);
             dynamic_cast<MultiToothMoveButtons*>(panel->GetOverlayRenderer()->GetMultiToothMove())->SetFlagged(5, false);
         }},
        {"the jaw-move panel's reset",
         [&] {
             openCase.MoveUpperArchInPlane(PlanningCase::kTranslate, 0, 1.5);
             ClickToolbar({toolbutton::kJawBonePanel});
         },
         [&] {
             auto* moves = dynamic_cast<CDlgUpArchMove*>(PanelTestAccess::GetJawMoveDialog(*panel));
             ASSERT_NE(moves, nullptr);
             auto* reset = moves->GetDialogWidget()->findChild<QAbstractButton*>(QString::number(CDlgUpArchMove::kReset));
             ASSERT_NE(reset, nullptr);
             QTest::mouseClick(reset, Qt::LeftButton);
             QApplication::processEvents();
         },
         [] {}},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        const standing::Standing was = standing::StandingOn(openCase, tooth);
        path.prepare();
        if (HasFatalFailure()) return;
        const double* c = tooth->GetCenter();
        const Vector3d before(c[0], c[1], c[2]);
        const standing::Contacts contactsBefore = standing::ContactsShown(arch);
        path.move();
        if (HasFatalFailure()) return;
        c = tooth->GetCenter();
        EXPECT_GT((Vector3d(c[0], c[1], c[2]) - before).Length(), 0.2) << "the path moved the tooth";
        standing::ExpectFollowed(openCase, tooth, was, contactsBefore);
        path.after();
    }
    panel->Render();
    Widget()->grab().toImage().save(
        QString::fromStdString(testsupport::TestOutputFile("malvora-maintenance-moves-followed.png").string()));
}

}  // namespace

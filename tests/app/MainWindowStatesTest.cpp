// The program started as its main starts it, tried by mouse as a user would:
// the multi-tooth moves of toolbar 19, the reference ghost of toolbar 27
// beside a turned crown, and the bookmark menu's rename and delete.
#include "support/CaseTestAccess.h"
#include "MainWindowShots.h"

#include "core/MotionTransform.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "platform/fs.h"
#include "scene/OverlayRenderer.h"
#include "scene/ToolButtonIds.h"
#include "support/TestOutput.h"
#include "treatment/BookmarkDataManagerActors.h"
#include "treatment/CDlgBookmark.h"
#include "treatment/ReferenceStateLibrary.h"
#include "treatment/TreatmentParts.h"

#include <QDialog>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

#include <vtkActor.h>
#include <vtkMapper.h>
#include <vtkPolyData.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// Drives the running program by Qt mouse events and reads the result back from the case. Where
// asks the overlay for a button's place, Click and DoubleClickTooth act on it, and Tinted and
// White tell a tooth's state by its colour. Each test calls Start first, because arch stays null
// until the program has loaded its case.
class MainWindowStates : public MainWindowShots {
protected:
    void Start() {
        RegisterTreatmentParts(parts);
        StartProgram();
        // A failed ASSERT inside StartProgram returns only from StartProgram, so this check keeps
        // panel from being used after a failed start.
        if (HasFatalFailure()) return;
        arch = panel->GetCase().Arch();
        ASSERT_NE(arch, nullptr);
    }
    // The widget point (rows from the top) where the overlay finds the button; (-1, -1) when nowhere.
    QPoint Where(int id) {
        const int w = Widget()->width(), h = Widget()->height();
        // HitTest counts y from the bottom and Qt counts rows from the top, hence the flip: with h
        // = 600, y = 0 becomes row 599. The scan begins at the bottom left in steps of 3 pixels,
        // so the point returned lies near the button's lower edge, and a button narrower than 3
        // pixels could slip through the grid.
        for (int y = 0; y < h; y += 3)
            for (int x = 0; x < w; x += 3) {
                ImageButton* hit = panel->GetOverlayRenderer()->HitTest(x, y);
                if (hit && hit->GetId() == id && hit->GetVisibility()) return QPoint(x, h - 1 - y);
            }
        return QPoint(-1, -1);
    }
    void Click(int id) {
        const QPoint at = Where(id);
        ASSERT_GE(at.x(), 0) << "button " << id << " is not drawn";
        QTest::mouseMove(Widget(), at);
        QTest::mousePress(Widget(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(Widget(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    }
    void DoubleClickTooth(int n) {
        int x, y;
        DisplayPointOf(arch->GetTooth(n), x, y);
        DoubleClickAt(x, y);
    }
    bool Tinted(int n) {
        const double* c = arch->GetTooth(n)->GetColor();
        return c[0] == 64 && c[1] == 128 && c[2] == 128;
    }
    bool White(int n) {
        const double* c = arch->GetTooth(n)->GetColor();
        return c[0] == 255 && c[1] == 255 && c[2] == 255;
    }
    // Place 1 gives bookmark_U_1.bk; the same number added to kFirstUpperPlace is the id of that
    // bookmark's button.
    std::filesystem::path BookmarkFile(int place) const {
        return std::filesystem::path(user / "program-case/Working Folder/BookMark") /
               ("bookmark_U_" + std::to_string(place) + ".bk");
    }

    DentalArchAssembly* arch = nullptr;
};

TEST_F(MainWindowStates, FlaggedTeethMoveTogetherByTheMultiToothButtons) {
    Start();
    // The molars are reached from above: the upper jaw alone, seen occlusally.
    Click(toolbutton::kUpperJawOnly);
    Click(toolbutton::kOcclusalView);
    // The mode must be on before the double clicks: with it they flag teeth, while in the other
    // tests the same gesture selects one.
    Click(toolbutton::kMultiSelect);
    ASSERT_TRUE(PanelTestAccess::IsMultiSelectModeOn(*panel));
    DoubleClickTooth(3);
    DoubleClickTooth(14);
    EXPECT_TRUE(Tinted(3));
    EXPECT_TRUE(Tinted(14));
    // GetCenter hands back a pointer, so the coordinates are copied out now, to be compared with
    // the centres after the move.
    std::array<double, 3> three{}, fourteen{};
    std::copy(arch->GetTooth(3)->GetCenter(), arch->GetTooth(3)->GetCenter() + 3, three.begin());
    std::copy(arch->GetTooth(14)->GetCenter(), arch->GetTooth(14)->GetCenter() + 3, fourteen.begin());

    // One press sends the two teeth opposite ways along x, 3 by -0.2 and 14 by +0.2. The centres
    // are measured apart from the transforms, so a transform that changed without moving the tooth
    // would fail here.
    Click(toolbutton::kFirstMultiToothMove);
    EXPECT_NEAR(arch->GetTooth(3)->GetMotionTransform()->GetTranslation()[0], -0.2, 1e-6);
    EXPECT_NEAR(arch->GetTooth(14)->GetMotionTransform()->GetTranslation()[0], 0.2, 1e-6);
    EXPECT_NEAR(shots::Distance(arch->GetTooth(3)->GetCenter(), three.data()), 0.2, 1e-3);
    EXPECT_NEAR(shots::Distance(arch->GetTooth(14)->GetCenter(), fourteen.data()), 0.2, 1e-3);
    // The group move must neither select a tooth nor drop the flags.
    EXPECT_EQ(panel->CaseWindow().GetSelectedTooth(), nullptr);
    EXPECT_TRUE(Tinted(3) && Tinted(14));
    ExpectShot("malvora-multi-tooth");

    // The same button ends the mode, and leaving it gives both teeth their white back.
    Click(toolbutton::kMultiSelect);
    EXPECT_FALSE(PanelTestAccess::IsMultiSelectModeOn(*panel));
    EXPECT_TRUE(White(3));
    EXPECT_TRUE(White(14));
}

TEST_F(MainWindowStates, TheReferenceGhostStaysBesideTheTurnedCrown) {
    Start();
    auto* library = dynamic_cast<ReferenceStateLibrary*>(panel->GetOverlayRenderer()->GetReferenceStateTool());
    ASSERT_NE(library, nullptr);
    Click(toolbutton::kReferenceState);
    ASSERT_TRUE(library->IsReferenceSet());
    vtkActor* ghost = library->GetReferenceState()->GetGhost(8);
    ASSERT_TRUE(ghost->GetVisibility());
    // Taken before the turn; GetBounds fills this array, so the numbers do not follow the actor
    // later.
    double before[6];
    ghost->GetBounds(before);

    DoubleClickTooth(8);
    ASSERT_EQ(panel->CaseWindow().GetSelectedTooth(), arch->GetTooth(8));
    for (int i = 0; i < 10; ++i) Click(toolbutton::kTurnOn);
    // The three angles are summed by size, so the check holds whichever axis and direction the
    // button turns about. Ten clicks must come to more than 5, over 0.5 a click on average.
    EXPECT_GT(std::abs(arch->GetTooth(8)->GetMotionTransform()->GetRotation()[0]) +
                  std::abs(arch->GetTooth(8)->GetMotionTransform()->GetRotation()[1]) +
                  std::abs(arch->GetTooth(8)->GetMotionTransform()->GetRotation()[2]),
              5.0);
    double after[6];
    ghost->GetBounds(after);
    // A ghost that turned with the crown would change its box; all six bounds must stay as they
    // were.
    for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(after[k], before[k]) << k;
    EXPECT_TRUE(ghost->GetVisibility());
    panel->Render();
    ExpectShot("malvora-reference-ghost");
}

TEST_F(MainWindowStates, ABookmarkIsRenamedAndDeletedFromItsMenu) {
    Start();
    DoubleClickTooth(5);
    ASSERT_EQ(panel->CaseWindow().GetSelectedTooth(), arch->GetTooth(5));
    for (int i = 0; i < 5; ++i) Click(toolbutton::kTurnOn);
    {
        // Adding a bookmark raises a prompt, answered with OK. The block ends this responder
        // before the next one is set up.
        platform::Responder answers([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
        Click(toolbutton::kAddBookmark);
    }
    ASSERT_TRUE(std::filesystem::exists(BookmarkFile(1)));
    // Looked up once, while the button is still drawn, and used for both right presses below.
    const QPoint at = Where(toolbutton::kFirstUpperPlace + 1);
    ASSERT_GE(at.x(), 0);

    // Right press on the bookmark's button, "Rename This Bookmark", a name typed, OK.
    bool menuHadRename = false;
    bool shot = false;
    {
        // Called once for each prompt: first the popup menu, then the bookmark dialog that the
        // chosen command opens. A prompt of another kind gets no answer from here.
        platform::Responder answers([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
            if (p.kind == platform::PromptKind::PopupMenu) {
                for (const auto& item : p.items)
                    if (item.text == "Rename This Bookmark") menuHadRename = true;
                // The command is answered by number, which does not prove that the menu offered
                // it; hence the search for its text above.
                return platform::Answer::Command(32799);
            }
            auto* dialog = dynamic_cast<CDlgBookmark*>(p.dialog);
            if (!dialog) return std::nullopt;
            QTest::keyClicks(dialog->GetNoteEdit(), "canine turned");
            QApplication::processEvents();
            shot = dialog->GetDialogWidget()->grab().save(
                QString::fromStdString(testsupport::TestOutputFile("malvora-bookmark-rename.png").string()));
            // The dialog's button is found by its object name, the control's number as text.
            QTest::mouseClick(dialog->GetDialogWidget()->findChild<QPushButton*>("1000"), Qt::LeftButton);
            return platform::Answer::Id(IDOK);
        });
        QTest::mouseClick(Widget(), Qt::RightButton, Qt::NoModifier, at);
        QApplication::processEvents();
    }
    EXPECT_TRUE(menuHadRename);
    EXPECT_TRUE(shot);
    std::string bytes;
    // The name is looked for in the file's raw bytes, so a rename held only in memory would not
    // pass.
    ASSERT_TRUE(files::ReadFile(BookmarkFile(1).string(), bytes));
    EXPECT_NE(bytes.find("canine turned"), std::string::npos);

    // "Delete This Bookmark" takes the button and the file.
    {
        platform::Responder answers([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
            if (p.kind == platform::PromptKind::PopupMenu) return platform::Answer::Command(32795);
            return std::nullopt;
        });
        QTest::mouseClick(Widget(), Qt::RightButton, Qt::NoModifier, at);
        QApplication::processEvents();
    }
    EXPECT_FALSE(std::filesystem::exists(BookmarkFile(1)));
    // Where gives (-1, -1) for a button that is drawn nowhere, so a negative x means it is gone.
    EXPECT_LT(Where(toolbutton::kFirstUpperPlace + 1).x(), 0) << "the button is gone";
}

}  // namespace

// The bookmark menu's commands in the program's working panel on the bar
// button under the right press: delete (never an opening state, nor a
// bookmark a plan uses), rename through the note dialog, apply.
#include "support/CaseTestAccess.h"
#include "support/PanelCaseFixture.h"

#include "app/CMenuList.h"
#include "core/MotionTransform.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "platform/fs.h"
#include "scene/OverlayRenderer.h"
#include "treatment/BookmarkDataManagerActors.h"
#include "treatment/BookmarkList.h"
#include "treatment/CDlgBookmark.h"
#include "treatment/TreatmentArchManager.h"
#include "treatment/TreatmentDataManagerActors.h"
#include "treatment/TreatmentParts.h"
#include "treatment/TreatmentTimelineTool.h"
#include "treatment/TreatmentToolFactory.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace {

// Drives the bookmark menu's commands through the panel's message handling and checks that the bar
// button, the list's record and the file on disk agree afterwards. The fixture opens a written
// sample case and saves three bookmarks for each jaw, so every test starts with known ids and
// files. A test names a button by its id, sends a command to it and compares the three places,
// with a responder standing in for the user at each prompt. The bar and the arch exist for the
// fixture only once the case is open, so they are fetched after that.
class BookmarkMenuPanel : public PanelCase {
protected:
    void SetUp() override {
        RegisterTreatmentParts(parts);
        // The panel's own tool factory, kept to reach the bar it made.
        parts.CreateOverlayToolFactory = [this] {
            auto made = std::make_unique<TreatmentToolFactory>();
            // The raw pointer is taken before the return hands ownership to the caller, and is
            // valid only as long as the panel keeps the factory.
            tools = made.get();
            return made;
        };
        Start(false);
        casePath = WriteSample("case");
        panel->OpenCase(casePath);
        arch = panel->GetCase().Arch();
        ASSERT_NE(arch, nullptr);
        bar = tools->GetBookmarkBar();
        ASSERT_NE(bar, nullptr);
        folder = std::filesystem::path(casePath).parent_path() / "Working Folder" / "BookMark";
        // Three bookmarks of each jaw: upper places 1-3 (102-104), lower 1-3 (117-119).
        for (int i = 0; i < 3; ++i) {
            // One tooth from each jaw is moved, since a jaw that has not changed gets no new
            // bookmark. The moves add up over the rounds, so the three places hold different
            // poses.
            for (int n : {9, 25}) {
                panel->CaseWindow().SelectTooth(arch->GetTooth(n));
                panel->TranslatePlusX(0);
            }
            platform::Responder none{std::initializer_list<platform::Answer>{}};
            panel->CaseWindow().OnAddBookmark();
            ASSERT_TRUE(none.Prompts().empty());
        }
        panel->CaseWindow().SelectTooth(nullptr);
        // Place 3 of the lower jaw is the last of the six, so its record shows that the rounds
        // filled the places expected.
        ASSERT_NE(List()->GetRecord(3, 1), nullptr);
    }
    BookmarkList* List() const { return bar->GetBookmarkList(); }
    // Ids start at 100, so 118 is element 18. The index is not checked, so an id must belong to
    // the bar.
    ImageButton* Button(int id) { return &bar->GetButtons()[id - 100]; }
    // The menu's command on the bar button, as after a right press on it.
    void Command(UINT command, int id) {
        // The button has to be set first, because the message carries only the command.
        // SendMessage returns after the handler has run, so a test can check the result on the
        // next line.
        PanelTestAccess::SetMenuButton(*panel, Button(id));
        SendMessage(panel->GetSafeHwnd(), WM_COMMAND, command, 0);
    }
    // Takes the jaw first and the place second, the reverse of GetRecord: File(0, 2) is
    // bookmark_U_2.bk, and its record is GetRecord(2, 0).
    std::filesystem::path File(int jaw, int place) const {
        return folder / (std::string(jaw == 0 ? "bookmark_U_" : "bookmark_L_") + std::to_string(place) + ".bk");
    }
    // Every file of the bookmark folder with its bytes.
    std::map<std::string, std::string> ReadAllFiles() {
        std::map<std::string, std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file()) out[entry.path().filename().string()] = Bytes(entry.path());
        return out;
    }
    std::string Bytes(const std::filesystem::path& path) {
        std::string bytes;
        files::ReadFile(path.string(), bytes);
        return bytes;
    }

    std::string casePath;
    std::filesystem::path folder;
    DentalArchAssembly* arch = nullptr;
    TreatmentToolFactory* tools = nullptr;  // the panel owns it
    BookmarkDataManagerActors* bar = nullptr;
};

TEST_F(BookmarkMenuPanel, DeleteKeepsOpeningStatesAndPlanNodes) {
    // Stays in force for the whole test. The one expected refusal goes to the inner responder, so
    // this one must still be empty at the end.
    platform::Responder none{std::initializer_list<platform::Answer>{}};
    // The opening states are never deleted.
    for (int id : {101, 116}) {
        Command(CMenuList::kDeleteBookmark, id);
        EXPECT_TRUE(Button(id)->GetVisibility()) << id;
        EXPECT_NE(List()->GetByButtonId(id), nullptr) << id;
    }
    EXPECT_TRUE(none.Prompts().empty());

    // Place 1 of the upper jaw is a node of the upper plan.
    auto* tool = dynamic_cast<TreatmentTimelineTool*>(panel->GetOverlayRenderer()->GetTimeline());
    ASSERT_NE(tool, nullptr);
    // The node carries button id 102 and the record of place 1, so it stands for the same bookmark
    // that the delete below names.
    tool->GetTimeline()->GetArchManager(0)->AppendNode(102, TimelineImage{}, *List()->GetRecord(1, 0));
    {
        platform::Responder ok({platform::Answer::Id(IDOK)});
        Command(CMenuList::kDeleteBookmark, 102);
        ASSERT_EQ(ok.Prompts().size(), 1u);
        EXPECT_EQ(ok.Prompts()[0].text, "This bookmark is being involved in treatment plan and cannot be deleted!");
    }
    EXPECT_TRUE(Button(102)->GetVisibility());
    EXPECT_TRUE(std::filesystem::exists(File(0, 1)));

    // Another upper place, and a lower place without a lower plan, go at once.
    for (int id : {103, 117}) {
        // Id 103 shares the jaw with the node but not the place, which shows that a plan holds
        // back only the bookmarks it uses.
        Command(CMenuList::kDeleteBookmark, id);
        EXPECT_FALSE(Button(id)->GetVisibility()) << id;
        EXPECT_EQ(List()->GetByButtonId(id), nullptr) << id;
    }
    EXPECT_FALSE(std::filesystem::exists(File(0, 2)));
    EXPECT_FALSE(std::filesystem::exists(File(1, 1)));
    EXPECT_TRUE(none.Prompts().empty());
}

TEST_F(BookmarkMenuPanel, NothingHappensDuringADemonstration) {
    auto* tool = dynamic_cast<TreatmentTimelineTool*>(panel->GetOverlayRenderer()->GetTimeline());
    ASSERT_NE(tool, nullptr);
    panel->OnNewTreatmentPlan();
    for (int place : {1, 3}) tool->GetTimeline()->GetArchManager(0)->AppendNode(101 + place, TimelineImage{}, *List()->GetRecord(place, 0));
    panel->StartTreatmentDemo();
    // Without a running demonstration the delete of 118 would go through, so the checks below
    // depend on this.
    ASSERT_TRUE(PanelTestAccess::IsDemoRunning(*panel));
    // A rename that got through would open the note dialog and be recorded here as a prompt.
    platform::Responder none{std::initializer_list<platform::Answer>{}};
    const std::string before = Bytes(File(1, 2));
    Command(CMenuList::kDeleteBookmark, 118);
    Command(CMenuList::kRenameBookmark, 118);
    EXPECT_TRUE(none.Prompts().empty());
    EXPECT_NE(List()->GetByButtonId(118), nullptr);
    EXPECT_EQ(Bytes(File(1, 2)), before);
    // The case closes once the demonstration has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !PanelTestAccess::IsDemoRunning(*panel); }, 30000));
}

TEST_F(BookmarkMenuPanel, RenameRewritesOnlyAUserBookmarksFile) {
    struct Case {
        int id;
        const char* typed;
        bool fileWritten;
    };
    // Id 101 is the upper opening state, whose new name stays in the list only; id 104 is upper
    // place 3, whose file is rewritten.
    for (const Case& c : {Case{101, "opening", false}, Case{104, "third step", true}}) {
        SCOPED_TRACE(c.id);
        const auto before = ReadAllFiles();
        std::string shown;
        platform::Responder answer([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
            auto* dialog = dynamic_cast<CDlgBookmark*>(p.dialog);
            if (!dialog) return std::nullopt;
            // Read before the typed text replaces it, to prove that the dialog opened with the
            // current name.
            shown = dialog->GetNoteEdit()->toPlainText().toStdString();
            dialog->GetNoteEdit()->setPlainText(QString::fromUtf8(c.typed));
            dialog->GetDialogWidget()->findChild<QPushButton*>("1000")->click();
            return platform::Answer::Id(IDOK);
        });
        // Copied before the command, since the record's name is replaced by it.
        const std::string oldName = List()->GetByButtonId(c.id)->GetName();
        Command(CMenuList::kRenameBookmark, c.id);
        EXPECT_EQ(shown, oldName);
        EXPECT_EQ(List()->GetByButtonId(c.id)->GetName(), c.typed);
        const auto after = ReadAllFiles();
        int changed = 0;
        // Counts files that are new or whose bytes differ, so a rename that also touched another
        // bookmark's file would give more than 1.
        for (const auto& [name, bytes] : after)
            if (before.count(name) == 0 || before.at(name) != bytes) ++changed;
        EXPECT_EQ(changed, c.fileWritten ? 1 : 0);
        if (c.fileWritten) EXPECT_NE(Bytes(File(0, 3)).find(c.typed), std::string::npos);
    }
}

TEST_F(BookmarkMenuPanel, ApplyPutsTheJawInTheBookmarksPose) {
    // Back to the opening state, then lower place 2 by the command.
    panel->ApplyBookmark(1, 0);
    // The jaw must start away from place 2, or the final comparison would hold even if the command
    // did nothing.
    ASSERT_FALSE(arch->GetTooth(25)->GetMotionTransform()->IsSamePose(List()->GetRecord(2, 1)->GetTransforms()[25]));
    Command(CMenuList::kApplyBookmark, 118);
    EXPECT_TRUE(arch->GetTooth(25)->GetMotionTransform()->IsSamePose(List()->GetRecord(2, 1)->GetTransforms()[25]));
}

TEST_F(BookmarkMenuPanel, AFileThatCannotBeDeletedKeepsItsBookmark) {
    // A folder in the file's place cannot be removed as a file.
    std::filesystem::remove(File(0, 2));
    // The inner folder matters: an empty folder could still be removed by a plain remove call, a
    // filled one cannot.
    std::filesystem::create_directories(File(0, 2) / "held");
    platform::Responder ok({platform::Answer::Id(IDOK)});
    Command(CMenuList::kDeleteBookmark, 103);
    ASSERT_EQ(ok.Prompts().size(), 1u);
    EXPECT_NE(ok.Prompts()[0].text.find("bookmark_U_2.bk"), std::string::npos) << ok.Prompts()[0].text;
    EXPECT_TRUE(Button(103)->GetVisibility());
    EXPECT_NE(List()->GetByButtonId(103), nullptr);
}

TEST_F(BookmarkMenuPanel, AFailedRenameKeepsTheOldFileAndName) {
    // The folder cannot take the new file: a file stands where it should be.
    const std::string before = Bytes(File(1, 1));
    // The whole folder is moved aside, so the original files survive untouched for the comparison
    // at the end.
    std::filesystem::rename(folder, folder.string() + ".moved");
    std::filesystem::create_directories(folder.parent_path());
    { std::ofstream blocker(folder); }
    platform::Responder answer([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
        if (auto* dialog = dynamic_cast<CDlgBookmark*>(p.dialog)) {
            dialog->GetNoteEdit()->setPlainText("new name");
            dialog->GetDialogWidget()->findChild<QPushButton*>("1000")->click();
        }
        // Answers both prompts: the note dialog, and then the message about the file that could
        // not be written.
        return platform::Answer::Id(IDOK);
    });
    const std::string oldName = List()->GetByButtonId(117)->GetName();
    Command(CMenuList::kRenameBookmark, 117);
    ASSERT_EQ(answer.Prompts().size(), 2u);
    EXPECT_NE(answer.Prompts()[1].text.find("bookmark_L_1.bk"), std::string::npos) << answer.Prompts()[1].text;
    // The list must not run ahead of the disk: the new name counts only if its file was written.
    EXPECT_EQ(List()->GetByButtonId(117)->GetName(), oldName);
    // The blocking file has to go first, because a folder cannot be renamed onto an existing file.
    std::filesystem::remove(folder);
    std::filesystem::rename(folder.string() + ".moved", folder);
    EXPECT_EQ(Bytes(File(1, 1)), before);
}

}  // namespace

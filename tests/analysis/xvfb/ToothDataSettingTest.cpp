// The maintenance window over a working panel with a sample case whose parts
// are recording stand-ins: what each button calls, the move target and
// steps, showing and closing, and the commands it runs in steps itself.
#include "support/CaseTestAccess.h"
#include "analysis/CToothDataSetting.h"

#include "app/CDisplayPanel.h"
#include "collision/CollBufferType.h"
#include "collision/CollToothType.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/OcclusalPlane.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "model/ToothPinSet.h"
#include "platform/fs.h"
#include "scene/OverlayRenderer.h"
#include "support/ClosedCrownCase.h"
#include "support/CoordinateMergeInputs.h"
#include "support/PanelCaseFixture.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <vtkMatrix4x4.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace toothdatasetting;

// Buttons the window gives no effect.
const std::set<int> kNoEffect = {kOwnArch, kShowXCrossings, kTrimGum, kHideAndrewsPlanes, kMoveZValues};

// Opens a sample case and the maintenance window over it. SetUp swaps the panel's tool window
// factory so that the window the panel makes can be driven directly, and leaves the call log
// empty, so a test sees just the calls it causes itself.
class ToothDataSettings : public PanelCase {
protected:
    void SetUp() override {
        Start(true);
        // A failed ASSERT inside Start returns from Start alone; without this check SetUp would go
        // on with a panel that is not there.
        if (HasFatalFailure()) return;
        // Saved by copy before the member is replaced. The new factory hands all other window
        // kinds to it; calling the member instead would call itself without end.
        auto earlier = parts.CreateToolWindow;
        parts.CreateToolWindow = [this, earlier](PanelPartFactory::ToolWindow kind) -> std::unique_ptr<IToolWindow> {
            if (kind != PanelPartFactory::ToolWindow::ToothDataSetting) return earlier(kind);
            auto made = std::make_unique<CToothDataSetting>();
            // The plain pointer is noted before ownership passes to the caller with the return. It
            // is refreshed whenever the panel has a new settings window made.
            window = made.get();
            return made;
        };
        casePath = WriteSample("case", 4, 0, true);
        panel->OpenCase(casePath);
        // Belongs to the open case, so a test that opens another case has to fetch it again.
        arch = panel->GetCase().Arch();
        ASSERT_NE(arch, nullptr);
        panel->OpenToothDataSettings();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->IsWindowVisible());
        timeline = dynamic_cast<fakes::Timeline*>(panel->GetOverlayRenderer()->GetTimeline());
        ASSERT_NE(timeline, nullptr);
        log.clear();
    }
    void Select(int slot) { panel->CaseWindow().SelectTooth(arch->GetTooth(slot)); }
    // Picks the log lines that start with the prefix, in the order they were noted; rfind with
    // position 0 matches nowhere but at the start.
    std::vector<std::string> Calls(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& line : log)
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }
    // World origin of the tooth's frame 0, which the frame test below treats as the collision
    // frame; frame 1 is the pose frame there. The slot must hold a tooth.
    Vector3d Origin(int slot) { return arch->GetTooth(slot)->GetFrameOriginWorld(0); }
    bool Rounding(int slot) { return arch->GetTooth(slot)->GetCollToothType()->getBuffer(0)->getRoundDepth(); }

    // None of these pointers owns anything: the window, timeline and arch live in the panel and
    // its case.
    CToothDataSetting* window = nullptr;
    fakes::Timeline* timeline = nullptr;
    DentalArchAssembly* arch = nullptr;
    std::string casePath;
};

TEST_F(ToothDataSettings, EveryButtonHasItsActionOrIsListedAsWithoutOne) {
    for (int id : CToothDataSetting::ButtonIds()) {
        const bool listed = kNoEffect.count(id) != 0;
        // Checks both directions: a button outside kNoEffect must have a command, and one inside
        // it must have none, so giving a listed button an action means removing it from the set.
        EXPECT_EQ(window->HasCommand(id), !listed) << id << " " << CToothDataSetting::ButtonCaption(id);
        EXPECT_NE(window->GetDialogWidget()->findChild<QPushButton*>(QString::number(id)), nullptr) << id;
    }
    for (int id : kNoEffect) {
        EXPECT_FALSE(window->RunCommand(id)) << id;
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(ToothDataSettings, ComboEntriesSetTheTargetCodeFrameAndTellTheEntry) {
    Select(8);
    // The code sent with a move is not the list index: entries 1 to 3 share code 3 and differ in
    // the frame they act on, and entry 6 gives 12. Entry 0 comes last, so that it has another
    // target to undo; it alone has no message.
    const struct {
        int index;
        int code;
        const char* message;  // null: no message
    } entries[] = {
        {1, 3, "碰撞坐标系"},   {2, 3, "姿态坐标系"},   {3, 3, "移动坐标系"},     {4, 4, "调整合平面"},
        {5, 5, "状态匹配"},     {6, 12, "移动上颌"},    {7, 8, "组移动"},         {8, 9, "上牙牙根安装"},
        {9, 10, "下牙牙根安装"}, {10, 11, "移动单颗牙根"}, {11, 13, "移牙不移针"}, {0, 0, nullptr},
    };
    for (const auto& e : entries) {
        // A new responder for each entry, so the prompt count covers that entry alone.
        platform::Responder ok([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
        window->SelectTarget(e.index);
        EXPECT_EQ(window->GetTargetCode(), e.code) << e.index;
        EXPECT_EQ(window->GetTargetIndex(), e.index);
        if (e.message) {
            ASSERT_EQ(ok.Prompts().size(), 1u) << e.index;
            EXPECT_EQ(ok.Prompts()[0].text, e.message);
        } else {
            EXPECT_TRUE(ok.Prompts().empty());
        }
    }
    // The frame entries move the selected tooth's frame: entry 1 its collision frame.
    {
        platform::Responder ok([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
        window->SelectTarget(1);
    }
    // The pose frame's origin, kept to show that moving the collision frame leaves it where it
    // was.
    const Vector3d tooth = arch->GetTooth(8)->GetFrameOriginWorld(1);
    const Vector3d before = Origin(8);
    // Position 10 is a step of 2.0 mm. The check below measures the length of the move, so it does
    // not depend on which way the frame's x axis points.
    window->SetSliderPosition(kTranslationSlider, 10);
    ASSERT_TRUE(window->RunCommand(kTranslatePlusX));
    EXPECT_NEAR((Origin(8) - before).Length(), 2.0, 1e-6) << "the collision frame moved 2 mm";
    EXPECT_NEAR((arch->GetTooth(8)->GetFrameOriginWorld(1) - tooth).Length(), 0.0, 1e-9) << "the pose frame stayed";
}

TEST_F(ToothDataSettings, SlidersShowTheirStepsAndClosingGivesBackTheOpeningOnes) {
    const double openingRotation = panel->CaseWindow().GetRotationStep(),
                 openingTranslation = panel->CaseWindow().GetTranslationStep();
    // The scale is not even: positions 0 to 5 are tenths of a degree, positions 6 to 10 are whole
    // degrees, the position less 5. Position 5 gives 0.5 and position 6 gives 1.
    const char* rotation[11] = {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "1", "2", "3", "4", "5"};
    const double degrees[11] = {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 1, 2, 3, 4, 5};
    for (int position = 0; position <= 10; ++position) {
        window->SetSliderPosition(kRotationSlider, position);
        EXPECT_EQ(window->GetStepText(kRotationText), rotation[position]);
        EXPECT_DOUBLE_EQ(panel->CaseWindow().GetRotationStep(), degrees[position]);
    }
    window->SetSliderPosition(kTranslationSlider, 10);
    EXPECT_EQ(window->GetStepText(kTranslationText), "2.00");
    EXPECT_DOUBLE_EQ(panel->CaseWindow().GetTranslationStep(), 2.0);
    // The translation slider is uneven too: 6 gives 0.1 mm while 10 gives 2.0 mm.
    window->SetSliderPosition(kTranslationSlider, 6);
    EXPECT_DOUBLE_EQ(panel->CaseWindow().GetTranslationStep(), 0.1);

    // The open window turns depth rounding off for the tooth's buffer, and closing has to turn it
    // on again, as the last check of this test demands.
    EXPECT_FALSE(Rounding(8)) << "depths unrounded while the window is used";
    window->SendMessage(WM_CLOSE, 0, 0);
    // Lets events queued by the close run before the window's state is read.
    QApplication::processEvents();
    EXPECT_FALSE(window->IsWindowVisible());
    EXPECT_DOUBLE_EQ(panel->CaseWindow().GetRotationStep(), openingRotation);
    EXPECT_DOUBLE_EQ(panel->CaseWindow().GetTranslationStep(), openingTranslation);
    EXPECT_TRUE(Rounding(8));
}

TEST_F(ToothDataSettings, ReopenedThePicksNoLongerGoToTheReferencePointsAndTheToothMovesAgain) {
    ASSERT_TRUE(window->RunCommand(kReferenceInput));
    EXPECT_TRUE(
        PanelTestAccess::GetToothDataSettingDialog(*panel)->GetReferencePointPicker()->IsPickingReferencePoints());
    EXPECT_EQ(window->GetReferenceButtonText(), "关闭输入");
    Select(8);
    const double point[3] = {0, 0, 0};
    // While reference input is on, a pick goes to the attachments part together with the slot of
    // the tooth that was hit, here 8.
    window->OnPickPoint(point, arch->GetTooth(8));
    EXPECT_EQ(Calls("AttachmentsA."), std::vector<std::string>{"AttachmentsA.PickReferencePoint(8)"});
    {
        platform::Responder ok([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
        // Leaves a target other than 0 behind, so the reset after reopening has something to undo.
        window->SelectTarget(3);
    }
    window->SendMessage(WM_CLOSE, 0, 0);
    // The test goes on using the window after closing it, then expects the picking off, the button
    // caption back and the target at entry 0.
    panel->OpenToothDataSettings();
    QApplication::processEvents();
    EXPECT_TRUE(window->IsWindowVisible());
    EXPECT_FALSE(window->IsPickingReferencePoints());
    EXPECT_EQ(window->GetReferenceButtonText(), "输入参照点");
    EXPECT_EQ(window->GetTargetIndex(), 0);
    EXPECT_EQ(window->GetTargetCode(), 0);
    // Target 0 moves the tooth itself, frames and all.
    const Vector3d before = Origin(8);
    ASSERT_TRUE(window->RunCommand(kTranslatePlusZ));
    // Target 0 sends the tooth itself, and its frame 0 travels along, so the frame origin shows
    // the move.
    EXPECT_GT((Origin(8) - before).Length(), 0.1);
}

TEST_F(ToothDataSettings, RowsCallTheirServicesWithTheirArguments) {
    Select(8);
    const std::string folder = user / "files";
    std::filesystem::create_directories(folder);
    // Each row runs one command with the answers to its prompts in order, then compares the calls
    // noted under one prefix. Importing step limits makes two calls, first the import and then the
    // writing of the limit file; cancelling its file prompt makes none.
    const struct {
        int id;
        std::vector<platform::Answer> answers;
        const char* prefix;
        std::vector<std::string> calls;
    } rows[] = {
        {kWidenSections, {}, "AttachmentsA.", {"AttachmentsA.WidenReferenceSections(8)"}},
        {kNarrowSections, {}, "AttachmentsA.", {"AttachmentsA.NarrowReferenceSections(8)"}},
        {kSaveReferenceInfo, {}, "AttachmentsA.", {"AttachmentsA.SaveReferenceFile(tooth button info.tbif)"}},
        {kImportStepLimits,
         {platform::Answer::Path(folder + "/limits.csv")},
         "Timeline.",
         {"Timeline.ImportStepLimitText(limits.csv)", "Timeline.WriteStepLimitFile(TPStepArrInfos.dat)"}},
        {kImportStepLimits, {platform::Answer::Cancel()}, "Timeline.", {}},
        {kImportVersion1Plan, {platform::Answer::Path(folder + "/old.tp")}, "Timeline.", {"Timeline.ImportVersion1Plan(old.tp)"}},
        {kUpdateMoveExtents, {}, "Timeline.", {"Timeline.UpdateMoveExtentPoints"}},
        {kApplyMoveFile, {platform::Answer::Path(folder + "/toothmove.matdat")}, "Bookmarks.",
         {"Bookmarks.ApplyMoveFile(toothmove.matdat)"}},
        {kSaveStateMatch, {}, "StateMatch.", {"StateMatch.SaveMatrices"}},
    };
    for (const auto& row : rows) {
        log.clear();
        // The counter lives in the lambda and moves on with each prompt. When a row's answers run
        // out, later prompts such as messages get OK.
        platform::Responder answers([&, next = std::size_t(0)](const platform::Prompt&) mutable {
            return next < row.answers.size() ? row.answers[next++] : platform::Answer::Id(IDOK);
        });
        // True means the window has a command for the id, not that it did anything: the cancelled
        // import returns true as well.
        ASSERT_TRUE(window->RunCommand(row.id)) << row.id;
        EXPECT_EQ(Calls(row.prefix), row.calls) << row.id;
    }
}

// "保存数据到matlab" has no effect: no part is called, no tooth moves and no
// file below the case folder is written.
TEST_F(ToothDataSettings, SavingForMatlabChangesNothing) {
    // Maps each file's path to its size, so a file added, removed or changed in length makes the
    // comparison below differ.
    auto filesBelow = [](const std::filesystem::path& folder) {
        std::map<std::string, std::uintmax_t> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.is_regular_file()) files[entry.path().string()] = entry.file_size();
        return files;
    };
    const std::filesystem::path folder = std::filesystem::path(casePath).parent_path();
    const auto before = filesBelow(folder);
    std::map<int, Vector3d> placed;
    for (int slot = 0; slot < DentalArchAssembly::kSlotCount; ++slot)
        if (arch->GetTooth(slot)) placed[slot] = Origin(slot);
    // Makes sure enough teeth were recorded; with an empty map the closing loop would check
    // nothing and pass.
    ASSERT_GE(placed.size(), 28u);
    log.clear();
    // Unlike the ids in kNoEffect, this one does have a command, so RunCommand returns true; what
    // is checked is that running it leaves no trace.
    ASSERT_TRUE(window->RunCommand(kSaveForMatlab));
    // log.front() is evaluated just when the expectation fails, and then the log has an entry to
    // show.
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_EQ(filesBelow(folder), before);
    for (const auto& [slot, origin] : placed) EXPECT_NEAR((Origin(slot) - origin).Length(), 0.0, 1e-12) << slot;
}

// The buttons whose edits the case or the arch runs (checked in full without a
// window) reach them: each leaves the edit's mark on the case.
TEST_F(ToothDataSettings, CaseEditButtonsReachTheirOperations) {
    const std::string folder = user / "cnc";
    std::filesystem::create_directories(folder);
    // Compares all sixteen matrix elements exactly, without a tolerance, because making the frames
    // one should copy the numbers.
    auto sameFrames = [this] {
        ToothActor* t = arch->GetTooth(8);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (t->GetFrame(1)->GetMatrix()->GetElement(i, j) != t->GetFrame(0)->GetMatrix()->GetElement(i, j))
                    return false;
        return true;
    };
    // Counts the entries whose names begin with "SP_"; each comparison adds 1 or 0.
    auto drillTables = [folder] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            count += entry.path().filename().string().rfind("SP_", 0) == 0;
        return count;
    };
    // Shared by the last row's setUp, which fills it, and its done, which measures from it, so it
    // has to outlive the table.
    Vector3f before;
    const struct {
        const char* name;
        int id;
        std::vector<platform::Answer> answers;
        std::function<void()> setUp;
        std::function<bool()> done;
    } rows[] = {
        {"frames made one", kSyncFrames, {}, [this] { arch->GetTooth(8)->GetFrame(1)->TranslateAlongAxes(1, 2, 3); },
         sameFrames},
        {"drill tables", kCncPins, {platform::Answer::Path(folder)}, [] {}, [&] { return drillTables() == 2; }},
        {"wrong-pin pose", kWrongPinPose, {}, [&] { before = arch->GetTooth(8)->GetWorldCenter(); },
         [&] { return std::abs((arch->GetTooth(8)->GetWorldCenter() - before).Length() - 4.0f) < 1e-3f; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.setUp();
        // The mark must be absent before the command runs, or finding it afterwards would prove
        // nothing. For the pose row the distance is still 0 here, and |0 - 4| is far above the
        // tolerance.
        ASSERT_FALSE(row.done());
        platform::Responder answers([&, next = std::size_t(0)](const platform::Prompt&) mutable {
            return next < row.answers.size() ? row.answers[next++] : platform::Answer::Id(IDOK);
        });
        ASSERT_TRUE(window->RunCommand(row.id));
        EXPECT_TRUE(row.done());
    }
}

TEST_F(ToothDataSettings, TheOcclusalPlaneAsksForOneJawAndItsButtonsFollowThePicking) {
    auto enabled = [this](int id) { return window->GetDialogWidget()->findChild<QPushButton*>(QString::number(id))->isEnabled(); };
    {
        platform::Responder ok([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
        // The message about showing a single jaw does not stop the command: picking starts all the
        // same, its start button goes grey and the done button becomes available.
        ASSERT_TRUE(window->RunCommand(kOcclusalPlane));
        ASSERT_EQ(ok.Prompts().size(), 1u);
        EXPECT_EQ(ok.Prompts()[0].text, CToothDataSetting::kSingleJawText);
    }
    EXPECT_TRUE(panel->GetCase().GetOcclusalPlane()->IsPicking());
    EXPECT_FALSE(enabled(kOcclusalPlane));
    EXPECT_TRUE(enabled(kOcclusalDone));
    // "取消" hides a reference state the panel holds apart, and it holds none:
    // the picking goes on.
    ASSERT_EQ(panel->CaseWindow().GetSpareObject(), nullptr);
    ASSERT_TRUE(window->RunCommand(kOcclusalCancel));
    EXPECT_TRUE(panel->GetCase().GetOcclusalPlane()->IsPicking());
    EXPECT_TRUE(enabled(kOcclusalCancel));
    {
        platform::Responder ok([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
        // With both jaws showing, finishing is refused with the same message and picking stays on;
        // hiding the upper jaw below is what lets it through.
        ASSERT_TRUE(window->RunCommand(kOcclusalDone));
        ASSERT_EQ(ok.Prompts().size(), 1u) << "both jaws shown";
        EXPECT_EQ(ok.Prompts()[0].text, CToothDataSetting::kSingleJawText);
    }
    arch->ShowUpperJaw(false);
    // An empty answer list for a command that should ask nothing; the check on Prompts() below
    // catches a message that appears anyway.
    platform::Responder none{std::initializer_list<platform::Answer>{}};
    ASSERT_TRUE(window->RunCommand(kOcclusalDone));
    EXPECT_TRUE(none.Prompts().empty());
    EXPECT_FALSE(panel->GetCase().GetOcclusalPlane()->IsPicking());
    EXPECT_TRUE(enabled(kOcclusalPlane));
    EXPECT_FALSE(enabled(kOcclusalDone));
}

TEST_F(ToothDataSettings, PinMovesTakeTheirDistanceAndModeForTheCurrentTooth) {
    Select(3);
    ToothPinSet* pins = panel->GetCase().GetToothDataFile()->GetPinSet();
    ASSERT_TRUE(pins->HasPins(3));
    window->SetEditText(kPinMoveEdit, "1.5");
    for (int id : {kPinMesial, kPinDistal, kPinLabial, kPinLingual}) {
        // Copied out, because GetLocalPin returns a pointer and the values must survive the move.
        // They are taken anew for each button, so the moves do not add up.
        const std::vector<float> before(pins->GetLocalPin(3, 0), pins->GetLocalPin(3, 0) + 6);
        ASSERT_TRUE(window->RunCommand(id));
        const float* after = pins->GetLocalPin(3, 0);
        // Just the pin's start point is measured, and by distance, so the test holds however the
        // four directions lie in the tooth's own frame.
        const double moved = std::hypot(after[0] - before[0], after[1] - before[1], after[2] - before[2]);
        EXPECT_NEAR(moved, 1.5, 1e-4) << id;
    }
}

TEST_F(ToothDataSettings, StepReportsOfBothJawsGoToTheChosenFolderFromANumberNotBelowZeroAndAreToldOnce) {
    const std::string folder = user / "reports";
    std::filesystem::create_directories(folder);
    const std::string table = folder + "/UACollideinfo.csv";
    // The two timeline settings make three outcomes: reports written, nothing written with no file
    // named, which means the jaw has no plan, and nothing written with a file named, which is a
    // failure. Each must get wording of its own.
    const struct {
        const char* number;
        bool written;
        std::string unwritten;
        std::vector<std::string> said;
    } cases[] = {
        {"-4", true, "", {"上颌碰撞报告已写出：" + folder, "下颌碰撞报告已写出：" + folder}},
        {"8", true, "", {"上颌碰撞报告已写出：" + folder, "下颌碰撞报告已写出：" + folder}},
        // A jaw without a plan is passed over with that reason, not as a failure.
        {"8", false, "", {"上颌没有治疗方案，未写报告", "下颌没有治疗方案，未写报告"}},
        // A real failure names the file.
        {"8", false, table, {"上颌碰撞报告未能写出：" + table, "下颌碰撞报告未能写出：" + table}},
    };
    for (const auto& c : cases) {
        log.clear();
        timeline->exportsReports = c.written;
        timeline->unwrittenReport = c.unwritten;
        window->SetEditText(kCncStartEdit, c.number);
        platform::Responder answers([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
            if (p.kind == platform::PromptKind::Folder) return platform::Answer::Path(folder);
            return platform::Answer::Id(IDOK);
        });
        ASSERT_TRUE(window->RunCommand(kStepReports));
        // A start number below zero is raised to 0: "-4" must reach the timeline as 0, while "8"
        // goes through unchanged.
        const std::string first = std::atoi(c.number) < 0 ? "0" : c.number;
        EXPECT_EQ(Calls("Timeline.ExportStepReports"),
                  (std::vector<std::string>{"Timeline.ExportStepReports(0," + first + ")",
                                            "Timeline.ExportStepReports(1," + first + ")"}));
        // Both jaws share one message, the upper jaw's line first, so the user confirms once and
        // not once per jaw.
        ASSERT_EQ(answers.Prompts().size(), 2u) << "the folder, then one message";
        EXPECT_EQ(answers.Prompts()[1].text, c.said[0] + "\n" + c.said[1]);
        EXPECT_EQ(answers.Prompts()[1].title, "Malvora");
    }
}

TEST_F(ToothDataSettings, ANumberFieldThatHoldsNoNumberIsNamedAndTheCommandDoesNothing) {
    Select(3);
    ToothPinSet* pins = panel->GetCase().GetToothDataFile()->GetPinSet();
    ASSERT_TRUE(pins->HasPins(3));
    vtkPolyData* shown = PanelTestAccess::GetDebugGeometry(*panel);
    // Some rows hold text that is a number but not one the field takes: "5000" as a distance,
    // "2.5" where a whole number is needed, and "99999999999", which is beyond a 32-bit int.
    // "1.5mm" and "1 2" show that a good beginning is not enough.
    const struct {
        int edit, command;
        const char* text;
        const char* field;
    } cases[] = {
        {kPinMoveEdit, kPinMesial, "", "移动距离"},        {kPinMoveEdit, kPinMesial, "  ", "移动距离"},
        {kPinMoveEdit, kPinLabial, "abc", "移动距离"},     {kPinMoveEdit, kPinDistal, "1.5mm", "移动距离"},
        {kPinMoveEdit, kPinLingual, "5000", "移动距离"},   {kCncStartEdit, kStepReports, "", "cnc数据起始号"},
        {kCncStartEdit, kStepReports, "eight", "cnc数据起始号"}, {kCncStartEdit, kStepReports, "2.5", "cnc数据起始号"},
        {kCncStartEdit, kStepReports, "99999999999", "cnc数据起始号"}, {kBufferNumberEdit, kShowBufferFace, "", "buf No"},
        {kBufferNumberEdit, kShowBufferFace, "x", "buf No"}, {kBufferNumberEdit, kShowBufferFace, "1 2", "buf No"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " \"" + c.text + "\"");
        // A face shown before, so that "nothing changed" is seen.
        window->SetEditText(kBufferNumberEdit, "1");
        ASSERT_TRUE(window->RunCommand(kShowBufferFace));
        const vtkIdType facePoints = shown->GetNumberOfPoints();
        ASSERT_GT(facePoints, 0);
        const std::vector<float> before(pins->GetLocalPin(3, 0), pins->GetLocalPin(3, 0) + 6);
        log.clear();
        // Set after the face has been shown, since for the buffer rows this replaces the "1" that
        // the face needed.
        window->SetEditText(c.edit, c.text);
        platform::Responder answers([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
        ASSERT_TRUE(window->RunCommand(c.command));
        // For the step reports this also fixes the order: the number is checked before the folder
        // is asked for, so the user does not choose a folder in vain.
        ASSERT_EQ(answers.Prompts().size(), 1u) << "one message, no folder asked for";
        EXPECT_EQ(answers.Prompts()[0].kind, platform::PromptKind::MessageBox);
        EXPECT_NE(answers.Prompts()[0].text.find(std::string("\"") + c.field + "\""), std::string::npos)
            << answers.Prompts()[0].text;
        EXPECT_EQ(std::vector<float>(pins->GetLocalPin(3, 0), pins->GetLocalPin(3, 0) + 6), before);
        EXPECT_TRUE(Calls("Timeline.ExportStepReports").empty());
        EXPECT_EQ(shown->GetNumberOfPoints(), facePoints);
    }
}

TEST_F(ToothDataSettings, WithoutASelectedToothTheToothCommandsDoNothing) {
    // These commands act on the selected tooth. With none they still count as run, but they ask
    // nothing and do not reach the attachments part.
    for (int id : {kWidenSections, kNarrowSections, kToothPoints, kClearCrownAxis}) {
        platform::Responder none{std::initializer_list<platform::Answer>{}};
        ASSERT_TRUE(window->RunCommand(id));
        EXPECT_TRUE(none.Prompts().empty()) << id;
    }
    EXPECT_TRUE(Calls("AttachmentsA.").empty());
}

TEST_F(ToothDataSettings, ToothPointsShowTheirPointsButToothTwoTurnsRed) {
    Select(8);
    ASSERT_TRUE(window->RunCommand(kToothPoints));
    EXPECT_EQ(arch->GetTooth(8)->GetProperty()->GetRepresentation(), VTK_POINTS);
    ASSERT_NE(arch->GetTooth(2), nullptr);
    Select(2);
    // Tooth 2 takes a different path from the others: it is coloured instead of being switched to
    // points, so its representation must still be the surface.
    ASSERT_TRUE(window->RunCommand(kToothPoints));
    const double* rgb = arch->GetTooth(2)->GetColor();
    EXPECT_EQ(std::vector<double>(rgb, rgb + 3), (std::vector<double>{255, 0, 0}));
    EXPECT_EQ(arch->GetTooth(2)->GetProperty()->GetRepresentation(), VTK_SURFACE);
}

TEST_F(ToothDataSettings, AGumLineThatCannotBeFoundIsNamedAndNothingIsRebuilt) {
    // The case again with tooth 5's crown closed, as crowns closed for printing come.
    const std::string dir = user / "closed";
    std::string error;
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(testsupport::WriteCaseWithClosedCrowns(dir, {5}, &error)) << error;
    {
        // Answers the question about unkept moves for the length of the close only, so it cannot
        // hide a prompt from the command under test.
        testsupport::AnswerYesToUnkeptMoves letGo;
        ASSERT_TRUE(panel->CaseWindow().CloseCase());
    }
    panel->OpenCase(dir + "/toothdata.dat");
    // The fixture's pointer belonged to the case just closed and has to be replaced before the
    // arch is used again.
    arch = panel->GetCase().Arch();
    ASSERT_NE(arch, nullptr);
    panel->OpenToothDataSettings();
    log.clear();
    {
        platform::Responder ok([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
        ASSERT_TRUE(window->RunCommand(kRebuildGumLines));
        // All messages are gathered and compared at once, so a second tooth reported by mistake
        // fails the test as well as a missing message for tooth 5.
        std::vector<std::string> texts;
        for (const auto& p : ok.Prompts()) texts.push_back(p.text);
        EXPECT_EQ(texts, std::vector<std::string>{"5号牙有问题！"});
    }
    // One gum line that cannot be found stops the whole rebuild; the lines of the other teeth are
    // not rebuilt either.
    EXPECT_TRUE(Calls("GumLines.RebuildAndSave").empty());
}

TEST_F(ToothDataSettings, EveryGumLineFoundRebuildsTheGumLines) {
    platform::Responder none{std::initializer_list<platform::Answer>{}};
    ASSERT_TRUE(window->RunCommand(kRebuildGumLines));
    EXPECT_TRUE(none.Prompts().empty());
    EXPECT_EQ(Calls("GumLines.RebuildAndSave"), std::vector<std::string>{"GumLines.RebuildAndSave"});
}

TEST_F(ToothDataSettings, MergingWithoutTheLowerHeadSaysSoAndWritesNothing) {
    const std::string folder = user / "heads";
    std::filesystem::create_directories(folder);
    const std::vector<float> flags(40, 1.0f);
    // Forty floats of four bytes make the 160 bytes written. Only the upper head exists, so the
    // merge has to stop at the missing lower one before it writes either output.
    ASSERT_TRUE(files::ReplaceFile(folder + "/CoorHeadU.dat", std::string(reinterpret_cast<const char*>(flags.data()), 160)));
    platform::Responder answers({platform::Answer::Path(folder), platform::Answer::Id(IDOK)});
    ASSERT_TRUE(window->RunCommand(kMergeFrames));
    ASSERT_EQ(answers.Prompts().size(), 2u);
    EXPECT_NE(answers.Prompts()[1].text.find("CoorHeadD.dat"), std::string::npos);
    EXPECT_FALSE(files::Exists(folder + "/UpCoor.dat"));
    EXPECT_FALSE(files::Exists(folder + "/DownCoor.dat"));
}

TEST_F(ToothDataSettings, ADamagedMergeInputIsToldByNameAndTheMergeLeftUndone) {
    // The table of damages is the arch's own (CaseMaintenanceTest); here the button and its message.
    const std::string folder = user / "merge-damaged";
    std::filesystem::create_directories(folder);
    testsupport::CoordinateMergeInputs in;
    // Overwrites the float at index 17, which starts at byte 4 * 17 = 68. The other inputs are
    // written as they came, so this value is the one reason for the refusal.
    testsupport::CoordinateMergeInputs::PutFloat(in.files["CoorHeadD.dat"], 4 * 17, 2.0f);
    for (const auto& [name, bytes] : in.files) ASSERT_TRUE(files::ReplaceFile(folder + "/" + name, bytes));
    platform::Responder answers({platform::Answer::Path(folder), platform::Answer::Id(IDOK)});
    ASSERT_TRUE(window->RunCommand(kMergeFrames));
    ASSERT_EQ(answers.Prompts().size(), 2u);
    EXPECT_EQ(answers.Prompts()[1].text, std::string(CToothDataSetting::kMergeDamagedText) + folder + "/CoorHeadD.dat");
    EXPECT_FALSE(files::Exists(folder + "/NewCoor.dat"));
}

TEST_F(ToothDataSettings, AFailedBufferSaveNamesTheFile) {
    const std::string blocked = WorkingFile(casePath, "bufferdata.dat");
    std::filesystem::remove(blocked);
    // A folder with something in it stands where the file belongs, so it can neither be opened for
    // writing nor be replaced by a file.
    std::filesystem::create_directories(std::filesystem::path(blocked) / "in-the-way");
    platform::Responder ok({platform::Answer::Id(IDOK)});
    ASSERT_TRUE(window->RunCommand(kSaveBuffers));
    ASSERT_EQ(ok.Prompts().size(), 1u);
    EXPECT_NE(ok.Prompts()[0].text.find("bufferdata.dat"), std::string::npos);
    std::filesystem::remove_all(blocked);
    platform::Responder none{std::initializer_list<platform::Answer>{}};
    // The same command once the way is free: it succeeds without a word and leaves a regular file,
    // which shows that the obstacle alone caused the message.
    ASSERT_TRUE(window->RunCommand(kSaveBuffers));
    EXPECT_TRUE(none.Prompts().empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(blocked));
}

TEST_F(ToothDataSettings, ANewToothDataFileGoesIntoTheChosenFolderAfterThePinQuestion) {
    const std::string folder = user / "written";
    std::filesystem::create_directories(folder);
    {
        // Only the folder of the chosen path counts. The file is written as toothdata(100001).qzd,
        // not under the name "anything.qzd".
        platform::Responder answers({platform::Answer::Path(folder + "/anything.qzd"), platform::Answer::Id(IDCANCEL)});
        ASSERT_TRUE(window->RunCommand(kWriteToothData));
        ASSERT_EQ(answers.Prompts().size(), 2u);
        EXPECT_EQ(answers.Prompts()[1].text, ToothDataFile::kPinQuestion);
    }
    EXPECT_FALSE(files::Exists(folder + "/toothdata(100001).qzd")) << "Cancel ends the command";
    platform::Responder answers({platform::Answer::Path(folder + "/anything.qzd"), platform::Answer::Id(IDYES)});
    // A different button from the first one, yet it asks the same two things and ends in the same
    // file.
    ASSERT_TRUE(window->RunCommand(kConfirmPinPositions));
    EXPECT_TRUE(files::Exists(folder + "/toothdata(100001).qzd"));
    // Read back through a fresh object, so the check covers whether the file can be loaded and not
    // just whether it exists.
    ToothDataFile reread;
    EXPECT_TRUE(reread.Read(folder + "/toothdata(100001).qzd")) << reread.GetLastError();
}

TEST_F(ToothDataSettings, ThePinEntrySetsBothPinsOfTheTooth) {
    platform::Responder answers([](const platform::Prompt& prompt) -> std::optional<platform::Answer> {
        if (prompt.kind != platform::PromptKind::Dialog || !prompt.dialog) return std::nullopt;
        QWidget* d = prompt.dialog->GetWidget();
        // Fills a field found by its control id. The tooth number 8 comes first, then six values
        // that are read back as pin 0 and six that are read back as pin 1.
        auto set = [d](int id, const char* text) { d->findChild<QLineEdit*>(QString::number(id))->setText(text); };
        set(1318, "8");
        set(1320, "1");
        set(1317, "2");
        set(1326, "3");
        set(1322, "1");
        set(1323, "2");
        set(1327, "1");
        set(1319, "2");
        set(1321, "2");
        set(1328, "3");
        set(1324, "2");
        set(1325, "2");
        set(1329, "1");
        return platform::Answer::Id(IDOK);
    });
    // No tooth is selected beforehand; the 8 typed into the dialog decides whose pins are set.
    ASSERT_TRUE(window->RunCommand(kEnterSinglePin));
    ToothPinSet* pins = panel->GetCase().GetToothDataFile()->GetPinSet();
    const float* first = pins->GetLocalPin(8, 0);
    const float* second = pins->GetLocalPin(8, 1);
    EXPECT_EQ(std::vector<float>(first, first + 6), (std::vector<float>{1, 2, 3, 1, 2, 1}));
    EXPECT_EQ(std::vector<float>(second, second + 6), (std::vector<float>{2, 2, 3, 2, 2, 1}));
}

TEST_F(ToothDataSettings, ABufferFaceIsShownForANumberTheToothHasAndNothingBeyond) {
    Select(8);
    const CollToothType* record = arch->GetTooth(8)->GetCollToothType();
    ASSERT_NE(record, nullptr);
    // Valid numbers run from 0 to count - 1, so count itself is the first one refused; the table
    // tests both sides of that edge.
    const int count = record->getNumDirections();
    vtkPolyData* shown = PanelTestAccess::GetDebugGeometry(*panel);
    const struct {
        std::string number;
        bool shows;
    } cases[] = {
        {"0", true}, {std::to_string(count - 1), true}, {std::to_string(count), false},
        {"-3", true},  // read as 0
        {"100000", false}, {"2147483647", false},
    };
    for (const auto& c : cases) {
        // Something shown before, so that "nothing" is seen to clear it.
        window->SetEditText(kBufferNumberEdit, "1");
        ASSERT_TRUE(window->RunCommand(kShowBufferFace));
        ASSERT_GT(shown->GetNumberOfPoints(), 0);
        window->SetEditText(kBufferNumberEdit, c.number);
        ASSERT_TRUE(window->RunCommand(kShowBufferFace));
        EXPECT_EQ(shown->GetNumberOfPoints() > 0, c.shows) << c.number;
        EXPECT_EQ(shown->GetNumberOfPolys() > 0, c.shows) << c.number;
    }
    // Tooth 8 has both neighbours: a line toward each besides the outline.
    window->SetEditText(kBufferNumberEdit, "0");
    ASSERT_TRUE(window->RunCommand(kShowBufferFace));
    // One line is the outline and two lead to the neighbours.
    EXPECT_EQ(shown->GetNumberOfLines(), 3);
    // Without a current tooth the command leaves the shown face.
    panel->CaseWindow().DeselectTooth(arch->GetTooth(8));
    ASSERT_EQ(panel->CaseWindow().GetSelectedTooth(), nullptr);
    // With a tooth selected, this number would clear the display, as the table above shows. The
    // face staying on proves that the command stops before it looks at the number.
    window->SetEditText(kBufferNumberEdit, std::to_string(count));
    ASSERT_TRUE(window->RunCommand(kShowBufferFace));
    EXPECT_GT(shown->GetNumberOfPoints(), 0);
    // The face belongs to this case: closing it leaves nothing over the next one.
    ASSERT_TRUE(panel->CaseWindow().CloseCase());
    // Fetched from the panel again rather than through the earlier pointer, as the case has been
    // closed in between.
    EXPECT_EQ(PanelTestAccess::GetDebugGeometry(*panel)->GetNumberOfPoints(), 0);
}

TEST_F(ToothDataSettings, TheLastToothOfAJawHasNoNeighbourInTheOtherJaw) {
    // The arch's order runs on from the last upper tooth to the first lower one.
    for (int slot : {arch->GetLastTooth(0, true), arch->GetFirstTooth(1, true), arch->GetFirstTooth(0, true),
                     arch->GetLastTooth(1, true)}) {
        ASSERT_NE(arch->GetTooth(slot), nullptr) << slot;
        // Each of these four teeth ends its jaw. Taking the neighbour from the arch's running
        // order alone would give a third line, crossing to the other jaw.
        Select(slot);
        window->SetEditText(kBufferNumberEdit, "0");
        ASSERT_TRUE(window->RunCommand(kShowBufferFace));
        // The outline and the one line toward the neighbour in its own jaw.
        EXPECT_EQ(PanelTestAccess::GetDebugGeometry(*panel)->GetNumberOfLines(), 2) << slot;
    }
}

// Upper and lower teeth alike: each line runs from within the tooth to
// within its neighbour, the ball between them.
TEST_F(ToothDataSettings, TheLinesTowardTheNeighboursRunBetweenTheTeeth) {
    // GetBounds fills in minimum and maximum for x, y and z in turn, so axis k uses entries 2k and
    // 2k + 1. Half a unit of slack is allowed on every side.
    auto inside = [&](int slot, const double p[3]) {
        double b[6];
        arch->GetTooth(slot)->GetBounds(b);
        for (int k = 0; k < 3; ++k)
            if (p[k] < b[2 * k] - 0.5 || p[k] > b[2 * k + 1] + 0.5) return false;
        return true;
    };
    for (int slot : {8, 24}) {
        SCOPED_TRACE(slot);
        Select(slot);
        window->SetEditText(kBufferNumberEdit, "0");
        ASSERT_TRUE(window->RunCommand(kShowBufferFace));
        vtkPolyData* shown = PanelTestAccess::GetDebugGeometry(*panel);
        // Asserted before points are read by index: the outline's four points and two for each
        // neighbour line make eight, and the loop reads points 4 to 7.
        ASSERT_EQ(shown->GetNumberOfLines(), 3);
        // After the outline (points 0-3): toward the next tooth, then the previous one.
        const int neighbours[2] = {arch->GetNextTooth(slot, true), arch->GetPreviousTooth(slot, true)};
        for (int side = 0; side < 2; ++side) {
            double from[3], to[3];
            // Side 0 uses points 4 and 5, side 1 points 6 and 7. The first of each pair must lie
            // in the selected tooth, the second in that neighbour.
            shown->GetPoint(4 + 2 * side, from);
            shown->GetPoint(5 + 2 * side, to);
            EXPECT_TRUE(inside(slot, from)) << side;
            EXPECT_TRUE(inside(neighbours[side], to)) << side;
        }
    }
}

TEST_F(ToothDataSettings, TheCheapBufferRebuildReturnsWithTheEngineReady) {
    ASSERT_TRUE(window->RunCommand(kRebuildSimpleBuffers));
    // Checked straight after the command with no event processing in between, so the engine must
    // be built by the time RunCommand returns.
    ASSERT_NE(arch->GetCollisionEngine(), nullptr);
    EXPECT_EQ(arch->GetTooth(8)->GetCollToothType()->getNumDirections(), 3);
    // Nothing is expected of the result; the run shows that detection can work with the
    // three-direction buffers.
    arch->DetectCollisions();
}

}  // namespace

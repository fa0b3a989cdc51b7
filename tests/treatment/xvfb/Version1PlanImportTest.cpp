// A plan of the system's first version imported on the program's panel: two
// plan files of the current form that load into their rows, and old files
// that are refused whole.
#include "support/PanelCaseFixture.h"

#include "app/CDisplayPanel.h"
#include "model/DentalArchAssembly.h"
#include "platform/fs.h"
#include "platform/ui.h"
#include "scene/OverlayRenderer.h"
#include "support/TestFolder.h"
#include "treatment/CDlgSaveFile.h"
#include "treatment/TreatmentParts.h"
#include "treatment/TreatmentTimelineTool.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::Answer;
using platform::Prompt;
using platform::PromptKind;
using Texts = std::vector<std::string>;

// 39 slot records of 153 bytes, 5967 in all. A record is two poses of 76 bytes and one more byte,
// left zero here.
constexpr int kBlobSize = 39 * 153;

// Builds an old plan file byte by byte: a header of 224 bytes, then one blob for each node. Tests
// change the fields, or patch the finished bytes, to get the variant they need.
struct OldFile {
    std::string caseText = "100001";
    // Nodes are counted as the run of 1s at the front, so {1, 1, 0} has two. A list shorter than
    // 20 must end in another value, because the counting loop reads on until it meets one.
    std::vector<unsigned char> marks = {1, 1, 0};
    std::vector<int> stepCounts = {10, 8};
    float start = 0.0f, step = 2.0f;
    // Slot 5 stands at x = start + step * the pose's index (node 0's first
    // pose 0, node 1's first 1 and second 2).
    std::string Bytes() const {
        // The header's tables set the limits: step counts at 44, marks at 124 and blob lengths at
        // 144 each have room for 20 entries, and the first blob starts at 224. The zero fill also
        // ends the case text.
        std::string bytes(224, '\0');
        std::memcpy(&bytes[4], caseText.data(), caseText.size());
        for (std::size_t i = 0; i < stepCounts.size(); ++i) std::memcpy(&bytes[44 + 4 * i], &stepCounts[i], 4);
        for (std::size_t i = 0; i < marks.size(); ++i) bytes[124 + i] = static_cast<char>(marks[i]);
        int blobs = 0;
        while (blobs < 20 && marks[std::size_t(blobs)] == 1) ++blobs;
        for (int i = 0; i < blobs; ++i) {
            std::memcpy(&bytes[144 + 4 * i], &kBlobSize, 4);
            std::string blob(kBlobSize, '\0');
            for (int s = 0; s < 39; ++s)
                for (int pose = 0; pose < 2; ++pose) {
                    // The end pose of one node equals the start pose of the next: with the
                    // defaults node 0 has x = 0 and 2, node 1 has 2 and 4. Two old nodes therefore
                    // hold three different positions.
                    const float x = s == 5 ? start + step * float(i + pose) : 0.0f;
                    // A 4 by 4 matrix row by row, with the shifts in entries 3, 7 and 11, followed
                    // by three more values in entries 16 to 18. Nineteen floats are the 76 bytes
                    // of a pose.
                    const float values[19] = {1, 0, 0, x, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0};
                    std::memcpy(&blob[s * 153 + pose * 76], values, sizeof values);
                }
            bytes += blob;
        }
        return bytes;
    }
};

class Version1PlanImport : public PanelCase {
protected:
    void SetUp() override {
        RegisterTreatmentParts(parts);
        Start(false);
        panel->OpenCase(WriteSample("case"));
        ASSERT_NE(panel->GetCase().Arch(), nullptr);
        tool = dynamic_cast<TreatmentTimelineTool*>(panel->GetOverlayRenderer()->GetTimeline());
        ASSERT_NE(tool, nullptr);
    }
    // The same file is overwritten on each call, so a test can run many variants, but only the
    // last one written exists.
    std::string Write(const std::string& bytes) {
        const std::string path = user / "old.tp";
        TestFolder::WriteFile(path, bytes);
        return path;
    }
    // Runs the import; the name dialog is answered with `answer`. Returns
    // the texts of the message boxes; *named tells whether the dialog came.
    Texts Import(const std::string& path, int answer = IDOK, bool* named = nullptr) {
        Texts boxes;
        bool dialog = false;
        // The responder answers prompts for as long as it is in scope, which covers the import.
        // Message boxes are recorded and confirmed; the `answer` argument goes to the dialog
        // alone.
        platform::Responder responder([&](const Prompt& p) -> std::optional<Answer> {
            if (p.kind == PromptKind::Dialog) {
                // Only the name dialog counts as having come. A dialog of another type fails the
                // test.
                dialog = dynamic_cast<CDlgSaveFile*>(p.dialog) != nullptr;
                EXPECT_TRUE(dialog);
                return Answer::Id(answer);
            }
            boxes.push_back(p.text);
            return Answer::Id(IDOK);
        });
        tool->GetTimeline()->ImportVersion1Plan(path, panel);
        if (named) *named = dialog;
        return boxes;
    }
    // Both jaws' folders go into one map, which works because the file name itself tells the jaw.
    // The map sorts by bytes, so the upper plan, with "UJ", comes before the lower one.
    std::map<std::string, std::string> Plans() const {
        std::map<std::string, std::string> plans;
        for (int jaw = 0; jaw < 2; ++jaw)
            for (const auto& e : fs::directory_iterator(panel->GetCase().GetPlanFolder(jaw)))
                plans[e.path().filename().string()] = TestFolder::ReadFile(e.path());
        return plans;
    }
    static float FloatAt(const std::string& bytes, int at) {
        float v;
        // The value is copied out byte by byte because an offset into a string need not be aligned
        // for a float.
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    }

    TreatmentTimelineTool* tool = nullptr;
};

TEST_F(Version1PlanImport, MarksOneOneZeroGiveTwoPlansOfThreeNodesThatLoadIntoTheirRows) {
    EXPECT_EQ(Import(Write(OldFile().Bytes())), Texts{});
    const std::string upperName = "100001UJ_(QZ)TP1", lowerName = "100001下_(QZ)TP1";
    const auto plans = Plans();
    ASSERT_EQ(plans.size(), 2u);
    const std::string& upper = plans.at(upperName);
    const std::string& lower = plans.at(lowerName);
    // Two old nodes become three: the start pose of each and the end pose of the last. A header of
    // 236 bytes and three nodes of 3760 give 11516.
    ASSERT_EQ(upper.size(), 236u + 3 * 3760u);
    ASSERT_EQ(lower.size(), upper.size());
    // The two plans carry the same poses for all slots and differ only in byte 44, the jaw. A
    // difference anywhere else stops the test at its offset.
    for (std::size_t i = 0; i < upper.size(); ++i)
        if (i != 44) {
            ASSERT_EQ(upper[i], lower[i]) << "byte " << i;
        }
    EXPECT_EQ(upper[44], 0);
    EXPECT_EQ(lower[44], 1);
    // Built from a bare pointer, the string stops at the first zero byte, so the text's terminator
    // is tested as well.
    EXPECT_EQ(std::string(upper.data() + 4), "100001");
    std::int32_t count = 0;
    std::memcpy(&count, upper.data() + 228, 4);
    EXPECT_EQ(count, 3);
    // Slot 5 moves 2 mm in each interval: 10 and 8 old steps give 0.5 mm.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(FloatAt(upper, 48 + 4 * i), 0.5f) << i;
        EXPECT_FLOAT_EQ(FloatAt(upper, 128 + 4 * i), 0.0f) << i;
        // Three nodes have two intervals, so the entries at 208 and 209 are set and the one at
        // 210, past the last interval, is not.
        EXPECT_EQ(upper[208 + i], 1) << i;
    }
    EXPECT_EQ(upper[210], 0);

    // Both load into their rows without a version message.
    TreatmentDataManagerActors* timeline = tool->GetTimeline();
    // This responder has no answers to give; it is here to record whether loading asks anything at
    // all.
    platform::Responder none{std::initializer_list<Answer>{}};
    EXPECT_TRUE(timeline->LoadPlan(panel->GetCase().GetPlanFolder(0), upperName, panel->GetCase().Arch()));
    EXPECT_TRUE(timeline->LoadPlan(panel->GetCase().GetPlanFolder(1), lowerName, panel->GetCase().Arch()));
    EXPECT_TRUE(none.Prompts().empty());
    for (int jaw = 0; jaw < 2; ++jaw) {
        TreatmentArchManager* row = timeline->GetArchManager(jaw);
        EXPECT_EQ(row->GetNodeCount(), 3) << jaw;
    }
    // The last node holds the end poses of the last old node.
    TreatmentNodeActor* last = timeline->GetArchManager(0)->GetFirstNode()->GetNext()->GetNext();
    double p[3];
    last->GetPoses()->GetTransform(5)->GetPosition(p);
    // Slot 5 ends at start + step × (1 + 1) = 0 + 2 × 2 = 4.
    EXPECT_FLOAT_EQ(float(p[0]), 4.0f);
}

TEST_F(Version1PlanImport, TheLastCountedNodeAlwaysBringsItsEndPoses) {
    OldFile file;
    // A third mark of 2 instead of 0 also ends the run after two nodes, and the file still holds
    // two blobs. The result must again be three nodes.
    file.marks = {1, 1, 2};
    EXPECT_EQ(Import(Write(file.Bytes())), Texts{});
    const auto plans = Plans();
    ASSERT_EQ(plans.size(), 2u);
    EXPECT_EQ(plans.begin()->second.size(), 236u + 3 * 3760u);
}

TEST_F(Version1PlanImport, TheCaseCheckIsASubstringTest) {
    // Each text occurs somewhere in the case's number 100001: "0000" from its second digit, and
    // the empty text in any string. Reaching the name dialog shows that the check passed, and
    // cancelling there keeps the folders empty for the next text.
    for (const char* text : {"100001", "0000", "1", ""}) {
        OldFile file;
        file.caseText = text;
        bool named = false;
        EXPECT_EQ(Import(Write(file.Bytes()), IDCANCEL, &named), Texts{}) << text;
        EXPECT_TRUE(named) << text;
    }
    // The test has a direction: "1000010" contains the case number but is not contained in it, so
    // it is refused.
    for (const char* text : {"100002", "1000010", "X"}) {
        OldFile file;
        file.caseText = text;
        // Starts as true so that the false expected below must have been set by the import run.
        bool named = true;
        EXPECT_EQ(Import(Write(file.Bytes()), IDOK, &named), Texts{"The Data Doesn't Match The Current Case!"}) << text;
        EXPECT_FALSE(named) << text;
    }
    EXPECT_TRUE(Plans().empty());
}

TEST_F(Version1PlanImport, DamagedFilesAreRefusedWholeAndWriteNothing) {
    const std::string good = OldFile().Bytes();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::string nanPose = good, shortBlob = good, hugeBlob = good, negativeBlob = good;
    // Past the header and slot 0 this is slot 1, then its end pose, then entry 3, the x shift:
    // byte 465. The damaged slot is not the one that moves, so poses at rest must be checked too.
    std::memcpy(&nanPose[224 + 153 + 76 + 12], &nan, 4);
    // One byte too few for 39 slots, a length far beyond the file's end, and a length below zero.
    // The huge one is put in the second entry, so the first blob is still sound when it is met.
    const int small = kBlobSize - 1, huge = 1 << 30, negative = -5;
    std::memcpy(&shortBlob[144], &small, 4);
    std::memcpy(&hugeBlob[148], &huge, 4);
    std::memcpy(&negativeBlob[144], &negative, 4);
    OldFile fifteen;
    fifteen.marks.assign(15, 1);
    fifteen.marks.push_back(0);
    OldFile none;
    // A first mark other than 1 gives no blobs at all, so the file is its 224 header bytes.
    none.marks = {0};
    OldFile backwards;
    backwards.stepCounts = {10, -8};
    // Entry k of the pose of slot 5 in node `node` (pose 0 its own, 1 its end).
    auto withEntry = [&](int node, int pose, int k, float v) {
        std::string bytes = good;
        // For node 1, end pose, entry 7 this is 224 + 5967 + 765 + 76 + 28 = 7060.
        std::memcpy(&bytes[224 + std::size_t(node) * kBlobSize + 5 * 153 + std::size_t(pose) * 76 + 4 * k], &v, 4);
        return bytes;
    };
    const std::vector<std::pair<std::string, std::string>> damaged = {
        {"a header under 224 bytes", good.substr(0, 223)},
        {"a blob under 39 slots", shortBlob},
        {"a blob past the end", hugeBlob},
        {"a negative blob length", negativeBlob},
        {"the file cut inside the last blob", good.substr(0, good.size() - 1)},
        {"a pose that is not a number", nanPose},
        {"15 old nodes", fifteen.Bytes()},
        {"no node", none.Bytes()},
        {"a negative step count", backwards.Bytes()},
        {"a pose shifted 1e9", withEntry(0, 0, 3, 1e9f)},
        {"an end pose shifted just beyond a case", withEntry(1, 1, 7, -1000.5f)},
        {"a pose entry of 3.4e38", withEntry(1, 0, 5, 3.4e38f)},
        {"a scaled pose", withEntry(0, 0, 10, 2.0f)},
        {"a sheared pose", withEntry(0, 1, 1, 0.5f)},
        {"a pose whose last row is no placement", withEntry(1, 1, 14, 1.0f)},
        {"a recorded turn of 1e9", withEntry(0, 0, 16, 1e9f)},
        {"a recorded turn of -3.4e38", withEntry(1, 1, 18, -3.4e38f)},
    };
    // The name dialog must not appear for any of these, so the whole file has to be checked before
    // the user is asked for anything, even when the damage sits in the last blob.
    for (const auto& [what, bytes] : damaged) {
        bool named = true;
        const std::string path = Write(bytes);
        const Texts said = Import(path, IDOK, &named);
        ASSERT_EQ(said.size(), 1u) << what;
        // Searching backwards from position 0 can match only at the start, so this tests how the
        // message begins. The path it must also mention is checked separately.
        EXPECT_EQ(said[0].rfind("The version 1.0 treatment plan is damaged", 0), 0u) << what << ": " << said[0];
        EXPECT_NE(said[0].find(path), std::string::npos) << what << ": " << said[0];
        EXPECT_FALSE(named) << what;
        EXPECT_TRUE(Plans().empty()) << what;
    }
    // Fourteen old nodes still make a plan of fifteen.
    OldFile fourteen;
    fourteen.marks.assign(14, 1);
    fourteen.marks.push_back(0);
    fourteen.stepCounts.assign(14, 5);
    EXPECT_EQ(Import(Write(fourteen.Bytes())), Texts{});
    ASSERT_EQ(Plans().size(), 2u);
    // The end pose of the last old node adds one, so 14 become 15 and the size is 236 + 15 × 3760
    // = 56636. Fifteen old nodes would make 16, which is refused above.
    EXPECT_EQ(Plans().begin()->second.size(), 236u + 15 * 3760u);

    // A file that does not open is passed over in silence.
    EXPECT_EQ(Import(user / "missing.tp"), Texts{});
}

TEST_F(Version1PlanImport, PlansThatWouldNotReadBackAreNeitherWrittenNorReportedAsImported) {
    // Sound poses 1800 mm apart in one step: a step size no plan holds.
    OldFile far;
    far.marks = {1, 0};
    far.stepCounts = {1};
    // The two poses of slot 5 lie at x = -900 and -900 + 1800 = 900. Each passes the check on
    // single poses, which refuses a shift of -1000.5 above; only the distance between them is too
    // great.
    far.start = -900.0f;
    far.step = 1800.0f;
    const std::string path = Write(far.Bytes());
    bool named = false;
    const Texts said = Import(path, IDOK, &named);
    // Unlike a damaged file, this one gets as far as the name dialog: the refusal comes after a
    // name has been given.
    EXPECT_TRUE(named);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].rfind("The version 1.0 treatment plan cannot be imported: its plans would not read back", 0), 0u)
        << said[0];
    EXPECT_NE(said[0].find(path), std::string::npos) << said[0];
    EXPECT_TRUE(Plans().empty());
    // Half as far still makes plans that load.
    far.step = 900.0f;
    // With a step of 900 the poses are -900 and 0, so the single step covers 900 mm.
    EXPECT_EQ(Import(Write(far.Bytes())), Texts{});
    EXPECT_EQ(Plans().size(), 2u);
}

TEST_F(Version1PlanImport, ACancelledNameDialogWritesNothing) {
    bool named = false;
    EXPECT_EQ(Import(Write(OldFile().Bytes()), IDCANCEL, &named), Texts{});
    EXPECT_TRUE(named);
    EXPECT_TRUE(Plans().empty());
}

TEST_F(Version1PlanImport, ABlankPlanNameIsRefusedAndTheNameGivenAfterIsUsed) {
    for (const char* blank : {"", "   "}) {
        SCOPED_TRACE(std::string("\"") + blank + "\"");
        // The folders are emptied before each blank name, so the second pass cannot pass on the
        // plans that the first one left behind.
        for (int jaw = 0; jaw < 2; ++jaw)
            for (const auto& e : fs::directory_iterator(panel->GetCase().GetPlanFolder(jaw))) fs::remove(e.path());
        Texts boxes;
        // Import cannot be used here because the dialog has to be worked, not just answered.
        platform::Responder responder([&](const Prompt& p) -> std::optional<Answer> {
            if (p.kind == PromptKind::Dialog) {
                auto* names = dynamic_cast<CDlgSaveFile*>(p.dialog);
                EXPECT_NE(names, nullptr);
                if (!names) return Answer::Id(IDCANCEL);
                names->NameEdit()->setText(QString::fromUtf8(blank));
                // Pressing OK on the blank name raises a message box, and that prompt comes back
                // into this same responder while the dialog is still being answered. The box is
                // recorded, the dialog stays open, and the next name is then accepted.
                names->OnOK();
                names->NameEdit()->setText(QStringLiteral("Tp2"));
                return Answer::Id(IDOK);
            }
            boxes.push_back(p.text);
            return Answer::Id(IDOK);
        });
        tool->GetTimeline()->ImportVersion1Plan(Write(OldFile().Bytes()), panel);
        EXPECT_EQ(boxes, Texts{CDlgSaveFile::kEmptyNameText});
        std::vector<std::string> names;
        for (const auto& [name, bytes] : Plans()) names.push_back(name);
        // The case number and the jaw's mark are put before the typed name, so one name gives two
        // different files.
        EXPECT_EQ(names, (std::vector<std::string>{"100001UJ_Tp2", "100001下_Tp2"}));
    }
}

TEST_F(Version1PlanImport, APlanThatCannotBeWrittenIsReportedAndNeitherAppears) {
    // A folder where the lower plan belongs.
    fs::create_directories(fs::path(panel->GetCase().GetPlanFolder(1)) / "100001下_(QZ)TP1" / "inside");
    // The folder standing at the lower plan's path has another one inside it, so it cannot be
    // replaced or removed as an empty folder could be.
    const Texts said = Import(Write(OldFile().Bytes()));
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].rfind("The treatment plans could not be written", 0), 0u) << said[0];
    // Nothing stands in the way of the upper plan, yet it must not be left behind: the two plans
    // appear together or not at all.
    EXPECT_TRUE(fs::is_empty(panel->GetCase().GetPlanFolder(0)));
    std::vector<std::string> lower;
    for (const auto& e : fs::directory_iterator(panel->GetCase().GetPlanFolder(1)))
        lower.push_back(e.path().filename().string());
    // The only entry left is the obstructing folder itself, so no partly written file may remain
    // beside it.
    EXPECT_EQ(lower, std::vector<std::string>{"100001下_(QZ)TP1"});
}

}  // namespace

// The height check's measuring without a window: the bar-code step against a
// recording case, the arm's recordings by focus, the pass rule, the check
// code and word, and the height report's bytes.
#include "analysis/CheckCode.h"
#include "analysis/HeightCompare.h"
#include "analysis/HeightVerification.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "support/TempEnv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// A case that notes what the measuring asks of it; its teeth have heights
// 5.0, 5.5, ... by slot.
struct RecordingCase : IHeightCase {
    // HasCase answers with this flag, a granted CloseCase clears it and OpenAtBarCodeStep sets it
    // to `opens`, so the measuring code sees a case that changes as it acts.
    bool open = false;
    bool closes = true;
    bool opens = true;
    // Empty means the case can be opened, which is what the tests get unless they set a text.
    std::string refusal;  // why the named case cannot be opened
    Calls calls;
    std::vector<std::pair<int, float>> teeth;
    bool HasCase() override { return open; }
    // The call is noted before the answer is known, so a refused close still shows in `calls` and
    // `open` keeps its value.
    bool CloseCase() override {
        calls.push_back("Close");
        if (closes) open = false;
        return closes;
    }
    // Leaves no trace in `calls`: asking whether a case can be opened does not count as touching
    // the case on show.
    std::string WhyNotOpenable(PathInfo&) override { return refusal; }
    void OpenAtBarCodeStep(PathInfo& info) override {
        calls.push_back("Open(" + info.GetBarCode() + ")");
        open = opens;
    }
    // The same teeth come back for either jaw. Only the noted text tells which jaw was asked for,
    // so a test must fill `teeth` to suit its bar code.
    std::vector<std::pair<int, float>> ToothHeights(bool lowerJaw) override {
        calls.push_back(lowerJaw ? "Heights(lower)" : "Heights(upper)");
        return teeth;
    }
    // Four ints of at most 11 characters with the fixed text make 55 characters, so 64 bytes hold
    // the longest note uncut.
    void ColourTooth(int tooth, int r, int g, int b) override {
        char text[64];
        std::snprintf(text, sizeof text, "Colour(%d,%d,%d,%d)", tooth, r, g, b);
        calls.push_back(text);
    }
};

// Gives the six decimals that the rows use for their texts, so a measured value can be compared as
// a string: F(9.0f) is "9.000000".
std::string F(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(v));
    return text;
}

// Ties the height check to the recording case and a private user folder. Rows come either straight
// from Measured or through a bar code with OpenCode.
class HeightVerify : public testing::Test {
protected:
    // Rows of teeth 1.. with the given differences already measured.
    void Measured(const std::vector<float>& differences) {
        // Measured runs several times within one test, and the loop below finds its new row by
        // index, so the rows have to start from none.
        check.Reset();
        for (std::size_t i = 0; i < differences.size(); ++i) {
            check.AddRow(std::to_string(i + 1), "5.000000");
            // The row is copied out, filled in and put back by index. With model 5.0 a difference
            // of 0.10 gives measured "5.100000" and difference "0.100000", as if the arm had
            // recorded it.
            HeightRow row = check.GetRows()[i];
            row.measured = F(5.0f + differences[i]);
            row.difference = F(differences[i]);
            row.state = HeightVerification::kMeasured;
            check.SetRowForTest(static_cast<int>(i), row);
        }
    }
    // The sample as case 12345 with n upper teeth, opened by its code.
    void OpenCode(const std::string& code, int teeth) {
        std::filesystem::create_directories(user / "toothdata/12345");
        // Tooth 1 gets 5.0, tooth 2 gets 5.5, and with eight teeth the last gets 8.5.
        for (int i = 0; i < teeth; ++i) scene.teeth.push_back({i + 1, 5.0f + 0.5f * i});
        const auto outcome = check.EnterBarCode(code, scene, user / "toothdata");
        EXPECT_TRUE(outcome.startArm);
        EXPECT_EQ(outcome.focus, HeightFocus::BaseHeight);
    }
    testsupport::IsolatedUserFolders user;
    HeightVerification check;
    RecordingCase scene;
};

TEST_F(HeightVerify, OnlyTheRowThatStraysFromTheOthersFails) {
    Measured({0.10f, 0.12f, 0.15f, 0.90f, 0.11f});
    EXPECT_FALSE(check.Evaluate(&scene));
    const auto& rows = check.GetRows();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // A failing row goes back to the waiting state "待测", so it can be measured again, while
        // the passing rows stay "已测".
        EXPECT_EQ(rows[i].result, i == 3 ? "不合格" : "合格");
        EXPECT_EQ(rows[i].state, i == 3 ? "待测" : "已测");
    }
    // The reference is the mean without the largest and smallest: 0.1267.
    EXPECT_NEAR(std::stof(rows[3].deviation), 0.90f - 0.38f / 3, 1e-5);
    EXPECT_NEAR(std::stof(rows[0].deviation), 0.10f - 0.38f / 3, 1e-5);
    // The teeth are coloured in row order by the tooth number in the row, so row index 3 is tooth
    // 4: red for the failure and white for a pass.
    const Calls colours = {"Colour(1,255,255,255)", "Colour(2,255,255,255)", "Colour(3,255,255,255)",
                           "Colour(4,255,0,0)", "Colour(5,255,255,255)"};
    EXPECT_EQ(scene.calls, colours);
}

TEST_F(HeightVerify, ThePassRuleAndItsLimits) {
    struct Case {
        const char* what;
        std::vector<float> differences;
        bool passes;
    };
    // In the first two cases the largest value and one zero are dropped, the reference is 0 and
    // the last row's deviation is its own difference. Three equal differences of 0.3 pass because
    // only the spread counts, not the common offset. Two rows have nothing left once the largest
    // and smallest are gone, so they fail.
    const std::vector<Case> cases = {
        {"a deviation of exactly 0.2 passes", {0.0f, 0.0f, 0.0f, 0.2f}, true},
        {"just over 0.2 fails", {0.0f, 0.0f, 0.0f, 0.2001f}, false},
        {"all equal", {0.3f, 0.3f, 0.3f}, true},
        {"two rows give no reference", {0.1f, 0.1f}, false},
        {"no rows", {}, false},
    };
    for (const Case& c : cases) {
        Measured(c.differences);
        // Evaluate takes a null case: the verdict is the same and there is no tooth to colour.
        EXPECT_EQ(check.Evaluate(nullptr), c.passes) << c.what;
    }
    // An unmeasured row, the first one too, fails without marking any row.
    for (int unmeasured : {0, 2}) {
        Measured({0.1f, 0.1f, 0.1f, 0.1f});
        HeightRow row = check.GetRows()[unmeasured];
        // Only the difference is emptied while the state still reads measured, so it is the
        // missing difference that makes the row count as unmeasured.
        row.difference.clear();
        check.SetRowForTest(unmeasured, row);
        EXPECT_FALSE(check.Evaluate(&scene)) << unmeasured;
        for (const HeightRow& r : check.GetRows()) EXPECT_EQ(r.result, "") << unmeasured;
    }
    // Both rounds passed the scene, so this shows that an incomplete measurement leaves the
    // teeth's colours alone too.
    EXPECT_TRUE(scene.calls.empty());
}

// The end code has six characters and would fail a length test made first. With no rows loaded it
// is still recognised and answers that there is no tooth file. The others have seven, nine and no
// characters, while a code that opens a case has eight, such as 12345005.
TEST_F(HeightVerify, TheEndCodeComesBeforeTheLengthTest) {
    struct Case {
        std::string code;
        const char* hint;
    };
    for (const Case& c : {Case{"000000", "牙齿文件不存在"}, Case{"1234500", "条形码信息不正确"},
                          Case{"123450050", "条形码信息不正确"}, Case{"", "条形码信息不正确"}}) {
        const auto outcome = check.EnterBarCode(c.code, scene, user / "toothdata");
        EXPECT_EQ(check.GetHint(), c.hint) << c.code;
        EXPECT_FALSE(outcome.startArm) << c.code;
        EXPECT_TRUE(check.GetRows().empty()) << c.code;
        if (c.code != "000000") EXPECT_EQ(outcome.focus, HeightFocus::BarCode) << c.code;
    }
    EXPECT_TRUE(scene.calls.empty()) << "no case was touched";
}

TEST_F(HeightVerify, ACodeOpensItsCaseAfterClosingTheOneOnShow) {
    scene.open = true;
    OpenCode("12345005", 4);
    // The order matters: the old case is closed before the new one opens, and the heights are read
    // only from the opened case. The sixth digit of the code picks the jaw, 0 for upper here and 1
    // for lower in 12345105.
    EXPECT_EQ(scene.calls, (Calls{"Close", "Open(12345005)", "Heights(upper)"}));
    ASSERT_EQ(check.GetRowCount(), 4);
    EXPECT_EQ(check.GetRows()[1].tooth, "2");
    EXPECT_EQ(check.GetRows()[1].model, "5.500000");
    EXPECT_EQ(check.GetPathInfo().GetCaseFolder(), user / "toothdata/12345");

    // A close that is refused stops the step: the case on show stays.
    scene.calls.clear();
    scene.closes = false;
    const auto outcome = check.EnterBarCode("12345105", scene, user / "toothdata");
    EXPECT_EQ(scene.calls, Calls{"Close"});
    EXPECT_FALSE(outcome.startArm);
    // The rows of the first code are gone although its case stays open, so after a refused close
    // there is nothing left to measure until a code is accepted.
    EXPECT_TRUE(check.GetRows().empty());
}

TEST_F(HeightVerify, ACodeOfACaseThatCannotBeOpenedLeavesTheCaseOnShow) {
    scene.open = true;
    // A code that is too short leaves its own hint behind, so the check further down can tell that
    // the refusal replaced it.
    check.EnterBarCode("1234", scene, user / "toothdata");
    ASSERT_EQ(check.GetHint(), "条形码信息不正确");
    // The reason has to be asked for before the close. Otherwise the user would lose the case on
    // show to a code that opens nothing.
    scene.refusal = "The tooth data file does not exist:\n/somewhere/54321";
    const auto outcome = check.EnterBarCode("54321005", scene, user / "toothdata");
    EXPECT_TRUE(scene.calls.empty()) << "the case on show was touched";
    EXPECT_TRUE(scene.open);
    EXPECT_EQ(check.GetHint(), scene.refusal) << "the bad code's hint stays";
    EXPECT_FALSE(outcome.startArm);
    EXPECT_TRUE(check.GetRows().empty());
}

TEST_F(HeightVerify, RecordingsFollowTheFocusAndStepBack) {
    OpenCode("12345005", 8);
    // Nothing is recorded while the bar code or another control has the focus.
    for (HeightFocus focus : {HeightFocus::BarCode, HeightFocus::Other}) {
        // The button answers with the focus to set next. Here that is the focus it was given, so
        // the control in use keeps it.
        EXPECT_EQ(check.ArmButton2(30.0f, focus, &scene), focus);
        for (const HeightRow& r : check.GetRows()) EXPECT_EQ(r.measured, "");
    }
    // With the base height focused the reading becomes the base that is later taken off each tip,
    // and the focus moves to the list so that the next press records a tooth.
    EXPECT_EQ(check.ArmButton2(20.0f, HeightFocus::BaseHeight, &scene), HeightFocus::List);
    EXPECT_EQ(check.GetBaseHeight(), 20.0f);
    // The tips 25.0 to 27.0 less the base of 20.0 give 5.0 to 7.0, just the model heights of the
    // first five teeth.
    for (int i = 0; i < 5; ++i) check.ArmButton2(25.0f + 0.5f * i, HeightFocus::List, &scene);
    // Row indexes count from 0: five recordings fill rows 0 to 4, and the current row is the next
    // one to be measured.
    ASSERT_EQ(check.GetCurrentRow(), 5);
    EXPECT_EQ(check.GetRows()[4].difference, F(7.0f - 7.0f));

    // Button 1 twice on row 5: the next recording writes row 3, then goes on at 5.
    check.ArmButton1(&scene);
    check.ArmButton1(&scene);
    EXPECT_EQ(check.GetCurrentRow(), 3);
    EXPECT_TRUE(check.GetRows()[3].selected);
    // The tip of 29.0 less the base of 20.0 is 9.0, which replaces the 6.5 of row 3. The measuring
    // then returns to row 5, where the stepping back began, so row 4 keeps its value and is not
    // asked for again.
    check.ArmButton2(29.0f, HeightFocus::List, &scene);
    EXPECT_EQ(check.GetRows()[3].measured, F(9.0f));
    EXPECT_EQ(check.GetCurrentRow(), 5);
    // Button 1 on row 0 stays there.
    for (int i = 0; i < 7; ++i) check.ArmButton1(&scene);
    EXPECT_EQ(check.GetCurrentRow(), 0);
}

TEST_F(HeightVerify, AfterThreeRemeasuringCyclesNothingMoreIsRecorded) {
    OpenCode("12345005", 5);
    check.ArmButton2(10.0f, HeightFocus::BaseHeight, &scene);
    // Tooth 4 (model 6.5) stands 0.9 mm too high; the last stays on the last row.
    const float heights[5] = {15.1f, 15.6f, 16.1f, 17.4f, 17.1f};
    for (float h : heights) check.ArmButton2(h, HeightFocus::List, &scene);
    // With rows loaded the end code judges the measurement. On a failure it sends the focus back
    // to the list, so the arm can go on at the failing row without a click.
    auto outcome = check.EnterBarCode("000000", scene, user / "toothdata");
    EXPECT_EQ(check.GetHint(), "高度不合格\n无法生成校验码");
    EXPECT_EQ(outcome.focus, HeightFocus::List);
    EXPECT_EQ(check.GetCurrentRow(), 3) << "the first failing row";
    EXPECT_TRUE(check.GetRows()[3].selected);
    // Each recording of the failing row jumps on; reaching the last row ends a cycle.
    for (int cycle = 1; cycle <= 3; ++cycle) {
        check.ArmButton2(17.4f, HeightFocus::List, &scene);
        // The current row stays at 4 from the first cycle on, so the count of passes is what tells
        // the cycles apart.
        EXPECT_EQ(check.GetPasses(), cycle);
        EXPECT_EQ(check.GetCurrentRow(), 4);
    }
    // A tip of 18.0 would give the last row a difference of 1.0, so a recording made after the
    // limit could not go unnoticed against this text.
    const std::string measured = check.GetRows()[4].difference;
    check.ArmButton2(18.0f, HeightFocus::List, &scene);
    EXPECT_EQ(check.GetHint(), "重复测量不能超过3次");
    EXPECT_EQ(check.GetRows()[4].difference, measured) << "no difference recorded";
    check.ArmButton2(16.0f, HeightFocus::List, &scene);
    // The current row can equal the row count, 5 here. It is then one past the last row and must
    // not be used as an index into the rows.
    EXPECT_EQ(check.GetCurrentRow(), check.GetRowCount());
}

TEST_F(HeightVerify, TheCheckCodeAndItsWord) {
    PathInfo info;
    info.SetBaseFolder(user / "toothdata");
    struct Case {
        const char* code;
        const char* check;
        int index;
    };
    // Check codes are compared as text because they can begin with 0 and differ in length, nine
    // characters for the first code and six for the third.
    for (const Case& c : {Case{"12345005", "061281410", 2}, Case{"12345105", "111713915", 99},
                          Case{"00000011", "031313", 109}, Case{"00000100", "191919", 103}}) {
        ASSERT_TRUE(info.SetBarCode(c.code)) << c.code;
        // A new object for each code, so no digits of the one before can carry over.
        CheckCode code;
        code.Build(info);
        EXPECT_EQ(code.GetCode(), c.check) << c.code;
        EXPECT_EQ(code.GetWordIndex(), c.index) << c.code;
    }
    // Words count from entry 1; index 0 shows the last entry.
    const std::string words = user / "word.txt";
    std::string list;
    // Each word carries its own position, so the word returned shows which entry was read. Every
    // seventh is followed by a line break and the rest by a space, so the list must be split at
    // both.
    for (int i = 1; i <= 204; ++i) list += "w" + std::to_string(i) + (i % 7 ? " " : "\n");
    ASSERT_TRUE(files::ReplaceFile(words, list));
    ASSERT_TRUE(check.LoadWordList(words));
    EXPECT_EQ(check.WordFor(2), "w2");
    EXPECT_EQ(check.WordFor(0), "w204");
    // Without a word list a valid index gives an empty word, not an error.
    HeightVerification missing;
    EXPECT_FALSE(missing.LoadWordList(user / "none.txt"));
    EXPECT_EQ(missing.WordFor(2), "");
}

TEST_F(HeightVerify, TheReportOfAPassedModel) {
    const std::string words = user / "word.txt";
    ASSERT_TRUE(files::ReplaceFile(words, "alpha beta gamma"));
    ASSERT_TRUE(check.LoadWordList(words));
    std::filesystem::create_directories(user / "toothdata/12345");
    scene.teeth = {{3, 6.25f}, {9, 7.5f}, {12, 6.0f}};
    // This code has word index 2, as in TheCheckCodeAndItsWord, so "beta" is the word of a passed
    // model.
    check.EnterBarCode("12345005", scene, user / "toothdata");
    check.ArmButton2(10.0f, HeightFocus::BaseHeight, &scene);
    for (float h : {16.35f, 17.62f, 16.05f}) check.ArmButton2(h, HeightFocus::List, &scene);
    // Judging the rows, choosing the word and writing the report all follow from this one end
    // code. The case folder must exist by then, as the report goes into it.
    check.EnterBarCode("000000", scene, user / "toothdata");
    EXPECT_EQ(check.GetHint(), "牙齿高度全部合格");
    EXPECT_EQ(check.GetWord(), "beta");

    std::string bytes;
    // The report is compared byte for byte, so column widths, CRLF line ends and float rounding
    // all count. The first deviation is a tiny negative number that rounds to zero but keeps its
    // sign, hence -0.000000.
    ASSERT_TRUE(files::ReadFile(user / "toothdata/12345/5u.txt", bytes));
    // Measured = tip minus base in floats, difference = measured minus model,
    // deviation = difference minus the mean without the largest and smallest
    // (here the one left: 0.100000); a tooth below 10 is led by a space.
    const std::string expected =
        "牙齿ID     模型高度          实测高度          高度差            标准差\r\n"
        " 3         6.250000         6.350000         0.100000         -0.000000\r\n"
        " 9         7.500000         7.620001         0.120001         0.020001\r\n"
        "12         6.000000         6.049999         0.049999         -0.050001\r\n";
    // The expected text is UTF-8 in this source while the file is written in GBK, so it is
    // converted before the comparison.
    EXPECT_EQ(bytes, text::Utf8ToGbk(expected));

    // A report that cannot be written is named in the hint.
    std::filesystem::remove_all(user / "toothdata/12345");
    // The rows are still measured, so the same end code passes again and fails only at the
    // writing.
    check.EnterBarCode("000000", scene, user / "toothdata");
    EXPECT_NE(check.GetHint().find("5u.txt"), std::string::npos) << check.GetHint();
}

TEST_F(HeightVerify, HeightFilesGiveRowsWithoutColours) {
    const std::string file = user / "heights.txt";
    ASSERT_TRUE(files::ReplaceFile(file, "牙齿ID 高度\n1   5.500000\n2   6.000000\n3   5.750000\n"));
    // The heading line gives no row: four lines make three rows.
    ASSERT_TRUE(check.ReadHeightFile(file));
    ASSERT_EQ(check.GetRowCount(), 3);
    EXPECT_EQ(check.GetRows()[2].model, "5.750000");
    check.ArmButton2(1.0f, HeightFocus::BaseHeight, &scene);
    // Less the base of 1.0 these tips equal the model heights, so each difference is 0 and the
    // rows pass.
    for (float h : {6.5f, 7.0f, 6.75f}) check.ArmButton2(h, HeightFocus::List, &scene);
    check.EnterBarCode("000000", scene, user / "toothdata");
    // Only the beginning of the hint is compared, as more text may follow it. The size counts
    // UTF-8 bytes, which is also what substr counts.
    EXPECT_EQ(check.GetHint().substr(0, std::string("牙齿高度全部合格").size()), "牙齿高度全部合格");
    EXPECT_EQ(check.GetWord(), "");
    // The recordings and the base height were given the scene, yet rows read from a file belong to
    // no open case and leave its teeth alone.
    EXPECT_TRUE(scene.calls.empty()) << "no tooth is coloured";
    EXPECT_FALSE(check.ReadHeightFile(user / "missing.txt"));
    EXPECT_EQ(check.GetHint(), "高度文件打开出错");
}

TEST_F(HeightVerify, DamagedHeightFilesChangeNothingAndTheHintNamesThem) {
    const std::string good = user / "good.txt";
    // Tooth 39 and a negative height are both valid. They also make the kept rows easy to tell
    // from those of the damaged files.
    ASSERT_TRUE(files::ReplaceFile(good, "牙齿ID 高度\n1   5.500000\n39   -6.250000\n"));
    ASSERT_TRUE(check.ReadHeightFile(good));
    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"a height that is not a number", "1   5.500000\n2   nan\n"},
        {"a height of minus infinity", "1   -inf\n"},
        {"a height beyond a float", "1   6e39\n"},
        {"a height beyond a case", "1   1000.5\n"},
        {"a height of plain text", "1   high\n"},
        {"a height followed by text", "1   5.5mm\n"},
        {"tooth number 500000", "500000   5.500000\n"},
        {"tooth number 40", "40   5.500000\n"},
        {"a negative tooth number", "-3   5.500000\n"},
        {"a tooth number followed by text", "3a   5.500000\n"},
    };
    // The good rows must survive each refused file. In the first case a valid line comes before
    // the bad one, so a reader that stored rows as it went would leave tooth 1 of the damaged file
    // behind.
    for (const auto& c : cases) {
        const std::string file = user / "damaged.txt";
        ASSERT_TRUE(files::ReplaceFile(file, c.text));
        EXPECT_FALSE(check.ReadHeightFile(file)) << c.what;
        EXPECT_EQ(check.GetHint(), HeightVerification::kDamagedFileHint + file) << c.what;
        ASSERT_EQ(check.GetRowCount(), 2) << c.what;
        EXPECT_EQ(check.GetRows()[1].tooth, "39") << c.what;
        EXPECT_EQ(check.GetRows()[1].model, "-6.250000") << c.what;
    }
    // The heights as the step export writes them read as they stand.
    ASSERT_TRUE(files::ReplaceFile(good, "1   0.000000\n2   -1000.000000\n39   1000.000000\n"));
    ASSERT_TRUE(check.ReadHeightFile(good));
    ASSERT_EQ(check.GetRowCount(), 3);
    EXPECT_EQ(check.GetRows()[1].model, "-1000.000000");
    EXPECT_EQ(check.GetRows()[2].tooth, "39");
}

}  // namespace

TEST_F(HeightVerify, TheDifferenceReportMatchesItsGoldenFile) {
    // Lower jaw, step 5; the last tooth is not measured yet and reads 0.
    std::filesystem::create_directories(user / "toothdata/12345");
    scene.teeth = {{18, 6.25f}, {19, 7.5f}, {20, 6.0f}, {21, 6.0f}};
    check.EnterBarCode("12345105", scene, user / "toothdata");
    check.ArmButton2(10.0f, HeightFocus::BaseHeight, &scene);
    // Three tips for four rows: 6.35, 7.4 and 6.05 are recorded and tooth 21 is left unmeasured,
    // which does not stop the report.
    for (float h : {16.35f, 17.4f, 16.05f}) check.ArmButton2(h, HeightFocus::List, &scene);
    ASSERT_TRUE(check.WriteDifferenceReport()) << check.GetHint();
    EXPECT_EQ(check.GetHint(), std::string("高度差报告已写入：") + check.DifferenceReportPath());

    std::string bytes, golden;
    // Only the case folder was made above, so the report has to create the folder "down" itself.
    ASSERT_TRUE(files::ReadFile(user / "toothdata/12345/down/5diff.txt", bytes));
    ASSERT_TRUE(files::ReadFile(std::string(MALVORA_TEST_DATA_DIR) + "/heights/5diff.txt", golden));
    EXPECT_EQ(bytes, golden);
}

TEST_F(HeightVerify, TheDifferenceReportOfOneRowAndOfNoFolder) {
    std::filesystem::create_directories(user / "toothdata/12345");
    scene.teeth = {{3, 6.25f}};
    check.EnterBarCode("12345007", scene, user / "toothdata");
    // Upper jaw: the up folder, made for the report; one row has no neighbour.
    ASSERT_TRUE(check.WriteDifferenceReport()) << check.GetHint();
    std::string bytes;
    ASSERT_TRUE(files::ReadFile(user / "toothdata/12345/up/7diff.txt", bytes));
    // The heading is written even when there is no pair of rows to compare.
    EXPECT_EQ(bytes, text::Utf8ToGbk("模型高度差        实测高度差\r\n"));

    // Without a case folder nothing is written and the hint says so.
    HeightVerification none;
    EXPECT_FALSE(none.WriteDifferenceReport());
    EXPECT_NE(none.GetHint().find("高度报告无法写入"), std::string::npos) << none.GetHint();
}

// The comparisons' arithmetic: a difference is the first value minus the
// second, a change (of any column) the second minus the first.
TEST(HeightCompareArithmetic, DifferencesAndChangesTakeTheirOrder) {
    const HeightCompare compare;
    struct Row {
        float a, b, difference, change;
    };
    const Row rows[] = {{16.35f, 6.25f, 10.1f, -10.1f}, {0.0f, 1.05f, -1.05f, 1.05f}, {-2.5f, -2.5f, 0.0f, 0.0f}};
    // The first row reads 16.35 - 6.25 = 10.1 as a difference and -10.1 as a change. Swapping the
    // arguments in one of the methods would turn the sign and show here.
    for (const Row& r : rows) {
        EXPECT_NEAR(compare.Difference(r.a, r.b), r.difference, 1e-5) << r.a << " " << r.b;
        EXPECT_NEAR(compare.Change(r.a, r.b), r.change, 1e-5) << r.a << " " << r.b;
        EXPECT_NEAR(compare.MeasuredChange(r.a, r.b), r.change, 1e-5) << r.a << " " << r.b;
    }
}

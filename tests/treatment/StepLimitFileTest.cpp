/*
 * Checks how a step-limit table gets from its text form into memory, from there into a binary
 * file, and back. The fixture builds a valid text in a temporary folder; the tests read it, damage
 * it or write it out, then compare values, file sizes or whole files. Tables of version 3 carry
 * four pairs of limits, linear and angular, while the older form carries one. A refused file must
 * leave the loaded table as it was, so the refusal tests load a good one first.
 */
#include "treatment/TreatmentStepArrInfos.h"

#include "tests/support/TempEnv.h"
#include "platform/fs.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

namespace stdfs = std::filesystem;

// gtest makes a new fixture for each test, so no test sees another's files. temp stands before dir
// because members are initialised in order of declaration and dir is taken from it.
struct StepLimitFiles : ::testing::Test {
    testsupport::TempFolder temp;
    stdfs::path dir = temp.path();
    std::string Write(const std::string& name, const std::string& bytes) {
        const auto p = dir / name;
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // its path is returned. A name used again replaces the earlier file.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    static std::string LimitLine(const std::string& label, const std::string& pair, int pairs = 32) {
        std::string line = label;
        for (int i = 0; i < pairs; ++i) line += (i ? "," : "") + pair;
        return line;
    }
    static std::string TextForm(const std::string& versionLine, bool withLimits = true) {
        // The version stands on the fourth line, the counts on the fifth to seventh, and the limit
        // lines start on the ninth. Without them the text is still enough for 2.9.9 but not for
        // 3.0.0.
        std::string t = "TreatmentStepArrInfos,2026-01-01\r\nfree\r\nfree\r\n" + versionLine + "\r\n";
        t += "Ax 2\r\nSt:3\r\nFi:2\r\nfree\r\n";
        if (withLimits) {
            t += LimitLine("PairA:  ", "10,0.5") + "\r\n";
            t += LimitLine("PairB:  ", "25,1.5") + "\r\n";
            t += LimitLine("PairC:  ", "5,0.25") + "\r\n";
            t += LimitLine("PairD:  ", "1,1") + "\r\n";
        }
        return t;
    }
};

TEST_F(StepLimitFiles, TextFormOfThePhasedTable) {
    TreatmentStepArrInfos s;
    ASSERT_TRUE(s.ReadText(Write("a.csv", TextForm("3.0.0"))));
    const StepLimitTable& t = *s.GetStepLimits();
    EXPECT_FLOAT_EQ(t.version, 3.0f);
    EXPECT_EQ(t.auxStepCount, 2);
    EXPECT_EQ(t.startStepCount, 3);
    EXPECT_EQ(t.finishStepCount, 2);
    for (int tooth = 1; tooth <= 31; ++tooth) {
        // A first argument of 0 picks the linear limit, 1 the angular one. The linear 10 of the
        // text becomes 10 / 100 = 0.1, while the angular 0.5 is taken as it is.
        EXPECT_FLOAT_EQ(t.GetRowA(0, tooth), 0.1f);
        EXPECT_FLOAT_EQ(t.GetRowA(1, tooth), 0.5f);
        EXPECT_FLOAT_EQ(t.GetRowB(0, tooth), 0.25f);  // 25 hundredths
        EXPECT_FLOAT_EQ(t.GetRowC(1, tooth), 0.25f);
    }
    // Tooth 32 has no entry of its own: it takes tooth 17's.
    EXPECT_FLOAT_EQ(t.GetRowB(0, 32), t.GetRowB(0, 17));

    const std::string out = (dir / "out.dat").string();
    ASSERT_TRUE(s.WriteBinary(out));
    // A 16-byte header and eight rows of 32 four-byte floats: 16 + 8 * 128 = 1040.
    EXPECT_EQ(stdfs::file_size(out), 1040u);
    TreatmentStepArrInfos back;
    ASSERT_TRUE(back.ReadBinary(out));
    const std::string again = (dir / "again.dat").string();
    ASSERT_TRUE(back.WriteBinary(again));
    std::string a, b;
    files::ReadFile(out, a);
    files::ReadFile(again, b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(back.GetStepLimits()->startStepCount, 3);
    EXPECT_FLOAT_EQ(back.GetStepLimits()->Limit(3, 0, 5), 0.01f);
}

TEST_F(StepLimitFiles, VersionLines) {
    // The second part counts tenths and the third hundredths: 2.9.9 is 2 + 0.9 + 0.09 = 2.99. The
    // x counts as zero, so 3.x.5 gives 3.05, and an empty line falls back to 1.0.
    struct Case {
        const char* line;
        float version;
    } cases[] = {{"3.0.0", 3.0f}, {"2.9.9", 2.99f}, {"3", 3.0f}, {"", 1.0f}, {"3.x.5", 3.05f}};
    for (const Case& c : cases) {
        TreatmentStepArrInfos s;
        ASSERT_TRUE(s.ReadText(Write("v.csv", TextForm(c.line)))) << c.line;
        EXPECT_FLOAT_EQ(s.GetStepLimitVersion(), c.version) << c.line;
    }
}

TEST_F(StepLimitFiles, OlderTextFormFillsOnlyPairB) {
    TreatmentStepArrInfos s;
    ASSERT_TRUE(s.ReadText(Write("old.csv", TextForm("2.9.9", false))));
    const StepLimitTable& t = *s.GetStepLimits();
    // The text does hold the counts 2, 3 and 2, but below version 3 they are not taken over. Pair
    // A then has no row, so its pointer is null and has to be tested before use.
    EXPECT_EQ(t.startStepCount, 0);
    EXPECT_EQ(t.finishStepCount, 0);
    EXPECT_EQ(t.auxStepCount, 0);
    EXPECT_EQ(t.GetRowPtrA(0), nullptr);
    ASSERT_NE(t.GetRowPtrB(0), nullptr);
    for (int i = 0; i < 32; ++i) {
        EXPECT_FLOAT_EQ(t.GetRowPtrB(0)[i], 0.2f);
        EXPECT_FLOAT_EQ(t.GetRowPtrB(1)[i], 1.0f);
    }
    const std::string out = (dir / "old.dat").string();
    ASSERT_TRUE(s.WriteBinary(out));
    // The same 16-byte header with pair B's two rows only: 16 + 2 * 128 = 272.
    EXPECT_EQ(stdfs::file_size(out), 272u);
    TreatmentStepArrInfos back;
    ASSERT_TRUE(back.ReadBinary(out));
    EXPECT_FLOAT_EQ(back.GetStepLimitVersion(), 2.99f);
    EXPECT_FLOAT_EQ(back.GetStepLimits()->GetRowPtrB(1)[7], 1.0f);
}

TEST_F(StepLimitFiles, RefusedTextLeavesTheTableAlone) {
    TreatmentStepArrInfos s;
    ASSERT_TRUE(s.ReadText(Write("good.csv", TextForm("3.0.0"))));
    const std::string bad[] = {"", "TreatmentStepArr\r\n", "Something else\r\n",
                               TextForm("3.0.0", false)};  // phased, but no limit lines
    for (const std::string& text : bad) {
        // The one queued answer closes the message box. The responder is made anew for each text,
        // so the single prompt counted below comes from this read.
        platform::Responder answers({platform::Answer::Id(IDOK)});
        EXPECT_FALSE(s.ReadText(Write("bad.csv", text)));
        ASSERT_EQ(answers.Prompts().size(), 1u);
        EXPECT_EQ(answers.Prompts()[0].text, "Wrong File Format!");
        EXPECT_EQ(s.GetStepLimits()->startStepCount, 3);
        EXPECT_FLOAT_EQ(s.GetStepLimits()->GetRowA(0, 4), 0.1f);
    }
    EXPECT_FALSE(s.ReadText((dir / "missing.csv").string()));
}

TEST_F(StepLimitFiles, TablesNoPlanCanUseAreRefusedWhole) {
    TreatmentStepArrInfos source;
    ASSERT_TRUE(source.ReadText(Write("good.csv", TextForm("3.0.0"))));
    ASSERT_TRUE(source.WriteBinary((dir / "phased.dat").string()));
    TreatmentStepArrInfos older;
    ASSERT_TRUE(older.ReadText(Write("old.csv", TextForm("2.9.9", false))));
    ASSERT_TRUE(older.WriteBinary((dir / "older.dat").string()));
    std::string phased, old;
    files::ReadFile((dir / "phased.dat").string(), phased);
    files::ReadFile((dir / "older.dat").string(), old);
    ASSERT_EQ(phased.size(), 1040u);
    ASSERT_EQ(old.size(), 272u);
    // Takes the bytes by value, so the base stays whole for the next case. Exactly four bytes are
    // copied from v: pass a float or a 32-bit integer.
    auto with = [](std::string b, std::size_t offset, auto v) {
        std::memcpy(&b[offset], &v, 4);
        return b;
    };
    // Row r of the phased form starts at 16 + 128 r; tooth t at 4 t within it.
    const struct {
        // Rows alternate between linear and angular through pairs A to D, so row 3 is B's angular
        // row, and tooth 9 in it lies at 16 + 384 + 36 = 436.
        const char* what;
        std::string bytes;
    } binary[] = {
        {"NaN version", with(phased, 4, NAN)},
        {"NaN version (older form)", with(old, 4, NAN)},
        {"start count -1", with(phased, 8, std::int32_t(-1))},
        {"finish count -5", with(phased, 12, std::int32_t(-5))},
        {"start count 2147483647", with(phased, 8, std::int32_t(2147483647))},
        {"angular limit 1e-43", with(phased, 16 + 128 * 3 + 4 * 9, 1e-43f)},
        {"linear limit -1", with(phased, 16 + 128 * 2 + 4 * 9, -1.0f)},
        {"linear limit 0.001", with(phased, 16 + 4 * 12, 0.001f)},
        {"NaN limit of pair C", with(phased, 16 + 128 * 5 + 4 * 31, NAN)},
        {"NaN in pair D", with(phased, 16 + 128 * 7 + 4 * 3, NAN)},
        {"infinite limit (older form)", with(old, 16 + 4 * 8, INFINITY)},
        {"zero limit (older form)", with(old, 16 + 128 + 4 * 30, 0.0f)},
    };
    for (const auto& c : binary) {
        SCOPED_TRACE(c.what);
        TreatmentStepArrInfos s;
        ASSERT_TRUE(s.ReadText(Write("kept.csv", TextForm("3.0.0"))));
        // s holds the good table, so a refusal that had already taken over the header or some rows
        // would show up as a difference between after and phased.
        EXPECT_FALSE(s.ReadBinary(Write("bad.dat", c.bytes)));
        const std::string out = (dir / "after.dat").string();
        ASSERT_TRUE(s.WriteBinary(out));
        std::string after;
        files::ReadFile(out, after);
        EXPECT_EQ(after, phased);
    }
    // Entry 0 belongs to no tooth and pair D is never read: any finite value passes.
    TreatmentStepArrInfos s;
    EXPECT_TRUE(s.ReadBinary(Write("zero.dat", with(with(phased, 16, 0.0f), 16 + 128 * 6 + 4 * 5, -3.0f))));

    // Each text case: what of the valid form is written otherwise.
    const struct {
        const char* valid;
        const char* damaged;
    } texts[] = {
        {"PairB:  25,1.5", "PairB:  nan,6"},
        {"PairC:  5,0.25,5,0.25", "PairC:  5,0.25,12,1e30"},
        {"PairA:  10,0.5,10", "PairA:  10,0.5,-INFINITY"},
        {"St:3", "St:-1"},
        {"Fi:2", "Fi:2147483647"},
        {"Fi:2", "Fi:99999999999"},
        {"PairB:  25,1.5,25", "PairB:  25,1.5,0"},
    };
    for (const auto& c : texts) {
        std::string text = TextForm("3.0.0");
        // find has to succeed here, since replace throws on npos. Only the first match changes: in
        // PairC that reaches the second pair, tooth 1's, whose 1e30 is finite and still refused.
        text.replace(text.find(c.valid), std::strlen(c.valid), c.damaged);
        SCOPED_TRACE(c.damaged);
        TreatmentStepArrInfos t;
        ASSERT_TRUE(t.ReadText(Write("kept.csv", TextForm("3.0.0"))));
        platform::Responder answers({platform::Answer::Id(IDOK)});
        EXPECT_FALSE(t.ReadText(Write("bad.csv", text)));
        ASSERT_EQ(answers.Prompts().size(), 1u);
        EXPECT_EQ(answers.Prompts()[0].text, "Wrong File Format!");
        EXPECT_EQ(t.GetStepLimits()->finishStepCount, 2);
        EXPECT_FLOAT_EQ(t.GetStepLimits()->GetRowB(0, 1), 0.25f);
        EXPECT_FLOAT_EQ(t.GetStepLimits()->GetRowC(1, 1), 0.25f);
    }
}

TEST_F(StepLimitFiles, LimitLinePieces) {
    float lin[32] = {}, ang[32] = {};
    // Blanks before a number, text after it, an empty piece, pairs past the row.
    std::string line = "Label:  10, 0.5x,,7";
    // Entries 0 and 1 are taken by the pieces above, so 30 of these 40 pairs fill entries 2 to 31.
    // The last ten must be dropped without writing past the arrays.
    for (int i = 0; i < 40; ++i) line += ",30,3";
    TreatmentStepArrInfos::ParseLimitLine(line, lin, ang);
    EXPECT_FLOAT_EQ(lin[0], 0.1f);
    EXPECT_FLOAT_EQ(ang[0], 0.5f);
    EXPECT_FLOAT_EQ(lin[1], 0.0f);
    EXPECT_FLOAT_EQ(ang[1], 7.0f);
    EXPECT_FLOAT_EQ(lin[31], 0.3f);
}

TEST_F(StepLimitFiles, BinarySizes) {
    TreatmentStepArrInfos s;
    ASSERT_TRUE(s.ReadText(Write("a.csv", TextForm("3.0.0"))));
    // 10240 bytes or more: the defaults.
    TreatmentStepArrInfos big;
    // If these bytes were parsed, four times 0x40 would read as a version near 3.004, so the 1.0
    // below shows that the contents were not used.
    ASSERT_TRUE(big.ReadBinary(Write("big.dat", std::string(10240, '\x40'))));
    EXPECT_FLOAT_EQ(big.GetStepLimitVersion(), 1.0f);
    EXPECT_FLOAT_EQ(big.GetStepLimits()->GetRowPtrB(0)[3], 0.2f);
    EXPECT_EQ(big.GetStepLimits()->GetRowPtrA(0), nullptr);

    // 10239 bytes are parsed.
    const std::string out = (dir / "p.dat").string();
    ASSERT_TRUE(s.WriteBinary(out));
    std::string bytes;
    files::ReadFile(out, bytes);
    bytes.resize(10239, '\0');
    TreatmentStepArrInfos parsed;
    ASSERT_TRUE(parsed.ReadBinary(Write("p2.dat", bytes)));
    EXPECT_FLOAT_EQ(parsed.GetStepLimitVersion(), 3.0f);
    EXPECT_EQ(parsed.GetStepLimits()->finishStepCount, 2);

    // Too short for its version: refused, table untouched.
    files::ReadFile(out, bytes);
    // Nothing at all, one byte short of the header, the header alone, and one byte short of the
    // 1040 that version 3 needs.
    for (std::size_t size : {0u, 15u, 16u, 1039u}) {
        EXPECT_FALSE(parsed.ReadBinary(Write("short.dat", bytes.substr(0, size)))) << size;
        EXPECT_FLOAT_EQ(parsed.GetStepLimitVersion(), 3.0f);
    }
    EXPECT_FALSE(parsed.ReadBinary((dir / "none.dat").string()));
    // A writer that cannot write says so.
    EXPECT_FALSE(s.WriteBinary((dir / "no-such-folder" / "x.dat").string()));
}

}  // namespace

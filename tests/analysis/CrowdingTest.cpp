// The crowding analysis: where double-clicked arch points go, the lengths and
// differences as shown, Crowd.dat, and the Bolton sums and indices.
#include "analysis/CDlgShowCrowded.h"
#include "analysis/Crowded.h"
#include "analysis/CrowdingRules.h"
#include "core/NurbsCurve.h"
#include "model/ToothActor.h"
#include "platform/fs.h"
#include "support/SampleArch.h"
#include "support/TempEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace {

// Drives the crowding rules at three levels: free functions on a bare NurbsCurve, a Crowded model
// that holds the points per jaw, and a hidden CDlgShowCrowded that shows the numbers as text.
// Points enter through InsertArchPoint or AddArchPoint, and the results are read back as x
// coordinates, lengths, edit texts or raw file bytes. Jaw index 0 is the upper and 1 the lower
// throughout. The model needs its current jaw set before points are added, and the dialog needs
// CreateHidden and SetModel before its texts are read.
std::vector<Vector3f> Points(const NurbsCurve& curve) {
    std::vector<Vector3f> out;
    for (int i = 0; i < curve.GetControlPointCount(); ++i) {
        float x, y, z;
        curve.GetControlPointXYZ(i, &x, &y, &z);
        out.emplace_back(x, y, z);
    }
    return out;
}

// Compares by x alone, which is enough because the order of the points is what the tests check; a
// y or z that went astray would not show here.
std::vector<float> Xs(const NurbsCurve& curve) {
    std::vector<float> xs;
    for (const Vector3f& p : Points(curve)) xs.push_back(p.x);
    return xs;
}

void Click(NurbsCurve& curve, float x, float y) {
    const float p[3] = {x, y, 0};
    crowding::InsertArchPoint(curve, p);
}

// Copies the four raw bytes of each integer, so the result has the byte order of the machine, the
// same as a struct or array written straight to disk. Together with Floats it builds the expected
// and the damaged contents of Crowd.dat.
std::string Int32s(std::initializer_list<std::int32_t> ints) {
    std::string s;
    for (std::int32_t v : ints) s.append(reinterpret_cast<const char*>(&v), 4);
    return s;
}

std::string Floats(std::initializer_list<float> floats) {
    std::string s;
    for (float v : floats) s.append(reinterpret_cast<const char*>(&v), 4);
    return s;
}

}  // namespace

TEST(CrowdingArchPoints, FirstTwoAppendThenNearSegmentGoesBetweenAndFarAppends) {
    NurbsCurve curve;
    Click(curve, 0, 0);
    Click(curve, 30, 0);
    EXPECT_EQ(Xs(curve), (std::vector<float>{0, 30}));
    // Within 20 mm of the segment, projecting inside it.
    Click(curve, 10, 19);
    EXPECT_EQ(Xs(curve), (std::vector<float>{0, 10, 30}));
    // Projects inside the last segment but 25 mm away: extends the line at its nearer end.
    Click(curve, 20, -25);
    EXPECT_EQ(Xs(curve), (std::vector<float>{0, 10, 30, 20}));
    // Beyond the first point and nearer to the first segment than to the last: goes first.
    Click(curve, -40, 0);
    EXPECT_EQ(Xs(curve).front(), -40);
}

// Removal depends on two measures: how far along the segment the click projects, and how far
// across it lies. The first click is about 1.55 mm from the point itself, yet it removes it,
// because 1.5 / 30 gives t 0.05 and the offset across is 0.4 mm. The last case changes just the
// offset, to 0.6 mm, and so becomes an insertion.
TEST(CrowdingArchPoints, AClickOnAPointRemovesIt) {
    struct Case {
        const char* name;
        float x, y;
        std::vector<float> left;
    } cases[] = {
        // 0.4 mm across the first segment at t 0.05 from the first point.
        {"first point", 1.5f, 0.4f, {30, 60}},
        // The inner point is the end of the earlier segment (t 0.95 there).
        {"inner point", 28.5f, 0.4f, {0, 60}},
        {"last point", 58.5f, -0.4f, {0, 30}},
        // 0.6 mm away: a new point between, not a removal.
        {"too far to remove", 1.5f, 0.6f, {0, 1.5f, 30, 60}},
    };
    for (const Case& c : cases) {
        NurbsCurve curve;
        // The points are added directly, not through Click, so the starting curve does not depend
        // on the insertion rule under test.
        for (float x : {0.0f, 30.0f, 60.0f}) curve.AddControlPoint(x, 0, 0);
        Click(curve, c.x, c.y);
        EXPECT_EQ(Xs(curve), c.left) << c.name;
    }
}

// The two equal points make a segment of length 0, and projecting onto it would divide 0 by 0. The
// click at x 15 must therefore be placed by the second segment, between the points at 0 and 30.
TEST(CrowdingArchPoints, ZeroLengthSegmentsAreSkipped) {
    NurbsCurve curve;
    curve.AddControlPoint(0, 0, 0);
    curve.AddControlPoint(0, 0, 0);
    curve.AddControlPoint(30, 0, 0);
    Click(curve, 15, 2);
    EXPECT_EQ(Xs(curve), (std::vector<float>{0, 0, 15, 30}));
    for (const Vector3f& p : Points(curve)) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(CrowdingNumbers, LengthsAndDifferencesAreCutTowardZero) {
    EXPECT_FLOAT_EQ(crowding::CutToHundredths(35.678f), 35.67f);
    // The float nearest 1.15 is about 1.14999998, so cutting gives 1.14. The product with 100 has
    // to be taken in more than float precision: in float it rounds to exactly 115 and the result
    // would be 1.15.
    EXPECT_FLOAT_EQ(crowding::CutToHundredths(1.15f), 1.14f);
    // Toward zero, not down: rounding down would give -1.24.
    EXPECT_FLOAT_EQ(crowding::CutToHundredths(-1.238f), -1.23f);
    // A small negative value must lose its sign along with its digits, or the dialog would show
    // "-0.00". The next check feeds the formatter an uncut value for the same reason.
    EXPECT_EQ(crowding::FormatHundredths(crowding::CutToHundredths(-0.005f)), "0.00");
    EXPECT_EQ(crowding::FormatHundredths(-0.001f), "0.00");

    CDlgShowCrowded dialog;
    ASSERT_TRUE(dialog.CreateHidden(nullptr));
    Crowded model;  // no teeth: every sum 0
    dialog.SetModel(&model);
    dialog.UpdateValues();
    dialog.SetArchLength(0, 40);
    // The difference is the tooth sum minus the arch length, here 0 - 40, so a negative figure
    // means more arch than teeth.
    EXPECT_EQ(dialog.GetEditText(CDlgShowCrowded::kUpperDifference), "-40.00");
    EXPECT_EQ(dialog.GetEditText(CDlgShowCrowded::kUpperLength), "40.00");
    // No upper sum, no index.
    EXPECT_EQ(dialog.GetEditText(CDlgShowCrowded::kIndex33), "--");
    // With an upper sum of 0 the ratio has no denominator, and a placeholder stands in for the
    // division.
    EXPECT_EQ(dialog.GetEditText(CDlgShowCrowded::kIndex66), "--");
}

TEST(CrowdingNumbers, ArchLengthIsThePolylineCut) {
    Crowded model;
    CDlgShowCrowded dialog;
    ASSERT_TRUE(dialog.CreateHidden(nullptr));
    // Model and dialog are linked in both directions. Through this link AddArchPoint brings the
    // length field up to date, which is why no UpdateValues call follows before the text is read.
    model.SetWindow(&dialog);
    dialog.SetModel(&model);
    model.SetCurrentJaw(1);
    for (float x : {0.0f, 20.0f, 35.678f}) {
        const float p[3] = {x, 0, 0};
        model.AddArchPoint(p);
    }
    // The segments add up to 20 + 15.678 = 35.678, and the cut is already in the stored length,
    // not just in the displayed text.
    EXPECT_FLOAT_EQ(model.GetArchLength(1), 35.67f);
    EXPECT_EQ(dialog.GetEditText(CDlgShowCrowded::kLowerLength), "35.67");
    EXPECT_EQ(model.GetLineData(1)->GetNumberOfPoints(), 3);
    EXPECT_EQ(model.GetLineData(1)->GetNumberOfLines(), 2);
    // Points go to the current jaw alone, so the upper line stays empty.
    EXPECT_EQ(model.GetLineData(0)->GetNumberOfPoints(), 0);
}

TEST(CrowdFile, OneUpperPointIsTwentyBytesAndReadsBack) {
    testsupport::TempFolder folder;
    const std::string path = folder.path() + "/Crowd.dat";
    Crowded written;
    written.SetCurrentJaw(0);
    const float p[3] = {1, 2, 3};
    written.AddArchPoint(p);
    ASSERT_TRUE(written.SaveFile(path, nullptr));
    std::string bytes;
    ASSERT_TRUE(files::ReadFile(path, bytes));
    // The layout is two 32-bit counts, upper then lower, followed by three floats a point: 2 * 4 +
    // 3 * 4 = 20 bytes. There is no header or version field, so a change of layout would make
    // existing files unreadable.
    EXPECT_EQ(bytes, Int32s({1, 0}) + Floats({1, 2, 3}));

    Crowded read;
    ASSERT_TRUE(read.LoadFile(path));
    EXPECT_EQ(Xs(read.GetArchPoints(0)), (std::vector<float>{1}));
    EXPECT_EQ(read.GetArchPoints(1).GetControlPointCount(), 0);
    // A folder that does not exist: nothing written, and said so with the file.
    std::string reason;
    const std::string missing = folder.path() + "/missing/Crowd.dat";
    EXPECT_FALSE(written.SaveFile(missing, &reason));
    EXPECT_NE(reason.find(missing), std::string::npos) << reason;
}

TEST(CrowdFile, DamagedFilesChangeNothing) {
    testsupport::TempFolder folder;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The size has to be exactly 8 + 12 * (upper + lower) bytes. "short" announces two points and
    // needs 32 bytes but has 20; "longer" needs 20 and has 24. The other entries with counts fail
    // on a negative count or on a coordinate that is not finite or lies too far out, and 1000.5 is
    // already too far.
    const std::map<std::string, std::string> damaged = {
        {"short", Int32s({2, 0}) + Floats({1, 2, 3})},
        {"longer", Int32s({1, 0}) + Floats({1, 2, 3, 4})},
        {"negative count", Int32s({-1, 1}) + Floats({1, 2, 3})},
        {"not a number", Int32s({1, 0}) + Floats({1, nan, 3})},
        {"a point at 3.4e38", Int32s({1, 1}) + Floats({1, 2, 3, 3.4e38f, 0, 0})},
        {"a point at -3.4e38", Int32s({1, 0}) + Floats({-3.4e38f, 2, 3})},
        {"a point 1e9 out", Int32s({2, 0}) + Floats({1, 2, 3, 0, 1e9f, 0})},
        {"a point just beyond a case", Int32s({0, 1}) + Floats({0, 0, -1000.5f})},
        {"no counts", "abc"},
    };
    for (const auto& [name, bytes] : damaged) {
        const std::string path = folder.path() + "/" + name + ".dat";
        ASSERT_TRUE(files::ReplaceFile(path, bytes));
        Crowded model;
        model.SetCurrentJaw(0);
        // Two points with a length of 10 are in place before the load, so a reader that cleared or
        // half filled the model before finding the damage would be caught.
        for (float x : {0.0f, 10.0f}) {
            const float p[3] = {x, 0, 0};
            model.AddArchPoint(p);
        }
        EXPECT_FALSE(model.LoadFile(path)) << name;
        EXPECT_EQ(Xs(model.GetArchPoints(0)), (std::vector<float>{0, 10})) << name;
        EXPECT_FLOAT_EQ(model.GetArchLength(0), 10) << name;
    }
    // No points at all: read, the lengths kept.
    const std::string empty = folder.path() + "/empty.dat";
    ASSERT_TRUE(files::ReplaceFile(empty, Int32s({0, 0})));
    Crowded model;
    const float p[3] = {5, 0, 0}, q[3] = {0, 0, 0};
    model.SetCurrentJaw(0);
    model.AddArchPoint(p);
    model.AddArchPoint(q);
    EXPECT_TRUE(model.LoadFile(empty));
    EXPECT_EQ(model.GetArchPoints(0).GetControlPointCount(), 0);
    // The load empties the points but leaves the length at 5, so a length can outlast the points
    // it was measured from.
    EXPECT_FLOAT_EQ(model.GetArchLength(0), 5);
}

TEST(Bolton, KnownCrownWidthsGiveTheNormIndices) {
    // Per side from the midline: central, lateral, canine, premolars, first molar.
    const float upper[6] = {9.0f, 7.0f, 9.0f, 7.0f, 6.5f, 11.5f};
    // The widths are chosen for round sums. Upper 3-3 is 2 * 25 = 50 and lower 2 * 19.3 = 38.6,
    // ratio 0.772; upper 6-6 is 2 * 50 = 100 and lower 2 * 45.65 = 91.3, ratio 0.913.
    const float lower[6] = {5.5f, 6.0f, 7.8f, 7.2f, 7.35f, 11.8f};
    std::map<int, float> widths;
    for (int k = 0; k < 6; ++k) {
        widths[8 - k] = widths[9 + k] = upper[k];
        widths[24 - k] = widths[25 + k] = lower[k];
    }
    // Second and third molars count in no range.
    for (int slot : {1, 2, 15, 16, 17, 18, 31, 32}) widths[slot] = 10.0f;
    std::set<int> extracted;
    // Captures by reference, so the later erase and insert calls change what the next
    // ComputeBolton sees. The count test comes first because operator[] would add a missing slot
    // with width 0.
    auto width = [&](int slot) -> std::optional<float> {
        if (!widths.count(slot) || extracted.count(slot)) return std::nullopt;
        return widths[slot];
    };
    crowding::BoltonSums sums = crowding::ComputeBolton(width);
    EXPECT_NEAR(sums.ratio33, 0.772, 1e-5);
    EXPECT_NEAR(sums.ratio66, 0.913, 1e-5);
    EXPECT_EQ(crowding::FormatIndex(sums.sum33[1], sums.sum33[0]), "0.77");
    EXPECT_EQ(crowding::FormatIndex(sums.sum66[1], sums.sum66[0]), "0.91");
    EXPECT_FLOAT_EQ(sums.sum55[0], 2 * (9.0f + 7.0f + 9.0f + 7.0f + 6.5f));

    widths.erase(1);
    widths.erase(32);
    crowding::BoltonSums withoutMolars = crowding::ComputeBolton(width);
    EXPECT_EQ(withoutMolars.sum66[0], sums.sum66[0]);
    EXPECT_EQ(withoutMolars.sum33[1], sums.sum33[1]);

    extracted.insert(8);
    crowding::BoltonSums after = crowding::ComputeBolton(width);
    // Extracting slot 8 takes its 9 mm out of the three upper sums, 50 to 41, 100 to 91 and 77 to
    // 68, while the lower sums stay as they were.
    EXPECT_FLOAT_EQ(after.sum33[0], sums.sum33[0] - 9.0f);
    EXPECT_FLOAT_EQ(after.sum66[0], sums.sum66[0] - 9.0f);
    EXPECT_FLOAT_EQ(after.sum55[0], sums.sum55[0] - 9.0f);
    EXPECT_EQ(after.sum33[1], sums.sum33[1]);
}

TEST(Bolton, SampleCaseSumsItsCrownWidths) {
    fixtures::SampleArch sample(false);
    ASSERT_TRUE(sample.arch);
    // As opening a case measures them.
    sample.arch->ResetPoseAndMoveFrames();
    sample.arch->ComputeToothWidths();
    Crowded model;
    model.SetDentalArch(sample.arch);
    model.ComputeBolton();
    // Adds in rising slot order. The sums are later compared for exact equality, and float
    // addition can give another last digit in another order, so this loop and the model have to
    // add alike.
    auto widthSum = [&](int from, int to) {
        float s = 0;
        for (int slot = from; slot <= to; ++slot)
            if (ToothActor* t = sample.arch->GetTooth(slot)) s += t->GetWidthX();
        return s;
    };
    const struct {
        const char* name;
        float got, expected;
        int from, to;
    } sums[] = {
        {"upper 3-3", model.GetSum3to3(0), 45.0f, 6, 11},   {"lower 3-3", model.GetSum3to3(1), 35.0f, 22, 27},
        {"upper 6-6", model.GetSum6to6(0), 92.0f, 3, 14},   {"lower 6-6", model.GetSum6to6(1), 85.0f, 19, 30},
        {"upper 5-5", model.GetSum5to5(0), 72.0f, 4, 13},   {"lower 5-5", model.GetSum5to5(1), 63.0f, 20, 29},
    };
    for (const auto& s : sums) {
        EXPECT_NEAR(s.got, s.expected, 0.25) << s.name;
        EXPECT_EQ(s.got, widthSum(s.from, s.to)) << s.name;
    }
    CDlgShowCrowded dialog;
    ASSERT_TRUE(dialog.CreateHidden(nullptr));
    dialog.SetModel(&model);
    dialog.UpdateValues();
    // The nominal sums give 35 / 45 = 0.778 and 85 / 92 = 0.924.
    EXPECT_EQ(dialog.GetEditText(CDlgShowCrowded::kIndex33), "0.78");
    EXPECT_EQ(dialog.GetEditText(CDlgShowCrowded::kIndex66), "0.92");
}

TEST(CrowdingModel, ShownItDrawsTheCurrentJawsLineAndPicks) {
    Crowded model;
    model.SetCurrentJaw(1);
    EXPECT_FALSE(model.IsPickEnabled());
    model.SetVisible(true);
    EXPECT_TRUE(model.IsLineVisible(1));
    EXPECT_FALSE(model.IsLineVisible(0));
    EXPECT_TRUE(model.IsPickEnabled());
    // Switching jaws while shown moves the visible line over at once. Hiding turns off the line
    // and the picking but keeps the chosen jaw.
    model.SelectJaw(0);
    EXPECT_TRUE(model.IsLineVisible(0));
    EXPECT_FALSE(model.IsLineVisible(1));
    model.SetVisible(false);
    EXPECT_FALSE(model.IsLineVisible(0));
    EXPECT_FALSE(model.IsPickEnabled());
    EXPECT_EQ(model.GetCurrentJaw(), 0);
}

// The arch-form chart: the standard text file, chart files, pair moves.
#include "model/ArchFormChart.h"

#include "core/NurbsCurve.h"
#include "model/OcclusalPlane.h"
#include "platform/ui.h"
#include "scene/TextLabelFollower.h"
#include "support/TestFolder.h"
#include "tests/support/ExpectNear.h"

#include <gtest/gtest.h>

#include <vtkLinearTransform.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using testsupport::ExpectNear;

namespace {

// Seven points from one back end of the arch to the other, mirrored about x = 0, with point 3 at
// the front. The tests lean on that order: points 0 and 6 are one pair and move together. They
// also lean on the spelling, since "0,6" occurs once and is searched for to replace the front
// point, and on the length of the first line.
const char* const kStandard =
    "AFC standard arch form\r\n"
    "x,y\r\n"
    "-25,-30\r\n"
    "-20,-10\r\n"
    "-12,2\r\n"
    "0,6\r\n"
    "12,2\r\n"
    "20,-10\r\n"
    "25,-30\r\n";

// New() hands back an object that already carries one reference. Take adopts that reference,
// whereas a plain assignment would add a second one that nobody releases.
vtkSmartPointer<ArchFormChart> NewChart() { return vtkSmartPointer<ArchFormChart>::Take(ArchFormChart::New()); }

// A flat plane z = 0 for both jaws.
struct FlatPlane {
    // Loading takes the address of this plane, so the struct has to stay alive for the length of
    // every load that uses it.
    OcclusalPlane plane;
    // The three points of each jaw share z = 0. Points read from the text have z = 0 as well, so
    // projecting them onto the plane leaves them in place and the tests can compare against the
    // numbers in the file.
    FlatPlane() {
        for (int jaw = 0; jaw < 2; ++jaw) {
            plane.SetPlanePoints(jaw, Vector3d(-20, -30, 0), Vector3d(0, 5, 0), Vector3d(20, -30, 0));
            plane.RefreshPoints(jaw, false);
        }
    }
};

// Writes the standard file into the folder and loads it for the jaw.
bool LoadStandard(ArchFormChart* chart, const TestFolder& folder, FlatPlane& flat, int jaw) {
    // The file is written anew on each call, so what a test left under this name does not matter.
    // The result has to be checked by the caller, because a refused load leaves no standard points
    // to test against.
    const auto file = folder.path() / "StandardArchForm.txt";
    TestFolder::WriteFile(file, kStandard);
    return chart->LoadStandardArchForm(jaw, file.c_str(), &flat.plane);
}

}  // namespace

// Each case feeds two point lines and compares the first two parsed points. In "7,12.5,-3" the
// leading 7 is dropped and (12.5, -3) remains. A lone field is a y: "9" after "3,4" takes over x =
// 3 and gives (3, 9), while "-4" as the very first line has no x to take over and gives (0, -4).
TEST(ArchFormChartText, FieldsGiveTheLastTwoAsXAndY) {
    struct Case {
        const char* lines;
        Vector3d first, second;
    } cases[] = {
        {"12.5,-3\n7,12.5,-3\n", {12.5, -3, 0}, {12.5, -3, 0}},
        {"-4\n1,2\n", {0, -4, 0}, {1, 2, 0}},              // one field first: x = 0
        {"3,4\n9\n", {3, 4, 0}, {3, 9, 0}},                // one field: x kept
        {" 1.5 , 2.5\r\n+3,-1e1\n", {1.5, 2.5, 0}, {3, -10, 0}},
    };
    for (const Case& c : cases) {
        // Two header lines, the two lines of the case and five fillers make exactly seven points.
        // With fewer the parser would refuse the text and the fields would never be compared.
        const std::string text = std::string("AFC\nignored\n") + c.lines + "0,0\n0,0\n0,0\n0,0\n0,0\n";
        Vector3d p[7];
        ASSERT_TRUE(ArchFormChart::ParseStandardArchForm(text, p, nullptr)) << c.lines;
        ExpectNear(p[0], c.first, 1e-12);
        ExpectNear(p[1], c.second, 1e-12);
    }
}

TEST(ArchFormChartText, DamagedStandardFilesAreRefused) {
    Vector3d p[7];
    std::string reason;
    // The mark has two letters swapped while the seven points are sound, so the refusal can come
    // from the first line alone. The next two texts have three points and no lines at all.
    EXPECT_FALSE(ArchFormChart::ParseStandardArchForm("ACF\nx\n1,1\n1,1\n1,1\n1,1\n1,1\n1,1\n1,1\n", p, &reason));
    EXPECT_EQ(reason, "Wrong File Format!");
    EXPECT_FALSE(ArchFormChart::ParseStandardArchForm("AFC\nx\n1,1\n1,1\n1,1\n", p, &reason));
    EXPECT_FALSE(ArchFormChart::ParseStandardArchForm("", p, &reason));
    // Numbers that are not finite, or beyond 1000 mm, in any spelling.
    const std::string seven = "1,1\n2,1\n3,1\n4,1\n5,1\n6,1\n7,1\n";
    // The spellings cover both kinds of refusal: values that are not finite, among them 1e400,
    // which is too large for a double, and finite ones out of range, where 1001 lies just past the
    // limit.
    for (const char* line : {"nan,6", "12,1e30", "NaN,1", "inf,1", "1,-Infinity", "1e400,2", "1001,0", "4,nan(1)"}) {
        std::string text = "AFC\nx\n" + seven;
        text.replace(text.find("3,1"), 3, line);
        reason.clear();
        EXPECT_FALSE(ArchFormChart::ParseStandardArchForm(text, p, &reason)) << line;
        EXPECT_NE(reason.find("line 5"), std::string::npos) << reason;
    }
    // More than seven point lines: the first seven are kept.
    std::string nine = "AFC\nx\n";
    for (int i = 0; i < 9; ++i) nine += std::to_string(i) + ",1\n";
    ASSERT_TRUE(ArchFormChart::ParseStandardArchForm(nine, p, nullptr));
    // The x values run from 0 to 8. Keeping the last seven lines instead of the first would give 8
    // here.
    EXPECT_EQ(p[6].x, 6.0);
}

// A good load comes first so that every refused load after it has a state to preserve. Point 3 and
// the number of control points are checked again after refusals to show that neither the chart's
// points nor its curve were touched.
TEST(ArchFormChartFiles, StandardFileLoadsProjectedAndABadOneChangesNothing) {
    TestFolder folder;
    FlatPlane flat;
    auto chart = NewChart();
    ASSERT_TRUE(LoadStandard(chart, folder, flat, 1));
    ExpectNear(chart->GetControlPoint(3), Vector3d(0, 6, 0), 1e-9);
    EXPECT_EQ(chart->GetCurve()->GetControlPointCount(), 7);
    ASSERT_NE(chart->GetCurvePolyLine(), nullptr);
    // The polyline is a sampling of the curve, so its 100 points are independent of the seven
    // control points.
    EXPECT_EQ(chart->GetCurvePolyLine()->GetNumberOfPoints(), 100);
    EXPECT_STREQ(chart->GetLabel(0)->GetText(), "c");
    EXPECT_STREQ(chart->GetLabel(3)->GetText(), "a");

    const auto bad = folder.path() / "bad.txt";
    // The first line of the standard text is 22 characters plus its line end, 24 in all. Skipping
    // them and writing "XYZ" keeps everything but the mark, which must then be the cause of the
    // refusal.
    TestFolder::WriteFile(bad, std::string("XYZ\n") + (kStandard + 24));
    // The responder answers the message box and records its text. It has to exist before the load
    // that raises the prompt.
    platform::Responder responder({platform::Answer::Id(IDOK)});
    EXPECT_FALSE(chart->LoadStandardArchForm(1, bad.c_str(), &flat.plane));
    // An assertion rather than an expectation, because the next line indexes the first prompt.
    ASSERT_EQ(responder.Prompts().size(), 1u);
    EXPECT_EQ(responder.Prompts()[0].text, "Wrong File Format!");
    ExpectNear(chart->GetControlPoint(3), Vector3d(0, 6, 0), 1e-9);
    EXPECT_EQ(chart->GetCurve()->GetControlPointCount(), 7);
    EXPECT_FALSE(chart->LoadStandardArchForm(1, (folder.path() / "none.txt").c_str(), &flat.plane));

    // A NaN control point: refused with a message naming the file; the curve stays.
    std::string text = kStandard;
    text.replace(text.find("0,6"), 3, "nan,6");
    TestFolder::WriteFile(bad, text);
    // A second responder starts its own record, so the count below covers this load alone and not
    // the earlier message about the format.
    platform::Responder named({platform::Answer::Id(IDOK)});
    EXPECT_FALSE(chart->LoadStandardArchForm(1, bad.c_str(), &flat.plane));
    ASSERT_EQ(named.Prompts().size(), 1u);
    EXPECT_NE(named.Prompts()[0].text.find(bad.string()), std::string::npos) << named.Prompts()[0].text;
    ExpectNear(chart->GetControlPoint(3), Vector3d(0, 6, 0), 1e-9);
    EXPECT_EQ(chart->GetCurve()->GetControlPointCount(), 7);
}

// A save needs a user transform: the chart that was merely loaded is refused, and after
// SetUserTransform the same call succeeds. The file stores the placement beside the points, and
// loading applies it to the points, so the chart read back holds moved points and no transform.
// The second half patches single values of that file to find what the reader refuses.
TEST(ArchFormChartFiles, SavedWithAMoveReadsBackMovedWithoutTransform) {
    TestFolder folder;
    FlatPlane flat;
    auto chart = NewChart();
    ASSERT_TRUE(LoadStandard(chart, folder, flat, 0));
    const auto file = folder.path() / "up.ac";
    // Only loaded: nothing to save.
    EXPECT_FALSE(chart->SaveFile(file.string()));
    // A refused save must not leave an empty or partial file behind, since a later opening would
    // pick it up.
    EXPECT_FALSE(std::filesystem::exists(file));
    vtkNew<vtkTransform> move;
    move->Translate(10, 0, 0);
    chart->SetUserTransform(move);
    ASSERT_TRUE(chart->SaveFile(file.string()));
    const std::string bytes = TestFolder::ReadFile(file);
    // The layout is a 16-byte header, a 4 x 4 matrix of floats (64 bytes) and seven points of
    // three floats (84 bytes): 16 + 64 + 84 = 164.
    ASSERT_EQ(bytes.size(), 164u);
    float n;
    // The point count is stored as a float in the last four bytes of the header. Copying the bytes
    // avoids reading a float through a char pointer.
    std::memcpy(&n, bytes.data() + 12, 4);
    EXPECT_EQ(n, 7.0f);

    auto again = NewChart();
    ASSERT_TRUE(again->LoadFile(file.c_str()));
    EXPECT_EQ(again->GetUserTransform(), nullptr);
    for (int i = 0; i < 7; ++i)
        ExpectNear(again->GetControlPoint(i), chart->GetControlPoint(i) + Vector3d(10, 0, 0), 1e-5);

    // Damaged files change nothing.
    std::string wrongCount = bytes, shortBody = bytes.substr(0, 100), zero = bytes;
    // Both patches keep the file at its full 164 bytes, so the count itself has to be judged and
    // not merely the size.
    const float eight = 8.0f, none = 0.0f;
    std::memcpy(&wrongCount[12], &eight, 4);
    std::memcpy(&zero[12], &none, 4);
    std::string nanCount = bytes;
    const float nan = std::nanf("");
    std::memcpy(&nanCount[12], &nan, 4);
    // Works on a copy, so each damaged file differs from the sound one in a single float.
    auto withFloat = [&bytes](std::size_t at, float v) {
        std::string b = bytes;
        std::memcpy(&b[at], &v, 4);
        return b;
    };
    // Matrix element (r, c) lies at 16 + 4 * (4r + c): index 3 is the x shift, 5 is on the
    // diagonal and 13 is in the last row. Points start at byte 80 with 12 bytes each, so the first
    // entry, 80 + 24 + 4 = 108, is the y of point 2.
    const std::string values[] = {
        withFloat(16 + 64 + 12 * 2 + 4, std::nanf("")),  // a NaN control point
        withFloat(16 + 4 * 5, std::nanf("")),            // a NaN in the stored matrix
        withFloat(16 + 4 * 3, 1e9f),                     // a shift of 1e9 mm
        withFloat(16 + 4 * 1, 0.5f),                     // a sheared matrix
        withFloat(16 + 4 * 13, 1.0f),                    // a projective last row
        withFloat(16 + 64 + 12 * 6, -2000.0f),           // a point beyond 1000 mm
    };
    // Each is named to the user.
    platform::Responder answers([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
    // The chart already holds the moved points from the good load. Finding point 0 unchanged after
    // each refusal shows that nothing is taken over before the whole file has been judged.
    for (const std::string& damaged : values) {
        TestFolder::WriteFile(file, damaged);
        EXPECT_FALSE(again->LoadFile(file.c_str()));
        ExpectNear(again->GetControlPoint(0), chart->GetControlPoint(0) + Vector3d(10, 0, 0), 1e-5);
    }
    // These fail by count or by size rather than by a coordinate. "short" has five bytes and does
    // not even fill the header.
    for (const std::string& damaged : {wrongCount, shortBody, zero, nanCount, std::string("short")}) {
        TestFolder::WriteFile(file, damaged);
        EXPECT_FALSE(again->LoadFile(file.c_str())) << damaged.size();
        ExpectNear(again->GetControlPoint(0), chart->GetControlPoint(0) + Vector3d(10, 0, 0), 1e-5);
    }
    // Six files with a bad value and five with a bad count or size, one message each.
    ASSERT_EQ(answers.Prompts().size(), 11u);
    for (const platform::Prompt& p : answers.Prompts())
        EXPECT_NE(p.text.find("The arch form file " + file.string() + " is damaged"), std::string::npos) << p.text;
    // A chart scaled by the library's scale command stays a chart.
    std::string scaled = bytes;
    // Indices 0, 5 and 10 are the three scale factors on the diagonal. Doubling all of them is an
    // even scale, unlike the shear refused above, and index 15 has to stay 1.
    for (int i : {0, 5, 10}) {
        const float twice = 2.0f;
        std::memcpy(&scaled[16 + 4 * i], &twice, 4);
    }
    TestFolder::WriteFile(file, scaled);
    EXPECT_TRUE(again->LoadFile(file.c_str()));
    // Any reserved bytes.
    std::string header = bytes;
    // The twelve bytes before the point count are filled. The count at byte 12 stays 7, otherwise
    // the file would be refused for that.
    std::memset(&header[0], 0x5a, 12);
    TestFolder::WriteFile(file, header);
    EXPECT_TRUE(again->LoadFile(file.c_str()));
}

TEST(ArchFormChartEdit, PairMovesWidenAndNarrow) {
    TestFolder folder;
    FlatPlane flat;
    auto chart = NewChart();
    ASSERT_TRUE(LoadStandard(chart, folder, flat, 0));
    // Taken before the first move, as the reference for both the widening and the way back.
    const Vector3d p0 = chart->GetControlPoint(0), p6 = chart->GetControlPoint(6);
    // The amount applies to each point of the pair, so 0.5 moves points 0 and 6 by 0.5 each and
    // their distance grows by 1.0.
    chart->MovePointPair(0.5f, 0);
    EXPECT_NEAR((chart->GetControlPoint(0) - chart->GetControlPoint(6)).Length(), (p0 - p6).Length() + 1.0, 1e-6);
    EXPECT_NEAR((chart->GetControlPoint(0) - p0).Length(), 0.5, 1e-6);
    // The marker has to follow its control point in the same call. GetPosition returns a pointer
    // into the prop, so it is read before the next move.
    const double* at = chart->GetMarker(0)->GetPosition();
    ExpectNear(Vector3d(at[0], at[1], at[2]), chart->GetControlPoint(0), 1e-12);
    chart->MovePointPair(-0.5f, 0);
    ExpectNear(chart->GetControlPoint(0), p0, 1e-6);
    ExpectNear(chart->GetControlPoint(6), p6, 1e-6);
    // Tolerance zero: the front point belongs to no part of this pair and must not pick up even a
    // rounding error.
    ExpectNear(chart->GetControlPoint(3), Vector3d(0, 6, 0), 0.0);
}

namespace {

// The standard text with one point line replaced.
std::string StandardWith(const std::string& line, const std::string& by) {
    std::string text = kStandard;
    // The newline before and the line end after make this match a whole line, so "20,-10" is not
    // found inside "-20,-10". The + 1 keeps the newline in place. The line has to exist in the
    // standard text: without a match, npos + 1 wraps to 0 and the start of the file would be
    // overwritten.
    text.replace(text.find("\n" + line + "\r\n") + 1, line.size(), by);
    return text;
}

// A chart file as the program writes it: the header, a placement and the
// seven points.
std::string ChartBytes(const std::vector<Vector3d>& points, double dx) {
    // Zero filling sets the reserved bytes and every matrix element not written below. The list of
    // points must hold at least seven.
    std::string bytes(ArchFormChart::kHeaderSize + 64 + 12 * 7, '\0');
    auto put = [&bytes](std::size_t at, float v) { std::memcpy(&bytes[at], &v, 4); };
    put(12, 7.0f);
    // Steps of five hit indices 0, 5, 10 and 15, the diagonal, which makes an identity matrix
    // before the shift goes in at index 3.
    for (int i = 0; i < 4; ++i) put(16 + 4 * (5 * i), 1.0f);
    put(16 + 4 * 3, static_cast<float>(dx));
    for (int k = 0; k < 7; ++k)
        for (int c = 0; c < 3; ++c) put(16 + 64 + 12 * k + 4 * c, static_cast<float>(points[k][c]));
    return bytes;
}

// The raw points, without the user transform. Two such lists taken before and after a load show
// whether it changed anything.
std::vector<Vector3d> ControlPoints(ArchFormChart* chart) {
    std::vector<Vector3d> out;
    for (int k = 0; k < 7; ++k) out.push_back(chart->GetControlPoint(k));
    return out;
}

// The points as the chart shows them: through its user transform.
std::vector<Vector3d> ShownPoints(ArchFormChart* chart) {
    std::vector<Vector3d> out;
    for (const Vector3d& p : ControlPoints(chart)) {
        // The result starts out as the point itself, so a chart without a user transform gives its
        // points unmoved.
        double in[3] = {p.x, p.y, p.z}, shown[3] = {p.x, p.y, p.z};
        if (vtkLinearTransform* user = chart->GetUserTransform()) user->TransformPoint(in, shown);
        out.emplace_back(shown[0], shown[1], shown[2]);
    }
    return out;
}

const std::vector<Vector3d> kDoubledBack = {{-25, -30, 0}, {-20, -10, 0}, {-12, 2, 0}, {0, 6, 0},
                                            {12, 2, 0},    {-20, -10, 0}, {25, -30, 0}};
// Two points at the origin stand where the front point was. Everything after them slides back by
// one place, and (25, -30) falls off the end of the seven.
const std::vector<Vector3d> kPadded = {{-25, -30, 0}, {-20, -10, 0}, {-12, 2, 0}, {0, 0, 0},
                                       {0, 0, 0},     {12, 2, 0},    {20, -10, 0}};

}  // namespace

// One rule for the standard text and the chart file: what the text reader
// refuses, the chart reader refuses too, each naming the file; the chart the
// text reader accepts is saved into a file read back equal.
TEST(ArchFormChartRule, TheTextAndTheChartFileAreHeldToOneRule) {
    // Each case gives the same chart twice, as text for one reader and as points for the other,
    // with a single verdict that both readers have to reach.
    const struct {
        const char* what;
        std::string text;
        std::vector<Vector3d> points;  // what a chart of that text holds
        bool sound;
    } cases[] = {
        {"the standard form", kStandard, {{-25, -30, 0}, {-20, -10, 0}, {-12, 2, 0}, {0, 6, 0}, {12, 2, 0}, {20, -10, 0},
                                          {25, -30, 0}}, true},
        {"the sixth point doubling back onto the second", StandardWith("20,-10", "-20,-10"), kDoubledBack, false},
        {"a point \"0,-\" padded with blanks past a line", StandardWith("0,6", "0,-" + std::string(600, ' ')), kPadded,
         false},
        {"a point \"0,-\" padded with NULs past a line", StandardWith("0,6", "0,-" + std::string(600, '\0')), kPadded,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder folder;
        FlatPlane flat;
        auto chart = NewChart();
        // The sound form is loaded first, so that a refused text has points it could wrongly
        // replace.
        ASSERT_TRUE(LoadStandard(chart, folder, flat, 0));
        const std::vector<Vector3d> before = ControlPoints(chart);

        const auto text = folder.path() / "other.txt";
        TestFolder::WriteFile(text, c.text);
        platform::Responder textAnswers([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
        EXPECT_EQ(chart->LoadStandardArchForm(0, text.c_str(), &flat.plane), c.sound);

        const auto file = folder.path() / "UArchDoctor.ac";
        // The shift of 10 in the stored matrix tells the two routes apart: the chart read from
        // this file must hold the points moved by 10 in x, while the one from the text holds them
        // as written.
        TestFolder::WriteFile(file, ChartBytes(c.points, 10.0));
        auto reader = NewChart();
        // Declared after the text has been loaded, so each responder records the prompts of one
        // reader.
        platform::Responder fileAnswers([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
        EXPECT_EQ(reader->LoadFile(file.c_str()), c.sound);

        if (c.sound) {
            EXPECT_TRUE(textAnswers.Prompts().empty());
            EXPECT_TRUE(fileAnswers.Prompts().empty());
            for (int k = 0; k < 7; ++k) {
                ExpectNear(chart->GetControlPoint(k), c.points[k], 1e-9);
                ExpectNear(reader->GetControlPoint(k), c.points[k] + Vector3d(10, 0, 0), 1e-5);
            }
            continue;
        }
        ASSERT_EQ(textAnswers.Prompts().size(), 1u);
        EXPECT_NE(textAnswers.Prompts()[0].text.find("The arch form file " + text.string() + " is damaged"),
                  std::string::npos)
            << textAnswers.Prompts()[0].text;
        ASSERT_EQ(fileAnswers.Prompts().size(), 1u);
        EXPECT_NE(fileAnswers.Prompts()[0].text.find("The arch form file " + file.string() + " is damaged"),
                  std::string::npos)
            << fileAnswers.Prompts()[0].text;
        // Compared for exact equality, because a refused load should not recompute the points at
        // all.
        EXPECT_EQ(ControlPoints(chart), before) << "a refused text changes nothing";
    }
}

// However the doctor edits a chart, it stays one the chart reader reads back.
TEST(ArchFormChartRule, NoPairMoveMakesAChartTheReaderRefuses) {
    // Three pairs in both directions make six runs. Each starts from a fresh chart, since the
    // moves of one run would otherwise shift the starting point of the next.
    for (int pair = 0; pair < 3; ++pair)
        for (float amount : {-0.5f, 0.5f}) {
            SCOPED_TRACE("pair " + std::to_string(pair) + " by " + std::to_string(amount));
            TestFolder folder;
            FlatPlane flat;
            auto chart = NewChart();
            ASSERT_TRUE(LoadStandard(chart, folder, flat, 0));
            // Gives the chart the placement without which SaveFile would write nothing.
            vtkNew<vtkTransform> move;
            move->Translate(3, -2, 0);
            chart->SetUserTransform(move);
            // Far past where the pair meets its partner or a neighbour.
            for (int press = 0; press < 80; ++press) chart->MovePointPair(amount, pair);
            // Eighty presses of 0.5 ask for 40 mm per point, while points 0 and 6 start 50 mm
            // apart, so the inward run asks for more than they have. If points were allowed to
            // coincide, the direction between them would vanish and could turn coordinates into
            // NaN.
            for (const Vector3d& p : ControlPoints(chart))
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            const auto file = folder.path() / "UArchDoctor.ac";
            ASSERT_TRUE(chart->SaveFile(file.string()));
            auto reader = NewChart();
            // No answers are scripted, because reading a chart the program saved must not raise a
            // prompt.
            platform::Responder answers{std::initializer_list<platform::Answer>{}};
            ASSERT_TRUE(reader->LoadFile(file.c_str()));
            EXPECT_TRUE(answers.Prompts().empty());
            // The reader has the placement worked into its points, so they are compared with the
            // shown points of the saved chart and not with its raw ones.
            const std::vector<Vector3d> shown = ShownPoints(chart);
            for (int k = 0; k < 7; ++k) ExpectNear(reader->GetControlPoint(k), shown[k], 1e-4);
        }
}

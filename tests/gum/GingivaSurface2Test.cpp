#include "support/Gum2Fixtures.h"
#include "support/GumCaseFixtures.h"
#include "support/LeaningWallCrown.h"

#include "core/NurbsCurve.h"
#include "core/Registry.h"
#include "gum/GumLineFit.h"
#include "gum/GumParts.h"
#include "support/TempEnv.h"
#include "model/OcclusalPlane.h"
#include "model/ToothActor.h"
#include "platform/fs.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkAppendPolyData.h>
#include <vtkCellArray.h>
#include <vtkCutter.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSTLReader.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <limits>
#include <set>
#include <tuple>
#include <vector>

namespace {

using gumfixtures::Gum2Sample;
namespace stdfs = std::filesystem;

std::string PiecePath(const Gum2Sample& s, const std::string& name) {
    return s.folder() + "/Working Folder/GumStl/" + name;
}

std::string CutPlanePath(const std::string& folder) { return folder + "/Working Folder/GumCutPlaneInfo.gcp"; }

void WriteBytes(const std::string& path, const std::string& bytes) {
    stdfs::create_directories(stdfs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// 40 records of (insetScale, tilt).
std::string CutPlaneBytes(int slot, float inset, float tilt) {
    std::string bytes;
    for (int s = 0; s < 40; ++s) {
        const float v[2] = {s == slot ? inset : 1.0f, s == slot ? tilt : 0.0f};
        bytes.append(reinterpret_cast<const char*>(v), 8);
    }
    return bytes;
}

Vector3d Local(ToothActor* tooth, const TaggedPoint3f& p) {
    return tooth->GetFrame(1)->WorldToLocalPoint(Vector3d(p.x, p.y, p.z));
}

// The scene-side gap between two teeth beyond their half widths.
double Gap(Gum2Sample& s, int a, int b) {
    gum::DentalArchView& view = s.gum->GetArchView();
    return (view.GetWorldCenter(s.tooth(a)) - view.GetWorldCenter(s.tooth(b))).Length() -
           view.GetCrownMeasures(s.tooth(a)).widthX / 2 - view.GetCrownMeasures(s.tooth(b)).widthX / 2;
}

// Moves tooth b along the line from tooth a so that their gap becomes `gap`.
void SetGap(Gum2Sample& s, int a, int b, double gap) {
    gum::DentalArchView& view = s.gum->GetArchView();
    Vector3d d = view.GetWorldCenter(s.tooth(b)) - view.GetWorldCenter(s.tooth(a));
    d.Normalize();
    gumfixtures::MoveToothInScene(s.tooth(b), d * (gap - Gap(s, a, b)));
}

// A polyline through the points, one line cell per segment, as a cutter
// gives it.
vtkSmartPointer<vtkPolyData> Polyline(const std::vector<std::vector<Vector3d>>& pieces) {
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    vtkNew<vtkCellArray> lines;
    for (const auto& piece : pieces) {
        const vtkIdType base = points->GetNumberOfPoints();
        for (const Vector3d& p : piece) points->InsertNextPoint(p.x, p.y, p.z);
        for (vtkIdType i = 0; i + 1 < static_cast<vtkIdType>(piece.size()); ++i) {
            const vtkIdType ids[2] = {base + i, base + i + 1};
            lines->InsertNextCell(2, ids);
        }
    }
    poly->SetPoints(points);
    poly->SetLines(lines);
    return poly;
}

bool AllFinite(const gum::GumProfile& p) {
    for (const Vector3f& v : p.points)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
    return true;
}

// ---------------------------------------------------------------- gum pieces

TEST(GumPieces, EveryCrownGetsASkirtFromItsGumLineDownwards) {
    Gum2Sample s(false);
    ASSERT_TRUE(s.gum);
    int count = 0;
    for (int slot = 0; slot < 40; ++slot) {
        ToothActor* tooth = s.tooth(slot);
        if (!tooth) continue;
        ++count;
        char name[32];
        std::snprintf(name, sizeof name, "tooth_%02d.stl", slot);
        ASSERT_TRUE(stdfs::exists(PiecePath(s, name))) << name;
        vtkNew<vtkSTLReader> reader;
        reader->SetFileName(PiecePath(s, name).c_str());
        reader->Update();
        double b[6];
        reader->GetOutput()->GetBounds(b);
        // Down to one level for all crowns, 16.5 below their tops (the
        // crowns stand up along +Z in their mesh coordinates), inside the
        // crown's outline widened by the slope.
        double crown[6];
        tooth->GetMesh()->GetBounds(crown);
        EXPECT_NEAR(b[4], crown[5] - 16.5, 0.05) << name;
        // The skirt starts at the crown's border, which rises towards the
        // contacts by at most 3.5 mm above the crown's lowest point.
        EXPECT_GE(b[5], crown[4] - 0.05) << name;
        EXPECT_LE(b[5], crown[4] + 3.5 + 0.05) << name;
        EXPECT_LT(b[1] - b[0], crown[1] - crown[0] + 2 * 0.5 / 0.866 * (b[5] - b[4]) + 0.05) << name;
        EXPECT_GT(reader->GetOutput()->GetNumberOfCells(), 500) << name;
    }
    EXPECT_EQ(count, 28);
}

// ---------------------------------------------------------------- cuts

TEST(GumCuts, PiecesAreReadByTwoDigitToothNumbers) {
    Gum2Sample s(false);
    ASSERT_TRUE(s.gum);
    // Only tooth 5's and tooth 15's pieces, and tooth 6's under a one-digit name.
    for (const auto& entry : stdfs::directory_iterator(s.folder() + "/Working Folder/GumStl")) {
        const std::string name = entry.path().filename().string();
        if (name == "tooth_06.stl") stdfs::rename(entry.path(), entry.path().parent_path() / "tooth_6.stl");
        else if (name != "tooth_05.stl" && name != "tooth_15.stl") stdfs::remove(entry.path());
    }
    s.gum->CutAllTeeth(s.folder());
    for (int slot : {5, 15}) {
        EXPECT_GT(s.gum->GetCutPolyData(slot, 1)->GetNumberOfPoints(), 4) << slot;
        EXPECT_FALSE(s.gum->GetGumPoints(0, slot, 1).IsEmpty()) << slot;
    }
    for (int slot : {6, 4, 14}) {
        EXPECT_EQ(s.gum->GetCutPolyData(slot, 1)->GetNumberOfPoints(), 0) << slot;
        // No piece, no profile: the position keeps what it had (nothing).
        EXPECT_TRUE(s.gum->GetGumPoints(0, slot, 1).IsEmpty()) << slot;
    }
}

// The width cut of a tooth's gum line: the two ends along the frame's X axis
// (arch-directed), in frame coordinates, and the distance between them.
struct WidthCut {
    double dx = 0, ex = 0, w = 0, sx = 1;
};

WidthCut CutWidth(Gum2Sample& s, int slot) {
    ToothActor* tooth = s.tooth(slot);
    ToothLocalFrame* pose = tooth->GetFrame(1);
    vtkNew<vtkPlane> plane;
    plane->SetOrigin(&pose->HomePoint.x);
    const Vector3d y = pose->GetYAxis();
    plane->SetNormal(&y.x);
    vtkNew<vtkCutter> cutter;
    cutter->SetInputData(s.base.lines->GetToothGumLine(slot));
    cutter->SetCutFunction(plane);
    cutter->Update();
    double u[3], v[3];
    cutter->GetOutput()->GetPoint(0, u);
    cutter->GetOutput()->GetPoint(1, v);
    WidthCut c;
    c.sx = s.gum->GetArchView().GetArchXSign(slot < 17 ? 0 : 1);
    const double xu = c.sx * pose->WorldToLocalPoint(Vector3d(u[0], u[1], u[2])).x;
    const double xv = c.sx * pose->WorldToLocalPoint(Vector3d(v[0], v[1], v[2])).x;
    c.dx = std::max(xu, xv);
    c.ex = std::min(xu, xv);
    c.w = static_cast<float>(std::sqrt((u[0] - v[0]) * (u[0] - v[0]) + (u[1] - v[1]) * (u[1] - v[1]) +
                                       (u[2] - v[2]) * (u[2] - v[2])));
    return c;
}

TEST(GumCuts, OuterPlanesSitInsideTheGumLineEndsAndTiltWithTheFile) {
    for (const bool tilted : {false, true}) {
        Gum2Sample s(false);
        ASSERT_TRUE(s.gum);
        if (tilted) WriteBytes(CutPlanePath(s.folder()), CutPlaneBytes(5, 1.0f, 0.2f));
        s.gum->CutAllTeeth(s.folder());
        ToothActor* tooth = s.tooth(5);
        const WidthCut c = CutWidth(s, 5);
        const double slope[3] = {tilted ? -0.2 : 0.0, 0.0, tilted ? 0.2 : 0.0};
        for (int position : {0, 2}) {
            const Vector3d p0 = Local(tooth, s.gum->GetGumPoints(0, 5, position));
            const Vector3d p1 = Local(tooth, s.gum->GetGumPoints(1, 5, position));
            // On the plane: x (towards the previous tooth) + slope-term y = plane offset.
            const double at = position == 0 ? c.dx - 0.19 * c.w : c.ex + 0.19 * c.w;
            const double x0 = c.sx * p0.x, x1 = c.sx * p1.x;
            EXPECT_GT(p1.y, p0.y);  // side 1 lies towards +Y
            EXPECT_NEAR((x1 - x0) / (p1.y - p0.y), slope[position], 1e-3) << tilted << " " << position;
            // Without tilt both points lie on the plane 0.19 w inside the end.
            if (!tilted) {
                EXPECT_NEAR(x0, at, 1e-3) << position;
                EXPECT_NEAR(x1, at, 1e-3) << position;
            }
        }
        // The middle plane goes through the frame's origin, normal to X.
        EXPECT_NEAR(Local(tooth, s.gum->GetGumPoints(0, 5, 1)).x, 0.0, 1e-3);
    }
}

TEST(GumCuts, SamplingAlongACutPolyline) {
    gum::GingivaSurface2 g;
    const float start[3] = {0, 0, 0};
    auto line = [](double length) { return Polyline({{Vector3d(0, 0, 0), Vector3d(length / 2, 0, 0), Vector3d(length, 0, 0)}}); };
    // Too short, and the two slots that never hold a tooth.
    EXPECT_TRUE(g.SampleCutProfile(line(0.5), 5, 1, start, 8, false, false).empty());
    EXPECT_TRUE(g.SampleCutProfile(line(4.0), 0, 1, start, 8, false, false).empty());
    EXPECT_TRUE(g.SampleCutProfile(line(4.0), 39, 1, start, 8, false, false).empty());
    vtkNew<vtkPolyData> empty;
    EXPECT_TRUE(g.SampleCutProfile(empty, 5, 1, start, 8, false, false).empty());

    // Forwards: from the far end towards the start, n points a step apart.
    const std::vector<float> p = g.SampleCutProfile(line(4.0), 5, 1, start, 8, false, false);
    ASSERT_EQ(p.size(), 3u * 8);
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(p[3 * k], 4.0 - 0.5 * k, 1e-5) << k;
    // Reversed with the end: from the start to the far end, n + 1 points.
    const std::vector<float> q = g.SampleCutProfile(line(4.0), 5, 1, start, 8, true, true);
    ASSERT_EQ(q.size(), 3u * 9);
    for (int k = 0; k <= 8; ++k) EXPECT_NEAR(q[3 * k], 0.5 * k, 1e-5) << k;

    // A gap under 1.0 is jumped; a wider one ends the line.
    for (const auto& [gap, end] : {std::pair{0.8, 4.8}, std::pair{1.5, 2.0}}) {
        auto broken = Polyline({{Vector3d(0, 0, 0), Vector3d(1, 0, 0), Vector3d(2, 0, 0)},
                                {Vector3d(2 + gap, 0, 0), Vector3d(3 + gap, 0, 0), Vector3d(4 + gap, 0, 0)}});
        const std::vector<float> r = g.SampleCutProfile(broken, 5, 1, start, 4, true, true);
        ASSERT_EQ(r.size(), 3u * 5) << gap;
        EXPECT_NEAR(r[3 * 4], end, 1e-5) << gap;
        EXPECT_NEAR(r[3 * 1], end / 4, 1e-5) << gap;
    }
}

// A plane through a column of a gum piece's vertices meets each of them on
// two faces: the cut holds every vertex twice, a rounding apart, joined by a
// segment of no length. Started at the rim, from whichever of the two rim
// points lies nearer, the walk runs down the whole slope to its foot.
TEST(GumCuts, SamplingRunsDownACutThatHoldsEachVertexTwice) {
    gum::GingivaSurface2 g;
    constexpr int kRows = 6;
    const Vector3d rounding(0.0, 0.0, -2.4e-7);
    // Rows 1.4 mm apart down a slope falling 60 degrees outwards: farther
    // than the walk ever jumps.
    auto row = [](int r) { return Vector3d(15.9, 3.1 + 0.7 * r, 2.7 - 1.2124 * r); };
    std::vector<Vector3d> doubled;
    for (int r = 0; r <= kRows; ++r) {
        doubled.push_back(row(r));
        doubled.push_back(row(r) + rounding);
    }
    const vtkSmartPointer<vtkPolyData> cut = Polyline({doubled});
    // The rim point itself, the gum line a little below it, a little outside.
    const Vector3d starts[] = {row(0), row(0) + Vector3d(0, 0, -0.01), row(0) + Vector3d(0.02, -0.01, -0.005)};
    for (const Vector3d& at : starts) {
        const float start[3] = {static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z)};
        const std::vector<float> q = g.SampleCutProfile(cut, 5, 1, start, kRows, true, true);
        ASSERT_EQ(q.size(), 3u * (kRows + 1)) << at.z;
        for (int k = 0; k <= kRows; ++k)
            EXPECT_LT((Vector3d(q[3 * k], q[3 * k + 1], q[3 * k + 2]) - row(k)).Length(), 1e-3) << at.z << " " << k;
    }
}

TEST(GumCuts, CutPlaneFileRoundTripsAndBadFilesAreNotUsed) {
    testsupport::TempFolder folder;
    stdfs::create_directories(folder.path() + "/Working Folder");
    {
        gum::GingivaSurface2 g;
        g.AddCutInset(5, 0.25f);
        g.AddCutTilt(5, -0.1f);
        g.AddCutTilt(39, 0.5f);
        g.AddCutTilt(40, 9.0f);  // no such slot: ignored
        ASSERT_TRUE(g.SaveCutPlaneInfo(folder.path()));
    }
    EXPECT_EQ(stdfs::file_size(CutPlanePath(folder.path())), 320u);
    gum::GingivaSurface2 g;
    g.LoadCutPlaneInfo(folder.path());
    EXPECT_FLOAT_EQ(g.GetCutPlane(5).insetScale, 1.25f);
    EXPECT_FLOAT_EQ(g.GetCutPlane(5).tilt, -0.1f);
    EXPECT_FLOAT_EQ(g.GetCutPlane(39).tilt, 0.5f);
    EXPECT_FLOAT_EQ(g.GetCutPlane(6).insetScale, 1.0f);

    const std::string good = CutPlaneBytes(7, 2.0f, 0.3f);
    std::string withNan = good;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(withNan.data() + 8 * 20 + 4, &nan, 4);
    const struct {
        const char* what;
        std::string bytes;
    } bad[] = {{"short", good.substr(0, 319)},
               {"long", good + "x"},
               {"NaN", withNan},
               {"empty", ""},
               {"a tilt of -3.4e38", CutPlaneBytes(7, 2.0f, -3.4e38f)},
               {"an inset scale of 1e9", CutPlaneBytes(7, 1e9f, 0.3f)},
               {"an infinite tilt", CutPlaneBytes(7, 2.0f, std::numeric_limits<float>::infinity())}};
    for (const auto& c : bad) {
        WriteBytes(CutPlanePath(folder.path()), c.bytes);
        g.LoadCutPlaneInfo(folder.path());
        EXPECT_FLOAT_EQ(g.GetCutPlane(5).insetScale, 1.25f) << c.what;
        EXPECT_FLOAT_EQ(g.GetCutPlane(7).insetScale, 1.0f) << c.what;
    }
    // A folder that cannot take the file reports the failure.
    EXPECT_FALSE(g.SaveCutPlaneInfo(folder.path() + "/missing/deeper"));
}

TEST(GumCuts, AToothThatLosesItsPieceKeepsItsProfile) {
    Gum2Sample s;
    ASSERT_TRUE(s.gum);
    const gum::GumProfile before = s.gum->GetProfiles().local[5][1];
    ASSERT_TRUE(AllFinite(before));
    stdfs::remove(PiecePath(s, "tooth_05.stl"));
    s.gum->CutTooth(s.tooth(5), s.folder());
    const gum::GumProfile& after = s.gum->GetProfiles().local[5][1];
    for (int k = 0; k < gum::GumProfile::kPoints; ++k) {
        EXPECT_EQ(after.points[k].x, before.points[k].x) << k;
        EXPECT_EQ(after.points[k].z, before.points[k].z) << k;
    }
}

TEST(GumCuts, AJawOfOneToothIsNotFlattened) {
    Gum2Sample s(false);
    ASSERT_TRUE(s.gum);
    for (int slot = 3; slot <= 15; ++slot) s.tooth(slot)->SetExtracted(true);
    s.gum->CutAllTeeth(s.folder());
    const gum::GumProfileTables& t = s.gum->GetProfiles();
    for (int c = 0; c < 3; ++c) {
        EXPECT_TRUE(AllFinite(t.current[2][c])) << c;
        EXPECT_TRUE(AllFinite(t.rest[2][c])) << c;
    }
    s.gum->Rebuild();
    EXPECT_GT(s.gum->GetUpperPolyData()->GetNumberOfPoints(), 0);
}

// ---------------------------------------------------------------- classes and curves

TEST(GumCurves, GapsBeyondTheLimitGetFiveCurvesBetweenTheFacingSections) {
    // Tooth 2 and 3 are molars: half widths above 3, so the limit is 3.0.
    for (const auto& [gap, cls] : {std::pair{2.0, 0}, std::pair{3.5, 2}}) {
        Gum2Sample s;
        ASSERT_TRUE(s.gum);
        ASSERT_GE(s.gum->GetArchView().GetCrownMeasures(s.tooth(2)).widthX / 2, 3.0);
        SetGap(s, 2, 3, gap);
        ASSERT_NEAR(Gap(s, 2, 3), gap, 1e-6);
        EXPECT_EQ(s.gum->ClassifySlot(2), cls) << gap;
        const int moved[] = {3};
        s.gum->MarkTeethChanged(0, moved, 1);
        EXPECT_EQ(s.gum->GetGapKind(2), cls == 2 ? 2 : 0) << gap;
        EXPECT_EQ(s.gum->GetGapCurve(2, 0) != nullptr, cls == 2) << gap;
        if (cls != 2) continue;
        const NurbsCurve& g = *s.gum->GetStationOfSlot(2)->curves[2];
        const NurbsCurve& h = *s.gum->GetStationOfSlot(3)->curves[0];
        const float f[5] = {0.15f, 0.2f, 0.5f, 0.8f, 0.85f};
        for (int i = 0; i < 5; ++i) {
            const NurbsCurve* curve = s.gum->GetGapCurve(2, i);
            ASSERT_TRUE(curve) << i;
            EXPECT_EQ(curve->GetControlPointCount(), 21);
            for (int k : {0, 10, 20}) {
                float gx, gy, gz, hx, hy, hz, cx, cy, cz;
                g.EvaluateAt(g.GetPointParameter(k), &gx, &gy, &gz);
                h.EvaluateAt(h.GetPointParameter(k), &hx, &hy, &hz);
                curve->EvaluateAt(curve->GetPointParameter(k), &cx, &cy, &cz);
                EXPECT_NEAR(cx, gx + f[i] * (hx - gx), 2e-3) << i << " " << k;
                EXPECT_NEAR(cz, gz + f[i] * (hz - gz), 2e-3) << i << " " << k;
            }
        }
        // The gap's curves lie in the skin between the two teeth's curves.
        EXPECT_EQ(s.gum->GetSkinCurveCount(0), 3 * 14 + 2 + 5);
    }
}

TEST(GumCurves, AnExtractionBetweenBendsTheFacingCurvesAlongTheCrowns) {
    Gum2Sample s;
    ASSERT_TRUE(s.gum);
    s.tooth(4)->SetExtracted(true);
    const IGingivaSurface::SlotState four[] = {{4, 1}};
    s.gum->SetToothStates(0, four, 1);
    EXPECT_EQ(s.gum->ClassifySlot(3), 3);
    EXPECT_EQ(s.gum->GetGapKind(3), 1);
    // The extracted tooth's section curves went at this rebuild.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(s.gum->GetStationOfSlot(4)->curves[c], nullptr) << c;
    const NurbsCurve* middle = s.gum->GetGapCurve(3, 2);
    ASSERT_TRUE(middle);
    // Straight blends of the unbent facing curves differ from the curve built
    // over the crowns' sides in the bridge part only.
    const NurbsCurve& g = *s.gum->GetStationOfSlot(3)->curves[2];
    const NurbsCurve& h = *s.gum->GetStationOfSlot(5)->curves[0];
    auto blendGap = [&](int k) {
        float gx, gy, gz, hx, hy, hz, cx, cy, cz;
        g.EvaluateAt(g.GetPointParameter(k), &gx, &gy, &gz);
        h.EvaluateAt(h.GetPointParameter(k), &hx, &hy, &hz);
        middle->EvaluateAt(middle->GetPointParameter(k), &cx, &cy, &cz);
        const Vector3d straight((gx + hx) / 2, (gy + hy) / 2, (gz + hz) / 2);
        return (Vector3d(cx, cy, cz) - straight).Length();
    };
    EXPECT_LT(blendGap(0), 1e-3);
    EXPECT_LT(blendGap(20), 1e-3);
    EXPECT_GT(std::max(blendGap(9), blendGap(10)), 0.3);
}

TEST(GumCurves, BridgeHeightsFollowThePlaceInTheJaw) {
    const struct {
        int m;
        float outer, middle;
    } cases[] = {{1, 0.5f, 0.4f}, {16, 0.5f, 0.4f}, {5, 0.7f, 0.3f}, {3, 0.7f, 0.4f}, {14, 0.7f, 0.4f}, {4, 0.7f, 0.3f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(gum::GingivaSurface2::SectionHeight(c.m, 0), c.outer) << c.m;
        EXPECT_FLOAT_EQ(gum::GingivaSurface2::SectionHeight(c.m, 2), c.outer) << c.m;
        EXPECT_FLOAT_EQ(gum::GingivaSurface2::SectionHeight(c.m, 1), c.middle) << c.m;
    }
    // The curve's top bridge point stands 1.5 h over the middle of the gum line.
    Gum2Sample s;
    ASSERT_TRUE(s.gum);
    for (const auto& [slot, c, h] : {std::tuple{5, 1, 0.3}, std::tuple{18, 0, 0.5}}) {
        const NurbsCurve& curve = *s.gum->GetStationOfSlot(slot)->curves[c];
        ASSERT_EQ(curve.GetControlPointCount(), 21);
        float x8, y8, z8, x9, y9, z9, bx, by, bz;
        curve.EvaluateAt(curve.GetPointParameter(8), &x8, &y8, &z8);
        curve.EvaluateAt(curve.GetPointParameter(12), &x9, &y9, &z9);
        curve.EvaluateAt(curve.GetPointParameter(10), &bx, &by, &bz);
        const Vector3d p8(x8, y8, z8), d = Vector3d(x9, y9, z9) - p8;
        const Vector3d along = p8 + d * 0.6;
        EXPECT_NEAR((Vector3d(bx, by, bz) - along).Length(), 1.5 * h, 2e-3) << slot;
    }
}

// The feet of the same tooth across the arch are laid against the moved
// tooth's: its sections are renewed with the neighbours'.
TEST(GumCurves, AMoveRenewsItsToothItsNeighboursItsMirrorTheCapsAndTheGaps) {
    Gum2Sample s;
    ASSERT_TRUE(s.gum);
    SetGap(s, 10, 11, 4.0);
    const int eleven[] = {11};
    s.gum->MarkTeethChanged(0, eleven, 1);
    ASSERT_TRUE(s.gum->GetGapCurve(10, 0));
    std::vector<const NurbsCurve*> before;
    for (int slot = 2; slot <= 15; ++slot)
        for (int c = 0; c < 3; ++c) before.push_back(s.gum->GetStationOfSlot(slot)->curves[c].get());
    const NurbsCurve* caps[2] = {s.gum->GetStation(0, 0)->curves[0].get(), s.gum->GetStation(0, 19)->curves[0].get()};
    const NurbsCurve* gap = s.gum->GetGapCurve(10, 0);
    ASSERT_TRUE(caps[0] && caps[1]);

    gumfixtures::MoveToothInScene(s.tooth(5), Vector3d(0.3, 0, 0));
    const int five[] = {5};
    s.gum->MarkTeethChanged(0, five, 1);
    std::size_t i = 0;
    for (int slot = 2; slot <= 15; ++slot)
        for (int c = 0; c < 3; ++c, ++i) {
            const bool renewed = s.gum->GetStationOfSlot(slot)->curves[c].get() != before[i];
            EXPECT_EQ(renewed, (slot >= 4 && slot <= 6) || slot == 12) << slot << " " << c;
        }
    EXPECT_NE(s.gum->GetStation(0, 0)->curves[0].get(), caps[0]);
    EXPECT_NE(s.gum->GetStation(0, 19)->curves[0].get(), caps[1]);
    EXPECT_NE(s.gum->GetGapCurve(10, 0), gap);
    EXPECT_TRUE(s.gum->GetGapCurve(10, 0));
}

TEST(GumCurves, AJawWithElevenWideGapsKeepsEveryToothAndBothCaps) {
    Gum2Sample s;
    ASSERT_TRUE(s.gum);
    // Spread the teeth along the arch: every other gap opens wide.
    for (int slot = 3; slot <= 14; ++slot) SetGap(s, slot - 1, slot, 4.0);
    std::vector<int> moved;
    for (int slot = 2; slot <= 15; ++slot) moved.push_back(slot);
    s.gum->MarkTeethChanged(0, moved.data(), static_cast<int>(moved.size()));
    int gaps = 0;
    for (int slot = 2; slot <= 15; ++slot) gaps += s.gum->ClassifySlot(slot) == 2;
    ASSERT_GE(gaps, 11);
    // 14 teeth and both caps, and as many gap groups as fit.
    const int teethAndCaps = 3 * 14 + 2;
    EXPECT_LE(s.gum->GetSkinCurveCount(0), gum::GingivaSurface2::kMaxSkinCurves);
    EXPECT_GE(s.gum->GetSkinCurveCount(0), teethAndCaps);
    EXPECT_EQ((s.gum->GetSkinCurveCount(0) - teethAndCaps) % 5, 0);
    EXPECT_EQ(s.gum->GetSkinCurveCount(0), teethAndCaps + 5 * ((96 - teethAndCaps) / 5));
    EXPECT_GT(s.gum->GetUpperPolyData()->GetNumberOfPoints(), 1000);
}

TEST(GumCurves, LowerGapsReachTheLowerSkinOnly) {
    for (int slot : {18, 19}) {
        Gum2Sample s;
        ASSERT_TRUE(s.gum);
        const int upper = s.gum->GetSkinCurveCount(0), lower = s.gum->GetSkinCurveCount(1);
        SetGap(s, slot, slot + 1, 4.0);
        const int next[] = {slot + 1};
        s.gum->MarkTeethChanged(1, next, 1);
        s.gum->Rebuild();
        EXPECT_EQ(s.gum->GetSkinCurveCount(1), lower + 5) << slot;
        EXPECT_EQ(s.gum->GetSkinCurveCount(0), upper) << slot;
        EXPECT_TRUE(s.gum->GetGapCurve(slot, 0)) << slot;
    }
}

// ---------------------------------------------------------------- updates

TEST(GumUpdates2, NothingHappensWithoutGumLinesAndAMoveRebuildsOnlyItsJaw) {
    Gum2Sample s;
    ASSERT_TRUE(s.gum);
    EXPECT_EQ(s.gum->GetBuildCount(0), 1);
    EXPECT_EQ(s.gum->GetBuildCount(1), 1);
    const int five[] = {5};
    s.gum->MarkTeethChanged(0, five, 1);
    EXPECT_EQ(s.gum->GetBuildCount(0), 2);
    EXPECT_EQ(s.gum->GetBuildCount(1), 1);
    EXPECT_FALSE(s.gum->IsSlotChanged(5));

    vtkSmartPointer<GumLineInfo> unloaded = GumLineInfo::New(0.4f);
    s.gum->SetGumLineInfo(unloaded);
    s.gum->MarkTeethChanged(0, five, 1);
    EXPECT_FALSE(s.gum->IsSlotChanged(5));
    const IGingivaSurface::SlotState pair[] = {{5, 2}};
    s.gum->SetToothStates(0, pair, 1);
    EXPECT_EQ(s.gum->GetToothState(5), 0);
    s.gum->Rebuild();
    EXPECT_EQ(s.gum->GetBuildCount(0), 2);
    EXPECT_EQ(s.gum->GetBuildCount(1), 1);
    s.gum->SetGumLineInfo(s.base.lines);

    // With automatic update off, changes only record.
    s.gum->SetAutoUpdate(false);
    s.gum->MarkTeethChanged(0, five, 1);
    EXPECT_TRUE(s.gum->IsSlotChanged(5));
    EXPECT_EQ(s.gum->GetBuildCount(0), 2);
}

TEST(GumDebugDisplay, OnlyCutLinesShowAndAHiddenJawTakesItsOwnAway) {
    Gum2Sample s(true, true, true);
    ASSERT_TRUE(s.gum);
    EXPECT_TRUE(s.gum->IsCutDisplayMode());
    EXPECT_EQ(s.gum->GetUpperPolyData()->GetNumberOfPoints(), 0);
    EXPECT_EQ(s.gum->GetLowerPolyData()->GetNumberOfPoints(), 0);
    EXPECT_TRUE(s.gum->GetCutLineActor()->GetVisibility());
    vtkAppendPolyData* append = s.gum->GetCutLineAppend();
    auto inputs = [&] {
        std::set<vtkPolyData*> in;
        for (int i = 0; i < append->GetNumberOfInputConnections(0); ++i) in.insert(append->GetInput(i));
        return in;
    };
    EXPECT_EQ(inputs().size(), 3u * 28);
    // Upper cut lines are drawn where the upper teeth are.
    double b[6];
    s.gum->GetCutPolyData(8, 1)->GetBounds(b);
    const Vector3d centre = s.gum->GetArchView().GetWorldCenter(s.tooth(8));
    EXPECT_LT(std::abs((b[4] + b[5]) / 2 - centre.z), 12.0);

    s.gum->SetJawVisible(0, false);
    std::set<vtkPolyData*> shown = inputs();
    EXPECT_EQ(shown.size(), 3u * 14);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(shown.count(s.gum->GetCutPolyData(8, c)), 0u);
        EXPECT_EQ(shown.count(s.gum->GetCutPolyData(24, c)), 1u);
    }
    s.gum->SetJawVisible(0, true);
    EXPECT_EQ(inputs().size(), 3u * 28);
}

TEST(GumSurfaceKind, TheSettingChoosesTheSurface) {
    testsupport::IsolatedUserFolders user;
    EXPECT_EQ(gum::ReadGumSurfaceKind(), 0);
    EXPECT_TRUE(dynamic_cast<gum::GingivaSurface*>(gum::CreateConfiguredGingivaSurface().get()));
    const struct {
        DWORD value;
        bool second;
    } cases[] = {{2, true}, {1, false}, {3, false}, {0, false}};
    CRegistry registry(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.CreateKey(HKEY_CURRENT_USER, "Software\\quenlarith\\"));
    for (const auto& c : cases) {
        ASSERT_TRUE(registry.WriteDword("GumSurfaceKind", c.value));
        std::unique_ptr<IGingivaSurface> made = gum::CreateConfiguredGingivaSurface();
        EXPECT_EQ(dynamic_cast<gum::GingivaSurface2*>(made.get()) != nullptr, c.second) << c.value;
        EXPECT_EQ(dynamic_cast<gum::GingivaSurface2*>(gum::CreateGingivaSurfaceOfKind(static_cast<int>(c.value)).get()) !=
                      nullptr,
                  c.second);
    }
    // Text is not the number the setting asks for.
    ASSERT_TRUE(registry.WriteString("GumSurfaceKind", "2"));
    EXPECT_FALSE(dynamic_cast<gum::GingivaSurface2*>(gum::CreateConfiguredGingivaSurface().get()));
}

// A crown hanging over the gum: the gum keeps beneath its lowest surface
// where the crown is, and is left alone beside it and beneath it already.
TEST(GumUnderCrowns, TheGumKeepsBeneathACrownsUnderside) {
    // A slab 4 x 4 mm over the frame's XY plane, its underside tilted from
    // height 1 at x = 0 to height 3 at x = 4.
    vtkNew<vtkPoints> points;
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j) {
            const double x = 0.5 * i, y = 0.5 * j;
            points->InsertNextPoint(x, y, 1.0 + 0.5 * x);
            points->InsertNextPoint(x, y, 6.0);
        }
    vtkNew<vtkPolyData> crown;
    crown->SetPoints(points);
    // The frame stands at (1, 1, 0) with its axes turned: X along -y, Y along x.
    gum::CrownUnderside underside;
    underside.Build(crown, Vector3d(1, 1, 0), Vector3d(0, -1, 0), Vector3d(1, 0, 0), Vector3d(0, 0, 1));
    ASSERT_FALSE(underside.IsEmpty());
    const struct {
        Vector3d at;
        bool moves;
        double height;  // afterwards
    } cases[] = {
        {{0.2, 1.0, 2.0}, true, 0.9},    // under the low end, inside the crown
        {{3.7, 2.2, 4.5}, true, 2.65},   // under the high end, inside the crown
        {{3.7, 2.2, 2.0}, false, 2.0},   // beneath it already
        {{-2.0, 2.0, 3.0}, false, 3.0},  // beside the crown
        {{2.0, 5.5, 3.0}, false, 3.0},   // beyond its other side
    };
    for (const auto& c : cases) {
        Vector3d p = c.at;
        EXPECT_EQ(underside.KeepBeneath(p, 0.1), c.moves) << c.at.x << " " << c.at.y << " " << c.at.z;
        EXPECT_NEAR(p.z, c.height, 1e-6);
        EXPECT_DOUBLE_EQ(p.x, c.at.x);
        EXPECT_DOUBLE_EQ(p.y, c.at.y);
    }
}

// A scanned crown's steep foot has faces wider than the map's cells: the gum
// keeps beneath a face where none of its corners lies, and a face wholly on
// the foot at the gum line is left out.
TEST(GumUnderCrowns, TheGumKeepsBeneathAFaceBetweenItsCorners) {
    vtkNew<vtkPoints> points;
    // A sloping face 2.4 mm wide whose lowest corner stands at height 1.
    points->InsertNextPoint(0.1, 0.1, 1.0);
    points->InsertNextPoint(2.4, 0.1, 2.0);
    points->InsertNextPoint(1.2, 2.4, 3.0);
    // A face on the foot, 0.1 over the gum line at height 0, beside it.
    points->InsertNextPoint(4.1, 0.1, 0.1);
    points->InsertNextPoint(6.4, 0.1, 0.1);
    points->InsertNextPoint(5.2, 2.4, 0.1);
    vtkNew<vtkCellArray> faces;
    const vtkIdType slope[3] = {0, 1, 2}, foot[3] = {3, 4, 5};
    faces->InsertNextCell(3, slope);
    faces->InsertNextCell(3, foot);
    vtkNew<vtkPolyData> crown;
    crown->SetPoints(points);
    crown->SetPolys(faces);
    const std::vector<Vector3d> line = {{4.1, 0.1, 0.0}, {6.4, 0.1, 0.0}, {5.2, 2.4, 0.0}, {0.1, 0.1, -5.0}};
    gum::CrownUnderside underside;
    underside.Build(crown, Vector3d(0, 0, 0), Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1), line, 0.2);
    ASSERT_FALSE(underside.IsEmpty());
    const struct {
        Vector3d at;
        bool moves;
    } cases[] = {
        {{1.2, 0.9, 2.0}, true},    // under the face's middle, no corner in its cell
        {{2.0, 0.6, 2.1}, true},    // nearer its high corner
        {{1.2, 0.9, 0.5}, false},   // beneath its lowest corner already
        {{5.2, 0.9, 0.05}, false},  // at the foot's face
        {{8.0, 0.9, 2.0}, false},   // beside the crown
    };
    // The sloping face's height over (x, y).
    const Vector3d a(0.1, 0.1, 1.0), u = Vector3d(2.4, 0.1, 2.0) - a, v = Vector3d(1.2, 2.4, 3.0) - a;
    auto faceHeight = [&](double x, double y) {
        const double det = u.x * v.y - u.y * v.x, s = ((x - a.x) * v.y - (y - a.y) * v.x) / det,
                     t = (u.x * (y - a.y) - u.y * (x - a.x)) / det;
        return a.z + s * u.z + t * v.z;
    };
    for (const auto& c : cases) {
        Vector3d p = c.at;
        EXPECT_EQ(underside.KeepBeneath(p, 0.1), c.moves) << c.at.x << " " << c.at.y << " " << c.at.z;
        if (c.moves) {
            EXPECT_LE(p.z, faceHeight(p.x, p.y) - 0.1 + 1e-6) << c.at.x << " " << c.at.y;
            // Not pushed down to the face's lowest corner far from it.
            EXPECT_GT(p.z, 1.0) << c.at.x << " " << c.at.y;
        }
    }
}

// A gum point sliding a little as the skin is rebuilt is kept beneath a
// crown by a little more or less, never by a step: a step there moves the
// gum far from the tooth that moved.
TEST(GumUnderCrowns, TheHeightKeptBeneathHasNoStepsBetweenCells) {
    // A slab 2 x 2 mm whose underside drops from 3 to 1 across its edge cells.
    vtkNew<vtkPoints> points;
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j) {
            const double x = 0.25 * i, y = 0.25 * j;
            points->InsertNextPoint(x, y, x < 0.3 ? 1.0 : 3.0);
            points->InsertNextPoint(x, y, 6.0);
        }
    vtkNew<vtkPolyData> crown;
    crown->SetPoints(points);
    gum::CrownUnderside underside;
    underside.Build(crown, Vector3d(0, 0, 0), Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
    ASSERT_FALSE(underside.IsEmpty());
    // From beside the slab, across its low edge, into its middle, less than
    // the slope over a cell's width above the underside.
    constexpr double step = 0.01;
    double last = 0.0;
    for (int k = 0; k <= 200; ++k) {
        Vector3d p(-0.8 + step * k, 1.0, 2.5);
        underside.KeepBeneath(p, 0.1);
        if (k > 0) {
            EXPECT_LE(std::abs(p.z - last), gum::CrownUnderside::kSlopeRatio * step + 1e-6) << p.x;
        }
        last = p.z;
        // Over the slab the gum stays beneath it.
        if (p.x >= 0.0 && p.x <= 0.25) {
            EXPECT_LE(p.z, 0.9 + 1e-6) << p.x;
        }
        if (p.x > 0.25) {
            EXPECT_LE(p.z, 2.9 + 1e-6) << p.x;
        }
    }
}

// The gum meets a crown at its gum line: the crown's foot just above the
// line is not what overhangs the gum. And a crown's mirror image keeps the
// gum beneath it at the mirrored places, so a case laid out the other way
// gets the mirror image of the gum.
TEST(GumUnderCrowns, TheFootAtTheGumLineIsLeftToTheGumAndAMirroredCrownActsMirrored) {
    // A wall over x from 0.3 to 1.1 whose underside rises with x, its gum
    // line along its foot.
    auto wall = [](double sign) {
        vtkNew<vtkPoints> points;
        for (int i = 0; i <= 8; ++i)
            for (int k = 0; k <= 12; ++k) points->InsertNextPoint(sign * (0.3 + 0.1 * i), 1.0, 0.3 * i + 0.25 * k);
        auto crown = vtkSmartPointer<vtkPolyData>::New();
        crown->SetPoints(points);
        return crown;
    };
    const Vector3d o(0, 0, 0), x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    std::vector<Vector3d> line;
    for (int i = 0; i <= 8; ++i) line.emplace_back(0.3 + 0.1 * i, 1.0, 0.3 * i);

    vtkSmartPointer<vtkPolyData> crown = wall(1.0), mirrored = wall(-1.0);
    gum::CrownUnderside whole, aboveFoot, mirror;
    whole.Build(crown, o, x, y, z);
    aboveFoot.Build(crown, o, x, y, z, line, 0.2);
    mirror.Build(mirrored, o, x, y, z);
    // Right at the foot of the wall, 0.1 above its gum line.
    Vector3d p(0.3, 1.0, 0.1), q = p;
    EXPECT_TRUE(whole.KeepBeneath(p, 0.1));
    EXPECT_FALSE(aboveFoot.KeepBeneath(q, 0.1));
    // Higher up the wall is kept beneath all the same.
    Vector3d r(0.3, 1.0, 2.0);
    EXPECT_TRUE(aboveFoot.KeepBeneath(r, 0.1));
    for (const double at : {0.32, 0.55, 0.65, 0.8, 0.95, 1.08}) {
        Vector3d a(at, 1.2, 5.0), b(-at, 1.2, 5.0);
        EXPECT_EQ(whole.KeepBeneath(a, 0.1), mirror.KeepBeneath(b, 0.1)) << at;
        EXPECT_DOUBLE_EQ(a.z, b.z) << at;
    }
}

// Where the gum steps from a low gum line up onto a much higher one beside a
// crown whose wall leans out over its foot, the strip of gum joining them
// passes into the wall although each of its corners lies outside the crown.
// It moves off the wall, by no more than asked, and nothing away from the
// step moves.
TEST(GumUnderCrowns, AStepInTheGumBesideALeaningWallMovesOffTheWall) {
    testsupport::LeaningWallCrown wall;
    ASSERT_TRUE(wall.IsBuilt());

    const int rows = 8, columns = 10;
    const std::vector<float> grid = testsupport::LeaningWallCrown::SteppedGrid(rows, columns, -2.1, 0.6);
    auto corner = [&](const std::vector<float>& g, int r, int c) {
        return testsupport::LeaningWallCrown::Corner(g, columns, r, c);
    };
    // Between the inner rows.
    auto deepest = [&](const std::vector<float>& g) { return wall.DeepestHiddenByStep(g, columns, 1, rows - 3); };
    ASSERT_GT(deepest(grid), 0.1);

    std::vector<float> mended = grid;
    gum::KeepGridStepsOffCrowns(mended.data(), rows, columns, {wall.Line()}, 0.3);
    EXPECT_EQ(deepest(mended), 0.0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const double moved = (corner(mended, r, c) - corner(grid, r, c)).Length();
            EXPECT_LE(moved, 0.3 + 1e-6) << r << " " << c;
            if (r == 0 || r == rows - 1 || (c != 4 && c != 5)) {
                EXPECT_EQ(moved, 0.0) << r << " " << c;
            }
        }
}

// A face sloping up along the level sight line from the crown's axis lies
// over a crown point just beside its lower edge: the sight line never meets
// it in front of the point, yet the gum covers the point. Seen along the
// axis as well, the face hides it, no deeper than the point lies behind its
// plane.
TEST(GumUnderCrowns, AFaceLyingOverACrownPointHidesItSeenAlongTheAxis) {
    vtkNew<vtkPoints> points;
    points->InsertNextPoint(3.0, 0.0, 1.0);
    points->InsertNextPoint(3.0, 0.0, 5.0);
    vtkNew<vtkPolyData> crown;
    crown->SetPoints(points);
    gum::CrownUnderside underside;
    underside.Build(crown, Vector3d(0, 0, 0), Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
    ASSERT_FALSE(underside.IsEmpty());
    // Rising 1.05 mm a mm away from the axis, from 0.05 mm over the point's
    // height where it starts, 0.1 mm short of the point.
    const Vector3d triangle[3] = {{2.9, -1.0, 1.05}, {4.0, -1.0, 2.205}, {2.9, 1.0, 1.05}};
    for (const bool alongAxis : {false, true}) {
        SCOPED_TRACE(alongAxis);
        double depth = 0.0, weights[3];
        Vector3d hidden;
        const bool found = underside.DeepestHidden(triangle, 0.5, 0.5, &depth, &hidden, weights, alongAxis);
        EXPECT_EQ(found, alongAxis);
        if (!found) continue;
        EXPECT_LT((hidden - Vector3d(3.0, 0.0, 1.0)).Length(), 1e-6);
        EXPECT_NEAR(depth, 0.155 / std::sqrt(1.0 + 1.05 * 1.05), 1e-6);
        EXPECT_NEAR(weights[0] + weights[1] + weights[2], 1.0, 1e-9);
    }
}

// Seen along the axis, a level face 0.5 mm over a crown point hides it where
// the point lies beneath the face, on its edges too, in either winding; a
// point just past any edge stays uncovered.
TEST(GumUnderCrowns, ALevelFaceHidesTheCrownPointsBeneathItInEitherWinding) {
    const Vector3d a(2.0, -1.0, 1.5), b(4.0, -1.0, 1.5), c(2.0, 1.0, 1.5);
    struct Case {
        const char* what;
        double x, y;
        bool hidden;
        double wa, wb, wc;  // the point's weights on a, b and c
    };
    const Case cases[] = {
        {"inside", 2.5, 0.2, true, 0.15, 0.25, 0.6},
        {"on the edge a c", 2.0, 0.0, true, 0.5, 0.0, 0.5},
        {"on corner b", 4.0, -1.0, true, 0.0, 1.0, 0.0},
        {"past a c", 1.9, 0.0, false, 0, 0, 0},
        {"past a b", 3.0, -1.1, false, 0, 0, 0},
        {"past b c", 3.2, 0.3, false, 0, 0, 0},
    };
    for (const Case& k : cases)
        for (bool turned : {false, true}) {
            SCOPED_TRACE(std::string(k.what) + (turned ? ", turned" : ""));
            vtkNew<vtkPoints> points;
            points->InsertNextPoint(k.x, k.y, 1.0);
            points->InsertNextPoint(k.x, k.y, 5.0);
            vtkNew<vtkPolyData> crown;
            crown->SetPoints(points);
            gum::CrownUnderside underside;
            underside.Build(crown, Vector3d(0, 0, 0), Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
            const Vector3d triangle[3] = {a, turned ? c : b, turned ? b : c};
            double depth = 0.0, weights[3] = {0, 0, 0};
            Vector3d hidden;
            EXPECT_EQ(underside.DeepestHidden(triangle, 0.5, 1.0, &depth, &hidden, weights, true), k.hidden);
            if (!k.hidden) continue;
            // The crown's points are kept in float.
            EXPECT_NEAR(depth, 0.5, 1e-6);
            EXPECT_LT((hidden - Vector3d(k.x, k.y, 1.0)).Length(), 1e-6);
            EXPECT_NEAR(weights[0], k.wa, 1e-6);
            EXPECT_NEAR(weights[1], turned ? k.wc : k.wb, 1e-6);
            EXPECT_NEAR(weights[2], turned ? k.wb : k.wc, 1e-6);
        }
}

// Two faces meeting along an edge 0.1 mm below a crown point, each falling
// away from it 30 degrees below level: under the crease they make, with the
// gum above them, the point lies inside the gum, nearest the edge, though
// its foot on either face's plane falls off that face. It is hidden as deep
// as it lies from the edge, where the face across the edge is known; with
// the gum below the faces the edge is a crest and the point lies outside.
TEST(GumUnderCrowns, ACrownPointUnderACreaseOfTheGumIsHiddenAsDeepAsItLiesFromTheEdge) {
    const double drop = std::sin(M_PI / 6.0) * 2.0, out = std::cos(M_PI / 6.0) * 2.0;
    struct Case {
        const char* what;
        double y;              // the crown point's place along the edge
        int gumSide;           // +1: the gum lies above the faces
        bool across;           // whether the face across the edge is given
        bool hidden;
    };
    const Case cases[] = {
        {"under the crease", 0.0, +1, true, true},
        {"under the crease, near an end of the edge", 0.9, +1, true, true},
        {"the face across unknown", 0.0, +1, false, false},
        {"over a crest", 0.0, -1, true, false},
        {"beyond the edge's end", 1.3, +1, true, false},
    };
    for (const Case& k : cases)
        for (bool turned : {false, true}) {
            SCOPED_TRACE(std::string(k.what) + (turned ? ", turned" : ""));
            vtkNew<vtkPoints> points;
            points->InsertNextPoint(3.0, k.y, 1.0);
            points->InsertNextPoint(3.0, k.y, 5.0);
            vtkNew<vtkPolyData> crown;
            crown->SetPoints(points);
            gum::CrownUnderside underside;
            underside.Build(crown, Vector3d(0, 0, 0), Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
            const Vector3d a(3.0, -1.0, 0.9), b(3.0, 1.0, 0.9), c(3.0 + out, 0.0, 0.9 - drop),
                across(3.0 - out, 0.0, 0.9 - drop);
            const double none = std::numeric_limits<double>::quiet_NaN();
            const Vector3d unknown(none, none, none);
            // The face a b c, its normal pointing down; turned, a c b with the
            // edge a b its third.
            const Vector3d corners[3] = {a, turned ? c : b, turned ? b : c};
            const int triangle[1][3] = {{0, 1, 2}};
            Vector3d beyond[1][3] = {{unknown, unknown, unknown}};
            if (k.across) beyond[0][turned ? 2 : 0] = across;
            const int inward = turned ? k.gumSide : -k.gumSide;
            gum::CrownUnderside::Hidden found;
            underside.DeepestHiddenOfEach(corners, 3, triangle, 1, 0.5, 0.5, false, &found, inward, beyond);
            EXPECT_EQ(found.found, k.hidden);
            if (!found.found) continue;
            EXPECT_NEAR(found.depth, 0.1, 1e-6);
            EXPECT_LT((found.point - Vector3d(3.0, k.y, 1.0)).Length(), 1e-6);
            // On the edge a b, where the point lies over it.
            const double atB = (k.y + 1.0) / 2.0;
            EXPECT_NEAR(found.weights[0], 1.0 - atB, 1e-6);
            EXPECT_NEAR(found.weights[turned ? 2 : 1], atB, 1e-6);
            EXPECT_NEAR(found.weights[turned ? 1 : 2], 0.0, 1e-9);
        }
}

}  // namespace

// ---- base lines looked into, as both surfaces build them ------------------------------

namespace baselinecheck {

struct Lines {
    NurbsCurve* front;
    NurbsCurve* back;
};

// Per surface: its lines of the lower jaw (built by the surface), and its
// three base-line operations.
template <typename Surface>
void Check(const char* kind, Surface& surface, OcclusalPlane& plane, DentalArchAssembly* arch, float depth,
           bool deeperBeneathLongCrowns, const Lines& lines, const std::string& folder, const std::function<bool(int)>& hasSide1Points,
           double& frontToBack) {
    SCOPED_TRACE(kind);
    ASSERT_GE(lines.front->GetControlPointCount(), 10);
    const int jaw = 1;
    Vector3d n = plane.GetLowerNormal();
    ToothActor* tooth = arch->GetTooth(20);
    ASSERT_NE(tooth, nullptr);
    // The lines lie below the teeth: the normal taken towards the crowns.
    float fx, fy, fz;
    lines.front->GetControlPointXYZ(3, &fx, &fy, &fz);
    const Vector3d lineCorner(fx, fy, fz);
    const double* c = tooth->GetCenter();
    const Vector3d centre(c[0], c[1], c[2]);
    if ((centre - lineCorner).Dot(n) < 0) n = n * -1.0;

    // Down to base level: on the plane's perpendicular through the point,
    // depth below the plane (or deeper, beneath long crowns, where the
    // surface lays its base deeper), level with the base lines.
    const Vector3d lifted = surface.LiftToBaseLevel(centre, tooth);
    const Vector3d onPlane = plane.ProjectPointOntoPlane(centre, jaw);
    EXPECT_NEAR((onPlane - lifted).Length(), (onPlane - lifted).Dot(n), 1e-3);
    if (deeperBeneathLongCrowns)
        EXPECT_GE((onPlane - lifted).Dot(n), depth - 1e-3);
    else
        EXPECT_NEAR((onPlane - lifted).Dot(n), depth, 1e-3);
    EXPECT_NEAR((lifted - lineCorner).Dot(n), 0.0, 1e-3) << "not level with the front line";

    // Snapped points are samples of the line, found in one walk along it.
    int teeth = 0;
    for (int slot = 17; slot <= 32; ++slot)
        if (arch->GetTooth(slot) && hasSide1Points(slot)) ++teeth;
    ASSERT_GT(teeth, 10);
    for (bool keep : {false, true}) {
        int count = -1;
        const std::vector<float> snapped = surface.SnapGumPointsToLine(jaw, 0, keep, count);
        EXPECT_EQ(count, 3 * teeth) << keep;
        ASSERT_EQ(snapped.size(), static_cast<std::size_t>(3 * count)) << keep;
        const float* samples = lines.front->GetSampleTable();
        const int sampleCount = lines.front->GetSampleCount();
        int last = 0;
        for (int i = 0; i < count; ++i) {
            int found = -1;
            for (int j = 0; j < sampleCount && found < 0; ++j)
                if (samples[3 * j] == snapped[3 * i] && samples[3 * j + 1] == snapped[3 * i + 1] &&
                    samples[3 * j + 2] == snapped[3 * i + 2])
                    found = j;
            ASSERT_GE(found, 0) << "point " << i << " is no sample of the line";
            EXPECT_GE(found, last) << "point " << i << " was found behind the one before";
            last = found;
        }
    }

    // The listing: four headings, each followed by its line's control points.
    const std::string listing = folder + "/base-lines.txt";
    ASSERT_TRUE(surface.DumpBaseLines(listing));
    std::string bytes;
    ASSERT_TRUE(files::ReadFile(listing, bytes));
    std::istringstream in(text::GbkToUtf8(bytes));
    std::vector<std::string> rows;
    for (std::string row; std::getline(in, row);) {
        EXPECT_FALSE(row.empty() || row.back() != '\r') << "lines end in CR LF";
        rows.push_back(row.substr(0, row.size() - 1));
    }
    const char* headings[4] = {"上前线1", "上后线2", "下前线3", "下后线4"};
    std::size_t at = 0;
    for (int h = 0; h < 4; ++h) {
        ASSERT_LT(at, rows.size());
        EXPECT_EQ(rows[at], std::string(headings[h]) + std::string(47, '*'));
        ++at;
        while (at < rows.size() && rows[at].find('*') == std::string::npos) ++at;
    }
    EXPECT_EQ(at, rows.size());
    const std::string thirdHeading = std::string(headings[2]) + std::string(47, '*');
    const auto lower = std::find(rows.begin(), rows.end(), thirdHeading);
    ASSERT_NE(lower, rows.end());
    char expected[128];
    std::snprintf(expected, sizeof expected, "%f %f %f", double(fx), double(fy), double(fz));
    EXPECT_EQ(*(lower + 4), expected) << "the lower front line's fourth point";
    EXPECT_FALSE(surface.DumpBaseLines(folder + "/no such folder/base-lines.txt"));

    // How far the back line stands from the front line at the jaw's first
    // tooth, a side tooth whose direction both surfaces take alike.
    float ax, ay, az, bx, by, bz;
    lines.front->GetControlPointXYZ(1, &ax, &ay, &az);
    lines.back->GetControlPointXYZ(1, &bx, &by, &bz);
    frontToBack = (Vector3d(bx, by, bz) - Vector3d(ax, ay, az)).Length();
}

}  // namespace baselinecheck

TEST(GumBaseLines, BothSurfacesLiftSnapAndListTheirBaseLinesEachWithItsOwnDistances) {
    double firstGap = 0, secondGap = 0;
    {
        gumfixtures::GumSample first;
        ASSERT_TRUE(first.gum);
        baselinecheck::Check("first surface", *first.gum, first.plane, first.arch(), 16.0f, true,
                             {first.gum->GetFrontLine(1), first.gum->GetBackLine(1)}, first.folder.path(),
                             [&](int slot) { return !first.gum->GetGumPoint(1, slot, 1, true).IsEmpty(); }, firstGap);
    }
    Gum2Sample second;
    ASSERT_TRUE(second.gum);
    for (int jaw = 0; jaw < 2; ++jaw) {
        second.gum->BuildJawGumCurve(jaw);
        second.gum->BuildBaseLines(jaw, second.gum->GetFrontLine(jaw), second.gum->GetBackLine(jaw));
    }
    baselinecheck::Check("second surface", *second.gum, second.base.plane, second.arch(), 14.0f, false,
                         {second.gum->GetFrontLine(1), second.gum->GetBackLine(1)}, second.folder(),
                         [&](int slot) { return !second.gum->GetGumPoints(1, slot, 1).IsEmpty(); }, secondGap);
    // The second surface's back lines stand 7 mm nearer (8 against 15 in the
    // lower jaw); the surfaces measure the tooth widths a little apart.
    EXPECT_NEAR(firstGap - secondGap, 7.0, 1.5);
    // Each line's control polygon is kept with it.
    vtkPolyData* polygon = second.gum->GetBaseLinePolygon(1, 0);
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->GetNumberOfPoints(), second.gum->GetFrontLine(1)->GetControlPointCount());
}

TEST(GumBaseLines, TheSecondSurfacesGumCurveAndStationsFollowTheFirstSurfacesRules) {
    gumfixtures::GumSample first;
    Gum2Sample second;
    ASSERT_TRUE(first.gum && second.gum);
    for (int jaw = 0; jaw < 2; ++jaw) {
        SCOPED_TRACE(jaw);
        EXPECT_EQ(second.gum->CountJawGumPoints(jaw), first.gum->CountJawGumPoints(jaw));
        const std::vector<Vector3d> a = first.gum->GetJawGumPoints(jaw, 1), b = second.gum->GetJawGumPoints(jaw, 1);
        ASSERT_EQ(a.size(), b.size());
        ASSERT_GT(a.size(), 10u);
        for (std::size_t i = 0; i < a.size(); ++i) EXPECT_LT((a[i] - b[i]).Length(), 0.5) << i;
        second.gum->BuildJawGumCurve(jaw);
        EXPECT_EQ(second.gum->GetJawGumCurve(jaw)->GetControlPointCount(), static_cast<int>(b.size()));
        EXPECT_EQ(second.gum->GetJawGumCurve(jaw)->GetSampleCount(), 150);
        second.gum->BuildBaseLines(jaw, second.gum->GetFrontLine(jaw), second.gum->GetBackLine(jaw));
        EXPECT_EQ(second.gum->GetFrontLine(jaw)->GetSampleCount(), 180);
        second.gum->SampleStations(jaw);
    }
    // A station's samples lie on the second surface's own curves: the middle
    // one on the front line's point of its slot.
    const int slot = 20;
    gum::GumStation* station = second.gum->GetStationOfSlot(slot);
    ASSERT_NE(station, nullptr);
    int index = 0;
    for (int s = 17; s <= slot; ++s)
        if (second.gum->GetSlotLink(s).gapClass >= 0) ++index;
    const std::optional<Vector3f> at = second.gum->GetFrontLine(1)->GetCurvePointOfControlPoint(index);
    ASSERT_TRUE(at.has_value());
    EXPECT_NEAR(station->frontPoints[1].x, at->x, 1e-4);
    EXPECT_NEAR(station->frontPoints[1].z, at->z, 1e-4);
    // Points between two ends, as the first surface places them.
    Vector3d one[2], two[2];
    gum::GingivaSurface2::PointsBetween(1, Vector3d(0, 0, 0), Vector3d(10, 0, 0), 0.1f, 0.3f, one);
    EXPECT_LT((one[0] - Vector3d(7, 0, 0)).Length(), 1e-6);
    EXPECT_LT((one[1] - Vector3d(9, 0, 0)).Length(), 1e-6);
    gum::GingivaSurface2::PointsBetween(0, Vector3d(0, 0, 0), Vector3d(10, 0, 0), 0.1f, 0.3f, two);
    EXPECT_LT((two[0] - Vector3d(1, 0, 0)).Length(), 1e-6);
}


namespace {

using P3 = std::array<double, 3>;

Vector3d V(const P3& p) { return Vector3d(p[0], p[1], p[2]); }

void Put(TaggedPoint3f& at, const P3& p) { at.SetFromVector3d(V(p)); }

void ExpectAt(const TaggedPoint3f& got, const Vector3d& want, const char* what) {
    ASSERT_FALSE(got.IsEmpty()) << what;
    EXPECT_NEAR(got.x, want.x, 1e-5) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5) << what;
}

// One end cap worked out by hand: the end tooth's station entries it is
// built from (outer o and entry 1 of the front line, outer o of the back line
// and of both sides, o = 0 at the front end and 2 at the back end) and every
// entry 0-2 of the cap.
struct CapCase {
    int jaw;
    int end;
    float depth;
    P3 front, frontInner, back, side0, side1;
    P3 capSide0[3], capSide1[3], capFront, capBack;
};

// The jaw's first or last slot holding a tooth, and that slot's station.
int EndSlot(DentalArchAssembly* arch, int jaw, int end) {
    const int low = jaw == 0 ? 0 : 17, high = jaw == 0 ? 16 : DentalArchAssembly::kSlotCount - 1;
    for (int i = 0; i <= high - low; ++i) {
        const int slot = end == 0 ? low + i : high - i;
        if (arch->GetTooth(slot)) return slot;
    }
    return -1;
}
int StationIndexOf(int slot) { return slot <= 16 ? slot : slot - 16; }

}  // namespace

TEST(GumEndCaps, TheSecondSurfacesCapsStandTwiceTwoMillimetresOutWithTheirInnerEntriesATenthIn) {
    // Worked by hand. Back end: d1 = front[2] - front[1] normalised, d2 =
    // back[2] - front[2] normalised; F' = front[2] + 2 d1, B' = back[2] + 2 d1;
    // cap side 0 entry 2 = F' + 0.5 d2 + 2 d1, side 1 entry 2 = B' - 0.5 d2 + 2 d1;
    // entries 0 and 1 a tenth of the way from the cap's entry 2 to the
    // tooth's, side 0 minus and side 1 plus (depth, depth - 0.25) d2. The
    // front end the same on entry 0, with entries 2 and 1.
    const CapCase cases[] = {
        // d1 (1, 0, 0), d2 (0, 1, 0), tooth to cap 10 mm.
        {0, 1, 0.5f, {1, 0, 0}, {0, 0, 0}, {1, 4, 0}, {-5, 0.5, 0}, {-5, 3.5, 0},
         {{4, 0, 0}, {4, 0.25, 0}, {5, 0.5, 0}}, {{4, 4, 0}, {4, 3.75, 0}, {5, 3.5, 0}}, {3, 0, 0}, {3, 4, 0}},
        // d1 (0.6, 0.8, 0), d2 (0, 0, 1), the tooth's points 10 mm back along (-0.6, -0.8, 0).
        {1, 1, 1.0f, {4, 5, 2}, {1, 1, 2}, {4, 5, 4}, {0.4, 0.2, 2.5}, {0.4, 0.2, 3.5},
         {{5.8, 7.4, 1.5}, {5.8, 7.4, 1.75}, {6.4, 8.2, 2.5}}, {{5.8, 7.4, 4.5}, {5.8, 7.4, 4.25}, {6.4, 8.2, 3.5}},
         {5.2, 6.6, 2}, {5.2, 6.6, 4}},
        // d1 (-1, 0, 0), d2 (0, 1, 0).
        {0, 0, 0.5f, {0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {6, 0.5, 0}, {6, 2.5, 0},
         {{-4, 0.5, 0}, {-3, 0.25, 0}, {-3, 0, 0}}, {{-4, 2.5, 0}, {-3, 2.75, 0}, {-3, 3, 0}}, {-2, 0, 0}, {-2, 3, 0}},
        // d1 (0, -0.8, -0.6), d2 (1, 0, 0), the tooth's points 10 mm on along (0, 0.8, 0.6).
        {1, 0, 1.5f, {0, 0, 1}, {0, 4, 4}, {2, 0, 1}, {0.5, 4.8, 4.6}, {1.5, 4.8, 4.6},
         {{0.5, -3.2, -1.4}, {-0.75, -2.4, -0.8}, {-1.0, -2.4, -0.8}},
         {{1.5, -3.2, -1.4}, {2.75, -2.4, -0.8}, {3.0, -2.4, -0.8}}, {0, -1.6, -0.2}, {2, -1.6, -0.2}},
    };
    for (const CapCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "jaw " << c.jaw << " end " << c.end);
        fixtures::SampleArch sample(false);
        ASSERT_TRUE(sample.arch);
        const int slot = EndSlot(sample.arch, c.jaw, c.end);
        ASSERT_GE(slot, 0);
        // The end tooth counts although it is extracted.
        sample.arch->GetTooth(slot)->SetExtracted(true);
        gum::GingivaSurface2 surface;
        surface.SetDentalArch(sample.arch);
        gum::GumStation& tooth = *surface.GetStation(c.jaw, StationIndexOf(slot));
        const int o = c.end == 0 ? 0 : 2;
        Put(tooth.frontPoints[o], c.front);
        Put(tooth.frontPoints[1], c.frontInner);
        Put(tooth.backPoints[o], c.back);
        Put(tooth.side0Points[o], c.side0);
        Put(tooth.side1Points[o], c.side1);

        surface.BuildEndStation(c.jaw, c.end, c.depth);

        const gum::GumStation& cap = *surface.GetStation(c.jaw, c.end == 0 ? 0 : 19);
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            ExpectAt(cap.side0Points[k], V(c.capSide0[k]), "side 0");
            ExpectAt(cap.side1Points[k], V(c.capSide1[k]), "side 1");
            ExpectAt(cap.frontPoints[k], V(c.capFront), "front");
            ExpectAt(cap.backPoints[k], V(c.capBack), "back");
            EXPECT_EQ(cap.side0Points[k].tag, -1);
        }
        // The other cap and the tooth's own station stay as they were.
        const gum::GumStation& other = *surface.GetStation(c.jaw, c.end == 0 ? 19 : 0);
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(other.side0Points[k].IsEmpty() && other.frontPoints[k].IsEmpty());
        ExpectAt(tooth.side0Points[o], V(c.side0), "tooth side 0");
        ExpectAt(tooth.frontPoints[o], V(c.front), "tooth front");
    }
}

TEST(GumEndCaps, AJawWithoutTeethKeepsItsCapsEmpty) {
    gum::GingivaSurface2 surface;
    for (int jaw = 0; jaw < 2; ++jaw)
        for (int end = 0; end < 2; ++end) {
            surface.BuildEndStation(jaw, end, 0.5f);
            const gum::GumStation& cap = *surface.GetStation(jaw, end == 0 ? 0 : 19);
            for (int k = 0; k < 3; ++k) EXPECT_TRUE(cap.side0Points[k].IsEmpty() && cap.backPoints[k].IsEmpty());
        }
}

TEST(GumEndCaps, TheCapsOfTheRealDentitionStandBeyondItsEndTeethAlongTheirBaseLines) {
    gumfixtures::GumCaseOfKind c(gumfixtures::GumCase::Real, gum::kGumSurfaceFollowingProfiles);
    ASSERT_NE(c.gum, nullptr) << c.error;
    auto* surface = dynamic_cast<gum::GingivaSurface2*>(c.surface.get());
    ASSERT_NE(surface, nullptr);
    const float depth = 0.5f;
    for (int jaw = 0; jaw < 2; ++jaw) {
        surface->BuildJawGumCurve(jaw);
        surface->BuildBaseLines(jaw, surface->GetFrontLine(jaw), surface->GetBackLine(jaw));
        surface->SampleStations(jaw);
        for (int end = 0; end < 2; ++end) {
            SCOPED_TRACE(testing::Message() << "jaw " << jaw << " end " << end);
            const int slot = EndSlot(c.arch(), jaw, end);
            ASSERT_GE(slot, 0);
            const gum::GumStation& tooth = *surface->GetStation(jaw, StationIndexOf(slot));
            const int o = end == 0 ? 0 : 2, inner = 1, innermost = 2 - o;
            ASSERT_FALSE(tooth.frontPoints[o].IsEmpty() || tooth.side0Points[o].IsEmpty() ||
                         tooth.side1Points[o].IsEmpty());
            surface->BuildEndStation(jaw, end, depth);
            const gum::GumStation& cap = *surface->GetStation(jaw, end == 0 ? 0 : 19);
            const Vector3d front = gum::ToVector(tooth.frontPoints[o]), back = gum::ToVector(tooth.backPoints[o]);
            const Vector3d out = (front - gum::ToVector(tooth.frontPoints[1])).Normalized();
            const Vector3d across = (back - front).Normalized();
            // The base lines carried 2 mm on beyond the tooth, the sides 2 mm more.
            for (int k = 0; k < 3; ++k) {
                ExpectAt(cap.frontPoints[k], front + out * 2.0, "front");
                ExpectAt(cap.backPoints[k], back + out * 2.0, "back");
            }
            ExpectAt(cap.side0Points[o], front + out * 4.0 + across * 0.5, "side 0 outer");
            ExpectAt(cap.side1Points[o], back + out * 4.0 - across * 0.5, "side 1 outer");
            for (int side = 0; side < 2; ++side) {
                const Vector3d capOuter = gum::ToVector((side == 0 ? cap.side0Points : cap.side1Points)[o]);
                const Vector3d toothOuter = gum::ToVector((side == 0 ? tooth.side0Points : tooth.side1Points)[o]);
                const Vector3d start = capOuter + (toothOuter - capOuter) * 0.1;
                const double sign = side == 0 ? -1.0 : 1.0;
                const TaggedPoint3f* row = side == 0 ? cap.side0Points : cap.side1Points;
                ExpectAt(row[inner], start + across * (sign * (depth - 0.25)), "inner");
                ExpectAt(row[innermost], start + across * (sign * depth), "innermost");
            }
        }
    }
}

/*
 * Skins surfaces across rows of section curves and compares the sampled grid with positions worked
 * out from the sections themselves. A surface is given its sections and a grid size, then Build
 * must succeed before BuildSampleGrid fills the points that BuildOutput turns into a mesh. Grid
 * rows run along a section and columns run across the sections. The surface refers to its sections
 * by pointer, so the tests keep them alive and can change them between builds. The curve list is
 * tested here as well, with curves that count their own destruction to show who frees them.
 */
#include "core/NurbsSkinningSurface.h"

#include "core/NurbsCurveList.h"
#include "NurbsTestCurves.h"

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace nurbs_test;

namespace {

using Sections = std::vector<std::unique_ptr<NurbsCurve>>;

// count copies of one 15-point section, copy k shifted by k * shift.
Sections ShiftedSections(int count, Vector3f shift, int points = 15) {
    // The fixed seed gives every call the same base section. Shifting leaves chord lengths alone,
    // so all copies share their parameters and knots up to rounding.
    const auto base = RandomPoints(points, 17);
    Sections sections;
    for (int k = 0; k < count; ++k) {
        std::vector<Vector3f> moved;
        for (const Vector3f& p : base) moved.push_back(p + shift * static_cast<float>(k));
        sections.push_back(MakeCurve(moved, true, 130));
    }
    return sections;
}

void AddAll(NurbsSkinningSurface& surface, const Sections& sections) {
    // Only the raw pointer is handed over; the vector goes on owning the curves and has to outlive
    // the surface's use of them.
    for (const auto& s : sections) surface.AddSectionCurve(s.get());
}

Vector3f GridPoint(NurbsSkinningSurface& surface, int row, int column) {
    // Points are stored row by row, three floats each. With 10 columns, row 2 and column 3 is
    // point 23, starting at float 69.
    return Vector3f(surface.GetGridPoints() + 3 * (row * surface.GetGridColumns() + column));
}

vtkSmartPointer<vtkPolyData> Output(NurbsSkinningSurface& surface) {
    // Holding the result in a smart pointer lets the callers check that nobody else keeps a
    // reference. A surface without a grid still gives a mesh, one with no points.
    vtkSmartPointer<vtkPolyData> mesh = surface.BuildOutput();
    return mesh;
}

}  // namespace

TEST(NurbsSkinningSurface, ShiftedCopiesOfASectionReproduceTheShift) {
    struct Case {
        int along, across;
    };
    // 60 rows and 140 columns put a float parameter of exactly 1 on the last
    // grid line; it must be the surface's edge, not the origin.
    for (const Case c : {Case{30, 140}, Case{60, 20}, Case{7, 2}}) {
        // Seven sections one unit apart in z give across parameters k / 6, so the surface rises
        // evenly from 0 to 6.
        const auto sections = ShiftedSections(7, Vector3f(0, 0, 1));
        NurbsSkinningSurface surface;
        AddAll(surface, sections);
        surface.SetGridSize(c.along, c.across);
        ASSERT_TRUE(surface.Build());
        ASSERT_TRUE(surface.BuildSampleGrid());
        ASSERT_EQ(surface.GetGridRows(), c.along);
        ASSERT_EQ(surface.GetGridColumns(), c.across);
        const float alongStep = static_cast<float>(1.0 / (c.along - 1));
        const float acrossStep = static_cast<float>(1.0 / (c.across - 1));
        float worst = 0.0f;
        for (int i = 0; i < c.along; ++i) {
            const Vector3f onSection = Evaluate(*sections[0], std::min(1.0f, i * alongStep));
            for (int j = 0; j < c.across; ++j) {
                // Rounding can push j * acrossStep just above 1, and the expected lift would then
                // overshoot the last section. At j = 0 it is 0, and at the last column 6.
                const float lift = 6.0f * std::min(1.0f, j * acrossStep);
                worst = std::max(worst, Distance(GridPoint(surface, i, j), onSection + Vector3f(0, 0, lift)));
            }
        }
        EXPECT_LT(worst, 2e-4f) << c.along << " x " << c.across;
        // The corners are the sections' ends.
        float x, y, z;
        // Control point 14 ends the seventh section, so it has to be the far corner of the grid.
        sections[6]->GetControlPointXYZ(14, &x, &y, &z);
        EXPECT_LT(Distance(GridPoint(surface, c.along - 1, c.across - 1), Vector3f(x, y, z)), 2e-4f);
    }
}

TEST(NurbsSkinningSurface, InterpolationAcrossPassesThroughEachSection) {
    // Eight sections at equal steps along an arc: the across parameters are
    // k / 7, so grid column k of an 8-column grid meets section k, but only
    // when the surface interpolates across the sections.
    const auto base = RandomPoints(15, 23);
    Sections sections;
    for (int k = 0; k < 8; ++k) {
        // Each section turns 0.4 radians further on a circle of radius 20, so neighbours are
        // always 40 * sin(0.2), about 7.95, apart.
        const float angle = 0.4f * k;
        const Vector3f offset(0, 20.0f * (1.0f - std::cos(angle)), 20.0f * std::sin(angle));
        std::vector<Vector3f> moved;
        for (const Vector3f& p : base) moved.push_back(p + offset);
        sections.push_back(MakeCurve(moved, true, 130));
    }
    NurbsSkinningSurface interpolating, approximating;
    // The other surface is left as constructed, so this also relies on interpolation being on by
    // default.
    approximating.SetInterpolating(false);
    float worstInterpolating = 0.0f, worstApproximating = 0.0f;
    for (NurbsSkinningSurface* s : {&interpolating, &approximating}) {
        AddAll(*s, sections);
        s->SetGridSize(30, 8);
        ASSERT_TRUE(s->Build());
        ASSERT_TRUE(s->BuildSampleGrid());
        // Bound by reference so that one loop body can update the maximum belonging to the surface
        // in hand.
        float& worst = s == &interpolating ? worstInterpolating : worstApproximating;
        for (int i = 0; i < 30; ++i)
            for (int k = 0; k < 8; ++k) {
                const Vector3f target = Evaluate(*sections[k], std::min(1.0f, i / 29.0f));
                worst = std::max(worst, Distance(GridPoint(*s, i, k), target));
            }
    }
    EXPECT_LT(worstInterpolating, 1e-3f);
    // Shows that the test can tell the modes apart: without interpolation the surface must clearly
    // miss some section.
    EXPECT_GT(worstApproximating, 0.1f);
}

TEST(NurbsSkinningSurface, GridOutputCounts) {
    const auto sections = ShiftedSections(6, Vector3f(0.5f, 0, 1));
    NurbsSkinningSurface surface;
    surface.SetInterpolating(false);
    AddAll(surface, sections);
    surface.SetGridSize(60, 20);
    ASSERT_TRUE(surface.Build());
    ASSERT_TRUE(surface.BuildSampleGrid());
    auto mesh = Output(surface);
    EXPECT_EQ(mesh->GetNumberOfPoints(), 60 * 20);
    // 60 by 20 points enclose 59 by 19 cells, and two triangles per cell make 2242.
    EXPECT_EQ(mesh->GetNumberOfPolys(), 2 * 59 * 19);
    EXPECT_EQ(mesh->GetReferenceCount(), 1);

    // A second build at another size reflects only that size.
    surface.SetGridSize(30, 140);
    ASSERT_TRUE(surface.Build());
    ASSERT_TRUE(surface.BuildSampleGrid());
    EXPECT_EQ(surface.GetGridRows(), 30);
    EXPECT_EQ(surface.GetGridColumns(), 140);
    EXPECT_EQ(Output(surface)->GetNumberOfPolys(), 2 * 29 * 139);

    // A size changed after the build is sampled at that size.
    surface.SetGridSize(5, 4);
    // No new Build is needed, because the grid size affects only the sampling and not the skinned
    // surface.
    ASSERT_TRUE(surface.BuildSampleGrid());
    EXPECT_EQ(Output(surface)->GetNumberOfPoints(), 20);
    // A single row leaves no interval to divide the parameter range by, so sampling is refused.
    // The 20 points of the previous grid must be gone from the output as well.
    surface.SetGridSize(1, 4);
    EXPECT_FALSE(surface.BuildSampleGrid());
    EXPECT_EQ(Output(surface)->GetNumberOfPoints(), 0);
}

TEST(NurbsSkinningSurface, RefusedBuildsLeaveAnEmptySurface) {
    auto tooFew = ShiftedSections(5, Vector3f(0, 0, 1));
    auto uneven = ShiftedSections(7, Vector3f(0, 0, 1));
    uneven[3] = MakeCurve(RandomPoints(16, 17), true, 130);  // one point more
    auto unbuilt = ShiftedSections(7, Vector3f(0, 0, 1));
    unbuilt[2]->Reset();
    // The section again has the expected 15 points, but Interpolate was not called after Reset, so
    // it has no knots. A matching point count alone is not enough for Build.
    for (int k = 0; k < 15; ++k) unbuilt[2]->AddControlPoint(static_cast<float>(k), 0, 0);
    // Each section is valid by itself; it is their number that fails, as 97 sections need 97 + 4
    // knots.
    auto tooMany = ShiftedSections(97, Vector3f(0, 0, 1), 7);  // 101 knots across

    for (const Sections* sections : {&tooFew, &uneven, &unbuilt, &tooMany}) {
        NurbsSkinningSurface surface;
        // A good build first: a refused one must not leave it behind.
        const auto good = ShiftedSections(7, Vector3f(0, 1, 0));
        AddAll(surface, good);
        surface.SetGridSize(10, 10);
        ASSERT_TRUE(surface.Build());
        ASSERT_TRUE(surface.BuildSampleGrid());

        NurbsSkinningSurface refused;
        AddAll(refused, *sections);
        refused.SetGridSize(10, 10);
        EXPECT_FALSE(refused.Build()) << sections->size();
        EXPECT_FALSE(refused.BuildSampleGrid());
        EXPECT_EQ(refused.GetGridPoints(), nullptr);
        EXPECT_EQ(Output(refused)->GetNumberOfPoints(), 0);
    }

    NurbsSkinningSurface rebuilt;
    const auto seven = ShiftedSections(7, Vector3f(0, 1, 0));
    AddAll(rebuilt, seven);
    rebuilt.SetGridSize(10, 10);
    ASSERT_TRUE(rebuilt.Build());
    ASSERT_TRUE(rebuilt.BuildSampleGrid());
    // The surface sees the change through its pointer, so the next Build meets 16 points against
    // 15 without the section being added again.
    seven[4]->AddControlPoint(1, 1, 1);  // now unequal
    EXPECT_FALSE(rebuilt.Build());
    // A failed Build also drops the earlier result; otherwise the grid would still show the old
    // sections.
    EXPECT_FALSE(rebuilt.BuildSampleGrid());
    EXPECT_EQ(Output(rebuilt)->GetNumberOfPoints(), 0);
}

TEST(NurbsSkinningSurface, CoincidentColumnAndSectionLimit) {
    // Every section starts at one apex: that column has no chord length.
    Sections sections;
    // Each section is a straight ray from the origin, turned 0.4 radians further about the x axis
    // than the one before.
    for (int k = 0; k < 7; ++k) {
        std::vector<Vector3f> points{Vector3f(0, 0, 0)};
        for (int i = 1; i < 9; ++i)
            points.emplace_back(static_cast<float>(i), std::cos(0.4f * k) * i, std::sin(0.4f * k) * i);
        sections.push_back(MakeCurve(points, true, 50));
    }
    NurbsSkinningSurface surface;
    AddAll(surface, sections);
    surface.SetGridSize(20, 20);
    ASSERT_TRUE(surface.Build());
    ASSERT_TRUE(surface.BuildSampleGrid());
    // Scaling by the apex column's zero length would give NaN, which could spread to neighbouring
    // grid points, so all 1200 coordinates are checked.
    for (int i = 0; i < 20 * 20 * 3; ++i) ASSERT_TRUE(std::isfinite(surface.GetGridPoints()[i])) << i;
    // Row 0 holds the start of the sections, so column 7, like the rest of that row, must sit on
    // the apex.
    EXPECT_LT(Distance(GridPoint(surface, 0, 7), Vector3f(0, 0, 0)), 1e-5f);

    NurbsCurve spare;
    NurbsCurveList list;
    // The same stack object is added many times below. An owning list would try to delete it once
    // per entry.
    list.SetOwns(false);
    for (int i = 0; i < NurbsCurveList::kCapacity; ++i) ASSERT_TRUE(list.Add(&spare));
    EXPECT_FALSE(list.Add(&spare));
    EXPECT_EQ(list.Get(100), nullptr);
}

namespace {

// A curve that counts its own destruction.
class CountedCurve : public NurbsCurve {
public:
    explicit CountedCurve(int* freed) : freed_(freed) {}
    // The base destructor is virtual, so the count also rises when a list deletes the curve
    // through a NurbsCurve pointer.
    ~CountedCurve() override { ++*freed_; }

private:
    // Points to the test's own counter, which must outlive the curve because the destructor writes
    // to it.
    int* freed_;
};

}  // namespace

TEST(NurbsCurveList, OwnsFlagDecidesWhetherTheListFreesItsCurves) {
    struct Case {
        const char* what;
        bool setOwns;  // false: the flag stays as constructed
        bool owns;
        int freed;
    };
    const Case cases[] = {
        {"constructed owning", false, true, 3},
        {"told to own", true, true, 3},
        {"told to borrow", true, false, 0},
    };
    for (const Case& c : cases) {
        int freed = 0;
        // Declared outside the inner block so that borrowed curves are still alive when the list
        // is destroyed.
        std::vector<std::unique_ptr<CountedCurve>> kept;
        {
            NurbsCurveList list;
            if (c.setOwns) list.SetOwns(c.owns);
            EXPECT_EQ(list.GetOwns(), c.owns) << c.what;
            for (int i = 0; i < 3; ++i) {
                auto curve = std::make_unique<CountedCurve>(&freed);
                // The unique_ptr keeps the curve until Add has succeeded, so a refused curve is
                // freed when the assertion leaves the test.
                ASSERT_TRUE(list.Add(curve.get()));
                // A borrowing list leaves the curves to this test.
                if (!c.owns) kept.push_back(std::move(curve));
                else (void)curve.release();
            }
            EXPECT_EQ(freed, 0) << c.what;
        }
        // Taken after the list is gone but before the test frees its own curves, so the number
        // shows the list's work alone.
        EXPECT_EQ(freed, c.freed) << c.what;
        kept.clear();
        // Both kinds of list end at three, which means that each curve was destroyed exactly once.
        EXPECT_EQ(freed, 3) << c.what;
    }
}

TEST(NurbsCurveList, RefusedCurveStaysTheCallers) {
    int freed = 0;
    // Lives on the stack, so a list that deleted it after refusing it would corrupt memory.
    CountedCurve refused(&freed);
    {
        NurbsCurveList list;
        std::vector<std::unique_ptr<CountedCurve>> curves;
        for (int i = 0; i < NurbsCurveList::kCapacity; ++i) {
            curves.push_back(std::make_unique<CountedCurve>(&freed));
            // Ownership is given up before the call, so the list is the only one left to free the
            // curve.
            ASSERT_TRUE(list.Add(curves.back().release()));
        }
        EXPECT_FALSE(list.Add(&refused));
        EXPECT_FALSE(list.Add(nullptr));
        EXPECT_EQ(list.GetCount(), NurbsCurveList::kCapacity);
    }
    // Exactly the accepted curves are counted; one more would mean that the refused curve had been
    // destroyed too.
    EXPECT_EQ(freed, NurbsCurveList::kCapacity);
}

TEST(NurbsSkinningSurface, SectionCurvesOutliveTheSurface) {
    int freed = 0;
    std::vector<std::unique_ptr<CountedCurve>> sections;
    {
        NurbsSkinningSurface surface;
        for (int k = 0; k < 7; ++k) {
            sections.push_back(std::make_unique<CountedCurve>(&freed));
            surface.AddSectionCurve(sections.back().get());
        }
    }
    // The surface is already destroyed here while the unique_ptrs still hold the sections, so any
    // count above zero comes from the surface.
    EXPECT_EQ(freed, 0);
}

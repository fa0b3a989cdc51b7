// The measures of a gum's shape each see their fault on a small jaw made to
// have it, and nothing on the same jaw without it: three box crowns in a row
// standing on a slab of gum, with a flap behind the last crown, a sheet
// rising beside the crowns, a fin between two of them, an edge run up the
// crowns' cervical parts, a flange flaring out below the gum line; and two
// facing rows of crowns, the two sides of an arch, with a lobe of gum
// bulging towards the middle beside some of them.
#include "support/GumShape.h"

#include <vtkAppendPolyData.h>
#include <vtkCubeSource.h>
#include <vtkReverseSense.h>
#include <vtkTessellatedBoxSource.h>
#include <vtkTriangleFilter.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Box = std::array<double, 6>;  // x, y and z ranges

constexpr double kCrownHalfLength = 3.0, kCrownHalfWidth = 4.0, kCrownHeight = 7.0, kCrownGap = 1.0;
constexpr int kCrowns = 3;

double CrownCentre(int i) { return i * (2.0 * kCrownHalfLength + kCrownGap); }

// The jaw: up along +z, crowns standing on their gum lines at z = 0.
testsupport::JawInScene Jaw(double halfLength = kCrownHalfLength, double halfWidth = kCrownHalfWidth,
                            int crowns = kCrowns) {
    testsupport::JawInScene jaw;
    jaw.up = Vector3d(0, 0, 1);
    for (int i = 0; i < crowns; ++i) {
        testsupport::ToothInScene t;
        t.slot = 18 + i;
        t.axis = Vector3d(0, 0, 1);
        t.along = Vector3d(1, 0, 0);
        const double x0 = CrownCentre(i) - halfLength, x1 = CrownCentre(i) + halfLength;
        const double y0 = -halfWidth, y1 = halfWidth;
        // Around the footprint, a point every quarter millimetre.
        std::vector<Vector3d> ring;
        for (double x = x0; x < x1; x += 0.25) ring.emplace_back(x, y0, 0.0);
        for (double y = y0; y < y1; y += 0.25) ring.emplace_back(x1, y, 0.0);
        for (double x = x1; x > x0; x -= 0.25) ring.emplace_back(x, y1, 0.0);
        for (double y = y1; y > y0; y -= 0.25) ring.emplace_back(x0, y, 0.0);
        t.line = ring;
        for (double z = 0.0; z <= kCrownHeight; z += 0.25)
            for (const Vector3d& p : ring) t.crown.emplace_back(p.x, p.y, z);
        jaw.teeth.push_back(t);
    }
    return jaw;
}

const double kFirstX = CrownCentre(0) - kCrownHalfLength, kLastX = CrownCentre(kCrowns - 1) + kCrownHalfLength;

// The gum that fits: a slab under the crowns, its top at the gum lines,
// ending a millimetre beyond the last crowns and standing 1.5 mm out.
const Box kSlab = {kFirstX - 1.0, kLastX + 1.0, -5.5, 5.5, -4.0, 0.0};

vtkSmartPointer<vtkPolyData> Gum(const std::vector<Box>& boxes) {
    vtkNew<vtkAppendPolyData> all;
    for (const Box& b : boxes) {
        vtkNew<vtkCubeSource> cube;
        cube->SetBounds(b.data());
        vtkNew<vtkTriangleFilter> triangles;
        triangles->SetInputConnection(cube->GetOutputPort());
        triangles->Update();
        all->AddInputData(triangles->GetOutput());
    }
    all->Update();
    auto out = vtkSmartPointer<vtkPolyData>::New();
    out->DeepCopy(all->GetOutput());
    return out;
}

// Gum with a surface folded flat: a box with each face lying twice, the
// second facing in, beside the solid boxes.
vtkSmartPointer<vtkPolyData> FoldedFlat(const Box& box, const std::vector<Box>& solid = {}) {
    vtkSmartPointer<vtkPolyData> folded = Gum({box}), out;
    vtkNew<vtkReverseSense> reversed;
    reversed->SetInputData(folded);
    vtkNew<vtkAppendPolyData> both;
    both->AddInputData(folded);
    both->AddInputConnection(reversed->GetOutputPort());
    if (!solid.empty()) both->AddInputData(Gum(solid));
    both->Update();
    out = vtkSmartPointer<vtkPolyData>::New();
    out->DeepCopy(both->GetOutput());
    return out;
}

struct ShapeRow {
    const char* name;
    std::vector<Box> gum;
    bool beyondEnds, risen, flange, cervical;
};

TEST(GumShape, EachMeasureSeesItsFaultAndNothingElse) {
    const double gapX = CrownCentre(1) + kCrownHalfLength + 0.5 * kCrownGap;
    const ShapeRow rows[] = {
        {"fits", {kSlab}, false, false, false, false},
        // A flap 6 mm behind the last crown, low enough to be no flange.
        {"flap behind the last crown", {kSlab, {kLastX, kLastX + 6.0, -3.0, 3.0, -4.0, -3.0}}, true, false, false,
         false},
        // A gum end 2.5 mm behind: a short round-off, no flap.
        {"short end", {{kFirstX - 2.5, kLastX + 2.5, -5.5, 5.5, -4.0, 0.0}}, false, false, false, false},
        {"sheet rising beside the crowns", {kSlab, {kFirstX, kLastX, 4.5, 5.0, -1.0, 6.0}}, false, true, false,
         false},
        {"fin between two crowns", {kSlab, {gapX - 0.3, gapX + 0.3, -3.0, 3.0, -1.0, 4.0}}, false, true, false,
         false},
        // Papillae a little above the gum lines between the crowns.
        {"low papillae", {kSlab, {gapX - 0.3, gapX + 0.3, -3.0, 3.0, -1.0, 0.6}}, false, false, false, false},
        {"edge run up the crowns", {{kFirstX - 1.0, kLastX + 1.0, -5.5, 5.5, -4.0, 0.8}}, false, false, false, true},
        {"flange flaring out below the gum line", {kSlab, {kFirstX, kLastX, 5.5, 12.0, -2.0, -1.0}}, false, false,
         true, false},
        // A ridge running on along the arch beyond the crowns, as over an
        // extraction gap, is no flange.
        {"ridge along the arch", {kSlab, {kLastX, kLastX + 4.9, -4.0, 4.0, -4.0, -0.2}}, false, false, false, false},
        // A flank sloping out as it goes down is no flange.
        {"sloping flank", {kSlab, {kFirstX, kLastX, 5.5, 9.5, -3.5, -3.0}}, false, false, false, false},
    };
    const testsupport::JawInScene jaw = Jaw();
    for (const ShapeRow& row : rows) {
        SCOPED_TRACE(row.name);
        const testsupport::GumShape shape = testsupport::MeasureGumShape(jaw, Gum(row.gum), 0.05);
        EXPECT_EQ(shape.pointsBeyondEnds > 0, row.beyondEnds) << shape.Describe();
        EXPECT_EQ(shape.risenPoints > 0, row.risen) << shape.Describe();
        EXPECT_EQ(shape.flangePoints > 0, row.flange) << shape.Describe();
        EXPECT_EQ(shape.coveredCervicalPoints > 0, row.cervical) << shape.Describe();
        EXPECT_EQ(shape.Holds(), !(row.beyondEnds || row.risen || row.flange || row.cervical));
    }
}

// A point counts as inside the gum where the gum winds round it. A ray meets
// a surface folded flat at one place for its two faces, which a count of
// crossings takes for one: ringed by such faces a point seems enclosed.
TEST(GumShape, APointRingedBySurfaceFoldedFlatIsNotInsideTheGum) {
    const Box ring = {-2.0, 2.0, -2.0, 2.0, 1.0, 5.0};
    const struct {
        const char* name;
        vtkSmartPointer<vtkPolyData> gum;
        Vector3d point;
        bool inside;
    } rows[] = {
        {"deep in the slab", Gum({kSlab}), Vector3d(0.0, 0.0, -2.0), true},
        {"above the slab", Gum({kSlab}), Vector3d(0.0, 0.0, 1.0), false},
        {"just under the slab's top", Gum({kSlab}), Vector3d(0.0, 0.0, -0.1), true},
        {"ringed by faces folded flat", FoldedFlat(ring), Vector3d(0.0, 0.0, 3.0), false},
        {"in the slab beneath faces folded flat", FoldedFlat(ring, {kSlab}), Vector3d(0.0, 0.0, -0.1), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(testsupport::InsideGum({row.point}, row.gum, 0.05).size(), row.inside ? 1u : 0u);
    }
}

// A molar's neck is wider than the flange's reach: the gum's crest beneath
// the crown, within its gum line, stands out from neither side, while the
// same gum beyond the line is a flange.
TEST(GumShape, TheCrestBeneathAWideCrownIsNoFlange) {
    constexpr double kHalf = 6.0;
    const testsupport::JawInScene jaw = Jaw(kHalf, kHalf, 1);
    const Box slab = {-kHalf - 1.0, kHalf + 1.0, -kHalf - 1.5, kHalf + 1.5, -4.0, 0.0};
    const struct {
        const char* name;
        Box crest;
        bool flange;
    } rows[] = {
        {"crest beneath the crown", {-1.0, 1.0, -1.0, 1.0, -1.0, -0.2}, false},
        {"the same beyond the gum line", {-1.0, 1.0, kHalf + 5.0, kHalf + 7.0, -1.0, -0.2}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const testsupport::GumShape shape = testsupport::MeasureGumShape(jaw, Gum({slab, row.crest}), 0.05);
        EXPECT_EQ(shape.flangePoints > 0, row.flange) << shape.Describe();
    }
}

// The two sides of an arch: three box crowns on each side of its middle
// (y = 0), the teeth of one side mirroring those of the other, each standing
// on a finely divided slab of gum whose flank reaches `flank` mm beyond the
// crowns towards the middle.
constexpr double kSideY = 15.0;  // the crowns' middles from the arch's middle
const int kLeftSlots[] = {18, 19, 20}, kRightSlots[] = {31, 30, 29};

testsupport::ToothInScene BoxCrown(int slot, double x, double y) {
    testsupport::ToothInScene t;
    t.slot = slot;
    t.axis = Vector3d(0, 0, 1);
    t.along = Vector3d(1, 0, 0);
    const double x0 = x - kCrownHalfLength, x1 = x + kCrownHalfLength, y0 = y - kCrownHalfWidth, y1 = y + kCrownHalfWidth;
    for (double u = x0; u < x1; u += 0.25) t.line.emplace_back(u, y0, 0.0);
    for (double v = y0; v < y1; v += 0.25) t.line.emplace_back(x1, v, 0.0);
    for (double u = x1; u > x0; u -= 0.25) t.line.emplace_back(u, y1, 0.0);
    for (double v = y1; v > y0; v -= 0.25) t.line.emplace_back(x0, v, 0.0);
    for (double z = 0.0; z <= kCrownHeight; z += 0.25)
        for (const Vector3d& p : t.line) t.crown.emplace_back(p.x, p.y, z);
    return t;
}

// Crown i of a side stands `out[i]` mm farther from the middle than the rest.
testsupport::JawInScene TwoSides(const std::array<double, 3>& leftOut = {}, const std::array<double, 3>& rightOut = {}) {
    testsupport::JawInScene jaw;
    jaw.up = Vector3d(0, 0, 1);
    for (int i = 0; i < 3; ++i) jaw.teeth.push_back(BoxCrown(kLeftSlots[i], CrownCentre(i), -kSideY - leftOut[i]));
    for (int i = 2; i >= 0; --i) jaw.teeth.push_back(BoxCrown(kRightSlots[i], CrownCentre(i), kSideY + rightOut[i]));
    return jaw;
}

vtkSmartPointer<vtkPolyData> FineGum(const std::vector<Box>& boxes) {
    vtkNew<vtkAppendPolyData> all;
    for (const Box& b : boxes) {
        vtkNew<vtkTessellatedBoxSource> box;
        box->SetBounds(b.data());
        box->SetLevel(12);
        box->QuadsOff();
        box->Update();
        all->AddInputData(box->GetOutput());
    }
    all->Update();
    auto out = vtkSmartPointer<vtkPolyData>::New();
    out->DeepCopy(all->GetOutput());
    return out;
}

// The gum beneath one side's crowns from crown `from` to crown `to`, its
// flank reaching `flank` mm towards the middle (side -1: the left, at
// negative y; +1: the right).
Box SideGum(int side, int from, int to, double flank) {
    const double x0 = CrownCentre(from) - kCrownHalfLength - (from == 0 ? 1.0 : 0.0);
    const double x1 = CrownCentre(to) + kCrownHalfLength + (to == kCrowns - 1 ? 1.0 : 0.0);
    const double outer = kSideY + kCrownHalfWidth + 1.5, inner = kSideY - kCrownHalfWidth - flank;
    return side < 0 ? Box{x0, x1, -outer, -inner, -4.0, 0.0} : Box{x0, x1, inner, outer, -4.0, 0.0};
}

TEST(GumShape, ALobeOfFlankTowardsTheMiddleStandsOutFromItsNeighboursAndItsMirror) {
    const struct {
        const char* name;
        std::vector<Box> gum;
        std::array<double, 3> leftOut;
        std::vector<int> lobes;  // the teeth beside a lobe
    } rows[] = {
        {"even flanks", {SideGum(-1, 0, 2, 3.0), SideGum(1, 0, 2, 3.0)}, {}, {}},
        // The flank's own width is free, as long as it is the same all along.
        {"wide flanks on both sides", {SideGum(-1, 0, 2, 9.0), SideGum(1, 0, 2, 9.0)}, {}, {}},
        {"a little wider on one side", {SideGum(-1, 0, 2, 5.0), SideGum(1, 0, 2, 3.0)}, {}, {}},
        {"lobe beside the middle tooth",
         {SideGum(-1, 0, 2, 3.0), SideGum(-1, 1, 1, 8.0), SideGum(1, 0, 2, 3.0)}, {}, {19}},
        // Beside two neighbours at once: neither stands out from the other,
        // both from their mirrors.
        {"lobe beside two teeth",
         {SideGum(-1, 0, 2, 3.0), SideGum(-1, 1, 2, 8.0), SideGum(1, 0, 2, 3.0)}, {}, {19, 20}},
        {"lobe on the other side",
         {SideGum(-1, 0, 2, 3.0), SideGum(1, 0, 0, 8.0), SideGum(1, 0, 2, 3.0)}, {}, {31}},
        // A crown moved 3 mm out of the arch towards the cheek over a gum
        // that stays where the arch is: its flank reads from the arch.
        {"crown moved towards the cheek", {SideGum(-1, 0, 2, 3.0), SideGum(1, 0, 2, 3.0)}, {0.0, 3.0, 0.0}, {}},
        // Moved in towards the middle, its gum left where it was: the flank
        // beside it is narrower, and the wider one facing it on the other
        // side no lobe.
        {"crown moved in, its gum left", {SideGum(-1, 0, 2, 5.0), SideGum(1, 0, 2, 5.0)}, {0.0, -4.0, 0.0}, {}},
        // Moved in towards the middle with the gum around it.
        {"crown moved in with its gum",
         {SideGum(-1, 0, 2, 3.0), SideGum(-1, 1, 1, 6.0), SideGum(1, 0, 2, 3.0)}, {0.0, -3.0, 0.0}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const testsupport::JawInScene jaw = TwoSides(row.leftOut);
        const testsupport::GumShape shape = testsupport::MeasureGumShape(jaw, FineGum(row.gum), 0.05);
        EXPECT_EQ(shape.lobeTeeth, static_cast<int>(row.lobes.size())) << shape.Describe();
        const std::size_t lobes = shape.places.find("lingual lobe:");
        for (int slot : row.lobes)
            EXPECT_NE(lobes == std::string::npos ? lobes : shape.places.find("tooth " + std::to_string(slot) + " ", lobes),
                      std::string::npos)
                << slot << ": " << shape.places;
    }
}

}  // namespace

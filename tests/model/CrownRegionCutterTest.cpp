// The crown region above a ring of section points on a sample incisor, and
// the direction from a line to a point.
#include "ModelFixtures.h"
#include "support/SampleArch.h"

#include "model/CrownRegionCutter.h"
#include "model/IToothGumLines.h"
#include "model/ToothActor.h"
#include "support/TempEnv.h"

#include <gtest/gtest.h>

#include <vtkCell.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSTLReader.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Gum lines that know one ring of section points, for one slot.
class RingGumLines : public IToothGumLines {
public:
    RingGumLines(int slot, std::vector<TaggedPoint3f> ring, int perSide)
        : slot_(slot), ring_(std::move(ring)), perSide_(perSide) {}
    vtkPolyData* GetToothGumLine(int) override { return nullptr; }
    int GetPointsPerSide() const override { return perSide_; }
    std::vector<TaggedPoint3f> GetToothSection(int slot) const override {
        return slot == slot_ ? ring_ : std::vector<TaggedPoint3f>();
    }

private:
    int slot_;
    std::vector<TaggedPoint3f> ring_;
    int perSide_;
};

// Centres of cells of one wall ring of the crown, round the tooth, in the
// scene; each tagged with its cell. Their lowest height in mesh coordinates
// goes to lowestZ.
std::vector<TaggedPoint3f> WallRing(ToothActor* tooth, int count, double& lowestZ) {
    constexpr int ringPoints = 72, wallRing = 7;
    vtkPolyData* mesh = tooth->GetMesh();
    std::vector<TaggedPoint3f> ring;
    lowestZ = 1e9;
    for (int i = 0; i < count; ++i) {
        const int cell = 2 * (wallRing * ringPoints + i * ringPoints / count);
        vtkCell* c = mesh->GetCell(cell);
        Vector3d centre(0, 0, 0);
        for (int k = 0; k < 3; ++k) {
            double p[3];
            c->GetPoints()->GetPoint(k, p);
            centre = centre + Vector3d(p[0], p[1], p[2]) * (1.0 / 3.0);
        }
        lowestZ = std::min(lowestZ, centre.z);
        const Vector3d w = fixtures::World(tooth, centre);
        TaggedPoint3f t;
        t.Set(static_cast<float>(w.x), static_cast<float>(w.y), static_cast<float>(w.z), cell);
        ring.push_back(t);
    }
    return ring;
}

}  // namespace

TEST(CrownRegionCutter, WritesTheRegionAboveASixPointRing) {
    fixtures::SampleArch sample(false);
    ASSERT_TRUE(sample.arch);
    testsupport::TempFolder drives;
    testsupport::ScopedEnv env;
    env.Set("MALVORA_DRIVES_DIR", drives.path());
    const std::string out = CrownRegionCutter::OutputPath();
    EXPECT_EQ(out, drives.path() + "/d/ddd.stl");

    ToothActor* tooth = sample.arch->GetTooth(8);
    double ringZ;
    // A cutter over the gum lines' ring, built.
    auto cut = [&](RingGumLines& lines) {
        auto cutter = std::make_unique<CrownRegionCutter>();
        cutter->SetGumLines(&lines);
        cutter->SetDentalArch(sample.arch);
        cutter->Build();
        return cutter;
    };
    RingGumLines six(8, WallRing(tooth, 6, ringZ), 3);
    cut(six);
    ASSERT_TRUE(std::filesystem::exists(out));

    vtkNew<vtkSTLReader> reader;
    reader->SetFileName(out.c_str());
    reader->Update();
    vtkPolyData* region = reader->GetOutput();
    ASSERT_GT(region->GetNumberOfCells(), 100);
    double r[6], m[6];
    region->GetBounds(r);
    tooth->GetMesh()->GetBounds(m);
    EXPECT_NEAR(r[5], m[5], 1e-4);      // the highest point is in
    EXPECT_GT(r[4], ringZ - 0.25);      // nothing below the ring
    EXPECT_GT(r[4], m[4] + 2.0);        // far from the gum line
    EXPECT_LT(region->GetNumberOfCells(), tooth->GetMesh()->GetNumberOfCells());

    // Twelve ring points are more than the cutter takes: nothing is written.
    std::filesystem::remove(out);
    RingGumLines twelve(8, WallRing(tooth, 12, ringZ), 6);
    const std::unique_ptr<CrownRegionCutter> refusing = cut(twelve);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(refusing->CutTooth(8, 12), 0);
    ASSERT_NE(refusing->GetSection(8), nullptr);
    EXPECT_EQ(refusing->GetSection(8)->size(), 12u);
}

TEST(CrownRegionCutter, DirectionFromALineToAPoint) {
    struct Case {
        float p[3], a[3], b[3], expected[3];
    };
    const Case cases[] = {
        {{1, 1, 0}, {0, 0, 0}, {2, 0, 0}, {0, 1, 0}},
        {{5, 0, -3}, {0, 0, 0}, {1, 0, 0}, {0, 0, -1}},   // beyond the segment's end
        {{0, 0, 0}, {1, -1, 2}, {1, 1, 2}, {-0.4472136f, 0, -0.8944272f}},
    };
    for (const Case& c : cases) {
        const Vector3f d = PointToLineDirection(c.p, c.a, c.b);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(d[k], c.expected[k], 1e-6) << k;
    }
    vtkNew<vtkMyLine> line;
    EXPECT_TRUE(line->IsA("vtkLine"));
    EXPECT_EQ(line->GetNumberOfPoints(), 2);
}

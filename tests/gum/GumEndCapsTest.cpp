// The second surface's end caps lie down behind the end teeth: level with
// the arch, no higher than the end tooth's gum line where it faces them, and
// close behind the crown, on straight and on leaning molars.
#include "gum/GumEndCaps.h"

#include "support/DentitionVariants.h"
#include "support/GumCaseFixtures.h"

#include "core/NurbsCurve.h"
#include "core/ToothLocalFrame.h"
#include "gum/GingivaSurface2.h"
#include "gum/GumParts.h"
#include "gum/GumStation.h"

#include <gtest/gtest.h>

#include <vtkPolyData.h>
#include <vtkTransform.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

using gumfixtures::GumCase;
using testsupport::DentitionVariant;

constexpr double kPi = 3.14159265358979323846;

void ExpectNear(const Vector3d& got, const Vector3d& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
    EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

TEST(GumCapShape, TheWayOutToACapRunsAcrossTheBitingDirection) {
    const double c = std::cos(15.0 * kPi / 180.0), s = std::sin(15.0 * kPi / 180.0);
    struct Case {
        const char* what;
        Vector3d along, up, want;
    };
    const Case cases[] = {
        {"level crown", {1, 0, 0}, {0, 0, 1}, {1, 0, 0}},
        {"crown leaning 15 degrees up", {c, 0, s}, {0, 0, 1}, {1, 0, 0}},
        {"crown leaning down, long axis", {0, 2 * c, -2 * s}, {0, 0, -3}, {0, 1, 0}},
        {"axis along the biting direction", {0, 0, 2}, {0, 0, 1}, {0, 0, 0}},
    };
    for (const Case& k : cases) ExpectNear(gum::CapOutward(k.along, k.up), k.want, k.what);
}

// A line whose far end along +x (x >= 3.5, within 1.5 mm of its farthest
// point at x = 5) stands at heights 1, 2 and 3: their mean 2, less 0.2.
TEST(GumCapShape, TheCeilingIsTheLinesHeightWhereItFacesTheCapLessAFifth) {
    const std::vector<Vector3d> line = {{-5, 0, 0}, {0, 2, 0.5}, {4, 1, 1}, {5, 0, 2}, {3.6, -1, 3}, {0, -2, 4}};
    EXPECT_NEAR(gum::CapCeiling(line, Vector3d(1, 0, 0), Vector3d(0, 0, 1)), 1.8, 1e-9);
    // Seen from the other end and with the heights counted the other way.
    EXPECT_NEAR(gum::CapCeiling(line, Vector3d(-1, 0, 0), Vector3d(0, 0, -2)), 0.0 - 0.2, 1e-9);
    EXPECT_EQ(gum::CapCeiling({}, Vector3d(1, 0, 0), Vector3d(0, 0, 1)), std::numeric_limits<double>::max());
}

TEST(GumCapShape, PointsAboveTheCeilingComeDownAlongTheBitingDirectionAndTheRestStay) {
    std::vector<Vector3d> points = {{1, 2, 5}, {1, 2, 0.5}, {-3, 0, 1}};
    gum::LayCapDown(points, Vector3d(0, 0, 2), 1.0);
    ExpectNear(points[0], Vector3d(1, 2, 1), "above");
    ExpectNear(points[1], Vector3d(1, 2, 0.5), "below");
    ExpectNear(points[2], Vector3d(-3, 0, 1), "at");
    // A slanted biting direction: the point slides along it.
    const double r = std::sqrt(0.5);
    std::vector<Vector3d> slanted = {{0, 4, 4}};
    gum::LayCapDown(slanted, Vector3d(0, r, r), 0.0);
    ExpectNear(slanted[0], Vector3d(0, 0, 0), "slanted");
}

// On the real dentition and the sample, as kept and with their last molars
// leaning either way: each jaw's two caps stand no higher along the jaw's
// biting direction than the highest point of the end tooth's gum line on
// its side towards the cap, and their crest stands behind that gum line and
// behind the crown's distal face by less than half a molar.
TEST(GumCapShape, TheCapsLieBehindTheLastMolarsBeneathTheirGumLines) {
    const std::optional<DentitionVariant> variants[] = {std::nullopt, DentitionVariant::LastMolarsTippedMesially,
                                                        DentitionVariant::LastMolarsTippedDistally};
    for (const GumCase which : {GumCase::Sample, GumCase::Real})
        for (const auto& variant : variants) {
            SCOPED_TRACE(std::string(which == GumCase::Real ? "real" : "sample") + " variant " +
                         std::to_string(variant ? static_cast<int>(*variant) : -1));
            gumfixtures::RemakeCrowns remake;
            if (variant)
                remake = [v = *variant](ToothDataFile& file, std::string* error) {
                    return testsupport::MakeDentitionVariant(file, v, 7u, error);
                };
            gumfixtures::GumCaseOfKind c(which, gum::kGumSurfaceFollowingProfiles, remake);
            ASSERT_NE(c.gum, nullptr) << c.error;
            for (int jaw = 0; jaw < 2; ++jaw) {
                std::vector<int> slots;
                Vector3d up(0, 0, 0);
                for (int slot = jaw == 0 ? 1 : 17; slot <= (jaw == 0 ? 16 : 32); ++slot) {
                    ToothActor* tooth = c.tooth(slot);
                    if (!tooth) continue;
                    Vector3d z = tooth->GetFrame(0)->ZVector, axis;
                    tooth->GetWorldTransformRef(false)->TransformVector(&z.x, &axis.x);
                    axis.Normalize();
                    up = up + axis;
                    slots.push_back(slot);
                }
                ASSERT_GE(slots.size(), 2u);
                up.Normalize();
                auto scene = [&](int slot, const Vector3d& p) {
                    Vector3d q;
                    c.tooth(slot)->GetWorldTransformRef(false)->TransformPoint(&p.x, &q.x);
                    return q;
                };
                for (int end = 0; end < 2; ++end) {
                    SCOPED_TRACE("jaw " + std::to_string(jaw) + " end " + std::to_string(end));
                    const int slot = end == 0 ? slots.front() : slots.back();
                    const int next = end == 0 ? slots[1] : slots[slots.size() - 2];
                    const NurbsCurve* cap = c.gum->GetStation(jaw, end == 0 ? 0 : 19)->curves[0].get();
                    ASSERT_NE(cap, nullptr);
                    // Away from the neighbour along the arch, across the biting direction.
                    std::vector<Vector3d> line, neighbour;
                    for (const Vector3d& p : c.gumLines[slot]) line.push_back(scene(slot, p));
                    for (const Vector3d& p : c.gumLines[next]) neighbour.push_back(scene(next, p));
                    ASSERT_FALSE(line.empty());
                    auto middle = [](const std::vector<Vector3d>& points) {
                        Vector3d m(0, 0, 0);
                        for (const Vector3d& p : points) m = m + p;
                        return m * (1.0 / static_cast<double>(points.size()));
                    };
                    Vector3d out = middle(line) - middle(neighbour);
                    out = out - up * out.Dot(up);
                    out.Normalize();
                    const double lineMiddle = middle(line).Dot(out);
                    double lineTop = -1e300, lineFar = -1e300;
                    for (const Vector3d& p : line) lineFar = std::max(lineFar, p.Dot(out));
                    for (const Vector3d& p : line)
                        if (p.Dot(out) >= lineMiddle) lineTop = std::max(lineTop, p.Dot(up));
                    double face = -1e300;
                    vtkPolyData* crown = c.tooth(slot)->GetMesh();
                    for (vtkIdType k = 0; k < crown->GetNumberOfPoints(); ++k) {
                        double p[3];
                        crown->GetPoint(k, p);
                        face = std::max(face, scene(slot, Vector3d(p[0], p[1], p[2])).Dot(out));
                    }
                    std::vector<Vector3d> points;
                    vtkSmartPointer<vtkPolyData> samples = cap->GetSamplePolyLine();
                    for (vtkIdType i = 0; i < samples->GetNumberOfPoints(); ++i) {
                        double q[3];
                        samples->GetPoint(i, q);
                        points.emplace_back(q[0], q[1], q[2]);
                    }
                    double capTop = -1e300;
                    for (const Vector3d& p : points) capTop = std::max(capTop, p.Dot(up));
                    EXPECT_LE(capTop, lineTop) << "the cap stands above the gum line facing it";
                    // Its crest, the part within 1 mm of its top, runs
                    // slanted across the arch as the tooth's distal gum does:
                    // its middle stands behind the gum line, all of it close
                    // behind the crown (which may overhang the line).
                    double sum = 0.0, farthest = -1e300;
                    int count = 0;
                    for (const Vector3d& p : points)
                        if (p.Dot(up) >= capTop - 1.0) {
                            sum += p.Dot(out) - face;
                            ++count;
                            farthest = std::max(farthest, p.Dot(out) - face);
                        }
                    EXPECT_GT(sum / count, lineFar - face) << "the cap's crest stands in front of the gum line";
                    EXPECT_LT(farthest, 5.0) << "the cap stands far behind the crown";
                }
            }
        }
}

}  // namespace

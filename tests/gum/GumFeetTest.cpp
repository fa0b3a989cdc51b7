// The second gum's lingual feet along the arch: a foot standing well short
// of the run between its neighbours' feet (a crown blocked out of the arch,
// a gum piece cut short at a neck opened at one corner) is drawn out towards
// it, so the flank does not step in towards the crown there; the rim and the
// cheek side stay as the pieces give them, and a regular arch keeps its feet;
// a tooth moved renews the feet laid against it across the arch.
#include "support/DentitionVariants.h"
#include "support/GumCaseFixtures.h"
#include "support/GumKindFixtures.h"

#include "core/NurbsCurve.h"
#include "gum/GingivaSurface2.h"
#include "gum/GumStation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace {

using gumfixtures::GumCase;
using testsupport::DentitionVariant;

constexpr int kFoot = gum::GumProfile::kPoints - 1;

struct FeetCase {
    GumCase which;
    const char* name;
    std::optional<DentitionVariant> variant;
};

gumfixtures::RemakeCrowns RemakeOf(const FeetCase& c) {
    if (!c.variant) return {};
    return [v = *c.variant](ToothDataFile& file, std::string* error) {
        return testsupport::MakeDentitionVariant(file, v, 7u, error);
    };
}

// The crown's middle in the scene, from its own points.
Vector3d CrownMiddle(ToothActor* tooth) {
    vtkPolyData* mesh = tooth->GetMesh();
    vtkTransform* world = tooth->GetWorldTransformRef(false);
    Vector3d sum(0, 0, 0);
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
        double p[3];
        mesh->GetPoint(i, p);
        world->TransformPoint(p, p);
        sum = sum + Vector3d(p[0], p[1], p[2]);
    }
    return sum * (1.0 / static_cast<double>(mesh->GetNumberOfPoints()));
}

Vector3d BitingDirection(ToothActor* tooth) {
    Vector3d z = tooth->GetFrame(0)->ZVector, up;
    tooth->GetWorldTransformRef(false)->TransformVector(&z.x, &up.x);
    up.Normalize();
    return up;
}

// How far the foot stands back from the straight run between the two
// neighbours' facing feet, seen along the biting direction: positive on the
// crown's side of the run (a notch), negative beyond it.
double NotchDepth(const Vector3d& foot, const Vector3d& a, const Vector3d& b, const Vector3d& crown,
                  const Vector3d& up) {
    auto flat = [&](const Vector3d& v) { return v - up * v.Dot(up); };
    Vector3d run = flat(b - a);
    run.Normalize();
    Vector3d across = Vector3d::Cross(up, run);
    across.Normalize();
    if (flat(crown - a).Dot(across) < 0.0) across = across * -1.0;
    return flat(foot - a).Dot(across);
}

struct Notch {
    int slot;
    int position;
    double before;  // depth of the foot as cut, from its neighbours' as cut
    double after;   // ... as laid along the arch, from its neighbours' as laid
    double moved;   // ... as laid, from its neighbours' as cut
};

// Every lingual foot of a tooth with two neighbours, as cut and as the
// surface lays it along the arch, the neighbours' feet likewise.
std::vector<Notch> Notches(gumfixtures::GumCaseOfKind& c, gum::GingivaSurface2& surface) {
    std::vector<Notch> notches;
    const gum::GumProfileTables& profiles = surface.GetProfiles();
    for (int slot = 2; slot <= 31; ++slot) {
        if (slot == 16 || slot == 17) continue;
        ToothActor* tooth = c.tooth(slot);
        ToothActor* before = c.tooth(slot - 1);
        ToothActor* after = c.tooth(slot + 1);
        if (!tooth || !before || !after) continue;
        const Vector3d a(profiles.current[slot - 1][2].points[kFoot]);
        const Vector3d b(profiles.current[slot + 1][0].points[kFoot]);
        const Vector3d crown = CrownMiddle(tooth), up = BitingDirection(tooth);
        for (int position = 0; position < 3; ++position) {
            const Vector3d cut(profiles.current[slot][position].points[kFoot]);
            const Vector3d laid(surface.FeetAlongTheArch(slot, position).points[kFoot]);
            const Vector3d la(surface.FeetAlongTheArch(slot - 1, 2).points[kFoot]);
            const Vector3d lb(surface.FeetAlongTheArch(slot + 1, 0).points[kFoot]);
            notches.push_back({slot, position, NotchDepth(cut, a, b, crown, up), NotchDepth(laid, la, lb, crown, up),
                               NotchDepth(laid, a, b, crown, up)});
        }
    }
    return notches;
}

// Each case opened with the second gum, and f given it and its surface.
template <typename F>
void ForEachFeetCase(std::initializer_list<FeetCase> cases, F f) {
    for (const FeetCase& fc : cases) {
        SCOPED_TRACE(fc.name);
        gumfixtures::GumCaseOfKind c(fc.which, gum::kGumSurfaceFollowingProfiles, RemakeOf(fc));
        ASSERT_NE(c.gum, nullptr) << c.error;
        auto* surface = dynamic_cast<gum::GingivaSurface2*>(c.gum);
        ASSERT_NE(surface, nullptr);
        f(c, *surface);
    }
}

TEST(GumFeet, AFootStandingWellShortOfItsNeighboursIsDrawnOutTowardsThem) {
    // The real crowns crowded: the lower right canine, blocked out with a
    // gum piece cut short at a neck opened at one corner, stands its foot
    // well short of its neighbours', while the canine across the arch does
    // not.
    ForEachFeetCase({FeetCase{GumCase::Real, "real crowded", DentitionVariant::Crowded},
                     FeetCase{GumCase::Real, "real crowded, molars tipped", DentitionVariant::CrowdedAndMolarsTipped}},
                    [](gumfixtures::GumCaseOfKind& c, gum::GingivaSurface2& surface) {
                        int notched = 0;
                        for (const Notch& n : Notches(c, surface)) {
                            if (n.before < 4.0) continue;
                            ++notched;
                            SCOPED_TRACE("tooth " + std::to_string(n.slot) + " position " +
                                         std::to_string(n.position));
                            // The notch two millimetres shallower at least,
                            // and the foot not past the run.
                            EXPECT_LT(n.after, n.before - 2.0);
                            EXPECT_GT(n.after, 0.0);
                        }
                        EXPECT_GT(notched, 0) << "the fixture no longer shows a foot standing well short";
                    });
}

// A foot a little short of the run, as feet along the arch's curve stand
// and a scanned piece's foot may, or beyond it, is not drawn out; one drawn
// out stops short of the run.
TEST(GumFeet, AFootCloseToTheRunStaysAsCut) {
    ForEachFeetCase({{GumCase::Sample, "sample", std::nullopt},
                     {GumCase::Real, "real", std::nullopt},
                     {GumCase::Sample, "sample crowded", DentitionVariant::Crowded},
                     {GumCase::Real, "real crowded", DentitionVariant::Crowded},
                     {GumCase::Real, "real wider", DentitionVariant::WiderArch}},
                    [](gumfixtures::GumCaseOfKind& c, gum::GingivaSurface2& surface) {
                        for (const Notch& n : Notches(c, surface)) {
                            SCOPED_TRACE("tooth " + std::to_string(n.slot) + " position " +
                                         std::to_string(n.position));
                            if (n.before <= 2.5) {
                                EXPECT_GE(n.moved, n.before - 1e-4) << "drawn out";
                            }
                            EXPECT_GT(n.moved, std::min(n.before, 0.0) - 1e-4) << "drawn out past the run";
                        }
                    });
}

// Whatever is drawn in or out, the rim and the cheek side stay where the
// pieces put them.
TEST(GumFeet, TheRimAndTheCheekSideStayAsCut) {
    ForEachFeetCase({{GumCase::Sample, "sample crowded", DentitionVariant::Crowded},
                     {GumCase::Real, "real", std::nullopt},
                     {GumCase::Real, "real crowded", DentitionVariant::Crowded}},
                    [](gumfixtures::GumCaseOfKind& c, gum::GingivaSurface2& surface) {
                        int laid = 0;
                        for (int slot = 1; slot <= 32; ++slot) {
                            if (!c.tooth(slot)) continue;
                            for (int position = 0; position < 3; ++position) {
                                const gum::GumProfile& cut = surface.GetProfiles().current[slot][position];
                                const gum::GumProfile along = surface.FeetAlongTheArch(slot, position);
                                for (int k = 0; k <= 9; ++k) {
                                    SCOPED_TRACE("tooth " + std::to_string(slot) + " point " + std::to_string(k));
                                    EXPECT_EQ(Vector3d(along.points[k]).x, Vector3d(cut.points[k]).x);
                                    EXPECT_EQ(Vector3d(along.points[k]).y, Vector3d(cut.points[k]).y);
                                    EXPECT_EQ(Vector3d(along.points[k]).z, Vector3d(cut.points[k]).z);
                                }
                                ++laid;
                            }
                        }
                        EXPECT_GT(laid, 60);
                    });
}

// The middle section of a tooth's gum as the surface last built it, where it
// ends at the foot towards the middle of the arch.
Vector3d BuiltFoot(gum::GingivaSurface2& surface, int slot) {
    const gum::GumStation* station = surface.GetStationOfSlot(slot);
    const NurbsCurve* curve = station ? station->curves[1].get() : nullptr;
    if (!curve) return Vector3d(1e9, 1e9, 1e9);
    const std::optional<Vector3f> end = curve->GetCurvePointOfControlPoint(curve->GetControlPointCount() - 1);
    return end ? Vector3d(*end) : Vector3d(1e9, 1e9, 1e9);
}

// A foot is laid against the same tooth's across the arch: a tooth moved
// towards the middle or away from it renews the gum of that tooth too, which
// stands on its foot as laid now.
TEST(GumFeet, AToothMovedAcrossTheArchRenewsTheGumOfItsMirror) {
    int renewed = 0;  // moves that lay the foot across the arch anew
    ForEachFeetCase({{GumCase::Real, "real crowded", DentitionVariant::Crowded},
                     {GumCase::Sample, "sample crowded", DentitionVariant::Crowded}},
                    [&renewed](gumfixtures::GumCaseOfKind& c, gum::GingivaSurface2& surface) {
                        for (const int slot : {3, 6, 11, 13})
                            for (const double by : {2.5, -2.5}) {
                                ToothActor* tooth = c.tooth(slot);
                                const int mirror = gum::GingivaSurface2::MirrorSlot(slot);
                                if (!tooth || !c.tooth(mirror)) continue;
                                SCOPED_TRACE("tooth " + std::to_string(slot) + " moved " + std::to_string(by));
                                const Vector3d before(surface.FeetAlongTheArch(mirror, 1).points[kFoot]);
                                Vector3d across = tooth->GetFrame(1)->YVector, d;
                                tooth->GetWorldTransformRef(false)->TransformVector(&across.x, &d.x);
                                d.Normalize();
                                gumfixtures::MoveToothInScene(tooth, d * by);
                                surface.CutTooth(tooth, c.folder.path());
                                surface.MarkTeethChanged(0, &slot, 1);
                                const Vector3d laid(surface.FeetAlongTheArch(mirror, 1).points[kFoot]);
                                if ((laid - before).Length() > 0.1) ++renewed;
                                EXPECT_LT((BuiltFoot(surface, mirror) - laid).Length(), 1e-3);
                            }
                    });
    EXPECT_GT(renewed, 0) << "no move reaches the foot across the arch";
}

// A slot without a tooth, a premolar taken out or a slot beyond the arch,
// keeps whatever profile it is handed.
TEST(GumFeet, ASlotWithoutAToothKeepsItsProfile) {
    const FeetCase fc{GumCase::Real, "real, premolars taken out", DentitionVariant::PremolarsMissing};
    gumfixtures::GumCaseOfKind c(fc.which, gum::kGumSurfaceFollowingProfiles, RemakeOf(fc));
    ASSERT_NE(c.gum, nullptr) << c.error;
    auto* surface = dynamic_cast<gum::GingivaSurface2*>(c.gum);
    ASSERT_NE(surface, nullptr);
    gum::GumProfile handed;
    for (int k = 0; k < gum::GumProfile::kPoints; ++k) handed.points[k] = Vector3f(k * 1.0f, 2.0f, -3.0f);
    std::vector<int> empty;
    for (int slot = 0; slot <= 39; ++slot)
        if (!c.tooth(slot)) empty.push_back(slot);
    ASSERT_GT(empty.size(), 4u);
    for (const int slot : empty) {
        gum::GumProfile profile = handed;
        surface->DrawOutAShortFoot(slot, profile);
        surface->DrawInAFootStandingOut(slot, profile);
        for (int k = 0; k < gum::GumProfile::kPoints; ++k) {
            EXPECT_EQ(profile.points[k].x, handed.points[k].x) << "slot " << slot;
            EXPECT_EQ(profile.points[k].y, handed.points[k].y) << "slot " << slot;
            EXPECT_EQ(profile.points[k].z, handed.points[k].z) << "slot " << slot;
        }
    }
}

}  // namespace

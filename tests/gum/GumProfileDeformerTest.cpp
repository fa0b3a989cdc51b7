// The gum profiles of moved teeth on synthetic profiles: fading from the gum
// line to the far ends, the rigid part of long translations, blending with
// neighbours and the smoothing between neighbouring teeth.
#include "gum/GumProfileDeformer.h"

#include <gtest/gtest.h>

#include <vtkNew.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace {

using gum::GumProfile;
using gum::GumProfileTables;

// Teeth in given slots, none extracted, with rotation and translation
// transforms set per slot (identity by default).
class FakeArch : public gum::IGumArch {
public:
    explicit FakeArch(std::set<int> teeth) : teeth_(std::move(teeth)) {
        for (int s : teeth_) {
            rotation_[s] = vtkSmartPointer<vtkTransform>::New();
            translation_[s] = vtkSmartPointer<vtkTransform>::New();
        }
    }
    bool HasTooth(int slot) const override { return teeth_.count(slot) > 0; }
    int GetFirstTooth(int jaw, bool) const override {
        for (int s : teeth_)
            if ((s < 17) == (jaw == 0)) return s;
        return -1;
    }
    int GetLastTooth(int jaw, bool) const override {
        int last = -1;
        for (int s : teeth_)
            if ((s < 17) == (jaw == 0)) last = s;
        return last;
    }
    int GetPreviousTooth(int slot, bool) const override {
        auto it = teeth_.lower_bound(slot);
        return it == teeth_.begin() ? -1 : *std::prev(it);
    }
    int GetNextTooth(int slot, bool) const override {
        auto it = teeth_.upper_bound(slot);
        return it == teeth_.end() ? -1 : *it;
    }
    vtkTransform* GetRotationTransform(int slot) override { return HasTooth(slot) ? rotation_[slot].Get() : nullptr; }
    vtkTransform* GetTranslationTransform(int slot) override {
        return HasTooth(slot) ? translation_[slot].Get() : nullptr;
    }
    void Translate(int slot, double x, double y, double z) { translation_[slot]->Translate(x, y, z); }
    // Every tooth bites along this axis (zero: not known).
    void SetBitingAxis(const Vector3d& axis) { axis_ = axis; }
    Vector3d GetBitingAxis(int) override { return axis_; }

private:
    std::set<int> teeth_;
    std::map<int, vtkSmartPointer<vtkTransform>> rotation_, translation_;
    Vector3d axis_{0.0, 0.0, 0.0};
};

// Straight profiles across the arch: tooth s position c at x = 10 s + 3 c,
// running along y from -8.5 (far end, side 0) to 8.5 (far end, side 1).
struct Profiles {
    std::unique_ptr<GumProfileTables> t = std::make_unique<GumProfileTables>();
    std::unique_ptr<gum::GumStation> owned[2][20];
    gum::GumStation* stations[2][20] = {};
    Profiles() {
        for (int s = 0; s < 40; ++s)
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 18; ++k) {
                    const Vector3f p(static_cast<float>(10 * s + 3 * c), static_cast<float>(k - 8.5), 0.0f);
                    t->local[s][c].points[k] = p;
                    t->rest[s][c].points[k] = p;
                    t->current[s][c].points[k] = p;
                }
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 20; ++i) {
                owned[j][i] = std::make_unique<gum::GumStation>();
                stations[j][i] = owned[j][i].get();
            }
    }
    double Moved(int s, int c, int k) const {
        return (Vector3d(t->current[s][c].points[k]) - Vector3d(t->rest[s][c].points[k])).Length();
    }
};

}  // namespace

TEST(GumProfiles, TranslationFadesFromTheGumLineAndItsExcessMovesRigidly) {
    struct Case {
        double length;
        double gumLine, middle, farEnd;  // points 8/9, 4/13, 0/17
    } cases[] = {{1.0, 1.0, 0.5, 0.0}, {3.0, 3.0, 2.25, 1.5}, {0.0, 0.0, 0.0, 0.0}};
    for (const Case& c : cases) {
        // Tooth 5 between the jaw's first and last tooth: no neighbour blends.
        FakeArch arch({4, 5, 6});
        Profiles p;
        arch.Translate(5, 0.0, c.length * 0.6, c.length * 0.8);
        p.t->changed[5] = 1;
        gum::GumProfileDeformer(arch, *p.t, p.stations).DeformGumProfiles(0);
        for (int k : {8, 9}) EXPECT_NEAR(p.Moved(5, 1, k), c.gumLine, 1e-6) << c.length;
        for (int k : {4, 13}) EXPECT_NEAR(p.Moved(5, 1, k), c.middle, 1e-6) << c.length;
        for (int k : {0, 17}) EXPECT_NEAR(p.Moved(5, 1, k), c.farEnd, 1e-6) << c.length;
        // Its station takes the moved gum-line and far-end points.
        const gum::GumStation& st = *p.stations[0][5];
        EXPECT_FLOAT_EQ(st.side0Points[1].z, p.t->current[5][1].points[8].z);
        EXPECT_FLOAT_EQ(st.backPoints[1].y, p.t->current[5][1].points[17].y);
        EXPECT_EQ(st.side1Points[1].tag, -1);
    }
}

// A tooth moved far along its biting axis (in or out of its socket) takes
// the gum line with it but leaves the gum's far edge where it was: the edge
// stays level over it. Across the axis the excess still moves rigidly.
TEST(GumProfiles, ExcessAlongTheBitingAxisFadesAndLeavesTheFarEdge) {
    struct Case {
        Vector3d move;
        double gumLine, middle, farEnd;  // points 8/9, 4/13, 0/17
    } cases[] = {{{0.0, 0.0, 3.0}, 3.0, 1.5, 0.0},
                 {{0.0, 3.0, 0.0}, 3.0, 2.25, 1.5},
                 {{0.0, 0.0, -1.0}, 1.0, 0.5, 0.0}};
    for (const Case& c : cases) {
        FakeArch arch({3, 4, 5, 6, 7});
        arch.SetBitingAxis(Vector3d(0.0, 0.0, 1.0));
        Profiles p;
        arch.Translate(5, c.move.x, c.move.y, c.move.z);
        p.t->changed[5] = 1;
        gum::GumProfileDeformer(arch, *p.t, p.stations).DeformGumProfiles(0);
        for (int pos = 0; pos < 3; ++pos) {
            SCOPED_TRACE(testing::Message() << c.move.y << " " << c.move.z << " position " << pos);
            for (int k : {8, 9}) EXPECT_NEAR(p.Moved(5, pos, k), c.gumLine, 1e-5);
            for (int k : {4, 13}) EXPECT_NEAR(p.Moved(5, pos, k), c.middle, 1e-5);
            for (int k : {0, 17}) EXPECT_NEAR(p.Moved(5, pos, k), c.farEnd, 1e-5);
        }
        // The neighbours' touching profiles keep their far ends too when the
        // move runs along the axis.
        if (c.move.z > 2.0)
            for (int k : {0, 17}) {
                EXPECT_NEAR(p.Moved(4, 2, k), 0.0, 1e-5);
                EXPECT_NEAR(p.Moved(6, 0, k), 0.0, 1e-5);
            }
    }
}

TEST(GumProfiles, IdentityMotionKeepsTheRestProfiles) {
    FakeArch arch({3, 4, 5, 6, 7});
    Profiles p;
    for (int s : {3, 4, 5, 6, 7}) p.t->changed[s] = 1;
    gum::GumProfileDeformer(arch, *p.t, p.stations).DeformGumProfiles(0);
    for (int s : {3, 4, 5, 6, 7})
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 18; ++k) EXPECT_EQ(p.Moved(s, c, k), 0.0) << s << " " << c << " " << k;
}

TEST(GumProfiles, NeighboursShareTranslations) {
    // 4 and 6 are blendable neighbours of 5 (neither is the jaw's first or last tooth).
    FakeArch arch({3, 4, 5, 6, 7});
    Profiles p;
    arch.Translate(5, 0.0, 0.0, 1.0);
    p.t->changed[5] = 1;
    gum::GumProfileDeformer(arch, *p.t, p.stations).DeformGumProfiles(0);
    // Own touching profiles move by t + 0.5 * 0 (the neighbours stand still),
    // the neighbours' touching profiles by 0.5 t at the gum line.
    EXPECT_NEAR(p.t->current[5][0].points[9].z, 1.0, 1e-6);
    EXPECT_NEAR(p.t->current[4][2].points[9].z, 0.5, 1e-6);
    EXPECT_NEAR(p.t->current[6][0].points[9].z, 0.5, 1e-6);
    EXPECT_NEAR(p.t->current[6][0].points[13].z, 0.25, 1e-6);
    EXPECT_EQ(p.t->current[3][2].points[9].z, 0.0f);
    // The neighbours' stations take their touching profiles.
    EXPECT_NEAR(p.stations[0][4]->side1Points[2].z, 0.5f, 1e-6);
    EXPECT_NEAR(p.stations[0][6]->side1Points[0].z, 0.5f, 1e-6);
    // A neighbour that is being restored is never blended.
    Profiles q;
    q.t->changed[5] = 1;
    q.t->states[6] = 2;
    FakeArch again({3, 4, 5, 6, 7});
    again.Translate(5, 0.0, 0.0, 1.0);
    gum::GumProfileDeformer(again, *q.t, q.stations).DeformGumProfiles(0);
    EXPECT_NEAR(q.t->current[5][2].points[9].z, 1.0, 1e-6);
}

TEST(GumProfiles, SmoothingLeavesStraightNeighboursAndPullsBentOnes) {
    FakeArch arch({3, 4, 5, 6, 7});
    Profiles p;
    // Offsets beside the gum line of 5's position 2, its gum-line points on the
    // straight line between the middle profiles: the angle there is 180 degrees.
    for (int k = 0; k < 18; ++k)
        if (k != 8 && k != 9) p.t->current[5][2].points[k].z = 1.0f;
    const GumProfile straight = p.t->current[5][2];
    gum::GumProfileDeformer(arch, *p.t, p.stations).DeformGumProfiles(0);
    for (int k = 0; k < 18; ++k) EXPECT_EQ(p.t->current[5][2].points[k].z, straight.points[k].z) << k;

    // Bent: position 2's gum-line point pushed far out of the line.
    Profiles b;
    b.t->current[5][2].points[8] = Vector3f(56.0f, -0.5f, 20.0f);
    gum::GumProfileDeformer(arch, *b.t, b.stations).DeformGumProfiles(0);
    // M = (53, -0.5, 0), P = (56, -0.5, 20), N = (63, -0.5, 0): la, lb, r = 0.8 la / (la + lb).
    const double la = std::sqrt(9.0 + 400.0), lb = std::sqrt(49.0 + 400.0);
    const double r = 0.8 * la / (la + lb);
    const double target = 53.0 + r * 10.0;
    EXPECT_NEAR(b.t->current[5][2].points[7].x, 56.0 + 0.75 * (target - 56.0), 1e-4);
    EXPECT_EQ(b.t->current[5][2].points[8].x, 56.0f) << "the gum-line point itself stays";
}

TEST(GumProfiles, DegenerateNeighboursAreSkippedWithoutNaN) {
    FakeArch arch({3, 4, 5, 6, 7});
    Profiles p;
    // Position 2's gum-line points on the middle ones: no direction to compare.
    p.t->current[5][2].points[8] = p.t->current[5][1].points[8];
    p.t->current[5][2].points[9] = p.t->current[5][1].points[9];
    p.t->current[6][0].points[8] = p.t->current[6][1].points[8];
    const GumProfile before = p.t->current[5][2];
    gum::GumProfileDeformer(arch, *p.t, p.stations).DeformGumProfiles(0);
    for (int s = 3; s <= 7; ++s)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 18; ++k) {
                const Vector3f& q = p.t->current[s][c].points[k];
                EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
            }
    for (int k = 0; k < 18; ++k) EXPECT_EQ(p.t->current[5][2].points[k].x, before.points[k].x);
}

TEST(GumProfiles, TheLaterToothWritesTheTouchingProfiles) {
    // Both 5 and 6 moved: 6, visited later, writes 5's position 2 from the
    // rest shape again, so only 6's own translation share remains there.
    FakeArch arch({3, 4, 5, 6, 7, 8});
    Profiles p;
    arch.Translate(5, 0.0, 0.0, 1.0);
    arch.Translate(6, 0.0, 0.0, -1.0);
    p.t->changed[5] = p.t->changed[6] = 1;
    gum::GumProfileDeformer(arch, *p.t, p.stations).DeformGumProfiles(0);
    // 6's pass: b = Lp up + 0.5 t with tp = (0, 0, 1), t = (0, 0, -1): b = 0.5 along +z.
    EXPECT_NEAR(p.t->current[5][2].points[9].z, 0.5, 1e-6);
    // 6's own position 0: a = t + 0.5 Lp up = -0.5.
    EXPECT_NEAR(p.t->current[6][0].points[9].z, -0.5, 1e-6);
}

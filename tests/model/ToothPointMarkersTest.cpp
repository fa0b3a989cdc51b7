/*
 * Drives a set of tooth point markers through picks, limits, clearing, visibility, tooth motion
 * and the two byte forms of its file. Each test starts from an arch with teeth in slots 3, 6 and
 * 20 and a marker set bound to that arch. Points enter at world positions and come back as counts,
 * marker actors, stored points or raw bytes. The tagged form is a flat table of 16-byte records,
 * three floats and an int tag, at 16 * (100 * slot + place); the untagged form drops the tag.
 */
#include "model/ToothPointMarkers.h"

#include "ModelFixtures.h"
#include "core/MotionTransform.h"
#include "model/ToothActor.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <vtkOpenGLActor.h>
#include <vtkProp3DCollection.h>
#include <vtkProperty.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Slots other than 3, 6 and 20 stand for absent teeth in the tests below, such as 7 for picks and
// 30 for stored values.
struct Markers : testing::Test {
    fixtures::Arch a;
    vtkSmartPointer<ToothPointMarkers> set;
    void SetUp() override {
        for (int slot : {3, 6, 20}) a.AddTooth(slot);
        // A radius of 0.4 puts the pick distance at 0.8, the figure the toggle test works around.
        set = ToothPointMarkers::New(0.4f);
        set->SetDentalArch(a.arch);
    }
    // The marker's world position.
    static Vector3d At(vtkOpenGLActor* m) {
        // GetPosition points into the actor, so the values are copied out and stay as read if the
        // marker moves later.
        const double* p = m->GetPosition();
        return Vector3d(p[0], p[1], p[2]);
    }
};

}  // namespace

TEST_F(Markers, PickTogglesWithinTwoRadii) {
    set->AddPoint(6, Vector3d(6, 0, 0));
    ASSERT_EQ(set->GetPointCount(6), 1);
    const double* red = set->GetMarker(6, 0)->GetProperty()->GetColor();
    EXPECT_EQ(red[0], 1.0);
    EXPECT_EQ(red[2], 0.0);

    set->AddPoint(6, Vector3d(6.8, 0, 0));  // 0.8 away: a second point
    EXPECT_EQ(set->GetPointCount(6), 2);
    set->AddPoint(6, Vector3d(6.8 + 0.79, 0, 0));  // near the second: removed, nothing added
    EXPECT_EQ(set->GetPointCount(6), 1);
    // The survivor stays at place 0. The freed place goes back to kEmpty in x and loses its actor,
    // so both signs of an unset place agree.
    EXPECT_EQ(set->GetPoint(6, 1).x, TaggedPoint3f::kEmpty);
    EXPECT_EQ(set->GetMarker(6, 1), nullptr);

    // With removal off, a pick exactly on the point at (6, 0, 0) adds a second one there, and the
    // count goes from 1 to 2.
    set->SetRemoveOnPick(false);
    set->AddPoint(6, Vector3d(6, 0, 0));
    EXPECT_EQ(set->GetPointCount(6), 2);

    set->AddPoint(7, Vector3d(0, 0, 0));  // no tooth in the slot
    EXPECT_EQ(set->GetPointCount(7), 0);
}

TEST_F(Markers, SlotHoldsAtMostOneHundredPoints) {
    // The picks lie 1 apart, beyond the 0.8 pick distance, so none removes an earlier one. The
    // last of the 101 finds the slot full and is dropped.
    for (int i = 0; i < 101; ++i) set->AddPoint(3, Vector3d(3 + i, 0, 0));
    EXPECT_EQ(set->GetPointCount(3), 100);
    EXPECT_EQ(set->GetTotalPointCount(), 100);
}

TEST_F(Markers, LimitedPickKeepsThreePoints) {
    // The limit of three counts the whole set, not one tooth: three picks in three slots already
    // fill it.
    set->AddPointLimited(3, Vector3d(3, 0, 0));
    set->AddPointLimited(6, Vector3d(6, 0, 0));
    set->AddPointLimited(20, Vector3d(20, 0, 0));
    EXPECT_EQ(set->GetTotalPointCount(), 3);
    set->AddPointLimited(6, Vector3d(9, 0, 0));  // near none: not added
    EXPECT_EQ(set->GetTotalPointCount(), 3);
    set->AddPointLimited(6, Vector3d(6.1, 0, 0));  // near one: removed
    EXPECT_EQ(set->GetTotalPointCount(), 2);
    // The same pick that was refused at three points is accepted now that the removal has left
    // two.
    set->AddPointLimited(6, Vector3d(9, 0, 0));
    EXPECT_EQ(set->GetTotalPointCount(), 3);
}

TEST_F(Markers, ClearingByJaw) {
    set->AddPoint(3, Vector3d(3, 0, 0));
    set->AddPoint(20, Vector3d(20, 0, 0));
    // A jaw index that is neither 0 nor 1 clears nothing. Jaw 0 then takes slot 3 and leaves slot
    // 20.
    set->ClearJaw(2);
    EXPECT_EQ(set->GetTotalPointCount(), 2);
    set->ClearJaw(0);
    EXPECT_EQ(set->GetPointCount(3), 0);
    EXPECT_EQ(set->GetPointCount(20), 1);
    set->ClearAll();
    EXPECT_EQ(set->GetTotalPointCount(), 0);
    // Clearing must also take the marker actors out of the assembly, or they would still be drawn
    // with a count of 0.
    EXPECT_EQ(set->GetParts()->GetNumberOfItems(), 0);
}

TEST_F(Markers, ShowFlagAloneNeverHides) {
    set->ShowPoints(true);
    // SetShowPoints changes only the flag that GetShowPoints reports; ShowPoints is the call that
    // changes the assembly's visibility.
    set->SetShowPoints(false);
    EXPECT_EQ(set->IsVisible(), 1);
    EXPECT_FALSE(set->GetShowPoints());
    set->ShowPoints(false);
    EXPECT_EQ(set->IsVisible(), 0);
}

TEST_F(Markers, ReplacedPairLeavesTheCount) {
    // The pair goes straight into places 9 and 10. Both places hold points, yet the slot's count
    // stays at 0, so a count of 0 does not mean that every place is unset.
    set->SetPoints9And10(6, Vector3d(6, 1, 0), Vector3d(6, 2, 0));
    EXPECT_EQ(set->GetPointCount(6), 0);
    EXPECT_NE(set->GetPoint(6, 9).x, TaggedPoint3f::kEmpty);
    EXPECT_NE(set->GetMarker(6, 10), nullptr);
    // Removing one of them by a pick never takes the count below 0.
    set->AddPoint(6, Vector3d(6, 1, 0));
    EXPECT_EQ(set->GetPointCount(6), 0);
}

TEST_F(Markers, MarkersFollowTheirTooth) {
    set->AddPoint(6, Vector3d(6, 0, 0));
    ToothActor* tooth = a.arch->GetTooth(6);
    tooth->GetMotionTransform()->Translate(0, 2, 0);
    tooth->SetMoved(true);
    // The point was added before the tooth moved, so the marker has to be placed again: y 0 plus
    // the motion's 2 gives 2.
    set->UpdateTooth(tooth);
    const Vector3d p = At(set->GetMarker(6, 0));
    EXPECT_NEAR(p.y, 2.0, 1e-5);
    // Stored in the tooth's unmoved pose.
    EXPECT_NEAR(set->GetPoint(6, 0).y, 0.0f, 1e-6);
}

TEST_F(Markers, SaveAndLoadGiveTheSamePoints) {
    TestFolder folder;
    const std::string path = (folder.path() / "DentalArch.dat").string();
    set->AddPointWithTag(3, Vector3d(3, 0.5, 0.25), 7);
    set->AddPointWithTag(20, Vector3d(20, -1, 2), 9);
    // A point of an absent tooth keeps its stored values.
    set->GetPoint(30, 4).Set(1.5f, 2.5f, 3.5f, 11);
    ASSERT_TRUE(set->SaveFile(path.c_str()));
    // 40 slots of 100 places make 4000 records of 16 bytes. Unset places are written too, so the
    // size does not depend on the number of points.
    EXPECT_EQ(std::filesystem::file_size(path), 64000u);

    set->ClearAll();
    ASSERT_TRUE(set->LoadFile(path.c_str()));
    // Three places were filled, but slot 30 has no tooth, so its point is loaded without being
    // counted.
    EXPECT_EQ(set->GetTotalPointCount(), 2);
    EXPECT_EQ(set->GetPointTag(3, 0), 7);
    EXPECT_EQ(set->GetPointTag(20, 0), 9);
    EXPECT_FLOAT_EQ(set->GetPoint(3, 0).y, 0.5f);
    EXPECT_FLOAT_EQ(set->GetPoint(30, 4).z, 3.5f);
    EXPECT_EQ(set->GetPointTag(30, 4), 11);
    const Vector3d m = At(set->GetMarker(20, 0));
    EXPECT_NEAR(m.z, 2.0, 1e-5);
    const double* blue = set->GetMarker(20, 0)->GetProperty()->GetColor();
    EXPECT_EQ(blue[2], 1.0);
    EXPECT_EQ(blue[0], 0.0);
    EXPECT_FALSE(set->GetShowPoints());
}

TEST_F(Markers, MovedToothIsWrittenWithoutThePlacementMatrix) {
    // The matrix is row by row, so the 5 at index 11 is a shift along z.
    float lift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 5, 0, 0, 0, 1};
    a.upper->SetMatrix(lift);
    ToothActor* tooth = a.arch->GetTooth(6);
    tooth->GetMotionTransform()->Translate(1, 0, 0);
    tooth->SetMoved(true);
    // Only the jaw's placement is taken out when writing: z becomes 6 - 5 = 1. The tooth's own
    // shift stays in, so x is written as 8, not 7.
    set->AddPoint(6, Vector3d(8, 1, 6));
    const std::string bytes = set->WriteBytes();
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(ToothPointMarkers::kByteSize));
    float xyz[3];
    // Slot 6, place 0 starts at byte 9600; the 12 bytes copied are x, y and z, and the tag follows
    // them.
    std::memcpy(xyz, bytes.data() + (6 * 100) * 16, 12);
    EXPECT_NEAR(xyz[0], 8.0f, 1e-5);
    EXPECT_NEAR(xyz[1], 1.0f, 1e-5);
    EXPECT_NEAR(xyz[2], 1.0f, 1e-5);
}

TEST_F(Markers, TheFormIsChosenByItsExactLength) {
    // The untagged form: 12 bytes a place, every tag -1.
    std::vector<char> untagged(48000, 0);
    float first[3] = {1, 2, 3};
    std::memcpy(untagged.data(), first, 12);
    // A tag of 5 beforehand shows that the -1 comes from the read and is not a leftover.
    set->GetPoint(0, 0).tag = 5;
    EXPECT_TRUE(set->ReadBytes(untagged.data(), 48000));
    EXPECT_FLOAT_EQ(set->GetPoint(0, 0).z, 3.0f);
    EXPECT_EQ(set->GetPointTag(0, 0), -1);

    // Any other length fits no form: one record short of the untagged form
    // would misalign every point after the first as tagged records.
    std::vector<char> other(64016, 0);
    std::memcpy(other.data(), first, 12);
    set->GetPoint(0, 0).Set(7, 7, 7, 4);
    // The lengths lie one record either side of each form: 48000 less or plus 12, and 64000 less
    // or plus 16. The buffer holds 64016 bytes, so even the longest stays inside it.
    for (int length : {47988, 48012, 16000, 63984, 64016, 0}) {
        EXPECT_FALSE(set->ReadBytes(other.data(), length)) << length;
        EXPECT_FLOAT_EQ(set->GetPoint(0, 0).x, 7.0f) << length;
        EXPECT_EQ(set->GetPointTag(0, 0), 4) << length;
    }
}

TEST_F(Markers, DamagedFilesAreRefusedWholeAndUnsetPlacesStayAllowed) {
    TestFolder folder;
    const std::string path = (folder.path() / "DentalArch.dat").string();
    set->AddPointWithTag(3, Vector3d(3, 0.5, 0.25), 7);
    ASSERT_TRUE(set->SaveFile(path.c_str()));
    const std::string good = TestFolder::ReadFile(path);
    // The untagged form of the same points.
    std::string untagged;
    // Keeping the first 12 of every 16 bytes drops the tags and leaves the order of the places
    // unchanged.
    for (int r = 0; r < 4000; ++r) untagged += good.substr(16 * r, 12);

    // The string is taken by value, so each case damages its own copy and the good bytes stay
    // whole.
    auto with = [](std::string b, std::size_t offset, float v) {
        std::memcpy(&b[offset], &v, 4);
        return b;
    };
    // Within a record, +4 is y and +8 is z. Record 3000 is slot 30, place 0, and record 5 is the
    // unset place 5 of slot 0.
    const std::size_t place = 16 * (3 * 100);  // slot 3, place 0
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a NaN point", with(good, place + 4, NAN)},
        {"a point at 1e9 mm", with(good, place + 8, 1e9f)},
        {"an infinite point of an absent tooth", with(good, 16 * 3000, INFINITY)},
        {"an unset place with a NaN y", with(good, 16 * 5 + 4, NAN)},
        {"a NaN point (untagged)", with(untagged, 12 * 300, NAN)},
        {"47,988 bytes", untagged.substr(0, 47988)},
        {"a tagged form and more", good + std::string(16, '\0')},
        {"a tagged form cut short", good.substr(0, 63999)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder::WriteFile(path, c.bytes);
        // The set is not reset between cases: a refused load must leave every point as it was, so
        // the same values are expected each time.
        EXPECT_FALSE(set->LoadFile(path.c_str()));
        EXPECT_EQ(set->GetPointCount(3), 1);
        EXPECT_FLOAT_EQ(set->GetPoint(3, 0).y, 0.5f);
        EXPECT_EQ(set->GetPointTag(3, 0), 7);
        EXPECT_EQ(set->GetPoint(5, 0).x, TaggedPoint3f::kEmpty);
    }
    // Unset places hold -1e9: both forms of a valid set load as written.
    TestFolder::WriteFile(path, untagged);
    // Clearing first means that whatever is found afterwards came from the file.
    set->ClearAll();
    ASSERT_TRUE(set->LoadFile(path.c_str()));
    EXPECT_FLOAT_EQ(set->GetPoint(3, 0).z, 0.25f);
    EXPECT_EQ(set->GetPointTag(3, 0), -1);
    EXPECT_EQ(set->GetPoint(3, 1).x, TaggedPoint3f::kEmpty);
    TestFolder::WriteFile(path, good);
    set->ClearAll();
    ASSERT_TRUE(set->LoadFile(path.c_str()));
    // Writing again gives the same bytes, so the tag 7 and the unset places survive the round trip
    // as well.
    EXPECT_EQ(set->WriteBytes(), good);
}

TEST_F(Markers, SaveThatCannotWriteSaysSoAndKeepsTheOldFile) {
    TestFolder folder;
    const std::string path = (folder.path() / "DentalArch.dat").string();
    TestFolder::WriteFile(path, "old");
    set->AddPoint(3, Vector3d(3, 0, 0));
    EXPECT_FALSE(set->SaveFile((folder.path() / "no-such-folder" / "DentalArch.dat").string().c_str()));
    // A folder where the file should be: the rename cannot replace it.
    std::filesystem::create_directories(folder.path() / "taken" / "inner");
    EXPECT_FALSE(set->SaveFile((folder.path() / "taken").string().c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "taken"));
    EXPECT_EQ(TestFolder::ReadFile(path), "old");
    // With a writable path the same call replaces the 3-byte file by a full table, so the refusals
    // above left the set able to save.
    ASSERT_TRUE(set->SaveFile(path.c_str()));
    EXPECT_EQ(std::filesystem::file_size(path), 64000u);
}

// The gum-line store: rebuilding the key points and curve records from the
// crowns' borders, the file it writes and reads back, and files it refuses.
#include "support/GumFixtures.h"

#include "gum/GingivaSurface.h"
#include "platform/fs.h"

#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkMatrix4x4.h>
#include <vtkPolyData.h>
#include <vtkProp3DCollection.h>
#include <vtkProperty.h>
#include <vtkTransform.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using gumfixtures::GumSample;

// Exercises the gum-line file end to end: tests write it with RebuildAndSave or SaveFile, read its
// raw bytes back, and compare them with what GumLineInfo answers after a rebuild or load. The
// small helpers treat the file as an array of curve records followed by a block of key points, so
// a test can check one record or damage it in place. FirstPoints stands in for the crowns'
// borders, which lets a test choose how many points a tooth's gum line has. Most tests start from
// a GumSample whose lines must already be loaded, since its case folder supplies the file they
// work on.
std::string GumFile(const std::string& caseFolder) { return caseFolder + "/Working Folder/GumLineInfo.gl"; }

std::string ReadAll(const std::string& path) {
    std::string bytes;
    files::ReadFile(path, bytes);
    return bytes;
}

// Records lie slot after slot, 50 to a slot, so slot 5's record 1 is number 251 in the file. The
// bytes are copied out rather than cast in place, which avoids any alignment demand on the
// string's buffer. There is no bounds check: the string must hold the whole curve block.
GumLineCurve Record(const std::string& bytes, int slot, int j) {
    GumLineCurve r;
    std::memcpy(&r, bytes.data() + (static_cast<std::size_t>(slot) * 50 + j) * sizeof(GumLineCurve), sizeof r);
    return r;
}

// The inverse of Record, with the same offset rule: slot 8, record 2 is number 402. It overwrites
// in place, so the file keeps its length and a load is tested on the changed value alone.
void PutRecord(std::string& bytes, int slot, int j, const GumLineCurve& r) {
    std::memcpy(bytes.data() + (static_cast<std::size_t>(slot) * 50 + j) * sizeof(GumLineCurve), &r, sizeof r);
}

// The first n points of the crown mesh as a tooth's border list.
GumLinePointSource FirstPoints(int slot, int n) {
    return [slot, n](ToothActor* tooth, GumLinePointList& out) {
        // The real border is collected first for whichever tooth is asked for. Teeth other than
        // the chosen slot keep that border, and a failure to collect it is passed on.
        if (!gumfixtures::CrownBorder(tooth, out)) return false;
        if (tooth->GetToothNumber() != slot) return true;
        out.ids.clear();
        out.vectors.clear();
        // Ids run from 0 to n - 1, so a point's place in the border equals its mesh id. The tests
        // rely on this when they compare tags and edge ids with plain counts. The mesh must have
        // at least n points.
        for (int i = 0; i < n; ++i) {
            out.ids.push_back(i);
            out.vectors.push_back(Vector3d(0, 0, 1));
        }
        return true;
    };
}

}  // namespace

TEST(GumLineFile, BorderListsChunkIntoKeyPointsAndCurves) {
    GumSample s(false);
    ASSERT_TRUE(s.lines && s.lines->IsLoaded());
    // A chunk is one key point followed by a curve of up to 49 points, and lastIndex is the
    // curve's point count less one. With 72 points, chunk one takes 0 to 49 (key 0, lastIndex 48)
    // and chunk two takes 50 to 71 (key 50, 21 curve points, lastIndex 20).
    struct Case {
        int count;
        std::vector<int> lastIndexes;  // of curves 1, 2, ...
    } cases[] = {{100, {48, 48}},
                 {120, {48, 48, 18}},
                 {72, {48, 20}},
                 // Two points left over: a one-point curve would read back as empty and lose its point.
                 {102, {48, 47, 1}}};
    for (const Case& c : cases) {
        vtkSmartPointer<GumLineInfo> lines = GumLineInfo::New(0.4f);
        lines->SetDentalArch(s.arch());
        std::string error;
        ASSERT_TRUE(lines->RebuildAndSave(s.folder.path(), s.arch(), FirstPoints(5, c.count), &error)) << error;
        const std::string bytes = ReadAll(GumFile(s.folder.path()));
        // The size must be right before Record is used, because Record copies from computed
        // offsets without checking the length.
        ASSERT_EQ(bytes.size(), 5066800u);
        EXPECT_EQ(Record(bytes, 5, 0).lastIndex, 0) << "record 0 stays empty";
        const int chunks = static_cast<int>(c.lastIndexes.size());
        std::vector<int> starts{0};  // each chunk starts after the previous one's key point and curve
        // A curve holds lastIndex + 1 points and its key point adds one more, hence + 2. For 102
        // points the starts are 0, then 0 + 48 + 2 = 50, then 50 + 47 + 2 = 99.
        for (int j = 0; j + 1 < chunks; ++j) starts.push_back(starts.back() + c.lastIndexes[j] + 2);
        int kept = 0;
        for (int j = 0; j < chunks; ++j) {
            const GumLineCurve r = Record(bytes, 5, j + 1);
            EXPECT_EQ(r.lastIndex, c.lastIndexes[j]) << c.count << " points, curve " << j + 1;
            EXPECT_GE(r.lastIndex, 1) << "a curve that reads back as empty";
            EXPECT_EQ(r.endCell, -1);
            // One key point plus lastIndex + 1 curve points. For 120 points this sums to 50 + 50 +
            // 20.
            kept += 1 + r.lastIndex + 1;
            // Point m - 1 of curve j + 1 is mesh point starts[j] + m.
            double p[3];
            s.tooth(5)->GetMesh()->GetPoint(starts[j] + 1, p);
            EXPECT_DOUBLE_EQ(r.points[0][0], p[0]);
            // A point taken straight from the mesh has -1 as its first edge id and its mesh point
            // id as the second.
            EXPECT_EQ(r.edgeIds[0][0], -1);
            EXPECT_EQ(r.edgeIds[0][1], starts[j] + 1);
        }
        EXPECT_EQ(kept, c.count) << "every point of the border is kept";
        EXPECT_EQ(Record(bytes, 5, chunks + 1).lastIndex, 0);
        // Key points: the chunk starts, tagged with their mesh ids, then key point 0 again.
        ASSERT_EQ(lines->GetPointCount(5), chunks + 1);
        for (int j = 0; j < chunks; ++j) EXPECT_EQ(lines->GetPointTag(5, j), starts[j]);
        const TaggedPoint3f& first = lines->GetPoint(5, 0);
        const TaggedPoint3f& closing = lines->GetPoint(5, chunks);
        // The closing point repeats key point 0's position but not its tag, so it can be told from
        // the chunk start it copies.
        EXPECT_EQ(closing.tag, -1);
        EXPECT_EQ(closing.x, first.x);
        EXPECT_EQ(closing.z, first.z);
    }
}

TEST(GumLineFile, LoadThenSaveAtRestGivesTheSameFile) {
    GumSample s(false);
    ASSERT_TRUE(s.lines && s.lines->IsLoaded());
    const std::string original = ReadAll(GumFile(s.folder.path()));
    testsupport::TempFolder other;
    std::string error;
    // SaveFile is given the folder with a trailing slash, while RebuildAndSave and LoadFile are
    // given it without one. The new folder holds no working folder yet, so saving has to create
    // it.
    ASSERT_TRUE(s.lines->SaveFile(other.path() + "/", s.arch(), &error)) << error;
    const std::string saved = ReadAll(GumFile(other.path()));
    ASSERT_EQ(saved.size(), original.size());
    int compared = 0;
    for (int i = 0; i < GumLineInfo::kFileSlots; ++i) {
        for (int j = 0; j < GumLineInfo::kRecordsPerSlot; ++j) {
            GumLineCurve a = Record(original, i, j), b = Record(saved, i, j);
            for (int k = 0; k < GumLineCurve::kMaxPoints; ++k)
                for (int d = 0; d < 3; ++d) {
                    // Coordinates may differ by rounding, so they are compared with a tolerance
                    // and then zeroed in both copies. That leaves the memcmp below to demand exact
                    // equality of the remaining bytes in the record.
                    ASSERT_NEAR(a.points[k][d], b.points[k][d], 1e-9) << i << " " << j << " " << k;
                    a.points[k][d] = b.points[k][d] = 0.0;
                }
            ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "record " << i << ", " << j;
            // Counts records that hold a curve, so the test cannot pass by comparing nothing but
            // empty ones.
            compared += a.lastIndex > 0;
        }
    }
    EXPECT_EQ(compared, 28 * 2);  // two curves for each crown's 72-point border
    // The key points follow the curve block, 100 to a slot at 16 bytes each, so 64000 bytes are 40
    // slots' worth. They must come back byte for byte, without a tolerance.
    EXPECT_EQ(std::memcmp(original.data() + GumLineInfo::kCurveBlockSize, saved.data() + GumLineInfo::kCurveBlockSize,
                          64000),
              0);
}

TEST(GumLineFile, GumLinePolylineAlternatesKeyPointsAndCurves) {
    GumSample s(false);
    ASSERT_TRUE(s.lines && s.lines->IsLoaded());
    // Two teeth from slots 0 to 16 and two from 17 to 32, so both jaws are covered.
    for (int slot : {2, 8, 18, 31}) {
        vtkPolyData* line = s.lines->GetToothGumLine(slot);
        ASSERT_NE(line, nullptr);
        // 3 key points (two chunk starts and the closing copy) and 49 + 21 curve points.
        EXPECT_EQ(line->GetNumberOfPoints(), 3 + 49 + 21);
        EXPECT_EQ(line->GetNumberOfLines(), line->GetNumberOfPoints() - 1);
        double a[3], b[3], m[3];
        line->GetPoint(0, a);
        line->GetPoint(line->GetNumberOfPoints() - 1, b);
        EXPECT_NEAR(a[0], b[0], 1e-5);
        line->GetPoint(50, m);  // key point 1 = mesh point 50
        double expected[3];
        s.tooth(slot)->GetMesh()->GetPoint(50, expected);
        EXPECT_NEAR(m[0], expected[0], 1e-4);
        EXPECT_NEAR(m[2], expected[2], 1e-4);
    }
    EXPECT_EQ(s.lines->GetToothGumLine(1), nullptr);
    // Slot 40 lies just past the last slot and must answer null rather than read beyond the
    // tables.
    EXPECT_EQ(s.lines->GetToothGumLine(40), nullptr);
    EXPECT_EQ(s.lines->GetCurvesOfTooth(40), nullptr);
    GumLineCurve* const* row = s.lines->GetCurvesOfTooth(8);
    ASSERT_NE(row, nullptr);
    // Row entry 0 matches the file's empty record 0; a tooth's curves start at entry 1.
    EXPECT_EQ(row[0], nullptr);
    ASSERT_NE(row[1], nullptr);
    EXPECT_EQ(row[1]->lastIndex, 48);
    EXPECT_EQ(s.lines->GetEditedFlag(8), 1);
}

TEST(GumLineFile, AnOverlongGumLineRefusesTheRebuildAndLeavesTheFile) {
    GumSample s(false);
    ASSERT_TRUE(s.lines && s.lines->IsLoaded());
    const std::string before = ReadAll(GumFile(s.folder.path()));
    const int keysBefore = s.lines->GetPointCount(9);
    std::string error;
    // 2450 points fill exactly 49 chunks of 50, which take records 1 to 49 of the slot's 50,
    // record 0 staying empty. One point more would need another chunk, and there is no record left
    // for it.
    EXPECT_TRUE(s.lines->RebuildAndSave(s.folder.path(), s.arch(), FirstPoints(7, 2450), &error)) << error;
    EXPECT_FALSE(s.lines->RebuildAndSave(s.folder.path(), s.arch(), FirstPoints(7, 2451), &error));
    EXPECT_NE(error.find("tooth 7"), std::string::npos) << error;
    // The accepted 2450-point rebuild wrote 49 curves; the refused one changed nothing.
    const std::string after = ReadAll(GumFile(s.folder.path()));
    EXPECT_EQ(Record(after, 7, 49).lastIndex, 48);
    EXPECT_NE(after, before);
    // Slot 9 takes its crown border in both calls, so its key points must match the count from
    // before them.
    EXPECT_EQ(s.lines->GetPointCount(9), keysBefore);
    // 49 chunk starts and the closing copy, as the accepted rebuild left them: the refused call
    // must not clear or half fill the tooth in memory either.
    EXPECT_EQ(s.lines->GetPointCount(7), 50);
}

TEST(GumLineFile, WritersReportFailure) {
    GumSample s(false);
    ASSERT_TRUE(s.lines && s.lines->IsLoaded());
    // A file where the working folder should be.
    testsupport::TempFolder other;
    // A plain file already has the folder's name, so the folder cannot be made and nothing can be
    // written inside it.
    ASSERT_TRUE(files::ReplaceFile(other.path() + "/Working Folder", "x"));
    std::string error;
    EXPECT_FALSE(s.lines->SaveFile(other.path() + "/", s.arch(), &error));
    EXPECT_FALSE(error.empty());
    // Cleared so that the next check proves RebuildAndSave wrote a message of its own.
    error.clear();
    EXPECT_FALSE(s.lines->RebuildAndSave(other.path(), s.arch(), gumfixtures::CrownBorder, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadAll(other.path() + "/Working Folder"), "x");

    vtkSmartPointer<GumLineInfo> empty = GumLineInfo::New(0.4f);
    EXPECT_FALSE(empty->SaveFile(other.path() + "/", s.arch(), &error)) << "nothing loaded";
}

TEST(GumLineFile, DamagedFilesAreNotLoadedAndTheCaseOpensWithoutGum) {
    GumSample s(false);
    ASSERT_TRUE(s.lines && s.lines->IsLoaded());
    const std::string good = ReadAll(GumFile(s.folder.path()));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"a byte short", [](std::string& b) { b.pop_back(); }},
        {"a byte long", [](std::string& b) { b.push_back('\0'); }},
        {"last index 50",
         [](std::string& b) {
             GumLineCurve r = Record(b, 8, 2);
             // The sample's full curves end at index 48, so 50 is beyond what a rebuild writes.
             r.lastIndex = 50;
             PutRecord(b, 8, 2, r);
         }},
        {"last index 2^31-1",
         [](std::string& b) {
             GumLineCurve r = Record(b, 8, 1);
             // The largest 32-bit int: a check that first computed lastIndex + 1 would overflow,
             // so the index itself has to be compared.
             r.lastIndex = 2147483647;
             PutRecord(b, 8, 1, r);
         }},
        {"NaN point",
         [nan](std::string& b) {
             GumLineCurve r = Record(b, 20, 1);
             r.points[3][1] = nan;
             PutRecord(b, 20, 1, r);
         }},
        {"NaN key point",
         [](std::string& b) {
             const float f = std::numeric_limits<float>::quiet_NaN();
             // Byte offset into the key-point block: slot 8, key point 1 starts at 801 * 16 =
             // 12816, and + 4 reaches its second float.
             std::memcpy(b.data() + GumLineInfo::kCurveBlockSize + (8 * 100 + 1) * 16 + 4, &f, 4);
         }},
        {"a gum-line point at x = 1e12 mm",
         [](std::string& b) {
             GumLineCurve r = Record(b, 20, 1);
             r.points[2][0] = 1e12;
             PutRecord(b, 20, 1, r);
         }},
        {"a start point at -3e38",
         [](std::string& b) {
             GumLineCurve r = Record(b, 8, 2);
             // Still a finite float, so a test for NaN or infinity alone would let it through, yet
             // its square overflows a float.
             r.startPoint[2] = -3e38f;
             PutRecord(b, 8, 2, r);
         }},
        {"a key point at 1001 mm",
         [](std::string& b) {
             const float f = 1001.0f;
             // Key point 2 of slot 20, the closing copy, at 2002 * 16 = 32032; the first float is
             // replaced.
             std::memcpy(b.data() + GumLineInfo::kCurveBlockSize + (20 * 100 + 2) * 16, &f, 4);
         }},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        testsupport::TempFolder folder;
        ASSERT_TRUE(files::MakeFolders(folder.path() + "/Working Folder"));
        ASSERT_TRUE(files::ReplaceFile(GumFile(folder.path()), bytes));
        vtkSmartPointer<GumLineInfo> lines = GumLineInfo::New(0.4f);
        lines->SetDentalArch(s.arch());
        // LoadFile's outcome is read through IsLoaded. SetPointsPerSide then runs on the unloaded
        // object and must neither fail nor make it count as loaded.
        lines->LoadFile(folder.path());
        lines->SetPointsPerSide(3);
        EXPECT_FALSE(lines->IsLoaded()) << c.what;
        // Summed over the slots to show that a refused file leaves no part of itself behind, even
        // when the damage sits late in it.
        int keys = 0;
        for (int slot = 0; slot < 40; ++slot) {
            keys += lines->GetPointCount(slot);
            EXPECT_EQ(lines->GetToothGumLine(slot), nullptr) << c.what;
        }
        EXPECT_EQ(keys, 0) << c.what;
        // The gum surface of such a case builds nothing.
        gum::GingivaSurface surface;
        surface.SetEnabled(true);
        surface.SetDentalArch(s.arch());
        surface.SetOcclusalPlane(&s.plane);
        surface.SetGumLineInfo(lines);
        // The full sequence a case goes through, cutting, rebuilding and then a tooth change, has
        // to pass quietly with unloaded lines. The build counts of both jaws stay at zero, and the
        // upper mesh exists but has no points.
        surface.CutAllTeeth(folder.path());
        surface.Rebuild();
        const int slots[] = {5};
        surface.MarkTeethChanged(0, slots, 1);
        EXPECT_EQ(surface.GetBuildCount(0) + surface.GetBuildCount(1), 0) << c.what;
        EXPECT_EQ(surface.GetUpperPolyData()->GetNumberOfPoints(), 0) << c.what;
    }
    // A missing file: not loaded either.
    testsupport::TempFolder none;
    vtkSmartPointer<GumLineInfo> lines = GumLineInfo::New(0.4f);
    lines->LoadFile(none.path());
    EXPECT_FALSE(lines->IsLoaded());
}

TEST(GumLineFile, AToothsGumLineIsDrawnRedWhereTheToothStands) {
    GumSample s(false);
    ASSERT_TRUE(s.lines && s.lines->IsLoaded());
    struct Case {
        int slot;
        bool drawn;  // a gum line and a tooth
        int jaw;
    };
    const Case cases[] = {{8, true, 0}, {18, true, 1}, {1, false, 0}, {40, false, 0}};
    for (const Case& c : cases) {
        s.lines->BuildToothActor(c.slot);
        vtkActor* actor = s.lines->GetToothActor(c.slot);
        EXPECT_EQ(actor != nullptr, c.drawn) << c.slot;
        // Slots without a drawn line have no actor, so their jaw entry in the table is not read.
        if (!actor) continue;
        EXPECT_TRUE(s.lines->GetJawAssembly(c.jaw)->GetParts()->IsItemPresent(actor)) << c.slot;
        double colour[3];
        actor->GetProperty()->GetColor(colour);
        EXPECT_EQ(colour[0], 1.0);
        EXPECT_EQ(colour[1] + colour[2], 0.0);
        // A point of the line lands where the tooth carries it.
        double p[3], expected[3];
        // The polyline is in the tooth's own coordinates; the tooth's world transform gives the
        // place where the actor's matrix must put it.
        s.lines->GetToothGumLine(c.slot)->GetPoint(10, p);
        s.tooth(c.slot)->GetWorldTransformRef(false)->TransformPoint(p, expected);
        double shown[4] = {p[0], p[1], p[2], 1.0};
        actor->GetMatrix()->MultiplyPoint(shown, shown);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(shown[i], expected[i], 1e-4) << c.slot;
    }
    // Built again, the actor is not added twice.
    s.lines->BuildToothActor(8);
    // Slots 8 and 18 were built above, but 18 belongs to the other jaw's assembly, so the upper
    // one holds a single part.
    EXPECT_EQ(s.lines->GetJawAssembly(0)->GetParts()->GetNumberOfItems(), 1);
}

TEST(GumLineFile, KeyPointCountsSideRecordsAndTheSecondTooth) {
    GumSample s(false);
    ASSERT_TRUE(s.lines && s.lines->IsLoaded());
    // Every sample tooth has three key points (two chunk starts and the
    // closing copy): one per tooth after halving, and two for the ends.
    for (int jaw = 0; jaw < 2; ++jaw) {
        int teeth = 0;
        for (int slot = jaw == 0 ? 0 : 17; slot <= (jaw == 0 ? 16 : 32); ++slot)
            if (s.tooth(slot)) {
                ASSERT_EQ(s.lines->GetKeyPointCount(slot), 3) << slot;
                ++teeth;
            }
        // Three key points halve to one in whole numbers, so a jaw counts one for each tooth, plus
        // two for its ends.
        EXPECT_EQ(s.lines->CountJawKeyPoints(jaw), teeth + 2) << jaw;
    }
    // Nothing writes the side records: they stay unset.
    const TaggedPoint3f* record = s.lines->GetSideRecord(8, 1);
    ASSERT_NE(record, nullptr);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(record[k].IsEmpty());
    // Sides are 0 and 1; side 2 and slot 40 are out of range and give null.
    EXPECT_EQ(s.lines->GetSideRecord(8, 2), nullptr);
    EXPECT_EQ(s.lines->GetSideRecord(40, 0), nullptr);
    // Their midpoints: one per key point the jaw counts, unset while the
    // records are.
    for (int jaw = 0; jaw < 2; ++jaw) {
        const std::vector<TaggedPoint3f> mids = s.lines->CollectSideMidpoints(jaw);
        ASSERT_EQ(static_cast<int>(mids.size()), s.lines->CountJawKeyPoints(jaw)) << jaw;
        for (const TaggedPoint3f& p : mids) EXPECT_TRUE(p.IsEmpty());
    }
    EXPECT_TRUE(s.lines->CollectSideMidpoints(2).empty());
    // Two curves kept per jaw, distinct, none beyond; no tooth section is kept.
    EXPECT_NE(s.lines->GetJawCurve(0, 0), nullptr);
    EXPECT_NE(s.lines->GetJawCurve(1, 1), s.lines->GetJawCurve(0, 0));
    EXPECT_EQ(s.lines->GetJawCurve(2, 0), nullptr);
    EXPECT_EQ(s.lines->GetJawCurve(0, 2), nullptr);
    EXPECT_TRUE(s.lines->GetToothSection(8).empty());
    s.lines->SetSecondTooth(s.tooth(9));
    EXPECT_EQ(s.lines->GetSecondTooth(), s.tooth(9));
}

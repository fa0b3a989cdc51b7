// The arch data file (checked, all or nothing, older form) and the
// coordinate files of a case.
#include "support/SampleArch.h"

#include "collision/CollToothType.h"
#include "core/ByteIO.h"
#include "core/ToothLocalFrame.h"
#include "model/ToothActor.h"
#include "platform/fs.h"
#include "tests/support/TempEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace {

// Keys put the lower slot first, so two result lists compare equal whichever tooth of a pair was
// recorded as toothA. If a pair occurred twice, the later depth would replace the earlier one.
std::map<std::pair<int, int>, float> Depths(const CollPairList& pairs) {
    std::map<std::pair<int, int>, float> out;
    for (const CollPairType& p : pairs) out[{std::min(p.toothA, p.toothB), std::max(p.toothA, p.toothB)}] = p.depth;
    return out;
}

// Serialises one frame so that two frames can be compared byte for byte, with no tolerance. The
// buffer must have its full size before WriteBytes fills it through the raw pointer.
std::string FrameBytes(ToothLocalFrame* f) {
    std::string out(ToothLocalFrame::kByteSize, '\0');
    int pos = 0;
    f->WriteBytes(out.data(), pos);
    return out;
}

// Takes the offset by value, because byteio::PutInt advances the position it is given. Callers can
// therefore pass literal offsets. The string must already reach past at + 4.
void PutIntAt(std::string& bytes, int at, int value) { byteio::PutInt(bytes.data(), at, value); }

// One arch data file of the sample, made once.
const std::string& SavedArchFile() {
    // The lambda runs on the first call and the bytes stay for the rest of the run, so building
    // the sample is paid for once. Callers get a const reference and must copy before damaging
    // anything. EXPECT_TRUE is used since gtest's ASSERT macros cannot return from a lambda that
    // yields a value.
    static const std::string bytes = [] {
        testsupport::TempFolder dir;
        fixtures::SampleArch s;
        s.arch->SetCaseName("100001");
        EXPECT_TRUE(s.arch->SaveArchFile(dir / "bufferdata.dat"));
        std::string data;
        files::ReadFile(dir / "bufferdata.dat", data);
        return data;
    }();
    return bytes;
}

}  // namespace

// Pins the byte layout: presence flags at 15, forty tooth sizes at 56 to 215, then the three block
// sizes, which end the header at 228.
TEST(ArchDataFile, HeaderOfTheCurrentForm) {
    const std::string& b = SavedArchFile();
    ASSERT_GT(b.size(), 228u);
    // The length 3 is given explicitly so that the terminating zero takes part in the comparison.
    EXPECT_EQ(b.substr(0, 3), std::string(".2\0", 3));
    EXPECT_EQ(std::string(b.c_str() + 5), "100001");
    // Each GetInt moves pos on by four, so these read the sizes at 216, 220 and 224: the mouth
    // block, then the upper and lower jaw frames.
    int pos = 216;
    EXPECT_EQ(byteio::GetInt(b.data(), pos), 43);
    EXPECT_EQ(byteio::GetInt(b.data(), pos), 48);
    EXPECT_EQ(byteio::GetInt(b.data(), pos), 48);
    // Sums header, mouth block and two 48-byte frames, 367 bytes, and then the tooth sizes.
    // Equality with the file size at the end shows that there are no gaps and no trailing bytes.
    std::size_t total = 228 + 43 + 96;
    for (int slot = 0; slot < 40; ++slot) {
        // Slots 1, 16, 17 and 32 are absent in the default sample. Slot 0 and slots 33 to 39 exist
        // in the tables but hold no tooth.
        const bool present = (slot >= 2 && slot <= 15) || (slot >= 18 && slot <= 31);
        EXPECT_EQ(b[15 + slot], present ? 1 : 0) << slot;
        int at = 56 + 4 * slot;
        const int size = byteio::GetInt(b.data(), at);
        EXPECT_EQ(size > 0, present) << slot;
        total += size;
    }
    EXPECT_EQ(total, b.size());
}

// Each fault damages a fresh copy of a good file in one place. Loading must fail and leave no
// trace in the model, neither an engine, nor tooth states, nor a changed frame.
TEST(ArchDataFile, RefusedFilesLeaveTheModelAsItWas) {
    const std::string& good = SavedArchFile();
    int firstTooth = 0;  // size field of slot 2
    {
        int at = 56 + 4 * 2;
        firstTooth = byteio::GetInt(good.data(), at);
    }
    // Slot 2 is the first tooth present, so its block starts at byte 367, right after the lower
    // jaw frame. Adding firstTooth gives the end of that block, from which the offsets of its
    // frame and rotation centre are counted back.
    const std::size_t toothStart = 228 + 43 + 96;
    const std::map<std::string, std::function<void(std::string&)>> faults = {
        {"shorter than the header", [](std::string& b) { b.resize(100); }},
        {"cut inside a tooth block", [](std::string& b) { b.resize(b.size() - 1000); }},
        {"mouth block of another size", [](std::string& b) { PutIntAt(b, 216, 44); }},
        {"jaw block of another size", [](std::string& b) { PutIntAt(b, 224, 47); }},
        {"tooth block one byte longer", [&](std::string& b) { PutIntAt(b, 56 + 8, firstTooth + 1); }},
        {"negative tooth block size", [](std::string& b) { PutIntAt(b, 56 + 8, -5); }},
        {"cell count beyond the block",
         [&](std::string& b) {
             // The first buffer's column count (a float after six others).
             int at = static_cast<int>(toothStart) + 2 + 73 + 24;
             // The value is finite and the file keeps its length, so the size fields still add up.
             // The count itself has to be checked against the block.
             byteio::PutFloat(b.data(), at, 1.0e6f);
         }},
        // Frames that would become NaN poses.
        {"upper jaw frame with a zero-length X axis",
         [](std::string& b) {
             // A frame is stored as X, Y and Z axis of three floats each, then the origin, at
             // offsets 0, 12, 24 and 36. The upper jaw frame starts at 271, and PutFloat advances
             // at, so the loop clears the whole X axis.
             int at = 228 + 43;
             for (int i = 0; i < 3; ++i) byteio::PutFloat(b.data(), at, 0.0f);
         }},
        {"lower jaw frame with a NaN origin",
         [](std::string& b) {
             // Byte 355: past the header, the mouth block and the upper jaw frame, then 36 bytes
             // on to the x of the lower jaw's origin.
             int at = 228 + 43 + 48 + 36;
             byteio::PutFloat(b.data(), at, std::nanf(""));
         }},
        {"tooth frame with a zero-length Z axis",
         [&](std::string& b) {
             // The tooth's frame starts 136 bytes before the end of its block, and its Z axis lies
             // 24 bytes into the frame.
             int at = static_cast<int>(toothStart) + firstTooth - 136 + 24;
             for (int i = 0; i < 3; ++i) byteio::PutFloat(b.data(), at, 0.0f);
         }},
        {"tooth frame with Y along X",
         [&](std::string& b) {
             const int frame = static_cast<int>(toothStart) + firstTooth - 136;
             // Copies the X axis over the Y axis. Both keep a usable length, so checking lengths
             // alone would miss that the axes no longer span a space.
             b.replace(frame + 12, 12, b.substr(frame, 12));
         }},
        {"infinite rotation centre",
         [&](std::string& b) {
             // The rotation centre is the last 12 bytes of the tooth block; this overwrites its x,
             // and the case further down its y.
             int at = static_cast<int>(toothStart) + firstTooth - 12;
             byteio::PutFloat(b.data(), at, INFINITY);
         }},
        // Finite values no case holds.
        {"rotation centre far beyond a case",
         [&](std::string& b) {
             int at = static_cast<int>(toothStart) + firstTooth - 12 + 4;
             byteio::PutFloat(b.data(), at, 1.0e9f);
         }},
        {"upper jaw frame origin far beyond a case",
         [](std::string& b) {
             int at = 228 + 43 + 36;
             byteio::PutFloat(b.data(), at, -1.0e9f);
         }},
    };
    for (const auto& [name, fault] : faults) {
        SCOPED_TRACE(name);
        testsupport::TempFolder dir;
        std::string bytes = good;
        fault(bytes);
        ASSERT_TRUE(files::ReplaceFile(dir / "bufferdata.dat", bytes));

        // A model without an engine stays without one.
        fixtures::SampleArch fresh(false);
        // Taken before the load, so that the comparison after it catches a reader that writes
        // frames before it has checked the whole file.
        const std::string frameBefore = FrameBytes(fresh.arch->GetTooth(5)->GetFrame(0));
        EXPECT_FALSE(fresh.arch->LoadArchFile(dir / "bufferdata.dat"));
        EXPECT_FALSE(fresh.arch->IsDataLoaded());
        EXPECT_EQ(fresh.engine(), nullptr);
        EXPECT_EQ(fresh.arch->GetTooth(5)->GetCollToothType(), nullptr);
        EXPECT_EQ(FrameBytes(fresh.arch->GetTooth(5)->GetFrame(0)), frameBefore);
    }
    // A model with a built engine keeps it and its teeth keep their states.
    testsupport::TempFolder dir;
    // Losing ten bytes at the end damages just the last tooth block. A reader that replaced things
    // as it went would already have swapped the engine and the earlier teeth by then.
    std::string bytes = good;
    bytes.resize(bytes.size() - 10);
    ASSERT_TRUE(files::ReplaceFile(dir / "bufferdata.dat", bytes));
    fixtures::SampleArch built(true, 3);
    CollMouthType* engine = built.engine();
    CollToothType* state = built.arch->GetTooth(9)->GetCollToothType();
    EXPECT_FALSE(built.arch->LoadArchFile(dir / "bufferdata.dat"));
    // Comparing addresses shows that the same objects are still in place, not equal ones built
    // anew.
    EXPECT_EQ(built.engine(), engine);
    EXPECT_EQ(built.arch->GetTooth(9)->GetCollToothType(), state);
    EXPECT_EQ(state->getNumDirections(), 3);
    built.engine()->forceDetect();  // still usable
    EXPECT_FALSE(built.engine()->getPairs().empty());
}

TEST(ArchDataFile, MissingFileLeavesDataNotLoaded) {
    testsupport::TempFolder dir;
    fixtures::SampleArch s(false);
    EXPECT_FALSE(s.arch->LoadArchFile(dir / "bufferdata.dat"));
    EXPECT_FALSE(s.arch->IsDataLoaded());
    EXPECT_TRUE(s.arch->DetectCollisions().empty());  // no engine: nothing to report
}

// An engine with three directions makes the save return false, and it must do so before a file
// appears at the path.
TEST(ArchDataFile, EnginesTheReaderCannotTakeBackAreNotWritten) {
    testsupport::TempFolder dir;
    fixtures::SampleArch s(true, 3);
    EXPECT_FALSE(s.arch->SaveArchFile(dir / "bufferdata.dat"));
    EXPECT_FALSE(files::Exists(dir / "bufferdata.dat"));
}

// Builds the older file by hand from the blocks the current classes write, then expects the reader
// to recover mode, direction count and exactly equal depths.
TEST(ArchDataFile, OlderFormReadsIntoAQuickEngine) {
    // A quick-mode engine with its five directions built, written in the
    // older form: 224-byte header, presence at 10, sizes at 52 and 212.
    fixtures::SampleArch s(false);
    s.arch->CreateCollisionEngine(1, 5);
    s.engine()->forceDetect();
    const auto before = Depths(s.engine()->getPairs());
    // This header is four bytes shorter than the current one: flags at 10 to 49, sizes at 52 to
    // 211, then the three block sizes at 212, 216 and 220.
    std::string bytes(224, '\0');
    bytes[0] = 'V';
    std::string blocks;
    for (int slot = 0; slot < 40; ++slot) {
        ToothActor* tooth = s.arch->GetTooth(slot);
        if (!tooth) continue;
        // Blocks are appended in ascending slot order, the order in which the size table lists
        // them. They are collected apart because the mouth block and jaw frames come before them
        // in the file.
        blocks.append(tooth->WriteBytes().get(), tooth->GetByteSize());
        bytes[10 + slot] = 1;
        PutIntAt(bytes, 52 + 4 * slot, tooth->GetByteSize());
    }
    PutIntAt(bytes, 212, 43);
    PutIntAt(bytes, 216, 48);
    PutIntAt(bytes, 220, 48);
    char mouth[43];
    s.engine()->writeBytes(mouth);
    bytes.append(mouth, 43);
    bytes += FrameBytes(s.arch->UpperJaw->GetFrame());
    bytes += FrameBytes(s.arch->LowerJaw->GetFrame());
    bytes += blocks;
    testsupport::TempFolder dir;
    ASSERT_TRUE(files::ReplaceFile(dir / "old.dat", bytes));

    fixtures::SampleArch reopened(false);
    ASSERT_TRUE(reopened.arch->LoadArchFile(dir / "old.dat"));
    EXPECT_EQ(reopened.engine()->getMode(), 1);
    EXPECT_EQ(reopened.engine()->getDirectionCount(), 5);
    // A loaded engine reports the arch as moved, so its poses still count as out of date. The
    // collision frames are updated before detection for that reason.
    EXPECT_TRUE(reopened.engine()->archMoved());
    reopened.arch->UpdateCollisionFrames();
    reopened.engine()->forceDetect();
    EXPECT_EQ(Depths(reopened.engine()->getPairs()), before);
}

TEST(CoordinateFiles, WithoutFilesPoseAndMoveFramesFollowTheCollisionFrame) {
    testsupport::TempFolder dir;
    fixtures::SampleArch s(false);
    ToothActor* tooth = s.arch->GetTooth(6);
    // Gives the pose frame a value that differs from the collision frame, so a load that did
    // nothing would fail the checks below.
    tooth->GetFrame(1)->SetFrame(Vector3d(9, 9, 9), Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
    s.arch->LoadCoordinateFiles(dir.path());
    EXPECT_EQ(FrameBytes(tooth->GetFrame(1)), FrameBytes(tooth->GetFrame(0)));
    EXPECT_EQ(FrameBytes(tooth->GetFrame(2)), FrameBytes(tooth->GetFrame(0)));
    const Vector3d origin = tooth->GetFrame(0)->HomePoint;
    EXPECT_FLOAT_EQ(tooth->GetRotateCenter()[0], static_cast<float>(origin.x));
    EXPECT_FLOAT_EQ(tooth->GetRotateCenter()[2], static_cast<float>(origin.z));
}

TEST(CoordinateFiles, SaveAndLoadKeepEveryFrameAndSkipRecordsOfAbsentSlots) {
    testsupport::TempFolder dir;
    fixtures::SampleArch s(false);
    auto shifted = [](ToothLocalFrame* f, double d) {
        f->SetFrame(f->HomePoint + Vector3d(d, 0, 0), f->XVector, f->YVector, f->ZVector);
    };
    // Shifts of 0.5 and 1.5 set the pose and move frames apart, so files read into the wrong frame
    // would show up.
    for (int slot = 2; slot <= 31; ++slot)
        if (ToothActor* t = s.arch->GetTooth(slot)) {
            t->ResetPoseAndMoveFrames();
            shifted(t->GetFrame(1), 0.5);
            shifted(t->GetFrame(2), 1.5);
        }
    s.arch->SaveCoordinateFiles(dir.path(), false);

    // The header flags slot 1 (no tooth): every frame file gets one record
    // for it, which the reader must skip.
    std::string head, frames[3];
    ASSERT_TRUE(files::ReadFile(dir / "CoorHead.dat", head));
    const char* names[3] = {"CollCoor.dat", "PoseCoor.dat", "MoveCoor.dat"};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(files::ReadFile(dir / names[i], frames[i]));
    // The header holds one float per slot counted from slot 0, so slot 1 is at byte 4.
    int at = 4;
    byteio::PutFloat(head.data(), at, 1.0f);
    ASSERT_TRUE(files::ReplaceFile(dir / "CoorHead.dat", head));
    for (int i = 0; i < 3; ++i) {
        // The extra record goes to the front because slot 1 precedes slot 2. Its bytes read as
        // floats of about 3.4e38, and a reader that did not step over all 48 of them would give
        // every tooth wrong data.
        frames[i].insert(0, std::string(48, '\x7f'));
        ASSERT_TRUE(files::ReplaceFile(dir / names[i], frames[i]));
    }

    fixtures::SampleArch reopened(false);
    reopened.arch->LoadCoordinateFiles(dir.path());
    for (int slot = 2; slot <= 31; ++slot) {
        ToothActor* a = s.arch->GetTooth(slot);
        ToothActor* b = reopened.arch->GetTooth(slot);
        if (!a) continue;
        for (int f = 0; f < 3; ++f) EXPECT_EQ(FrameBytes(a->GetFrame(f)), FrameBytes(b->GetFrame(f))) << slot << " " << f;
        // After loading, the rotation centre follows the origin of the move frame, here 1.5 away
        // from where the reset left it.
        EXPECT_FLOAT_EQ(b->GetRotateCenter()[0], static_cast<float>(a->GetFrame(2)->HomePoint.x));
    }
}

// A coordinate file with a record that is no usable frame is skipped as a
// whole, as a missing file is.
TEST(CoordinateFiles, FilesWithUnusableFramesAreSkipped) {
    testsupport::TempFolder dir;
    fixtures::SampleArch s(false);
    for (int slot = 2; slot <= 31; ++slot)
        if (ToothActor* t = s.arch->GetTooth(slot)) {
            t->ResetPoseAndMoveFrames();
            ToothLocalFrame* f = t->GetFrame(2);
            // The shift makes the saved move frames differ from the collision frames; otherwise a
            // skipped file and a loaded one would look the same.
            f->SetFrame(f->HomePoint + Vector3d(1.5, 0, 0), f->XVector, f->YVector, f->ZVector);
        }
    s.arch->SaveCoordinateFiles(dir.path(), false);
    std::string move;
    ASSERT_TRUE(files::ReadFile(dir / "MoveCoor.dat", move));
    const struct {
        const char* what;
        std::function<void(std::string&)> damage;
    } faults[] = {
        {"zero-length X axis of the third record",
         [](std::string& b) {
             // Records are 48 bytes with no header, so the third one starts at byte 96 with its X
             // axis.
             int at = 2 * 48;
             for (int i = 0; i < 3; ++i) byteio::PutFloat(b.data(), at, 0.0f);
         }},
        {"NaN in the last record",
         [](std::string& b) {
             int at = static_cast<int>(b.size()) - 4;
             byteio::PutFloat(b.data(), at, std::nanf(""));
         }},
        // Written X, Y, Z axis, then the origin.
        {"an origin 1e9 out in the first record",
         [](std::string& b) {
             int at = 36;
             byteio::PutFloat(b.data(), at, 1e9f);
         }},
        {"an origin at 1e36 in the last record",
         [](std::string& b) {
             // The y of the last origin. The value fits in a float but its square does not, so a
             // length computed in floats would overflow.
             int at = static_cast<int>(b.size()) - 8;
             byteio::PutFloat(b.data(), at, -1e36f);
         }},
        {"an origin just beyond a case",
         [](std::string& b) {
             // Byte 92 is the z of the second record's origin.
             int at = 48 + 44;
             byteio::PutFloat(b.data(), at, 1000.5f);
         }},
        {"an axis component of 3.4e38",
         [](std::string& b) {
             // Byte 64 is the y of the second record's Y axis. The value is just below the largest
             // float, so it passes a test for infinity.
             int at = 48 + 16;
             byteio::PutFloat(b.data(), at, 3.4e38f);
         }},
        {"a Z axis along the X axis",
         [](std::string& b) { std::memcpy(&b[2 * 48 + 24], &b[2 * 48], 12); }},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.what);
        std::string bad = move;
        f.damage(bad);
        ASSERT_TRUE(files::ReplaceFile(dir / "MoveCoor.dat", bad));
        fixtures::SampleArch reopened(false);
        reopened.arch->LoadCoordinateFiles(dir.path());
        for (int slot = 2; slot <= 31; ++slot) {
            if (ToothActor* t = reopened.arch->GetTooth(slot)) {
                // One bad record makes every tooth fall back to its collision frame, not just the
                // tooth it belongs to.
                EXPECT_EQ(FrameBytes(t->GetFrame(2)), FrameBytes(t->GetFrame(0))) << slot;
            }
        }
    }
}

// The header is given marker text first, so that an unchanged file can be told from one written
// again. With the flag set, the move file is created and no pose file appears.
TEST(CoordinateFiles, OnlyMoveRewritesTheMoveFramesAlone) {
    testsupport::TempFolder dir;
    fixtures::SampleArch s(false);
    ASSERT_TRUE(files::ReplaceFile(dir / "CoorHead.dat", "old"));
    s.arch->SaveCoordinateFiles(dir.path(), true);
    std::string head;
    ASSERT_TRUE(files::ReadFile(dir / "CoorHead.dat", head));
    EXPECT_EQ(head, "old");
    EXPECT_TRUE(files::Exists(dir / "MoveCoor.dat"));
    EXPECT_FALSE(files::Exists(dir / "PoseCoor.dat"));
}

TEST(JawBoneMatrices, RoundTripOfBothPlacements) {
    testsupport::TempFolder dir;
    fixtures::SampleArch s(false);
    // One jaw is translated and the other rotated, so swapped jaws would fail. The rotation gives
    // values such as 0.8660254 that a float cannot hold to double precision.
    s.arch->GetJawBoneTransform(0)->Translate(1, 2, 3);
    s.arch->GetJawBoneTransform(1)->RotateZ(30);
    ASSERT_TRUE(s.arch->SaveJawBoneMatrices(dir / "JawBoneMoveMatrix.jbmm"));
    std::string bytes;
    ASSERT_TRUE(files::ReadFile(dir / "JawBoneMoveMatrix.jbmm", bytes));
    // That is 96 bytes per jaw, less than the 128 that sixteen doubles would take, yet all sixteen
    // elements must match after loading.
    EXPECT_EQ(bytes.size(), 192u);
    fixtures::SampleArch other(false);
    ASSERT_TRUE(other.arch->LoadJawBoneMatrices(dir / "JawBoneMoveMatrix.jbmm"));
    for (int jaw = 0; jaw < 2; ++jaw)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_DOUBLE_EQ(other.arch->GetJawBoneTransform(jaw)->GetMatrix()->GetElement(r, c),
                                 s.arch->GetJawBoneTransform(jaw)->GetMatrix()->GetElement(r, c));
}

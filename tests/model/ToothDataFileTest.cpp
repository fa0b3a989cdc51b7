/*
 * Builds a tooth data file in memory and checks the bytes it encodes, the bytes it accepts and
 * what it leaves on disk. Almost every test starts from the two-tooth case of one shared builder,
 * then reads it back, overwrites bytes at fixed offsets or writes it to a temporary folder. Those
 * offsets are absolute, so a change to the header layout or to the builder's meshes moves the
 * expected numbers in many tests at once. A refused read must leave the previously loaded case in
 * place, and writing with an arch placement must change the output but not the meshes held in
 * memory.
 */
#include "model/ToothDataFile.h"

#include "core/ByteIO.h"
#include "core/ToothLocalFrame.h"
#include "model/ToothDataPlacement.h"
#include "model/ToothMeshPolyData.h"
#include "model/ToothPinSet.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <vtkCellArray.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkSTLReader.h>
#include <vtkSmartPointer.h>
#include <vtkUnsignedCharArray.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

// A small open pyramid (4 points, 3 triangles) standing at `at`.
vtkSmartPointer<ToothMeshPolyData> Pyramid(double at) {
    // Coordinates are small multiples of 0.25, which a float holds exactly, so the tests can
    // compare them with EXPECT_EQ after a trip through the file. The frame origin moves with `at`
    // too, so a mesh or frame that lands in the wrong slot shows up.
    auto mesh = vtkSmartPointer<ToothMeshPolyData>::New();
    vtkNew<vtkPoints> pts;
    pts->SetDataTypeToFloat();
    pts->InsertNextPoint(at, 0, 0);
    pts->InsertNextPoint(at + 1, 0, 0);
    pts->InsertNextPoint(at, 1, 0);
    pts->InsertNextPoint(at + 0.25, 0.25, 1);
    vtkNew<vtkCellArray> tris;
    const vtkIdType cells[3][3] = {{0, 1, 3}, {1, 2, 3}, {2, 0, 3}};
    for (const auto& c : cells) tris->InsertNextCell(3, c);
    mesh->SetPoints(pts);
    mesh->SetPolys(tris);
    AddWhiteRgbScalars(mesh);
    mesh->Frame->SetFrame(Vector3d(at, 0, 0.5), Vector3d(1, 0, 0), Vector3d(0, 1, 0),
                          Vector3d(0, 0, 1));
    return mesh;
}

// A case "777" with teeth in slots 5 and 17, pins on slot 5 and a matrix.
std::vector<char> SmallCase(ToothDataFile::Pins pins = ToothDataFile::Pins::Keep) {
    ToothDataFile file;
    // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and do
    // not compile in a function that returns the bytes.
    EXPECT_TRUE(file.SetCaseNumber("777"));
    file.SetToothMesh(5, Pyramid(0));
    file.SetToothMesh(17, Pyramid(10));
    float values[ToothPinSet::kValueCount];
    // Every slot starts without pins; then slot 5's twelve floats become 0, 0.5, 1.0 and so on up
    // to 5.5. Each value differs, so a pin written at the wrong place within the slot is noticed.
    std::fill(std::begin(values), std::end(values), ToothPinSet::kNoPin);
    for (int i = 0; i < 12; ++i) values[5 * 12 + i] = 0.5f * i;
    file.GetPinSet()->SetAllLocalPins(values);
    vtkNew<vtkMatrix4x4> m;
    // A new vtkMatrix4x4 is the identity, so these three elements make a half turn about Y with a
    // lift of 21.5 along Z. The -1 at (0, 0) lets later tests tell this matrix from a placement's.
    m->SetElement(0, 0, -1);
    m->SetElement(2, 2, -1);
    m->SetElement(2, 3, 21.5);
    file.SetMatrix(m);
    return file.Encode(pins);
}

// The offset is taken by value, so a caller can pass an expression and its own variables stay as
// they were. The damage cases below call byteio directly where they want the offset to move on.
std::int32_t IntAt(const std::vector<char>& b, int offset) { return byteio::GetInt(b.data(), offset); }
float FloatAt(const std::vector<char>& b, int offset) { return byteio::GetFloat(b.data(), offset); }
void PutIntAt(std::vector<char>& b, int offset, std::int32_t v) { byteio::PutInt(b.data(), offset, v); }

// Clears all ten text bytes first, because callers reuse a buffer: without it a short text would
// keep the tail of the previous one. Ten characters fill the field with no terminating zero. The
// buffer must already hold at least ten bytes.
void SetText(std::vector<char>& bytes, const char* text) {
    std::memset(bytes.data(), 0, 10);
    std::memcpy(bytes.data(), text, std::min<std::size_t>(10, std::strlen(text)));
}

}  // namespace

// The offsets follow from the layout: 10 text bytes, 40 presence flags and 2 zero bytes reach 52;
// three tables of 40 ints (blob size, points, triangles) start at 52, 212 and 372; 40 x 12 pin
// floats start at 532 and 16 matrix floats at 2452, which puts the first blob at 2516.
TEST(ToothDataFile, EncodesTheHeaderAndBlobsAtTheirOffsets) {
    const std::vector<char> b = SmallCase();
    // 12 bytes per point, 12 per triangle and 48 for the frame's four vectors: 48 + 36 + 48 = 132
    // bytes, so the whole file has 2516 + 264 = 2780.
    const int blob = 12 * 4 + 12 * 3 + 48;
    ASSERT_EQ(b.size(), 2516u + 2 * blob);
    EXPECT_EQ(std::string(b.data(), 6), std::string(".40777", 6));
    for (int i = 6; i < 10; ++i) EXPECT_EQ(b[i], 0) << "text byte " << i;
    EXPECT_EQ(b[50], 0);
    EXPECT_EQ(b[51], 0);
    for (int slot = 0; slot < 40; ++slot) {
        const bool present = slot == 5 || slot == 17;
        EXPECT_EQ(b[10 + slot], present ? 1 : 0) << slot;
        EXPECT_EQ(IntAt(b, 52 + 4 * slot), present ? blob : 0) << slot;
        EXPECT_EQ(IntAt(b, 212 + 4 * slot), present ? 4 : 0) << slot;
        EXPECT_EQ(IntAt(b, 372 + 4 * slot), present ? 3 : 0) << slot;
    }
    EXPECT_EQ(FloatAt(b, 532 + 5 * 48 + 4), 0.5f);   // slot 5, pin 0, start y
    EXPECT_EQ(FloatAt(b, 532 + 6 * 48), -1e9f);      // slot 6 has none
    EXPECT_EQ(FloatAt(b, 2452), -1.0f);               // row 0
    // The matrix is stored row by row: row 2, column 3 is element 2 * 4 + 3 = 11.
    EXPECT_EQ(FloatAt(b, 2452 + 4 * 11), 21.5f);      // row 2, column 3
    // First blob: 4 points, 3 triangles of ids, then the frame (X axis first).
    EXPECT_EQ(FloatAt(b, 2516 + 12), 1.0f);           // point 1 x
    EXPECT_EQ(IntAt(b, 2516 + 48 + 8), 3);            // triangle 0, third id
    EXPECT_EQ(FloatAt(b, 2516 + 48 + 36), 1.0f);      // frame X.x
    EXPECT_EQ(FloatAt(b, 2516 + 48 + 36 + 44), 0.5f); // frame origin z
    // Second blob starts right after the first.
    EXPECT_EQ(FloatAt(b, 2516 + blob), 10.0f);
}

TEST(ToothDataFile, ReadThenEncodeGivesTheSameBytes) {
    const std::vector<char> bytes = SmallCase();
    ToothDataFile file;
    ASSERT_TRUE(file.ReadBytes(bytes.data(), bytes.size(), "/cases/toothdata.dat"))
        << file.GetLastError();
    EXPECT_EQ(file.GetVersion(), 4.0);
    EXPECT_EQ(file.GetCaseNumber(), "777");
    EXPECT_EQ(file.GetNumberOfTeeth(), 2);
    ASSERT_NE(file.GetToothMesh(17), nullptr);
    EXPECT_EQ(file.GetToothMesh(16), nullptr);
    ToothMeshPolyData* mesh = file.GetToothMesh(17);
    EXPECT_EQ(mesh->GetNumberOfPoints(), 4);
    EXPECT_EQ(mesh->GetNumberOfPolys(), 3);
    auto* rgb = vtkUnsignedCharArray::SafeDownCast(mesh->GetPointData()->GetScalars());
    ASSERT_NE(rgb, nullptr);
    EXPECT_STREQ(rgb->GetName(), "RGB");
    EXPECT_EQ(rgb->GetNumberOfComponents(), 3);
    // Value 11 is the last one, the blue of the fourth point (4 points x 3 components). The blob
    // has no room for colours, so reading has to add them.
    EXPECT_EQ(rgb->GetValue(11), 255);
    EXPECT_EQ(mesh->Frame->HomePoint, Vector3d(10, 0, 0.5));
    // Comparing whole buffers also covers what is not checked singly above, such as the pins, the
    // matrix and the padding.
    EXPECT_EQ(file.Encode(ToothDataFile::Pins::Keep), bytes);
}

TEST(ToothDataFile, OmittedPinsAreAllMinusOneBillion) {
    const std::vector<char> b = SmallCase(ToothDataFile::Pins::Omit);
    for (int i = 0; i < ToothPinSet::kValueCount; ++i) ASSERT_EQ(FloatAt(b, 532 + 4 * i), -1e9f) << i;
}

TEST(ToothDataFile, BlobSizeCountsPointsTrianglesAndFrame) {
    // 12 * 1000 + 12 * 1996 + 48 = 36000. The second case needs a 64-bit result: in 32 bits the
    // product would wrap, and a damaged header could then seem to agree with its size.
    EXPECT_EQ(ToothMeshPolyData::BlobSizeFor(1000, 1996), 36000);
    EXPECT_EQ(ToothMeshPolyData::BlobSizeFor(0x7fffffff, 0x7fffffff),
              24ll * 0x7fffffff + 48);  // no overflow
}

TEST(ToothDataFile, HeaderTextGivesVersionAndCaseNumber) {
    struct Case {
        const char* text;
        const char* path;
        // When this is false, the version and case number beside it are not compared; the loop
        // checks for an error text and no teeth instead.
        bool accepted;
        double version;
        const char* caseNumber;
    } cases[] = {
        {".40123456", "/x/toothdata.dat", true, 4.0, "123456"},
        {".30123456", "/x/toothdata.dat", true, 3.0, "123456"},
        {"12345", "/x/toothdata.dat", true, 1.0, "12345"},
        {"1234567890", "/x/toothdata.dat", true, 1.0, "123456789"},  // byte 9 is dropped
        {"0000", "/x/toothdata.dat", true, 1.0, "0000"},
        {"12ab", "/x/toothdata.dat", true, 1.0, "12ab"},
        {"abcd", "/x/toothdata.dat", false, 0, ""},
        {"", "/x/toothdata.dat", false, 0, ""},
        {".4", "/x/toothdata.dat", false, 0, ""},
        {".4x123", "/x/toothdata.dat", false, 0, ""},
        {"1/../x", "/x/toothdata.dat", false, 0, ""},
        {".401/../x", "/x/toothdata.dat", false, 0, ""},
        {"12 34", "/x/toothdata.dat", false, 0, ""},
        {"12\xb0\xa1", "/x/toothdata.dat", false, 0, ""},  // GBK text
        // The path must carry the case number or "toothdata.dat".
        {"777", "/cases/other.dat", false, 0, ""},
        {"777", "/cases/777/other.dat", true, 1.0, "777"},
        {"777", "/cases/toothdata(777).qzd", true, 1.0, "777"},
    };
    std::vector<char> bytes = SmallCase();
    for (const Case& c : cases) {
        SetText(bytes, c.text);
        // A fresh object for each text, so the zero teeth expected after a refusal cannot be
        // hidden by a case accepted earlier.
        ToothDataFile file;
        EXPECT_EQ(file.ReadBytes(bytes.data(), bytes.size(), c.path), c.accepted)
            << c.text << " " << c.path;
        if (c.accepted) {
            EXPECT_EQ(file.GetVersion(), c.version) << c.text;
            EXPECT_EQ(file.GetCaseNumber(), c.caseNumber) << c.text;
        } else {
            EXPECT_FALSE(file.GetLastError().empty()) << c.text;
            EXPECT_EQ(file.GetNumberOfTeeth(), 0) << c.text;
        }
    }
}

TEST(ToothDataFile, RefusesDamagedFilesAndKeepsWhatItHeld) {
    const std::vector<char> good = SmallCase();
    const int blob = 12 * 4 + 12 * 3 + 48;
    const int firstIds = 2516 + 48;
    struct Damage {
        const char* name;
        std::function<void(std::vector<char>&)> apply;
    } damages[] = {
        {"truncated header", [](std::vector<char>& b) { b.resize(2515); }},
        {"empty file", [](std::vector<char>& b) { b.clear(); }},
        {"truncated blob", [](std::vector<char>& b) { b.pop_back(); }},
        {"second blob missing", [blob](std::vector<char>& b) { b.resize(2516 + blob); }},
        {"size disagrees with counts", [](std::vector<char>& b) { PutIntAt(b, 52 + 4 * 5, 12 * 4 + 12 * 3 + 44); }},
        {"point count disagrees", [](std::vector<char>& b) { PutIntAt(b, 212 + 4 * 5, 5); }},
        {"negative counts", [](std::vector<char>& b) {
             // Chosen so that the size still adds up: -48 + 132 + 48 = 132, the blob's true size.
             // Comparing sizes alone would let this pass; the counts themselves have to be checked
             // for their sign.
             PutIntAt(b, 212 + 4 * 5, -4);
             PutIntAt(b, 372 + 4 * 5, 11);
             PutIntAt(b, 52 + 4 * 5, 12 * -4 + 12 * 11 + 48);
         }},
        {"huge counts that agree with their size", [](std::vector<char>& b) {
             // The size, 1,200,000,084, fits in an int and matches the counts, so only a
             // comparison with the bytes really present can refuse it, and that has to come before
             // memory is reserved for the points.
             PutIntAt(b, 212 + 4 * 5, 100000000);
             PutIntAt(b, 52 + 4 * 5, 12 * 100000000 + 12 * 3 + 48);
         }},
        {"triangle id = point count", [firstIds](std::vector<char>& b) { PutIntAt(b, firstIds + 4, 4); }},
        {"negative triangle id", [firstIds](std::vector<char>& b) { PutIntAt(b, firstIds, -1); }},
        {"case number with a path", [](std::vector<char>& b) { SetText(b, "1/../x"); }},
        {"point not a number", [](std::vector<char>& b) {
             int at = 2516;
             byteio::PutFloat(b.data(), at, std::nanf(""));
         }},
        {"frame axis of zero length", [](std::vector<char>& b) {
             int at = 2516 + 48 + 36 + 12;  // Y axis
             // PutFloat moves `at` on by one float at each call, so the three calls clear x, y and
             // z of the axis.
             for (int i = 0; i < 3; ++i) byteio::PutFloat(b.data(), at, 0.0f);
         }},
        {"matrix not a number", [](std::vector<char>& b) {
             int at = 2452;
             byteio::PutFloat(b.data(), at, INFINITY);
         }},
        // One changed float: the crown spans about a metre, and rebuilding
        // its collision grids took over 13 s and about 1 GB.
        {"one vertex a metre away", [](std::vector<char>& b) {
             int at = 2516 + 12 * 3 + 4;  // y of the apex
             byteio::PutFloat(b.data(), at, 1000.0f);
         }},
        {"crown just wider than a tooth", [](std::vector<char>& b) {
             int at = 2516 + 12;  // x of the second point; the first is at 0
             byteio::PutFloat(b.data(), at, 40.01f);
         }},
        {"frame axes in one plane", [](std::vector<char>& b) {
             int at = 2516 + 48 + 36 + 24;  // Z axis along X
             // The new Z axis has unit length, so a check for zero-length axes does not catch it;
             // the three axes have to be tested together for spanning space.
             for (float v : {1.0f, 0.0f, 0.0f}) byteio::PutFloat(b.data(), at, v);
         }},
    };

    // Something else already loaded must survive every refusal untouched.
    std::vector<char> other = good;
    // The loaded case is 555 while the damaged bytes say 777, so a refused read that had already
    // taken over the header would show in the case number.
    SetText(other, ".40555");
    for (const Damage& d : damages) {
        ToothDataFile file;
        ASSERT_TRUE(file.ReadBytes(other.data(), other.size(), "/c/toothdata.dat"));
        // The address is compared after the refusal, not only the contents: replacing the mesh by
        // an equal one would leave pointers held elsewhere dangling or out of date.
        ToothMeshPolyData* before = file.GetToothMesh(5);
        // Each damage works on its own copy, so that one refusal can't be caused by an earlier
        // damage.
        std::vector<char> bad = good;
        d.apply(bad);
        EXPECT_FALSE(file.ReadBytes(bad.data(), bad.size(), "/c/toothdata.dat")) << d.name;
        EXPECT_FALSE(file.GetLastError().empty()) << d.name;
        EXPECT_EQ(file.GetCaseNumber(), "555") << d.name;
        EXPECT_EQ(file.GetNumberOfTeeth(), 2) << d.name;
        EXPECT_EQ(file.GetToothMesh(5), before) << d.name;
        EXPECT_EQ(file.GetToothMesh(5)->GetNumberOfPoints(), 4) << d.name;
    }
}

// Counterpart of the 40.01 case above: the same coordinate at 39.99 must pass, which pins the
// largest accepted extent between the two.
TEST(ToothDataFile, CrownsUpToTheLargestToothAreRead) {
    std::vector<char> b = SmallCase();
    int at = 2516 + 12;  // x of the second point; the first is at 0
    byteio::PutFloat(b.data(), at, 39.99f);
    ToothDataFile file;
    EXPECT_TRUE(file.ReadBytes(b.data(), b.size(), "/c/toothdata.dat")) << file.GetLastError();
}

TEST(ToothDataFile, ReadsFromDiskAndRefusesMissingFiles) {
    TestFolder dir;
    const std::vector<char> bytes = SmallCase();
    const fs::path path = dir.path() / "toothdata.dat";
    TestFolder::WriteFile(path, std::string(bytes.begin(), bytes.end()));
    ToothDataFile file;
    EXPECT_TRUE(file.Read(path.string())) << file.GetLastError();
    EXPECT_FALSE(file.Read((dir.path() / "missing" / "toothdata.dat").string()));
    EXPECT_NE(file.GetLastError().find("open"), std::string::npos);
    // The failed read of the missing file leaves the two teeth from the successful one.
    EXPECT_EQ(file.GetNumberOfTeeth(), 2);
}

TEST(ToothDataFile, WritesIntoTheChosenFolderUnderTheCaseName) {
    TestFolder dir;
    const std::vector<char> bytes = SmallCase();
    ToothDataFile file;
    ASSERT_TRUE(file.ReadBytes(bytes.data(), bytes.size(), "/c/toothdata.dat"));
    const fs::path cwdBefore = fs::current_path();
    // Sorted, because directory_iterator gives its entries in no specified order and the two
    // listings are compared element by element.
    auto listing = [](const fs::path& p) {
        std::vector<fs::path> names;
        for (const auto& e : fs::directory_iterator(p)) names.push_back(e.path());
        std::sort(names.begin(), names.end());
        return names;
    };
    // Taken before the write, so that a file dropped into the working directory instead of the
    // chosen folder is noticed.
    const auto cwdFiles = listing(cwdBefore);

    std::string written;
    ASSERT_TRUE(file.Write(dir.path().string(), ToothDataFile::Pins::Keep, nullptr, &written))
        << file.GetLastError();
    EXPECT_EQ(fs::path(written), dir.path() / "toothdata(777).qzd");
    const auto files = TestFolder::Snapshot(dir.path());
    ASSERT_EQ(files.size(), 1u);  // no temporary file left behind
    EXPECT_EQ(files.begin()->second, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(fs::current_path(), cwdBefore);
    EXPECT_EQ(listing(cwdBefore), cwdFiles);

    // A written file opens again: its name carries the case number.
    ToothDataFile again;
    EXPECT_TRUE(again.Read(written)) << again.GetLastError();

    // Writing does not create the folder; a missing one is an error.
    EXPECT_FALSE(file.Write((dir.path() / "absent").string(), ToothDataFile::Pins::Keep));
    EXPECT_FALSE(file.GetLastError().empty());
}

TEST(ToothDataFile, RefusesToWriteWhatTheHeaderCannotCarry) {
    TestFolder dir;
    ToothDataFile file;
    EXPECT_FALSE(file.Write(dir.path().string(), ToothDataFile::Pins::Keep));  // no case number
    // Setting the number and writing it have different limits: \".40\" and six characters take
    // nine of the ten text bytes, and a seventh character is refused only when writing. The error
    // names the number.
    ASSERT_TRUE(file.SetCaseNumber("1234567"));  // readable from an old file, too long to write
    EXPECT_FALSE(file.Write(dir.path().string(), ToothDataFile::Pins::Keep));
    EXPECT_NE(file.GetLastError().find("1234567"), std::string::npos);

    // A number that fits, so the refusal below can only come from the mesh.
    ASSERT_TRUE(file.SetCaseNumber("123"));
    auto quad = vtkSmartPointer<ToothMeshPolyData>::New();
    vtkNew<vtkPoints> pts;
    for (int i = 0; i < 4; ++i) pts->InsertNextPoint(i & 1, i >> 1, 0);
    vtkNew<vtkCellArray> cells;
    // The points are numbered row by row, so 0, 1, 3, 2 goes round the square. A blob stores
    // exactly three ids per cell and has no place for a fourth.
    const vtkIdType ids[4] = {0, 1, 3, 2};
    cells->InsertNextCell(4, ids);
    quad->SetPoints(pts);
    quad->SetPolys(cells);
    file.SetToothMesh(3, quad);
    EXPECT_FALSE(file.Write(dir.path().string(), ToothDataFile::Pins::Keep));
    // Covers all three refused writes: none may leave a file, not even a temporary one.
    EXPECT_TRUE(TestFolder::Snapshot(dir.path()).empty());
    EXPECT_FALSE(file.SetCaseNumber("../12"));
    EXPECT_EQ(file.GetCaseNumber(), "123");
}

namespace {

// Moves slot 5 by (1, 2, 3) and gives it another frame; upper jaw lifted by 7.
class FakePlacement : public ToothDataPlacement {
public:
    FakePlacement() : frame(vtkSmartPointer<ToothLocalFrame>::New()) {
        // A quarter turn about Z, so X.x is 0 where the mesh's own frame has 1; the two can't be
        // confused in the encoded bytes.
        frame->SetFrame(Vector3d(4, 5, 6), Vector3d(0, 1, 0), Vector3d(-1, 0, 0), Vector3d(0, 0, 1));
    }
    void GetUpperJawMatrix(vtkMatrix4x4* out) override {
        out->Identity();
        out->SetElement(2, 3, 7);
    }
    // False means the arch has no pose for the slot, and the encoder then writes the mesh and
    // frame as held. On true the frame is lent: `f` receives a plain pointer with no reference
    // added, so this object must outlive the use of it.
    bool GetToothBlobPose(int slot, vtkMatrix4x4* m, ToothLocalFrame** f) override {
        if (slot != 5) return false;
        m->Identity();
        for (int i = 0; i < 3; ++i) m->SetElement(i, 3, i + 1);
        *f = frame;
        return true;
    }
    // Deliberately a different move from the blob pose, 100 along X, so the STL test shows which
    // of the two was used.
    bool GetToothExportTransform(int slot, vtkMatrix4x4* m) override {
        if (slot != 5) return false;
        m->Identity();
        m->SetElement(0, 3, 100);
        return true;
    }
    vtkSmartPointer<ToothLocalFrame> frame;
};

}  // namespace

TEST(ToothDataFile, WritesTeethAndJawWhereTheArchHasThem) {
    const std::vector<char> bytes = SmallCase();
    ToothDataFile file;
    ASSERT_TRUE(file.ReadBytes(bytes.data(), bytes.size(), "/c/toothdata.dat"));
    FakePlacement placement;
    const std::vector<char> b = file.Encode(ToothDataFile::Pins::Keep, &placement);
    ASSERT_EQ(b.size(), bytes.size());
    // The placement's upper jaw matrix replaces the one read from the file, which had -1 here and
    // 21.5 as its lift.
    EXPECT_EQ(FloatAt(b, 2452), 1.0f);
    EXPECT_EQ(FloatAt(b, 2452 + 44), 7.0f);
    // Slot 5, point 1 (1, 0, 0) moved by (1, 2, 3).
    EXPECT_EQ(FloatAt(b, 2516 + 12), 2.0f);
    EXPECT_EQ(FloatAt(b, 2516 + 16), 2.0f);
    EXPECT_EQ(FloatAt(b, 2516 + 20), 3.0f);
    EXPECT_EQ(FloatAt(b, 2516 + 84), 0.0f);        // frame X.x of the given frame
    // 4 and not 5: the frame from the placement is written as given, without slot 5's move of (1,
    // 2, 3) being applied to it.
    EXPECT_EQ(FloatAt(b, 2516 + 84 + 36), 4.0f);   // its origin
    // Slot 17 has no tooth in the arch: written as read.
    const int blob = 12 * 4 + 12 * 3 + 48;
    EXPECT_TRUE(std::equal(b.end() - blob, b.end(), bytes.end() - blob));
    // The file's own meshes are not moved by writing.
    EXPECT_EQ(file.GetToothMesh(5)->GetPoint(1)[0], 1.0);
}

TEST(ToothDataFile, ExportsOneStlFilePerToothNamedBySlot) {
    TestFolder dir;
    ToothDataFile file;
    ASSERT_TRUE(file.SetCaseNumber("42"));
    for (int slot : {5, 9, 10, 17}) file.SetToothMesh(slot, Pyramid(slot));
    FakePlacement placement;
    // Slots 9 and 10 are there for the two-digit names: the leading zero keeps the files in slot
    // order when sorted by name.
    ASSERT_TRUE(file.ExportAllTeethStl(dir.path().string(), &placement)) << file.GetLastError();
    const auto files = TestFolder::Snapshot(dir.path());
    std::vector<std::string> names;
    for (const auto& [name, content] : files) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"tooth_05.stl", "tooth_09.stl", "tooth_10.stl",
                                               "tooth_17.stl"}));
    EXPECT_EQ(files.at("tooth_09.stl").rfind("solid", 0), 0u);  // text form

    // A pyramid's smallest x is its slot number, so slot 5 is expected at 5 + 100 = 105, and slot
    // 17, which has no export transform, stays at 17.
    for (const auto& [slot, dx] : {std::pair{5, 100.0}, std::pair{17, 0.0}}) {
        vtkNew<vtkSTLReader> reader;
        const std::string path = (dir.path() / (slot == 5 ? "tooth_05.stl" : "tooth_17.stl")).string();
        reader->SetFileName(path.c_str());
        reader->Update();
        EXPECT_EQ(reader->GetOutput()->GetNumberOfCells(), 3);
        EXPECT_NEAR(reader->GetOutput()->GetBounds()[0], slot + dx, 1e-4) << slot;
    }
}

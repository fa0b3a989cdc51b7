/*
 * Checks the helpers that turn STL meshes and BMP images into flat byte blobs and back, together
 * with the string, transform and mesh geometry helpers beside them. Blob tests build or write an
 * input, convert it, check header and body by byte offset, then read the bytes back and compare. A
 * mesh blob holds three int counts (points, triangles, lines), then three floats per point, then
 * int ids; an image blob holds five ints and three floats, then the pixels. Offsets go by
 * reference and move with each read or write, so the order of those calls is part of each check.
 * Tables of damaged inputs check that a refusal leaves the caller's mesh and offset as they were.
 */
#include "core/CommonMethod.h"

#include "core/ByteIO.h"
#include "tests/support/MeshCells.h"

#include <gtest/gtest.h>

#include <vtkBMPWriter.h>
#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSTLReader.h>
#include <vtkSTLWriter.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>
#include <vtkTransform.h>
#include <vtkUnsignedCharArray.h>

#include <sys/mman.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::CellsOf;

namespace fs = std::filesystem;

using Blob = std::vector<char>;

// The process id in the name keeps test processes running at the same time from writing each
// other's files. Nothing is created here, and a test that writes the file also removes it.
fs::path TempPath(const std::string& name) {
    return fs::temp_directory_path() / ("malvora_common_" + std::to_string(::getpid()) + "_" + name);
}

// Builds a mesh from flat lists: three floats per point, three ids per triangle, two ids per line.
// Ids are not checked against the points, so a wrong one goes into the mesh unnoticed.
vtkSmartPointer<vtkPolyData> MakeMesh(const std::vector<float>& pts, const std::vector<vtkIdType>& tris,
                                      const std::vector<vtkIdType>& lines = {}) {
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    points->SetDataTypeToFloat();
    // The bound adds to i instead of subtracting from the unsigned size, so an empty list gives no
    // pass rather than wrapping round. An incomplete tail is dropped: 7 floats make 2 points.
    for (std::size_t i = 0; i + 2 < pts.size(); i += 3) points->InsertNextPoint(pts[i], pts[i + 1], pts[i + 2]);
    mesh->SetPoints(points);
    if (!tris.empty()) {
        vtkNew<vtkCellArray> polys;
        // The address of one id serves as a pointer to three consecutive ones, which holds because
        // vector storage is contiguous; the cell array copies them.
        for (std::size_t i = 0; i + 2 < tris.size(); i += 3) polys->InsertNextCell(3, &tris[i]);
        mesh->SetPolys(polys);
    }
    if (!lines.empty()) {
        // Lines go in after the triangles and are likewise attached only when present, so a mesh
        // without them reports zero line cells.
        vtkNew<vtkCellArray> cells;
        for (std::size_t i = 0; i + 1 < lines.size(); i += 2) cells->InsertNextCell(2, &lines[i]);
        mesh->SetLines(cells);
    }
    return mesh;
}

// Compares point by point, in order and exactly, after narrowing VTK's doubles to the float
// precision that blobs store. The ASSERT leaves just this helper when the counts differ; the
// calling test goes on.
void ExpectSamePoints(vtkPolyData* a, vtkPolyData* b) {
    ASSERT_EQ(a->GetNumberOfPoints(), b->GetNumberOfPoints());
    for (vtkIdType i = 0; i < a->GetNumberOfPoints(); ++i) {
        double p[3], q[3];
        a->GetPoint(i, p);
        b->GetPoint(i, q);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(static_cast<float>(p[k]), static_cast<float>(q[k])) << i;
    }
}

// Measures first, allocates exactly that many bytes, then writes. The mesh's size must fit an int:
// a result of -1 would turn into an enormous length in the cast below.
Blob ToBlob(vtkPolyData* mesh, int& size) {
    size = CommonMeshBlobSize(mesh);
    Blob blob(static_cast<std::size_t>(size));
    int offset = 0;
    CommonMeshToBlob(nullptr, blob.data(), offset, mesh);
    // The writer must stop exactly where the measured size ends, which ties the two functions
    // together for each mesh passed here. It is an EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_EQ(offset, size);
    return blob;
}

}  // namespace

// Takes VTK's own STL reader as the reference: the loader's blob must give the same points and
// triangles, in the same order, as reading the file directly.
TEST(CommonMeshBlob, StlSphereRoundTripsThroughTheBlob) {
    vtkNew<vtkSphereSource> sphere;
    sphere->SetThetaResolution(12);
    sphere->SetPhiResolution(9);
    sphere->SetCenter(1.5, -2.0, 3.25);
    const fs::path path = TempPath("sphere.stl");
    vtkNew<vtkSTLWriter> writer;
    writer->SetInputConnection(sphere->GetOutputPort());
    writer->SetFileName(path.c_str());
    writer->SetFileTypeToBinary();
    // The file must be complete before either reader opens it, so a failed write ends the test
    // here.
    ASSERT_EQ(writer->Write(), 1);

    Blob blob = CommonLoadStl(path.c_str());
    const int size = static_cast<int>(blob.size());
    vtkNew<vtkSTLReader> reader;
    reader->SetFileName(path.c_str());
    reader->Update();
    vtkPolyData* read = reader->GetOutput();
    ASSERT_GT(read->GetNumberOfPolys(), 0);
    // The header takes 12 bytes, each point three 4-byte floats and each triangle three 4-byte
    // ids. With no lines in an STL, nothing else may add to the size.
    EXPECT_EQ(size, 12 + 12 * read->GetNumberOfPoints() + 12 * read->GetNumberOfPolys());

    vtkSmartPointer<vtkPolyData> back = CommonMeshFromBlob(blob.data(), size);
    ASSERT_NE(back, nullptr);
    // The STL reader merges coincident corners by default, so equal counts and order also mean
    // that the loader merged them the same way.
    ExpectSamePoints(read, back);
    EXPECT_EQ(CellsOf(read->GetPolys()), CellsOf(back->GetPolys()));
    EXPECT_EQ(back->GetNumberOfLines(), 0);

    // The blob written again from the read-back mesh is byte-identical.
    int again = 0;
    Blob second = ToBlob(back, again);
    ASSERT_EQ(again, size);
    EXPECT_EQ(0, std::memcmp(blob.data(), second.data(), size));
    fs::remove(path);
}

// A file that cannot be opened still gives a well-formed blob, three zero counts, and not an empty
// one. The BMP loader differs: it returns no bytes at all.
TEST(CommonMeshBlob, MissingStlGivesTheBlobOfAnEmptyMesh) {
    Blob blob = CommonLoadStl(TempPath("missing.stl").c_str());
    const int size = static_cast<int>(blob.size());
    ASSERT_EQ(size, 12);
    int offset = 0;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(byteio::GetInt(blob.data(), offset), 0);
}

// A binary STL: 80-byte header, the claimed count, 50 bytes per triangle
// (normal, three corners, attribute); `count` overrides the claim.
std::string BinaryStl(const std::vector<std::array<float, 9>>& triangles, long long count = -1) {
    // The filler differs from "solid", the word that opens a text STL, so the header cannot be
    // mistaken for the text form.
    std::string out(80, 'h');
    // A negative count stands for the real number of triangles; zero or more is written as the
    // claim even when it is false, such as 2 for a single triangle.
    const std::uint32_t n = static_cast<std::uint32_t>(count < 0 ? static_cast<long long>(triangles.size()) : count);
    // The count is copied in host byte order, which agrees with the little-endian STL format on a
    // little-endian machine.
    out.append(reinterpret_cast<const char*>(&n), 4);
    for (const auto& t : triangles) {
        const float normal[3] = {0, 0, 1};
        out.append(reinterpret_cast<const char*>(normal), 12);
        // Nine floats of corners make 36 bytes; with 12 for the normal and 2 for the attribute,
        // each record comes to the 50 bytes that the format fixes.
        out.append(reinterpret_cast<const char*>(t.data()), 36);
        out.append(2, '\0');
    }
    return out;
}

// One triangle in text form whose third corner is inserted as raw text, so a test can pass
// spellings such as "0 1e39 0" that no float array could carry.
std::string AsciiStl(const std::string& corner) {
    return "solid t\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n   vertex " + corner +
           "\n  endloop\n endfacet\nendsolid t\n";
}

// Each damaged file must give the 12-byte blob of an empty mesh and also fill the error text,
// since the blob alone cannot tell an unreadable file from an empty one.
TEST(CommonMeshBlob, DamagedStlFilesGiveTheEmptyMeshWithAReason) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::array<float, 9> good = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // Two triangles make 80 + 4 + 2 * 50 = 184 bytes. Cutting 7 leaves the second record 43 bytes
    // long, so the cut falls inside a triangle and not between two.
    const std::string two = BinaryStl({good, {0, 0, 0, 0, 1, 0, 0, 0, 1}});
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        // Once read by trusting the header: an allocation of tens of GB.
        {"count of 2^31 - 1 in a one-triangle file", BinaryStl({good}, 0x7fffffff)},
        {"count one above the triangles present", BinaryStl({good}, 2)},
        {"count below the triangles present", BinaryStl({good, good}, 1)},
        {"truncated inside the last triangle", two.substr(0, two.size() - 7)},
        {"shorter than the header", std::string(60, '\x01')},
        {"infinite coordinate", BinaryStl({{0, 0, 0, inf, 0, 0, 0, 1, 0}})},
        {"NaN coordinate", BinaryStl({{0, 0, 0, 1, nan, 0, 0, 1, 0}})},
        {"text number beyond a float", AsciiStl("0 1e39 0")},
        {"text NaN", AsciiStl("0 nan 0")},
    };
    for (const Case& c : cases) {
        // Names the table row in each failure below, because all rows share the same checks and
        // the same file name.
        SCOPED_TRACE(c.what);
        const fs::path path = TempPath("damaged.stl");
        {
            // The inner scope closes the stream, so the bytes are flushed to disk before the
            // loader opens the file.
            std::ofstream out(path, std::ios::binary);
            out << c.bytes;
        }
        std::string error;
        Blob blob = CommonLoadStl(path.c_str(), &error);
        const int size = static_cast<int>(blob.size());
        // The reason is checked for presence and not for wording, so messages may change freely.
        EXPECT_FALSE(error.empty());
        ASSERT_EQ(size, 12);
        // GetInt moves the offset on by 4, so the three reads cover bytes 0, 4 and 8, the whole
        // header.
        int offset = 0;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(byteio::GetInt(blob.data(), offset), 0);
        fs::remove(path);
    }
    // The same forms intact are read.
    for (const std::string& bytes : {BinaryStl({good}), two, AsciiStl("0 1 0")}) {
        const fs::path path = TempPath("sound.stl");
        {
            std::ofstream out(path, std::ios::binary);
            out << bytes;
        }
        std::string error;
        Blob blob = CommonLoadStl(path.c_str(), &error);
        const int size = static_cast<int>(blob.size());
        // Success leaves the error text empty, so a caller may test it to tell success from
        // failure.
        EXPECT_EQ(error, "");
        // More than 12 bytes means that something follows the header, which the blob of a refused
        // file never has in the cases above.
        EXPECT_GT(size, 12);
        fs::remove(path);
    }
}

// Pins the byte layout with a small mesh: 12 for the header, 4 * 12 for the points and 2 * 12 for
// the triangles make 84.
TEST(CommonMeshBlob, FourPointsTwoTrianglesMakeEightyFourBytes) {
    auto mesh = MakeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0.1f, 0.7f, 2.5f}, {0, 1, 2, 0, 2, 3});
    int size = 0;
    Blob blob = ToBlob(mesh, size);
    ASSERT_EQ(size, 84);
    int offset = 0;
    // The counts come in the order points, triangles, lines; swapping two of them would still give
    // the right total size, so each is read on its own.
    EXPECT_EQ(byteio::GetInt(blob.data(), offset), 4);
    EXPECT_EQ(byteio::GetInt(blob.data(), offset), 2);
    EXPECT_EQ(byteio::GetInt(blob.data(), offset), 0);
    offset = 12 + 3 * 12;  // the fourth point
    // Exact equality is meant: 0.1f has no exact binary form, yet a float copied as its four bytes
    // must come back identical.
    EXPECT_EQ(byteio::GetFloat(blob.data(), offset), 0.1f);
    EXPECT_EQ(byteio::GetFloat(blob.data(), offset), 0.7f);
    EXPECT_EQ(byteio::GetFloat(blob.data(), offset), 2.5f);
    offset = 12 + 48 + 12;  // second triangle
    EXPECT_EQ(byteio::GetInt(blob.data(), offset), 0);
    EXPECT_EQ(byteio::GetInt(blob.data(), offset), 2);
    EXPECT_EQ(byteio::GetInt(blob.data(), offset), 3);

    vtkNew<vtkPolyData> back;
    // The offset was moved about by the reads above and has to start at the blob's first byte
    // again.
    offset = 0;
    ASSERT_TRUE(CommonMeshFromBlobInto(blob.data(), size, offset, back));
    // A successful read leaves the offset just behind the blob, the same place where writing it
    // ended.
    EXPECT_EQ(offset, 84);
    ExpectSamePoints(mesh, back);
    EXPECT_EQ(CellsOf(back->GetPolys()), (std::vector<std::vector<vtkIdType>>{{0, 1, 2}, {0, 2, 3}}));
    EXPECT_EQ(back->GetNumberOfLines(), 0);
}

// Covers a blob with no triangle part and the optional transform, which is applied to the points
// as they are written.
TEST(CommonMeshBlob, LinesOnlyAndTransformedPoints) {
    auto mesh = MakeMesh({0, 0, 0, 1, 0, 0, 2, 0, 0}, {}, {0, 1, 1, 2});
    vtkNew<vtkTransform> shift;
    shift->Translate(0, 0, 5);
    shift->Update();
    const int size = CommonMeshBlobSize(mesh);
    // Three points take 36 bytes and two lines of two ids take 16, so with the header the blob is
    // 64 bytes long.
    ASSERT_EQ(size, 12 + 36 + 16);
    Blob blob(static_cast<std::size_t>(size));
    int offset = 0;
    // ToBlob passes null here and gets the points unchanged; with a transform the stored points
    // are the moved ones.
    CommonMeshToBlob(shift, blob.data(), offset, mesh);

    vtkNew<vtkPolyData> back;
    offset = 0;
    ASSERT_TRUE(CommonMeshFromBlobInto(blob.data(), size, offset, back));
    EXPECT_EQ(back->GetNumberOfPolys(), 0);
    EXPECT_EQ(CellsOf(back->GetLines()), (std::vector<std::vector<vtkIdType>>{{0, 1}, {1, 2}}));
    double p[3];
    back->GetPoint(2, p);
    EXPECT_EQ(p[0], 2.0);
    // The source point lies at z = 0, so the 5 comes from the transform and is already part of the
    // stored coordinates.
    EXPECT_EQ(p[2], 5.0);
}

// A blob of three zeros is read successfully but does not clear the target: the offset moves past
// the header while the old points and cells stay. A caller that reuses a mesh has to empty it
// itself.
TEST(CommonMeshBlob, ZeroCountsLeaveTheMeshAsItWas) {
    auto mesh = MakeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    const char zeros[12] = {};
    int offset = 0;
    ASSERT_TRUE(CommonMeshFromBlobInto(zeros, sizeof zeros, offset, mesh));
    EXPECT_EQ(offset, 12);
    EXPECT_EQ(mesh->GetNumberOfPoints(), 3);
    EXPECT_EQ(mesh->GetNumberOfPolys(), 1);
}

TEST(CommonMeshBlob, CheckedReaderRefusesBlobsThatDoNotFit) {
    auto good = MakeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {0, 2});
    int size = 0;
    Blob blob = ToBlob(good, size);  // 12 + 36 + 12 + 8 = 68 bytes
    ASSERT_EQ(size, 68);
    // Returns a copy of the good blob with one int replaced at byte `at`. PutInt moves the offset
    // it is given, hence the local one.
    auto variant = [&](int at, std::int32_t value) {
        std::vector<char> bytes(blob.data(), blob.data() + size);
        int o = at;
        byteio::PutInt(bytes.data(), o, value);
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<char> bytes;
    };
    // Counts and ids are tested at their edges. Four points would need 12 + 48 + 12 + 8 = 80 bytes
    // where 68 exist, and id 3 is the first one outside three points, whose ids run from 0 to 2.
    const std::vector<Case> cases = {
        {"truncated header", std::vector<char>(blob.data(), blob.data() + 8)},
        {"truncated body", std::vector<char>(blob.data(), blob.data() + size - 1)},
        {"negative point count", variant(0, -1)},
        {"negative triangle count", variant(4, -3)},
        {"point count beyond the bytes", variant(0, 4)},
        {"huge counts", variant(4, 0x7fffffff)},
        {"triangle id equal to the point count", variant(48 + 8, 3)},
        {"negative triangle id", variant(48, -1)},
        {"line id beyond the points", variant(60 + 4, 7)},
        {"NaN coordinate", [&] {
             std::vector<char> b(blob.data(), blob.data() + size);
             // Byte 28 is the fifth float, the y of the second point.
             int o = 12 + 4 * 4;
             byteio::PutFloat(b.data(), o, NAN);
             return b;
         }()},
        {"a point at z = 1e9 mm", [&] {
             std::vector<char> b(blob.data(), blob.data() + size);
             // Byte 44 is the ninth float, the z of the third point. The value is finite, so a
             // check for NaN and infinity alone would let it pass.
             int o = 12 + 4 * 8;
             byteio::PutFloat(b.data(), o, 1e9f);
             return b;
         }()},
        {"triangles without points", [&] {
             std::vector<char> b(blob.data(), blob.data() + size);
             // With no points the blob needs just 12 + 12 + 8 = 32 of its 68 bytes, so the size
             // check passes and the refusal has to come from ids that refer to nothing.
             int o = 0;
             byteio::PutInt(b.data(), o, 0);
             return b;
         }()},
    };
    for (const Case& c : cases) {
        // The target starts with one point, so a refused read that cleared or partly filled it
        // would show in the count below.
        auto mesh = MakeMesh({5, 5, 5}, {});
        int offset = 0;
        EXPECT_FALSE(CommonMeshFromBlobInto(c.bytes.data(), c.bytes.size(), offset, mesh)) << c.what;
        EXPECT_EQ(offset, 0) << c.what;
        EXPECT_EQ(mesh->GetNumberOfPoints(), 1) << c.what;
        // The variant that creates its own mesh reports the same refusals as null, so its result
        // has to be tested before use.
        EXPECT_EQ(CommonMeshFromBlob(c.bytes.data(), c.bytes.size()), nullptr) << c.what;
    }
    // An offset past the buffer is refused too.
    vtkNew<vtkPolyData> mesh;
    // The offset is 72 in a buffer of 68 bytes. Subtracting it from the size as unsigned numbers
    // would give a huge remainder, so the start has to be checked as well as the length.
    int offset = size + 4;
    EXPECT_FALSE(CommonMeshFromBlobInto(blob.data(), size, offset, mesh));
}

// A mesh that reports more points than it holds: the size of its blob
// cannot be counted in an int.
class OversizedMesh : public vtkPolyData {
public:
    // vtkNew calls the type's own New. An object made with plain new needs InitializeObjectBase
    // before VTK's reference counting handles it.
    static OversizedMesh* New() {
        auto* mesh = new OversizedMesh;
        mesh->InitializeObjectBase();
        return mesh;
    }
    // 200,000,000 * 12 is 2,400,000,000, above the int limit of 2,147,483,647. Overriding the
    // count is enough, as no point is ever stored.
    vtkIdType GetNumberOfPoints() override { return 200'000'000; }  // 2.4 GB of points
};

TEST(CommonMeshBlob, SizeOfABlobBeyondIntRangeIsMinusOne) {
    vtkNew<OversizedMesh> mesh;
    // The value -1 is a marker and not a size, so callers must test for it before they allocate.
    EXPECT_EQ(CommonMeshBlobSize(mesh), -1);
}

// Offsets are ints: a blob whose end lies beyond their range is refused even
// when the buffer does hold its bytes (a reserved, never touched mapping of
// 3 GB stands for such a buffer).
TEST(CommonBlobReaders, BlobsEndingBeyondTheOffsetRangeAreRefused) {
    // The braces make the shift work on a size_t: 3 << 30 is 3,221,225,472, which does not fit in
    // a 32-bit int.
    const std::size_t size = std::size_t{3} << 30;
    // Anonymous pages read as zero and get memory when touched, so apart from the header the
    // mapping costs address space and little else.
    void* area = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (area == MAP_FAILED) GTEST_SKIP() << "no address space for a 3 GB mapping";
    char* bytes = static_cast<char*>(area);

    int o = 0;
    // The blob would end at 12 + 2,400,000,000 + 12 = 2,400,000,024, inside the mapping but past
    // the largest int. The refusal therefore cannot come from a lack of bytes.
    for (std::int32_t count : {200'000'000, 1, 0}) byteio::PutInt(bytes, o, count);  // 2.4 GB of points
    vtkNew<vtkPolyData> mesh;
    int offset = 0;
    // The checks up to the unmapping are EXPECTs, so a failure does not leave the test early and
    // keep the 3 GB mapped.
    EXPECT_FALSE(CommonMeshFromBlobInto(bytes, size, offset, mesh));
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(mesh->GetNumberOfPoints(), 0);

    // 750,000,000 pixels of 3 bytes: 2.25 GB.
    o = 0;
    // These ints overwrite the mesh header: components, pixel count, then the three dimensions.
    // The product of the dimensions matches the count, which leaves the end at 2,250,000,032 as
    // the reason to refuse.
    for (std::int32_t v : {3, 750'000'000, 750'000'000, 1, 1}) byteio::PutInt(bytes, o, v);
    for (int i = 0; i < 3; ++i) byteio::PutFloat(bytes, o, 1.0f);
    EXPECT_EQ(CommonImageFromBlob(bytes, size), nullptr);
    munmap(area, size);
}

// Pins the image layout: five ints and three floats make a 32-byte header, and four pixels of
// three bytes add 12, which gives 44.
TEST(CommonImageBlob, TwoByTwoBmpMakesFortyFourBytesAndRoundTrips) {
    vtkNew<vtkImageData> image;
    image->SetDimensions(2, 2, 1);
    image->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
    // The four colours differ, and the last has three different bytes, so swapped rows, columns or
    // channels would show. BMP stores blue first, while the blob has to hold red first.
    const unsigned char colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {12, 34, 200}};
    auto* scalars = vtkUnsignedCharArray::SafeDownCast(image->GetPointData()->GetScalars());
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c) scalars->SetComponent(i, c, colours[i][c]);
    const fs::path path = TempPath("img.bmp");
    vtkNew<vtkBMPWriter> writer;
    writer->SetInputData(image);
    writer->SetFileName(path.c_str());
    writer->Write();

    Blob blob = CommonLoadBmp(path.c_str());
    const int size = static_cast<int>(blob.size());
    ASSERT_FALSE(blob.empty());
    ASSERT_EQ(size, 44);
    int offset = 0;
    // In order: three components, four pixels, and dimensions 2, 2 and 1.
    const int expectedHeader[5] = {3, 4, 2, 2, 1};
    for (int v : expectedHeader) EXPECT_EQ(byteio::GetInt(blob.data(), offset), v);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(byteio::GetFloat(blob.data(), offset), 1.0f);
    // The pixels start at byte 32. They are read as unsigned because a value such as 255 would be
    // negative in a signed char.
    const auto* pixels = reinterpret_cast<const unsigned char*>(blob.data()) + 32;
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(pixels[3 * i + c], colours[i][c]) << i << "," << c;

    vtkSmartPointer<vtkImageData> back = CommonImageFromBlob(blob.data(), size);
    ASSERT_NE(back, nullptr);
    int dims[3];
    back->GetDimensions(dims);
    EXPECT_EQ(dims[0], 2);
    EXPECT_EQ(dims[1], 2);
    EXPECT_EQ(dims[2], 1);
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(back->GetPointData()->GetScalars()->GetComponent(i, c), colours[i][c]);
    fs::remove(path);
}

// A 5 x 3 24-bit BMP as VTK's writer makes it (54-byte header, rows of 16
// bytes), with one header field changed.
std::string FiveByThreeBmp(int field, std::int32_t value) {
    // Makes a file of 54 + 48 = 102 bytes. A row of 5 pixels takes 15 bytes and is padded to 16,
    // as BMP rows end on multiples of four. `field` is a byte offset into the file; a negative one
    // leaves it intact.
    std::string b = "BM";
    auto put32 = [&b](std::uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&b](std::uint16_t v) { b.append(reinterpret_cast<const char*>(&v), 2); };
    put32(54 + 48);
    put32(0);
    // This is the pixel offset at byte 10. The info block size follows at 14, the width at 18 and
    // the height at 22, which are the fields the cases overwrite.
    put32(54);
    put32(40);
    put32(5);
    put32(3);
    put16(1);
    put16(24);
    // Six zero fields of 4 bytes fill the header from byte 30 up to 54, where the pixels begin.
    for (int i = 0; i < 6; ++i) put32(0);
    // The padding bytes get values too, so padding copied as pixels would not pass for zeros.
    for (int i = 0; i < 48; ++i) b += static_cast<char>(i * 5);
    if (field >= 0) std::memcpy(b.data() + field, &value, 4);
    return b;
}

// Damaged images give a blob of no bytes, unlike damaged STL files, whose blob keeps its 12-byte
// header.
TEST(CommonImageBlob, DamagedBmpFilesGiveAnEmptyImage) {
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        // Found by fuzzing: a height of 65539 in a 102-byte file made the
        // reader allocate and deliver a 5 x 65539 image of nothing.
        {"height beyond the rows present", FiveByThreeBmp(22, 65539)},
        {"width beyond the rows present", FiveByThreeBmp(18, 0x7fffffff)},
        // Found by fuzzing: rows times height overflowed the size check.
        {"width and height whose product overflows", [] {
             // A row is 3 * 0x7fffffff bytes padded to 6,442,450,944. Times this height it is
             // about 1.19e19, more than a signed 64-bit number holds, so the check has to avoid
             // the plain product.
             std::string b = FiveByThreeBmp(18, 0x7fffffff);
             const std::int32_t height = 0x6e6a6f50;
             std::memcpy(b.data() + 22, &height, 4);
             return b;
         }()},
        {"pixel offset past the end", FiveByThreeBmp(10, 1000)},
        {"negative width", FiveByThreeBmp(18, -5)},
        {"last row cut short", FiveByThreeBmp(-1, 0).substr(0, 54 + 40)},
        {"info block of an unknown size", FiveByThreeBmp(14, 64)},
        // Found by fuzzing: an 8-bit image whose pixels start inside the
        // headers, with no colours, crashed the reader.
        {"8-bit image without colours",
         std::string("BM:\0\0\0\5\0\x33\0\0\0\0\0\x28\0\0\0\1\0\0\0\1\0\0\0\1\0\x08\0\0", 31)},
        {"header only", FiveByThreeBmp(-1, 0).substr(0, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = TempPath("damaged.bmp");
        {
            std::ofstream out(path, std::ios::binary);
            out << c.bytes;
        }
        Blob blob = CommonLoadBmp(path.c_str());
        const int size = static_cast<int>(blob.size());
        // An empty blob is the sole sign of failure here, as this loader is called without an
        // error text.
        EXPECT_TRUE(blob.empty());
        EXPECT_EQ(size, 0);
        fs::remove(path);
    }
    // The file intact, and upside down (negative height), is read.
    for (const std::string& bytes : {FiveByThreeBmp(-1, 0), FiveByThreeBmp(22, -3)}) {
        const fs::path path = TempPath("sound.bmp");
        {
            std::ofstream out(path, std::ios::binary);
            out << bytes;
        }
        Blob blob = CommonLoadBmp(path.c_str());
        const int size = static_cast<int>(blob.size());
        // Padding is dropped on the way: three rows of 15 bytes, not 16, follow the 32-byte
        // header, which makes 77.
        EXPECT_EQ(size, 32 + 3 * 15);
        fs::remove(path);
    }
}

// The image counterpart of the mesh refusals: each blob breaks one rule of the header and has to
// give null.
TEST(CommonImageBlob, MissingBmpGivesNullAndRefusedBlobsGiveNull) {
    EXPECT_TRUE(CommonLoadBmp(TempPath("missing.bmp").c_str()).empty());

    // The number of pixel bytes is given apart from the header values, so the two can be made to
    // disagree. The pixels stay zero, as their values play no part.
    auto header = [](int c, int n, int x, int y, int z, int extra) {
        std::vector<char> b(32 + extra);
        int o = 0;
        for (int v : {c, n, x, y, z}) byteio::PutInt(b.data(), o, v);
        for (int i = 0; i < 3; ++i) byteio::PutFloat(b.data(), o, 1.0f);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<char> bytes;
    };
    // Each row isolates one rule. Four pixels need 12 bytes and get 11; a count of 5 comes with
    // its full 15 bytes but dimensions of 4; -2 * -2 * 1 is 4 and matches the count, so the signs
    // have to be checked one by one.
    const std::vector<Case> cases = {
        {"pixels beyond the bytes", header(3, 4, 2, 2, 1, 11)},
        {"pixel count disagrees with the dimensions", header(3, 5, 2, 2, 1, 15)},
        {"negative dimension", header(3, 4, -2, -2, 1, 12)},
        {"no components", header(0, 4, 2, 2, 1, 12)},
        {"short header", std::vector<char>(20)},
    };
    for (const Case& c : cases) EXPECT_EQ(CommonImageFromBlob(c.bytes.data(), c.bytes.size()), nullptr) << c.what;
    // The same header with its full 12 bytes is accepted, which shows that the refusals above come
    // from the changed values.
    auto ok = header(3, 4, 2, 2, 1, 12);
    EXPECT_NE(CommonImageFromBlob(ok.data(), ok.size()), nullptr);
}

// The blob holds three bytes a pixel whatever the image's components: fewer
// keep the first bytes, a fourth is zero.
TEST(CommonImageBlob, EveryComponentCountTakesItsBytesFromThreeAPixel) {
    for (int components = 1; components <= 4; ++components) {
        std::vector<char> blob(32 + 3 * 3);
        int o = 0;
        for (int v : {components, 3, 3, 1, 1}) byteio::PutInt(blob.data(), o, v);
        for (int i = 0; i < 3; ++i) byteio::PutFloat(blob.data(), o, 1.0f);
        // The bytes run 10, 30, up to 170. Those above 127 test that pixels are read as unsigned.
        for (int i = 0; i < 9; ++i) blob[32 + i] = static_cast<char>(10 + 20 * i);
        vtkSmartPointer<vtkImageData> image = CommonImageFromBlob(blob.data(), blob.size());
        ASSERT_NE(image, nullptr) << components;
        vtkDataArray* scalars = image->GetPointData()->GetScalars();
        ASSERT_EQ(scalars->GetNumberOfComponents(), components);
        // The step between pixels stays three bytes for any component count: with one component,
        // pixel 1 takes byte 3, which is 70, and not byte 1. A fourth component has no byte and
        // must be 0.
        for (int p = 0; p < 3; ++p)
            for (int c = 0; c < components; ++c)
                EXPECT_EQ(scalars->GetComponent(p, c), c < 3 ? 10 + 20 * (3 * p + c) : 0) << components << " " << p << " " << c;
    }
}

// Parts are added to the vector. Empty parts between separators are kept unless skipping is asked
// for, yet a separator at the very end adds no empty part: "a,b," gives two.
TEST(CommonSplitString, SplitsAtOneCharacter) {
    struct Case {
        std::string text;
        bool skipEmpty;
        std::vector<std::string> parts;
    };
    const std::vector<Case> cases = {
        {"a,,b", false, {"a", "", "b"}},
        {"a,,b", true, {"a", "b"}},
        {"a,b,", false, {"a", "b"}},
        {"", false, {""}},
        {"", true, {}},
        {",x", false, {"", "x"}},
    };
    for (const Case& c : cases) {
        // The entry already present shows that the function appends and does not clear, so a
        // caller who reuses a vector has to clear it.
        std::vector<std::string> parts = {"kept"};
        CommonSplitString(c.text, ",", parts, c.skipEmpty);
        std::vector<std::string> expected = {"kept"};
        expected.insert(expected.end(), c.parts.begin(), c.parts.end());
        EXPECT_EQ(parts, expected) << "'" << c.text << "' skip " << c.skipEmpty;
    }
}

// The transform must carry the first point onto the second and turn the first direction into the
// second. Parallel and opposite directions have a zero cross product and so give no rotation axis,
// which makes them the special cases.
TEST(CommonAlignTransform, CarriesPointAndDirectionIncludingParallelAndOpposite) {
    struct Case {
        float p1[3], d1[3], p2[3], d2[3];
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {5, 0, 0}, {0, 1, 0}},
        {{1, 2, 3}, {0, 0, 2}, {-1, 0, 4}, {0, 0, 7}},    // parallel
        {{1, 2, 3}, {0, 0, 1}, {4, 4, 4}, {0, 0, -1}},    // opposite
        {{0, 0, 0}, {1, 1, 0}, {0, 0, 0}, {-2, -2, 0}},   // opposite, oblique
        {{0, 1, 0}, {0.6f, 0.8f, 0}, {3, 0, 0}, {0.6f, 0.8f, 0}},  // parallel, inexact unit
    };
    for (const Case& c : cases) {
        vtkSmartPointer<vtkTransform> t = CommonAlignTransform(c.p1, c.d1, c.p2, c.d2);
        double p[3] = {c.p1[0], c.p1[1], c.p1[2]};
        double moved[3];
        t->TransformPoint(p, moved);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(moved[k], c.p2[k], 1e-5);
        double d[3] = {c.d1[0], c.d1[1], c.d1[2]};
        double turned[3];
        // TransformVector leaves out the translation, as a direction has no position.
        t->TransformVector(d, turned);
        Vector3d got(turned[0], turned[1], turned[2]);
        Vector3d want(c.d2[0], c.d2[1], c.d2[2]);
        // Both sides are normalized because the inputs are not unit vectors: (0, 0, 2) has to
        // match (0, 0, 7) in direction, not in length.
        got.Normalize();
        want.Normalize();
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1e-5);
    }
    // Parallel directions give a plain translation.
    for (int i : {1, 4}) {
        // The indices 1 and 4 pick the two parallel rows of the table, so moving rows means
        // changing them here.
        const Case& c = cases[i];
        vtkSmartPointer<vtkTransform> t = CommonAlignTransform(c.p1, c.d1, c.p2, c.d2);
        // The upper left 3 x 3 block has to be the identity, which rules out a needless half turn
        // or spin that the direction check alone would accept.
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(t->GetMatrix()->GetElement(r, k), r == k ? 1.0 : 0.0, 1e-6);
    }
    // (1, 0, 0) turned onto +y about the origin, then moved to (5, 0, 0), lands on (5, 1, 0).
    const Case& c = cases[0];
    vtkSmartPointer<vtkTransform> t = CommonAlignTransform(c.p1, c.d1, c.p2, c.d2);
    const double one[3] = {1, 0, 0};
    double out[3];
    t->TransformPoint(one, out);
    EXPECT_NEAR(out[0], 5, 1e-6);
    EXPECT_NEAR(out[1], 1, 1e-6);
    EXPECT_NEAR(out[2], 0, 1e-6);
}

TEST(CommonTransformDataSet, ReversesTrianglesAndRefusesDataWithoutPoints) {
    auto mesh = MakeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    // The number picks what is built: 3 gives triangles, 2 lines and 1 points alone. The last flag
    // reverses the ids, so {0, 1, 2} becomes {2, 1, 0} and the face points the other way.
    vtkSmartPointer<vtkPolyData> reversed = CommonTransformDataSet(nullptr, mesh, 3, true);
    EXPECT_EQ(CellsOf(reversed->GetPolys()), (std::vector<std::vector<vtkIdType>>{{2, 1, 0}}));
    vtkSmartPointer<vtkPolyData> asLines = CommonTransformDataSet(nullptr, mesh, 2, false);
    // A triangle asked for as a line keeps its first two ids, so the edges to the third point are
    // not made.
    EXPECT_EQ(CellsOf(asLines->GetLines()), (std::vector<std::vector<vtkIdType>>{{0, 1}}));
    vtkSmartPointer<vtkPolyData> pointsOnly = CommonTransformDataSet(nullptr, mesh, 1, false);
    EXPECT_EQ(pointsOnly->GetNumberOfCells(), 0);
    EXPECT_EQ(pointsOnly->GetNumberOfPoints(), 3);

    vtkNew<vtkPolyData> empty;
    // Without points the result is null and not an empty mesh, so callers need a test before they
    // use it.
    EXPECT_EQ(CommonTransformDataSet(nullptr, empty, 3, false), nullptr);

    vtkNew<vtkMatrix4x4> m;
    // A new vtkMatrix4x4 is the identity, and row 1, column 3 is the shift along y. Point 2 lies
    // at y = 1 and so moves to 3.
    m->SetElement(1, 3, 2.0);
    vtkSmartPointer<vtkPolyData> moved = CommonTransformByMatrix(m, mesh);
    double p[3];
    moved->GetPoint(2, p);
    EXPECT_EQ(p[1], 3.0);
    EXPECT_EQ(moved->GetNumberOfPolys(), 1);
}

// Walks eleven points joined by ten edges of length 1, so that each length equals the id of the
// point where the walk stops.
TEST(CommonMeshPathLength, WalksAStraightPolyline) {
    std::vector<float> pts;
    std::vector<vtkIdType> lines;
    for (int i = 0; i <= 10; ++i) {
        pts.insert(pts.end(), {static_cast<float>(i), 0, 0});
        if (i < 10) lines.insert(lines.end(), {i, i + 1});
    }
    auto polyline = MakeMesh(pts, {}, lines);
    // VTK needs these links to find the cells around a point, and they are not built when lines
    // are merely added.
    polyline->BuildLinks();
    struct Case {
        float limit;
        float length;
        int last, beforeLast;
    };
    // A negative limit walks to the end. Otherwise the walk stops at the first point at or past
    // the limit: 4.5 ends at point 5 with length 5, not cut to 4.5.
    for (const Case& c : {Case{-1.0f, 10.0f, 10, 9}, Case{4.5f, 5.0f, 5, 4}, Case{0.5f, 1.0f, 1, 0}}) {
        // This argument goes in as the limit and comes back as the length, so it has to be set
        // afresh for each case.
        float value = c.limit;
        // The value -7 is no point id, so an output that was left unset cannot pass as a result.
        int last = -7, beforeLast = -7;
        CommonMeshPathLength(polyline, 0, 1, value, last, beforeLast);
        EXPECT_EQ(value, c.length) << c.limit;
        EXPECT_EQ(last, c.last) << c.limit;
        EXPECT_EQ(beforeLast, c.beforeLast) << c.limit;
    }
}

TEST(CommonMeshGeometry, OffsetAlongNormalsGrowsASphere) {
    vtkNew<vtkSphereSource> sphere;
    sphere->SetRadius(1.0);
    sphere->SetThetaResolution(16);
    sphere->SetPhiResolution(16);
    sphere->Update();
    vtkPolyData* mesh = sphere->GetOutput();
    mesh->GetPointData()->SetNormals(nullptr);  // the helper computes its own
    for (float factor : {1.0f, 1.2f}) {
        // The expected radius is the factor itself: 1.0 leaves the unit sphere alone and 1.2 gives
        // 1.2. The factor is therefore not a distance added to the radius, which would give 2.2.
        vtkSmartPointer<vtkPolyData> grown = CommonOffsetAlongNormals(mesh, factor);
        ASSERT_EQ(grown->GetNumberOfPoints(), mesh->GetNumberOfPoints());
        EXPECT_EQ(grown->GetNumberOfPolys(), mesh->GetNumberOfPolys());
        for (vtkIdType i = 0; i < grown->GetNumberOfPoints(); ++i) {
            double p[3];
            grown->GetPoint(i, p);
            // The tolerance allows for normals computed from flat faces, which do not point
            // exactly along the radius.
            EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), factor, 0.02) << i;
        }
    }
}

TEST(CommonMeshGeometry, MergePointsAndGetTriangle) {
    // Two triangles sharing an edge, stored with duplicated (near-)coincident points.
    auto mesh = MakeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1.01f, 0, 0, 1, 1, 0, 0, 1.02f, 0}, {0, 1, 2, 3, 4, 5});
    // Point 3 at x = 1.01 joins point 1 and point 5 at y = 1.02 joins point 2, so point 4 becomes
    // id 3. The second triangle {3, 4, 5} thus turns into {1, 3, 2}, sharing an edge with the
    // first.
    vtkSmartPointer<vtkPolyData> merged = CommonMergePoints(mesh);
    EXPECT_EQ(merged->GetNumberOfPoints(), 4);
    EXPECT_EQ(CellsOf(merged->GetPolys()), (std::vector<std::vector<vtkIdType>>{{0, 1, 2}, {1, 3, 2}}));

    Vector3f a, b, c;
    int ids[3];
    // Reads cell 1 of the unmerged mesh, so the ids are still 3 to 5 and the corners keep their
    // own coordinates, in the order of the ids.
    ASSERT_TRUE(CommonGetTriangle(mesh, 1, a, b, c, ids));
    EXPECT_EQ(ids[0], 3);
    EXPECT_EQ(ids[2], 5);
    EXPECT_EQ(a.x, 1.01f);
    EXPECT_EQ(c.y, 1.02f);
}

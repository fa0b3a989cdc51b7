/*
 * Packs STL and BMP files into one package and checks that they come back unchanged, by name, by
 * index and as extracted files. Real files go through ResPackageFileList and
 * ResFilesCollection::Write, while the byte builders below lay a package out by hand so that one
 * field can be spoiled at a known offset. Soundness is judged at two levels: Read checks the table
 * of headers, and the getters check the blob of the entry asked for. Failed writes and extractions
 * must leave earlier files as they were.
 */
#include "core/ResFilesCollection.h"
#include "core/ResPackageFileList.h"

#include "support/TestFolder.h"
#include "tests/support/SampleFiles.h"

#include <gtest/gtest.h>

#include <vtkBMPReader.h>
#include <vtkCellArray.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkSTLReader.h>
#include <vtkSmartPointer.h>
#include <vtkUnsignedCharArray.h>

#include <cstring>
#include <functional>

namespace fs = std::filesystem;

namespace {

using testsupport::WriteBmp;
using testsupport::WriteSphereStl;

// The smart pointer made from GetOutput takes its own reference before the reader goes out of
// scope, so the mesh outlives the reader.
vtkSmartPointer<vtkPolyData> ReadStl(const fs::path& path) {
    vtkNew<vtkSTLReader> reader;
    reader->SetFileName(path.c_str());
    reader->Update();
    return reader->GetOutput();
}

vtkSmartPointer<vtkImageData> ReadBmp(const fs::path& path) {
    vtkNew<vtkBMPReader> reader;
    reader->SetFileName(path.c_str());
    reader->Update();
    return reader->GetOutput();
}

// Compares points and triangles in order, so the same surface with renumbered points would not
// pass. A failed ASSERT leaves this helper but not the test that called it, so later comparisons
// there still run.
void ExpectSameMesh(vtkPolyData* a, vtkPolyData* b) {
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->GetNumberOfPoints(), b->GetNumberOfPoints());
    ASSERT_EQ(a->GetNumberOfPolys(), b->GetNumberOfPolys());
    for (vtkIdType i = 0; i < a->GetNumberOfPoints(); ++i) {
        double pa[3], pb[3];
        a->GetPoint(i, pa);
        b->GetPoint(i, pb);
        // The package holds coordinates as floats, so the doubles are narrowed before comparing.
        for (int k = 0; k < 3; ++k) ASSERT_FLOAT_EQ(static_cast<float>(pa[k]), static_cast<float>(pb[k]));
    }
    vtkIdType na, nb;
    const vtkIdType *ia, *ib;
    // The read position is kept in each cell array, so both are reset before GetNextCell walks
    // them in step.
    a->GetPolys()->InitTraversal();
    b->GetPolys()->InitTraversal();
    while (a->GetPolys()->GetNextCell(na, ia)) {
        ASSERT_TRUE(b->GetPolys()->GetNextCell(nb, ib));
        ASSERT_EQ(na, 3);
        ASSERT_EQ(nb, 3);
        for (int k = 0; k < 3; ++k) ASSERT_EQ(ia[k], ib[k]);
    }
}

void ExpectSameImage(vtkImageData* a, vtkImageData* b) {
    ASSERT_TRUE(a && b);
    int da[3], db[3];
    a->GetDimensions(da);
    b->GetDimensions(db);
    for (int k = 0; k < 3; ++k) ASSERT_EQ(da[k], db[k]);
    // The point count is the product of the dimensions, 4 x 3 x 1 = 12 for a.bmp, and so holds for
    // b too.
    const vtkIdType n = a->GetNumberOfPoints();
    for (vtkIdType i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(a->GetPointData()->GetScalars()->GetComponent(i, c),
                      b->GetPointData()->GetScalars()->GetComponent(i, c))
                << i;
}

// Copies the bytes in the machine's own order rather than casting the pointer, because after a
// 35-byte pixel blob the next header need not start on a multiple of 4. The caller must keep
// offset + 4 within bytes.
std::int32_t IntAt(const std::string& bytes, std::size_t offset) {
    std::int32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}
void SetIntAt(std::string& bytes, std::size_t offset, std::int32_t v) { std::memcpy(bytes.data() + offset, &v, 4); }

// A package built byte by byte: entries of (type, name, data) at their true places.
std::string MakePackage(const std::vector<std::tuple<int, std::string, std::string>>& entries) {
    // Room for the count puts the first header at 4. With no entries the result is four zero
    // bytes, not a zero-byte file.
    std::string bytes(4, '\0');
    SetIntAt(bytes, 0, static_cast<std::int32_t>(entries.size()));
    for (const auto& [type, name, data] : entries) {
        // A header is 268 bytes: type at 0, position at 4, data size at 8 and 256 bytes for the
        // name from 12.
        std::string header(268, '\0');
        SetIntAt(header, 0, type);
        // The stored position is that of the header itself, taken before it is appended: 4 for the
        // first entry, 4 + 268 + 60 = 332 after a triangle blob.
        SetIntAt(header, 4, static_cast<std::int32_t>(bytes.size()));
        SetIntAt(header, 8, static_cast<std::int32_t>(data.size()));
        // No terminator is copied; the zero fill supplies it for names of up to 255 bytes. A name
        // beyond 256 would run past the header.
        std::memcpy(header.data() + 12, name.data(), name.size());
        bytes += header + data;
    }
    return bytes;
}

// A mesh blob of one triangle over three points.
std::string TriangleBlob() {
    // 12 bytes of head, 3 points x 3 floats x 4 bytes = 36, and 3 corner indices x 4 bytes = 12,
    // which makes 60.
    std::string b(12 + 36 + 12, '\0');
    SetIntAt(b, 0, 3);
    SetIntAt(b, 4, 1);
    const float pts[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::memcpy(b.data() + 12, pts, 36);
    SetIntAt(b, 48, 0);
    SetIntAt(b, 52, 1);
    SetIntAt(b, 56, 2);
    return b;
}

// A 1 x 1 image blob.
std::string PixelBlob() {
    std::string b(35, '\0');
    // Components per pixel, pixel count, then the three dimensions; the count has to equal the
    // product of the dimensions, here 1.
    const std::int32_t head[5] = {3, 1, 1, 1, 1};
    std::memcpy(b.data(), head, 20);
    const float spacing[3] = {1, 1, 1};
    std::memcpy(b.data() + 20, spacing, 12);
    b[32] = 10, b[33] = 20, b[34] = 30;
    return b;
}

class ResFilesCollectionTest : public ::testing::Test {
protected:
    // Source files of a package: meshes and images, some sharing a base name.
    fs::path MakeSources() {
        // Four of these count as resources: extensions match in either case, while notes.txt and
        // the folder sub.stl are passed over. a.stl and a.bmp share a base name, so the type has
        // to tell them apart in a package.
        const fs::path src = dir_.path() / "src";
        fs::create_directories(src);
        WriteSphereStl(src / "a.stl", 8);
        WriteBmp(src / "a.bmp", 4, 3, 1);
        WriteSphereStl(src / "Ball.STL", 12);
        WriteBmp(src / "logo.BMP", 5, 2, 2);
        TestFolder::WriteFile(src / "notes.txt", "not a resource");
        fs::create_directories(src / "sub.stl");  // a folder, not a file
        return src;
    }

    TestFolder dir_;
};

TEST_F(ResFilesCollectionTest, PackageOfStlAndBmpFilesRoundTripsByName) {
    const fs::path src = MakeSources();
    ResPackageFileList list;
    EXPECT_EQ(list.AddFolder(src.string()), 4);
    // Sorted without regard to case: by plain byte order Ball.STL would come first, as 'B' is 66
    // and 'a' is 97.
    const std::vector<std::string> expectedOrder = {"a.bmp", "a.stl", "Ball.STL", "logo.BMP"};
    EXPECT_EQ(list.Names(), expectedOrder);
    for (const auto& f : list.Files()) EXPECT_EQ(fs::path(f.path), src / f.name);

    const fs::path out = dir_.path() / "toothres.tres";
    std::string error;
    ASSERT_TRUE(ResFilesCollection::Write(list.Names(), list.Paths(), out.string(), &error)) << error;

    // Headers sit where their stored positions say.
    const std::string bytes = TestFolder::ReadFile(out);
    EXPECT_EQ(IntAt(bytes, 0), 4);
    // Walks from header to header by the stored sizes: a.bmp has 68 bytes of data, so the second
    // header is due at 4 + 268 + 68 = 340.
    std::size_t pos = 4;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(IntAt(bytes, pos + 4), static_cast<std::int32_t>(pos));
        pos += 268 + static_cast<std::size_t>(IntAt(bytes, pos + 8));
    }
    EXPECT_EQ(pos, bytes.size());

    ResFilesCollection package;
    ASSERT_TRUE(package.Read(out.string()));
    ASSERT_EQ(package.GetEntryCount(), 4);
    EXPECT_EQ(package.GetEntry(0).name, "a");
    EXPECT_EQ(package.GetEntry(0).type, ResFilesCollection::kImage);
    EXPECT_EQ(package.GetEntry(0).dataSize, 32 + 3 * 4 * 3);
    EXPECT_EQ(package.GetEntry(1).name, "a");
    EXPECT_EQ(package.GetEntry(1).type, ResFilesCollection::kMesh);

    ExpectSameMesh(package.GetMeshByName("a"), ReadStl(src / "a.stl"));
    ExpectSameImage(package.GetImageByName("a"), ReadBmp(src / "a.bmp"));
    ExpectSameMesh(package.GetMeshByName("Ball"), ReadStl(src / "Ball.STL"));
    ExpectSameImage(package.GetImageByName("logo"), ReadBmp(src / "logo.BMP"));
    EXPECT_EQ(package.GetMeshByName("A"), nullptr);       // case counts
    EXPECT_EQ(package.GetImageByName("Ball"), nullptr);   // present only as a mesh
    EXPECT_EQ(package.GetMeshByName("logo"), nullptr);
    EXPECT_EQ(package.GetMeshByName("notes"), nullptr);
    EXPECT_EQ(package.GetMesh(4), nullptr);
    EXPECT_EQ(package.GetImage(-1), nullptr);
    EXPECT_EQ(package.GetMesh(0), nullptr);  // image bytes are not a mesh
}

// An empty file is a valid package, whereas a file that does not exist makes Read fail. Both leave
// zero entries, so the return value is what tells them apart.
TEST_F(ResFilesCollectionTest, EmptyListGivesAZeroBytePackageThatReadsAsEmpty) {
    const fs::path out = dir_.path() / "empty.tres";
    ASSERT_TRUE(ResFilesCollection::Write({}, {}, out.string()));
    EXPECT_EQ(fs::file_size(out), 0u);
    ResFilesCollection package;
    EXPECT_TRUE(package.Read(out.string()));
    EXPECT_EQ(package.GetEntryCount(), 0);
    EXPECT_EQ(package.GetMeshByName(""), nullptr);

    ResFilesCollection missing;
    EXPECT_FALSE(missing.Read((dir_.path() / "none.tres").string()));
    EXPECT_EQ(missing.GetEntryCount(), 0);
    EXPECT_EQ(missing.GetImageByName("a"), nullptr);
}

// Read returns false for each damage yet keeps the entries before it, and those can still be
// fetched by name.
TEST_F(ResFilesCollectionTest, DamagedHeadersEndTheTableAtTheLastSoundEntry) {
    const std::string good = MakePackage({{0, "m", TriangleBlob()}, {1, "i", PixelBlob()}, {0, "n", TriangleBlob()}});
    // With blobs of 60 and 35 bytes the headers lie at 4, 332 and 635, and the whole package is
    // 963 bytes long.
    const std::size_t second = 4 + 268 + TriangleBlob().size();
    const std::size_t third = second + 268 + PixelBlob().size();
    // Each damage is done to a fresh copy. The size 0x7ffffff0 added to the data start at 600
    // would pass the signed 32-bit limit, and -268 would lead back to the header just read: 332 +
    // 268 - 268 = 332.
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        int sound;  // entries kept
    } cases[] = {
        {"three bytes", [](std::string& b) { b.resize(3); }, 0},
        {"negative count", [](std::string& b) { SetIntAt(b, 0, -1); }, 0},
        {"count past the end", [](std::string& b) { SetIntAt(b, 0, 4); }, 3},
        {"huge count", [](std::string& b) { SetIntAt(b, 0, 0x7fffffff); }, 3},
        {"cut inside the last data", [](std::string& b) { b.pop_back(); }, 2},
        {"cut inside a header", [=](std::string& b) { b.resize(third + 100); }, 2},
        {"stored position wrong", [=](std::string& b) { SetIntAt(b, second + 4, 4); }, 1},
        {"negative size", [=](std::string& b) { SetIntAt(b, second + 8, -268); }, 1},
        {"size past the end", [=](std::string& b) { SetIntAt(b, second + 8, 0x7ffffff0); }, 1},
        {"unknown type", [=](std::string& b) { SetIntAt(b, second, 2); }, 1},
        {"name without NUL", [=](std::string& b) { std::memset(b.data() + second + 12, 'x', 256); }, 1},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        const fs::path path = dir_.path() / "bad.tres";
        TestFolder::WriteFile(path, bytes);
        ResFilesCollection package;
        EXPECT_FALSE(package.Read(path.string())) << c.what;
        EXPECT_EQ(package.GetEntryCount(), c.sound) << c.what;
        EXPECT_EQ(package.GetMeshByName("m") != nullptr, c.sound >= 1) << c.what;
        EXPECT_EQ(package.GetImageByName("i") != nullptr, c.sound >= 2) << c.what;
        EXPECT_EQ(package.GetMeshByName("n") != nullptr, c.sound == 3) << c.what;
    }
}

// The headers here are sound, so Read succeeds and counts all entries; a blob is judged when its
// mesh or image is asked for.
TEST_F(ResFilesCollectionTest, UnsoundBlobsGiveNull) {
    const auto setInt = [](std::string b, std::size_t at, std::int32_t v) {
        SetIntAt(b, at, v);
        return b;
    };
    const std::string tri = TriangleBlob(), pix = PixelBlob();
    // In the triangle blob 0 and 4 are the counts and 48 to 56 the corners; in the pixel blob 4 is
    // the pixel count and 8 the first dimension. The zero-dimension entry also clears the pixel
    // count and drops the pixels, so that count and length agree and the dimension alone is wrong.
    const std::vector<std::tuple<int, std::string, std::string>> entries = {
        {0, "good mesh", tri},
        {1, "good image", pix},
        {0, "empty", ""},
        {1, "empty", ""},
        {0, "short", tri.substr(0, 11)},
        {0, "too many points", setInt(tri, 0, 4)},
        {0, "negative triangles", setInt(tri, 4, -1)},
        {0, "index past the points", setInt(tri, 56, 3)},
        {0, "negative index", setInt(tri, 48, -1)},
        {0, "trailing bytes", tri + "x"},
        {1, "pixel count not the dimensions", setInt(pix, 8, 2)},
        {1, "no components", setInt(pix, 0, 0)},
        {1, "zero dimension", setInt(setInt(pix.substr(0, 32), 8, 0), 4, 0)},
        {1, "missing pixel bytes", pix.substr(0, 34)},
    };
    const fs::path path = dir_.path() / "blobs.tres";
    TestFolder::WriteFile(path, MakePackage(entries));
    ResFilesCollection package;
    ASSERT_TRUE(package.Read(path.string()));
    ASSERT_EQ(package.GetEntryCount(), static_cast<int>(entries.size()));
    vtkSmartPointer<vtkPolyData> mesh = package.GetMeshByName("good mesh");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetNumberOfPolys(), 1);
    vtkSmartPointer<vtkImageData> image = package.GetImageByName("good image");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetPointData()->GetScalars()->GetComponent(0, 2), 30);
    for (std::size_t i = 2; i < entries.size(); ++i) {
        const std::string& name = std::get<1>(entries[i]);
        if (std::get<0>(entries[i]) == 0)
            EXPECT_EQ(package.GetMesh(static_cast<int>(i)), nullptr) << name;
        else
            EXPECT_EQ(package.GetImage(static_cast<int>(i)), nullptr) << name;
    }
}

// Extraction goes to the package's own folder and adds .stl or .bmp in lower case to the stored
// base name, so Ball.STL comes out as Ball.stl.
TEST_F(ResFilesCollectionTest, ExtractWritesPlainNamesBesideThePackage) {
    const fs::path src = MakeSources();
    ResPackageFileList list;
    list.AddFolder(src.string());
    const fs::path out = dir_.path() / "pkg" / "res.tres";
    fs::create_directories(out.parent_path());
    ASSERT_TRUE(ResFilesCollection::Write(list.Names(), list.Paths(), out.string()));
    TestFolder::WriteFile(out.parent_path() / "a.stl", "an older file");

    ResFilesCollection package;
    EXPECT_EQ(package.ExtractAll(out.string()), 4);
    ExpectSameMesh(ReadStl(out.parent_path() / "a.stl"), ReadStl(src / "a.stl"));
    ExpectSameMesh(ReadStl(out.parent_path() / "Ball.stl"), ReadStl(src / "Ball.STL"));
    ExpectSameImage(ReadBmp(out.parent_path() / "a.bmp"), ReadBmp(src / "a.bmp"));
    ExpectSameImage(ReadBmp(out.parent_path() / "logo.bmp"), ReadBmp(src / "logo.BMP"));
    EXPECT_EQ(TestFolder::Snapshot(out.parent_path()).size(), 5u);

    // Names that would leave the folder stay inside it.
    const fs::path evil = dir_.path() / "evil" / "evil.tres";
    fs::create_directories(evil.parent_path());
    // Slashes of both kinds become underscores, so ../escaped turns into .._escaped.stl. The
    // snapshot then holds three files and the package, 4 in all.
    TestFolder::WriteFile(evil, MakePackage({{0, "../escaped", TriangleBlob()}, {1, "..\\up", PixelBlob()},
                                             {0, "/abs", TriangleBlob()}}));
    ResFilesCollection evilPackage;
    EXPECT_EQ(evilPackage.ExtractAll(evil.string()), 3);
    EXPECT_FALSE(fs::exists(dir_.path() / "escaped.stl"));
    const auto files = TestFolder::Snapshot(evil.parent_path());
    EXPECT_EQ(files.size(), 4u);
    EXPECT_TRUE(files.count(".._escaped.stl"));
    EXPECT_TRUE(files.count(".._up.bmp"));
    EXPECT_TRUE(files.count("_abs.stl"));
}

// All or nothing: a package whose table ends early or which holds an entry
// that cannot be written out extracts nothing, names every entry lost, and
// leaves the folder as it was.
TEST_F(ResFilesCollectionTest, FailedExtractReportsEveryLostEntryAndLeavesNoFile) {
    const std::string good = MakePackage({{0, "m", TriangleBlob()}, {1, "i", PixelBlob()}, {0, "n", TriangleBlob()}});
    // The third header starts at 635, so a cut at 735 leaves 100 of its 268 bytes.
    const std::size_t third = 4 + 2 * 268 + TriangleBlob().size() + PixelBlob().size();
    // Problem texts number entries from 1, so a cut in the third header reads as after entry 2.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lost;  // texts each problem line holds, in order
    } cases[] = {
        // The first two entries were written and the third silently lost.
        {"table cut inside the third header", good.substr(0, third + 100), {"after entry 2"}},
        {"count one past the entries", [&] {
             std::string b = good;
             SetIntAt(b, 0, 4);
             return b;
         }(), {"after entry 3"}},
        {"unsound mesh and image", MakePackage({{0, "m", TriangleBlob()}, {0, "bad mesh", TriangleBlob() + "x"},
                                                {1, "bad image", PixelBlob().substr(0, 34)}}),
         {"entry 2 (bad mesh)", "entry 3 (bad image)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = dir_.path() / "x";
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The package lies outside the target folder, so the snapshot shows nothing but what
        // extraction left there.
        const fs::path path = dir_.path() / "bad.tres";
        TestFolder::WriteFile(path, c.bytes);
        // The sound entry m would be written under this name, so the old text surviving shows that
        // nothing was replaced.
        TestFolder::WriteFile(folder / "m.stl", "an older file");
        ResFilesCollection package;
        std::vector<std::string> problems;
        EXPECT_EQ(package.ExtractTo(path.string(), folder.string(), &problems), -1);
        ASSERT_EQ(problems.size(), c.lost.size());
        for (std::size_t i = 0; i < problems.size(); ++i)
            EXPECT_NE(problems[i].find(c.lost[i]), std::string::npos) << problems[i];
        const auto files = TestFolder::Snapshot(folder);
        EXPECT_EQ(files.size(), 1u);
        EXPECT_EQ(files.at("m.stl"), "an older file");
    }
}

// A binary STL whose header claims far more triangles than the file holds
// once made the loader allocate tens of GB; packing it is refused.
TEST_F(ResFilesCollectionTest, PackingADamagedStlIsRefusedWithItsName) {
    const fs::path out = dir_.path() / "res.tres";
    TestFolder::WriteFile(out, "earlier");
    const fs::path src = dir_.path() / "src";
    fs::create_directories(src);
    // 80 bytes of header, a 4-byte triangle count at 80 and 50 bytes for one triangle: 134 bytes
    // against a claim of 2147483647 triangles.
    std::string stl(84 + 50, '\0');  // one triangle, all corners at 0
    SetIntAt(stl, 80, 0x7fffffff);
    TestFolder::WriteFile(src / "ball.stl", stl);
    std::string error;
    EXPECT_FALSE(ResFilesCollection::Write({"ball.stl"}, {(src / "ball.stl").string()}, out.string(), &error));
    EXPECT_NE(error.find("ball.stl"), std::string::npos) << error;
    EXPECT_NE(error.find("2147483647"), std::string::npos) << error;
    EXPECT_EQ(TestFolder::ReadFile(out), "earlier");
}

TEST_F(ResFilesCollectionTest, WriteKeepsAnEarlierPackageWhenItFails) {
    const fs::path out = dir_.path() / "res.tres";
    TestFolder::WriteFile(out, "earlier");
    const fs::path src = dir_.path() / "src";
    fs::create_directories(src);
    // A readable image, so that the first refusal comes from the name and not the source.
    WriteBmp(src / "x.bmp", 1, 1, 0);
    const std::string longName = std::string(256, 'n') + ".bmp";  // 256 bytes and the NUL do not fit
    std::string error;
    EXPECT_FALSE(ResFilesCollection::Write({longName}, {(src / "x.bmp").string()}, out.string(), &error));
    EXPECT_NE(error, "");
    // Two names with one path: the lists must be of equal length.
    EXPECT_FALSE(ResFilesCollection::Write({"a.bmp", "b.bmp"}, {"a.bmp"}, out.string(), &error));
    EXPECT_EQ(TestFolder::ReadFile(out), "earlier");
    EXPECT_EQ(TestFolder::Snapshot(dir_.path()).size(), 2u);  // no temporary file left
}

}  // namespace

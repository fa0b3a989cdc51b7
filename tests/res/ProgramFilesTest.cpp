// The program folder's data files have the forms their readers expect, and
// the resource generator writes the same bytes on every run.
#include "core/CommonMethod.h"
#include "platform/process.h"

#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <vtkImageData.h>
#include <vtkPolyData.h>
#include <vtkSTLReader.h>
#include <vtkSmartPointer.h>
#include <vtkNew.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Reads the built program folder's data files back from disk and compares their layout and
// contents with fixed expectations, then runs the resource generator twice and compares its output
// byte for byte. Binary files come in whole as strings through TestFolder::ReadFile and are picked
// apart by offset with Int and Float. ReadTypeLibrary unpacks a type library into a TypeLibrary of
// meshes and pictures, which ExpectTypes then measures. The tests share just the folder path, so
// they can run in whatever order, but the built folder and the generator program have to exist
// beforehand.
const fs::path kProgram(MALVORA_PROGRAM_FOLDER);

// Copies the four bytes instead of casting the pointer, because the tables read here may start at
// odd offsets, 21 for instance, where a direct int32 read would be misaligned. The value is taken
// in the machine's own byte order. The caller must make sure that at + 4 does not pass the end of
// b.
std::int32_t Int(const std::string& b, std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
float Float(const std::string& b, std::size_t at) {
    float v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

TEST(ProgramFiles, StepLimitsAreVersion3WithTheirCountsAndPairs) {
    // The size is a 16-byte header plus 8 rows of 32 floats: 16 + 8 * 32 * 4 = 1040. This has to
    // be an ASSERT, since the reads below do no bounds checks of their own.
    const std::string b = TestFolder::ReadFile(kProgram / "res" / "TPStepArrInfos.dat");
    ASSERT_EQ(b.size(), 1040u);
    EXPECT_EQ(Float(b, 4), 3.0f);
    EXPECT_EQ(Int(b, 8), 3);   // start steps
    EXPECT_EQ(Int(b, 12), 2);  // finish steps
    // Rows A, B, C, D, each linear then angular.
    const float expected[8] = {0.1f, 0.5f, 0.2f, 1.0f, 0.1f, 0.5f, 0.2f, 1.0f};
    // A row takes 128 bytes, so row 3, entry 5 lies at 16 + 384 + 20 = 420. All 32 entries of a
    // row must hold the same value. Exact comparison works because both sides are the same float
    // literals, not computed results.
    for (int row = 0; row < 8; ++row)
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(Float(b, 16 + static_cast<std::size_t>(row * 128 + i * 4)), expected[row]) << row << " " << i;
}

// Entry i of both vectors belongs to the same type; ReadTypeLibrary appends to the two together,
// after both blobs of the type have read.
struct TypeLibrary {
    std::vector<vtkSmartPointer<vtkPolyData>> meshes;
    std::vector<vtkSmartPointer<vtkImageData>> images;
};

// Reads the blobs one after the other with the sizes of the table, as the
// libraries' readers do.
::testing::AssertionResult ReadTypeLibrary(const std::string& b, bool tagged, TypeLibrary& out) {
    // Position of the next blob. It starts just behind the table and moves on by each blob's size,
    // so the table's offsets can be checked against it.
    std::size_t at;
    int n;
    std::vector<std::pair<std::int32_t, std::int32_t>> sizes;
    if (tagged) {
        // The tag is ten characters followed by ten zero bytes. When nothing but zeros follows,
        // find_first_not_of returns npos, which is not below 20, so such a file still passes.
        if (b.size() < 21 || std::string(b.data(), 10) != ".3_bracket" || b.find_first_not_of('\0', 10) < 20)
            return ::testing::AssertionFailure() << "no tag";
        // The count is one signed byte: a stored 200 reads as -56, the loop below does not run,
        // and the n <= 0 check refuses the file.
        n = static_cast<signed char>(b[20]);
        // Each type has one 16-byte record: mesh offset, mesh size, image offset, image size. Type
        // 1 starts at 37, so its sizes are read from 41 and 49.
        for (int i = 0; i < n; ++i)
            sizes.push_back({Int(b, 21 + 16 * static_cast<std::size_t>(i) + 4), Int(b, 21 + 16 * static_cast<std::size_t>(i) + 12)});
        at = 21 + 16 * static_cast<std::size_t>(n);
    } else {
        // The untagged table has a fixed length of 324 bytes: the count in the first 4, then four
        // arrays of 20 ints each, starting at 4 (mesh offsets), 84 (mesh sizes), 164 (image
        // offsets) and 244 (image sizes).
        if (b.size() < 324 || b.compare(0, 10, ".3_bracket") == 0) return ::testing::AssertionFailure() << "tagged";
        n = static_cast<signed char>(b[0]);
        // Each array has room for 20 entries; a 21st mesh size would be read from the start of the
        // image offsets.
        if (n > 20) return ::testing::AssertionFailure() << n << " types";
        for (int i = 0; i < n; ++i)
            sizes.push_back({Int(b, 84 + 4 * static_cast<std::size_t>(i)), Int(b, 244 + 4 * static_cast<std::size_t>(i))});
        at = 324;
    }
    if (n <= 0) return ::testing::AssertionFailure() << "no types";
    for (int i = 0; i < n; ++i) {
        const auto [meshSize, imageSize] = sizes[static_cast<std::size_t>(i)];
        // Both sizes must be positive before they are cast, as a negative one would turn into a
        // huge unsigned number. The sum is checked before the blob pointers are formed, so neither
        // blob can reach past the end of b.
        if (meshSize <= 0 || imageSize <= 0 || at + static_cast<std::size_t>(meshSize) + static_cast<std::size_t>(imageSize) > b.size())
            return ::testing::AssertionFailure() << "type " << i << " overruns the file";
        // The offsets written must match the blobs' places.
        const std::size_t table = tagged ? 21 + 16 * static_cast<std::size_t>(i) : 4 + 4 * static_cast<std::size_t>(i);
        // The image offset stands 8 bytes into a tagged record, or in the third array of an
        // untagged table.
        const std::size_t imageTable = tagged ? table + 8 : 164 + 4 * static_cast<std::size_t>(i);
        // Blobs must lie back to back, each mesh directly before its image. In an untagged file
        // whose first mesh has 500 bytes, the first offsets must be 324 and 824.
        if (static_cast<std::size_t>(Int(b, table)) != at ||
            static_cast<std::size_t>(Int(b, imageTable)) != at + static_cast<std::size_t>(meshSize))
            return ::testing::AssertionFailure() << "type " << i << ": offsets do not match";
        vtkSmartPointer<vtkPolyData> mesh =
            CommonMeshFromBlob(b.data() + at, static_cast<std::size_t>(meshSize));
        at += static_cast<std::size_t>(meshSize);
        vtkSmartPointer<vtkImageData> image =
            CommonImageFromBlob(b.data() + at, static_cast<std::size_t>(imageSize));
        at += static_cast<std::size_t>(imageSize);
        if (!mesh || !image) return ::testing::AssertionFailure() << "type " << i << ": a blob does not read";
        out.meshes.push_back(mesh);
        out.images.push_back(image);
    }
    // Together with the overrun check this makes the table and the blobs account for the whole
    // file. On a failure, out keeps the types read up to that point.
    if (at != b.size()) return ::testing::AssertionFailure() << "bytes after the last blob";
    return ::testing::AssertionSuccess();
}

// An empty library would pass without a check, so this relies on ReadTypeLibrary having succeeded,
// which requires at least one type.
void ExpectTypes(const TypeLibrary& lib) {
    for (std::size_t i = 0; i < lib.meshes.size(); ++i) {
        SCOPED_TRACE(i);
        double b[6];
        lib.meshes[i]->GetBounds(b);
        EXPECT_GT(lib.meshes[i]->GetNumberOfPolys(), 0);
        EXPECT_NEAR(b[4], 0.0, 1e-6);  // standing on z = 0
        EXPECT_GT(b[5], 0.3);          // rising along +Z
        EXPECT_LT(b[5], 4.0);          // millimetres
        EXPECT_LT(b[1] - b[0], 8.0);
        EXPECT_LT(b[3] - b[2], 8.0);
        int dims[3];
        lib.images[i]->GetDimensions(dims);
        EXPECT_EQ(dims[0], 40);
        EXPECT_EQ(dims[1], 30);
        const auto* p = static_cast<const unsigned char*>(lib.images[i]->GetScalarPointer());
        // Pixel x, y has index x + 40 * y, so these are the four corners: 0, 39, 1160 and 1199.
        // The darkest of the three components has to reach 240.
        for (int corner : {0, 39, 40 * 29, 40 * 30 - 1})  // on white
            EXPECT_GE(std::min({p[3 * corner], p[3 * corner + 1], p[3 * corner + 2]}), 240) << corner;
        int notWhite = 0;
        // Counts pixels by their first component alone; each comparison adds 0 or 1.
        for (int k = 0; k < 40 * 30; ++k) notWhite += p[3 * k] < 200;
        EXPECT_GT(notWhite, 30) << "no picture of the type";
    }
}

TEST(ProgramFiles, TypeLibrariesReadBackWithEveryBlob) {
    TypeLibrary attachments, brackets;
    // The false and true name the expected table form, and each form refuses the other: an
    // untagged read fails on the tag, a tagged read fails without it.
    ASSERT_TRUE(ReadTypeLibrary(TestFolder::ReadFile(kProgram / "res" / "buttonSRC.tb"), false, attachments));
    ExpectTypes(attachments);
    ASSERT_TRUE(ReadTypeLibrary(TestFolder::ReadFile(kProgram / "res" / "bracketSRC.tb"), true, brackets));
    ExpectTypes(brackets);
    EXPECT_GE(brackets.meshes.size(), 2u);
}

// The group file read as the bracket group table reads it: lines joined (a
// line holding ':' after its first character as it is, any other followed
// by ';'), cut at '#' into groups, a group's entries at ';', fields at
// blanks.
TEST(ProgramFiles, BracketGroupNamesEveryToothWithItsDefaultTurns) {
    std::istringstream in(TestFolder::ReadFile(kProgram / "res" / "BracketGroup.bgi"));
    std::string joined, line;
    while (std::getline(in, line)) joined += line.find(':', 1) != std::string::npos ? line : line + ";";
    std::vector<std::string> groups;
    std::stringstream cut(joined);
    // Empty groups are dropped, so a '#' before the first group or after the last one does not
    // count as a group.
    for (std::string g; std::getline(cut, g, '#');)
        if (!g.empty()) groups.push_back(g);
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].rfind("Standard:", 0), 0u);
    std::stringstream entries(groups[0].substr(groups[0].find(':') + 1));
    std::map<int, std::vector<double>> teeth;
    // The same count byte that ReadTypeLibrary uses for a tagged library; it bounds the type
    // numbers in the group file.
    const int bracketTypes = static_cast<signed char>(TestFolder::ReadFile(kProgram / "res" / "bracketSRC.tb")[20]);
    for (std::string e; std::getline(entries, e, ';');) {
        std::istringstream fields(e);
        std::vector<std::string> f;
        for (std::string x; fields >> x;) f.push_back(x);
        // Blank lines and the text behind the last ';' give entries without fields.
        if (f.empty()) continue;
        // Type, tooth and three turns are read below; the sixth field is only counted.
        ASSERT_EQ(f.size(), 6u) << e;
        const int type = std::atoi(f[0].c_str()), tooth = std::atoi(f[1].c_str());
        EXPECT_GE(type, 0);
        EXPECT_LT(type, bracketTypes);
        // emplace leaves an existing key alone and returns false, so a tooth listed twice is
        // reported and its first entry is kept.
        EXPECT_TRUE(teeth.emplace(tooth, std::vector<double>{std::atof(f[2].c_str()), std::atof(f[3].c_str()),
                                                             std::atof(f[4].c_str())})
                        .second)
            << "tooth " << tooth << " twice";
    }
    // With exactly 32 keys and each of 1 to 32 found below, no other tooth number can be present.
    ASSERT_EQ(teeth.size(), 32u);
    for (int t = 1; t <= 32; ++t) {
        SCOPED_TRACE(t);
        ASSERT_TRUE(teeth.count(t));
        // The conditions are tried from left to right, so 30 has to come before the t >= 18 range:
        // tooth 30 gives -20, while 29 and 31 give 5. Teeth 1 to 16 give 0 except 12 and 13, which
        // give 3.
        const double x = t == 12 || t == 13 ? 3.0 : t == 17 ? 0.0 : t == 30 ? -20.0 : t >= 18 ? 5.0 : 0.0;
        EXPECT_EQ(teeth[t][0], x);
        EXPECT_EQ(teeth[t][1], 0.0);
        EXPECT_EQ(teeth[t][2], t <= 16 ? 90.0 : -90.0);
    }
}

TEST(ProgramFiles, StandardArchFormIsTheSampleArch) {
    std::istringstream in(TestFolder::ReadFile(kProgram / "ArchFormChart" / "StandardArchForm.txt"));
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line.substr(0, 3), "AFC");
    ASSERT_TRUE(std::getline(in, line));  // the comment
    std::vector<std::pair<double, double>> points;
    // Every remaining line must be a point, so a blank line among them fails on the missing comma.
    while (std::getline(in, line)) {
        const std::size_t comma = line.rfind(',');
        ASSERT_NE(comma, std::string::npos) << line;
        points.push_back({std::atof(line.substr(0, comma).c_str()), std::atof(line.substr(comma + 1).c_str())});
    }
    ASSERT_EQ(points.size(), 7u);
    for (int k = 0; k < 7; ++k) {
        const double x = -30 + 10 * k;  // from the patient's left to the right
        EXPECT_EQ(points[static_cast<std::size_t>(k)].first, x);
        // The points lie on a parabola: x = 0 gives 20, x = 10 gives 16 and x = -30 gives 20 - 36
        // = -16.
        EXPECT_NEAR(points[static_cast<std::size_t>(k)].second, 20 - 0.04 * x * x, 1e-9);
    }
}

TEST(ProgramFiles, ToothLibraryHoldsTheCrownsOfSlots2To15And18To31) {
    int count = 0;
    for (int slot = 1; slot <= 32; ++slot) {
        char name[32];
        std::snprintf(name, sizeof name, "tooth_%02d.stl", slot);
        const fs::path path = kProgram / "toothLibrary" / name;
        const bool offered = (slot >= 2 && slot <= 15) || (slot >= 18 && slot <= 31);
        // Works both ways: slots 1, 16, 17 and 32 must have no file, the other 28 must have one.
        EXPECT_EQ(fs::exists(path), offered) << name;
        if (!offered) continue;
        SCOPED_TRACE(name);
        ++count;
        vtkNew<vtkSTLReader> reader;
        reader->SetFileName(path.c_str());
        reader->Update();
        vtkPolyData* crown = reader->GetOutput();
        // Stops before the bounds and cells are used, as an unreadable file would leave the
        // reader's output empty.
        ASSERT_GT(crown->GetNumberOfPolys(), 100);
        double b[6];
        crown->GetBounds(b);
        EXPECT_NEAR(b[5], 6.0, 1e-4);  // the origin 6 below the top
        EXPECT_GT(b[1] - b[0], 4.0);
        EXPECT_LT(b[1] - b[0], 13.0);
        // The sum of the two bounds is twice the centre, so the crown may sit up to 0.25 off the
        // origin in x.
        EXPECT_NEAR(b[0] + b[1], 0.0, 0.5);  // centred over the origin
        // Wound inward: the occlusal surface's triangles face down.
        double nz = 0;
        for (vtkIdType c = 0; c < crown->GetNumberOfCells(); ++c) {
            double p[3][3];
            for (int k = 0; k < 3; ++k) crown->GetPoint(crown->GetCell(c)->GetPointId(k), p[k]);
            // Keeps triangles whose first corner is within 1 of the top; with the top at 6, those
            // from z = 5 upwards.
            if (p[0][2] < b[5] - 1.0) continue;
            // This is the z part of the cross product of two edges, twice the triangle's signed
            // area seen from above. Corners (0,0), (1,0), (0,1) add +1, and the reverse order adds
            // -1. Larger triangles weigh more, so a few stray ones do not turn the sign of the
            // sum.
            nz += (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[1][1] - p[0][1]) * (p[2][0] - p[0][0]);
        }
        EXPECT_LT(nz, 0.0);
    }
    EXPECT_EQ(count, 28);
}

TEST(ProgramFiles, BitePlaneIsA30By50RectangleInItsXZPlane) {
    vtkNew<vtkSTLReader> reader;
    reader->SetFileName((kProgram / "res" / "plane.stl").c_str());
    reader->Update();
    ASSERT_GT(reader->GetOutput()->GetNumberOfPolys(), 0);
    double b[6];
    reader->GetOutput()->GetBounds(b);
    // Only the extents are checked, so the rectangle may lie anywhere; a zero extent in y is what
    // makes it flat in the XZ plane.
    EXPECT_NEAR(b[1] - b[0], 30.0, 1e-5);
    EXPECT_NEAR(b[3] - b[2], 0.0, 1e-9);
    EXPECT_NEAR(b[5] - b[4], 50.0, 1e-5);
}

TEST(ProgramFiles, WordListHolds204DistinctWords) {
    std::istringstream in(TestFolder::ReadFile(kProgram / "res" / "word.txt"));
    std::set<std::string> words;
    int n = 0;
    // n counts every word while the set drops repeats, so both being 204 means that no word occurs
    // twice.
    for (std::string w; in >> w; ++n) words.insert(w);
    EXPECT_EQ(n, 204);
    EXPECT_EQ(words.size(), 204u);
}

TEST(ProgramFiles, IconHelpPagesAndTheProductPageArePresent) {
    const std::string ico = TestFolder::ReadFile(kProgram / "res" / "Malvora.ico");
    // An icon file starts with a 6-byte header followed by 16-byte directory entries, so 22 bytes
    // is the least that holds one entry.
    ASSERT_GE(ico.size(), 22u);
    // The length is given because the literal starts with a zero byte, at which the string would
    // otherwise end.
    EXPECT_EQ(ico.substr(0, 4), std::string("\0\0\1\0", 4));
    const int count = static_cast<unsigned char>(ico[4]);
    ASSERT_GE(count, 1);
    for (int i = 0; i < count; ++i) {
        const std::size_t e = 6 + 16 * static_cast<std::size_t>(i);
        // A directory entry holds the picture's byte count at 8 and its file offset at 12; for the
        // first entry these are bytes 14 and 18. Their sum is the picture's end, which must lie
        // within the file.
        EXPECT_LE(static_cast<std::size_t>(Int(ico, e + 8)) + static_cast<std::size_t>(Int(ico, e + 12)), ico.size());
    }
    for (const char* page : {"Vexalin3.5.html", "Vexalin3.0.html"}) {
        const std::string html = TestFolder::ReadFile(kProgram / page);
        EXPECT_NE(html.find("<html"), std::string::npos) << page;
        for (const char* part : {"Toolbar", "Mouse", "Keys"}) EXPECT_NE(html.find(part), std::string::npos) << page << part;
    }
    // The web link's page is the product's, not another copy of the help.
    const std::string product = TestFolder::ReadFile(kProgram / "Malvora.html");
    EXPECT_NE(product.find("<html"), std::string::npos);
    EXPECT_NE(product.find("MakerPage"), std::string::npos) << "it says where the maker's address is set";
    // The help pages above are required to contain this word, so its absence tells the product
    // page from them.
    EXPECT_EQ(product.find("Toolbar"), std::string::npos);
}

TEST(ProgramFiles, TwoGeneratorRunsWriteTheSameBytes) {
    TestFolder folder;
    const fs::path a = folder.path() / "a", b = folder.path() / "b";
    for (const fs::path& out : {a, b}) {
        // The test program runs on Qt's offscreen platform; the generator inherits it.
        std::string error;
        ASSERT_EQ(process::Run({MALVORA_RESGEN, MALVORA_RES_SOURCE, out.string()}, {}, &error), 0) << error;
    }
    const auto first = TestFolder::Snapshot(a), second = TestFolder::Snapshot(b);
    // Keeps the comparison from passing on two empty or nearly empty outputs.
    EXPECT_GT(first.size(), 240u);
    // With equal counts, finding every name of the first run in the second proves the two sets of
    // names equal, so one loop is enough.
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, bytes] : first) {
        const auto it = second.find(name);
        ASSERT_NE(it, second.end()) << name;
        // Comparing inside EXPECT_TRUE keeps whole binary files out of the failure message, which
        // EXPECT_EQ would print.
        EXPECT_TRUE(it->second == bytes) << name << " differs";
    }
    // And the build's own copy is what a run writes.
    const auto built = TestFolder::Snapshot(kProgram / "res" / "toothres");
    for (const auto& [name, bytes] : built) {
        // Names in the build's snapshot are relative to toothres, while those of a run are
        // relative to its output root, so the prefix is added before the lookup.
        const auto it = first.find((fs::path("res") / "toothres" / name).string());
        ASSERT_NE(it, first.end()) << name;
        EXPECT_TRUE(it->second == bytes) << name << " differs from the build's";
    }
}

}  // namespace

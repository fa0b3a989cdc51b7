// The attachment and bracket type libraries: both layouts written from shape
// and picture files and read back in order, the case's copy before the
// program's, and damaged or hostile files refused with the types kept.
#include "support/TestFolder.h"

#include "treatment/ToothButtonTypeInfo.h"

#include <gtest/gtest.h>

#include <vtkDataSetCollection.h>
#include <vtkImageData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataCollection.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Builds small STL and BMP files in a test folder, packs them into library files with the static
// writers, and loads those files back. The sizes carry the type's index: MakeSources makes
// triangle i i + 1 wide and picture i 10 + i pixels wide, so ExpectTypes notices a lost, swapped
// or misplaced type. Path names files in the same folder, which ties each write to the load after
// it. Several tests also change bytes of a written library at fixed offsets, so they depend on the
// exact layout of both forms and must change together with it.
void Put32(std::string& s, std::uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }
void Put16(std::string& s, std::uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); }
void PutF(std::string& s, float v) { s.append(reinterpret_cast<const char*>(&v), 4); }
// The copy goes through memcpy because the tagged layout puts its integers at unaligned offsets
// such as 21. There is no range check: at + 4 must not pass the end of s.
std::int32_t Get32(const std::string& s, std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

// A binary STL of one triangle whose x extent is `size`.
std::string Stl(float size) {
    // 80 header bytes, a 4-byte count and one 50-byte triangle give 134 bytes.
    std::string s(80, '\0');
    Put32(s, 1);
    // The normal (0, 0, 1) comes first, then the corners (0, 0, 0), (size, 0, 0) and (0, 1, 0), so
    // the x extent is exactly size.
    for (float v : {0.f, 0.f, 1.f, 0.f, 0.f, 0.f, size, 0.f, 0.f, 0.f, 1.f, 0.f}) PutF(s, v);
    Put16(s, 0);
    return s;
}

// A 24-bit BMP of w x h pixels in one colour.
std::string Bmp(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    // BMP rows are padded to a multiple of 4 bytes. For w = 10 the 30 pixel bytes give 33 / 4 * 4
    // = 32, and for w = 12 the 36 bytes stay 36.
    const int row = (3 * w + 3) / 4 * 4;
    std::string s = "BM";
    // Pixels start at byte 54, after a 14-byte file header and a 40-byte info header. A 10 x 6
    // picture is 54 + 32 * 6 = 246 bytes long.
    Put32(s, static_cast<std::uint32_t>(54 + row * h));
    Put32(s, 0);
    Put32(s, 54);
    Put32(s, 40);
    Put32(s, static_cast<std::uint32_t>(w));
    Put32(s, static_cast<std::uint32_t>(h));
    Put16(s, 1);
    Put16(s, 24);
    for (int i = 0; i < 6; ++i) Put32(s, 0);
    for (int y = 0; y < h; ++y) {
        std::string line;
        // BMP stores a pixel as blue, green, red. The height is positive, so rows run from the
        // bottom up, which does not show in a picture of one colour.
        for (int x = 0; x < w; ++x) line += {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
        line.resize(static_cast<std::size_t>(row), '\0');
        s += line;
    }
    return s;
}

// GoogleTest constructs a new fixture for each test, so `folder` and what MakeSources returns are
// not carried from one test to the next.
class TypeLibrary : public ::testing::Test {
protected:
    // Type i: a triangle i + 1 wide and a picture 10 + i pixels wide.
    std::vector<std::string> MakeSources(int n) {
        // The names carry no extension or folder; the writers get the source folder separately and
        // need both the .stl and the .bmp of a name.
        std::vector<std::string> names;
        fs::create_directories(folder.path() / "src");
        for (int i = 0; i < n; ++i) {
            names.push_back("type" + std::to_string(i));
            TestFolder::WriteFile(folder.path() / "src" / (names.back() + ".stl"), Stl(float(i + 1)));
            TestFolder::WriteFile(folder.path() / "src" / (names.back() + ".bmp"), Bmp(10 + i, 6, 200, 10, 10));
        }
        return names;
    }
    std::string Path(const std::string& name) const { return (folder.path() / name).string(); }
    // Gives -1 for an absent item or one that is not a mesh. The expected widths start at 1, so
    // this fails the comparison instead of dereferencing null.
    static double Width(vtkPolyDataCollection* meshes, int i) {
        auto* mesh = vtkPolyData::SafeDownCast(meshes->GetItemAsObject(i));
        return mesh ? mesh->GetBounds()[1] - mesh->GetBounds()[0] : -1;
    }
    static int ImageWidth(vtkDataSetCollection* images, int i) {
        auto* image = vtkImageData::SafeDownCast(images->GetItem(i));
        return image ? image->GetDimensions()[0] : -1;
    }
    // A failed ASSERT leaves only this helper, and the calling test goes on. The counts are
    // asserted first so that the loop does not index types that are not there.
    static void ExpectTypes(ToothButtonTypeInfo& library, int n) {
        ASSERT_EQ(library.GetTypeCount(), n);
        ASSERT_EQ(library.GetMeshes()->GetNumberOfItems(), n);
        ASSERT_EQ(library.GetImages()->GetNumberOfItems(), n);
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(Width(library.GetMeshes(), i), i + 1, 1e-6) << i;
            EXPECT_EQ(ImageWidth(library.GetImages(), i), 10 + i) << i;
        }
    }
    TestFolder folder;
};

TEST_F(TypeLibrary, TaggedLibrariesAreReadBackInOrderWhateverTheirOffsetsSay) {
    const auto names = MakeSources(3);
    std::string reason;
    ASSERT_TRUE(ToothButtonTypeInfo::WriteTagged(names, (folder.path() / "src").string(), Path("lib.tb"), &reason))
        << reason;
    std::string bytes = TestFolder::ReadFile(Path("lib.tb"));
    // The tag fills a 20-byte field, 10 characters and 10 zero bytes. The count is the single byte
    // at 20 and the records start at 21.
    EXPECT_EQ(bytes.substr(0, 10), ".3_bracket");
    EXPECT_EQ(bytes.substr(10, 10), std::string(10, '\0'));
    EXPECT_EQ(bytes[20], 3);
    // The header, then mesh 0, image 0, mesh 1 ... back to back.
    std::size_t position = 21 + 16 * 3;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Get32(bytes, 21 + 16 * i), static_cast<std::int32_t>(position));
        position += static_cast<std::size_t>(Get32(bytes, 21 + 16 * i + 4));
        EXPECT_EQ(Get32(bytes, 21 + 16 * i + 8), static_cast<std::int32_t>(position));
        position += static_cast<std::size_t>(Get32(bytes, 21 + 16 * i + 12));
    }
    EXPECT_EQ(bytes.size(), position);

    // Offsets are not read.
    for (int i = 0; i < 3; ++i) {
        // 7, 8 and 9 point into the tag, so a reader that followed them would find no blob there.
        // The sizes stay intact, and adding them up is enough to find each blob.
        const std::int32_t junk = 7 + i;
        std::memcpy(&bytes[21 + 16 * i], &junk, 4);
        std::memcpy(&bytes[21 + 16 * i + 8], &junk, 4);
    }
    TestFolder::WriteFile(Path("lib.tb"), bytes);
    ToothButtonTypeInfo library;
    ASSERT_TRUE(library.Load(Path("lib.tb")));
    EXPECT_EQ(library.GetKind(), 1);
    ExpectTypes(library, 3);
    ToothBracketTypeInfo brackets;
    ASSERT_TRUE(brackets.Load(Path("lib.tb")));
    EXPECT_EQ(brackets.GetKind(), 0) << "the bracket library keeps its kind";
    ExpectTypes(brackets, 3);
}

TEST_F(TypeLibrary, UntaggedLibrariesGiveKindZeroAndTheSecondLibraryRefusesTaggedOnes) {
    const auto names = MakeSources(4);
    const std::string src = (folder.path() / "src").string();
    ASSERT_TRUE(ToothButtonTypeInfo::WriteUntagged(names, src, Path("plain.tb")));
    ASSERT_TRUE(ToothButtonTypeInfo::WriteTagged(names, src, Path("tagged.tb")));
    const std::string plain = TestFolder::ReadFile(Path("plain.tb"));
    EXPECT_EQ(plain[0], 4);
    // 324 is the 4 bytes before the table plus 20 places of 16 bytes. The table has its full
    // length even with four types in use.
    EXPECT_EQ(Get32(plain, 4), 324) << "the first mesh follows the table";

    ToothButtonTypeInfo first;
    // The tagged file goes first so that the kind is 1 beforehand; the 0 checked after the plain
    // file must then come from that second load.
    ASSERT_TRUE(first.Load(Path("tagged.tb")));
    ASSERT_EQ(first.GetKind(), 1);
    ASSERT_TRUE(first.Load(Path("plain.tb")));
    EXPECT_EQ(first.GetKind(), 0);
    ExpectTypes(first, 4);

    ToothButtonTypeInfoA second;
    ASSERT_TRUE(second.Load(Path("plain.tb")));
    ExpectTypes(second, 4);
    EXPECT_FALSE(second.Load(Path("tagged.tb")));
    ExpectTypes(second, 4);
}

TEST_F(TypeLibrary, TheCaseCopyComesBeforeTheProgramsAndARefusedOneFallsBack) {
    const auto names = MakeSources(3);
    const std::string src = (folder.path() / "src").string();
    fs::create_directories(folder.path() / "program/res");
    fs::create_directories(folder.path() / "case");
    // The program's copy holds three types and the case's copy one, so the type count alone tells
    // which file was read.
    ASSERT_TRUE(ToothButtonTypeInfo::WriteUntagged({names[0], names[1], names[2]}, src,
                                                   Path("program/res/buttonSRC.tb")));
    ASSERT_TRUE(ToothButtonTypeInfo::WriteUntagged({names[0]}, src, Path("case/buttonSRC.tb")));
    ToothButtonTypeInfo library;
    library.SetFolder(Path("program"));
    ASSERT_TRUE(library.Load(Path("case/buttonSRC.tb")));
    EXPECT_EQ(library.GetTypeCount(), 1);
    // Load still returns true for a missing or refused case file, because res/buttonSRC.tb under
    // the folder given to SetFolder is read in its place.
    ASSERT_TRUE(library.Load(Path("case/missing.tb")));
    EXPECT_EQ(library.GetTypeCount(), 3);
    TestFolder::WriteFile(Path("case/buttonSRC.tb"), std::string(1, '\x15'));  // 21 types, no table
    ASSERT_TRUE(library.Load(Path("case/buttonSRC.tb")));
    EXPECT_EQ(library.GetTypeCount(), 3);
}

TEST_F(TypeLibrary, ACountOfZeroEmptiesTheLibrary) {
    const auto names = MakeSources(2);
    ToothButtonTypeInfo library;
    ASSERT_TRUE(ToothButtonTypeInfo::WriteTagged(names, (folder.path() / "src").string(), Path("two.tb")));
    // Two types are loaded first, so the zeros below show that the empty file cleared them. A
    // count of zero is an accepted library, not a refusal.
    ASSERT_TRUE(library.Load(Path("two.tb")));
    ASSERT_TRUE(ToothButtonTypeInfo::WriteTagged({}, (folder.path() / "src").string(), Path("none.tb")));
    EXPECT_EQ(TestFolder::ReadFile(Path("none.tb")).size(), 21u);
    ASSERT_TRUE(library.Load(Path("none.tb")));
    EXPECT_EQ(library.GetTypeCount(), 0);
    EXPECT_EQ(library.GetMeshes()->GetNumberOfItems(), 0);
    EXPECT_EQ(library.GetImages()->GetNumberOfItems(), 0);
}

TEST_F(TypeLibrary, HostileCountsSizesAndCutBlobsAreRefusedAndTheTypesStay) {
    const auto names = MakeSources(2);
    const std::string src = (folder.path() / "src").string();
    ASSERT_TRUE(ToothButtonTypeInfo::WriteTagged(names, src, Path("tagged.tb")));
    ASSERT_TRUE(ToothButtonTypeInfo::WriteUntagged(names, src, Path("plain.tb")));
    const std::string tagged = TestFolder::ReadFile(Path("tagged.tb"));
    const std::string plain = TestFolder::ReadFile(Path("plain.tb"));
    // The string is taken by value, so `tagged` and `plain` stay intact for the next case. A width
    // of 1 copies the first byte of v, the low one on a little-endian machine, so 0x80 is stored
    // as a count byte of -128.
    auto with = [](std::string bytes, std::size_t at, std::int32_t v, int width) {
        std::memcpy(&bytes[at], &v, static_cast<std::size_t>(width));
        return bytes;
    };
    // Offsets in the tagged file: 21 + 4 is the size of mesh 0, 21 + 16 + 12 the size of image 1,
    // and 21 + 16 * 2 = 53 the start of mesh 0's blob, where its point count stands. In the
    // untagged file 84 = 4 + 20 * 4 is the first size, behind twenty mesh offsets.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"tagged count 128 (byte -128)", with(tagged, 20, 0x80, 1)},
        {"tagged count beyond the records", with(tagged, 20, 100, 1)},
        {"untagged count 21", with(plain, 0, 21, 1)},
        {"untagged count -1", with(plain, 0, 0xff, 1)},
        {"negative mesh size", with(tagged, 21 + 4, -5, 4)},
        {"image size past the end", with(tagged, 21 + 16 + 12, 1 << 30, 4)},
        {"untagged size past the end", with(plain, 84, 0x7fffffff, 4)},
        {"a blob cut short", tagged.substr(0, tagged.size() - 7)},
        {"a mesh blob with too many points", with(tagged, 21 + 16 * 2, 1000, 4)},
        {"only the tag", tagged.substr(0, 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ToothButtonTypeInfo library;
        // The good file is untagged, so the kind is 0 before the bad one is tried. A refused
        // tagged file that had already set its kind would show as 1.
        ASSERT_TRUE(library.Load(Path("plain.tb")));
        TestFolder::WriteFile(Path("bad.tb"), c.bytes);
        EXPECT_FALSE(library.Load(Path("bad.tb")));
        EXPECT_EQ(library.GetKind(), 0);
        ExpectTypes(library, 2);
    }
}

TEST_F(TypeLibrary, WritersRefuseTooManyNamesAndMissingFilesAndWriteNothing) {
    const auto names = MakeSources(2);
    const std::string src = (folder.path() / "src").string();
    // type1 keeps its shape and loses its picture, while type0 stays complete. The two cases with
    // too many names use type0, so their count is the one thing wrong with them.
    fs::remove(folder.path() / "src/type1.bmp");
    TestFolder::WriteFile(Path("old.tb"), "old");
    const struct {
        const char* what;
        std::vector<std::string> names;
        bool tagged;
    } cases[] = {
        {"128 tagged names", std::vector<std::string>(128, "type0"), true},
        {"21 untagged names", std::vector<std::string>(21, "type0"), false},
        {"a missing picture", {"type0", "type1"}, true},
        {"a missing shape", {"type0", "nothing"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string reason;
        const bool written = c.tagged ? ToothButtonTypeInfo::WriteTagged(c.names, src, Path("old.tb"), &reason)
                                      : ToothButtonTypeInfo::WriteUntagged(c.names, src, Path("old.tb"), &reason);
        EXPECT_FALSE(written);
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(TestFolder::ReadFile(Path("old.tb")), "old");
    }
    // 127 names still fit the tagged layout.
    EXPECT_TRUE(ToothButtonTypeInfo::WriteTagged(std::vector<std::string>(127, "type0"), src, Path("full.tb")));
    ToothButtonTypeInfo library;
    ASSERT_TRUE(library.Load(Path("full.tb")));
    // 127 is the largest value of a signed byte; one more would be stored as 0x80 and read as
    // -128.
    EXPECT_EQ(library.GetTypeCount(), 127);
}

}  // namespace

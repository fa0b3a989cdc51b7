// The built program folder's resource package holds every picture and mesh
// the tools look up, of the right kind and size.
#include "core/ResFilesCollection.h"
#include "res/ResourceTables.h"

#include <gtest/gtest.h>

#include <vtkImageData.h>
#include <vtkPointData.h>
#include <vtkDataArray.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Loads the built resource package once and checks its entries against the tables in restables,
// which give each picture's size and each mesh's placement and box. The suite's fixture owns the
// one ResFilesCollection, and every test asserts the result of that load before looking entries up
// by name. The first test compares the lists of entries; the later ones look into the pixels and
// the geometry, some of them for particular meshes only.
const std::string kPackage = std::string(MALVORA_PROGRAM_FOLDER) + "/res/toothres.tres";

// The members are static because the suite set-up and tear-down run once around all the tests,
// while a fixture object is made anew for each test. The tests only read the package, so their
// order does not matter.
class ResourcePackage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        package_ = new ResFilesCollection;
        // The result is stored for the tests to assert, so an unreadable package is reported by
        // each of them.
        sound_ = package_->Read(kPackage);
    }
    static void TearDownTestSuite() {
        delete package_;
        package_ = nullptr;
    }
    static ResFilesCollection* package_;
    static bool sound_;
};
ResFilesCollection* ResourcePackage::package_ = nullptr;
bool ResourcePackage::sound_ = false;

// All three components must be below 40: (39, 39, 39) counts as keyed, (40, 0, 0) does not.
bool Keyed(const unsigned char* p) { return p[0] < 40 && p[1] < 40 && p[2] < 40; }

TEST_F(ResourcePackage, ReadsWholeAndHoldsExactlyTheListedEntries) {
    ASSERT_TRUE(sound_) << kPackage;
    // Kind and name together form the key, so a picture and a mesh of the same name would be two
    // entries here; the tests below rule that out.
    std::set<std::pair<int, std::string>> expected;
    for (const auto& s : restables::Images()) expected.insert({ResFilesCollection::kImage, s.name});
    for (const auto& s : restables::Meshes()) expected.insert({ResFilesCollection::kMesh, s.name});
    std::set<std::pair<int, std::string>> held;
    for (int i = 0; i < package_->GetEntryCount(); ++i)
        EXPECT_TRUE(held.insert({package_->GetEntry(i).type, package_->GetEntry(i).name}).second)
            << "twice: " << package_->GetEntry(i).name;
    // Two loops instead of one set comparison, so that a failure names each entry that is missing
    // or not listed.
    for (const auto& e : expected) EXPECT_TRUE(held.count(e)) << "missing " << e.second << " of kind " << e.first;
    for (const auto& e : held) EXPECT_TRUE(expected.count(e)) << "not listed: " << e.second;
}

TEST_F(ResourcePackage, EveryPictureHasItsSizeThreeComponentsAndShowsSomething) {
    ASSERT_TRUE(sound_);
    for (const restables::ImageEntry& entry : restables::Images()) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(package_->GetMeshByName(entry.name), nullptr) << "a mesh of that name";
        vtkSmartPointer<vtkImageData> image = package_->GetImageByName(entry.name);
        ASSERT_NE(image, nullptr);
        int dims[3];
        image->GetDimensions(dims);
        // A positive maxWidth turns the width into a range, from width up to maxWidth; otherwise
        // the width must match exactly.
        if (entry.maxWidth > 0) {
            EXPECT_GE(dims[0], entry.width);
            EXPECT_LE(dims[0], entry.maxWidth);
        } else {
            EXPECT_EQ(dims[0], entry.width);
        }
        EXPECT_EQ(dims[1], entry.height);
        EXPECT_EQ(dims[2], 1);
        double spacing[3];
        image->GetSpacing(spacing);
        EXPECT_EQ(spacing[0], 1.0);
        EXPECT_EQ(spacing[1], 1.0);
        // These two must hold before the scalar pointer is cast: the loop steps three bytes per
        // pixel and would misread or overrun other layouts.
        ASSERT_EQ(image->GetNumberOfScalarComponents(), 3);
        ASSERT_EQ(image->GetScalarType(), VTK_UNSIGNED_CHAR);
        const auto* p = static_cast<const unsigned char*>(image->GetScalarPointer());
        const int n = dims[0] * dims[1];
        int shown = 0, dark = 0;
        for (int i = 0; i < n; ++i) {
            if (Keyed(p + 3 * i)) {
                ++dark;
                // A keyed pixel is the key itself, never a colour that
                // happens to fall below the threshold.
                EXPECT_TRUE(p[3 * i] == 0 && p[3 * i + 1] == 0 && p[3 * i + 2] == 0)
                    << "nearly black pixel " << i % dims[0] << "," << i / dims[0];
            } else {
                ++shown;
            }
        }
        EXPECT_GT(shown, 0) << "wholly keyed";
        // A background may not hold a single keyed pixel, whereas other pictures need just one
        // that is not keyed.
        if (entry.background) {
            EXPECT_EQ(dark, 0) << "keyed background pixels";
        }
    }
}

TEST_F(ResourcePackage, EveryMeshIsFilledAndLiesInItsBox) {
    ASSERT_TRUE(sound_);
    for (const restables::MeshEntry& entry : restables::Meshes()) {
        SCOPED_TRACE(entry.name);
        vtkSmartPointer<vtkPolyData> mesh = package_->GetMeshByName(entry.name);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(package_->GetImageByName(entry.name), nullptr) << "a picture of that name";
        ASSERT_GT(mesh->GetNumberOfPolys(), 0);
        double b[6];
        mesh->GetBounds(b);
        // Bounds are in the mesh's own units; scaling and then adding the offset puts them where
        // the box is given. With ox 10, scale 2 and bounds -3 to 3, the edges come out at 4 and
        // 16. The box is ordered left, right, bottom, top.
        const double x0 = entry.ox + entry.scale * b[0], x1 = entry.ox + entry.scale * b[1];
        const double y0 = entry.oy + entry.scale * b[2], y1 = entry.oy + entry.scale * b[3];
        EXPECT_GE(x0, entry.box[0]);
        EXPECT_LE(x1, entry.box[1]);
        EXPECT_GE(y0, entry.box[2]);
        EXPECT_LE(y1, entry.box[3]);
    }
}

// The title's letters stand in line at rest, 6 units high, one after the
// other (a kerned pair may share a sliver of its boxes).
TEST_F(ResourcePackage, TitleLettersRestInLineWithoutOverlap) {
    ASSERT_TRUE(sound_);
    // The very low start lets the first letter pass the comparison with its left neighbour.
    double previousRight = -1e9, baseline = 0, tallest = 0;
    const auto entries = restables::Meshes();
    // Relies on the first seven entries of the mesh table being the title's letters from left to
    // right; other meshes put before them would be measured instead.
    for (int i = 0; i < 7; ++i) {
        const restables::MeshEntry& entry = entries[static_cast<std::size_t>(i)];
        SCOPED_TRACE(entry.name);
        vtkSmartPointer<vtkPolyData> mesh = package_->GetMeshByName(entry.name);
        ASSERT_NE(mesh, nullptr);
        double b[6];
        mesh->GetBounds(b);
        // Heights are taken unscaled from the mesh, while the positions below use the placed
        // coordinates.
        tallest = std::max(tallest, b[3] - b[2]);
        EXPECT_GT(b[3] - b[2], 4.0);
        EXPECT_NEAR(b[5] - b[4], 0.0, 1e-6);  // flat
        const double bottom = entry.oy + entry.scale * b[2];
        // The first letter sets the line that the others are compared with.
        if (i == 0) baseline = bottom;
        EXPECT_NEAR(bottom, baseline, 1.5);
        const double left = entry.ox + entry.scale * b[0];
        EXPECT_GT(left, previousRight - 6.0);
        previousRight = entry.ox + entry.scale * b[1];
    }
    // Only the tallest letter has to reach 6; the others need more than 4.
    EXPECT_NEAR(tallest, 6.0, 0.2);
}

// Slide handles point along their axis: the mesh's farthest point from the
// centre lies on it.
TEST_F(ResourcePackage, SlideHandlesPointAlongTheirAxes) {
    ASSERT_TRUE(sound_);
    const struct {
        const char* name;
        double dx, dy;
    } cases[] = {{"TBOPUp", 0, 1}, {"TBOPDown", 0, -1}, {"TBOPLeft", -1, 0}, {"TBOPRight", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vtkSmartPointer<vtkPolyData> mesh = package_->GetMeshByName(c.name);
        ASSERT_NE(mesh, nullptr);
        double best = -1e9, tip[3] = {0, 0, 0};
        for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
            double p[3];
            mesh->GetPoint(i, p);
            // The dot product with the unit direction gives how far the point lies along the
            // handle's axis.
            const double along = p[0] * c.dx + p[1] * c.dy;
            // Of equally far points the first is kept, so a blunt end with its corners more than
            // 0.5 off the axis fails below.
            if (along > best) {
                best = along;
                std::copy(p, p + 3, tip);
            }
        }
        EXPECT_GT(best, 15.0);
        // With a unit direction this is the tip's signed distance from the axis. For TBOPLeft, a
        // tip at (-18, 0.2) lies 18 along and 0.2 off it.
        EXPECT_NEAR(tip[0] * c.dy - tip[1] * c.dx, 0.0, 0.5);  // on the axis
        double b[6];
        mesh->GetBounds(b);
        // Opposite bounds add up to twice the centre, so the handle may be up to 0.5 off the
        // origin in x and in y.
        EXPECT_NEAR(b[0] + b[1], 0.0, 1.0);
        EXPECT_NEAR(b[2] + b[3], 0.0, 1.0);
    }
}

TEST_F(ResourcePackage, StageMarkIsFoundByItsUtf8Name) {
    ASSERT_TRUE(sound_);
    // The name is given as its six UTF-8 bytes, three for each character, so it does not depend on
    // the encoding the compiler assumes for the source.
    vtkSmartPointer<vtkPolyData> mesh =
        package_->GetMeshByName("\xe9\x98\xb6\xe6\xae\xb5");  // 阶段
    ASSERT_NE(mesh, nullptr);
    EXPECT_GT(mesh->GetNumberOfPolys(), 0);
}

}  // namespace

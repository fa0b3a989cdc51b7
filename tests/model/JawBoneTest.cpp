// Jaw bones: meshes and hinge axis of a case, what a later case without them
// leaves, following the jaw, and the library's place in the overlay.
#include "support/PeripheryFixtures.h"
#include "support/SampleArch.h"
#include "support/TestFolder.h"

#include "core/MotionTransform.h"
#include "model/JawAssembly.h"
#include "model/JawBone.h"
#include "model/JawBoneLibrary.h"
#include "model/ModelToolFactory.h"
#include "scene/BitmapImageActor.h"
#include "scene/OverlayRenderer.h"
#include "scene/vtkMyTextActor.h"

#include <vtkRenderer.h>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using fixtures::CasePanel;

fs::path BoneFolder(const TestFolder& dir) { return dir.path() / "Working Folder" / "JawBone"; }

// One case with its own folder, arch, scene and panel. It is a plain struct and not a test
// fixture, so a test can open several cases in turn with one library.
struct BoneCase {
    TestFolder dir;
    fixtures::SampleArch sample{false};
    vtkNew<vtkRenderer> scene;
    CasePanel panel{sample.arch, dir.path().string(), "100001", scene};

    // Has to run before the library loads the case. A false flag leaves that bone's file out, and
    // a null axis writes no axis file; the folder is made in any case.
    void Write(bool upper, bool lower, const char* axis) {
        if (upper) fixtures::WriteStl(BoneFolder(dir) / "upper.stl", fixtures::Box(-20, 20, -5, 25, 14, 20));
        if (lower) fixtures::WriteStl(BoneFolder(dir) / "lower.stl", fixtures::Box(-20, 20, -5, 25, -6, 0));
        fs::create_directories(BoneFolder(dir));
        if (axis) TestFolder::WriteFile(BoneFolder(dir) / "LinkingAxis.txt", axis);
    }
};

TEST(JawBones, BothShownBeforeAnyCase) {
    JawBoneLibrary library;
    // The shown flags start as true and do not depend on a mesh being there.
    EXPECT_TRUE(library.IsJawBoneShown(0));
    EXPECT_TRUE(library.IsJawBoneShown(1));
    EXPECT_FALSE(library.GetJawBone()->HasMesh(0));
    EXPECT_FALSE(library.GetJawBone()->HasAxis());
}

TEST(JawBones, OnlyALowerBoneIsShownAndTogglesAndEmptiesThePreviousUpperBone) {
    JawBoneLibrary library;
    BoneCase first;
    first.Write(true, true, "0 0 0 10 0 0");
    library.SetCase(&first.panel);
    library.Load();
    ASSERT_TRUE(library.GetJawBone()->HasMesh(0));
    // Six sides of two triangles each.
    EXPECT_EQ(library.GetJawBone()->GetMesh(0)->GetNumberOfPolys(), 12);

    BoneCase second;
    second.Write(false, true, nullptr);
    library.SetCase(&second.panel);
    library.Load();
    JawBone* bones = library.GetJawBone();
    EXPECT_FALSE(bones->HasMesh(0));
    // The mesh object stays and is emptied, so a pointer to it remains usable while the old bone
    // disappears.
    EXPECT_EQ(bones->GetMesh(0)->GetNumberOfPoints(), 0) << "no bone of the previous case";
    EXPECT_TRUE(bones->HasMesh(1));
    // Both actors move to the new case's scene, even the one whose mesh is empty.
    EXPECT_TRUE(second.scene->GetActors()->IsItemPresent(bones->GetActor(0)));
    EXPECT_TRUE(second.scene->GetActors()->IsItemPresent(bones->GetActor(1)));

    library.ShowJawBone(0, true);
    library.ShowJawBone(1, true);
    EXPECT_EQ(bones->GetActor(1)->GetVisibility(), 1);
    library.ShowJawBone(0, false);  // no upper bone: nothing changes
    EXPECT_TRUE(library.IsJawBoneShown(0));
    library.ShowJawBone(1, false);
    EXPECT_FALSE(library.IsJawBoneShown(1));
    EXPECT_EQ(bones->GetActor(1)->GetVisibility(), 0);
    library.ShowJawBone(1, true);
    EXPECT_TRUE(library.IsJawBoneShown(1));
    EXPECT_EQ(bones->GetActor(1)->GetVisibility(), 1);
}

TEST(JawBones, TheHingeAxisOfTheFileOrNone) {
    // An axis needs six finite numbers of moderate size that give two different points. Refused
    // are five numbers, two equal points, a word, NaN and infinity in several spellings, and large
    // values: 1001 is already too far out, 3e38 still fits a float, and 1e39 does not.
    const struct {
        const char* text;  // null: no file
        bool axis;
    } cases[] = {
        {"0 0 0 10 0 0", true},
        {"0 0 0\r\n10 0 0\r\n", true},
        {nullptr, false},
        {"1 2 3 4 5", false},
        {"1 2 3 1 2 3", false},
        {"1 2 3 four 5 6", false},
        {"nan 0 0 10 0 0", false},
        {"0 0 0 10 NAN 0", false},
        {"0 inf 0 10 0 0", false},
        {"0 0 -Infinity 10 0 0", false},
        {"3e38 0 0 3e38 1 0", false},
        {"0 0 0 1001 0 0", false},
        {"0 0 0 1e39 0 0", false},
    };
    // One library serves all the rows, so a value left over from an earlier case would show.
    JawBoneLibrary library;
    for (const auto& c : cases) {
        // Each case after one with an axis: nothing of it may stay.
        BoneCase earlier;
        // This axis runs along y while the valid rows run along x, so a stale direction cannot
        // pass for a new one.
        earlier.Write(false, true, "0 0 0 0 10 0");
        library.SetCase(&earlier.panel);
        library.Load();
        ASSERT_TRUE(library.GetJawBone()->HasAxis());

        BoneCase now;
        now.Write(false, true, c.text);
        library.SetCase(&now.panel);
        library.Load();
        JawBone* bones = library.GetJawBone();
        const std::string what = c.text ? c.text : "no file";
        EXPECT_EQ(bones->HasAxis(), c.axis) << what;
        const Vector3d d = bones->GetAxisDirection(), centre = bones->GetAxisCenter();
        // From (0, 0, 0) to (10, 0, 0) the direction has unit length, (1, 0, 0), and the centre
        // lies halfway at x = 5.
        if (c.axis) {
            EXPECT_EQ(d.x, 1.0);
            EXPECT_EQ(d.y, 0.0);
            EXPECT_EQ(centre.x, 5.0);
            EXPECT_EQ(centre.y, 0.0);
        } else {
            // Without an axis the direction is the zero vector, so callers must not normalise it.
            EXPECT_EQ(d.Length(), 0.0) << what;
        }
    }
}

TEST(JawBones, TheLowerBoneFollowsAJawMoveTheAxisCentreOnlyItsPlacement) {
    BoneCase c;
    c.Write(true, true, "0 0 0 10 0 0");
    // The placement is set before Load because the upper mesh is carried through it there: the
    // box's lowest z of 14 becomes 16.
    c.sample.arch->GetJawBoneTransform(0)->Translate(0, 0, 2);
    JawBoneLibrary library;
    library.SetCase(&c.panel);
    library.Load();
    JawBone* bones = library.GetJawBone();
    double bounds[6];
    bones->GetMesh(0)->GetBounds(bounds);
    EXPECT_DOUBLE_EQ(bounds[4], 16.0) << "the upper mesh carried through its placement";

    vtkNew<vtkTransform> before;
    // This is a copy, so it keeps the old placement when the jaw moves and the two can be
    // compared.
    bones->GetActor(1)->CopyWorldTransform(before);
    const double p[3] = {1, 2, 3};
    const auto start = fixtures::Through(before, p);
    EXPECT_DOUBLE_EQ(start[2], 3.0);

    JawAssembly* lower = c.sample.arch->LowerJaw;
    lower->GetMotion()->Translate(0, 0, 4);
    lower->GetMotion()->Update();
    lower->SyncTeeth();
    vtkNew<vtkTransform> after;
    bones->GetActor(1)->CopyWorldTransform(after);
    // The jaw's lift of 4 takes the point from z = 3 to 7.
    EXPECT_DOUBLE_EQ(fixtures::Through(after, p)[2], 7.0);
    EXPECT_EQ(bones->GetAxisCenter().z, 0.0) << "the jaw's move does not carry the axis";

    c.sample.arch->GetJawBoneTransform(1)->Translate(0, 0, 1);
    // The placement was changed after Load and still counts, so the centre is worked out when
    // asked for: z goes from 0 to 1 and x stays at 5.
    EXPECT_DOUBLE_EQ(bones->GetAxisCenter().z, 1.0);
    EXPECT_DOUBLE_EQ(bones->GetAxisCenter().x, 5.0);
}

TEST(JawBones, TheOverlayMakesTheLibraryWithHiddenButtons) {
    ModelToolFactory factory;
    vtkSmartPointer<OverlayRenderer> overlay = vtkSmartPointer<OverlayRenderer>::New();
    // The factory has to be set before Init, which makes the jaw bone tool through it.
    overlay->SetToolFactory(&factory);
    overlay->Init();
    auto* library = dynamic_cast<JawBoneLibrary*>(overlay->GetJawBoneTool());
    ASSERT_NE(library, nullptr);
    for (int jaw = 0; jaw < 2; ++jaw) {
        EXPECT_EQ(library->GetButtons()[jaw].GetId(), 2300 + jaw);
        EXPECT_EQ(library->GetButtons()[jaw].GetVisibility(), 0);
        EXPECT_EQ(library->GetLabel(jaw)->GetVisibility(), 0);
    }
    EXPECT_STREQ(library->GetLabel(0)->GetInput(), "Maxilla");
    EXPECT_STREQ(library->GetLabel(1)->GetInput(), "Mandible");

    // Button positions follow the layout origin: the upper one lies at 40 + 27 and 170 + 107, the
    // lower one at 170 + 53, which is 54 less in y.
    library->Layout(40, 170, 0);
    int rect[4];
    library->GetHitRect(rect);
    EXPECT_EQ(std::vector<int>(rect, rect + 4), (std::vector<int>{40, 370, 240, -430}));
    const double* upper = library->GetButtons()[0].GetActor(0)->GetPosition();
    const double* lower = library->GetButtons()[1].GetActor(0)->GetPosition();
    EXPECT_EQ(upper[0], 67);
    EXPECT_EQ(upper[1], 277);
    EXPECT_EQ(lower[1], 223);
}

}  // namespace

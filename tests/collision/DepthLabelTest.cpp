// Depth labels: colour and text from the depth, placement towards the viewer.
#include "collision/CollDisplayAssembly.h"
#include "scene/TextLabelFollower.h"

#include <vtkCamera.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkProp3DCollection.h>
#include <vtkDataObject.h>
#include <vtkMapper.h>
#include <vtkProperty.h>
#include <vtkShaderProperty.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The sign of the depth selects the colour and its magnitude, to two decimals, gives the text. Red
// is for depths above zero; zero, negative depths and text that is no number come out blue.
TEST(CollDisplayAssembly, LabelTextAndColourFollowTheDepth) {
    struct Case {
        const char* depth;
        const char* shown;
        bool red;
    };
    // "0.004" is the telling case: it shows as 0.00 yet is red, so the colour must come from the
    // depth before rounding.
    const Case cases[] = {{"0", "0.00", false},     {"-0.25", "0.25", false}, {"0.004", "0.00", true},
                          {"0.137", "0.14", true},  {"-10.5", "10.50", false}, {"junk", "0.00", false}};
    vtkNew<vtkCamera> camera;
    // The camera looks straight down the z axis, so an offset along its viewing axis changes z
    // alone: 3 + 5 = 8. An offset along the line from (1, 2, 3) to the camera would give about
    // 7.9987 and fail the exact check below.
    camera->SetPosition(0, 0, 100);
    camera->SetFocalPoint(0, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        vtkNew<CollDisplayAssembly> labels;
        labels->AddDepthLabel(c.depth, Vector3d(1, 2, 3), camera);
        ASSERT_EQ(labels->GetParts()->GetNumberOfItems(), 1);
        auto* label = TextLabelFollower::SafeDownCast(labels->GetParts()->GetItemAsObject(0));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(std::string(label->GetText()), c.shown);
        double rgb[3];
        label->GetProperty()->GetColor(rgb);
        EXPECT_EQ(rgb[0], c.red ? 1.0 : 0.0);
        EXPECT_EQ(rgb[2], c.red ? 0.0 : 1.0);
        // Five units from the point towards the viewer, scale 2, facing the camera.
        EXPECT_DOUBLE_EQ(label->GetAnchorPoint().z, 8.0);
        EXPECT_DOUBLE_EQ(label->GetScale()[0], 2.0);
        EXPECT_EQ(label->GetCamera(), camera.GetPointer());
    }
}

TEST(CollDisplayAssembly, RemoveAllPartsEmptiesAndMarksModified) {
    vtkNew<CollDisplayAssembly> labels;
    // Taken before the call, because removing from an empty assembly leaves no other trace than a
    // later modification time.
    vtkMTimeType before = labels->GetMTime();
    labels->RemoveAllParts();  // empty: only marked modified
    EXPECT_GT(labels->GetMTime(), before);
    // A label is added even without a camera.
    labels->AddDepthLabel("0.1", Vector3d(0, 0, 0), nullptr);
    labels->AddDepthLabel("0.1", Vector3d(0, 0, 0), nullptr);  // duplicates are kept
    EXPECT_EQ(labels->GetParts()->GetNumberOfItems(), 2);
    labels->RemoveAllParts();
    EXPECT_EQ(labels->GetParts()->GetNumberOfItems(), 0);
}

namespace {

// The arguments of one AddDepthLabel call, kept as data so that the same call can be made on both
// assemblies.
struct LabelCall {
    const char* depth;
    Vector3d point;
};

// Everything a label shows: text, colour, scale, camera, place after the
// spread, and its drawing in front.
void ExpectSameLabels(CollDisplayAssembly* redone, CollDisplayAssembly* fresh) {
    // Labels are compared by index, so the counts must agree first; the assertion leaves this
    // helper before an index could run past the shorter list.
    ASSERT_EQ(redone->GetParts()->GetNumberOfItems(), fresh->GetParts()->GetNumberOfItems());
    for (int i = 0; i < fresh->GetParts()->GetNumberOfItems(); ++i) {
        SCOPED_TRACE(i);
        auto* a = TextLabelFollower::SafeDownCast(redone->GetParts()->GetItemAsObject(i));
        auto* b = TextLabelFollower::SafeDownCast(fresh->GetParts()->GetItemAsObject(i));
        ASSERT_TRUE(a && b);
        EXPECT_STREQ(a->GetText(), b->GetText());
        for (int k = 0; k < 3; ++k) EXPECT_EQ(a->GetProperty()->GetColor()[k], b->GetProperty()->GetColor()[k]);
        // Exact comparison is intended: both assemblies get the same calls in the same order, so
        // reuse must not alter even the last bit.
        EXPECT_EQ(a->GetAnchorPoint().x, b->GetAnchorPoint().x);
        EXPECT_EQ(a->GetAnchorPoint().y, b->GetAnchorPoint().y);
        EXPECT_EQ(a->GetAnchorPoint().z, b->GetAnchorPoint().z);
        EXPECT_EQ(a->GetScale()[0], b->GetScale()[0]);
        EXPECT_EQ(a->GetCamera(), b->GetCamera());
        EXPECT_EQ(a->GetShaderProperty()->GetNumberOfShaderReplacements(),
                  b->GetShaderProperty()->GetNumberOfShaderReplacements());
        // Equal counts alone would also hold if both labels had no replacement, so at least one is
        // required.
        EXPECT_GT(a->GetShaderProperty()->GetNumberOfShaderReplacements(), 0);
        EXPECT_EQ(a->GetVisibility(), b->GetVisibility());
    }
}

}  // namespace

// A move redoes every label: the labels redone show what new ones would,
// through fewer, more, recoloured and moved labels and another camera; one
// of a text shown before keeps its glyphs.
TEST(CollDisplayAssembly, LabelsRedoneShowWhatNewLabelsShow) {
    vtkNew<vtkCamera> front, side;
    front->SetPosition(0, 0, 100);
    side->SetPosition(100, 0, 0);
    // The label counts run 3, 2, 4, 0, 1, so the reused assembly shrinks, grows, empties and fills
    // again. "0.10" returns as "-0.10", the same text in the other colour, and the third round
    // holds "0.40" and "-0.40" together, two labels sharing one text.
    const std::vector<std::vector<LabelCall>> rounds = {
        {{"0.10", {0, 0, 0}}, {"-0.25", {1, 0, 0}}, {"0.30", {0, 1, 0}}},
        {{"-0.10", {0, 0, 0}}, {"0.25", {2, 0, 0}}},
        {{"0.25", {2, 0, 0}}, {"0.40", {3, 1, 0}}, {"-0.40", {3, 1, 1}}, {"0.00", {0, 0, 0}}},
        {},
        {{"0.40", {5, 5, 5}}}};
    vtkNew<CollDisplayAssembly> redone;
    for (std::size_t r = 0; r < rounds.size(); ++r) {
        SCOPED_TRACE(r);
        // Even rounds look from the front and odd ones from the side, so a label that kept its
        // earlier camera or offset would differ from a new one.
        vtkCamera* camera = r % 2 ? side.GetPointer() : front.GetPointer();
        // Built anew in each round, while the other assembly lives through all of them and carries
        // its past along.
        vtkNew<CollDisplayAssembly> fresh;
        redone->RemoveAllParts();
        for (const LabelCall& call : rounds[r]) {
            redone->AddDepthLabel(call.depth, call.point, camera);
            fresh->AddDepthLabel(call.depth, call.point, camera);
        }
        // Spreading comes after the last label of the round is added, and on both assemblies, so
        // the places compared are the final ones.
        redone->SpreadLabels(camera);
        fresh->SpreadLabels(camera);
        ExpectSameLabels(redone, fresh);
    }

    // Labels redone in another order: each text keeps its label and glyphs.
    vtkNew<CollDisplayAssembly> labels;
    labels->AddDepthLabel("0.40", Vector3d(0, 0, 0), front);
    labels->AddDepthLabel("-0.25", Vector3d(1, 0, 0), front);
    vtkProp3DCollection* parts = labels->GetParts();
    vtkMTimeType glyphs[2];
    TextLabelFollower* before[2];
    for (int i = 0; i < 2; ++i) {
        before[i] = TextLabelFollower::SafeDownCast(parts->GetItemAsObject(i));
        // Updating first makes the mapper's input current, so the time recorded is that of
        // finished glyphs and not of a build still pending.
        before[i]->GetMapper()->Update();
        glyphs[i] = before[i]->GetMapper()->GetInputDataObject(0, 0)->GetMTime();
    }
    labels->RemoveAllParts();
    // Both the order and the signs are swapped: the text 0.40 moves from index 0 to 1 and turns
    // from red to blue, while 0.25 does the reverse. A label matched by position or colour would
    // therefore be the wrong one.
    labels->AddDepthLabel("0.25", Vector3d(0, 0, 0), front);
    labels->AddDepthLabel("-0.40", Vector3d(1, 0, 0), front);
    for (int i = 0; i < 2; ++i) {
        // Index 1 - i finds the label that now shows the text before[i] had.
        auto* after = TextLabelFollower::SafeDownCast(parts->GetItemAsObject(1 - i));
        EXPECT_EQ(after, before[i]);
        // A rebuild still pending would run here and raise the time, so equal times mean the
        // glyphs were not generated again.
        after->GetMapper()->Update();
        EXPECT_EQ(after->GetMapper()->GetInputDataObject(0, 0)->GetMTime(), glyphs[i]);
    }
}

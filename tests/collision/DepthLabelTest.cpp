// Depth labels: colour and text from the depth, placement towards the viewer.
#include "collision/CollDisplayAssembly.h"
#include "scene/TextLabelFollower.h"

#include <vtkCamera.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkProp3DCollection.h>
#include <vtkProperty.h>

#include <gtest/gtest.h>

#include <string>

TEST(CollDisplayAssembly, LabelTextAndColourFollowTheDepth) {
    struct Case {
        const char* depth;
        const char* shown;
        bool red;
    };
    const Case cases[] = {{"0", "0.00", false},     {"-0.25", "0.25", false}, {"0.004", "0.00", true},
                          {"0.137", "0.14", true},  {"-10.5", "10.50", false}, {"junk", "0.00", false}};
    vtkNew<vtkCamera> camera;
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
    vtkMTimeType before = labels->GetMTime();
    labels->RemoveAllParts();  // empty: only marked modified
    EXPECT_GT(labels->GetMTime(), before);
    labels->AddDepthLabel("0.1", Vector3d(0, 0, 0), nullptr);
    labels->AddDepthLabel("0.1", Vector3d(0, 0, 0), nullptr);  // duplicates are kept
    EXPECT_EQ(labels->GetParts()->GetNumberOfItems(), 2);
    labels->RemoveAllParts();
    EXPECT_EQ(labels->GetParts()->GetNumberOfItems(), 0);
}

/*
 * Saves a jaw or a tooth to XML, loads the text into a freshly made object, and compares the two.
 * The text itself is also searched, which pins the element layout and line ends that a round trip
 * alone would not notice. The random frames come from generators with fixed seeds, so a failure
 * repeats on each run.
 */
#include "core/Markup.h"

#include "ModelFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A document positioned inside its root element.
Markup InsideRoot(const std::string& text) {
    // The order matters: the root must be found before it can be entered, and SaveXml and LoadXml
    // then work among its children.
    Markup m;
    m.SetDocument(text);
    m.FindElement("Root");
    m.EnterElement();
    return m;
}

}  // namespace

TEST(JawAssemblyXml, FrameRoundTripsThroughCoordinate) {
    vtkSmartPointer<JawAssembly> jaw = vtkSmartPointer<JawAssembly>::New();
    std::mt19937 rng(17);
    fixtures::RandomFrame(rng, jaw->GetFrame());
    Markup out = InsideRoot("<Root/>");
    jaw->SaveXml(out);
    const std::string text = out.GetDocument();
    EXPECT_NE(text.find("<Coordinate>\r\n<XVector X="), std::string::npos) << text;

    vtkSmartPointer<JawAssembly> back = vtkSmartPointer<JawAssembly>::New();
    Markup in = InsideRoot(text);
    back->LoadXml(in);
    // Walks the four vectors through pointers to members. The tolerance allows for digits lost
    // when the numbers are written as text.
    for (const auto member : {&ToothLocalFrame::HomePoint, &ToothLocalFrame::XVector, &ToothLocalFrame::YVector,
                              &ToothLocalFrame::ZVector})
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR((back->GetFrame()->*member)[k], (jaw->GetFrame()->*member)[k], 2e-6);
}

TEST(ToothActorXml, CollisionFrameAndCentreRoundTrip) {
    std::mt19937 rng(23);
    fixtures::Arch a;
    ToothActor* tooth = a.AddTooth(11);
    fixtures::RandomFrame(rng, tooth->GetFrame(0));
    // 1.25 and -3.5 survive six decimals exactly, while 0.0000004 is written as 0.000000 and so
    // must load as exactly 0.
    tooth->SetRotateCenter(1.25f, -3.5f, 0.0000004f);
    Markup out = InsideRoot("<Root/>");
    tooth->SaveXml(out);
    const std::string text = out.GetDocument();
    const std::size_t info = text.find("<CollisionInfo/>");
    const std::size_t coordinate = text.find("<Coordinate>");
    const std::size_t centre = text.find(
        "<RotateCenter>\r\n<Member RotateCenterX=\"1.250000\" RotateCenterY=\"-3.500000\" "
        "RotateCenterZ=\"0.000000\"> </Member>\r\n</RotateCenter>");
    // These must stop the test: npos is the largest size_t, so a missing later element would still
    // pass the order checks below.
    ASSERT_NE(info, std::string::npos) << text;
    ASSERT_NE(coordinate, std::string::npos) << text;
    ASSERT_NE(centre, std::string::npos) << text;
    EXPECT_LT(info, coordinate);
    EXPECT_LT(coordinate, centre);

    // The second arch has its own tooth 11, so no value can reach the loaded tooth except through
    // the text.
    fixtures::Arch b;
    ToothActor* back = b.AddTooth(11);
    Markup in = InsideRoot(text);
    back->LoadXml(in);
    EXPECT_EQ(back->GetRotateCenter()[0], 1.25f);
    EXPECT_EQ(back->GetRotateCenter()[2], 0.0f);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(back->GetFrame(0)->HomePoint[k], tooth->GetFrame(0)->HomePoint[k], 2e-6);
        EXPECT_NEAR(back->GetFrame(0)->ZVector[k], tooth->GetFrame(0)->ZVector[k], 2e-6);
    }
    // The actor is drawn in the loaded pose.
    vtkMatrix4x4* drawn = back->GetMatrix();
    vtkMatrix4x4* world = back->GetWorldTransformRef(false)->GetMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(drawn->GetElement(r, c), world->GetElement(r, c), 1e-9);
}

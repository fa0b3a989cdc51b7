/*
 * Checks how a tooth's coordinate frame survives the trip through XML: the exact text written, the
 * precision left after a reload, and what comes from absent or malformed input. Saved wraps a
 * frame in a document and LoadFrom moves a parser back to the same spot; both must enter the same
 * Month and Coordinate nesting, because the frame reads and writes at the parser's current
 * position.
 */
#include "core/Markup.h"
#include "core/ToothLocalFrame.h"
#include "MarkupTestSupport.h"

#include <gtest/gtest.h>

#include <vtkSmartPointer.h>

#include <cmath>

using markup_test::kProlog;

namespace {

// New returns a reference the caller owns, so Take adopts it without adding another; plain
// assignment would leave one reference too many.
vtkSmartPointer<ToothLocalFrame> Make() { return vtkSmartPointer<ToothLocalFrame>::Take(ToothLocalFrame::New()); }

// A document with a "Coordinate" element holding the frame, as the jaw writes it.
Markup Saved(ToothLocalFrame* frame) {
    Markup m;
    m.SetDocument(kProlog);
    m.AddElement("Month");
    m.EnterElement();
    m.AddElement("Coordinate");
    m.EnterElement();
    frame->SaveXml(m);
    m.LeaveElement();
    m.LeaveElement();
    return m;
}

void LoadFrom(const std::string& text, ToothLocalFrame* frame) {
    Markup m;
    m.SetDocument(text);
    m.FindElement("Month");
    m.EnterElement();
    m.FindElement("Coordinate");
    m.EnterElement();
    frame->LoadXml(m);
}

TEST(ToothLocalFrameXml, WritesFourElementsWithSixDecimals) {
    auto f = Make();
    f->SetFrame(Vector3d(0.0000001, -2.5, 1e6), Vector3d(0.1234567, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
    f->XVector = Vector3d(0.1234567, 0, 0);  // kept as given to show the rounding
    const Markup m = Saved(f);
    // Six decimals turn 0.1234567 into 0.123457 and the home X of 1e-7 into 0.000000, while 1e6 is
    // written without an exponent.
    EXPECT_EQ(m.GetDocument(), std::string(kProlog) +
                                   "<Month>\r\n<Coordinate>\r\n"
                                   "<XVector X=\"0.123457\" Y=\"0.000000\" Z=\"0.000000\"/>\r\n"
                                   "<YVector X=\"0.000000\" Y=\"1.000000\" Z=\"0.000000\"/>\r\n"
                                   "<ZVector X=\"0.000000\" Y=\"0.000000\" Z=\"1.000000\"/>\r\n"
                                   "<HomePoint X=\"0.000000\" Y=\"-2.500000\" Z=\"1000000.000000\"/>\r\n"
                                   "</Coordinate>\r\n</Month>\r\n");
}

TEST(ToothLocalFrameXml, SavedAndLoadedFrameAgreesToSixDecimals) {
    auto f = Make();
    const double c = std::cos(0.3);
    const double s = std::sin(0.3);
    f->SetFrame(Vector3d(12.3456789, -7.654321, 0.000123), Vector3d(c, s, 0), Vector3d(-s, c, 0),
                Vector3d(0, 0, 1));
    f->RotateAboutX(17.0);
    const Markup m = Saved(f);
    auto back = Make();
    LoadFrom(m.GetDocument(), back);
    const Vector3d* a[4] = {&f->XVector, &f->YVector, &f->ZVector, &f->HomePoint};
    const Vector3d* b[4] = {&back->XVector, &back->YVector, &back->ZVector, &back->HomePoint};
    // Rounding to six decimals moves a component by at most 0.5e-6, so 1.5e-6 leaves some slack.
    for (int v = 0; v < 4; ++v)
        for (int i = 0; i < 3; ++i) EXPECT_NEAR((*a[v])[i], (*b[v])[i], 1.5e-6) << v << " " << i;
    const Vector3d p(3, 4, 5);
    const Vector3d local = f->WorldToLocalPoint(p);
    const Vector3d local2 = back->WorldToLocalPoint(p);
    // Axis errors grow with the point's distance from the frame's origin, about 16 units here,
    // hence the wider bound.
    EXPECT_NEAR(local.x, local2.x, 1e-5);
    EXPECT_NEAR(local.y, local2.y, 1e-5);
    EXPECT_NEAR(local.z, local2.z, 1e-5);
}

TEST(ToothLocalFrameXml, MissingElementReadsTheCurrentOneAgain) {
    auto f = Make();
    LoadFrom(std::string(kProlog) +
                 "<Month><Coordinate>"
                 "<XVector X=\"1\" Y=\"0\" Z=\"0\"/><YVector X=\"0\" Y=\"1\" Z=\"0\"/>"
                 "<ZVector X=\"0\" Y=\"0\" Z=\"2\"/>"
                 "</Coordinate></Month>",
             f);
    // A ZVector of length 2 comes back as a unit axis, whereas HomePoint, a position, keeps the
    // raw 2.
    EXPECT_EQ(f->ZVector, Vector3d(0, 0, 1));
    EXPECT_EQ(f->HomePoint, Vector3d(0, 0, 2));  // ZVector's attributes
    // Missing attributes and text that is no number read as 0.
    LoadFrom(std::string(kProlog) +
                 "<Month><Coordinate><XVector X=\" 2.5e0xyz\"/><YVector Y=\"+1\"/><ZVector Z=\"1\"/>"
                 "<HomePoint X=\"abc\" Y=\"-3\"/></Coordinate></Month>",
             f);
    // The leading blank and trailing letters still leave 2.5, which unit scaling turns into 1.
    EXPECT_EQ(f->XVector, Vector3d(1, 0, 0));
    EXPECT_EQ(f->YVector, Vector3d(0, 1, 0));
    EXPECT_EQ(f->HomePoint, Vector3d(0, -3, 0));
}

}  // namespace

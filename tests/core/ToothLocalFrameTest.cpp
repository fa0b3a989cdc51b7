/*
 * Checks a movable coordinate frame given by a home point and three axes: conversion both ways,
 * turns and shifts about its own axes, and its byte form. The axes and the matrix must stay in
 * step, so the tests change the frame through one and look at the result through the other. Turns
 * and shifts raise a modified flag, while reading bytes leaves it down.
 */
#include "core/ToothLocalFrame.h"

#include "tests/support/ExpectNear.h"

#include <gtest/gtest.h>

#include <vtkMatrix4x4.h>
#include <vtkSmartPointer.h>

#include <cmath>
#include <vector>

namespace {

// Take adopts the reference that New returns; an ordinary assignment would add a second one and
// leak the object.
vtkSmartPointer<ToothLocalFrame> Make() {
    return vtkSmartPointer<ToothLocalFrame>::Take(ToothLocalFrame::New());
}

using testsupport::ExpectNear;

}  // namespace

TEST(ToothLocalFrame, MapsPointsAndDirectionsBothWays) {
    auto f = Make();
    // The X axis is world Y, so (10, 1, 0) less the home point is (0, 1, 0), which is local (1, 0,
    // 0). Vectors ignore the home point.
    f->SetFrame(Vector3d(10, 0, 0), Vector3d(0, 1, 0), Vector3d(-1, 0, 0), Vector3d(0, 0, 1));
    ExpectNear(f->WorldToLocalPoint(Vector3d(10, 1, 0)), Vector3d(1, 0, 0));
    ExpectNear(f->LocalToWorldPoint(Vector3d(1, 0, 0)), Vector3d(10, 1, 0));
    ExpectNear(f->WorldToLocalVector(Vector3d(0, 1, 0)), Vector3d(1, 0, 0));
    ExpectNear(f->LocalToWorldVector(Vector3d(1, 0, 0)), Vector3d(0, 1, 0));
    EXPECT_STREQ(f->GetClassName(), "vtkTransform");
}

TEST(ToothLocalFrame, AxesAreNormalisedNotOrthogonalised) {
    auto scaled = Make();
    scaled->SetFrame(Vector3d(1, 2, 3), Vector3d(2, 0, 0), Vector3d(0, 3, 0), Vector3d(0, 0, 4));
    auto unit = Make();
    unit->SetFrame(Vector3d(1, 2, 3), Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
    EXPECT_EQ(scaled->XVector, Vector3d(1, 0, 0));
    EXPECT_EQ(scaled->ZVector, Vector3d(0, 0, 1));
    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ(scaled->GetMatrix()->GetElement(i / 4, i % 4), unit->GetMatrix()->GetElement(i / 4, i % 4));

    // A shear still maps both ways through the general inverse.
    auto shear = Make();
    // X and Y stand 45 degrees apart here, so the inverse is not the transpose of the axes.
    shear->SetFrame(Vector3d(0, 0, 0), Vector3d(1, 0, 0), Vector3d(1, 1, 0), Vector3d(0, 0, 1));
    const Vector3d p(3, -2, 5);
    ExpectNear(shear->LocalToWorldPoint(shear->WorldToLocalPoint(p)), p, 1e-12);
}

// Normalising a zero axis divides 0 by 0, which gives NaN; the other axes keep their values.
TEST(ToothLocalFrame, ZeroAxisYieldsNaNWithoutCrashing) {
    auto f = Make();
    f->SetFrame(Vector3d(1, 1, 1), Vector3d(0, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
    EXPECT_TRUE(std::isnan(f->XVector.x));
    EXPECT_TRUE(std::isnan(f->GetMatrix()->GetElement(0, 0)));
    EXPECT_EQ(f->YVector, Vector3d(0, 1, 0));
    // Conversions go on and give NaN in the affected coordinate.
    EXPECT_TRUE(std::isnan(f->WorldToLocalPoint(Vector3d(2, 2, 2)).x));
}

TEST(ToothLocalFrame, TurnsAndMovesAboutItsOwnAxes) {
    auto f = Make();
    f->SetFrame(Vector3d(0, 0, 0), Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
    f->ClearModified();
    f->RotateAboutZ(90);
    EXPECT_TRUE(f->IsModified());
    ExpectNear(f->XVector, Vector3d(0, 1, 0));
    ExpectNear(f->YVector, Vector3d(-1, 0, 0));
    ExpectNear(f->HomePoint, Vector3d(0, 0, 0));

    // Positive X turn carries Y towards Z.
    auto g = Make();
    g->SetFrame(Vector3d(5, 5, 5), Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
    g->RotateAboutX(90);
    ExpectNear(g->YVector, Vector3d(0, 0, 1));
    ExpectNear(g->HomePoint, Vector3d(5, 5, 5));
    ExpectNear(g->LocalToWorldPoint(Vector3d(0, 0, 0)), Vector3d(5, 5, 5));
    g->RotateAboutY(90);
    ExpectNear(g->LocalToWorldPoint(g->WorldToLocalPoint(Vector3d(1, 2, 3))), Vector3d(1, 2, 3));

    auto h = Make();
    // One step along local X is world +Y, so home goes from (1, 1, 1) to (1, 2, 1). The later move
    // of 2 along Y (-1, 0, 0) and 3 along Z ends at (-1, 2, 4).
    h->SetFrame(Vector3d(1, 1, 1), Vector3d(0, 1, 0), Vector3d(-1, 0, 0), Vector3d(0, 0, 1));
    h->ClearModified();
    h->TranslateAlongAxes(1, 0, 0);
    EXPECT_TRUE(h->IsModified());
    ExpectNear(h->HomePoint, Vector3d(1, 2, 1));
    ExpectNear(h->WorldToLocalPoint(Vector3d(1, 2, 1)), Vector3d(0, 0, 0));
    h->TranslateAlongAxes(0, 2, 3);
    ExpectNear(h->HomePoint, Vector3d(-1, 2, 4));
    ExpectNear(h->LocalToWorldPoint(Vector3d(0, 0, 0)), Vector3d(-1, 2, 4));
}

TEST(ToothLocalFrame, ByteFormRoundTripsInFloat) {
    auto f = Make();
    f->SetFrame(Vector3d(1.1, -2.2, 3.3), Vector3d(1, 1, 0), Vector3d(-1, 1, 0), Vector3d(0, 0, 1));
    std::vector<char> buf(96, 0);
    int off = 0;
    // Each write takes 12 floats, 48 bytes, and moves the offset on, so the second copy starts at
    // 48.
    f->WriteBytes(buf.data(), off);
    f->WriteBytes(buf.data(), off);
    EXPECT_EQ(off, 96);

    auto g = Make();
    g->ClearModified();
    int r = 48;
    g->ReadBytes(buf.data(), r);
    EXPECT_EQ(r, 96);
    EXPECT_FALSE(g->IsModified());
    EXPECT_EQ(g->HomePoint.x, static_cast<double>(1.1f));
    EXPECT_NEAR(g->XVector.x, f->XVector.x, 1e-7);
    EXPECT_NEAR(g->YVector.y, f->YVector.y, 1e-7);

    auto c = Make();
    c->Copy(g);
    EXPECT_EQ(c->HomePoint, g->HomePoint);

    // Checked reads refuse what does not fit.
    int o = 50;
    // 50 + 48 = 98 passes the 96 bytes, so the read is refused and the offset stays; from 48 it
    // fits exactly.
    EXPECT_FALSE(g->ReadBytes(buf.data(), buf.size(), o));
    EXPECT_EQ(o, 50);
    o = 48;
    EXPECT_TRUE(g->ReadBytes(buf.data(), buf.size(), o));
}

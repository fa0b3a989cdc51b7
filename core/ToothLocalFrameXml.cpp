// The XML form of a tooth local frame: elements XVector, YVector, ZVector and
// HomePoint, each with the attributes X, Y and Z.
#include "core/ToothLocalFrame.h"

#include "core/Markup.h"
#include "core/CheckedValue.h"
#include "core/NumberText.h"

#include <string>

namespace {

constexpr const char* kElements[4] = {"XVector", "YVector", "ZVector", "HomePoint"};
constexpr const char* kAttributes[3] = {"X", "Y", "Z"};

}  // namespace

void ToothLocalFrame::SaveXml(Markup& doc) {
    const Vector3d* values[4] = {&XVector, &YVector, &ZVector, &HomePoint};
    for (int e = 0; e < 4; ++e) {
        doc.AddElement(kElements[e]);
        for (int a = 0; a < 3; ++a) doc.SetDoubleAttribute(kAttributes[a], (*values[e])[a]);
    }
}

bool ToothLocalFrame::IsSoundXml(Markup& doc) {
    double values[4][3];
    for (int e = 0; e < 4; ++e) {
        if (!doc.FindElement(kElements[e])) return false;
        for (int a = 0; a < 3; ++a)
            if (!NumberAttribute(doc, kAttributes[a], values[e][a])) return false;
    }
    return checked::Frame(values[3], values[0], values[1], values[2]);
}

// A missing element leaves the position where it was, and that element's
// attributes are read instead: no error is reported.
void ToothLocalFrame::LoadXml(Markup& doc) {
    Vector3d values[4];
    for (int e = 0; e < 4; ++e) {
        doc.FindElement(kElements[e]);
        for (int a = 0; a < 3; ++a) values[e][a] = AtofC(doc.GetAttribute(kAttributes[a]));
    }
    SetFrame(values[3], values[0], values[1], values[2]);
}

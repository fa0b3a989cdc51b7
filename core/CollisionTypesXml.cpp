// The XML form of a box: one element "Member" with the six corner
// coordinates ("%f") and the empty flag ("true"/"false").
#include "core/CollisionTypes.h"

#include "core/Markup.h"
#include "core/NumberText.h"

#include <string>

namespace {

constexpr const char* kNames[6] = {"d_minPtX", "d_minPtY", "d_minPtZ", "d_maxPtX", "d_maxPtY", "d_maxPtZ"};

}  // namespace

void BBoxType::writeXml(Markup& xml) const {
    xml.AddElement("Member", " ");
    for (int i = 0; i < 6; ++i) xml.SetDoubleAttribute(kNames[i], corner(i >= 3)[i % 3]);
    xml.SetBoolAttribute("d_dirtyFlag", d_dirtyFlag);
}

void BBoxType::readXml(Markup& xml) {
    xml.FindElement("Member");
    for (int i = 0; i < 6; ++i) corner(i >= 3)[i % 3] = AtofC(xml.GetAttribute(kNames[i]));
    d_dirtyFlag = xml.GetAttribute("d_dirtyFlag") == "true";
}

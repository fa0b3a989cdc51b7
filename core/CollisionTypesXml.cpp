// The XML form of a box: one element "Member" with the six corner
// coordinates ("%f") and the empty flag ("true"/"false").
#include "core/CollisionTypes.h"
#include "core/Markup.h"

#include <charconv>
#include <string>

namespace {

constexpr const char* kNames[6] = {"d_minPtX", "d_minPtY", "d_minPtZ", "d_maxPtX", "d_maxPtY", "d_maxPtZ"};

// Text to double as atof reads it in the C locale: 0 when no number starts it.
double ToDouble(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    if (i < text.size() && text[i] == '+') ++i;
    double value = 0.0;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0.0;
}

}  // namespace

void BBoxType::writeXml(Markup& xml) const {
    xml.AddElement("Member", " ");
    for (int i = 0; i < 6; ++i) xml.SetDoubleAttribute(kNames[i], corner(i >= 3)[i % 3]);
    xml.SetBoolAttribute("d_dirtyFlag", d_dirtyFlag);
}

void BBoxType::readXml(Markup& xml) {
    xml.FindElement("Member");
    for (int i = 0; i < 6; ++i) corner(i >= 3)[i % 3] = ToDouble(xml.GetAttribute(kNames[i]));
    d_dirtyFlag = xml.GetAttribute("d_dirtyFlag") == "true";
}

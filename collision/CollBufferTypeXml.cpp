// The XML form of a height buffer: element "Member" with the steps, offsets
// ("%f"), counts ("%d") and dirty flag, then "d_bbox" holding the box, then
// "d_buffer" whose "value" lists every cell's level followed by ",".
// Vertex numbers are not part of it.
#include "collision/CollBufferType.h"
#include "core/Markup.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

// Text to a number as the C library reads it in the C locale: 0 when no
// number starts it.
template <typename T>
T ToNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    if (i < text.size() && text[i] == '+') ++i;
    T value{};
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    return result.ec == std::errc() ? value : T{};
}

constexpr const char* kFloatNames[6] = {"d_xStep", "d_yStep", "d_zStep", "d_xOffset", "d_yOffset", "d_zOffset"};

}  // namespace

void CollBufferType::writeXml(Markup& xml) const {
    xml.AddElement("Member", " ");
    const float values[6] = {d_xStep, d_yStep, d_zStep, d_xOffset, d_yOffset, d_zOffset};
    for (int i = 0; i < 6; ++i) xml.SetDoubleAttribute(kFloatNames[i], values[i]);
    xml.SetAttribute("d_xNum", std::to_string(d_xNum));
    xml.SetAttribute("d_yNum", std::to_string(d_yNum));
    xml.SetBoolAttribute("d_dirtyFlag", d_dirtyFlag);

    xml.AddElement("d_bbox", " ");
    xml.EnterElement();
    d_bbox.writeXml(xml);
    xml.LeaveElement();

    std::string levels;
    levels.reserve(d_buffer.size() * 4);
    for (const CollHeightCell& cell : d_buffer) {
        levels += std::to_string(cell.level);
        levels += ',';
    }
    xml.AddElement("d_buffer", " ");
    xml.SetAttribute("value", levels);
}

bool CollBufferType::readXml(Markup& xml) {
    if (!xml.FindElement("Member")) return false;
    float values[6];
    for (int i = 0; i < 6; ++i) values[i] = static_cast<float>(ToNumber<double>(xml.GetAttribute(kFloatNames[i])));
    const int xNum = ToNumber<int>(xml.GetAttribute("d_xNum"));
    const int yNum = ToNumber<int>(xml.GetAttribute("d_yNum"));
    const bool dirty = xml.GetAttribute("d_dirtyFlag") == "true";
    // Counts that make no grid, or a grid nobody could hold, are refused.
    if (xNum < 0 || yNum < 0 || static_cast<double>(xNum) * yNum > kMaxCells) {
        d_dirtyFlag = true;
        return false;
    }
    BBoxType box;
    if (xml.FindElement("d_bbox") && xml.EnterElement()) {
        box.readXml(xml);
        xml.LeaveElement();
    }
    if (!xml.FindElement("d_buffer")) {
        d_dirtyFlag = true;
        return false;
    }
    const std::string text = xml.GetAttribute("value");

    d_xStep = values[0];
    d_yStep = values[1];
    d_zStep = values[2];
    d_xOffset = values[3];
    d_yOffset = values[4];
    d_zOffset = values[5];
    d_xNum = xNum;
    d_yNum = yNum;
    d_dirtyFlag = dirty;
    d_bbox = box;
    release();
    // The cells always cover the grid, since lookups and the byte form index
    // them by the counts: cells without a level stay empty. Levels up to the
    // last comma; extra entries beyond the grid are dropped.
    d_buffer.assign(static_cast<std::size_t>(xNum) * yNum, CollHeightCell{});
    std::size_t start = 0, k = 0;
    for (std::size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1) {
        if (k < d_buffer.size()) {
            const int level = ToNumber<int>(std::string_view(text).substr(start, comma - start));
            d_buffer[k].level = static_cast<std::uint8_t>(level < 0 ? 0 : level > 255 ? 255 : level);
        }
        ++k;
    }
    return true;
}

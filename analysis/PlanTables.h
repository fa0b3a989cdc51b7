// The cell texts and colours of the spacing and movement tables, apart from
// the windows that show them.
#pragma once

#include "platform/wintypes.h"

#include <string>
#include <vector>

class DentalArchAssembly;

namespace plantables {

constexpr COLORREF kBlack = 0;
constexpr COLORREF kRed = 0x0000ff;   // RGB(255, 0, 0)
constexpr COLORREF kBlue = 0xff0000;  // RGB(0, 0, 255)
// A contact depth below this means "no value" for the tooth.
constexpr float kNoDepth = -1000.0f;

struct Cell {
    std::string text;
    COLORREF colour = kBlack;
    bool defaultColour = false;  // keeps the table's own colour
};

// A contact depth: red over 0.001 (interference), blue otherwise (a gap,
// shown as its size; "  --" for touching).
Cell ContactDepthCell(float depth);
// A movement value rounded as the table rounds it: up from 0.0049 at the
// third place for positive values; negatives only by the formatting.
float RoundMovement(float value);
// "   --" for a value within 0.001 of zero, else "%0.2f" of the rounded value.
std::string MovementText(float value);
// The two marker distances of a step: "a|b", "--" for a small one; red when
// either rounded distance passes 0.3.
Cell MarkerDistanceCell(float m0, float m1);

// Headings after the first column for T steps: "Stage 1".."Stage 3", "4"...
std::vector<std::string> SpacingHeadings(int totalSteps);
// "0", "1", ... "T".
std::vector<std::string> MovementHeadings(int totalSteps);

// "A1--B1": the tooth and its next present neighbour of the same jaw; empty
// for the last tooth of a jaw and for an empty slot.
std::string PairLabel(const DentalArchAssembly& arch, int slot);
// The quadrant labels of the present teeth of a jaw (0: slots 1-16, 1:
// slots 17-34), in slot order.
std::vector<std::string> ToothLabels(const DentalArchAssembly& arch, int jaw);

}  // namespace plantables

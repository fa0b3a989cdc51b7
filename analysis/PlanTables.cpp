/*
 * Turns contact depths, marker distances and movements into cell texts and colours, and builds the
 * headings and tooth labels for such tables. Values closer to zero than kSmall become dashes, the
 * others get two decimals. Movements and marker distances pass through RoundMovement before they
 * are printed, while contact depths are only formatted. Nothing here keeps state between calls.
 */
#include "analysis/PlanTables.h"

#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"

#include <cstdio>
#include <cstdlib>

namespace plantables {

namespace {

constexpr float kSmall = 0.001f;
constexpr float kMarkerLimit = 0.3f;

std::string Hundredths(float v) {
    char text[64];
    std::snprintf(text, sizeof text, "%0.2f", static_cast<double>(v));
    return text;
}

bool Small(float v) { return -kSmall < v && v < kSmall; }

}  // namespace

// The colour carries the sign: 0.25 gives a red 0.25 and -0.25 a blue 0.25.
Cell ContactDepthCell(float v) {
    if (v > kSmall) return {Hundredths(v), kRed};
    if (v >= -kSmall) return {"  --", kBlue};
    return {Hundredths(-v), kBlue};
}

float RoundMovement(float v) {
    // In float, as the values are kept: 1.2349 is 12349 ten-thousandths.
    const long long e = static_cast<long long>(v * 10000.0f);
    // 1.236 leaves a remainder near 60, so it is cut to 1.23 and raised to 1.24; 1.232 leaves
    // about 32 and goes back as it came. A negative value has a remainder of zero or less and
    // never gets here.
    if (e % 100 >= 49) return static_cast<float>(static_cast<long long>(v * 100.0f)) / 100.0f + 0.01f;
    return v;
}

std::string MovementText(float v) { return Small(v) ? "   --" : Hundredths(RoundMovement(v)); }

Cell MarkerDistanceCell(float m0, float m1) {
    Cell cell;
    cell.defaultColour = true;
    const float r0 = Small(m0) ? m0 : RoundMovement(m0), r1 = Small(m1) ? m1 : RoundMovement(m1);
    cell.text = (Small(m0) ? std::string("   --") : Hundredths(r0) + "|") + (Small(m1) ? std::string("--") : Hundredths(r1));
    // The limit is tested on the number, not on its text: 0.302 prints as 0.30 and is still red.
    if (r0 > kMarkerLimit || r1 > kMarkerLimit) {
        cell.colour = kRed;
        cell.defaultColour = false;
    }
    return cell;
}

std::vector<std::string> SpacingHeadings(int total) {
    std::vector<std::string> headings;
    // The loop includes total, so a total of 4 gives five headings, the last one "5".
    for (int c = 0; c <= total; ++c) headings.push_back(c < 3 ? "Stage " + std::to_string(c + 1) : std::to_string(c + 1));
    return headings;
}

std::vector<std::string> MovementHeadings(int total) {
    std::vector<std::string> headings;
    for (int c = 0; c <= total; ++c) headings.push_back(std::to_string(c));
    return headings;
}

std::string PairLabel(const DentalArchAssembly& arch, int slot) {
    ToothActor* tooth = arch.GetTooth(slot);
    if (!tooth) return {};
    const int next = arch.GetNextTooth(slot, true);
    // The range test runs before GetTooth(next), so a negative result is never looked up.
    const bool sameJaw = slot < 17 ? next >= 0 && next < 17 : next >= 18 && next <= 32;
    if (!sameJaw || !arch.GetTooth(next)) return {};
    return tooth->GetQuadrantLabel() + "--" + arch.GetTooth(next)->GetQuadrantLabel();
}

}  // namespace plantables

std::vector<std::string> plantables::ToothLabels(const DentalArchAssembly& arch, int jaw) {
    std::vector<std::string> labels;
    for (int slot = jaw == 0 ? 1 : 17; slot <= (jaw == 0 ? 16 : 34); ++slot)
        if (ToothActor* tooth = arch.GetTooth(slot)) labels.push_back(tooth->GetQuadrantLabel());
    return labels;
}

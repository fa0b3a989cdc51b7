// The cell texts and colours of the spacing and movement tables.
#include "analysis/PlanTables.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "support/SampleArch.h"

#include <gtest/gtest.h>

#include <algorithm>

using plantables::kBlue;
using plantables::kRed;

// Depths below a thousandth either way count as contact and show dashes. Beyond that a positive
// depth is red and a negative one blue, and the text drops the sign, so the colour alone tells
// overlap from gap. The limit is tested before rounding: 0.0011 shows as a red 0.00.
TEST(SpacingCells, DepthsShowAsInterferenceOrGap) {
    const struct {
        float depth;
        const char* text;
        COLORREF colour;
    } cases[] = {
        {0.0005f, "  --", kBlue}, {-0.0005f, "  --", kBlue}, {0.25f, "0.25", kRed},
        {-0.124f, "0.12", kBlue}, {0.0011f, "0.00", kRed},   {-2.5f, "2.50", kBlue},
    };
    for (const auto& c : cases) {
        const plantables::Cell cell = plantables::ContactDepthCell(c.depth);
        EXPECT_EQ(cell.text, c.text) << c.depth;
        EXPECT_EQ(cell.colour, c.colour) << c.depth;
    }
}

// Ordinary rounding would show 1.2349 as 1.23. Here a rest of 0.0049 already rounds up while
// 0.0048 does not, and negative values round away from zero in the same way.
TEST(MovementCells, ValuesRoundUpFromFortyNineAtTheThirdPlace) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {1.2349f, "1.24"}, {1.2348f, "1.23"}, {1.2351f, "1.24"}, {-1.236f, "-1.24"},
        {0.30f, "0.30"},   {0.0009f, "   --"}, {-0.0009f, "   --"},
    };
    for (const auto& c : cases) EXPECT_EQ(plantables::MovementText(c.value), c.text) << c.value;
}

TEST(MovementCells, MarkerDistancesAndTheirColour) {
    plantables::Cell start = plantables::MarkerDistanceCell(0, 0);
    EXPECT_EQ(start.text, "   ----");
    EXPECT_TRUE(start.defaultColour);
    // The rounding of MovementText applies here too, so 0.3049 becomes 0.31. A distance of zero
    // shows as dashes on its own side, and only two zeros give the joined dashes.
    plantables::Cell over = plantables::MarkerDistanceCell(0.3049f, 0.1f);
    EXPECT_EQ(over.text, "0.31|0.10");
    EXPECT_FALSE(over.defaultColour);
    EXPECT_EQ(over.colour, kRed);
    plantables::Cell under = plantables::MarkerDistanceCell(0.25f, 0);
    EXPECT_EQ(under.text, "0.25|--");
    EXPECT_TRUE(under.defaultColour);
}

TEST(PlanTableHeadings, OneColumnPerStepAndTheFirstThreeAreStages) {
    // The argument is the last step, so there is one heading more than its value. Spacing columns
    // count from 1 and movement columns from 0.
    EXPECT_EQ(plantables::SpacingHeadings(0), (std::vector<std::string>{"Stage 1"}));
    EXPECT_EQ(plantables::SpacingHeadings(4),
              (std::vector<std::string>{"Stage 1", "Stage 2", "Stage 3", "4", "5"}));
    EXPECT_EQ(plantables::MovementHeadings(2), (std::vector<std::string>{"0", "1", "2"}));
}

TEST(PlanTableLabels, EachToothWithItsNextNeighbourOfTheSameJaw) {
    fixtures::SampleArch sample(false);
    ASSERT_TRUE(sample.arch);
    DentalArchAssembly& arch = *sample.arch;
    // The pair labels look up the next neighbour, so the order is built before the first of them
    // is asked for.
    arch.BuildNeighbourOrder();
    EXPECT_EQ(plantables::PairLabel(arch, 8), "A1--B1");
    // The sample may lack the outermost teeth, so the last present one is searched for from the
    // jaw's end. Its label is empty: the upper row must not run on into slot 17.
    int last = 16;
    while (last > 0 && !arch.GetTooth(last)) --last;
    EXPECT_EQ(plantables::PairLabel(arch, last), "");
    int lastLower = 32;
    while (lastLower > 16 && !arch.GetTooth(lastLower)) --lastLower;
    EXPECT_EQ(plantables::PairLabel(arch, lastLower), "");
    EXPECT_EQ(plantables::PairLabel(arch, 24), "D1--C1");
    EXPECT_EQ(plantables::PairLabel(arch, 0), "");
}

TEST(PlanTableLabels, TheToothLabelsOfAJawAreItsPresentTeethInSlotOrder) {
    fixtures::SampleArch sample(false);
    ASSERT_TRUE(sample.arch);
    DentalArchAssembly& arch = *sample.arch;
    // Quadrant naming: 1-8 A8..A1, 9-16 B1..B8, 17-24 D8..D1, 25-32 C1..C8.
    auto name = [](int slot) {
        if (slot <= 8) return "A" + std::to_string(9 - slot);
        if (slot <= 16) return "B" + std::to_string(slot - 8);
        if (slot <= 24) return "D" + std::to_string(25 - slot);
        return "C" + std::to_string(slot - 24);
    };
    for (int jaw = 0; jaw < 2; ++jaw) {
        std::vector<std::string> expected;
        for (int slot = jaw == 0 ? 1 : 17; slot <= (jaw == 0 ? 16 : 32); ++slot)
            if (arch.GetTooth(slot)) expected.push_back(name(slot));
        // Keeps the comparison from passing on a sample with hardly any teeth, where two nearly
        // empty lists would agree.
        ASSERT_GE(expected.size(), 12u) << jaw;
        EXPECT_EQ(plantables::ToothLabels(arch, jaw), expected) << jaw;
    }
}

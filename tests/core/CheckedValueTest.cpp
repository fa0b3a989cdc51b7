/*
 * Tests the checks that keep unusable numbers out, mostly at the edges of what they accept. The
 * range and matrix checks only answer yes or no, while the text reader also hands out the value
 * and, on request, the position where it stopped. Values that are not finite are fed to the
 * coordinate, step, matrix and text checks alike.
 */
#include "core/CheckedValue.h"
#include "core/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// NaN compares false with everything, so a check written as "refuse if above the limit" would let
// it through.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(CheckedValue, CoordinatesAndStepLimitsDrawTheLineAtACase) {
    // A coordinate may lie from -1000 to 1000, both included. A step limit must be greater than
    // 0.001 and at most 1000, so 0.001 itself fails and 0.0011 passes.
    struct Case {
        double v;
        bool coordinate, step;
    } cases[] = {
        {0.0, true, false},     {0.001, true, false},   {0.0011, true, true},  {-0.5, true, false},
        {1000.0, true, true},   {-1000.0, true, false}, {1000.01, false, false}, {1e9, false, false},
        {-3.4e38, false, false}, {kNaN, false, false},  {kInf, false, false},  {-kInf, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checked::Coordinate(c.v), c.coordinate) << c.v;
        EXPECT_EQ(checked::StepLimit(c.v), c.step) << c.v;
    }
    // As a float, 0.001 widens to about 0.00100000005, slightly above the double of the same name.
    // It must still count as the excluded bound, so the comparison cannot simply use the double
    // 0.001.
    EXPECT_FALSE(checked::StepLimit(0.001f));
    EXPECT_TRUE(checked::StepLimit(0.0011f));
    EXPECT_TRUE(checked::InRange(80, 0, 80));
    EXPECT_FALSE(checked::InRange(-1, 0, 80));
    EXPECT_FALSE(checked::InRange(2147483647, 0, 80));
}

TEST(CheckedValue, RigidTakesRotationsWithTranslationsAndNothingElse) {
    const double c = std::cos(0.3), s = std::sin(0.3);
    // A turn of 0.3 radians about Z, stored by rows. Entries 3, 7 and 11 are the translation, and
    // its 999 lies just inside the coordinate limit.
    const float turned[16] = {float(c), float(-s), 0, 12.5f, float(s), float(c), 0, -40, 0, 0, 1, 999, 0, 0, 0, 1};
    EXPECT_TRUE(checked::Rigid(turned));
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_TRUE(checked::Rigid(identity));
    // Upside down (180 degrees about Y) is a rotation too.
    const double flipped[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 30, 0, 0, 0, 1};
    // Two diagonal entries are negative, so the determinant is still +1; a mirror image would have
    // -1.
    EXPECT_TRUE(checked::Rigid(flipped));

    // Each case spoils one entry of the valid matrix, at a row-major index. Index -1 instead
    // clears the nine rotation entries. In the orthogonality case, the first two columns get a dot
    // product of about 0.29 instead of 0.
    struct Damage {
        const char* what;
        int index;
        float value;
    } damages[] = {
        {"NaN in the rotation", 5, kNaN},          {"a translation of 1e9", 3, 1e9f},
        {"an entry of 3.4e38", 0, 3.4e38f},        {"a column of length 2", 0, 2.0f},
        {"columns not orthogonal", 1, 0.01f},      {"a projective last row", 12, 0.5f},
        {"a last entry of 2", 15, 2.0f},           {"infinite translation", 11, kInf},
        {"all zero rotation", -1, 0.0f},
    };
    for (const Damage& d : damages) {
        float m[16];
        // Starts from a fresh copy each time, so that exactly one kind of damage is tested.
        std::copy(std::begin(turned), std::end(turned), m);
        if (d.index >= 0)
            m[d.index] = d.value;
        else
            m[0] = m[1] = m[2] = m[4] = m[5] = m[6] = m[8] = m[9] = m[10] = 0.0f;
        EXPECT_FALSE(checked::Rigid(m)) << d.what;
    }
    // Within the tolerance: float rounding of a rotation stays a rotation.
    float nearly[16];
    std::copy(std::begin(turned), std::end(turned), nearly);
    // This stretches the first column's squared length to about 1.0007, which the tolerance has to
    // accept.
    nearly[0] *= 1.0004f;
    EXPECT_TRUE(checked::Rigid(nearly));
}

TEST(FiniteNumberC, RefusesEverySpellingOfNanAndInfinity) {
    for (const char* text : {"nan", "NaN", " -nan", "+nan", "nan(123)", "inf", "-INF", "Infinity", " +inf,3",
                             "1e400", "-1e999"}) {
        double d = 7;
        EXPECT_FALSE(FiniteNumberC(std::string_view(text), d)) << text;
        float f = 7;
        EXPECT_FALSE(FiniteNumberC(std::string_view(text), f)) << text;
    }
    float f = 0;
    // The limit follows the target type: 1e39 fits a double but not a float, and 2147483648 is one
    // more than the largest 32-bit int.
    EXPECT_FALSE(FiniteNumberC(std::string_view("1e39"), f)) << "beyond float";
    int n = 0;
    EXPECT_FALSE(FiniteNumberC(std::string_view("2147483648"), n));
}

// The end position is the index of the first character not read. "  +3,4" stops at the comma,
// index 4, because only a point marks decimals. Text without a number succeeds with value 0 and
// end 0, so a caller who must tell "abc" from a real zero has to look at the end.
TEST(FiniteNumberC, ReadsWhatAtofReads) {
    struct Case {
        const char* text;
        double value;
        std::size_t end;
    } cases[] = {
        {"12.5", 12.5, 4}, {"  +3,4", 3, 4}, {"-0.25mm", -0.25, 5}, {"", 0, 0}, {"abc", 0, 0}, {"\t1e2\r\n", 100, 4},
    };
    for (const Case& c : cases) {
        // The odd starting values show that both outputs are written even when no number is found.
        double v = -1;
        std::size_t end = 99;
        ASSERT_TRUE(FiniteNumberC(std::string_view(c.text), v, &end)) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(end, c.end) << c.text;
        EXPECT_EQ(v, AtofC(c.text)) << c.text;
    }
    int n = 0;
    ASSERT_TRUE(FiniteNumberC(std::string_view(" 12x"), n));
    EXPECT_EQ(n, 12);
}

}  // namespace

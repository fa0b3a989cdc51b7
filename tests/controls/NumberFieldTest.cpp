// Numbers typed into dialog fields: what is read, what is refused, and what
// the user is told.
#include "controls/NumberField.h"

#include "platform/ui.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace {

// Both limits belong to the range, and blanks around the number are allowed. Unreadable text, a
// number outside the range and one too large for long long (20 digits, where the type holds 19)
// all give the same empty result.
TEST(NumberField, WholeNumbersAreReadOnlyWhenTheTextIsOneWithinItsRange) {
    struct Case {
        const char* text;
        std::optional<long long> expected;
    } cases[] = {
        {"42", 42},        {" 7 ", 7},     {"+3", 3},       {"0", 0},         {"150", 150},
        {"-1", std::nullopt},  // below the range
        {"151", std::nullopt},  // above it
        {"", std::nullopt},     {"   ", std::nullopt}, {"abc", std::nullopt}, {"12abc", std::nullopt},
        {"1 2", std::nullopt},  {"4.5", std::nullopt}, {"+-3", std::nullopt}, {"++3", std::nullopt},
        {"0x10", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(numberfield::ParseWhole(c.text, 0, 150), c.expected) << '"' << c.text << '"';
}

// A comma is refused as decimal sign whatever the user's locale. Not-a-number compares false with
// both limits, so a plain range test could let it through, and 1e400 is beyond the largest double,
// about 1.8e308.
TEST(NumberField, DecimalNumbersAreReadInTheCLocaleAndMustBeFinite) {
    struct Case {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {"2.5", 2.5},          {"-0.25", -0.25},       {" 1e2 ", 100.0},       {"+4", 4.0},
        {"1000", 1000.0},      {"1000.5", std::nullopt}, {"-2000", std::nullopt}, {"2,5", std::nullopt},
        {"", std::nullopt},    {"\t", std::nullopt},    {"x", std::nullopt},     {"3mm", std::nullopt},
        {"nan", std::nullopt}, {"inf", std::nullopt},   {"-infinity", std::nullopt}, {"1e400", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numberfield::ParseReal(c.text, -1000.0, 1000.0), c.expected) << '"' << c.text << '"';
}

TEST(NumberField, ARefusedFieldIsNamedToTheUserAndKeepsItsValue) {
    // Qt needs its application object before the first widget is created, so this must come before
    // the QLineEdit.
    platform::EnsureApplication();
    QLineEdit edit;
    struct Case {
        const char* text;
        bool whole;
        bool accepted;
    } cases[] = {
        {"12", true, true}, {"", true, false},      {"  ", true, false}, {"abc", true, false},
        {"200", true, false}, {"0.5", false, true}, {"x", false, false}, {"-5000", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        edit.setText(QString::fromUtf8(c.text));
        // Answers the message box with OK so the test does not wait for a user. A new Responder
        // for each case starts with an empty prompt list, which makes the counts below apply to
        // this case alone.
        platform::Responder answers([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
        // Start values that none of the texts spell, so a refused field that still wrote its
        // result would show.
        int whole = -7;
        double real = -7.0;
        const bool read = c.whole ? numberfield::ReadWhole(&edit, "年龄", 0, 150, whole)
                                  : numberfield::ReadReal(&edit, "移动距离", -1000.0, 1000.0, real);
        EXPECT_EQ(read, c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(answers.Prompts().empty());
            // The conditional turns the whole number into a double, so both kinds can be compared
            // with std::stod.
            EXPECT_EQ(c.whole ? whole : real, std::stod(c.text));
            continue;
        }
        EXPECT_EQ(whole, -7);
        EXPECT_EQ(real, -7.0);
        ASSERT_EQ(answers.Prompts().size(), 1u);
        const std::string& said = answers.Prompts()[0].text;
        EXPECT_EQ(said, c.whole ? "\"年龄\" must be a whole number from 0 to 150."
                                : "\"移动距离\" must be a number from -1000 to 1000.");
        // After a refusal the whole text is selected, so the user's next typing replaces it. For
        // an empty field both sides are empty.
        EXPECT_EQ(edit.selectedText(), edit.text());
    }
}

}  // namespace

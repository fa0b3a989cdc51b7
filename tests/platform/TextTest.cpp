/*
 * Checks conversions between GBK, UTF-8 and UTF-16, GBK text in fields of fixed size, and the
 * splitting of strings. Most tests walk a table, and the label put into the trace names the row
 * that fails. Text outside ASCII is mostly spelled as bytes, so the expected values do not hang on
 * the encoding of the source.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Which member is the input depends on the table: conversions to GBK start from utf8 and expect
// gbk, the others the reverse.
struct GbkCase {
    const char* label;
    std::string gbk;
    std::string utf8;
};

TEST(GbkText, ConvertsBothWays) {
    const GbkCase cases[] = {
        {"ascii", "Tooth 11", "Tooth 11"},
        {"degree sign", "\xA1\xE3", "\xC2\xB0"},
        {"up", "\xC9\xCF", "\xE4\xB8\x8A"},
        {"down", "\xCF\xC2", "\xE4\xB8\x8B"},
        {"mixed", "%0.2f \xA1\xE3 \xC9\xCF/\xCF\xC2", "%0.2f \xC2\xB0 \xE4\xB8\x8A/\xE4\xB8\x8B"},
        {"euro of code page 936", "\x80", "\xE2\x82\xAC"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Starts as the opposite of what is expected, so the check proves that the call set it.
        bool ok = false;
        EXPECT_EQ(text::GbkToUtf8(c.gbk, &ok), c.utf8);
        EXPECT_TRUE(ok);
        EXPECT_EQ(text::Utf8ToGbk(c.utf8, &ok), c.gbk);
        EXPECT_TRUE(ok);
    }
}

TEST(GbkText, ReplacesWhatItCannotConvert) {
    // U+FFFD, the replacement character, in UTF-8.
    const std::string bad = "\xEF\xBF\xBD";
    // An invalid trail byte is not swallowed: 81 30 gives one replacement and then "0", the
    // character 0x30. The literals are split before "b" because a hex escape would take that
    // letter as another digit.
    const GbkCase fromGbk[] = {
        {"lead byte cut off at the end", "ab\x81", "ab" + bad},
        {"byte 0xFF", "a\xFF" "b", "a" + bad + "b"},
        {"lead byte with an invalid trail byte", "A\x81\x30" "B", "A" + bad + "0B"},
    };
    for (const auto& c : fromGbk) {
        SCOPED_TRACE(c.label);
        bool ok = true;
        EXPECT_EQ(text::GbkToUtf8(c.gbk, &ok), c.utf8);
        EXPECT_FALSE(ok);
    }
    // GBK has no replacement character, so "?" stands in, once for a whole four-byte character and
    // once for the two bytes of a cut one. The "y" after a broken lead byte survives.
    const GbkCase toGbk[] = {
        {"character outside GBK", "a?b", "a\xF0\x9F\x98\x80" "b"},
        {"malformed UTF-8", "x?y", "x\xC3y"},
        {"UTF-8 cut off at the end", "\xC9\xCF?", "\xE4\xB8\x8A\xE4\xB8"},
    };
    for (const auto& c : toGbk) {
        SCOPED_TRACE(c.label);
        bool ok = true;
        EXPECT_EQ(text::Utf8ToGbk(c.utf8, &ok), c.gbk);
        EXPECT_FALSE(ok);
    }
}

TEST(GbkText, Utf16RoundTripsIncludingSurrogatePairs) {
    const std::string utf8 = "a\xC2\xB0\xE4\xB8\x8A\xF0\x9F\x98\x80";
    std::u16string wide = text::Utf8ToUtf16(utf8);
    // The last character is U+1F600. Less 0x10000 that is 0xF600, whose upper ten bits give D800 +
    // 3D and whose lower ten give DC00 + 200.
    EXPECT_EQ(wide, (std::u16string{u'a', 0x00B0, 0x4E0A, 0xD83D, 0xDE00}));
    EXPECT_EQ(text::Utf16ToUtf8(wide), utf8);
    EXPECT_EQ(text::GbkToUtf16("\xA1\xE3\xCF\xC2"), (std::u16string{0x00B0, 0x4E0B}));
    EXPECT_EQ(text::Utf16ToGbk(u"\u00B0\u4E0A"), "\xA1\xE3\xC9\xCF");
    bool ok = true;
    EXPECT_EQ(text::Utf16ToUtf8(std::u16string{u'x', 0xD800}, &ok), "x\xEF\xBF\xBD");  // lone surrogate
    EXPECT_FALSE(ok);
}

// The size includes the terminator, and "whole" is false as soon as any text had to be left out.
struct FieldCase {
    const char* label;
    std::size_t size;
    std::string utf8;
    std::string bytes;  // the whole field
    bool whole;
};

TEST(GbkField, CutsAtTheByteLimitOnACharacterBoundary) {
    const std::string up = "\xE4\xB8\x8A", down = "\xE4\xB8\x8B";
    // With 6 bytes, 5 are left for text. "ab" and the first character take 4, the next would need
    // 6, so it is dropped entirely and the spare byte becomes zero.
    const FieldCase cases[] = {
        {"fits exactly", 7, "ab" + up + down, std::string("ab\xC9\xCF\xCF\xC2\0", 7), true},
        {"second character would be split", 6, "ab" + up + down, std::string("ab\xC9\xCF\0\0", 6), false},
        {"first character would be split", 3, "a" + up, std::string("a\0\0", 3), false},
        {"ascii cut", 4, "abcdef", std::string("abc\0", 4), false},
        {"padding with zeros", 5, "\xC2\xB0", std::string("\xA1\xE3\0\0\0", 5), true},
        {"empty text", 2, "", std::string("\0\0", 2), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Filled with a value other than zero, so that any byte the writer leaves untouched shows
        // in the comparison.
        std::string field(c.size, '\x55');
        EXPECT_EQ(text::WriteGbkField(field.data(), field.size(), c.utf8), c.whole);
        EXPECT_EQ(field, c.bytes);
        std::string back = text::ReadGbkField(field.data(), field.size());
        EXPECT_EQ(back, text::GbkToUtf8(c.bytes.substr(0, c.bytes.find('\0'))));
    }
}

TEST(GbkField, ReadsAFieldWithoutTerminator) {
    // No zero byte anywhere, so reading has to stop at the given size.
    const char field[4] = {'\xC9', '\xCF', '\xCF', '\xC2'};
    EXPECT_EQ(text::ReadGbkField(field, 4), "\xE4\xB8\x8A\xE4\xB8\x8B");
    // Three bytes would split the second character, so the prefix ends at 2. In the next check the
    // limit lies beyond the text, and the result must not reach past it.
    EXPECT_EQ(text::GbkPrefixLength("\xC9\xCF\xCF\xC2", 3), 2u);
    EXPECT_EQ(text::GbkPrefixLength("a\x81", 5), 1u);  // a lead byte without its trail byte is never kept
}

TEST(SplitNonEmpty, DropsEmptyPiecesAndSplitsOnlyOnTheGivenCharacters) {
    using Parts = std::vector<std::string>;
    // Every character of the separators counts on its own, so "/\\" splits at either of them.
    const struct {
        const char* text;
        const char* separators;
        Parts parts;
    } cases[] = {
        {"a/b\\c", "/\\", {"a", "b", "c"}},
        {"//a\\\\b//", "/\\", {"a", "b"}},
        {"a/b\\c", "\\", {"a/b", "c"}},  // '/' kept where only '\\' separates
        {"", "/", {}},
        {"///", "/", {}},
        {"name", "/", {"name"}},
    };
    for (const auto& c : cases) EXPECT_EQ(text::SplitNonEmpty(c.text, c.separators), c.parts) << c.text;
}

}  // namespace

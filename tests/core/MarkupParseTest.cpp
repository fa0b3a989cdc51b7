// Parsing, messages, entities and files of the XML document class.
#include "core/Markup.h"
#include "MarkupTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

using markup_test::kProlog;
using markup_test::Outline;

namespace {

// The text goes in as a C string and the message is compared whole, so a valid row carries an
// empty error. Offsets in the messages count bytes from the start of the text, with "\r\n" as two.
struct ParseCase {
    const char* text;
    const char* error;
    bool valid;
};

class ParseMessages : public testing::TestWithParam<ParseCase> {};

// SetDocument's return value and the later IsDocumentValid must agree, so a document that reports
// an error can't still count as valid.
TEST_P(ParseMessages, GiveTextAndOffset) {
    const ParseCase& c = GetParam();
    Markup m;
    EXPECT_EQ(m.SetDocument(c.text), c.valid);
    EXPECT_EQ(m.GetError(), c.error);
    EXPECT_EQ(m.IsDocumentValid(), c.valid);
}

// Offsets point at the "<" of the tag, except for the end tag in a mismatch, which is given one
// byte further on. In "<a><b><c/></a>" the tags start at 0, 3, 6 and 10: the message says 11 for
// the end tag but 3 for 'b'.
INSTANTIATE_TEST_SUITE_P(
    Markup, ParseMessages,
    testing::Values(
        ParseCase{"", "Empty document", false},
        ParseCase{"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n", "No root element", false},
        ParseCase{"  \r\n<!-- c --> text", "No root element", false},
        ParseCase{"<a/><b/>", "Root element has sibling", false},
        ParseCase{"<a><b><c/></a>", "End tag 'a' at offset 11 does not match start tag 'b' at offset 3", false},
        ParseCase{"<a>\r\n<b>", "Element 'b' at offset 5 not ended", false},
        ParseCase{"</a>", "No start tag for end tag 'a' at offset 0", false},
        ParseCase{"<a></b></a>", "No start tag for end tag 'b' at offset 3", false},
        // A name that is only a prefix does not close the element.
        ParseCase{"<UpArch></Up>", "No start tag for end tag 'Up' at offset 8", false},
        ParseCase{"<a><1/></a>", "Incorrect tag name character at offset 3", false},
        ParseCase{"<a><!x></a>", "Incorrect ! tag at offset 3", false},
        ParseCase{"<a><!-x--></a>", "Incorrect comment tag at offset 3", false},
        ParseCase{"<a><![x[y]]></a>", "Incorrect tag at offset 3", false},
        ParseCase{"<a><!-- x", "Comment at offset 3 unterminated", false},
        ParseCase{"<a><![CDATA[x", "CDATA Section at offset 3 unterminated", false},
        ParseCase{"<a><?pi x", "Processing instruction at offset 3 unterminated", false},
        ParseCase{"<a></a", "Element end tag at offset 3 unterminated", false},
        ParseCase{"<a x='>", "Element tag at offset 0 unterminated", false},
        ParseCase{"<a><!DOCTYPE x [<!ELEMENT y>", "Doctype at offset 3 unterminated", false},
        ParseCase{"<a>x<", "tag at offset 4 unterminated", false},
        ParseCase{"<a><!", "tag at offset 3 unterminated", false},
        // A ">" inside quotes of either kind does not end the tag.
        ParseCase{"<a x='1>2' y=\"3>'4\"/>", "", true},
        // An unquoted value ending in "/" leaves a start tag open.
        ParseCase{"<a x=1/>", "Element 'a' at offset 0 not ended", false},
        ParseCase{"<!DOCTYPE a [<!ENTITY e 'x>y'><!ELEMENT a ANY>]>\r\n<a><![CDATA[<b>]]><?p?><!--<c>--></a>", "",
                  true},
        ParseCase{"<\xe4\xb8\xad x=\"\xe6\x96\x87\"></\xe4\xb8\xad>", "", true},
        // Comments and processing instructions in a document type are free
        // text: an apostrophe or a ">" in them once refused the document.
        ParseCase{"<!DOCTYPE a [<!-- it's the root --><!ELEMENT a ANY>]>\r\n<a/>", "", true},
        ParseCase{"<!DOCTYPE a [<?note don't?><!ELEMENT a ANY>]><a/>", "", true},
        ParseCase{"<!DOCTYPE a [<!-- a > b, \"c --><!ELEMENT a ANY>]><a/>", "", true},
        ParseCase{"<a><!DOCTYPE x [<!-- y", "Doctype at offset 3 unterminated", false}));

// A reference that can't be decoded stays in the text byte for byte rather than being dropped.
// 1234567 fits the seven-character limit but exceeds 0x10FFFF, and xD800 is a surrogate, so
// neither is a character. x4E2D comes out as its three UTF-8 bytes.
TEST(MarkupParse, ReferencesDecodeToCharacters) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"&#65;", "A"},
        {"&#x41;", "A"},
        {"x&#65;&#x41;y", "xAAy"},
        {"&lt;&amp;&gt;&apos;&quot;", "<&>'\""},
        {"&foo; &nbsp;", "&foo; &nbsp;"},
        {"&#X41;", "&#X41;"},        // the x is lower case only
        {"&#0;", "&#0;"},            // no character: the "&" stays
        {"&#1234567;", "&#1234567;"},  // beyond the last character
        {"&#12345678;", "&#12345678;"},  // more than 7 characters
        {"&#xD800;", "&#xD800;"},
        {"&#x4E2D;", "\xe4\xb8\xad"},
        {"&#65", "&#65"},
        {"&#;", "&#;"},
        {"&", "&"},
        {"&am", "&am"},
    };
    for (const auto& c : cases) EXPECT_EQ(Markup::DecodeEntities(c.in), c.out) << c.in;
}

TEST(MarkupParse, EscapingFollowsFlags) {
    EXPECT_EQ(Markup::EncodeEntities("a<b&c"), "a&lt;b&amp;c");
    // Quotes pass through unless kEscapeQuotes is given, which matters for attribute values, where
    // a bare quote would end the value.
    EXPECT_EQ(Markup::EncodeEntities("x>\"'"), "x&gt;\"'");
    EXPECT_EQ(Markup::EncodeEntities("\"'", Markup::kEscapeQuotes), "&quot;&apos;");
    // What counts as a reference is its form, not whether the name is known: "&a.b-c;" is kept,
    // while "& " and "&x y;" have their ampersand escaped because a space can't be part of a name.
    EXPECT_EQ(Markup::EncodeEntities("&lt; &#65; &a.b-c; & &x y;", Markup::kKeepReferences),
              "&lt; &#65; &a.b-c; &amp; &amp;x y;");
    EXPECT_EQ(Markup::EncodeEntities("&lt;"), "&amp;lt;");
    // Decoding must be a single pass. "&#65;&amp;" encodes to "&amp;#65;&amp;amp;", and a decoder
    // that read its own output again would turn that into "A&".
    for (const char* text : {"", "<>&\"'", "&#65;&amp;", "plain", "a&"})
        EXPECT_EQ(Markup::DecodeEntities(Markup::EncodeEntities(text, Markup::kEscapeQuotes)), text);
}

// The end tag of a closes a even though b is still open. b then becomes an empty element, and c
// and d move up to depth 1 as its siblings.
TEST(MarkupParse, UnclosedInnerElementGivesItsChildrenToItsParent) {
    Markup m;
    m.SetDocument("<a><b><c/><d>t</d></a>");
    EXPECT_EQ(Outline(m), "0 a [] {<b><c/><d>t</d>}\n1 b [] {}\n1 c [] {}\n1 d [] {t}\n");
    // A missing end tag at the end of the text flattens the same way.
    m.SetDocument("<a><b><c><d/>");
    // With several elements still open, the message names the innermost one: c starts at 6, after
    // two tags of three bytes. As a, b and c all lack an end tag, everything ends up at depth 0.
    EXPECT_EQ(m.GetError(), "Element 'c' at offset 6 not ended");
    EXPECT_EQ(Outline(m), "0 a [] {}\n0 b [] {}\n0 c [] {}\n0 d [] {}\n");
}

// The parse is refused because of the second root, yet the element table remains usable and
// navigation starts at the first root.
TEST(MarkupParse, FirstRootStaysWhenItHasSiblings) {
    Markup m;
    m.SetDocument("<first/><second/>");
    ASSERT_TRUE(m.FindElement());
    EXPECT_EQ(m.GetTagName(), "first");
}

// Gives a test a scratch folder named after the process id, so test processes running at the same
// time don't overwrite each other's files. The folder is removed after the test, together with
// whatever was written there.
class MarkupFiles : public testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("markup_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string PathOf(const char* name) const { return (dir_ / name).string(); }
    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // bytes are on disk before a test loads the file. Binary mode keeps "\r\n" and the byte counts
    // exact.
    void Write(const char* name, const std::string& bytes) const {
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
    }
    std::filesystem::path dir_;
};

TEST_F(MarkupFiles, LoadReportsByteCountWithParseError) {
    // 9 bytes of declaration, 2 of line end and 1 space make the 12 in the message. The count
    // comes first and the parse error follows; after a good load the count stands alone.
    Write("twelve.xml", "<?xml a?>\r\n ");
    Markup m;
    EXPECT_FALSE(m.LoadFile(PathOf("twelve.xml")));
    EXPECT_EQ(m.GetError(), "12 bytes, No root element");

    Write("empty.xml", "");
    EXPECT_FALSE(m.LoadFile(PathOf("empty.xml")));
    EXPECT_EQ(m.GetError(), "0 bytes, Empty document");

    const std::string good = std::string(kProlog) + "<Month/>\r\n";
    Write("good.xml", good);
    EXPECT_TRUE(m.LoadFile(PathOf("good.xml")));
    EXPECT_EQ(m.GetError(), std::to_string(good.size()) + " bytes");
}

// A failed read must not clear the document first. Finding "keep" at the end shows that the
// element table survived as well as the text.
TEST_F(MarkupFiles, UnreadableFileLeavesDocumentAsItWas) {
    Markup m;
    m.SetDocument("<keep/>");
    EXPECT_FALSE(m.LoadFile(PathOf("missing.xml")));
    EXPECT_EQ(m.GetError(), "No such file or directory");
    EXPECT_EQ(m.GetDocument(), "<keep/>");
    EXPECT_FALSE(m.LoadFile(dir_.string()));  // a folder
    EXPECT_EQ(m.GetDocument(), "<keep/>");
    ASSERT_TRUE(m.FindElement("keep"));
}

TEST_F(MarkupFiles, SaveWritesTextUnchangedAndReplacesOldFile) {
    // The lone byte \xe9 is not valid UTF-8, so this also checks that neither parsing nor saving
    // converts the text.
    const std::string text = std::string(kProlog) + "<Month>\r\n<a x=\"\xe9\"> </a>\r\n</Month>\r\n";
    // The old content is 81 bytes and the new document 80, so a save that overwrote without
    // truncating would leave one stray byte behind.
    Write("out.xml", "old content that is longer than the new document, to be replaced completely......");
    Markup m;
    ASSERT_TRUE(m.SetDocument(text));
    ASSERT_TRUE(m.SaveFile(PathOf("out.xml")));
    EXPECT_EQ(m.GetError(), std::to_string(text.size()) + " bytes");
    std::ifstream in(PathOf("out.xml"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    // No temporary file may stay beside the target after a successful save.
    EXPECT_FALSE(std::filesystem::exists(PathOf("out.xml.tmp~")));

    // Saving does not create missing folders; it fails with the system's error text.
    EXPECT_FALSE(m.SaveFile(PathOf("no/such/folder/out.xml")));
    EXPECT_EQ(m.GetError(), "No such file or directory");
}

}  // namespace
